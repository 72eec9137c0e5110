// The pages of the main window as the user sees them: what each page shows,
// that everything shown lies inside its parent, that no two texts or fields
// lie over each other (but the overlaps the design wants), that every
// caption fits, and how the pages follow a wider window. Under an X server
// (the _x11 variant) each page is also grabbed to PNG to look at.
#include "mwtest.h"
#include "support/painted.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include "mainwindow/kinds.h"
#include "uitable/listboxsettings.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"

namespace {

QString who(const QObject *c)
{
    const int i = mainwin::main::indexOf(c);
    return i >= 0 ? QStringLiteral("%1(%2)").arg(c->objectName()).arg(i) : c->objectName();
}

// The controls shown while the page panel shows `value`: the window's
// registered controls inside that page, visible, in creation order.
QList<QWidget *> shownOn(mainwin::main &w, int value)
{
    QWidget *page = w.TabPanel1()->page(value);
    QList<QWidget *> out;
    for (QObject *o : w.controlsInOrder()) {
        auto *c = qobject_cast<QWidget *>(o);
        if (c && page->isAncestorOf(c) && c->isVisibleTo(w.content()))
            out << c;
    }
    return out;
}

bool isTextOrInput(const QWidget *c)
{
    return qobject_cast<const QLabel *>(c) || qobject_cast<const QLineEdit *>(c) ||
           qobject_cast<const ButtonBox *>(c) || qobject_cast<const QComboBox *>(c);
}

// The text a control shows, and whether it must fit on one line.
QString shownText(const QWidget *c, QFont *font, bool *oneLine)
{
    *oneLine = true;
    if (auto *b = qobject_cast<const ButtonBox *>(c)) {
        *font = uicommon::font(b->UseDefaultFont ? QStringLiteral("System") : b->textFont,
                               b->UseDefaultFont ? 12 : b->textSize);
        return b->text();
    }
    if (auto *l = qobject_cast<const QLabel *>(c)) {
        *font = l->font();
        *oneLine = !l->wordWrap();
        return l->text();
    }
    return {};
}

// Overlaps the design wants, by pair of names (either order).
const QList<QPair<QString, QString>> kDesignedOverlaps = {
    // The record count and the hint stand on the record list's title bar.
    {"countfiel", "RoundRectangle17"},
    {"ScreenText(4)", "RoundRectangle17"},
    // The label editor's two zoom buttons share one pixel column.
    {"scaleg(0)", "scaleg(1)"},
    // The report wizard's one-pixel heading stands on each step's banner title.
    {"ScreenText(78)", "ScreenText(84)"},
    {"ScreenText(78)", "ScreenText(85)"},
    {"ScreenText(78)", "ScreenText(86)"},
    {"ScreenText(78)", "ScreenText(87)"},
    // The report wizard's first question reaches under the kind menu.
    {"ScreenText(51)", "PopupMenu4"},
    // The record list's title runs over the (empty) layout name.
    {"repTitleLbl", "layoutname"},
    // The booking page: each find-glass button covers the first pixel
    // column of its entry, and the availability stands right-aligned on the
    // item status line.
    {"Canvas14", "itemid"},
    {"Canvas3", "userid"},
    {"StaticText18", "ItemStatus"},
    // The item page's status lines: the list title shares its line with
    // "Records Between", and the left column's four lines overlap by a few
    // pixels each.
    {"historytag", "ScreenText(8)"},
    {"copycat(8)", "copycat(5)"},
    {"copycat(7)", "copycat(5)"},
    {"copycat(6)", "copycat(7)"},
    // The import wizard's reversed-names caption reaches under its menu.
    {"ScreenText(16)", "PopupMenu10"},
};

// The import wizard's title bars start one pixel above their page panel.
const QStringList kDesignedOverhangs = {"Rectangle24", "Rectangle25", "Rectangle26"};

// Captions the design makes narrower than their text: the report wizard's
// heading is one pixel wide (the frame's title is the visible heading).
const QStringList kDesignedClips = {"ScreenText(78)"};

bool designedOverlap(const QString &a, const QString &b)
{
    for (const auto &p : kDesignedOverlaps)
        if ((p.first == a && p.second == b) || (p.first == b && p.second == a))
            return true;
    return false;
}

struct PageCase {
    int value;
    int shown;    // controls shown
    int step = 0; // the wizards' step (PagePanel1's, PagePanel2's Value), the item page's DetailPanel Value
};

// Pages 0 (main menu), 2 (label editor frame), 3 (record list), 8 (money
// box) and 12 (report wizard at its first step).
const PageCase kPages[] = {{0, 26},     {1, 26},     {2, 15},     {3, 11},     {4, 60, 0},  {4, 66, 1},
                           {4, 54, 2},  {5, 77},     {6, 14, 0},  {6, 19, 1},  {6, 17, 2},   {7, 67},     {8, 24},     {12, 10, 0}, {12, 15, 1},
                           {12, 32, 2}, {12, 15, 3}};

} // namespace

