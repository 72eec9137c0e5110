// The new-layout wizard driven as a user would: its page flow in both
// editions, the size page's stock list and preview, the print-time field
// list, Create with its overwrite question, and the built-in database's
// set-up saved as a personality.
#include "app/x11driver.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "layoutwin/listbuilder.h"
#include "layoutwin/newlayoutwizard.h"
#include "layoutwin/setupdb.h"
#include "personality/fieldlists.h"
#include "prefs/prefs.h"
#include "state/dictionary.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "support/celltyping.h"
#include "support/painted.h"
#include "support/fakebundle.h"
#include "support/testutil.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/Tabbar.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QSignalBlocker>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>
#include "support/editorlayout.h"

namespace pl = parselabels;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A stock line of twenty fields.
QString stock(const char *name, const char *across, const char *down, const char *w, const char *h, const char *top,
              const char *left, const char *pageW, const char *pageH)
{
    QStringList f(20);
    f[0] = QString::fromLatin1(name);
    f[1] = QString::fromLatin1(across);
    f[2] = QString::fromLatin1(down);
    f[3] = QString::fromLatin1(w);
    f[4] = QString::fromLatin1(h);
    f[5] = QString::fromLatin1(top);
    f[7] = QString::fromLatin1(left);
    f[18] = QString::fromLatin1(pageW);
    f[19] = QString::fromLatin1(pageH);
    return f.join(QLatin1Char(','));
}

struct Opened : layoutwin::InPlaceOpens {
    QStringList names;
    void openInEditMode(parselabels::OpenLayout &, const QString &name) override { names << name; }
};

// The "Edit Popup Menu" window answered as a user answers it, while the
// object lives: the rows it opens with noted, each taken out with Delete,
// the next values added with "+" and typed (Return ends each), then "Done".
class ListAnswers {
public:
    ListAnswers()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *w = qobject_cast<layoutwin::ListBuilderWindow *>(top);
                if (w && w->isVisible())
                    answer(*w);
            }
        });
        m_timer.start(50);
    }
    QStringList next;
    QList<QStringList> given;

private:
    void answer(layoutwin::ListBuilderWindow &w)
    {
        kinds::Listbox *list = w.mainLst();
        QStringList rows;
        for (int i = 0; i < list->ListCount(); ++i)
            rows << list->Cell(i, 0);
        given << rows;
        while (list->ListCount() > 0) {
            list->selectRow(0);
            QTest::keyClick(list, Qt::Key_Delete);
        }
        for (const QString &value : std::as_const(next)) {
            w.addBtn()->push();
            QLineEdit *typing = nullptr;
            for (QLineEdit *e : list->findChildren<QLineEdit *>())
                if (e->isVisible())
                    typing = e;
            if (!typing)
                return;
            typing->selectAll();
            QTest::keyClicks(typing, value);
            QTest::keyClick(typing, Qt::Key_Return);
        }
        w.doneBtn()->push();
    }
    QTimer m_timer;
};

class Wizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        init::tagora = 0;
        init::prefsdictionary.Clear();
        init::data1title = QStringLiteral("item");
        init::data2title = QStringLiteral("user");
        init::data3title = QStringLiteral("location");
        templates = pl::templatesFolder();
        ASSERT_FALSE(templates.isEmpty());
        QDir(templates).mkpath(QStringLiteral("Templates"));
        writeStock({stock("A4 3 x 7", "3", "7", "63.50", "38.1", "15.15", "7.2", "210", "297"),
                    stock("Tall", "1", "2", "50", "20", "0", "0", "200", "280"),
                    QStringLiteral("Roll,1,1,50.8,25.4,0,,0")});
        open.names.clear();
    }
    void TearDown() override
    {
        if (LabelSetupDB::isOpen())
            delete LabelSetupDB::instance();
        if (LabelCreateNew1::isOpen())
            delete LabelCreateNew1::instance(testutil::editorLayout(), open);
        init::tagora = 0;
        init::prefsdictionary.Clear();
    }
    void writeStock(const QStringList &lines)
    {
        testutil::writeFile(QDir(templates).filePath(QStringLiteral("Templates/Labels.tmp")),
                            (QStringLiteral("Name,Across,Down\n") + lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    LabelCreateNew1 *wizard()
    {
        LabelCreateNew1 *w = LabelCreateNew1::instance(testutil::editorLayout(), open);
        w->show();
        return w;
    }
    static kinds::TextField *field(LabelCreateNew1 *w, const char *name) { return w->LabelCreateNewSize1()->field(name); }
    int panel(LabelCreateNew1 *w) { return w->PagePanel1()->value(); }
    // Page 0 passed with a name; the data source chosen and Next pressed.
    void toSource(LabelCreateNew1 *w, const QString &name, int cell)
    {
        w->LabelCreateNewSize1()->nameFld()->setText(name);
        w->nextBtn()->push();
        ASSERT_EQ(panel(w), 1);
        w->LabelCreateNewConnection1()->dataFromGrid()->setSelectedCell(cell);
        w->nextBtn()->push();
    }

    testutil::SupportFolder support;
    testutil::BundleAt bundle{testutil::env("HX_SOURCE_DIR") + QStringLiteral("/share/HalvexPro/support")};
    ui::ScopedRecordingUi rec;
    Opened open;
    QString templates;

    QString personalityFile(const QString &personality, const QString &file) const
    {
        return QDir(support.path()).filePath(QStringLiteral("Personalities/") + personality + QStringLiteral("/English/") +
                                             file);
    }
};

} // namespace

TEST_F(Wizard, OpensOnItsFirstPageBuiltWithoutIssues)
{
    LabelCreateNew1 *w = wizard();
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(QLatin1Char('\n')).toStdString();
    for (tablewin::TableWindow *page :
         std::initializer_list<tablewin::TableWindow *>{w->LabelCreateNewSize1(), w->LabelCreateNewConnection1(),
                                                        w->LabelCreateNewSelectDB1(), w->LabelCreateNewOnscreenFields1(),
                                                        w->LabelCreateNewSetupDB1()})
        EXPECT_TRUE(page->buildIssues().isEmpty()) << page->windowName().toStdString() << ": "
                                                   << page->buildIssues().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Create A Label"));
    EXPECT_EQ(w->size(), QSize(706, 476));
    EXPECT_EQ(panel(w), 0);
    EXPECT_FALSE(w->prevBtn()->isEnabled());
    EXPECT_EQ(w->nextBtn()->text(), QStringLiteral("Next"));
    // The stock list's first entry is applied; no name yet.
    EXPECT_EQ(field(w, "nAcrossFld")->text(), QStringLiteral("3"));
    EXPECT_EQ(field(w, "lblWidFld")->text(), QStringLiteral("63.5"));
    EXPECT_EQ(field(w, "tMargFld")->text(), QStringLiteral("15.15"));
    EXPECT_EQ(field(w, "pageHeiFld")->text(), QStringLiteral("297"));
    w->nextBtn()->push();
    EXPECT_EQ(panel(w), 0);
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_EQ(rec.ui.lastMessage(),
              QStringLiteral("Invalid Name\r\rPlease check that you have entered a name for the layout"));
}

// The units button, hidden and disabled as built (nothing shows it): its
// menu's choice names the unit on the button, and no length changes.
TEST_F(Wizard, TheUnitsButtonNamesTheUnitOnly)
{
    LabelCreateNew1 *w = wizard();
    ButtonBox *units = w->LabelCreateNewSize1()->otherSizBtn();
    ASSERT_NE(units, nullptr);
    EXPECT_TRUE(units->isHidden());
    EXPECT_FALSE(units->isEnabled());
    EXPECT_EQ(units->text(), QStringLiteral("Sizes In mm"));
    units->show();
    units->setEnabled(true);
    const struct {
        const char *row;
        const char *text;
    } cases[] = {{"inches", "Sizes in inches"}, {"mms", "Sizes in mms"}, {"\x01none", "Sizes in mms"}};
    for (const auto &c : cases) {
        QStringList offered;
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QString::fromLatin1(c.row), &offered));
        QTest::mouseClick(units, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(offered, (QStringList{"mms", "inches"})) << c.row;
        EXPECT_EQ(units->text(), QLatin1String(c.text)) << c.row;
        EXPECT_TRUE(w->LabelCreateNewSize1()->inMM) << c.row;
        EXPECT_EQ(field(w, "lblWidFld")->text(), QStringLiteral("63.5")) << c.row;
    }
}

TEST_F(Wizard, SizePageMessagesAndTheStockListsPageFields)
{
    LabelCreateNew1 *w = wizard();
    LabelCreateNewSize *size = w->LabelCreateNewSize1();
    // Fields 19 and 20 are the page's width and height, on a click and a
    // double click alike.
    size->sizesLst()->setListIndex(1);
    EXPECT_EQ(field(w, "pageWidFld")->text(), QStringLiteral("50")); // one across: the label's width
    EXPECT_EQ(field(w, "pageHeiFld")->text(), QStringLiteral("280"));
    EXPECT_FALSE(field(w, "pageWidFld")->isEnabled());
    EXPECT_TRUE(field(w, "pageHeiFld")->isEnabled());
    size->sizesLst()->setListIndex(2);
    EXPECT_EQ(field(w, "pageWidFld")->text(), QStringLiteral("50.8"));
    EXPECT_EQ(field(w, "pageHeiFld")->text(), QStringLiteral("25.4"));

    const struct {
        const char *name, *width, *pageHeight;
        const char *message; // empty: the wizard moves on
    } cases[] = {
        {"", "0", "297", "Invalid Sizes and Name\r\rPlease check that all sizes are greater than 0 and that you have "
                         "entered a name for the layout"},
        {"   ", "50", "297", "Invalid Name\r\rPlease check that you have entered a name for the layout"},
        {"Shelf", "50", "-3", "Invalid Sizes\r\rPlease check that all sizes are greater than 0"},
        {"Shelf", "abc", "297", "Invalid Sizes\r\rPlease check that all sizes are greater than 0"},
        {"Shelf", "1e308", "297",
         "Invalid Sizes\r\rPlease check that no count is more than 100,000 and no size more than 100,000 mm"},
        {"Shelf", "nan", "297", "Invalid Sizes\r\rPlease check that all sizes are greater than 0"},
        {"../x", "50", "297", "Invalid Name\r\rA layout name cannot hold \"/\", \"\\\", \"|\", \"<\", \">\", a leading \".\" "
                              "or control characters, or be longer than 255 bytes."},
        {".x", "50", "297", "Invalid Name\r\rA layout name cannot hold \"/\", \"\\\", \"|\", \"<\", \">\", a leading \".\" "
                            "or control characters, or be longer than 255 bytes."},
        {"a|b", "50", "297", "Invalid Name\r\rA layout name cannot hold \"/\", \"\\\", \"|\", \"<\", \">\", a leading \".\" "
                             "or control characters, or be longer than 255 bytes."},
        {"Shelf", "50", "297", ""},
    };
    w->LabelCreateNewSize1()->Tabbar1()->setSelectedTab(1);
    for (const auto &c : cases) {
        rec.ui.clear();
        w->PagePanel1()->setValue(0);
        field(w, "nDownFld")->setText(QStringLiteral("7"));
        field(w, "lblWidFld")->setText(QString::fromLatin1(c.width));
        field(w, "pageHeiFld")->setText(QString::fromLatin1(c.pageHeight));
        size->nameFld()->setText(QString::fromLatin1(c.name));
        w->nextBtn()->push();
        if (!*c.message) {
            EXPECT_EQ(panel(w), 1) << c.name;
            EXPECT_TRUE(rec.ui.messages().isEmpty());
        } else {
            EXPECT_EQ(panel(w), 0) << c.name << " " << c.width;
            EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromLatin1(c.message)}) << c.name << " " << c.width;
        }
    }
}

