// The classic form "Paper Setup" shows the open layout and writes it back
// through the engine save with the name typed in its name field, keeping
// what it does not show, and refuses values that would break a layout line.
#include "state/enginestate.h"
#include "state/runstate.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "layout/templates.h"
#include "layoutwin/classicwindows.h"
#include "layoutwin/layoutprompts.h"
#include "prefs/passwordhash.h"
#include "support/celltyping.h"
#include "support/enginewindows.h"
#include "support/fakebundle.h"
#include "support/testutil.h"
#include "uitable/kinds.h"
#include "uicommon/Tabbar.h"
#include "layoutwin/newlayoutwizard.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalBlocker>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include "support/editorlayout.h"

using namespace parselabels;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

struct Redraws : CanvasRedraw {
    int count = 0;
    void redraw() override { ++count; }
};

// The print-time field list's cell, and a row typed into it.
QString cell(labelsetup *w, int row, int column)
{
    const QTableWidgetItem *i = w->OnscreenFlds()->OnscreenFlds()->item(row, column);
    return i ? i->text() : QString();
}
int rows(labelsetup *w) { return w->OnscreenFlds()->OnscreenFlds()->ListCount(); }
void setCell(labelsetup *w, int row, int column, const QString &text)
{
    w->OnscreenFlds()->OnscreenFlds()->setCell(row, column, text);
}

const char kShelf[] =
    "<Label=|T=1|L=2|A=2|D=3|W=50|H=25|SELECT * FROM items|halvxitems|PW=90|PH=40|"
    "Barcode^halvxitem~SELECT * FROM items^itemfield0^|Kind^P^a~b^a|I|>\r"
    "<Title=Shelf>\r<Colwidths|60%|40%|100%|>\r<Relationship|Loc|SELECT * FROM locations|halvxloc|B|>\r"
    "<Header>\r<Headings=Name|Place|||||||||>\r</Header>\r#Layout descriptions start\r"
    "#Layout items come after this line\r<Line|X=1|Y=1|W=10|H=0|LW=1|>\r#Next Item\r<Footer=5>\r</Footer>\r";

class ClassicWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        templates = support.file(QStringLiteral("LabelTemplates"));
        QDir(templates).mkpath(QStringLiteral("Reports"));
        words = {init::data1title, init::data2title, init::data3title};
        init::data1title = QStringLiteral("item");
        init::data2title = QStringLiteral("user");
        init::data3title = QStringLiteral("location");
        shelf = QDir(templates).filePath(QStringLiteral("Shelf"));
        testutil::writeFile(shelf, kShelf);
        init::loadTemplatesArray(windows);
        setCanvasRedraw(&redraws);
    }
    void TearDown() override
    {
        setCanvasRedraw(nullptr);
        if (labelsetup::isOpen())
            delete labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
        init::data1title = words[0];
        init::data2title = words[1];
        init::data3title = words[2];
    }
    labelsetup *openShelf()
    {
        testutil::editorDocument().file.labellayoutname = shelf;
        labelsetup::editLayoutSettings(testutil::editorLayout(), layoutwin::inPlaceOpens(), nullptr);
        return labelsetup::isOpen() ? labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens()) : nullptr;
    }
    testutil::SupportFolder support;
    // No bundled copy: a missing templates folder is not put back.
    testutil::BundleAt noBundle;
    testutil::EngineWindows windows;
    ui::ScopedRecordingUi rec;
    Redraws redraws;
    QString templates, shelf;
    QStringList words;
};

