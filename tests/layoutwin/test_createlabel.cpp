// The step-by-step creator "Create Label": built to its design, its steps
// and window heights, the stock list, the print-time fields and lookup
// panel (parked outside the window, driven here), and Create, which writes
// the new layout into the current group through the engine save and opens
// it, or refuses, or stays on its last page when the save is declined.
#include "db/databaseutils.h"
#include "support/printrunfolder.h"
#include "db/schema.h"
#include "records/datastore.h"
#include "state/appstate.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "layout/templates.h"
#include "layoutwin/createlabel.h"
#include "layoutwin/newlayoutwizard.h"
#include "support/celltyping.h"
#include "support/datatitles.h"
#include "support/enginewindows.h"
#include "support/testutil.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>
#include "support/editorlayout.h"

using namespace parselabels;
namespace du = databaseutils;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The saved file against the bytes expected, by cmp; od -c of the file
// when they differ.
::testing::AssertionResult sameBytes(const QString &path, const QByteArray &expected)
{
    const QString want = path + QStringLiteral(".expected");
    testutil::writeFile(want, expected);
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {want, path});
    cmp.waitForFinished();
    QFile::remove(want);
    if (cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0)
        return ::testing::AssertionSuccess();
    QProcess od;
    od.start(QStringLiteral("od"), {QStringLiteral("-c"), path});
    od.waitForFinished();
    return ::testing::AssertionFailure() << cmp.readAllStandardOutput().toStdString() << od.readAllStandardOutput().toStdString();
}

struct Redraws : CanvasRedraw {
    int count = 0;
    void redraw() override { ++count; }
};

// The stock list: a heading, a roll of one 80 x 50 label wide ... and a
// sheet whose fields 19 and 20 give its page, 200 wide and 280 high.
const char kStocks[] = "Name,Across,Down,Width,Height,Top,Gap,Left\n"
                       "Roll 1.5,1,1,80.0,50,0,,0\n"
                       "Sheet B,2,5,80.0,50,10,,5,,,,,,,,,,,200,280\n";

const char kHeader[] = "<Label=|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE itemfield0 = '%<f2>'|halvxitems|"
                       "PW=50|PH=25|Barcode^halvxitem~SELECT * FROM items|||>";

class CreateLabel : public ::testing::Test {
protected:
    void SetUp() override
    {
        testutil::defaultDataTitles();
        templates = support.file(QStringLiteral("LabelTemplates"));
        QDir(templates).mkpath(QStringLiteral("Reports"));
        QDir(templates).mkpath(QStringLiteral("Templates"));
        testutil::writeFile(QDir(templates).filePath(QStringLiteral("Templates/Labels.tmp")), kStocks);
        init::loadTemplatesArray(windows);
        setCanvasRedraw(&redraws);
    }
    void TearDown() override
    {
        setCanvasRedraw(nullptr);
        if (createLabel::isOpen())
            delete createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
        init::tagora = 0;
    }
    static void push(createLabel *w, const char *button) { w->button(button)->push(); }
    // Step 1 named, then a typed size through "Custom Size", on to the
    // built-in database question.
    createLabel *toQuestions(const QString &name, const QStringList &sizes = {})
    {
        createLabel *w = createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
        w->EditField11()->setText(name);
        push(w, "createBtn21211");
        push(w, "createBtn2");
        const char *fields[] = {"topm", "leftm", "numacross", "numdown", "lwidth", "lheight", "pagew", "pageh"};
        const QStringList values = sizes.isEmpty() ? QStringList{"0", "0", "1", "1", "50", "25", "50", "25"} : sizes;
        for (int i = 0; i < 8; ++i)
            w->field(fields[i])->setText(values[i]);
        push(w, "createBtn");
        return w;
    }
    // ... and on through "Yes" and the choice of database to the last page.
    createLabel *toFieldsPage(const QString &name, const QStringList &sizes = {})
    {
        createLabel *w = toQuestions(name, sizes);
        push(w, "createBtn21");
        push(w, "createBtn2121");
        return w;
    }
    QString file(const char *name) const { return QDir(templates).filePath(QString::fromUtf8(name)); }
    testutil::SupportFolder support;
    testutil::EngineWindows windows;
    ui::ScopedRecordingUi rec;
    Redraws redraws;
    QString templates;
};

} // namespace

