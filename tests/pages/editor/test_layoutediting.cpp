// The label editor's element commands as the program's start-up wires them:
// the Edit menu's Cut, Copy, Paste, Bring To Front and Send To Back run on
// the selected element while the canvas has the focus, Duplicate in edit
// mode; a dragged element's
// place shows in the position fields and reaches the file on "Save Layout";
// a file that cannot be written keeps edit mode and the old file; Print and
// the layout choice leave no rows of another layout behind. Under an X
// server another program reads what Copy left on the clipboard.
#include "appfixture.h"
#include "x11driver.h"
#include "support/qtprint.h"

#include "pages/editor/layoutcommands.h"
#include "app/menucommands.h"
#include "layout/editing.h"
#include "layout/loader.h"
#include "mainwindow/kinds.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "records/openlayout.h"
#include "pages/editor/editorpage.h"
#include "settings/settingswindow.h"
#include "uitable/kinds.h"

#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <functional>

#include <csignal>
#include <sys/resource.h>
#include "support/editorlayout.h"

using namespace apptest;
namespace pl = parselabels;
using lengths::Millimetres;

namespace {

// A 100 by 50 label from the page's corner: three rectangles in the body.
const QByteArray kShelf = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Shelf>\r<Header>\r"
                          "</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                          "<Rectangle|X=2|Y=2|W=20|H=10|WW=1|Fill=0,0,255||>\r#Next Item\r"
                          "<Rectangle|X=30|Y=2|W=20|H=10|WW=1|Fill=0,255,0||>\r#Next Item\r"
                          "<Rectangle|X=60|Y=2|W=20|H=10|WW=1|Fill=255,0,0||>\r#Next Item\r<Footer=0>\r</Footer>\r";

class LayoutEditing : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        templates = support(QStringLiteral("LabelTemplates"));
        ASSERT_TRUE(QDir().mkpath(templates));
        ASSERT_TRUE(testutil::writeFile(path("Shelf"), kShelf));
        app::installMenuCommands();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        w().TabPanel1()->setValue(2);
        pl::lpath2() = templates + QLatin1Char('/');
        ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Shelf")));
        app::runLayoutOption(QStringLiteral("Edit Layout"));
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        rec.ui.clear();
    }
    void TearDown() override
    {
        editorpage::pageEditor().editmode = false;
        wiring::uninstallAll();
        AppTest::TearDown();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    QString path(const char *name) const { return templates + QLatin1Char('/') + QLatin1String(name); }
    static QString item(int i) { return testutil::editorDocument().item(i); }
    // A press on the canvas at a point of the label (mm), the canvas
    // taking the focus as the press gives it.
    static int press(double x, double y)
    {
        return pl::getclickeditem(editorpage::pageEditor(), testutil::editorDocument(), {Millimetres(x), Millimetres(y)}).line;
    }
    static bool command(const char *name) { return App::menuCommand(QLatin1String(name)); }

    QString templates;
};

TEST_F(LayoutEditing, TheEditMenusElementCommandsActOnTheSelectedElementWhileTheCanvasHasTheFocus)
{
    const QString blue = item(3), green = item(5), red = item(7);
    ASSERT_EQ(press(70, 5), 7);
    // The press gives the canvas the focus.
    EXPECT_EQ(w().focusWidget(), w().canvas6());

    // To the back: drawn first, at the body's front; to the front: drawn
    // last, at its end, its separator after it.
    EXPECT_TRUE(command("sendtoback"));
    EXPECT_EQ(item(3), red);
    EXPECT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 3);
    EXPECT_TRUE(command("bringtofront"));
    EXPECT_EQ(item(7), red);
    EXPECT_EQ(item(8), "#Next Item");
    EXPECT_EQ(item(9), "<Footer=0>");

    EXPECT_TRUE(command("EditCopy"));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(pl::kElementMime));
    EXPECT_EQ(data->data(pl::kElementMime), (red + QChar(0xFF) + "#Next Item").toUtf8());

    EXPECT_TRUE(command("EditCut"));
    EXPECT_FALSE(testutil::editorDocument().items().contains(red));
    EXPECT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), -1); // nothing followed it in the body
    ASSERT_EQ(press(5, 5), 3);
    EXPECT_TRUE(command("EditPaste"));
    EXPECT_EQ(item(3), red);
    EXPECT_EQ(item(5), blue);
    EXPECT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 5);
    // The cut element's separator went with it.
    EXPECT_EQ(testutil::editorDocument().footlen, 9);

    // With the focus elsewhere the commands are the focused control's.
    w().canvas6()->clearFocus();
    const QStringList before = testutil::editorDocument().items();
    for (const char *c : {"bringtofront", "sendtoback", "EditCut", "EditCopy"})
        EXPECT_FALSE(command(c)) << c;
    EXPECT_EQ(testutil::editorDocument().items(), before);
    EXPECT_EQ(item(7), green);
    EXPECT_EQ(item(9), "<Footer=0>");

    // Duplicate needs no focus: the selected element again, at the body's
    // front, the source staying selected.
    ASSERT_EQ(press(35, 5), 7);
    EXPECT_TRUE(command("EditDuplicate"));
    EXPECT_EQ(item(3), green);
    EXPECT_EQ(item(9), green);
    EXPECT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 9);
}