class Pages : public MainWindowTest {
protected:
    void look(int value, const QSize &size, int step = 0)
    {
        mainwin::main &w = mainwin::instance();
        w.TabPanel1()->setValue(value);
        w.PagePanel1()->setValue(value == 12 ? step : 0);
        w.DetailPanel()->setValue(value == 4 ? step : 0);
        w.PagePanel2()->setValue(value == 6 ? step : 0);
        w.setContentSize(size.width(), size.height());
        QCoreApplication::processEvents();
    }
};

TEST_F(Pages, TheBuiltPagesHaveNoBuildIssues)
{
    mainwin::main &w = mainwin::instance();
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues();
    for (const PageCase &p : kPages)
        for (QWidget *c : shownOn(w, p.value))
            EXPECT_FALSE(mainwin::main::isPlaceholder(c)) << who(c);
}

TEST_F(Pages, TheDetailPagesCaptionsAreTheirDesignTextsBeforeAPersonality)
{
    mainwin::main &w = mainwin::instance();
    QStringList item, user, location;
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 119, 120, 121, 122, 123, 124, 125})
        item << w.Fieldlabel(i)->text();
    EXPECT_EQ(item.join(' '), "0 1 2 3 4 5 6 16 36 19 20 21 22 23 24 25");
    for (int i = 9; i <= 26; ++i)
        user << w.Fieldlabel(i)->text();
    for (int i = 75; i <= 92; ++i)
        location << w.Fieldlabel(i)->text();
    EXPECT_EQ(user, QStringList(18, "11"));
    EXPECT_EQ(location, QStringList(18, "11"));
    // The item boxes hold their field numbers until a record is shown.
    EXPECT_EQ(w.Itemfield(36)->text(), "36");
    EXPECT_EQ(w.Itemfield(8)->isVisibleTo(w.content()), false);
}

TEST_F(Pages, TheSidePanelsTabInTheirOwnOrder)
{
    mainwin::main &w = mainwin::instance();
    // The focus chain from a control to the next one that takes the focus.
    auto next = [](QWidget *from) {
        QWidget *n = from->nextInFocusChain();
        while (n != from && !(n->focusPolicy() & Qt::TabFocus))
            n = n->nextInFocusChain();
        return n;
    };
    const QList<QList<QWidget *>> chains = {
        {w.Canvas8(), w.Itemfield(15), w.Itemfield(31), w.Itemfield(32), w.Itemfield(35), w.Itemfield(29)},
        {w.Itemfield(33), w.Itemfield(34)},
        {w.datesearchend(), w.datesearchstart()},
        {w.ListBox4(), w.Userfield(24), w.Canvas11(), w.Userfield(25), w.Userfield(26)},
    };
    for (const auto &chain : chains)
        for (int i = 0; i + 1 < chain.size(); ++i)
            EXPECT_EQ(next(chain[i]), chain[i + 1]) << who(chain[i]) << " -> " << who(chain[i + 1]);
}