TEST_F(CreateLabel, TheWindowIsBuiltToItsDesign)
{
    createLabel *w = createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(", ").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Create Label"));
    EXPECT_EQ(w->controlCount(), 121);
    EXPECT_EQ(w->nameCount(), 114);
    EXPECT_EQ(w->memberIndexes(QStringLiteral("customFld")), (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(w->memberIndexes(QStringLiteral("BevelButton1")), (QList<int>{3, 4}));
    EXPECT_EQ(w->memberIndexes(QStringLiteral("useDatabase")), (QList<int>{0, 1}));
    EXPECT_EQ(w->customFld(6), nullptr);
    EXPECT_EQ(w->PagePanel1()->panelCount(), 8);
    // Opened: step 1 at its height, nothing chosen yet.
    EXPECT_EQ(w->PagePanel1()->value(), 6);
    EXPECT_EQ(w->size(), QSize(756, 158));
    EXPECT_EQ(w->setcsv, 0);
    EXPECT_FALSE(w->button("createBtn")->isEnabled());
    EXPECT_FALSE(w->button("nextBtn")->isEnabled());
    EXPECT_TRUE(w->button("backBtn")->isHidden());
    EXPECT_TRUE(w->label("databaseban")->isHidden());
    EXPECT_TRUE(w->serialCheckBox()->isHidden());
    EXPECT_TRUE(w->useDatabase(1)->isChecked());
    EXPECT_FALSE(w->useDatabase(0)->isChecked());
    // The lookups start with no row chosen; the panel's lists filled.
    EXPECT_EQ(w->popup("PopupMenu2")->ListCount(), 5);
    EXPECT_EQ(w->popup("PopupMenu2")->listIndex(), -1);
    EXPECT_EQ(w->popup("PopupMenu5")->Text(), QStringLiteral("="));
    EXPECT_EQ(w->popup("PopupMenu4")->listIndex(), 0);
    EXPECT_EQ(w->popup("PopupMenu1")->Text(), QStringLiteral("Item"));
    EXPECT_GT(w->popup("PopupMenu6")->ListCount(), 1);
    EXPECT_EQ(w->popup("PopupMenu6")->listIndex(), -1);
    const struct {
        const char *button, *face;
    } faces[] = {{"cancelBtn", "Cancel"},   {"backBtn", "< Back"},       {"createBtn", "Next"},
                 {"createBtn21", "Yes"},    {"createBtn2111", "No"},     {"createBtn2121", "Yes"},
                 {"createBtn2", "Custom Size"}, {"createBtn1", "Carry On"}, {"nextBtn", "Next >"}};
    for (const auto &f : faces) {
        SCOPED_TRACE(f.button);
        const ButtonBox *b = w->button(f.button);
        const QString face = b->text().isEmpty() || b->text() == QLatin1String("Untitled") ? b->Caption().trimmed() : b->text();
        EXPECT_EQ(face, QString::fromLatin1(f.face));
    }
    // The stock list from Labels.tmp, its tag the whole line.
    ASSERT_EQ(w->Labelsizes1()->ListCount(), 2);
    EXPECT_EQ(w->Labelsizes1()->item(0, 1)->text(), QStringLiteral("80.0 x 50"));
    EXPECT_EQ(w->Labelsizes1()->RowTag(1).toString(), QStringLiteral("Sheet B,2,5,80.0,50,10,,5,,,,,,,,,,,200,280"));
    // A closed window comes back new.
    w->EditField11()->setText(QStringLiteral("x"));
    w->closeWindow();
    EXPECT_TRUE(createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens())->EditField11()->text().isEmpty());
}

TEST_F(CreateLabel, TheStepsTakeTheirPagesAndHeights)
{
    createLabel *w = createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    push(w, "createBtn21211");
    EXPECT_EQ(rec.ui.messages(), QStringList{"You need to enter a name for the label"});
    EXPECT_EQ(w->PagePanel1()->value(), 6);
    // Return presses Next and is not typed.
    w->EditField11()->setText(QStringLiteral(" Tag "));
    bool handled = false;
    Q_EMIT w->EditField11()->KeyDown(QStringLiteral("\r"), &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(w->PagePanel1()->value(), 0);
    EXPECT_EQ(w->height(), 605);
    push(w, "createBtn2");
    EXPECT_EQ(w->PagePanel1()->value(), 1);
    EXPECT_FALSE(w->button("createBtn")->isEnabled()); // a width of 0
    push(w, "createBtn");
    EXPECT_EQ(w->PagePanel1()->value(), 2);
    EXPECT_EQ(w->height(), 250);
    push(w, "createBtn211");
    EXPECT_EQ(w->PagePanel1()->value(), 3);
    EXPECT_EQ(w->height(), 250);
    push(w, "createBtn2111");
    EXPECT_EQ(w->PagePanel1()->value(), 5);
    EXPECT_EQ(w->height(), 605);
    EXPECT_EQ(w->setcsv, 0);
    EXPECT_EQ(w->button("createBtn")->text(), QStringLiteral("Create"));
    EXPECT_TRUE(w->button("createBtn")->isEnabled());
    EXPECT_TRUE(w->popup("PopupMenu2")->isHidden());

    // The built-in database: the choice page first, then field 1 named
    // "Barcode" and looked up in items.
    delete w;
    w = toQuestions(QStringLiteral("Tag"));
    push(w, "createBtn21");
    EXPECT_EQ(w->PagePanel1()->value(), 4);
    EXPECT_EQ(w->height(), 250);
    push(w, "createBtn2121");
    EXPECT_EQ(w->PagePanel1()->value(), 5);
    EXPECT_EQ(w->setcsv, 2);
    EXPECT_EQ(w->customFld(0)->text(), QStringLiteral("Barcode"));
    EXPECT_EQ(w->field("fld1lab1")->text(), QStringLiteral("halvxitem"));
    EXPECT_EQ(w->field("fld1labsql")->text(), QStringLiteral("SELECT * FROM items"));
    EXPECT_FALSE(w->popup("PopupMenu2")->isHidden());
    EXPECT_FALSE(w->label("databaseban")->isHidden());
    EXPECT_TRUE(w->button("createBtn")->isEnabled());

    // The label edition skips the choice; its lookups offer items alone.
    delete w;
    init::tagora = 1;
    w = toQuestions(QStringLiteral("Tag"));
    EXPECT_EQ(w->popup("PopupMenu2")->ListCount(), 2);
    push(w, "createBtn21");
    EXPECT_EQ(w->PagePanel1()->value(), 5);
    EXPECT_EQ(w->customFld(0)->text(), QStringLiteral("Barcode"));

    // "Cancel" on step 1 closes and writes nothing.
    delete w;
    w = createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    push(w, "createBtn21212");
    EXPECT_FALSE(createLabel::isOpen());
}

// Click and double click read a stock line the same way: field 19 the
// page width, 20 its height; the double click then turns the page.
TEST_F(CreateLabel, AStockIsReadTheSameOnClickAndDoubleClick)
{
    createLabel *w = createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    w->EditField11()->setText(QStringLiteral("Sheet"));
    push(w, "createBtn21211");
    kinds::Listbox *list = w->Labelsizes1();
    Q_EMIT list->cellClicked(1, 0);
    const struct {
        const char *field, *text;
    } sheet[] = {{"numacross", "2"}, {"numdown", "5"}, {"lwidth", "80"}, {"lheight", "50"},
                 {"topm", "10"},     {"leftm", "5"},   {"pagew", "200"}, {"pageh", "280"}};
    for (const auto &s : sheet)
        EXPECT_EQ(w->field(s.field)->text(), QString::fromLatin1(s.text)) << s.field;
    EXPECT_TRUE(w->button("createBtn")->isEnabled());
    EXPECT_TRUE(w->field("pagew")->isEnabled());

    // A one-label roll: the page follows the label.
    Q_EMIT list->cellClicked(0, 0);
    EXPECT_EQ(w->field("pagew")->text(), QStringLiteral("80"));
    EXPECT_FALSE(w->field("pagew")->isEnabled());

    for (const auto &s : sheet)
        w->field(s.field)->setText(QStringLiteral("0"));
    list->setListIndex(1);
    Q_EMIT list->DoubleClick();
    for (const auto &s : sheet)
        EXPECT_EQ(w->field(s.field)->text(), QString::fromLatin1(s.text)) << s.field;
    EXPECT_EQ(w->PagePanel1()->value(), 2);
    EXPECT_EQ(w->height(), 250);
    push(w, "createBtn211");
    push(w, "createBtn2111");
    push(w, "createBtn");
    EXPECT_TRUE(readAll(file("Sheet")).contains("|W=80|H=50|,|,|PW=200|PH=280|"));

    // Emptied size fields take their defaults on leaving them.
    createLabel *v = createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    EXPECT_NE(v, w);
    v->field("numdown")->setText(QString());
    v->field("lheight")->setText(QStringLiteral("30"));
    Q_EMIT v->field("numdown")->LostFocus();
    EXPECT_EQ(v->field("numdown")->text(), QStringLiteral("1"));
    EXPECT_EQ(v->field("pageh")->text(), QStringLiteral("30"));
    EXPECT_FALSE(v->field("pageh")->isEnabled());
}

TEST_F(CreateLabel, CreateWritesTheLayoutAndOpensIt)
{
    // After a protected layout: the new one carries no password.
    testutil::editorDocument().file.filePass = QStringLiteral("pbkdf2$1$00$00");
    testutil::editorDocument().file.passExists = true;
    createLabel *w = toFieldsPage(QStringLiteral("Tag"));
    ASSERT_TRUE(w->button("createBtn")->isEnabled());
    const int drawn = redraws.count;
    push(w, "createBtn");
    EXPECT_TRUE(sameBytes(file("Tag"), QByteArray("\xEF\xBB\xBF") + kHeader +
                                           "\r<Title=Tag>\r<Header>\r<Headings=||||||||||>\r</Header>\r"
                                           "#Layout descriptions start\r#Layout items come after this line\r"
                                           "<Footer=>\r</Footer>\r"));
    EXPECT_FALSE(createLabel::isOpen());
    EXPECT_GT(redraws.count, drawn);
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), QStringList{"Tag"});
    EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname), QFileInfo(file("Tag")));
    EXPECT_EQ(testutil::editorDocument().header().value(0), QString::fromLatin1(kHeader));

    // Into the current group, named with its spaces, its full name the
    // save's group.
    labelfolder() = QStringLiteral("Reports");
    w = toQuestions(QStringLiteral(" Bin "));
    push(w, "createBtn211");
    push(w, "createBtn212");
    EXPECT_EQ(w->setcsv, 1);
    push(w, "createBtn1"); // "Carry On"
    EXPECT_TRUE(readAll(file("Reports/ Bin ")).contains("|H=25||~|PW=50|PH=25||||>\r<Title= Bin >\r"));
    EXPECT_EQ(layoutNames(QStringLiteral("Reports")), QStringList{" Bin "});
    EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname), QFileInfo(file("Reports/ Bin ")));
    EXPECT_EQ(lpath2(), QDir(templates).absoluteFilePath(QStringLiteral("Reports")) + QLatin1Char('/'));
}