// A stock chosen, a size typed over it on "Create Custom Size", then the
// same stock clicked again in the list: the click takes the stock as it is
// listed, as a click on any other stock does. The list showed the stock
// chosen while the layout was written with the size typed.
TEST_F(Wizard, AClickOnTheChosenStockTakesItAgainOverATypedSize)
{
    LabelCreateNew1 *w = wizard();
    LabelCreateNewSize *size = w->LabelCreateNewSize1();
    kinds::Listbox *list = size->sizesLst();
    Tabbar *tabs = size->Tabbar1();
    tabs->grab();
    const Tabbar::Geometry g = tabs->geometry();
    auto clickTab = [&](int tab) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(g.tabMinX + g.tabWidth * (2 * tab + 1) / 2, tabs->height() / 2));
    };
    testutil::clickCell(list, 1, 0); // "Tall": 1 across, 2 down of 50 x 20 on 200 x 280
    ASSERT_EQ(field(w, "lblWidFld")->text(), QStringLiteral("50"));
    clickTab(1);
    for (const auto &[box, typed] : {std::pair{"lblWidFld", "33"}, std::pair{"lblHeiFld", "15"}}) {
        kinds::TextField *f = field(w, box);
        QTest::mouseClick(f, Qt::LeftButton);
        testutil::typeOver(f, QString::fromLatin1(typed));
        QTest::keyClick(f, Qt::Key_Tab);
    }
    clickTab(0);
    ASSERT_EQ(size->PagePanel1()->value(), 0);
    ASSERT_EQ(list->listIndex(), 1);
    testutil::clickCell(list, 1, 0);
    EXPECT_EQ(field(w, "lblWidFld")->text(), QStringLiteral("50"));
    EXPECT_EQ(field(w, "lblHeiFld")->text(), QStringLiteral("20"));

    QTest::mouseClick(size->nameFld(), Qt::LeftButton);
    QTest::keyClicks(size->nameFld(), QStringLiteral("Tall tags"));
    testutil::clickButton(w->nextBtn());
    ASSERT_EQ(panel(w), 1) << rec.ui.messages().join(", ").toStdString();
    w->LabelCreateNewConnection1()->dataFromGrid()->setSelectedCell(4); // a label layout, no data
    testutil::clickButton(w->nextBtn());
    testutil::clickButton(w->nextBtn()); // Create
    const QByteArray header = readAll(QDir(templates).filePath(QStringLiteral("Tall tags"))).split('\r').value(0);
    EXPECT_TRUE(header.contains("|A=1|D=2|W=50.|H=20.|")) << header.toStdString();
    EXPECT_TRUE(header.contains("|PW=50.|PH=280.|")) << header.toStdString();
}

// A page field that one row or one column locks to the label's size takes
// no typing: it must look it. Typed as a user types, "1" into Number
// Across (and into Number Down) greys Page Width (Page Height) as drawn,
// and "2" gives it back its black text. (A click on a locked field leaves
// the keyboard where it was, so a user who takes it for open types into
// another field.)
TEST_F(Wizard, APageFieldLockedToTheLabelIsDrawnGreyed)
{
    LabelCreateNew1 *w = wizard();
    w->LabelCreateNewSize1()->Tabbar1()->setSelectedTab(1);
    // The darkest grey of the field's text, its frame left out.
    auto darkest = [](QWidget *f) {
        const QImage img = f->grab().toImage();
        int least = 255;
        for (int y = 4; y < img.height() - 4; ++y)
            for (int x = 4; x < img.width() - 4; ++x)
                least = std::min(least, qGray(img.pixel(x, y)));
        return least;
    };
    auto type = [&](const char *name, const char *text) {
        kinds::TextField *f = field(w, name);
        QTest::mouseClick(f, Qt::LeftButton);
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f, QString::fromLatin1(text));
        QTest::keyClick(f, Qt::Key_Tab);
    };
    const struct {
        const char *count, *page;
    } cases[] = {{"nAcrossFld", "pageWidFld"}, {"nDownFld", "pageHeiFld"}};
    for (const auto &c : cases) {
        type(c.count, "2");
        kinds::TextField *page = field(w, c.page);
        ASSERT_TRUE(page->isEnabled()) << c.page;
        const int open = darkest(page);
        EXPECT_LT(open, 60) << c.page << ": an open field's text is black";
        type(c.count, "1");
        ASSERT_FALSE(page->isEnabled()) << c.page;
        EXPECT_GT(darkest(page), open + 60) << c.page << ": a locked field's text is greyed";
        type(c.count, "2");
        EXPECT_LT(darkest(page), 60) << c.page << ": open again, black again";
    }
}

// A count or size past the largest taken is refused with that bound, not
// as though it were 0 or below; with no name, the name is asked for too.
TEST_F(Wizard, ASizePastTheLargestIsRefusedWithTheBound)
{
    const QString bound =
        QStringLiteral("Please check that no count is more than 100,000 and no size more than 100,000 mm");
    const struct {
        const char *name, *box, *typed;
        QString message;
    } cases[] = {
        {"Big", "nAcrossFld", "100001", QStringLiteral("Invalid Sizes\r\r") + bound},
        {"Big", "lblHeiFld", "250000", QStringLiteral("Invalid Sizes\r\r") + bound},
        {"", "pageWidFld", "100000.5",
         QStringLiteral("Invalid Sizes and Name\r\r") + bound + QStringLiteral(" and that you have entered a name for the layout")},
        {"Big", "nDownFld", "0", QStringLiteral("Invalid Sizes\r\rPlease check that all sizes are greater than 0")},
    };
    for (const auto &c : cases) {
        rec.ui.clear();
        LabelCreateNew1 *w = wizard();
        LabelCreateNewSize *size = w->LabelCreateNewSize1();
        testutil::clickCell(size->sizesLst(), 0, 0); // A4, 3 x 7 of 63.5 x 38.1 on 210 x 297
        Tabbar *tabs = size->Tabbar1();
        tabs->grab();
        const Tabbar::Geometry g = tabs->geometry();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(g.tabMinX + g.tabWidth * 3 / 2, tabs->height() / 2));
        kinds::TextField *f = field(w, c.box);
        QTest::mouseClick(f, Qt::LeftButton);
        testutil::typeOver(f, QString::fromLatin1(c.typed));
        QTest::keyClick(f, Qt::Key_Tab);
        QTest::mouseClick(size->nameFld(), Qt::LeftButton);
        QTest::keyClicks(size->nameFld(), QString::fromLatin1(c.name));
        testutil::clickButton(w->nextBtn());
        EXPECT_EQ(panel(w), 0) << c.box;
        EXPECT_EQ(rec.ui.messages(), QStringList{c.message}) << c.box;
        EXPECT_EQ(f->text(), QString::fromLatin1(c.typed));
        delete w;
    }
}

// A count typed on the custom panel goes through "1" on its way to "12":
// the page box, locked to the label's size while one label lies that way,
// gets its page back as the count grows, so the A4 page of the stock chosen
// is still shown, checked and written when twelve narrow labels are typed.
TEST_F(Wizard, ACountTypedThroughOneKeepsThePageShown)
{
    LabelCreateNew1 *w = wizard();
    LabelCreateNewSize *size = w->LabelCreateNewSize1();
    testutil::clickCell(size->sizesLst(), 0, 0); // A4, 3 x 7 of 63.5 x 38.1 on 210 x 297
    Tabbar *tabs = size->Tabbar1();
    tabs->grab();
    const Tabbar::Geometry g = tabs->geometry();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(g.tabMinX + g.tabWidth * 3 / 2, tabs->height() / 2));
    ASSERT_EQ(size->PagePanel1()->value(), 1);
    const struct {
        const char *box, *typed, *page, *shown;
    } typing[] = {{"nAcrossFld", "12", "pageWidFld", "210"},
                  {"lblWidFld", "15", "pageWidFld", "210"},
                  {"nDownFld", "10", "pageHeiFld", "297"},
                  {"lblHeiFld", "25", "pageHeiFld", "297"}};
    for (const auto &t : typing) {
        kinds::TextField *f = field(w, t.box);
        QTest::mouseClick(f, Qt::LeftButton);
        testutil::typeOver(f, QString::fromLatin1(t.typed));
        QTest::keyClick(f, Qt::Key_Tab);
        EXPECT_EQ(field(w, t.page)->text(), QString::fromLatin1(t.shown)) << t.box;
        EXPECT_TRUE(field(w, t.page)->isEnabled()) << t.box;
    }
    QTest::mouseClick(size->nameFld(), Qt::LeftButton);
    QTest::keyClicks(size->nameFld(), QStringLiteral("Narrow"));
    testutil::clickButton(w->nextBtn());
    ASSERT_EQ(panel(w), 1) << rec.ui.messages().join(", ").toStdString();
    w->LabelCreateNewConnection1()->dataFromGrid()->setSelectedCell(4); // a label layout, no data
    testutil::clickButton(w->nextBtn());
    testutil::clickButton(w->nextBtn()); // Create
    const QByteArray header = readAll(QDir(templates).filePath(QStringLiteral("Narrow"))).split('\r').value(0);
    EXPECT_TRUE(header.contains("|A=12|D=10|W=15.|H=25.|")) << header.toStdString();
    EXPECT_TRUE(header.contains("|PW=210.|PH=297.|")) << header.toStdString();
}