TEST_F(ClassicWindows, PaperSetupShowsTheLayoutAndWritesItBack)
{
    labelsetup *w = openShelf();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Paper Setup"));
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(", ").toStdString();
    EXPECT_EQ(testutil::editorDocument().file.filePath, QDir(templates).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(testutil::editorDocument().file.savename, shelf);
    const struct {
        const char *name, *text;
    } shown[] = {
        {"EditField1", "Shelf"}, {"topm", "1"},        {"numacross", "2"},
        {"lwidth", "50"},        {"pageh", "40"},      {"footh", "5"},
        {"sqlstrin", "SELECT * FROM items"},            {"dbase", "halvxitems"},
        {"heads1", "Name"},      {"heads1W", "60%"},   {"heads2", "Place"},
        {"heads2W", "40%"},      {"heads3", ""},       {"heads3W", ""},
        {"rel1name", "Loc"},     {"rel1db", "halvxloc"}, {"fld1lab", "Barcode"},
        {"fld1labsql", "SELECT * FROM items"},          {"fld1lab1", "halvxitem"},
    };
    for (const auto &s : shown) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(w->field(s.name), nullptr);
        EXPECT_EQ(w->field(s.name)->text(), QString::fromUtf8(s.text));
    }
    EXPECT_EQ(w->popup("rel1In")->Text(), QStringLiteral("Body"));
    // The print-time fields in the wizard's list.
    ASSERT_EQ(rows(w), 2);
    EXPECT_EQ(cell(w, 0, 0), QStringLiteral("Barcode"));
    EXPECT_EQ(cell(w, 0, 1), QStringLiteral("items"));
    EXPECT_EQ(cell(w, 0, 2), QStringLiteral("itemfield0"));
    EXPECT_EQ(cell(w, 1, 1), QStringLiteral("Popup Menu"));
    EXPECT_EQ(cell(w, 1, 2), QStringLiteral("a~b"));
    EXPECT_EQ(cell(w, 1, 3), QStringLiteral("a"));

    w->field("lwidth")->setText(QStringLiteral("60"));
    w->field("heads3")->setText(QStringLiteral("Qty"));
    w->field("heads3W")->setText(QStringLiteral("20%"));
    w->OnscreenFlds()->addRow({QStringLiteral("Lot"), QStringLiteral("Don't Select"), QStringLiteral("No Fields"),
                               QStringLiteral("7")});
    w->field("footh")->setText(QStringLiteral("8"));
    ASSERT_TRUE(w->processdetails(testutil::editorDocument()));
    // The sheet wider and higher than its page: the page takes the sum.
    EXPECT_EQ(readAll(shelf),
              QByteArray("\xEF\xBB\xBF"
                         "<Label=|T=1|L=2|A=2|D=3|W=60|H=25|SELECT * FROM items|halvxitems|PW=122|PH=76|"
                         "Barcode^halvxitem~select * from items^itemfield0^|Kind^P^a~b^a|Lot^^^7|I|>\r"
                         "<Title=Shelf>\r<Colwidths|60%|40%|20%|100%|>\r"
                         "<Relationship|Loc|SELECT * FROM locations|halvxloc|B|>\r<Header>\r"
                         "<Headings=Name|Place|Qty||||||||>\r</Header>\r#Layout descriptions start\r"
                         "#Layout items come after this line\r<Line|X=1|Y=1|W=10|H=0|LW=1|>\r#Next Item\r"
                         "<Footer=8>\r</Footer>\r"));
    // Writing over the file is asked first, as every save does.
    ASSERT_EQ(rec.ui.events.size(), 1);
    EXPECT_EQ(rec.ui.events[0].title, QStringLiteral("Overwrite?"));
    EXPECT_EQ(rec.ui.events[0].text, QStringLiteral("Are you sure you want to overwrite the file Shelf?"));
    // The open layout was read again from what was written.
    EXPECT_TRUE(testutil::editorDocument().header().value(0).contains(QLatin1String("|W=60|")));

    // Another name: a new layout beside it, listed in its group; the first
    // stays as it was.
    const QByteArray before = readAll(shelf);
    w = openShelf();
    w->EditField1()->setText(QStringLiteral("Shelf Copy"));
    ASSERT_TRUE(w->processdetails(testutil::editorDocument()));
    EXPECT_EQ(readAll(shelf), before);
    EXPECT_EQ(readAll(QDir(templates).filePath(QStringLiteral("Shelf Copy"))).mid(3, 12), QByteArray("<Label=|T=1|"));
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), (QStringList{"Shelf", "Shelf Copy"}));
}

// A field name typed over "Kind" and not yet ended with Return is what OK
// writes: the button commits the open cell first.
TEST_F(ClassicWindows, OKWritesTheFieldNameBeingTyped)
{
    labelsetup *w = openShelf();
    ASSERT_NE(w, nullptr);
    w->show();
    // The page chooser's Next button, twice: Size, Headings, Fields.
    testutil::clickButton(w->single<QWidget>(QStringLiteral("nextSet")));
    testutil::clickButton(w->single<QWidget>(QStringLiteral("nextSet")));
    ASSERT_EQ(w->TabPanel1()->value(), 2);
    kinds::Listbox *list = w->OnscreenFlds()->OnscreenFlds();
    testutil::clickCell(list, 1, 0);
    QLineEdit *editor = testutil::openCellEditor(list);
    ASSERT_NE(editor, nullptr);
    testutil::typeOver(editor, QStringLiteral("Lot"));
    testutil::clickButton(w->single<QWidget>(QStringLiteral("PushButton1")));
    const QByteArray saved = readAll(shelf);
    EXPECT_TRUE(saved.contains("|Barcode^halvxitem~select * from items^itemfield0^|Lot^P^a~b^a|I|>"))
        << saved.left(200).toStdString();
}