// The database chosen on the page "Choose the internal database to use on
// the label." is the one the label's records come from, and field 1 looks
// that record up.
TEST_F(CreateLabel, TheChosenInternalDatabaseIsTheLabelsRecords)
{
    const struct {
        int downs;
        const char *header;
    } cases[] = {
        {0, "|SELECT * FROM items WHERE itemfield0 = '%<f2>'|halvxitems|PW=50|PH=25|"
            "Barcode^halvxitem~SELECT * FROM items|||>"},
        {1, "|SELECT * FROM users WHERE userfield0 = '%<f2>'|halvxusers|PW=50|PH=25|"
            "Barcode^halvxuser~SELECT * FROM users|||>"},
        {2, "|SELECT * FROM locations WHERE locfield0 = '%<f2>'|halvxloc|PW=50|PH=25|"
            "Barcode^halvxloc~SELECT * FROM locations|||>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.downs);
        const QString name = QStringLiteral("Kind %1").arg(c.downs);
        createLabel *w = toQuestions(name);
        w->showWithin(nullptr);
        testutil::clickButton(w->button("createBtn21")); // Yes, the internal database
        ASSERT_EQ(w->PagePanel1()->value(), 4);
        kinds::PopupMenu *databases = w->popup("PopupMenu8");
        databases->setFocus(Qt::MouseFocusReason);
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(databases, Qt::Key_Down);
        ASSERT_EQ(databases->listIndex(), c.downs);
        testutil::clickButton(w->button("createBtn2121")); // Yes
        ASSERT_EQ(w->PagePanel1()->value(), 5);
        testutil::clickButton(w->button("createBtn")); // Create
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(", ").toStdString();
        const QByteArray header = readAll(file(name.toUtf8().constData())).split('\r').value(0);
        EXPECT_TRUE(header.endsWith(c.header)) << header.toStdString();
        EXPECT_FALSE(createLabel::isOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A declined overwrite or a failed save leaves the file and the list, and
// keeps the window on its last page with everything as entered.
TEST_F(CreateLabel, ADeclinedOrFailedSaveStaysOnTheLastPage)
{
    const QByteArray old("\xEF\xBB\xBF<Label=|T=1|>\r<Title=Tag>\r");
    testutil::writeFile(file("Tag"), old);
    init::loadTemplatesArray(windows);
    testutil::editorDocument().setHeader({QStringLiteral("<Label=|T=9|>")});
    createLabel *w = toFieldsPage(QStringLiteral("Tag"));
    rec.ui.answers = {ui::Answer::No};
    push(w, "createBtn");
    EXPECT_EQ(rec.ui.questions(), QStringList{"Are you sure you want to overwrite the file Tag?"});
    EXPECT_TRUE(sameBytes(file("Tag"), old));
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), QStringList{"Tag"});
    ASSERT_TRUE(createLabel::isOpen());
    EXPECT_EQ(w->PagePanel1()->value(), 5);
    EXPECT_EQ(w->EditField11()->text(), QStringLiteral("Tag"));
    EXPECT_EQ(w->field("lwidth")->text(), QStringLiteral("50"));
    EXPECT_EQ(w->customFld(0)->text(), QStringLiteral("Barcode"));
    EXPECT_EQ(testutil::editorDocument().header(), QStringList{"<Label=|T=9|>"});

    // A folder of the name is never written over.
    QDir(templates).mkpath(QStringLiteral("Taken"));
    w->EditField11()->setText(QStringLiteral("Taken"));
    rec.ui.clear();
    push(w, "createBtn");
    EXPECT_EQ(rec.ui.messages(), QStringList{"The file could not be created"});
    EXPECT_TRUE(QFileInfo(file("Taken")).isDir());
    EXPECT_TRUE(createLabel::isOpen());

    // Written over when answered Yes, and still listed once.
    w->EditField11()->setText(QStringLiteral("Tag"));
    rec.ui.answers = {ui::Answer::Yes};
    push(w, "createBtn");
    EXPECT_TRUE(readAll(file("Tag")).contains(kHeader));
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), QStringList{"Tag"});
    EXPECT_FALSE(createLabel::isOpen());
}