TEST_F(LayoutEditing, ADraggedElementShowsItsPlaceAndIsSavedWithNothingElseChanged)
{
    const QStringList files = QDir(templates).entryList(QDir::Files);
    ASSERT_EQ(press(35, 5), 5);
    pl::dragTo(editorpage::pageEditor(), testutil::editorDocument(), {Millimetres(55), Millimetres(9)});
    pl::endDrag(editorpage::pageEditor());
    EXPECT_EQ(w().leftFld()->text(), "50.");
    EXPECT_EQ(w().topFld()->text(), "6.");

    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    QByteArray expected = "\xEF\xBB\xBF" + kShelf;
    expected.replace("<Rectangle|X=30|Y=2|", "<Rectangle|X=50.|Y=6.|");
    EXPECT_EQ(testutil::readFile(path("Shelf")), expected);
    EXPECT_EQ(QDir(templates).entryList(QDir::Files), files);

    // Opened again, the element is where it was dragged; dragged again and
    // answered No, the file stays as it is.
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Shelf")));
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_EQ(press(55, 9), 5);
    pl::dragTo(editorpage::pageEditor(), testutil::editorDocument(), {Millimetres(75), Millimetres(9)});
    rec.ui.answers = {ui::Answer::No};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    EXPECT_EQ(testutil::readFile(path("Shelf")), expected);
}

// A layout named as long as the library allows (255 bytes) is saved like
// any other, again and again, its permissions kept and nothing left beside
// it; 249 bytes and more leave no room for the name of a write made beside
// the file.
TEST_F(LayoutEditing, ALayoutWithTheLongestNameIsSavedAgainAndAgain)
{
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    const QFile::Permissions anyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                      QFile::ExeOther;
    const QList<QByteArray> shelfLines = kShelf.split('\r');
    const int green = int(shelfLines.indexOf("<Rectangle|X=30|Y=2|W=20|H=10|WW=1|Fill=0,255,0||>"));
    ASSERT_GT(green, 0);
    for (int length : {248, 249, 255}) {
        SCOPED_TRACE(length);
        const QString name(length, QLatin1Char('L'));
        const QString file = templates + QLatin1Char('/') + name;
        ASSERT_TRUE(testutil::writeFile(file, kShelf));
        ASSERT_TRUE(QFile::setPermissions(file, mode));
        const QStringList files = QDir(templates).entryList(QDir::Files | QDir::Hidden);
        ASSERT_TRUE(app::runLayoutChoice(34, name));
        // The green rectangle dragged 20 mm right, saved; then again.
        for (int x : {50, 70}) {
            SCOPED_TRACE(x);
            rec.ui.clear();
            app::runLayoutOption(QStringLiteral("Edit Layout"));
            ASSERT_TRUE(editorpage::pageEditor().editmode);
            ASSERT_EQ(press(x - 15, 5), 5);
            pl::dragTo(editorpage::pageEditor(), testutil::editorDocument(), {Millimetres(x + 5), Millimetres(5)});
            pl::endDrag(editorpage::pageEditor());
            rec.ui.answers = {ui::Answer::Yes};
            app::runLayoutOption(QStringLiteral("Save Layout"));
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
            EXPECT_FALSE(editorpage::pageEditor().editmode);
            const QByteArray written = testutil::readFile(file);
            ASSERT_TRUE(written.startsWith("\xEF\xBB\xBF"));
            const QList<QByteArray> lines = written.mid(3).split('\r');
            ASSERT_EQ(lines.size(), shelfLines.size());
            for (int i = 0; i < lines.size(); ++i)
                if (i == green)
                    EXPECT_TRUE(lines[i].startsWith("<Rectangle|X=" + QByteArray::number(x) + ".|")) << lines[i].constData();
                else
                    EXPECT_EQ(lines[i], shelfLines[i]);
            EXPECT_EQ(QFile::permissions(file) & anyone, mode);
            EXPECT_EQ(QDir(templates).entryList(QDir::Files | QDir::Hidden), files);
        }
        ASSERT_TRUE(QFile::remove(file));
    }
}