// The stock list is filled in one batch: every line's three cells and its
// tag land in their row, and a second fill replaces the rows whole (no row
// or tag of the longer list left behind), keeping a sorting list sorting.
TEST_F(Wizard, TheStockListHoldsEveryLineAndARefillReplacesIt)
{
    LabelCreateNew1 *w = wizard();
    kinds::Listbox *list = w->LabelCreateNewSize1()->sizesLst();
    ASSERT_EQ(list->ListCount(), 3);
    const struct {
        int row;
        const char *name, *size, *count;
    } rows[] = {{0, "A4 3 x 7", "63.50 x 38.1", "3 across x 7 down"},
                {1, "Tall", "50 x 20", "1 across x 2 down"},
                {2, "Roll", "50.8 x 25.4", "1 across x 1 down"}};
    for (const auto &r : rows) {
        EXPECT_EQ(list->Cell(r.row, 0), QLatin1String(r.name));
        EXPECT_EQ(list->Cell(r.row, 1), QLatin1String(r.size));
        EXPECT_EQ(list->Cell(r.row, 2), QLatin1String(r.count));
        // What the view draws is what the cells hold.
        EXPECT_EQ(list->model()->data(list->model()->index(r.row, 0)).toString(), QLatin1String(r.name));
        EXPECT_FALSE(list->RowTag(r.row).toString().isEmpty());
    }
    EXPECT_EQ(list->listIndex(), 0);

    list->setSortingEnabled(true);
    list->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    list->SetRows(2, {{{QStringLiteral("r0c0"), QStringLiteral("r0c1")}, {QStringLiteral("r1c0"), QStringLiteral("r1c1")}},
                      {QVariant(0), QVariant(10)}});
    EXPECT_TRUE(list->isSortingEnabled());
    ASSERT_EQ(list->ListCount(), 2);
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral("r1c0")); // sorted again, descending
    EXPECT_EQ(list->Cell(0, 1), QStringLiteral("r1c1"));
    EXPECT_EQ(list->RowTag(0).toInt(), 10);
    EXPECT_EQ(list->Cell(1, 0), QStringLiteral("r0c0"));
    EXPECT_EQ(list->RowTag(1).toInt(), 0);
    EXPECT_TRUE(list->Cell(1, 2).isEmpty()) << "a third column's old cell left behind";
}

// The stock sizes file there but not readable (a folder in its place,
// which holds even for root): the wizard opens with no stock and says why,
// where it looked as if none had ever been set up.
TEST_F(Wizard, AStockListThatCannotBeReadIsSaid)
{
    const QString stock = QDir(templates).filePath(QStringLiteral("Templates/Labels.tmp"));
    QFile::remove(stock);
    ASSERT_TRUE(QDir().mkpath(stock + QStringLiteral("/in the way")));
    rec.ui.clear();
    LabelCreateNew1 *w = wizard();
    EXPECT_EQ(w->LabelCreateNewSize1()->sizesLst()->ListCount(), 0);
    EXPECT_EQ(rec.ui.messages(),
              QStringList{QStringLiteral("The list of label sizes could not be read from \"%1\" (a folder of that name "
                                         "is in its place), so no stock sizes are offered. Type the size of your "
                                         "labels instead, or put the file right.")
                              .arg(QDir::toNativeSeparators(stock))});
}

TEST_F(Wizard, PreviewDrawsTheA4SheetScaledIntoItsCanvas)
{
    LabelCreateNew1 *w = wizard();
    LabelCreateNewSize *size = w->LabelCreateNewSize1();
    size->sizesLst()->setListIndex(0);
    const QImage shot = size->previewCanv()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(239, 333));
    auto at = [&shot](int x, int y) { return QColor(shot.pixel(x, y)); };
    // The page: 219 by 309 at (10, 12), white at its corners; the shadow
    // around it darker than the grey background.
    EXPECT_EQ(at(10, 12), QColor(Qt::white));
    EXPECT_EQ(at(228, 320), QColor(Qt::white));
    EXPECT_LT(at(9, 11).red(), 200);
    EXPECT_LT(at(229, 321).red(), 200);
    EXPECT_EQ(at(5, 5), QColor(200, 200, 200));
    EXPECT_EQ(at(7, 160), QColor(200, 200, 200));
    // A label outline inside the page is drawn (the first column's left edge
    // at 19 of 595 full-size pixels).
    int darker = 0;
    for (int y = 30; y < 300; ++y) {
        int least = 255;
        for (int x = 15; x <= 18; ++x)
            least = std::min(least, at(x, y).red());
        darker += least < 250;
    }
    EXPECT_GT(darker, 200);

    // A German keyboard's comma: the sheet as the layout will read it.
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        field(w, "pageWidFld")->setText(QStringLiteral("210,0"));
        field(w, "lblWidFld")->setText(QStringLiteral("63,5"));
        const QImage german = size->previewCanv()->grab().toImage();
        QLocale::setDefault(before);
        EXPECT_EQ(QColor(german.pixel(10, 12)), QColor(Qt::white));
        EXPECT_EQ(QColor(german.pixel(228, 320)), QColor(Qt::white));
    }

    // Sizes that make no sheet: "No Layout Selected" on the grey.
    field(w, "nAcrossFld")->setText(QStringLiteral("0"));
    const QImage none = size->previewCanv()->grab().toImage();
    EXPECT_EQ(QColor(none.pixel(120, 20)), QColor(200, 200, 200));
    // A 5 m page of 100,000 labels across draws, and at once.
    field(w, "nAcrossFld")->setText(QStringLiteral("100000"));
    field(w, "pageWidFld")->setText(QStringLiteral("5000"));
    QElapsedTimer t;
    t.start();
    (void)size->previewCanv()->grab();
    EXPECT_LT(t.elapsed(), 2000);
}

// Counts near the largest taken (100,000 each way) over labels of a few
// tenths of a millimetre, typed on the custom panel: the preview draws at
// once, whatever the page, and Next refuses the labels as too small.
TEST_F(Wizard, PreviewOfHundredsOfThousandsOfTinyLabelsDrawsAtOnce)
{
    const struct {
        const char *label, *page, *refusal;
    } cases[] = {
        {"0.3", "40000", "\"Item Width\" takes a length from 1 to 5080 mm."},   // under a pixel
        {"0.4", "5000", "\"Item Width\" takes a length from 1 to 5080 mm."},    // one pixel, drawn at scale
        {"0.8", "1400", "\"Item Width\" takes a length from 1 to 5080 mm."},    // two pixels, a full-size picture
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        rec.ui.clear();
        LabelCreateNew1 *w = wizard();
        LabelCreateNewSize *size = w->LabelCreateNewSize1();
        QTest::mouseClick(size->nameFld(), Qt::LeftButton);
        QTest::keyClicks(size->nameFld(), QStringLiteral("Tiny"));
        Tabbar *tabs = size->Tabbar1();
        tabs->grab();
        const Tabbar::Geometry g = tabs->geometry();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(g.tabMinX + g.tabWidth * 3 / 2, tabs->height() / 2));
        ASSERT_EQ(size->PagePanel1()->value(), 1);
        const std::pair<const char *, const char *> typed[] = {
            {"lMargFld", "0"},       {"tMargFld", "0"},       {"nAcrossFld", "100000"}, {"nDownFld", "100000"},
            {"lblWidFld", c.label}, {"lblHeiFld", c.label}, {"pageWidFld", c.page},   {"pageHeiFld", c.page}};
        for (const auto &[box, text] : typed) {
            kinds::TextField *f = field(w, box);
            QTest::mouseClick(f, Qt::LeftButton);
            testutil::typeOver(f, QString::fromLatin1(text));
            QTest::keyClick(f, Qt::Key_Return);
        }
        QElapsedTimer t;
        t.start();
        const QImage shot = size->previewCanv()->grab().toImage();
        EXPECT_LT(t.elapsed(), 2000);
        // A page is shown, not "No Layout Selected" on the grey.
        EXPECT_NE(QColor(shot.pixel(4, 166)), QColor(shot.pixel(119, 166)));
        testutil::clickButton(w->nextBtn());
        EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Invalid Sizes\r\r") + QString::fromUtf8(c.refusal)});
        EXPECT_EQ(panel(w), 0);
        testutil::clickButton(w->cancelBtn());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(LabelCreateNew1::isOpen());
        EXPECT_FALSE(QFileInfo::exists(QDir(templates).filePath(QStringLiteral("Tiny"))));
    }
}