TEST_F(CreateLabel, RefusalsNameTheFieldAndWriteNothing)
{
    const struct {
        const char *field;
        int index;
        const char *text, *message;
    } cases[] = {
        {"topm", -1, "1|2", "The field \"Top Margin:\" cannot hold \"|\" or a line end."},
        {"lwidth", -1, "5\n0", "The field \"Width:\" cannot hold \"|\" or a line end."},
        {"customFld", 0, "Lot^No", "The field \"On Screen Field 1:\" cannot hold \"|\", \"^\", \"~\", \">\" or a line end."},
        {"customFld", 1, "a~b", "The field \"On Screen Field 2:\" cannot hold \"|\", \"^\", \"~\", \">\" or a line end."},
        {"customFld", 2, "Weight >", "The field \"On Screen Field 3:\" cannot hold \"|\", \"^\", \"~\", \">\" or a line end."},
        {"EditField11", -1, "Tag<2>", "A layout name cannot be empty, hold \"/\", \"\\\", \"|\", \"<\", \">\", a "
                                      "leading \".\" or control characters, or be longer than 255 bytes."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        createLabel *w = toFieldsPage(QStringLiteral("Tag"));
        rec.ui.clear();
        kinds::TextField *f = c.index < 0 ? w->field(c.field) : w->customFld(c.index);
        f->setText(QString::fromLatin1(c.text));
        push(w, "createBtn");
        EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(createLabel::isOpen());
        EXPECT_EQ(w->PagePanel1()->value(), 5);
        delete w;
    }
    EXPECT_FALSE(QFileInfo::exists(file("Tag")));
    EXPECT_TRUE(layoutNames(QStringLiteral("Main")).isEmpty());
    // The name is refused on step 1 already: one that cannot stand in the
    // title line, or one longer than a file name can be (in bytes, so 128
    // accented letters are too many); 255 bytes are taken.
    const struct {
        QString name;
        bool refused;
    } names[] = {{QStringLiteral("a|b"), true},
                 {QString(256, QLatin1Char('L')), true},
                 {QString(128, QChar(0xE9)), true},
                 {QString(255, QLatin1Char('L')), false}};
    for (const auto &n : names) {
        SCOPED_TRACE(n.name.size());
        createLabel *w = createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
        rec.ui.clear();
        w->EditField11()->setText(n.name);
        QTest::keyClick(w->EditField11(), Qt::Key_Return);
        EXPECT_EQ(w->PagePanel1()->value(), n.refused ? 6 : 0);
        EXPECT_EQ(rec.ui.messages().size(), n.refused ? 1 : 0);
        delete w;
    }
}

// A typed size that no page takes is refused at Next, naming the box and
// what it takes, the page kept as typed and nothing written: a label or a
// page past the largest page, more labels than the largest page holds, a
// count that is not whole, and a footer below 0, not a number or higher than the label. A page
// smaller than its labels is widened to them; a full A4 sheet, a page of
// one label and a footer within the label are written.
TEST_F(CreateLabel, NextRefusesASizeNoPageTakes)
{
    const char *boxes[] = {"topm", "leftm", "numacross", "numdown", "lwidth", "lheight", "pagew", "pageh"};
    const QString footer = QStringLiteral("\"Footer Height:\" takes a length from 0 to 25 mm: the footer lies within "
                                          "the label, 25 mm high. Leave it empty for no footer.");
    const struct {
        const char *name;
        std::vector<const char *> sizes; // top, left, across, down, width, height, page width, page height
        const char *footer;
        const char *refusal; // the message, or none when written
        const char *sheet;   // the header's sheet when written
    } cases[] = {
        {"a label past the largest page", {"0", "0", "1", "2", "50", "6000", "50", "297"}, "",
         "\"Height:\" takes a length from 1 to 5080 mm."},
        {"more across than the largest page holds", {"0", "0", "200", "1", "50", "25", "210", "25"}, "",
         "\"Number Across:\" takes a number from 1 to 101: as many labels 50 mm wide as fit after the left margin of "
         "0 mm on the widest page, 5080 mm."},
        {"a page past the largest page", {"0", "0", "2", "1", "50", "25", "6000", "25"}, "",
         "\"Page Width:\" takes a length from 1 to 5080 mm."},
        {"a part of a label down", {"0", "0", "2", "2.5", "50", "25", "100", "100"}, "",
         "\"Number Down:\" takes a number from 1 to 203: as many labels 25 mm high as fit after the top margin of "
         "0 mm on the highest page, 5080 mm."},
        {"a footer below 0", {"0", "0", "1", "1", "50", "25", "50", "25"}, "-5", nullptr},
        {"a footer that is no number", {"0", "0", "1", "1", "50", "25", "50", "25"}, "abc", nullptr},
        {"a footer higher than the label", {"0", "0", "1", "1", "50", "25", "50", "25"}, "30", nullptr},
        {"a page narrower than its labels, widened", {"0", "5", "2", "1", "100", "25", "150", "25"}, "5", nullptr,
         "|T=0|L=5|A=2|D=1|W=100|H=25|,|,|PW=205|PH=25|"},
        {"a full A4 sheet to its edge", {"0", "0", "2", "8", "105", "37.125", "210", "297"}, "", nullptr,
         "|T=0|L=0|A=2|D=8|W=105|H=37.125|,|,|PW=210|PH=297|"},
        {"a page of one label", {"0", "0", "1", "1", "50", "25", "50", "25"}, "25", nullptr,
         "|T=0|L=0|A=1|D=1|W=50|H=25|,|,|PW=50|PH=25|"},
    };
    int made = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool footerRefused = !c.refusal && !c.sheet;
        rec.ui.clear();
        const QString name = QStringLiteral("Sheet %1").arg(++made);
        createLabel *w = createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
        w->showWithin(nullptr);
        // Active, so that leaving a size box with Tab runs its check.
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, 2000));
        QTest::keyClicks(w->EditField11(), name);
        QTest::keyClick(w->EditField11(), Qt::Key_Return);
        testutil::clickButton(w->button("createBtn2")); // "Custom Size"
        ASSERT_EQ(w->PagePanel1()->value(), 1);
        for (int i = 0; i < 8; ++i) {
            kinds::TextField *f = w->field(boxes[i]);
            QTest::mouseClick(f, Qt::LeftButton);
            testutil::typeOver(f, QString::fromLatin1(c.sizes[i]));
            QTest::keyClick(f, Qt::Key_Tab);
        }
        // The footer height box lies outside the window's area: typed to it.
        testutil::typeOver(w->field("footh"), QString::fromLatin1(c.footer));
        testutil::clickButton(w->button("createBtn")); // Next
        const QString file = QDir(templates).filePath(name);
        if (c.refusal || footerRefused) {
            EXPECT_EQ(rec.ui.messages(), QStringList{c.refusal ? QString::fromUtf8(c.refusal) : footer});
            EXPECT_EQ(w->PagePanel1()->value(), 1);
            for (int i = 0; i < 8; ++i)
                if (w->field(boxes[i])->isEnabled())
                    EXPECT_EQ(w->field(boxes[i])->text(), QString::fromLatin1(c.sizes[i])) << boxes[i];
            EXPECT_EQ(w->field("footh")->text(), QString::fromLatin1(c.footer));
            testutil::clickButton(w->button("cancelBtn"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(createLabel::isOpen());
            EXPECT_FALSE(QFileInfo::exists(file));
            continue;
        }
        ASSERT_EQ(w->PagePanel1()->value(), 2) << rec.ui.messages().join(", ").toStdString();
        testutil::clickButton(w->button("createBtn211"));  // no built-in database
        testutil::clickButton(w->button("createBtn2111")); // no CSV file
        ASSERT_EQ(w->PagePanel1()->value(), 5);
        testutil::clickButton(w->button("createBtn")); // Create
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(", ").toStdString();
        const QByteArray header = readAll(file).split('\r').value(0);
        EXPECT_TRUE(header.contains(c.sheet)) << header.toStdString();
        EXPECT_FALSE(createLabel::isOpen());
    }
}