TEST_F(LayoutEditing, ALayoutThatCannotBeWrittenKeepsEditModeAndTheOldFile)
{
    const QStringList files = QDir(templates).entryList(QDir::Files);
    ASSERT_EQ(press(5, 5), 3);
    pl::moveSelection(editorpage::pageEditor(), testutil::editorDocument(), Millimetres(1), Millimetres(0));
    // The process may write no file longer than 16 bytes for the save.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);

    EXPECT_EQ(rec.ui.messages(), QStringList{"The file could not be created: " + path("Shelf")});
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_EQ(w().Box4(35)->text(), "Save Layout");
    EXPECT_EQ(testutil::readFile(path("Shelf")), kShelf);
    EXPECT_EQ(QDir(templates).entryList(QDir::Files), files);
    // Leaving the editor for another layout stops there too.
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    app::runLayoutOption(QStringLiteral("Edit Layout Settings"));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_TRUE(item(3).startsWith("<Rectangle|X=3.|")) << item(3);
}

// Quit from the File menu and the window's close button, with a duplicated
// element moved and not saved: each asks to save, and Cancel keeps the
// program open with the edits; Yes writes them and the program ends. With
// nothing changed since the save, closing asks nothing.
TEST_F(LayoutEditing, QuitWithUnsavedEditsAsksToSaveAndCancelKeepsTheProgramOpen)
{
    ASSERT_EQ(press(35, 5), 5);
    ASSERT_TRUE(command("EditDuplicate"));
    w().canvas6()->setFocus();
    QTest::keyClick(w().canvas6(), Qt::Key_Down);
    const QStringList edited = testutil::editorDocument().items();
    ASSERT_EQ(edited.filter("<Rectangle|").size(), 4);
    const QString moved = item(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()));
    ASSERT_TRUE(moved.startsWith("<Rectangle|X=30")) << moved.toStdString();
    ASSERT_FALSE(moved.contains("|Y=2|")) << moved.toStdString();
    const auto quitByMenu = [] { w().menuItem(QStringLiteral("FileQuit"))->trigger(); };
    const auto closeButton = [] { w().close(); };
    for (const auto &quit : {std::function<void()>(quitByMenu), std::function<void()>(closeButton)}) {
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Cancel};
        quit();
        EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
        EXPECT_TRUE(quitCodes.isEmpty());
        ASSERT_TRUE(mainwin::exists());
        EXPECT_TRUE(w().isVisible());
        EXPECT_TRUE(editorpage::pageEditor().editmode);
        EXPECT_EQ(testutil::editorDocument().items(), edited);
        EXPECT_EQ(testutil::readFile(path("Shelf")), kShelf);
    }
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    closeButton();
    EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
    EXPECT_EQ(quitCodes, QList<int>{0});
    const QByteArray saved = testutil::readFile(path("Shelf"));
    EXPECT_TRUE(saved.contains(moved.toUtf8())) << saved.toStdString();
    EXPECT_EQ(saved.count("<Rectangle|"), 4) << saved.toStdString();
}

TEST_F(LayoutEditing, QuitWithNothingChangedAsksNothing)
{
    ASSERT_EQ(press(35, 5), 5);
    rec.ui.answers = {ui::Answer::Cancel};
    w().menuItem(QStringLiteral("FileQuit"))->trigger();
    EXPECT_EQ(rec.ui.questions(), QStringList{});
    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_EQ(testutil::readFile(path("Shelf")), kShelf);
}