// A custom Letter sheet typed on the custom panel (2 across, 5 down, labels
// of 100 x 50 mm after margins of 5 and 12 mm) shows every edge of every
// label in the preview: the page is scaled to about a third, and no outline
// may fall between the pixels shown.
TEST_F(Wizard, PreviewShowsEveryLabelEdgeOfACustomSheet)
{
    LabelCreateNew1 *w = wizard();
    LabelCreateNewSize *size = w->LabelCreateNewSize1();
    Tabbar *tabs = size->Tabbar1();
    tabs->grab();
    const Tabbar::Geometry g = tabs->geometry();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(g.tabMinX + g.tabWidth * 3 / 2, tabs->height() / 2));
    ASSERT_EQ(size->PagePanel1()->value(), 1);
    const std::pair<const char *, const char *> typed[] = {
        {"lblWidFld", "100"}, {"lblHeiFld", "50"},    {"nAcrossFld", "2"}, {"nDownFld", "5"},
        {"pageWidFld", "215.9"}, {"pageHeiFld", "279.4"}, {"lMargFld", "5"},  {"tMargFld", "12"}};
    for (const auto &[box, text] : typed) {
        kinds::TextField *f = field(w, box);
        QTest::mouseClick(f, Qt::LeftButton);
        testutil::typeOver(f, QString::fromLatin1(text));
        QTest::keyClick(f, Qt::Key_Tab);
    }
    const QImage shot = size->previewCanv()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(239, 333));
    // The page of 612 x 792 points shown at 219 / 612 from (10, 25); the
    // outlines on the full-size page at x 13, 296 and 578, y 33, 174, 315,
    // 456, 597 and 737.
    const double f = 219.0 / 612;
    auto shown = [f](int px, int origin) { return origin + px * f; };
    // The steps along an edge where no pixel within one of its shown place
    // is darker than the page: none, when the line shows its whole length.
    auto gaps = [&shot](bool vertical, double at, double from, double to) {
        int missing = 0;
        for (int along = int(from) + 2; along < int(to) - 2; ++along) {
            int least = 255;
            for (int across = int(at) - 1; across <= int(at) + 1; ++across) {
                const QPoint p = vertical ? QPoint(across, along) : QPoint(along, across);
                least = std::min(least, QColor(shot.pixel(p)).red());
            }
            missing += least > 245;
        }
        return missing;
    };
    const int xs[] = {13, 296, 578}, ys[] = {33, 174, 315, 456, 597, 737};
    for (int x : xs) {
        SCOPED_TRACE(x);
        EXPECT_EQ(gaps(true, shown(x, 10), shown(33, 25), shown(737, 25)), 0) << "the vertical edge at " << x;
    }
    for (int y : ys) {
        SCOPED_TRACE(y);
        EXPECT_EQ(gaps(false, shown(y, 25), shown(13, 10), shown(578, 10)), 0) << "the horizontal edge at " << y;
    }
    // Between the edges the labels stay white.
    EXPECT_EQ(QColor(shot.pixel(int(shown(150, 10)), int(shown(100, 25)))), QColor(Qt::white));
}

TEST_F(Wizard, PageFlowInTheAssetEditions)
{
    LabelCreateNew1 *w = wizard();
    toSource(w, QStringLiteral("Shelf"), 3);
    EXPECT_EQ(panel(w), 2); // the built-in database's table
    EXPECT_TRUE(w->prevBtn()->isEnabled());
    w->LabelCreateNewSelectDB1()->dataFromGrid()->setSelectedCell(1);
    w->nextBtn()->push();
    EXPECT_EQ(panel(w), 3);
    EXPECT_EQ(w->nextBtn()->text(), QStringLiteral("Create"));
    w->prevBtn()->push();
    EXPECT_EQ(panel(w), 2);
    EXPECT_EQ(w->nextBtn()->text(), QStringLiteral("Next"));
    w->prevBtn()->push();
    EXPECT_EQ(panel(w), 1);
    // Another source skips the table page and resets it to items.
    w->LabelCreateNewConnection1()->dataFromGrid()->setSelectedCell(5);
    w->nextBtn()->push();
    EXPECT_EQ(panel(w), 3);
    EXPECT_EQ(w->LabelCreateNewSelectDB1()->dataFromGrid()->selectedCell(), 0);
    w->prevBtn()->push();
    EXPECT_EQ(panel(w), 1);
    // No source: its message.
    w->LabelCreateNewConnection1()->dataFromGrid()->setSelectedCell(-1);
    w->nextBtn()->push();
    EXPECT_EQ(panel(w), 1);
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("Please select an option."));
    // Cancel writes nothing; the next wizard starts afresh.
    w->cancelBtn()->push();
    EXPECT_FALSE(LabelCreateNew1::isOpen());
    LabelCreateNew1 *again = wizard();
    EXPECT_EQ(panel(again), 0);
    EXPECT_EQ(again->LabelCreateNewSize1()->nameFld()->text(), QString());
    EXPECT_FALSE(QFileInfo::exists(QDir(templates).filePath(QStringLiteral("Shelf"))));
}

TEST_F(Wizard, LabelEditionSendsTheFirstBuiltInLayoutThroughTheSetUp)
{
    init::tagora = 1;
    LabelCreateNew1 *w = wizard();
    toSource(w, QStringLiteral("Shelf"), 3);
    EXPECT_EQ(panel(w), 4);
    EXPECT_EQ(w->nextBtn()->text(), QStringLiteral("Next"));
    w->nextBtn()->push();
    EXPECT_EQ(panel(w), 4);
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("Please click setup database before continuing."));
    w->prevBtn()->push();
    EXPECT_EQ(panel(w), 3);
    w->PagePanel1()->setValue(4);
    w->LabelCreateNewSetupDB1()->setupDBBtn1_Action();
    EXPECT_EQ(panel(w), 3);
    EXPECT_EQ(w->nextBtn()->text(), QStringLiteral("Create"));
    EXPECT_TRUE(w->prevBtn()->isEnabled());
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("dbInited")));
    // Previous goes to the table page the label edition skipped.
    w->prevBtn()->push();
    EXPECT_EQ(panel(w), 2);
    w->cancelBtn()->push();

    // Once set up, the built-in database goes straight to the fields.
    LabelCreateNew1 *next = wizard();
    toSource(next, QStringLiteral("Shelf"), 3);
    EXPECT_EQ(panel(next), 3);
}

TEST_F(Wizard, CreateWritesTheLayoutAndOpensItAfterAskingBeforeAnOverwrite)
{
    LabelCreateNew1 *w = wizard();
    w->LabelCreateNewSize1()->Tabbar1()->setSelectedTab(1);
    const char *values[][2] = {{"tMargFld", "0"},      {"lMargFld", "0"},      {"nAcrossFld", "1"},
                               {"nDownFld", "1"},      {"lblWidFld", "50.8"},  {"lblHeiFld", "25.4"},
                               {"pageWidFld", "50.8"}, {"pageHeiFld", "25.4"}};
    for (const auto &v : values)
        field(w, v[0])->setText(QString::fromLatin1(v[1]));
    toSource(w, QStringLiteral("  Asset Tag "), 3);
    w->nextBtn()->push(); // items
    ASSERT_EQ(panel(w), 3);
    kinds::Listbox *list = w->LabelCreateNewOnscreenFields1()->OnscreenFlds();
    list->setCell(0, 0, QStringLiteral("Batch Number"));
    list->setCell(0, 3, QStringLiteral("100"));

    // A protected layout of the name is not replaced, nor asked about: it
    // goes only with its own password, which the library's Delete asks.
    const QString old = QDir(templates).filePath(QStringLiteral("asset tag"));
    const QByteArray locked = "<Label=pw|T=0|>\r";
    testutil::writeFile(old, locked);
    rec.ui.clear();
    rec.ui.answers.push_back(ui::Answer::Yes);
    w->nextBtn()->push();
    EXPECT_EQ(readAll(old), locked);
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    EXPECT_EQ(rec.ui.messages(), QStringList{"The layout \"asset tag\" is protected by a password and cannot be "
                                             "replaced. Delete it first, with its password, or choose another name."});
    ASSERT_TRUE(LabelCreateNew1::isOpen());
    EXPECT_EQ(panel(w), 3);
    EXPECT_TRUE(open.names.isEmpty());
    rec.ui.clear();

    // An older file of the name in other letter case is the same layout: No
    // leaves it and the wizard where it was.
    testutil::writeFile(old, "old");
    rec.ui.answers.push_back(ui::Answer::No);
    w->nextBtn()->push();
    EXPECT_EQ(readAll(old), QByteArray("old"));
    EXPECT_TRUE(LabelCreateNew1::isOpen());
    EXPECT_EQ(panel(w), 3);
    ASSERT_FALSE(rec.ui.questions().isEmpty());
    EXPECT_EQ(rec.ui.questions().back(),
              QStringLiteral("A layout with this name already exists\rWould you like to overwrite the existing layout?"));
    EXPECT_TRUE(open.names.isEmpty());

    // Yes: replaced with the composed text, opened in edit mode, closed.
    rec.ui.answers.push_back(ui::Answer::Yes);
    w->nextBtn()->push();
    EXPECT_EQ(readAll(old).size(), 251);
    EXPECT_TRUE(readAll(old).contains("|PH=25.4|Batch Number^^^100|||>\r<Title=Asset Tag>\r"));
    EXPECT_FALSE(LabelCreateNew1::isOpen());
    EXPECT_EQ(open.names, QStringList{QStringLiteral("asset tag")});
    EXPECT_EQ(pl::labelfolder(), QStringLiteral("Main"));
    EXPECT_EQ(pl::lpath2(), QDir(templates).absolutePath() + QLatin1Char('/'));
}

// A name as long as a file name can be (255 bytes) is taken on the first
// page, so Create writes it: anew, then over the file after the question,
// nothing left beside it.
TEST_F(Wizard, CreateWritesALayoutOfTheLongestName)
{
    const QString name(255, QLatin1Char('L'));
    const QString path = QDir(templates).filePath(name);
    QStringList files = QDir(templates).entryList(QDir::Files | QDir::Hidden) << name;
    files.sort();
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing);
        LabelCreateNew1 *w = wizard();
        w->LabelCreateNewSize1()->Tabbar1()->setSelectedTab(1);
        field(w, "lblWidFld")->setText(replacing ? QStringLiteral("60") : QStringLiteral("50"));
        toSource(w, name, 3);
        w->nextBtn()->push(); // items
        ASSERT_EQ(panel(w), 3);
        rec.ui.clear();
        rec.ui.answers.push_back(ui::Answer::Yes);
        w->nextBtn()->push(); // Create
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(rec.ui.questions().size(), replacing ? 1 : 0);
        EXPECT_TRUE(readAll(path).contains(replacing ? "|W=60.|" : "|W=50.|")) << readAll(path).left(80).toStdString();
        EXPECT_FALSE(LabelCreateNew1::isOpen());
        QStringList now = QDir(templates).entryList(QDir::Files | QDir::Hidden);
        now.sort();
        EXPECT_EQ(now, files);
    }
}