TEST_F(ClassicWindows, PaperSetupRefusesWhatWouldBreakTheFileAndAsksThePassword)
{
    // No layout open.
    labelsetup::editLayoutSettings(testutil::editorLayout(), layoutwin::inPlaceOpens(), nullptr);
    EXPECT_FALSE(labelsetup::isOpen());
    EXPECT_EQ(rec.ui.messages(), QStringList{"You need to select a layout to edit it"});

    labelsetup *w = openShelf();
    ASSERT_NE(w, nullptr);
    const QByteArray before = readAll(shelf);
    for (const char *bad : {"a|b", "a\nb"}) {
        rec.ui.clear();
        w->field("sqlstrin")->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(w->processdetails(testutil::editorDocument()));
        EXPECT_EQ(rec.ui.messages().size(), 1);
    }
    w->field("sqlstrin")->setText(QStringLiteral("SELECT * FROM items"));
    for (const char *name : {"../Shelf", "", ".hidden"}) {
        rec.ui.clear();
        w->EditField1()->setText(QString::fromLatin1(name));
        EXPECT_FALSE(w->processdetails(testutil::editorDocument()));
        EXPECT_EQ(rec.ui.messages().size(), 1);
    }
    EXPECT_EQ(readAll(shelf), before);
    delete w;

    // A layout with a password opens only with it, typed into the password
    // prompt; the stored form stays. A hash of another cost matches nothing.
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray cheap = "pbkdf2$1000$" + salt.toHex() + '$' + passwordhash::pbkdf2("s3cret", salt, 1000).toHex();
    const QByteArray stored = passwordhash::makeHex(QStringLiteral("s3cret")).toLatin1();
    for (const QByteArray &kept : {cheap, stored}) {
        QByteArray locked(kShelf);
        locked.replace("<Label=|", "<Label=" + kept + '|');
        testutil::writeFile(shelf, locked);
        rec.ui.clear();
        EXPECT_EQ(openShelf(), nullptr);
        ASSERT_TRUE(enterPassword::isOpen());
        enterPassword *prompt = enterPassword::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
        EXPECT_EQ(prompt->passMode, 1);
        for (const char *typed : {"wrong", " S3CRET "}) {
            prompt->passTxt()->setText(QString::fromLatin1(typed));
            prompt->check();
        }
        if (kept == cheap) {
            EXPECT_TRUE(enterPassword::isOpen());
            EXPECT_EQ(prompt->passHelpLbl()->text(), QStringLiteral("Incorrect Password Please Try Again"));
            EXPECT_FALSE(labelsetup::isOpen());
            prompt->closeWindow();
            QCoreApplication::processEvents();
        }
    }
    EXPECT_FALSE(enterPassword::isOpen());
    ASSERT_TRUE(labelsetup::isOpen());
    w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    ASSERT_TRUE(w->processdetails(testutil::editorDocument()));
    EXPECT_TRUE(readAll(shelf).startsWith("\xEF\xBB\xBF<Label=" + stored + "|T=1|"));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

// A new layout starts from Templates/"BlankTemplate", written with its
// seven lines when missing and read like any layout, as "Untitled" in the
// templates folder whatever the group.
TEST_F(ClassicWindows, ANewLayoutStartsFromTheBlankTemplate)
{
    labelfolder() = QStringLiteral("Reports");
    const QString blank = QDir(templates).filePath(QStringLiteral("Templates/BlankTemplate"));
    labelsetup *w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    ASSERT_TRUE(w->clearnew(testutil::editorDocument()));
    EXPECT_EQ(readAll(blank),
              QByteArray("<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE itemfield0 = '%<f2>'|halvxitems|"
                         "PW=50|PH=25|Barcode^halvxitem~SELECT * FROM items|||>\r<Header>\r</Header>\r"
                         "#Layout descriptions start\r#Layout items come after this line\r<Footer>\r</Footer>\r"));
    const QString root = QDir(templates).absolutePath() + QLatin1Char('/');
    EXPECT_EQ(testutil::editorDocument().file.filePath, root);
    EXPECT_EQ(testutil::editorDocument().file.savename, root + QStringLiteral("Untitled"));
    EXPECT_EQ(lpath2(), root);
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(w->EditField1()->selectedText(), QStringLiteral("Untitled"));
    const struct {
        const char *name, *text;
    } shown[] = {{"topm", "0"},     {"numacross", "1"},    {"lwidth", "50"}, {"pageh", "25"},
                 {"dbase", "halvxitems"}, {"fld1lab", "Barcode"}, {"fld1lab1", "halvxitem"}, {"footh", ""}};
    for (const auto &c : shown)
        EXPECT_EQ(w->field(c.name)->text(), QString::fromLatin1(c.text)) << c.name;
    EXPECT_EQ(w->popup("rel1In")->ListCount(), 3);
    ASSERT_EQ(rows(w), 1);
    EXPECT_EQ(cell(w, 0, 0), QStringLiteral("Barcode"));
    w->EditField1()->setText(QStringLiteral("Fresh"));
    ASSERT_TRUE(w->processdetails(testutil::editorDocument()));
    EXPECT_TRUE(rec.ui.events.empty()); // a new file: nothing to ask
    const QByteArray fresh = readAll(QDir(templates).filePath(QStringLiteral("Fresh")));
    EXPECT_TRUE(fresh.startsWith("\xEF\xBB\xBF<Label=|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE itemfield0 = "
                                 "'%<f2>'|halvxitems|PW=50|PH=25|Barcode^halvxitem~select * from items^"))
        << fresh.toStdString();
    EXPECT_TRUE(fresh.endsWith("^|>\r<Title=Fresh>\r<Header>\r<Headings=||||||||||>\r</Header>\r"
                               "#Layout descriptions start\r#Layout items come after this line\r<Footer=>\r</Footer>\r"))
        << fresh.toStdString();
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), (QStringList{"Fresh", "Shelf"}));
    delete w;

    // A template of the user's is used as it is; an empty one, or one that
    // cannot be read, gives the seven lines from memory, never the last
    // layout's lines.
    testutil::writeFile(blank, QByteArray());
    testutil::editorDocument().setHeader({QStringLiteral("<Label=secret|T=9|L=9|A=9|D=9|W=9|H=9|q|s|PW=9|PH=9|>")});
    w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    ASSERT_TRUE(w->clearnew(testutil::editorDocument()));
    EXPECT_EQ(w->field("lwidth")->text(), QStringLiteral("50"));
    EXPECT_EQ(w->field("fld1lab")->text(), QStringLiteral("Barcode"));
    EXPECT_EQ(readAll(blank), QByteArray());
    EXPECT_EQ(rows(w), 0);
    delete w;
    // One cut short: said, and the same seven lines.
    const QByteArray cutBlank = "<Label|T=0|L=0|A=1|D=1|W=80|H=40||halvxitems|PW=80|PH=40|>\r<Header>\r</Header>\r<Text|X=1";
    testutil::writeFile(blank, cutBlank);
    rec.ui.clear();
    w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    ASSERT_TRUE(w->clearnew(testutil::editorDocument()));
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"The layout \"BlankTemplate\" cannot be read: its file is incomplete or damaged"});
    EXPECT_EQ(w->field("lwidth")->text(), QStringLiteral("50"));
    EXPECT_EQ(w->field("fld1lab")->text(), QStringLiteral("Barcode"));
    EXPECT_EQ(readAll(blank), cutBlank);
    delete w;
    // One that cannot be written whole (a full disk): none is left, and
    // nothing is said; the same seven lines.
    QFile::remove(blank);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 16;
    rec.ui.clear();
    w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool cleared = w->clearnew(testutil::editorDocument());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(blank));
    EXPECT_EQ(w->field("lwidth")->text(), QStringLiteral("50"));
    delete w;
    // One that cannot be written (a folder holds its name): the same.
    QFile::remove(blank);
    QDir().mkpath(blank);
    w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    ASSERT_TRUE(w->clearnew(testutil::editorDocument()));
    EXPECT_EQ(w->field("lheight")->text(), QStringLiteral("25"));
    EXPECT_TRUE(QFileInfo(blank).isDir());
    delete w;

    // No templates folder at all: said, and the form closes.
    QDir(templates).removeRecursively();
    rec.ui.clear();
    labelsetup::createNewLayout(testutil::editorLayout(), layoutwin::inPlaceOpens(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rec.ui.messages(), QStringList{"Error: Label Templates folder not found."});
    EXPECT_FALSE(labelsetup::isOpen());
}