// One label across (down) locks the page box to the label's size; a count
// raised again gives the stock's page back, and that page is written.
TEST_F(CreateLabel, ACountOfOneTriedAndRaisedGivesThePageBack)
{
    createLabel *w = createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    w->showWithin(nullptr);
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 2000));
    QTest::keyClicks(w->EditField11(), QStringLiteral("Kept"));
    QTest::keyClick(w->EditField11(), Qt::Key_Return);
    testutil::clickCell(w->Labelsizes1(), 1, 0); // Sheet B: 2 x 5 of 80 x 50 on 200 x 280
    testutil::clickButton(w->button("createBtn2")); // "Custom Size"
    ASSERT_EQ(w->PagePanel1()->value(), 1);
    const struct {
        const char *box, *typed, *page, *shown;
        bool enabled;
    } typing[] = {{"numacross", "1", "pagew", "80", false}, {"numacross", "2", "pagew", "200", true},
                  {"numdown", "1", "pageh", "50", false},   {"numdown", "4", "pageh", "280", true}};
    for (const auto &t : typing) {
        kinds::TextField *f = w->field(t.box);
        QTest::mouseClick(f, Qt::LeftButton);
        testutil::typeOver(f, QString::fromLatin1(t.typed));
        QTest::keyClick(f, Qt::Key_Tab);
        EXPECT_EQ(w->field(t.page)->text(), QString::fromLatin1(t.shown)) << t.box << t.typed;
        EXPECT_EQ(w->field(t.page)->isEnabled(), t.enabled) << t.box << t.typed;
    }
    testutil::clickButton(w->button("createBtn")); // Next
    ASSERT_EQ(w->PagePanel1()->value(), 2) << rec.ui.messages().join(", ").toStdString();
    testutil::clickButton(w->button("createBtn211"));  // no built-in database
    testutil::clickButton(w->button("createBtn2111")); // no CSV file
    testutil::clickButton(w->button("createBtn"));     // Create
    const QByteArray header = readAll(file("Kept")).split('\r').value(0);
    EXPECT_TRUE(header.contains("|A=2|D=4|W=80|H=50|,|,|PW=200|PH=280|")) << header.toStdString();
}