// A name typed into the field list and not yet ended with Return is what
// Create writes: the button commits the open cell first.
TEST_F(Wizard, CreateWritesTheFieldNameBeingTyped)
{
    LabelCreateNew1 *w = wizard();
    toSource(w, QStringLiteral("Typed"), 4);
    ASSERT_EQ(panel(w), 3);
    kinds::Listbox *list = w->LabelCreateNewOnscreenFields1()->OnscreenFlds();
    testutil::clickCell(list, 0, 0);
    QLineEdit *editor = testutil::openCellEditor(list);
    ASSERT_NE(editor, nullptr);
    testutil::typeOver(editor, QStringLiteral("Batch"));

    // No to the overwrite question keeps the wizard: the list shows the
    // name, its editor closed.
    const QString file = QDir(templates).filePath(QStringLiteral("Typed"));
    testutil::writeFile(file, "old");
    rec.ui.answers.push_back(ui::Answer::No);
    testutil::clickButton(w->nextBtn());
    ASSERT_EQ(panel(w), 3);
    EXPECT_EQ(testutil::openCellEditor(list), nullptr);
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral("Batch"));

    // Typed again, over the committed name, then Yes.
    testutil::clickCell(list, 0, 0);
    editor = testutil::openCellEditor(list);
    ASSERT_NE(editor, nullptr);
    testutil::typeOver(editor, QStringLiteral("Lot"));
    rec.ui.answers.push_back(ui::Answer::Yes);
    testutil::clickButton(w->nextBtn());
    const QByteArray saved = readAll(file);
    EXPECT_TRUE(saved.contains("|Lot^^^|")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("Print Time Field 1"));
    EXPECT_EQ(open.names, QStringList{QStringLiteral("Typed")});
}

// Names are written trimmed, so a name that differs from another row's
// only by blanks around it is the same name: typed into the second row's
// cell it is refused as any duplicate is, and the layout gets one "Batch"
// (it got two print-time fields of that name).
TEST_F(Wizard, AFieldNameLikeAnotherBarTheBlanksIsRefused)
{
    int made = 0;
    for (const char *typed : {"Batch ", " batch"}) {
        SCOPED_TRACE(typed);
        rec.ui.clear();
        LabelCreateNew1 *w = wizard();
        const QString name = QStringLiteral("Batches %1").arg(++made);
        toSource(w, name, 4);
        ASSERT_EQ(panel(w), 3);
        LabelCreateNewOnscreenFields *page = w->LabelCreateNewOnscreenFields1();
        kinds::Listbox *list = page->OnscreenFlds();
        testutil::clickButton(page->single<ButtonBox>(QStringLiteral("AddOnscreenFld")));
        ASSERT_EQ(list->ListCount(), 2);
        for (const auto &[row, text] : {std::pair{0, "Batch"}, std::pair{1, typed}}) {
            testutil::clickCell(list, row, 0);
            QLineEdit *editor = testutil::openCellEditor(list);
            ASSERT_NE(editor, nullptr);
            testutil::typeOver(editor, QString::fromLatin1(text));
        }
        testutil::clickButton(w->nextBtn()); // Create, which ends the cell's edit
        EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Field names must be unique")});
        const QByteArray header = readAll(QDir(templates).filePath(name)).split('\r').value(0);
        EXPECT_TRUE(header.endsWith("|PH=297.|Batch^^^|Untitled Field 1^^^|>")) << header.toStdString();
        if (LabelCreateNew1::isOpen())
            testutil::clickButton(w->cancelBtn());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A stock over a thousand millimetres wide under a decimal-comma locale:
// shown without a group separator, so the size check takes it back.
TEST_F(Wizard, AWideStockPassesTheSizeCheckUnderADecimalComma)
{
    writeStock({stock("Banner", "1", "1", "1234.5", "50", "0", "0", "1250.25", "60")});
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    LabelCreateNew1 *w = wizard();
    kinds::Listbox *sizes = w->LabelCreateNewSize1()->sizesLst();
    ASSERT_EQ(sizes->ListCount(), 1);
    testutil::clickCell(sizes, 0, 0);
    // One label across and down: the page is the label.
    EXPECT_EQ(field(w, "lblWidFld")->text(), QStringLiteral("1234,5"));
    EXPECT_EQ(field(w, "pageWidFld")->text(), QStringLiteral("1234,5"));
    toSource(w, QStringLiteral("Banner"), 4);
    EXPECT_EQ(panel(w), 3);
    testutil::clickButton(w->nextBtn());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(", ").toStdString();
    const QByteArray saved = readAll(QDir(templates).filePath(QStringLiteral("Banner")));
    EXPECT_TRUE(saved.contains("|W=1234.5|")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("|PW=1234.5|")) << saved.toStdString();
    QLocale::setDefault(before);
}

// A custom sheet is typed over the first stock size (A4, 3 x 7 labels of
// 63.5 x 38.1 mm, margins 7.2 and 15.15): Next refuses one whose labels
// and margin do not fit the page typed, or no page at all, naming the box
// and what it takes; the panel keeps what was typed and nothing is written.
// A sheet that fills its page to the edge, and a page of one label (its
// margin left empty), are written as typed.
TEST_F(Wizard, NextRefusesACustomSheetItsPageCannotHold)
{
    const struct {
        const char *name;
        std::vector<std::pair<const char *, const char *>> typed;
        const char *refusal; // the explanation under "Invalid Sizes", or none when written
        const char *sheet;   // the header's sheet when written (whole lengths end in ".")
        const char *page;    // and its page
    } cases[] = {
        {"labels wider than the page",
         {{"lblWidFld", "70"}},
         "\"Item Width\" takes a length from 1 to 67.6 mm: 3 labels across after the left margin of 7.2 mm must fit "
         "on a page 210 mm wide."},
        {"more across than the page holds",
         {{"nAcrossFld", "4"}},
         "\"Number Across\" takes a number from 1 to 3: as many labels 63.5 mm wide as fit after the left margin of "
         "7.2 mm on a page 210 mm wide."},
        {"a margin that pushes the last row off",
         {{"tMargFld", "60"}},
         "\"Top Margin\" takes a length from 0 to 30.3 mm: 7 labels 38.1 mm high must fit after it on a page 297 mm "
         "high."},
        {"a label past the largest page", {{"lblHeiFld", "5200"}}, "\"Item Height\" takes a length from 1 to 5080 mm."},
        {"a page past the largest page", {{"pageHeiFld", "6000"}}, "\"Page Height\" takes a length from 1 to 5080 mm."},
        {"a margin below zero", {{"lMargFld", "-5"}}, "\"Left Margin\" takes a length from 0 to 5079 mm."},
        // One across makes the page the label's width; the margin typed
        // beside it is the printer's offset, as ever.
        {"one across after a margin",
         {{"nAcrossFld", "1"}},
         nullptr, "<Label|T=15.15|L=7.2|A=1|D=7|W=63.5|H=38.1|", "|PW=63.5|PH=297.|"},
        {"a full A4 sheet to its edge",
         {{"lMargFld", "0"}, {"tMargFld", "0"}, {"nAcrossFld", "2"}, {"nDownFld", "8"}, {"lblWidFld", "105"},
          {"lblHeiFld", "37.125"}},
         nullptr, "<Label|T=0|L=0|A=2|D=8|W=105.|H=37.125|", "|PW=210.|PH=297.|"},
        {"a page of one label",
         {{"lMargFld", ""}, {"tMargFld", "0"}, {"nAcrossFld", "1"}, {"nDownFld", "1"}, {"lblWidFld", "50"},
          {"lblHeiFld", "25"}},
         nullptr, "<Label|T=0|L=|A=1|D=1|W=50.|H=25.|", "|PW=50.|PH=25.|"},
    };
    int made = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        LabelCreateNew1 *w = wizard();
        LabelCreateNewSize *size = w->LabelCreateNewSize1();
        const QString name = QStringLiteral("Sheet %1").arg(++made);
        QTest::mouseClick(size->nameFld(), Qt::LeftButton);
        QTest::keyClicks(size->nameFld(), name);
        // Drawn, as on the screen, the tabs have their places to click.
        Tabbar *tabs = size->Tabbar1();
        tabs->grab();
        const Tabbar::Geometry g = tabs->geometry();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(g.tabMinX + g.tabWidth * 3 / 2, tabs->height() / 2));
        ASSERT_EQ(size->PagePanel1()->value(), 1) << "the custom panel is not shown";
        for (const auto &[box, text] : c.typed) {
            kinds::TextField *f = field(w, box);
            QTest::mouseClick(f, Qt::LeftButton);
            testutil::typeOver(f, QString::fromLatin1(text));
            QTest::keyClick(f, Qt::Key_Tab);
        }
        testutil::clickButton(w->nextBtn());
        const QString file = QDir(templates).filePath(name);
        if (c.refusal) {
            EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Invalid Sizes\r\r") + QString::fromUtf8(c.refusal)});
            EXPECT_EQ(panel(w), 0);
            for (const auto &[box, text] : c.typed)
                EXPECT_EQ(field(w, box)->text(), QString::fromLatin1(text)) << box;
            testutil::clickButton(w->cancelBtn());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(LabelCreateNew1::isOpen());
            EXPECT_FALSE(QFileInfo::exists(file));
            continue;
        }
        ASSERT_EQ(panel(w), 1) << rec.ui.messages().join(", ").toStdString();
        w->LabelCreateNewConnection1()->dataFromGrid()->setSelectedCell(4); // a label layout, no data
        testutil::clickButton(w->nextBtn());
        ASSERT_EQ(panel(w), 3);
        testutil::clickButton(w->nextBtn()); // Create
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(", ").toStdString();
        const QByteArray header = readAll(file).split('\r').value(0);
        EXPECT_TRUE(header.contains(c.sheet)) << header.toStdString();
        EXPECT_TRUE(header.contains(c.page)) << header.toStdString();
        EXPECT_FALSE(LabelCreateNew1::isOpen());
    }
}