// A save the user declines, or one that cannot be written, leaves the form
// open and the open layout's lines as they were.
TEST_F(ClassicWindows, ADeclinedSaveLeavesTheFileTheFormAndTheEngineAlone)
{
    labelsetup *w = openShelf();
    ASSERT_NE(w, nullptr);
    const QByteArray before = readAll(shelf);
    const QStringList header = testutil::editorDocument().header(), items = testutil::editorDocument().items();
    w->field("lwidth")->setText(QStringLiteral("77"));
    w->field("footh")->setText(QStringLiteral("9"));
    rec.ui.answers = {ui::Answer::No};
    EXPECT_FALSE(w->processdetails(testutil::editorDocument()));
    EXPECT_EQ(readAll(shelf), before);
    EXPECT_EQ(testutil::editorDocument().header(), header);
    EXPECT_EQ(testutil::editorDocument().items(), items);
    EXPECT_TRUE(labelsetup::isOpen());
    EXPECT_EQ(w->field("lwidth")->text(), QStringLiteral("77"));

}

// A length typed as no number at all, refused at OK: the message says the
// text is no number and how to write a decimal, since "70,5" lies between
// the bounds the message gives. The form stays open and nothing is written.
TEST_F(ClassicWindows, OKRefusesALengthThatIsNoNumberAndSaysHowToWriteOne)
{
    const struct {
        const char *field, *typed, *message;
    } cases[] = {
        {"lwidth", "70,5", "\"Width:\" takes a length from 1 to 5080 mm. \"70,5\" is not a number: write decimals "
                           "with a point, as in 12.5."},
        {"leftm", "5 mm", "\"Left Margin:\" takes a length from 0 to 5079 mm. \"5 mm\" is not a number: write "
                          "decimals with a point, as in 12.5."},
        {"lheight", "6000", "\"Height:\" takes a length from 1 to 5080 mm."},
    };
    const QByteArray before = readAll(shelf);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        labelsetup *w = openShelf();
        ASSERT_NE(w, nullptr);
        w->show();
        rec.ui.clear();
        testutil::typeOver(w->field(c.field), QString::fromLatin1(c.typed));
        testutil::clickButton(w->single<QWidget>(QStringLiteral("PushButton1")));
        EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(labelsetup::isOpen());
        EXPECT_EQ(readAll(shelf), before);
        delete w;
    }
}

// What would shift a field of the header is refused by the field's name,
// before anything is written.
TEST_F(ClassicWindows, RefusalsNameTheFieldAndWriteNothing)
{
    // A field by name, or a cell (row, column) of the print-time list.
    const struct {
        const char *field;
        int row, column;
        std::string text;
        const char *message;
    } cases[] = {
        {"sqlstrin", -1, -1, "a|b", "The field \"Search String:\" cannot hold \"|\" or a line end."},
        {"lwidth", -1, -1, "5\n0", "The field \"Width:\" cannot hold \"|\" or a line end."},
        {nullptr, 0, 0, "Lot^No", "The field \"Name\" cannot hold \"|\", \"^\", \"~\" or a line end."},
        {nullptr, 1, 3, "a~b", "The field \"Starting Value\" cannot hold \"|\", \"^\", \"~\" or a line end."},
        {nullptr, 1, 2, "a^b", "The field \"Field/Values\" cannot hold \"|\", \"^\" or a line end."},
        {"heads4", -1, -1, "Qty>", "The field \"4:\" cannot hold \"|\", \"<\", \">\" or a line end."},
        {"rel2", -1, -1, "a|b", "The field \"Relation:\" cannot hold \"|\" or a line end."},
        {"EditField1", -1, -1, "Shelf<2>", "A layout name cannot be empty, hold \"/\", \"\\\", \"|\", \"<\", \">\", a "
                                           "leading \".\" or control characters, or be longer than 255 bytes."},
        {"EditField1", -1, -1, std::string(256, 'a'), "A layout name cannot be empty, hold \"/\", \"\\\", \"|\", \"<\", \">\", a "
                                           "leading \".\" or control characters, or be longer than 255 bytes."},
    };
    const QByteArray before = readAll(shelf);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        labelsetup *w = openShelf();
        ASSERT_NE(w, nullptr);
        rec.ui.clear();
        if (c.field)
            w->field(c.field)->setText(QString::fromStdString(c.text));
        else {
            // The list refuses such typing itself; the form's own check
            // stands behind it.
            const QSignalBlocker quiet(w->OnscreenFlds()->OnscreenFlds());
            setCell(w, c.row, c.column, QString::fromStdString(c.text));
        }
        EXPECT_FALSE(w->processdetails(testutil::editorDocument()));
        EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(rec.ui.questions().isEmpty());
        delete w;
    }
    EXPECT_EQ(readAll(shelf), before);
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), QStringList{"Shelf"});
}