// Lengths typed with a German decimal comma go out with "."; stock sizes
// show in the user's format.
TEST_F(CreateLabel, DecimalCommasAreWrittenWithThePoint)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens())->Labelsizes1()->item(0, 0)->text(), QStringLiteral("Roll 1,5"));
    delete createLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    createLabel *w = toFieldsPage(QStringLiteral("Sheet"), {"1,5", "7,5", "3", "1", "63,5", "25", "190", "25"});
    push(w, "createBtn");
    QLocale::setDefault(before);
    const QByteArray made = readAll(file("Sheet"));
    EXPECT_TRUE(made.contains("<Label=|T=1.5|L=7.5|A=3|D=1|W=63.5|H=25|")) << made.left(120).toStdString();
    EXPECT_TRUE(made.contains("|PW=198|PH=26.5|")) << made.left(160).toStdString();
}

// The parked controls: the lookup panel, the serial-number box, "Add On
// Screen Fields" / "Done" and "Carry On" act as their handlers say.
TEST_F(CreateLabel, TheLookupPanelAndSerialNumbersDriveThePage)
{
    createLabel *w = toFieldsPage(QStringLiteral("Lot"));
    Canvas *fields = w->canvas("onScrCanv");
    w->useDatabase(0)->setChecked(true);
    EXPECT_TRUE(w->button("createBtn")->isEnabled());
    EXPECT_FALSE(w->canvas("DBManPanel")->isHidden());
    EXPECT_EQ(fields->y(), 368);
    // Field 2 typed at print time: named "Enter Data", the button widened.
    w->popup("PopupMenu4")->setListIndex(2);
    EXPECT_EQ(w->customFld(1)->text(), QStringLiteral("Enter Data"));
    EXPECT_EQ(w->customFld(0)->text(), QStringLiteral("Barcode"));
    EXPECT_EQ(w->BevelButton1(3)->width(), 148);
    w->customFld(1)->setText(QStringLiteral(" "));
    EXPECT_FALSE(w->button("createBtn")->isEnabled());
    w->customFld(1)->setText(QStringLiteral("Person"));
    EXPECT_TRUE(w->button("createBtn")->isEnabled());
    // The empty row of the field list empties the names.
    w->popup("PopupMenu6")->setListIndex(w->popup("PopupMenu6")->ListCount() - 1);
    EXPECT_EQ(w->popup("PopupMenu4")->listIndex(), 0);
    EXPECT_TRUE(w->customFld(0)->text().isEmpty());
    EXPECT_TRUE(w->button("createBtn")->isEnabled());
    w->BevelButton1(3)->push();
    EXPECT_EQ(fields->y(), 158);
    EXPECT_FALSE(w->BevelButton1(4)->isHidden());
    w->BevelButton1(4)->push();
    EXPECT_EQ(fields->y(), 368);

    // Serial numbers name the first two fields and leave the list one row.
    w->useDatabase(1)->setChecked(true);
    EXPECT_EQ(fields->y(), 158);
    w->serialCheckBox()->setChecked(true);
    EXPECT_EQ(w->customFld(0)->text(), QStringLiteral("Start Serial Num"));
    EXPECT_FALSE(w->customFld(1)->isEnabled());
    EXPECT_EQ(w->popup("PopupMenu4")->ListCount(), 2);
    EXPECT_EQ(w->popup("PopupMenu4")->listIndex(), -1);
    w->serialCheckBox()->setChecked(false);
    EXPECT_TRUE(w->customFld(0)->text().isEmpty());
    EXPECT_FALSE(w->button("createBtn")->isEnabled());

    // "Yes" with a users lookup on an items layout relates the user.
    w->useDatabase(0)->setChecked(true);
    w->customFld(0)->setText(QStringLiteral("Barcode"));
    w->popup("PopupMenu2")->setListIndex(0);
    w->customFld(1)->setText(QStringLiteral("Person"));
    w->popup("PopupMenu3")->setListIndex(1);
    w->customFld(2)->setText(QStringLiteral("Log"));
    w->popup("PopupMenu7")->setListIndex(3);
    EXPECT_EQ(w->field("fld3lab1")->text(), QStringLiteral("halvxlog"));
    w->button("createBtn1")->push();
    const QStringList lines = QString::fromUtf8(readAll(file("Lot"))).split(QLatin1Char('\r'));
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("<Label=|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE itemfield0 = "
                                              "'%<f2>'|halvxitems|PW=50|PH=25|Barcode^halvxitem~SELECT * FROM items|"
                                              "Person^halvxuser~SELECT * FROM users|Log^halvxlog~SELECT * FROM log|>"));
    EXPECT_EQ(lines[2], QStringLiteral("<Relationship|users|SELECT * FROM users WHERE userfield0 = '%<f3>'|halvxusers|B|>"));
    EXPECT_EQ(lines[3], QStringLiteral("<Header>"));
}