// A stock size of the list whose labels and margin do not fit its own page
// (a list edited by hand, or a sheet measured wrong) is refused by Next as
// a sheet typed so would be: the print would place only the labels that fit
// and move the rest to the next page without a word. A stock that fills its
// page to the edge moves on.
TEST_F(Wizard, NextRefusesAStockSizeItsPageCannotHold)
{
    writeStock({stock("Too wide", "3", "8", "70", "35", "10", "10", "210", "297"),
                stock("Too high", "2", "5", "99", "60", "10", "5", "210", "297"),
                stock("To the edge", "2", "8", "105", "37.125", "0", "0", "210", "297")});
    const struct {
        int row;
        const char *refusal; // the explanation under "Invalid Sizes", or none when the wizard moves on
    } cases[] = {
        {0, "\"Number Across\" takes a number from 1 to 2: as many labels 70 mm wide as fit after the left margin of "
            "10 mm on a page 210 mm wide."},
        {1, "\"Number Down\" takes a number from 1 to 4: as many labels 60 mm high as fit after the top margin of "
            "10 mm on a page 297 mm high."},
        {2, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        rec.ui.clear();
        LabelCreateNew1 *w = wizard();
        LabelCreateNewSize *size = w->LabelCreateNewSize1();
        ASSERT_EQ(size->sizesLst()->ListCount(), 3);
        testutil::clickCell(size->sizesLst(), c.row, 0);
        QTest::mouseClick(size->nameFld(), Qt::LeftButton);
        QTest::keyClicks(size->nameFld(), QStringLiteral("Stock sheet"));
        testutil::clickButton(w->nextBtn());
        if (c.refusal) {
            EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Invalid Sizes\r\r") + QString::fromUtf8(c.refusal)});
            EXPECT_EQ(panel(w), 0);
        } else {
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(", ").toStdString();
            EXPECT_EQ(panel(w), 1);
        }
        testutil::clickButton(w->cancelBtn());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(LabelCreateNew1::isOpen());
        EXPECT_FALSE(QFileInfo::exists(QDir(templates).filePath(QStringLiteral("Stock sheet"))));
    }
}

TEST_F(Wizard, CreateNeverReplacesAFolderAndKeepsThePage)
{
    LabelCreateNew1 *w = wizard();
    QDir(templates).mkpath(QStringLiteral("Shelf"));
    toSource(w, QStringLiteral("Shelf"), 4);
    ASSERT_EQ(panel(w), 3);
    w->nextBtn()->push();
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("The file could not be created"));
    EXPECT_TRUE(LabelCreateNew1::isOpen());
    EXPECT_EQ(panel(w), 3);
    EXPECT_TRUE(QFileInfo(QDir(templates).filePath(QStringLiteral("Shelf"))).isDir());
}

TEST_F(Wizard, PrintTimeFieldList)
{
    LabelCreateNew1 *w = wizard();
    LabelCreateNewOnscreenFields *page = w->LabelCreateNewOnscreenFields1();
    kinds::Listbox *list = page->OnscreenFlds();
    ASSERT_EQ(list->ListCount(), 1);
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral("Print Time Field 1"));
    EXPECT_EQ(list->Cell(0, 1), QStringLiteral("Don't Select"));
    EXPECT_EQ(list->Cell(0, 2), QStringLiteral("No Fields"));

    // Add takes the smallest free number, letter case aside.
    list->setCell(0, 0, QStringLiteral("untitled field 1"));
    page->AddOnscreenFld_Action();
    EXPECT_EQ(list->Cell(1, 0), QStringLiteral("Untitled Field 2"));
    page->AddOnscreenFld_Action();
    EXPECT_EQ(list->Cell(2, 0), QStringLiteral("Untitled Field 3"));

    // A name like another's, or one that would split the header, goes back
    // to what it was when its cell was clicked.
    page->OnscreenFlds_CellClick(1, 0);
    list->setCell(1, 0, QStringLiteral("UNTITLED FIELD 3"));
    EXPECT_EQ(list->Cell(1, 0), QStringLiteral("Untitled Field 2"));
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("Field names must be unique"));
    for (const char *bad : {"Lot|No", "Lot^No", "Lot~No"}) {
        page->OnscreenFlds_CellClick(1, 0);
        list->setCell(1, 0, QString::fromLatin1(bad));
        EXPECT_EQ(list->Cell(1, 0), QStringLiteral("Untitled Field 2")) << bad;
        page->OnscreenFlds_CellClick(1, 3);
        list->setCell(1, 3, QString::fromLatin1(bad));
        EXPECT_EQ(list->Cell(1, 3), QString()) << bad;
    }

    // Sources from the menu: a record kind's first caption, then a pop-up
    // list whose values come from the list window.
    {
        QStringList offered;
        uicommon::ScopedMenuChooser choose(uicommon::chooseText(QStringLiteral("users"), &offered));
        page->OnscreenFlds_CellClick(2, 1);
        EXPECT_EQ(offered, (QStringList{"items", "users", "locations", "Popup Menu", "Don't Select"}));
    }
    EXPECT_EQ(list->Cell(2, 1), QStringLiteral("users"));
    EXPECT_EQ(list->Cell(2, 2), importstuff::getFieldNames(QStringLiteral("users")).value(0));
    {
        uicommon::ScopedMenuChooser choose(uicommon::chooseText(QStringLiteral("Popup Menu")));
        page->OnscreenFlds_CellClick(2, 1);
    }
    EXPECT_EQ(list->Cell(2, 2), QStringLiteral("No Items"));
    ListAnswers values;
    values.next = {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")};
    page->OnscreenFlds_CellClick(2, 2);
    EXPECT_EQ(list->Cell(2, 2), QStringLiteral("Red~Green~Blue"));
    // A value that would split the header: refused, the list kept.
    values.next = {QStringLiteral("A~B")};
    page->OnscreenFlds_CellClick(2, 2);
    EXPECT_EQ(values.given.back(), (QStringList{"Red", "Green", "Blue"}));
    EXPECT_EQ(list->Cell(2, 2), QStringLiteral("Red~Green~Blue"));
    {
        QStringList offered;
        uicommon::ScopedMenuChooser choose(uicommon::chooseText(QStringLiteral("Green"), &offered));
        page->OnscreenFlds_CellClick(2, 3);
        EXPECT_EQ(offered, (QStringList{"Red", "Green", "Blue", ""}));
    }
    EXPECT_EQ(list->Cell(2, 3), QStringLiteral("Green"));
    // The label editions offer the items only.
    init::tagora = 1;
    {
        QStringList offered;
        uicommon::ScopedMenuChooser choose(uicommon::chooseText(QString(), &offered));
        page->OnscreenFlds_CellClick(0, 1);
        EXPECT_EQ(offered, (QStringList{"items", "Popup Menu", "Don't Select"}));
    }

    // Remove takes the selected row only; the last row can go.
    page->RemOnscreenFld_Action();
    EXPECT_EQ(list->ListCount(), 3);
    while (list->ListCount() > 0) {
        list->setListIndex(0);
        page->RemOnscreenFld_Action();
    }
    page->AddOnscreenFld_Action();
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral("Untitled Field 1"));
}

// ---- The database set-up ---------------------------------------------------------

TEST_F(Wizard, SetUpBooksWritesThePersonalityAndMarksTheDatabase)
{
    init::tagora = 1;
    LabelCreateNew1 *w = wizard();
    toSource(w, QStringLiteral("Shelf"), 3);
    ASSERT_EQ(panel(w), 4);
    LabelSetupDB *db = LabelSetupDB::instance();
    db->show();
    EXPECT_TRUE(db->buildIssues().isEmpty()) << db->buildIssues().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(db->ValueEditControl1()->buildIssues().isEmpty());
    EXPECT_EQ(db->windowTitle(), QStringLiteral("Setup Database"));

    db->nextBtn()->push();
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("You must enter a name for your database."));
    db->DBNameFld()->setText(QStringLiteral(" Books "));
    db->nextBtn()->push();
    ASSERT_EQ(db->PagePanel1()->value(), 1);
    kinds::Listbox *names = db->fldTbl();
    ASSERT_GE(names->ListCount(), 2);
    ASSERT_EQ(names->ListCount(), db->Items.size());
    const QString first = names->Cell(0, 0), second = names->Cell(1, 0);
    EXPECT_EQ(names->Cell(0, 1), first);
    // The first two fields swap names.
    names->setCell(0, 1, second);
    names->setCell(1, 1, first);
    db->nextBtn()->push();
    ASSERT_EQ(db->PagePanel1()->value(), 2);
    EXPECT_EQ(db->nextBtn()->text(), QStringLiteral("Create"));
    kinds::Listbox *popups = db->fldTbl1();
    ASSERT_EQ(popups->ListCount(), db->Items.size());
    popups->setCell(3, 1, QStringLiteral("Red, Green, , Blue, "));
    // Back and forth keeps the values by row.
    db->prevBtn()->push();
    db->nextBtn()->push();
    EXPECT_EQ(popups->Cell(3, 1), QStringLiteral("Red, Green, , Blue, "));

    // The name is taken: No writes nothing and keeps "Books".
    const QString personalities = QDir(support.path()).filePath(QStringLiteral("Personalities"));
    QDir(personalities).mkpath(QStringLiteral("Books/English"));
    testutil::writeFile(personalityFile(QStringLiteral("Books"), QStringLiteral("old.txt")), "old");
    rec.ui.answers.push_back(ui::Answer::No);
    db->nextBtn()->push();
    EXPECT_EQ(db->PagePanel1()->value(), 2);
    EXPECT_EQ(db->DBNameFld()->text(), QStringLiteral(" Books "));
    EXPECT_EQ(readAll(personalityFile(QStringLiteral("Books"), QStringLiteral("old.txt"))), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(personalityFile(QStringLiteral("Books"), QStringLiteral("datanames.fil"))));
    EXPECT_FALSE(init::prefsdictionary.HasKey(QStringLiteral("dbInited")));

    // Yes: the personality as a new one would be.
    rec.ui.answers.push_back(ui::Answer::Yes);
    db->nextBtn()->push();
    ASSERT_EQ(db->PagePanel1()->value(), 3);
    EXPECT_EQ(db->DBNameFld()->text(), QStringLiteral("Book"));
    EXPECT_EQ(db->nextBtn()->text(), QStringLiteral("Close"));
    EXPECT_FALSE(db->prevBtn()->isVisible());
    EXPECT_FALSE(QFileInfo::exists(personalityFile(QStringLiteral("Books"), QStringLiteral("old.txt"))));
    EXPECT_EQ(readAll(personalityFile(QStringLiteral("Books"), QStringLiteral("datanames.fil"))),
              QByteArray("<User>\ruser\r<Item>\rBook\r<Location>\rlocation\r<End>"));
    EXPECT_EQ(readAll(personalityFile(QStringLiteral("Books"), QStringLiteral("DataList/datalist3"))),
              QByteArray("Red\rGreen\rBlue\r"));
    // The pop-ups page's lists and no others: Default's lists (its
    // categories for field 2, whatever the field is now called) were never
    // shown on the page and do not come over.
    EXPECT_FALSE(QDir(personalityFile(QStringLiteral("Default"), QStringLiteral("DataList"))).isEmpty());
    EXPECT_EQ(QDir(personalityFile(QStringLiteral("Books"), QStringLiteral("DataList")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"datalist3"});
    const QByteArray list = readAll(personalityFile(QStringLiteral("Books"), QStringLiteral("DefaultLists/Item List")));
    EXPECT_TRUE(list.contains("Books List")) << list.left(200).toStdString();
    EXPECT_TRUE(list.contains("of Books|"));
    EXPECT_TRUE(readAll(personalityFile(QStringLiteral("Books"), QStringLiteral("DefaultLists/Item List Locations")))
                    .contains("Book List Locations"));
    const QByteArray overdue = readAll(personalityFile(QStringLiteral("Books"), QStringLiteral("DefaultLists/Show Overdue Items")));
    EXPECT_TRUE(overdue.contains("Overdue Books|"));
    const QByteArray fieldnames = readAll(personalityFile(QStringLiteral("Books"), QStringLiteral("fieldnames.fil")));
    EXPECT_TRUE(fieldnames.contains(("<Item>\r" + second + "\r" + first + "\r").toUtf8()));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QStringLiteral("Books"));
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("dbInited")));

    // Close: the wizard on its print-time fields page.
    db->nextBtn()->push();
    EXPECT_FALSE(LabelSetupDB::isOpen());
    EXPECT_EQ(panel(w), 3);
    EXPECT_EQ(w->nextBtn()->text(), QStringLiteral("Create"));
}