// Blank lines between the header line and the headings line (a file edited
// by hand, with CR or CR LF line ends) leave the headings the layout's: the
// form shows them with their widths and writes them back once.
TEST_F(ClassicWindows, HeadingsAfterBlankLinesAreTheLayoutsHeadings)
{
    QByteArray blankLines(kShelf);
    blankLines.replace("<Header>\r<Headings=", "<Header>\r\r  \r<Headings=");
    QByteArray windowsEnds(blankLines);
    windowsEnds.replace("\r", "\r\n");
    for (const QByteArray &text : {blankLines, windowsEnds}) {
        SCOPED_TRACE(text.toStdString());
        testutil::writeFile(shelf, text);
        labelsetup *w = openShelf();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->field("heads1")->text(), QStringLiteral("Name"));
        EXPECT_EQ(w->field("heads2W")->text(), QStringLiteral("40%"));
        rec.ui.answers = {ui::Answer::Yes};
        ASSERT_TRUE(w->processdetails(testutil::editorDocument()));
        const QByteArray saved = readAll(shelf);
        EXPECT_EQ(saved.count("<Headings="), 1) << saved.toStdString();
        EXPECT_TRUE(saved.contains("<Colwidths|60%|40%|")) << saved.toStdString();
        EXPECT_TRUE(saved.contains("\r<Header>\r<Headings=Name|Place|")) << saved.toStdString();
        delete w;
    }
}

// Lengths typed with a German decimal comma go out with "."; the form
// shows the layout's lengths in the user's format; other texts as typed.
TEST_F(ClassicWindows, DecimalCommasAreWrittenWithThePoint)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QByteArray decimal(kShelf);
    decimal.replace("|W=50|", "|W=99.1|");
    testutil::writeFile(shelf, decimal);
    labelsetup *w = openShelf();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->field("lwidth")->text(), QStringLiteral("99,1"));
    w->field("topm")->setText(QStringLiteral("1,5"));
    ASSERT_TRUE(w->processdetails(testutil::editorDocument()));
    const QByteArray saved = readAll(shelf);
    EXPECT_TRUE(saved.contains("<Label=|T=1.5|L=2|A=2|D=3|W=99.1|H=25|SELECT * FROM items|halvxitems|PW=200.2|PH=76.5|"))
        << saved.left(120).toStdString();

    QLocale::setDefault(before);
}

// A stock over a thousand millimetres wide, double-clicked under a
// decimal-comma locale: the fields show it without a group separator and
// OK writes it with the point.
TEST_F(ClassicWindows, AWideStockIsWrittenAsItsNumberUnderADecimalComma)
{
    QDir(templates).mkpath(QStringLiteral("Templates"));
    testutil::writeFile(QDir(templates).filePath(QStringLiteral("Templates/Labels.tmp")),
                        "Name,Across,Down,Width,Height,Top,Gap,Left\n"
                        "Banner,1,1,1234.5,50,0,,0,,,,,,,,,,,1250.25,60\n");
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    labelsetup *w = openShelf();
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_EQ(w->Labelsizes()->ListCount(), 1);
    testutil::doubleClickCell(w->Labelsizes(), 0, 0);
    EXPECT_EQ(w->field("lwidth")->text(), QStringLiteral("1234,5"));
    EXPECT_EQ(w->field("pagew")->text(), QStringLiteral("1250,25"));
    testutil::clickButton(w->single<QWidget>(QStringLiteral("PushButton1")));
    const QByteArray saved = readAll(shelf);
    EXPECT_TRUE(saved.contains("|W=1234.5|H=50|SELECT * FROM items|halvxitems|PW=1250.25|PH=60|"))
        << saved.left(120).toStdString();
    QLocale::setDefault(before);
}

// A layout file that is empty or cannot be read opens no form, so nothing
// of the previous layout is written under its name.
TEST_F(ClassicWindows, AnEmptyOrUnreadableLayoutOpensNoForm)
{
    const QString empty = QDir(templates).filePath(QStringLiteral("Empty"));
    testutil::writeFile(empty, QByteArray());
    testutil::editorDocument().file.labellayoutname = empty;
    labelsetup::editLayoutSettings(testutil::editorLayout(), layoutwin::inPlaceOpens(), nullptr);
    EXPECT_FALSE(labelsetup::isOpen());
    EXPECT_EQ(rec.ui.messages(), QStringList{"This file is empty and cannot be read"});
    EXPECT_EQ(readAll(empty), QByteArray());

    // A file cut short (a copy that did not finish) is refused as well:
    // OK would write what is left of it over the whole layout.
    const QString cut = QDir(templates).filePath(QStringLiteral("Cut"));
    const QByteArray cutBytes = QByteArray(kShelf).left(QByteArray(kShelf).indexOf("|H="));
    testutil::writeFile(cut, cutBytes);
    rec.ui.clear();
    testutil::editorDocument().file.labellayoutname = cut;
    labelsetup::editLayoutSettings(testutil::editorLayout(), layoutwin::inPlaceOpens(), nullptr);
    EXPECT_FALSE(labelsetup::isOpen());
    EXPECT_EQ(rec.ui.messages(), QStringList{"The layout \"Cut\" cannot be read: its file is incomplete or damaged"});
    EXPECT_EQ(readAll(cut), cutBytes);

    const QString locked = QDir(templates).filePath(QStringLiteral("Locked"));
    testutil::writeFile(locked, kShelf);
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    rec.ui.clear();
    testutil::editorDocument().file.labellayoutname = locked;
    labelsetup::editLayoutSettings(testutil::editorLayout(), layoutwin::inPlaceOpens(), nullptr);
    // Root reads every file: only a reader that is refused is told so.
    if (QFile f(locked); !f.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(labelsetup::isOpen());
        EXPECT_EQ(rec.ui.messages(), QStringList{"The layout \"Locked\" cannot be read"});
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

}

} // namespace