TEST_F(Pages, EachPageShowsItsControlsInsideTheirParentsWithoutOverlapsAndCaptionsFit)
{
    writeWords(QStringLiteral("Default"), "<User>\rPerson\r<Item>\rbox\r<Location>\rRoom\r<End>");
    mainwin::main &w = mainwin::instance();
    w.setdatanames();
    for (const QSize size : {QSize(1023, 600), QSize(1500, 900)}) {
        for (const PageCase &p : kPages) {
            SCOPED_TRACE(QStringLiteral("Value %1 step %2 at %3x%4")
                             .arg(p.value)
                             .arg(p.step)
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            look(p.value, size, p.step);
            const QList<QWidget *> shown = shownOn(w, p.value);
            QStringList names;
            for (QWidget *c : shown)
                names << who(c);
            EXPECT_EQ(shown.size(), p.shown) << names;
            QList<QPair<QWidget *, QRect>> texts;
            for (QWidget *c : shown) {
                const QRect inParent = QRect(QPoint(0, 0), c->parentWidget()->size());
                EXPECT_TRUE(inParent.contains(c->geometry()) ||
                            (kDesignedOverhangs.contains(who(c)) && inParent.contains(c->geometry().adjusted(0, 1, 0, 0))))
                    << who(c) << " outside its parent";
                if (!isTextOrInput(c))
                    continue;
                const QRect r(c->mapTo(w.content(), QPoint(0, 0)), c->size());
                for (const auto &[other, otherRect] : texts)
                    EXPECT_FALSE(r.intersects(otherRect) && !designedOverlap(who(c), who(other)))
                        << who(c) << " lies over " << who(other);
                texts.append({c, r});
                QFont f;
                bool oneLine = true;
                const QString text = shownText(c, &f, &oneLine);
                // A button's centred caption stays clear of its pop-up
                // arrow (the 12 pixels at its right edge) on both sides.
                const auto *b = qobject_cast<const ButtonBox *>(c);
                const int room = c->width() - (b && (b->Popup || b->popupMenu) ? 24 : 0);
                if (oneLine && !text.isEmpty() && !kDesignedClips.contains(who(c)))
                    EXPECT_LE(QFontMetrics(f).horizontalAdvance(text), room) << who(c) << " clips " << text;
                // A label of several lines shows all of its lines.
                if (!oneLine && !text.isEmpty() && !kDesignedClips.contains(who(c))) {
                    const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, c->width(), 100000),
                                                                    Qt::TextWordWrap, QString(text).replace('\r', '\n'));
                    EXPECT_LE(need.height(), std::max(c->height(), QFontMetrics(f).height()))
                        << who(c) << " cuts lines off " << text;
                }
            }
        }
    }
}

TEST_F(Pages, TheMainMenuStretchesItsGroupsAndKeepsItsButtons)
{
    mainwin::main &w = mainwin::instance();
    look(0, QSize(1023, 600));
    int groups = 0, buttons = 0, explanations = 0;
    QHash<QWidget *, QPoint> places;
    for (QWidget *c : shownOn(w, 0)) {
        groups += c->inherits("RectBox");
        buttons += qobject_cast<ButtonBox *>(c) != nullptr;
        explanations += qobject_cast<QLabel *>(c) != nullptr;
        places.insert(c, c->mapTo(w.content(), QPoint(0, 0)));
    }
    EXPECT_EQ(groups, 5);
    EXPECT_EQ(buttons, 13);
    EXPECT_EQ(explanations, 8);
    EXPECT_EQ(w.Box3(3)->text(), QStringLiteral("Reports/Labels"));
    EXPECT_EQ(w.RoundRectangle8()->geometry().width(), 968);

    look(0, QSize(1500, 600));
    for (QWidget *g : {static_cast<QWidget *>(w.RoundRectangle7()), static_cast<QWidget *>(w.RoundRectangle11())})
        EXPECT_EQ(g->width(), 1445) << who(g);
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        if (!it.key()->inherits("RectBox"))
            EXPECT_EQ(it.key()->mapTo(w.content(), QPoint(0, 0)), it.value()) << who(it.key());

    // The money box shows its own page and nothing of the main menu.
    look(8, QSize(1500, 600));
    EXPECT_FALSE(w.Box3(0)->isVisible());
    EXPECT_TRUE(w.EditField1()->isVisible());
    EXPECT_EQ(w.EditField1()->toolTip(), QStringLiteral("Scan or type the ID here then press return"));
    EXPECT_TRUE(w.EditField5()->toolTip().isEmpty());
}