TEST_F(Wizard, SetUpPagesRefuseWhatCannotBeSaved)
{
    LabelSetupDB *db = LabelSetupDB::instance();
    db->show();
    // Previous on the first page closes and writes nothing.
    db->DBNameFld()->setText(QStringLiteral("Default"));
    db->nextBtn()->push();
    for (int r = 0; r < db->fldTbl()->ListCount(); ++r)
        db->fldTbl()->setCell(r, 1, QStringLiteral("  "));
    db->nextBtn()->push();
    EXPECT_EQ(db->PagePanel1()->value(), 1);
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("You must have at least one visible named field."));
    db->fldTbl()->setCell(0, 1, QStringLiteral("Title"));
    db->nextBtn()->push();
    ASSERT_EQ(db->PagePanel1()->value(), 2);
    // "Default" cannot be replaced: the writer says so, the page stays.
    db->nextBtn()->push();
    EXPECT_EQ(db->PagePanel1()->value(), 2);
    EXPECT_EQ(db->DBNameFld()->text(), QStringLiteral("Default"));
    EXPECT_TRUE(rec.ui.lastMessage().contains(QStringLiteral("Default")));
    db->prevBtn()->push();
    db->prevBtn()->push();
    db->prevBtn()->push();
    EXPECT_FALSE(LabelSetupDB::isOpen());
}

// The field tables as they paint: a grey line along each row's foot and
// down the left of the second column; on the value-list table a pop-up
// mark in every row's second column, white on the selected row.
TEST_F(Wizard, TheFieldTablesRowLinesDividerAndMarks)
{
    LabelSetupDB *db = LabelSetupDB::instance();
    db->show();
    QTest::keyClicks(db->DBNameFld(), QStringLiteral("Books"));
    testutil::clickButton(db->nextBtn());
    ASSERT_EQ(db->PagePanel1()->value(), 1);
    const QColor line(218, 218, 218);
    kinds::Listbox *names = db->fldTbl();
    ASSERT_GE(names->rowCount(), 2);
    {
        const QImage shot = names->viewport()->grab().toImage();
        const int h = names->rowHeight(0), left = names->columnWidth(0);
        EXPECT_EQ(shot.pixelColor(10, h - 1), line);
        EXPECT_EQ(shot.pixelColor(left + 10, 2 * h - 1), line);
        EXPECT_EQ(shot.pixelColor(left, h / 2), line);
        // No mark on the names table.
        EXPECT_GT(qGray(shot.pixel(left + names->columnWidth(1) - 7, h / 2 + 4)), 200);
    }
    testutil::clickButton(db->nextBtn());
    ASSERT_EQ(db->PagePanel1()->value(), 2);
    kinds::Listbox *values = db->fldTbl1();
    ASSERT_GE(values->rowCount(), 2);
    values->selectRow(1);
    const QImage shot = values->viewport()->grab().toImage();
    const int h = values->rowHeight(0), right = values->columnWidth(0) + values->columnWidth(1);
    const int m = h / 2;
    // The down triangle's middle, and the up triangle's.
    EXPECT_EQ(shot.pixelColor(right - 7, m + 3), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(right - 7, m - 4), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(right - 7, h + m + 3), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(10, h - 1), line);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
}

// A personality of two item fields leaves empty rows below the tables' last
// row: they get the row lines and the divider, no pop-up mark. The "Popup
// Values" text stands 5 points right of where the first column's starts,
// and the edited row (selected while the value editor is open) is drawn
// white on the highlight, its mark white too.
TEST_F(Wizard, TheFieldTablesEmptyRowsTextOffsetAndSelectedRow)
{
    ASSERT_TRUE(QDir(support.path()).mkpath(QStringLiteral("Personalities/Short/English")));
    testutil::writeFile(personalityFile(QStringLiteral("Short"), QStringLiteral("fieldnames.fil")),
                        "<User>\rUser ID\r<Item>\rTitle\rShelf\r<Location>\rRoom\r<End>");
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Short"));
    LabelSetupDB *db = LabelSetupDB::instance();
    db->show();
    QTest::keyClicks(db->DBNameFld(), QStringLiteral("Books"));
    testutil::clickButton(db->nextBtn());
    ASSERT_EQ(db->PagePanel1()->value(), 1);
    const QColor line(218, 218, 218);
    // The first column in [x0, x0 + width) holding ink in a row's band (the
    // part of it on screen), counted from x0, -1 when none: a dark pixel,
    // or a white one for the text on the highlight.
    auto firstInk = [](const QImage &shot, int x0, int width, int top, int h, bool light) {
        for (int x = x0; x < x0 + width; ++x)
            for (int y = top + 3; y < std::min(top + h - 3, shot.height()); ++y) {
                const int grey = qGray(shot.pixel(x, y));
                if (light ? grey > 250 : grey < 100)
                    return x - x0;
            }
        return -1;
    };
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        if (page == 2)
            testutil::clickButton(db->nextBtn());
        ASSERT_EQ(db->PagePanel1()->value(), page);
        kinds::Listbox *table = page == 1 ? db->fldTbl() : db->fldTbl1();
        ASSERT_EQ(table->rowCount(), 2);
        const QImage shot = table->viewport()->grab().toImage();
        const int h = table->rowHeight(0), left = table->columnWidth(0), w = table->columnWidth(1);
        ASSERT_GT(shot.height(), 4 * h);
        for (int row : {2, 3}) {
            EXPECT_EQ(shot.pixelColor(10, (row + 1) * h - 1), line) << row;
            EXPECT_EQ(shot.pixelColor(left + 10, (row + 1) * h - 1), line) << row;
            EXPECT_EQ(shot.pixelColor(left, row * h + h / 2), line) << row;
            // No mark, and no text, below the last row.
            EXPECT_EQ(firstInk(shot, 0, left + w, row * h, h, false), -1) << row;
        }
        if (page == 2) {
            // The marks of the two rows that are there.
            EXPECT_EQ(shot.pixelColor(left + w - 7, h / 2 + 3), QColor(Qt::black));
            EXPECT_EQ(shot.pixelColor(left + w - 7, h + h / 2 + 3), QColor(Qt::black));
        }
    }

    // "Title" given the value "Title": the same word in both columns.
    kinds::Listbox *popups = db->fldTbl1();
    {
        uicommon::ScopedMenuChooser choose(uicommon::chooseText(QStringLiteral("Edit Popup Values")));
        testutil::clickCell(popups, 0, 1);
    }
    ValueEditControl *v = db->ValueEditControl1();
    ASSERT_TRUE(v->isVisible());
    testutil::clickButton(v->button("addValBtn"));
    testutil::typeOver(v->valTxt(), QStringLiteral("Title"));
    QTest::keyClick(v->valTxt(), Qt::Key_Return);
    testutil::clickButton(v->button("doneBtn"));
    ASSERT_EQ(popups->Cell(0, 1), QStringLiteral("Title, "));
    ASSERT_EQ(popups->Cell(0, 0), QStringLiteral("Title"));
    {
        const QImage shot = popups->viewport()->grab().toImage();
        const int h = popups->rowHeight(0), left = popups->columnWidth(0);
        const int name = firstInk(shot, 0, left, 0, h, false);
        const int values = firstInk(shot, left, popups->columnWidth(1) - 12, 0, h, false);
        ASSERT_GE(name, 0);
        EXPECT_EQ(values, name + 5);
    }
    // The editor open on row 0 again: the row selected, its text and mark
    // white.
    {
        uicommon::ScopedMenuChooser choose(uicommon::chooseText(QStringLiteral("Edit Popup Values")));
        testutil::clickCell(popups, 0, 1);
    }
    ASSERT_TRUE(v->isVisible());
    ASSERT_TRUE(popups->item(0, 0)->isSelected());
    const QImage shot = popups->viewport()->grab().toImage();
    const int h = popups->rowHeight(0), left = popups->columnWidth(0), w = popups->columnWidth(1);
    const int top = popups->rowViewportPosition(0);
    EXPECT_GE(firstInk(shot, 0, left, top, h, true), 0);
    EXPECT_EQ(firstInk(shot, 0, left, top, h, false), -1);
    EXPECT_EQ(shot.pixelColor(left + w - 7, top + h / 2 + 3), QColor(Qt::white));
    // The editor's own list: a line along the foot of its one value, none
    // along the empty row below it.
    {
        kinds::Listbox *values = v->valsTbl();
        ASSERT_EQ(values->rowCount(), 1);
        const QImage list = values->viewport()->grab().toImage();
        const int vh = values->rowHeight(0);
        ASSERT_GT(list.height(), 2 * vh);
        EXPECT_EQ(list.pixelColor(values->columnWidth(0) - 10, vh - 1), line);
        EXPECT_EQ(list.pixelColor(values->columnWidth(0) - 10, 2 * vh - 1), QColor(Qt::white));
    }
    testutil::clickButton(v->button("doneBtn"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
}

// The names check reads the name being typed: every name blanked by
// typing, the last still in its editor, is refused; one name typed passes.
TEST_F(Wizard, SetUpNamesCheckReadsTheNameBeingTyped)
{
    LabelSetupDB *db = LabelSetupDB::instance();
    db->show();
    QTest::keyClicks(db->DBNameFld(), QStringLiteral("Books"));
    testutil::clickButton(db->nextBtn());
    ASSERT_EQ(db->PagePanel1()->value(), 1);
    kinds::Listbox *names = db->fldTbl();
    ASSERT_GE(names->ListCount(), 2);
    for (int r = 0; r < names->ListCount(); ++r) {
        names->scrollToItem(names->item(r, 1));
        testutil::clickCell(names, r, 1);
        QLineEdit *editor = testutil::openCellEditor(names);
        ASSERT_NE(editor, nullptr) << r;
        testutil::typeOver(editor, QString());
    }
    testutil::clickButton(db->nextBtn());
    EXPECT_EQ(db->PagePanel1()->value(), 1);
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("You must have at least one visible named field."));
    EXPECT_TRUE(db->Items.back().Right.isEmpty());

    names->scrollToItem(names->item(0, 1));
    testutil::clickCell(names, 0, 1);
    ASSERT_NE(testutil::openCellEditor(names), nullptr);
    testutil::typeOver(testutil::openCellEditor(names), QStringLiteral("Title"));
    testutil::clickButton(db->nextBtn());
    EXPECT_EQ(db->PagePanel1()->value(), 2);
    EXPECT_EQ(db->Items.front().Right, QStringLiteral("Title"));
}