namespace {

// A report layout with every line the form shows: four widths, two
// relationships (one in no section), calculations with values left out,
// a total, headings, an element and a footer height.
const char kReport[] =
    "\xEF\xBB\xBF<Label=|T=2|L=3|A=2|D=4|W=50|H=30|SELECT * FROM items|halvxitems|PW=103|PH=140|Batch^^^7|"
    "Item^halvxitem~select * from items^itemfield1^|>\r"
    "<Title=R>\r<Colwidths|30%|20%|25%|25%|100%|>\r"
    "<Relationship|Loc|SELECT * FROM locations WHERE locfield0 = '%<f5>'|halvxloc|B|>\r"
    "<Relationship|spare|SELECT * FROM locations|halvxloc||>\r"
    "<Calculations|q|halvxitems|sum(itemfield20)|count(*)>\r<Total|sum(itemfield20)|halvxitems|>\r"
    "<Header>\r<Headings=Name|Place|Qty|Value|||||||>\r</Header>\r#Layout descriptions start\r"
    "#Layout items come after this line\r<Line|X=1|Y=1|W=10|H=0|LW=1|>\r#Next Item\r<Footer=25>\r</Footer>\r";

// The form reads a report layout whole and writes it back byte for byte;
// one change typed changes that field alone.
TEST_F(ClassicWindows, AReportLayoutComesBackByteForByte)
{
    const QString r = QDir(templates).filePath(QStringLiteral("R"));
    testutil::writeFile(r, kReport);
    testutil::editorDocument().file.labellayoutname = r;
    labelsetup::editLayoutSettings(testutil::editorLayout(), layoutwin::inPlaceOpens(), nullptr);
    ASSERT_TRUE(labelsetup::isOpen());
    labelsetup *w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
    EXPECT_EQ(w->field("calc2")->text(), QStringLiteral("count(*)"));
    EXPECT_EQ(w->field("calc3")->text(), QString());
    EXPECT_EQ(w->popup("rel2In")->Text(), QStringLiteral("None"));
    EXPECT_EQ(w->field("heads5W")->text(), QString());
    EXPECT_EQ(w->field("footh")->text(), QStringLiteral("25"));
    rec.ui.answers = {ui::Answer::Yes};
    ASSERT_TRUE(w->processdetails(testutil::editorDocument())) << rec.ui.messages().join('|').toStdString();
    EXPECT_EQ(readAll(r), QByteArray(kReport));

    w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    ASSERT_TRUE(w->loaddetails(testutil::editorDocument()));
    w->field("topm")->setText(QStringLiteral("12.5"));
    rec.ui.answers = {ui::Answer::Yes};
    ASSERT_TRUE(w->processdetails(testutil::editorDocument()));
    EXPECT_EQ(readAll(r), QByteArray(kReport).replace("|T=2|", "|T=12.5|"));
    delete w;

    // As the blank template of a new layout named as its title: the same.
    testutil::writeFile(r, kReport);
    testutil::writeFile(QDir(templates).filePath(QStringLiteral("Templates/BlankTemplate")), kReport);
    labelsetup::createNewLayout(testutil::editorLayout(), layoutwin::inPlaceOpens(), nullptr);
    ASSERT_TRUE(labelsetup::isOpen());
    w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    w->EditField1()->setText(QStringLiteral("R"));
    QFile::remove(r);
    ASSERT_TRUE(w->processdetails(testutil::editorDocument()));
    EXPECT_EQ(readAll(r), QByteArray(kReport));
}

// Head lines the form does not show stay where they stood; a versioned
// layout's print-time fields follow the list in its "<OSF|" line.
TEST_F(ClassicWindows, LinesTheFormDoesNotShowStayInPlace)
{
    QByteArray kept(kReport);
    kept.replace("<Calculations|", "<Relationship|a|q|d|H|>\r<Relationship|extra|q2|d2|B|>\r<Calculations|");
    kept.replace("<Header>\r", "#note\r<Header=8>\r");
    const QString r = QDir(templates).filePath(QStringLiteral("R"));
    testutil::writeFile(r, kept);
    testutil::editorDocument().file.labellayoutname = r;
    labelsetup::editLayoutSettings(testutil::editorLayout(), layoutwin::inPlaceOpens(), nullptr);
    ASSERT_TRUE(labelsetup::isOpen());
    labelsetup *w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    EXPECT_EQ(w->field("rel3name")->text(), QStringLiteral("a"));
    w->field("rel1name")->setText(QString()); // relation 1 left out
    rec.ui.answers = {ui::Answer::Yes};
    ASSERT_TRUE(w->processdetails(testutil::editorDocument()));
    QByteArray expected = kept;
    expected.replace("<Relationship|Loc|SELECT * FROM locations WHERE locfield0 = '%<f5>'|halvxloc|B|>\r", "");
    EXPECT_EQ(readAll(r).toStdString(), expected.toStdString());
    delete w;

    // A versioned layout: the header's tail stays, the list goes into
    // "<OSF|" where that line stood.
    const QByteArray versioned =
        "\xEF\xBB\xBF<Label=|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items|halvxitems|PW=50|PH=25|False|>\r"
        "<Vers=0>\r<Title=V>\r<OSF|Batch|Item\xC2\xB1halvxitem\xC2\xB1select * from items|>\r<Header>\r"
        "<Headings=||||||||||>\r</Header>\r<Footer=>\r</Footer>\r";
    const QString v = QDir(templates).filePath(QStringLiteral("V"));
    testutil::writeFile(v, versioned);
    testutil::editorDocument().file.labellayoutname = v;
    labelsetup::editLayoutSettings(testutil::editorLayout(), layoutwin::inPlaceOpens(), nullptr);
    ASSERT_TRUE(labelsetup::isOpen());
    w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    ASSERT_EQ(rows(w), 2);
    w->OnscreenFlds()->addRow({QStringLiteral("Lot"), QStringLiteral("Don't Select"), QStringLiteral("No Fields"),
                               QString()});
    rec.ui.answers = {ui::Answer::Yes};
    ASSERT_TRUE(w->processdetails(testutil::editorDocument()));
    const QByteArray saved = readAll(v);
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF<Label=|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items|halvxitems|PW=50|"
                                 "PH=25|False|>\r<Vers=0>\r<Title=V>\r<OSF|Batch|Item\xC2\xB1halvxitem\xC2\xB1"
                                 "select * from items"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains("|Lot|>\r<Header>\r")) << saved.toStdString();
}