// A layout made here, printed by bench/printrun from the program's own
// items database: one A4 sheet of ten 80 x 50 labels for three items.
TEST_F(CreateLabel, TheSavedLayoutPrintsOnTheItems)
{
    if (testutil::run(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}) < 0) {
        HX_MISSING("pdfinfo (poppler-utils)");
    }
    testutil::PrintRunFolder printing;
    ASSERT_EQ(printing.create({{QStringLiteral("A1"), QString()}, {QStringLiteral("A2"), QString()}, {QStringLiteral("A3"), QString()}}),
              QString());

    // All items: the database chosen, field 1's lookup left empty.
    createLabel *w = toFieldsPage(QStringLiteral("Shelf"), {"10", "5", "2", "5", "80", "50", "210", "297"});
    w->popup("PopupMenu2")->setListIndex(w->popup("PopupMenu2")->ListCount() - 1);
    push(w, "createBtn");
    const QByteArray saved = readAll(file("Shelf"));
    ASSERT_TRUE(saved.contains("|W=80|H=50|SELECT * FROM items|halvxitems|PW=210|PH=297|Barcode|||>")) << saved.toStdString();
    const QString layout = printing.layout(QStringLiteral("Shelf"));
    ASSERT_TRUE(testutil::writeFile(layout, saved));
    const QString pdf = printing.file(QStringLiteral("shelf.pdf"));
    QByteArray err;
    ASSERT_EQ(printing.print(layout, pdf, &err), 0) << err.toStdString();
    QByteArray info;
    ASSERT_EQ(testutil::run(QStringLiteral("pdfinfo"), {pdf}, &info), 0);
    EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
    EXPECT_TRUE(QString::fromUtf8(info).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
}

// The program's opening of the new layout lets pending events run, window
// deletions among them: the window stays until the button that pressed
// Create has returned.
TEST_F(CreateLabel, CreateOpensTheLayoutBeforeTheWindowGoes)
{
    struct OpenRunsEvents : layoutwin::InPlaceOpens {
        void openInEditMode(parselabels::OpenLayout &, const QString &name) override
        {
            opened = name;
            windowThere = createLabel::isOpen();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QString opened;
        bool windowThere = false;
    } open;
    // The window made here opens through the test's opens; the steps go on
    // in it.
    createLabel::instance(testutil::editorLayout(), open);
    QPointer<createLabel> w = toFieldsPage(QStringLiteral("Tag"));
    w->showWithin(nullptr);
    ButtonBox *create = w->button("createBtn");
    QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
    EXPECT_EQ(open.opened, QStringLiteral("Tag"));
    EXPECT_TRUE(open.windowThere);
    EXPECT_FALSE(createLabel::isOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}