TEST_F(Wizard, ValueListEditor)
{
    LabelSetupDB *db = LabelSetupDB::instance();
    db->show();
    ValueEditControl *v = db->ValueEditControl1();
    v->load({});
    EXPECT_TRUE(v->noValLbl()->isVisibleTo(v));
    v->addValBtn_Action();
    EXPECT_EQ(v->PagePanel1()->value(), 1);
    v->valTxt()->setText(QStringLiteral("   "));
    v->addValBtn1_Action();
    EXPECT_EQ(v->PagePanel1()->value(), 1); // a blank value is not added
    v->valTxt()->setText(QStringLiteral("  Red "));
    v->addValBtn1_Action();
    EXPECT_EQ(v->values(), QStringList{QStringLiteral("Red")});
    EXPECT_EQ(v->PagePanel1()->value(), 0);
    EXPECT_FALSE(v->noValLbl()->isVisibleTo(v));
    v->addValBtn_Action();
    EXPECT_EQ(v->valTxt()->text(), QStringLiteral("  Red "));
    v->addValBtn1_Action();
    EXPECT_EQ(v->values(), (QStringList{"Red", "Red"}));
    v->remValBtn_Action(); // nothing selected
    EXPECT_EQ(v->values().size(), 2);
    QStringList reported;
    QObject::connect(v, &ValueEditControl::EditingEnded, v, [&reported](const QStringList &l) { reported = l; });
    v->doneBtn_Action();
    EXPECT_EQ(reported, (QStringList{"Red", "Red"}));
    EXPECT_TRUE(v->values().isEmpty());

    // A value with a comma would be read back as two values: typed and
    // Return, it is refused with a message and stays in the box; retyped
    // without the comma, it is added as typed.
    v->load({});
    v->show();
    testutil::clickButton(v->button("addValBtn"));
    ASSERT_EQ(v->PagePanel1()->value(), 1);
    QTest::mouseClick(v->valTxt(), Qt::LeftButton);
    testutil::typeOver(v->valTxt(), QStringLiteral("Smith, John"));
    rec.ui.clear();
    QTest::keyClick(v->valTxt(), Qt::Key_Return);
    EXPECT_EQ(rec.ui.messages(), QStringList{"A pop-up value cannot hold a comma, since commas separate the values. "
                                             "Please type the value without one."});
    EXPECT_EQ(v->PagePanel1()->value(), 1);
    EXPECT_EQ(v->valTxt()->text(), QStringLiteral("Smith, John"));
    EXPECT_TRUE(v->values().isEmpty());
    testutil::typeOver(v->valTxt(), QStringLiteral("Smith & John"));
    QTest::keyClick(v->valTxt(), Qt::Key_Return);
    EXPECT_EQ(v->values(), QStringList{"Smith & John"});
    testutil::clickButton(v->button("doneBtn"));
    EXPECT_EQ(reported, QStringList{"Smith & John"});
}

// ---- Under an X server: a real drag, and the pages as they look -------------------

namespace {

class WizardX11 : public Wizard {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(apptest::onX11()) << "these cases run under an X server";
        Wizard::SetUp();
    }
    // Rows of a list as the user reads them.
    static QStringList rowsOf(const kinds::Listbox *list)
    {
        QStringList out;
        for (int r = 0; r < list->ListCount(); ++r)
            out << list->Cell(r, 0);
        return out;
    }
    static void shoot(QWidget *w, const char *name)
    {
        QDir pages;
        ASSERT_TRUE(apptest::showForPictures(*w, &pages));
        ASSERT_TRUE(testutil::waitForPaint(w));
        ASSERT_TRUE(w->grab().save(pages.filePath(QString::fromLatin1(name))));
    }
};

} // namespace

// Blue of Red, Green, Blue dragged with the mouse onto Red: the whole row
// moves, and the personality written keeps every value in the new order.
TEST_F(WizardX11, ValueListDragMovesWholeRows)
{
    LabelSetupDB *db = LabelSetupDB::instance();
    apptest::showActive(*db);
    db->setFixedSize(db->designSize());
    QTest::keyClicks(db->DBNameFld(), QStringLiteral("Paints"));
    testutil::clickButton(db->nextBtn());
    testutil::clickButton(db->nextBtn());
    ASSERT_EQ(db->PagePanel1()->value(), 2);
    kinds::Listbox *popups = db->fldTbl1();
    {
        uicommon::ScopedMenuChooser choose(uicommon::chooseText(QStringLiteral("Edit Popup Values")));
        testutil::clickCell(popups, 3, 1);
    }
    ValueEditControl *v = db->ValueEditControl1();
    ASSERT_TRUE(v->isVisible());
    for (const char *value : {"Red", "Green", "Blue"}) {
        testutil::clickButton(v->button("addValBtn"));
        // The field keeps the value added last: typed over.
        testutil::typeOver(v->valTxt(), QString::fromLatin1(value));
        QTest::keyClick(v->valTxt(), Qt::Key_Return);
    }
    kinds::Listbox *values = v->valsTbl();
    ASSERT_EQ(rowsOf(values), (QStringList{"Red", "Green", "Blue"}));

    auto centre = [values](int row) {
        return values->viewport()->mapToGlobal(values->visualRect(values->model()->index(row, 0)).center());
    };
    const QPoint from = centre(2), to = centre(0);
    auto n = [](int i) { return QString::number(i); };
    apptest::xdotool({"mousemove", n(from.x()), n(from.y()), "mousedown", "1", "sleep", "0.3", "mousemove",
                      n(from.x()), n(from.y() - 8), "sleep", "0.3", "mousemove", n(to.x()), n(to.y() + 4), "sleep",
                      "0.3", "mousemove", n(to.x()), n(to.y()), "sleep", "0.5", "mouseup", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowsOf(values) == QStringList{"Blue", "Red", "Green"}; }, 3000));
    EXPECT_EQ(rowsOf(values), (QStringList{"Blue", "Red", "Green"}));

    testutil::clickButton(v->button("doneBtn"));
    EXPECT_EQ(popups->Cell(3, 1), QStringLiteral("Blue, Red, Green, "));
    testutil::clickButton(db->nextBtn());
    ASSERT_EQ(db->PagePanel1()->value(), 3);
    EXPECT_EQ(readAll(personalityFile(QStringLiteral("Paints"), QStringLiteral("DataList/datalist3"))),
              QByteArray("Blue\rRed\rGreen\r"));
}

// The field page with a name typed and Create pressed (No to replacing
// the file): the name stands in the list, its editor closed.
TEST_F(WizardX11, FieldPageAfterCreateLooksRight)
{
    LabelCreateNew1 *w = wizard();
    apptest::showActive(*w);
    w->setFixedSize(w->designSize());
    toSource(w, QStringLiteral("Typed"), 4);
    ASSERT_EQ(panel(w), 3);
    kinds::Listbox *list = w->LabelCreateNewOnscreenFields1()->OnscreenFlds();
    testutil::clickCell(list, 0, 0);
    ASSERT_NE(testutil::openCellEditor(list), nullptr);
    testutil::typeOver(testutil::openCellEditor(list), QStringLiteral("Batch"));
    testutil::writeFile(QDir(templates).filePath(QStringLiteral("Typed")), "old");
    rec.ui.answers.push_back(ui::Answer::No);
    testutil::clickButton(w->nextBtn());
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral("Batch"));
    shoot(w, "wizard_fields_after_create.png");
}