// Page navigation: the chooser's six pages wrap both ways; the label
// edition has three tabs and no footer height.
TEST_F(ClassicWindows, PagesByEdition)
{
    labelsetup *w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(", ").toStdString();
    EXPECT_EQ(w->size(), QSize(611, 524));
    EXPECT_EQ(w->controlCount(), 166);
    // The print-time list fills the Fields page, its list within it.
    EXPECT_EQ(w->OnscreenFlds()->size(), QSize(611, 370));
    EXPECT_LE(w->OnscreenFlds()->OnscreenFlds()->geometry().right(), 611);
    w->show();
    w->TabPanel1()->setValue(2);
    EXPECT_GT(w->OnscreenFlds()->OnscreenFlds()->columnWidth(3), 50); // "Starting Value" keeps its share
    w->TabPanel1()->setValue(0);
    EXPECT_EQ(w->TabPanel1()->value(), 0);
    QList<int> seen;
    for (int i = 0; i < 6; ++i) {
        w->nextSet_Action();
        seen << w->TabPanel1()->value();
    }
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5, 0}));
    w->prevSet_Action();
    EXPECT_EQ(w->TabPanel1()->value(), 5);
    EXPECT_FALSE(w->tagoraTabs()->isVisibleTo(w));
    w->nextSet_Action();
    EXPECT_TRUE(w->field("footh")->isVisibleTo(w));
    delete w;

    const int edition = init::tagora;
    init::tagora = 1;
    w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    kinds::PopupMenu *chooser = w->popup("PopupMenu1");
    ASSERT_EQ(chooser->ListCount(), 3);
    EXPECT_EQ(chooser->List(2), QStringLiteral("Database Settings"));
    EXPECT_FALSE(chooser->isVisibleTo(w));
    EXPECT_TRUE(w->tagoraTabs()->isVisibleTo(w));
    EXPECT_TRUE(w->tagoraTabs()->isEnabled());
    w->tagoraTabs_TabChanged(2);
    EXPECT_EQ(w->TabPanel1()->value(), 3);
    w->tagoraTabs_TabChanged(1);
    EXPECT_EQ(w->TabPanel1()->value(), 2);
    w->TabPanel1()->setValue(0);
    EXPECT_FALSE(w->field("footh")->isVisibleTo(w));
    EXPECT_EQ(w->popup("PopupMenu2")->ListCount(), 2);
    init::tagora = edition;
}

// Layouts of odd shapes open and are written without harm: bytes that are
// no layout, print-time entries without "^" (named fields of no source),
// a header cut short.
TEST_F(ClassicWindows, OddLayoutsOpenAndSave)
{
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char(i * 37 % 256);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *header; // how the header is written back
    } cases[] = {
        {"Binary", binary, nullptr},
        {"Bare", "<Label|T=1|L=2|A=1|D=1|W=5|H=5|q|s|PW=10|PH=10|Lot|Kind^P^a~b^|I|>\r<Header>\r</Header>\r",
         "<Label=|T=1|L=2|A=1|D=1|W=5|H=5|q|s|PW=10|PH=10|Lot^^^|Kind^P^a~b^|I|>\r"},
        {"Short", "<Label|T=1|L=2\r<Header>\r</Header>\r<Footer=>\r</Footer>\r", "<Label=|T=1|L=2|A=|D=|W=|H=|||PW=2|PH=1|>\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(templates).filePath(QString::fromLatin1(c.name));
        testutil::writeFile(path, c.bytes);
        testutil::editorDocument().file.labellayoutname = path;
        labelsetup::editLayoutSettings(testutil::editorLayout(), layoutwin::inPlaceOpens(), nullptr);
        if (!c.header) {
            // Bytes that are no layout: whatever asks first (here its
            // "password"), nothing is written.
            if (enterPassword::isOpen())
                enterPassword::instance(testutil::editorLayout(), layoutwin::inPlaceOpens())->closeWindow();
            if (labelsetup::isOpen())
                delete labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
            QCoreApplication::processEvents();
            EXPECT_EQ(readAll(path), c.bytes);
            continue;
        }
        ASSERT_TRUE(labelsetup::isOpen());
        labelsetup *w = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
        rec.ui.answers = {ui::Answer::Yes};
        w->processdetails(testutil::editorDocument());
        if (c.header)
            EXPECT_TRUE(readAll(path).startsWith(QByteArray("\xEF\xBB\xBF") + c.header)) << readAll(path).toStdString();
        delete w;
    }
}