// Grabs every built page at the design size and at 1500 x 900 to
// HX_BINARY_DIR/pages/value<N>-<width>.png, to look at.
TEST_F(Pages, Screenshots)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        HX_MISSING("the page screenshots need an X server");
    }
    writeWords(QStringLiteral("Default"), "<User>\rPerson\r<Item>\rbox\r<Location>\rRoom\r<End>");
    mainwin::main &w = mainwin::instance();
    w.setdatanames();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 3000));
    const QDir dir(QDir(qEnvironmentVariable("HX_BINARY_DIR", QDir::tempPath())).filePath(QStringLiteral("pages")));
    QDir().mkpath(dir.path());
    for (const QSize size : {QSize(1023, 600), QSize(1500, 900)})
        for (const PageCase &p : kPages) {
            look(p.value, size, p.step);
            ASSERT_TRUE(testutil::waitForPaint(w.content()));
            const QPixmap shot = w.content()->grab();
            EXPECT_EQ(shot.size(), size);
            const QString path =
                dir.filePath(QStringLiteral("value%1-step%2-%3.png").arg(p.value).arg(p.step).arg(size.width()));
            EXPECT_TRUE(shot.save(path, "PNG")) << path;
        }
}

TEST_F(Pages, ListsTakeTheirDesignSettings)
{
    mainwin::main &w = mainwin::instance();
    // The record list scrolls by its own bar, which moves on release only.
    EXPECT_EQ(w.ListBox1()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(w.ListBox1()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(w.ScrollBar4()->hasTracking());
    EXPECT_TRUE(w.ScrollBar2()->hasTracking());
    EXPECT_EQ(w.ListBox6()->selectionMode(), QAbstractItemView::SingleSelection);

    // Dragging a report field moves the whole row, name and hidden field
    // number together, before the row under the pointer.
    kinds::Listbox *fields = w.ListBox7();
    EXPECT_TRUE(fields->viewport()->acceptDrops());
    for (const auto &[number, name] : {std::pair{"1", "Name"}, std::pair{"2", "Serial"}, std::pair{"3", "Room"}})
        fields->AddRow(QStringList{number, name});
    auto order = [fields] {
        QStringList rows;
        for (int r = 0; r < fields->rowCount(); ++r)
            rows << fields->Cell(r, 0) + QLatin1Char(' ') + fields->Cell(r, 1);
        return rows;
    };
    tablewin::moveListRow(fields, 2, 0);
    EXPECT_EQ(order(), QStringList({"3 Room", "1 Name", "2 Serial"}));
    tablewin::moveListRow(fields, 0, 99); // past the last row: to the end
    EXPECT_EQ(order(), QStringList({"1 Name", "2 Serial", "3 Room"}));
    tablewin::moveListRow(fields, 1, 2); // onto the next row: stays
    EXPECT_EQ(order(), QStringList({"1 Name", "2 Serial", "3 Room"}));
    // ListBox6 offers its fields but takes no reordering.
    EXPECT_FALSE(w.ListBox6()->viewport()->acceptDrops());
}

TEST_F(Pages, LabelsBreakAtCarriageReturnsAndReadBackAsSet)
{
    mainwin::main &w = mainwin::instance();
    kinds::Label *intro = w.ScreenText(80);
    EXPECT_TRUE(intro->text().startsWith(QStringLiteral("Use this wizard")));
    EXPECT_TRUE(intro->text().contains(QStringLiteral(" \r\rNo layout skills")));
    for (const QString &text : {QStringLiteral("User Details\rtest"), QStringLiteral("User Details\r\ntest")}) {
        intro->setText(text);
        EXPECT_EQ(intro->text(), text);
        EXPECT_EQ(static_cast<QLabel *>(intro)->text(), QStringLiteral("User Details\ntest"));
    }
    intro->clear();
    EXPECT_TRUE(intro->text().isEmpty());
}