// The personality deleted in the settings window opened over the editor
// while a layout is being edited: the preferences are read again, but the
// default layout they open does not take the place of the layout being
// edited, whose edits are still there to be saved to its own file.
TEST_F(LayoutEditing, DeletingAPersonalityWhileEditingKeepsTheLayoutAndItsEdits)
{
    ASSERT_TRUE(testutil::writeFile(path("Default Layout"),
                                    "<Label|T=0|L=0|A=1|D=1|W=40|H=20||halvxitems|PW=40|PH=20|>\r<Title=Default>\r"
                                    "<Header>\r</Header>\r<Circle|X=1|Y=1|W=5|H=5|WW=1||>\r#Next Item\r"
                                    "<Footer=0>\r</Footer>\r"));
    ASSERT_TRUE(QDir().mkpath(support(QStringLiteral("Personalities/Shop/English"))));
    ASSERT_EQ(press(35, 5), 5);
    ASSERT_TRUE(command("EditDuplicate"));
    const QStringList edited = testutil::editorDocument().items();
    ASSERT_EQ(edited.filter("<Rectangle|").size(), 4);

    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Shop"));
    settingsui::settings *prefs = settingsui::settings::showStep(2, &w());
    ASSERT_NE(prefs, nullptr);
    ASSERT_EQ(prefs->mainprefs(2)->text(), "Shop");
    rec.ui.answers = {ui::Answer::Yes};
    QTest::mouseClick(prefs->Box2(14), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(rec.ui.questions(), QStringList{"Are you sure you want to delete the Shop Personality?"});
    ASSERT_FALSE(QFileInfo::exists(support(QStringLiteral("Personalities/Shop"))));
    delete prefs;

    EXPECT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, path("Shelf"));
    EXPECT_EQ(testutil::editorDocument().items(), edited);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
    EXPECT_EQ(testutil::readFile(path("Shelf")).count("<Rectangle|"), 4);
    EXPECT_FALSE(testutil::readFile(path("Default Layout")).contains("<Rectangle|"));
}

// An element whose line is longer than the element clipboard carries (here
// a picture's name; a long styled text alike): Cut keeps it in the layout
// rather than take away what no Paste gives back, and Copy leaves no other
// element on the clipboard for Duplicate or Paste to put in its place.
TEST_F(LayoutEditing, AnElementTooLongForTheClipboardIsNeitherCutAwayNorReplacedByAnother)
{
    const QByteArray name(260 * 1024, 'x');
    ASSERT_TRUE(testutil::writeFile(path("Terms"), QByteArray(kShelf).replace(
                                                       "<Rectangle|X=60|Y=2|W=20|H=10|WW=1|Fill=255,0,0||>",
                                                       "<Picture|X=60|Y=20|W=30|H=10|Data=" + name + "|Scaling=4|>")));
    rec.ui.answers = {ui::Answer::No};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Terms")));
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    // A rectangle copied first: the clipboard holds an element.
    ASSERT_EQ(press(5, 5), 3);
    ASSERT_TRUE(command("EditCopy"));
    const QStringList before = testutil::editorDocument().items();
    ASSERT_EQ(before.filter("<Picture|").size(), 1);
    ASSERT_EQ(press(65, 25), 7);
    for (const char *c : {"EditCut", "EditPaste", "EditCopy", "EditPaste", "EditDuplicate"}) {
        SCOPED_TRACE(c);
        w().canvas6()->setFocus();
        EXPECT_TRUE(command(c));
        EXPECT_EQ(testutil::editorDocument().items(), before);
    }
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    EXPECT_TRUE(testutil::readFile(path("Terms")).contains("|Data=" + name + "|"));
}

TEST_F(LayoutEditing, PrintWithoutRowsSaysSo)
{
    rec.ui.answers = {ui::Answer::No};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    rec.ui.clear();
    // The layout's query names no record: its data source has no rows.
    EXPECT_TRUE(app::runLayoutCommand(QStringLiteral("Print")));
    EXPECT_EQ(rec.ui.messages(), QStringList{"No data found."});
}

// Under an X server: another program reads the element Copy left on the
// clipboard, in its own type.
class LayoutEditingX11 : public LayoutEditing {
protected:
    void SetUp() override
    {
        if (!apptest::onX11())
            HX_MISSING("an X server");
        LayoutEditing::SetUp();
    }
};

TEST_F(LayoutEditingX11, AnotherProgramReadsTheCopiedElement)
{
    ASSERT_EQ(press(35, 5), 5);
    EXPECT_TRUE(command("EditCopy"));
    QByteArray read;
    // xclip asks the program, whose event loop must answer meanwhile.
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", pl::kElementMime, "-o"});
    ASSERT_TRUE(xclip.waitForStarted()) << "xclip";
    EXPECT_TRUE(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 30000)) << "xclip";
    EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().constData();
    read = xclip.readAllStandardOutput();
    EXPECT_EQ(read, "<Rectangle|X=30|Y=2|W=20|H=10|WW=1|Fill=0,255,0||>\xC3\xBF#Next Item");
}

} // namespace