// A headings line of fewer than ten titles, as the shipped lists and the
// quick reports write it, shows its titles on the Headings page without the
// line's closing ">", and OK writes them back with nothing asked but the
// overwrite.
TEST_F(ClassicWindows, AShortHeadingsLineShowsItsTitlesAndSaves)
{
    const struct {
        const char *line;
        QStringList titles; // heads1 to heads10
        const char *written;
    } cases[] = {
        {"<Headings=Stock|Id|>", {"Stock", "Id", "", "", "", "", "", "", "", ""}, "<Headings=Stock|Id|||||||||>"},
        {"<Headings=Overdue Items|Asset Number|Description|Loaned To|Due Back|>",
         {"Overdue Items", "Asset Number", "Description", "Loaned To", "Due Back", "", "", "", "", ""},
         "<Headings=Overdue Items|Asset Number|Description|Loaned To|Due Back||||||>"},
        {"<Headings=Items out|Asset Number| | | | |>", {"Items out", "Asset Number", " ", " ", " ", " ", "", "", "", ""},
         "<Headings=Items out|Asset Number| | | | |||||>"},
        {"<Headings=Stock|Id>", {"Stock", "Id", "", "", "", "", "", "", "", ""}, "<Headings=Stock|Id|||||||||>"},
        {"<Headings=a|b|c|d|e|f|g|h|i|j>", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
         "<Headings=a|b|c|d|e|f|g|h|i|j|>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        testutil::writeFile(shelf, QByteArray("<Label=|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items|halvxitems|PW=50|"
                                              "PH=25|>\r<Title=Shelf>\r<Header>\r") +
                                       c.line + "\r</Header>\r<Footer=>\r</Footer>\r");
        labelsetup *w = openShelf();
        ASSERT_NE(w, nullptr);
        w->show();
        // Size, then Headings through the page chooser's Next button.
        testutil::clickButton(w->single<QWidget>(QStringLiteral("nextSet")));
        ASSERT_EQ(w->TabPanel1()->value(), 1);
        QStringList shown;
        for (int i = 1; i <= 10; ++i)
            shown << w->field(QByteArray("heads" + QByteArray::number(i)).constData())->text();
        EXPECT_EQ(shown.join("|").toStdString(), c.titles.join("|").toStdString());
        rec.ui.clear();
        testutil::clickButton(w->single<QWidget>(QStringLiteral("PushButton1")));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        EXPECT_TRUE(readAll(shelf).contains(QByteArray("\r") + c.written + "\r")) << readAll(shelf).toStdString();
        if (labelsetup::isOpen())
            delete labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    }
}

// A double-clicked stock fills the Size page in the user's number format
// (field 19 the page's width, 20 its height; none: the page is one label);
// the footer height stays. The hidden print-time rows keep their rule.
TEST_F(ClassicWindows, AStockFillsTheSizePageAndTheHiddenRowsKeepTheirRule)
{
    QDir(templates).mkpath(QStringLiteral("Templates"));
    testutil::writeFile(QDir(templates).filePath(QStringLiteral("Templates/Labels.tmp")),
                        "Name,Across,Down,Width,Height,Top,Gap,Left\n"
                        "Roll,1,1,80.0,50,0,,0\n"
                        "Sheet B,2,5,99.1,50,10,,5,,,,,,,,,,,200,280\n");
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    labelsetup *w = openShelf();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Labelsizes()->ListCount(), 2);
    const struct {
        int row;
        const char *width, *across, *pageWidth, *pageHeight;
    } stocks[] = {{1, "99,1", "2", "200", "280"}, {0, "80", "1", "80", "50"}};
    for (const auto &s : stocks) {
        w->Labelsizes()->setCurrentCell(s.row, 0);
        w->Labelsizes_DoubleClick();
        EXPECT_EQ(w->field("lwidth")->text(), QString::fromLatin1(s.width));
        EXPECT_EQ(w->field("numacross")->text(), QString::fromLatin1(s.across));
        EXPECT_EQ(w->field("pagew")->text(), QString::fromLatin1(s.pageWidth));
        EXPECT_EQ(w->field("pageh")->text(), QString::fromLatin1(s.pageHeight));
        EXPECT_EQ(w->field("footh")->text(), QStringLiteral("5"));
    }
    QLocale::setDefault(before);

    // The shelf's entries fill the rows ("Kind" the second); a row whose
    // label is emptied hides its popup and search string, and the next row
    // moves up under its label.
    auto top = [w](const char *name) { return w->field(name)->mapTo(w, QPoint()).y(); };
    QWidget *group = w->single<QWidget>(QStringLiteral("GroupBox5"));
    EXPECT_EQ(w->field("fld2lab")->text(), QStringLiteral("Kind"));
    EXPECT_TRUE(w->popup("PopupMenu3")->isVisibleTo(group));
    EXPECT_EQ(top("fld3lab"), 270);
    w->field("fld2lab")->setText(QString());
    EXPECT_FALSE(w->popup("PopupMenu3")->isVisibleTo(group));
    EXPECT_EQ(top("fld2lab"), 196); // below row 1's search string
    EXPECT_EQ(top("fld3lab"), 233);
    w->field("fld2lab")->setText(QStringLiteral("Who"));
    w->popup("PopupMenu3")->setListIndex(1);
    EXPECT_EQ(w->field("fld2lab1")->text(), QStringLiteral("halvxuser"));
    EXPECT_EQ(w->field("fld2labsql")->text(), QStringLiteral("SELECT * FROM users"));
    EXPECT_EQ(top("fld3lab"), 270);
    w->field("fld1lab")->setText(QString());
    EXPECT_EQ(top("fld2lab"), 163);
    EXPECT_TRUE(w->field("fld1labsql")->text().isEmpty());
}

} // namespace
