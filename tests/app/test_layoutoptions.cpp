// The label editor page's "Layout Options" button as the program's start-up
// wires it: the press pops the menu for the editor's state, and each row
// runs its layout command: the report wizard, edit mode on and off (with
// the save of the edited layout, and a protected layout's password), the
// margins, the default layout, the new-layout wizard, and the messages for
// what needs a layout.
#include "appfixture.h"
#include "x11driver.h"

#include "state/enginestate.h"
#include "app/menucommands.h"
#include "app/neighbours.h"
#include "layout/excelimport.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "layoutwin/classicwindows.h"
#include "layoutwin/datasourcewindows.h"
#include "layout/odbcsource.h"
#include "support/heldkeys.h"
#include "support/painted.h"
#include "support/listlayout.h"
#include "layoutwin/layoutprompts.h"
#include "layoutwin/librarywindows.h"
#include "layoutwin/newlayoutwizard.h"
#include "mainwindow/kinds.h"
#include "uitable/kinds.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/Tabbar.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/commondialogs.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"
#include "records/openlayout.h"
#include "pages/editor/editorpage.h"
#include "pages/editor/layoutcommands.h"

#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include "support/editorlayout.h"

using namespace apptest;
namespace pl = parselabels;

namespace {

const QByteArray kShelf = "<Label|T=30|L=40|A=2|D=2|W=50|H=25||halvxitems|PW=120|PH=80|>\r<Header>\r</Header>\r"
                          "<Rectangle|X=2|Y=2|W=20|H=10|WW=1|Fill=0,0,255||>\r";
const QByteArray kBin = "<Label|T=5|L=10|A=1|D=1|W=50|H=25||halvxitems|PW=60|PH=40|>\r<Header>\r</Header>\r";

// Writes that fail for the life of the guard: a file-size limit of 16
// bytes (its signal ignored, so a write past it fails with EFBIG rather
// than ending the program), as a full disk fails them.
class FailingWrites {
public:
    FailingWrites()
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = 16;
        m_ok = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FailingWrites()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};

class LayoutOptions : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        templates = support(QStringLiteral("LabelTemplates"));
        ASSERT_TRUE(QDir().mkpath(templates));
        ASSERT_TRUE(testutil::writeFile(path("Shelf"), kShelf));
        ASSERT_TRUE(testutil::writeFile(path("Bin"), kBin));
        // As the program starts: main() binds the menu commands, the open
        // event ties the parts and builds the main window.
        app::installMenuCommands();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        init::data1title = QStringLiteral("item");
        init::data2title = QStringLiteral("user");
        init::data3title = QStringLiteral("location");
        w().TabPanel1()->setValue(2);
        open("Shelf");
        rec.ui.clear();
    }
    void TearDown() override
    {
        editorpage::pageEditor().editmode = false;
        init::tagora = 0;
        wiring::uninstallAll();
        commondialogs::uninstall();
        AppTest::TearDown();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    QString path(const char *name) const { return templates + QLatin1Char('/') + QLatin1String(name); }
    // An edit as the element engine makes one: the first element whose line
    // holds the text, a millimetre to the right. Leaving the editor asks to
    // save only a changed layout.
    static void nudge(const char *holding)
    {
        label::Document &doc = testutil::editorDocument();
        for (int i = 0; i < doc.itemCount(); ++i)
            if (doc.item(i).contains(QLatin1String(holding)) && doc.field(i, 1).startsWith(QLatin1String("X="))) {
                doc.setField(i, 1, QStringLiteral("X=%1").arg(doc.field(i, 1).mid(2).toDouble() + 1));
                return;
            }
        ADD_FAILURE() << "no element holds " << holding;
    }
    // The layout the library's open would make current, and its caption.
    void open(const char *name)
    {
        pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, path(name));
        pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, testutil::editorDocument().file.labellayoutname, false);
        w().StaticText22()->setText(QStringLiteral("Main > ") + QLatin1String(name));
    }
    // A press on "Layout Options" with the row given chosen ("\x01none"
    // dismisses the menu); the rows it offered.
    QStringList press(const QString &row = QStringLiteral("\x01none"))
    {
        QStringList offered;
        ButtonBox *button = w().Box4(0);
        EXPECT_NE(button, nullptr);
        if (!button)
            return offered;
        w().navlistchoice = 0;
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(row, &offered));
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(w().navlistchoice, 30);
        return offered;
    }
    static QString toggle() { return w().Box4(35)->text(); }
    static QString title() { return w().RoundRectangle13()->title; }
    // A changed layout in edit mode left by a route whose save cannot
    // write, Yes answered: asked once, told once, and the file and the
    // layout in memory stay as they were, still in edit mode.
    void leaveWithASaveThatCannotWrite(const QByteArray &contents, const std::function<void()> &leave)
    {
        ASSERT_TRUE(testutil::writeFile(path("Shelf"), contents));
        open("Shelf");
        press("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        nudge("<Rectangle");
        const label::Document &doc = testutil::editorDocument();
        const QStringList header = doc.header(), items = doc.items();
        const QString text = doc.text();
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        {
            FailingWrites failing;
            ASSERT_TRUE(failing.ok());
            leave();
        }
        EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
        EXPECT_EQ(rec.ui.messages(), QStringList{"The file could not be created: " + path("Shelf")});
        EXPECT_EQ(testutil::readFile(path("Shelf")), contents);
        EXPECT_TRUE(editorpage::pageEditor().editmode);
        EXPECT_EQ(doc.file.labellayoutname, path("Shelf"));
        EXPECT_EQ(doc.header(), header);
        EXPECT_EQ(doc.items(), items);
        EXPECT_EQ(doc.text(), text);
    }
    QString templates;
};

TEST_F(LayoutOptions, ThePressOffersTheRowsOfTheEditorsState)
{
    const QString printMode = "Create New Layout|-|Edit Layout Settings|Edit Layout|-|Set As Default Layout|"
                              "Create or Edit QuickReport/Label|";
    const QString editMode = "Create New Layout|-|Edit Layout Settings|Encrypt Layout|Save Layout|-|"
                             "Set As Default Layout|Create or Edit QuickReport/Label|";
    const struct {
        bool editing;
        int margins, tagora;
        QString rows;
    } cases[] = {
        {false, 0, 0, printMode + "Hide Margins"},
        {false, 1, 0, printMode + "Adjust Margins"},
        {true, 0, 0, editMode + "Hide Margins"},
        {true, 1, 0, editMode + "Adjust Margins"},
        {false, 0, 1, "Create New Layout|-|Edit Layout Settings|Edit Layout|-|Set As Default Layout|Hide Margins"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows.toStdString());
        editorpage::pageEditor().editmode = c.editing;
        w().marginc()->setValue(c.margins);
        init::tagora = c.tagora;
        EXPECT_EQ(press().join('|'), c.rows);
    }
    editorpage::pageEditor().editmode = false;
    init::tagora = 0;
    EXPECT_TRUE(rec.ui.events.isEmpty());
    // The other buttons of the page still take their release.
    w().Box4(34)->push();
    EXPECT_TRUE(openLabel::isOpen());
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<openLabel *>(top))
            top->close();
}

TEST_F(LayoutOptions, TheButtonShowsOnlyAtLevelsZeroAndOne)
{
    for (int level = 0; level <= 5; ++level) {
        init::userlevel = level;
        init::setuserlevel();
        EXPECT_EQ(w().Box4(0)->isHidden(), level > 1) << level;
    }
    init::userlevel = 0;
    init::setuserlevel();
}

// The levels that hide Layout Options (reports, editing and import) may
// show and print layouts but not edit them: the layouts button's "Edit
// Layout" and "Edit Layout Settings" rows and the Design tab leave the
// layout in print mode with no setup window; levels 0 and 1 edit.
TEST_F(LayoutOptions, OnlyTheLevelsWithLayoutOptionsEditALayout)
{
    GridDisplayListbox *tabs = w().editPrevTabs();
    ASSERT_NE(tabs, nullptr);
    const struct {
        const char *route;
        std::function<void()> act;
        std::function<bool()> edits;
    } routes[] = {
        {"layouts button: Edit Layout",
         [] {
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Edit Layout")));
             QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
         },
         [] { return editorpage::pageEditor().editmode; }},
        {"layouts button: Edit Layout Settings",
         [] {
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Edit Layout Settings")));
             QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
         },
         [] { return labelsetup::isOpen(); }},
        {"Design tab",
         [tabs] {
             QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                               QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
         },
         [] { return editorpage::pageEditor().editmode; }},
    };
    for (int level : {0, 1, 3, 4}) {
        init::userlevel = level;
        init::setuserlevel();
        for (const auto &r : routes) {
            SCOPED_TRACE(QStringLiteral("%1 at level %2").arg(QLatin1String(r.route)).arg(level).toStdString());
            rec.ui.clear();
            r.act();
            EXPECT_EQ(r.edits(), level <= 1);
            EXPECT_TRUE(rec.ui.events.isEmpty());
            if (labelsetup::isOpen()) {
                labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens())
                    ->single<ButtonBox>("PushButton2")
                    ->push();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            ASSERT_FALSE(labelsetup::isOpen());
            if (editorpage::pageEditor().editmode) {
                rec.ui.answers = {ui::Answer::No};
                app::runLayoutOption(QStringLiteral("Save Layout"));
            }
            ASSERT_FALSE(editorpage::pageEditor().editmode);
        }
    }
    init::userlevel = 0;
    init::setuserlevel();
}

TEST_F(LayoutOptions, TheQuickReportRowOpensTheReportWizard)
{
    press("Create or Edit QuickReport/Label");
    EXPECT_EQ(w().TabPanel1()->value(), 12);
    EXPECT_EQ(w().Toplabel()->text(), "QuickReport Editor");
    QStringList kinds;
    for (int i = 0; i < w().PopupMenu4()->ListCount(); ++i)
        kinds << w().PopupMenu4()->List(i);
    EXPECT_EQ(kinds, QStringList({"Items", "Users", "Locations"}));
    EXPECT_EQ(w().PopupMenu4()->listIndex(), 0);
    EXPECT_GT(w().ListBox6()->rowCount(), 3); // the items' fields
    EXPECT_TRUE(rec.ui.events.isEmpty());
}

TEST_F(LayoutOptions, EditAndSaveLayoutSwitchTheModeAndSaveOnYes)
{
    Canvas *canvas = w().canvas6();
    const QRect printFrame = canvas->geometry();
    press("Edit Layout");
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_EQ(toggle(), "Save Layout");
    EXPECT_EQ(title(), "Edit Mode - Main > Shelf");
    EXPECT_EQ(w().templab, "Main > Shelf");
    Canvas *strip = w().toolbarCanv();
    EXPECT_FALSE(strip->isHidden());
    // The canvas under the strip (design coordinates: the window's content).
    auto top = [](QWidget *c) { return c->mapTo(mainwin::instance().content(), QPoint(0, 0)).y(); };
    EXPECT_EQ(top(strip), 88);
    // The scroll bar under the strip; edit mode turns the rulers on, and the
    // canvas lies right of and under them, 2 pixels under each scroll bar.
    EXPECT_EQ(top(w().ScrollBar2()), top(strip) + strip->height());
    EXPECT_FALSE(w().hRuler()->isHidden());
    EXPECT_EQ(canvas->mapTo(mainwin::instance().content(), QPoint(0, 0)), QPoint(386, 141));
    EXPECT_EQ(canvas->x() + canvas->width() - 2, w().ScrollBar2()->x());
    EXPECT_EQ(canvas->y() + canvas->height() - 2, w().ScrollBar3()->y());
    EXPECT_EQ(w().editPrevTabs()->selectedCell(), 0);
    EXPECT_EQ(w().PagePanel3()->value(), 2);
    EXPECT_EQ(w().tablPop()->ListCount(), 4);
    EXPECT_TRUE(rec.ui.events.isEmpty());
    // The application menu's toggle and the menu agree on the mode.
    EXPECT_TRUE(press().contains("Save Layout"));

    // An edit, then "Save Layout" answered Yes: the file holds it after the
    // byte-order mark, and the editor is back in print mode.
    testutil::editorDocument().appendItem(QStringLiteral("<Rectangle|X=5|Y=5|W=9|H=9|WW=1|Fill=255,0,0||>"));
    rec.ui.answers = {ui::Answer::Yes};
    press("Save Layout");
    EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(toggle(), "Edit Layout");
    EXPECT_EQ(title(), "Print Mode - Main > Shelf");
    EXPECT_EQ(w().StaticText22()->text(), "Main > Shelf");
    EXPECT_TRUE(strip->isHidden());
    EXPECT_EQ(canvas->geometry(), printFrame);
    // The scroll bar beside the canvas, its design top (86) given up for
    // the canvas's.
    EXPECT_EQ(top(w().ScrollBar2()), 88);
    EXPECT_EQ(w().ScrollBar2()->y() + w().ScrollBar2()->height(), w().ScrollBar3()->y());
    EXPECT_EQ(w().editPrevTabs()->selectedCell(), 1);
    EXPECT_EQ(w().PagePanel3()->value(), 0);
    const QByteArray saved = testutil::readFile(path("Shelf"));
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF<Label|")) << saved.constData();
    EXPECT_TRUE(saved.contains("<Rectangle|X=5|Y=5|W=9|H=9|WW=1|Fill=255,0,0||>\r")) << saved.constData();
    EXPECT_TRUE(saved.contains("<Rectangle|X=2|Y=2|")) << saved.constData();

    // Answered No: nothing is written.
    press("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    testutil::editorDocument().appendItem(QStringLiteral("<Rectangle|X=7|Y=7|W=9|H=9|WW=1|Fill=255,0,0||>"));
    rec.ui.answers = {ui::Answer::No};
    press("Save Layout");
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(testutil::readFile(path("Shelf")), saved);

    // The application menu's Edit Layout item runs the same commands.
    App::menuCommand(QStringLiteral("edititem"));
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_EQ(toggle(), "Save Layout");
    rec.ui.answers = {ui::Answer::No};
    App::menuCommand(QStringLiteral("edititem"));
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(toggle(), "Edit Layout");
}

TEST_F(LayoutOptions, WithoutALayoutTheCommandsSaySoAndChangeNothing)
{
    testutil::editorDocument().file.labellayoutname.clear();
    w().marginc()->setValue(0);
    const struct {
        const char *row, *message;
    } cases[] = {
        {"Hide Margins", "You need to select a layout"},
        {"Edit Layout Settings", "You need to select a layout"},
        {"Set As Default Layout", "You have not chosen a layout"},
        {"Edit Layout", "You need to select a layout to edit it"},
        {"Encrypt Layout", "You need to select a layout"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        rec.ui.clear();
        editorpage::pageEditor().editmode = QLatin1String(c.row) == QLatin1String("Encrypt Layout");
        pl::labelfolder() = QStringLiteral("CurrentItem");
        press(QLatin1String(c.row));
        EXPECT_EQ(rec.ui.messages(), QStringList{QLatin1String(c.message)});
        EXPECT_TRUE(rec.ui.questions().isEmpty());
        EXPECT_EQ(toggle(), "Edit Layout");
        EXPECT_EQ(w().marginc()->value(), 0);
    }
    editorpage::pageEditor().editmode = false;
    EXPECT_FALSE(QFileInfo::exists(path("Default Layout")));
}

// The open wizard filled for one 60 x 30 mm label named name, on the data
// source of the connection page's cell, then Create; cancelled if it stays.
void createInWizard(const QString &name, int sourceCell)
{
    if (!LabelCreateNew1::isOpen())
        return;
    LabelCreateNew1 *wizard = LabelCreateNew1::instance(testutil::editorLayout(), editorpage::pageOpens());
    LabelCreateNewSize *size = wizard->LabelCreateNewSize1();
    const char *values[][2] = {{"tMargFld", "2"},    {"lMargFld", "3"},   {"nAcrossFld", "1"},
                               {"nDownFld", "1"},    {"lblWidFld", "60"}, {"lblHeiFld", "30"},
                               {"pageWidFld", "60"}, {"pageHeiFld", "30"}};
    for (const auto &v : values)
        size->field(v[0])->setText(QString::fromLatin1(v[1]));
    size->nameFld()->setText(name);
    wizard->nextBtn()->push();
    wizard->LabelCreateNewConnection1()->dataFromGrid()->setSelectedCell(sourceCell);
    wizard->nextBtn()->push();
    wizard->nextBtn()->push(); // Create
    if (LabelCreateNew1::isOpen())
        wizard->cancelBtn()->push();
}

// "Create New Layout" opens the wizard as a sheet of the main window; its
// Create writes the layout into the templates folder's root and leaves it
// open in the label editor's edit mode.
TEST_F(LayoutOptions, CreateNewLayoutRunsTheWizardIntoEditMode)
{
    pl::labelfolder() = QStringLiteral("CurrentItem");
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        shown = LabelCreateNew1::isOpen();
        createInWizard(QStringLiteral("Wizard Made"), 4);
    });
    press("Create New Layout");
    EXPECT_TRUE(shown);
    EXPECT_FALSE(LabelCreateNew1::isOpen());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    const QByteArray written = testutil::readFile(path("Wizard Made"));
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF<Label|T=2|L=3|A=1|D=1|W=60.|H=30.|,||PW=60.|PH=30.|Print Time Field 1^^^|||>\r"))
        << written.left(120).toStdString();
    EXPECT_EQ(pl::labelfolder(), QStringLiteral("Main"));
    EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).fileName(), QStringLiteral("Wizard Made"));
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_EQ(toggle(), "Save Layout");
}

// The wizard's list of label stocks worked with the keys: a stock chosen
// with the arrow keys, then Tab or Shift+Tab. The key takes the focus on
// to the page's next or previous control, as it does from every control;
// the chosen stock and the sizes it filled in stay as they were.
TEST_F(LayoutOptions, TabLeavesTheWizardsStockListAndKeepsTheChosenStock)
{
    const QString folder = QDir(pl::templatesFolder()).filePath(QStringLiteral("Templates"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testutil::writeFile(QDir(folder).filePath(QStringLiteral("Labels.tmp")),
                                    "Name,Across,Down\n"
                                    "A4 3 x 7,3,7,63.50,38.1,15.15,,7.2,,,,,,,,,,,210,297\n"
                                    "Tall,1,2,50,20,0,,0,,,,,,,,,,,200,280\n"
                                    "Wide,1,1,180,60,5,,5,,,,,,,,,,,190,70\n"));
    const struct {
        const char *press;
        Qt::Key key;
    } cases[] = {{"Tab", Qt::Key_Tab}, {"Shift+Tab", Qt::Key_Backtab}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.press);
        struct {
            bool shown = false;
            int chosen = -1, after = -1;
            QString widthChosen, widthAfter;
            bool listKeptFocus = true;
        } seen;
        QTimer::singleShot(0, [&seen, &c] {
            if (!LabelCreateNew1::isOpen())
                return;
            LabelCreateNew1 *wizard = LabelCreateNew1::instance(testutil::editorLayout(), editorpage::pageOpens());
            LabelCreateNewSize *size = wizard->LabelCreateNewSize1();
            kinds::Listbox *list = size->sizesLst();
            seen.shown = list->isVisible() && list->ListCount() == 3;
            list->setFocus(Qt::TabFocusReason);
            QTest::keyClick(list, Qt::Key_Down); // "Tall"
            seen.chosen = list->listIndex();
            seen.widthChosen = size->field("lblWidFld")->text();
            QTest::keyClick(list, c.key);
            seen.after = list->listIndex();
            seen.widthAfter = size->field("lblWidFld")->text();
            seen.listKeptFocus = wizard->focusWidget() == list;
            wizard->cancelBtn()->push();
        });
        press("Create New Layout");
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.chosen, 1);
        EXPECT_EQ(seen.widthChosen, "50");
        EXPECT_EQ(seen.after, 1) << "the key chose another stock";
        EXPECT_EQ(seen.widthAfter, "50");
        EXPECT_FALSE(seen.listKeptFocus) << "the focus stayed in the list";
        EXPECT_FALSE(LabelCreateNew1::isOpen());
    }
}

// What the program logs while the test runs.
QStringList g_logged;
void keepLogged(QtMsgType, const QMessageLogContext &, const QString &text) { g_logged << text; }

// An ODBC layout made in the wizard: Create asks once for the source and
// its table (the chooser as start-up installs it, answered through its own
// controls); the layout opens on that table and its file keeps only
// "ODBC". Letting the editor's connection go, as the program does at quit,
// disconnects cleanly.
TEST_F(LayoutOptions, CreatingAnOdbcLayoutAsksForItsSourceOnce)
{
    const QString dsn = testutil::env("HX_ODBC_DSN"), file = testutil::env("HX_ODBC_FILE");
    if (dsn.isEmpty() || file.isEmpty())
        HX_MISSING("the SQLite ODBC source is not configured");
    const QString table = QStringLiteral("wiz%1").arg(testutil::runTag());
    testutil::sqlite3(file, QStringLiteral("CREATE TABLE %1(code TEXT, name TEXT); INSERT INTO %1 VALUES ('Q1', 'Prêt');"
                                           "INSERT INTO %1 VALUES ('Q2', 'Émile');")
                                .arg(table));
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLogged);

    // Each time the chooser shows: the source it starts on; it is answered
    // with the test run's source, a connection and the table.
    QStringList asks;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *chooser = qobject_cast<ODBCSelect *>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible())
            return;
        asks << chooser->PopupMenu1()->Text();
        if (asks.size() > 1 && chooser->PopupMenu1()->Text() != dsn) {
            // A second ask that forgot the first: cancelled, so the test ends.
            Q_EMIT chooser->prevBtn()->Action();
            return;
        }
        chooser->PopupMenu1()->setListIndex(chooser->PopupMenu1()->findText(dsn));
        Q_EMIT chooser->nextBtn()->Action();
        chooser->PopupMenu2()->setListIndex(chooser->PopupMenu2()->findText(table));
        Q_EMIT chooser->nextBtn1()->Action();
    });
    answer.start(20);
    QTimer::singleShot(0, [] { createInWizard(QStringLiteral("Odbc Made"), 1); }); // "ODBC Database"
    press("Create New Layout");
    answer.stop();
    EXPECT_EQ(asks.size(), 1) << asks.join('|').toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).fileName(), QStringLiteral("Odbc Made"));
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    // The layout reads the table chosen.
    EXPECT_EQ(odbcfilemaker::gmsource(), dsn);
    ASSERT_TRUE(odbcfilemaker::connected());
    EXPECT_EQ(odbcfilemaker::gmTable(), QLatin1Char('"') + table + QLatin1Char('"'));
    EXPECT_EQ(odbcfilemaker::gmrecordcount(), 2);
    const QByteArray written = testutil::readFile(path("Odbc Made"));
    EXPECT_TRUE(written.contains("||ODBC|")) << written.left(120).toStdString();
    EXPECT_FALSE(written.contains(table.toUtf8()));

    // The editor lets its source go as the program's end does.
    parselabels::editorPartSlot(parselabels::EditorPartSlot::Odbc).reset();
    qInstallMessageHandler(previous);
    const QStringList odbc = g_logged.filter(QStringLiteral("QODBC"));
    EXPECT_TRUE(odbc.isEmpty()) << odbc.join('\n').toStdString();
    testutil::sqlite3(file, QStringLiteral("DROP TABLE %1;").arg(table));
}

// A workbook layout made in the wizard: Create asks once for the workbook
// (the file question) and once for its sheet (the chooser as start-up
// installs it, its second sheet chosen through its own pop-up); the layout
// opens on that sheet and its file keeps only "Excel". A second question
// is answered with another workbook, which the counts would show.
TEST_F(LayoutOptions, CreatingAnExcelLayoutAsksForItsWorkbookOnce)
{
    const QString book = support(QStringLiteral("stock.xlsx")), other = support(QStringLiteral("other.xlsx"));
    const char *script = R"(
import sys, openpyxl
for path, first in ((sys.argv[1], "Notes"), (sys.argv[2], "Other")):
    wb = openpyxl.Workbook()
    wb.active.title = first
    wb.active["A1"] = "not this sheet"
    ws = wb.create_sheet("Stock")
    ws["A1"] = "000123"; ws["B1"] = "Prêt"
    ws["A2"] = "000124"; ws["B2"] = "Émile"
    wb.save(path)
)";
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), book, other},
                            nullptr, &err),
              0)
        << err.toStdString() << " (python3-openpyxl)";
    // The file question answered from a queue: the workbook first, the
    // other for a second question. Each time the chooser shows: the sheets
    // it lists; the second sheet is chosen and OK pressed.
    rec.ui.realFiles = false;
    rec.ui.fileAnswers = {book, other};
    QStringList asks;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *chooser = qobject_cast<ExcelSelect *>(modal);
        if (!chooser || !chooser->isVisible()) {
            // Any other window waiting for an answer ends the test (after 5 s).
            static int waited = 0;
            if (modal && !qobject_cast<LabelCreateNew1 *>(modal) && ++waited > 250) {
                ADD_FAILURE() << "a window waits: " << modal->metaObject()->className();
                QMetaObject::invokeMethod(modal, "reject");
            }
            return;
        }
        QStringList sheets;
        for (int i = 0; i < chooser->PopupMenu1()->ListCount(); ++i)
            sheets << chooser->PopupMenu1()->List(i);
        asks << sheets.join(QLatin1Char(','));
        chooser->PopupMenu1()->setListIndex(1);
        Q_EMIT chooser->nextBtn()->Action();
    });
    answer.start(20);
    QTimer::singleShot(0, [] { createInWizard(QStringLiteral("Excel Made"), 0); }); // "Excel Workbook"
    press("Create New Layout");
    answer.stop();
    QStringList files;
    for (const auto &e : rec.ui.events)
        if (e.kind == QLatin1String("file"))
            files << e.text;
    EXPECT_EQ(files, QStringList{QStringLiteral("Excel file")});
    EXPECT_EQ(asks, QStringList{QStringLiteral("Notes,Stock")});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).fileName(), QStringLiteral("Excel Made"));
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    // The layout reads the sheet chosen, from the first workbook.
    EXPECT_EQ(testutil::editorDocument().source.iscsv, 2);
    EXPECT_EQ(testutil::editorDocument().source.gdbstr, book);
    EXPECT_EQ(excelimport::getcell(QStringLiteral("B"), QStringLiteral("2")), QStringLiteral("Émile"));
    EXPECT_EQ(excelimport::excelmaxlines(), 2);
    const QByteArray written = testutil::readFile(path("Excel Made"));
    EXPECT_TRUE(written.contains("||Excel|")) << written.left(120).toStdString();
    EXPECT_FALSE(written.contains("stock.xlsx"));
}

// With Alt held, "Create New Layout" shows "Paper Setup" filled from the
// blank template; OK writes the new layout and opens it in edit mode.
TEST_F(LayoutOptions, CreateNewLayoutWithAltShowsPaperSetup)
{
    {
        testutil::HeldKeys keys(true);
        press("Create New Layout");
    }
    EXPECT_FALSE(LabelCreateNew1::isOpen());
    ASSERT_TRUE(labelsetup::isOpen());
    labelsetup *s = labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens());
    EXPECT_EQ(s->parentWidget(), static_cast<QWidget *>(&w()));
    EXPECT_EQ(s->EditField1()->text(), QStringLiteral("Untitled"));
    EXPECT_TRUE(QFileInfo::exists(path("Templates/BlankTemplate")));
    s->EditField1()->setText(QStringLiteral("From Blank"));
    s->field("lwidth")->setText(QStringLiteral("70"));
    s->single<ButtonBox>(QStringLiteral("PushButton1"))->push();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(labelsetup::isOpen());
    EXPECT_TRUE(testutil::readFile(path("From Blank")).startsWith("\xEF\xBB\xBF<Label=|T=0|L=0|A=1|D=1|W=70|H=25|"));
    EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).fileName(), QStringLiteral("From Blank"));
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_EQ(toggle(), "Save Layout");
}

// "Paper Setup" for a new layout shows each caption of its top strip whole
// ("Choose what to setup:" was cut to "Choose wh..."): the text fits the
// label's width and no control drawn after it covers it.
// The same "Paper Setup" for a new layout, cancelled: the editor goes on
// with the layout it showed (the blank template does not stay behind under
// its caption), so the next edit and save write that layout's file and no
// "Untitled" one.
TEST_F(LayoutOptions, CancelOnANewLayoutsPaperSetupKeepsTheLayoutShown)
{
    {
        testutil::HeldKeys keys(true);
        press("Create New Layout");
    }
    ASSERT_TRUE(labelsetup::isOpen());
    labelsetup *s = labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens());
    QTest::mouseClick(s->single<ButtonBox>(QStringLiteral("PushButton2")), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(labelsetup::isOpen());
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, path("Shelf"));
    EXPECT_TRUE(testutil::editorDocument().items().join('\n').contains("<Rectangle|X=2|Y=2|"));
    press("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    nudge("<Rectangle");
    rec.ui.answers = {ui::Answer::Yes};
    press("Save Layout");
    EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
    EXPECT_TRUE(testutil::readFile(path("Shelf")).contains("<Rectangle|X=3|Y=2|")) << testutil::readFile(path("Shelf")).constData();
    EXPECT_FALSE(QFileInfo::exists(path("Untitled")));
}

TEST_F(LayoutOptions, PaperSetupShowsItsCaptionsWhole)
{
    {
        testutil::HeldKeys keys(true);
        press("Create New Layout");
    }
    ASSERT_TRUE(labelsetup::isOpen());
    labelsetup *s = labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens());
    s->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s->window()));
    QWidget *strip = s->single<QWidget>(QStringLiteral("Canvas1"));
    ASSERT_NE(strip, nullptr);
    int checked = 0;
    for (const char *name : {"StaticText90", "StaticText10"}) {
        SCOPED_TRACE(name);
        auto *label = s->single<kinds::Label>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->isVisible());
        const QString text = label->text();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->contentsRect().width()) << text.toStdString();
        // Nothing on the strip lies over it.
        const QList<QWidget *> siblings = strip->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *other : siblings.mid(siblings.indexOf(label) + 1))
            if (other->isVisible())
                EXPECT_FALSE(other->geometry().intersects(label->geometry())) << other->objectName().toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 2);
    s->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "Paper Setup" worked with the keyboard: Tab, and Shift+Tab the other way,
// go round the controls the form shows and come back to the first. The
// form keeps controls parked past its right edge (the hidden rows' table
// fields and two popups); a Tab never leaves the keyboard there, where a
// key would be typed into what the user cannot see.
TEST_F(LayoutOptions, TabInPaperSetupStaysOnTheControlsItShows)
{
    press("Edit Layout Settings");
    ASSERT_TRUE(labelsetup::isOpen());
    labelsetup *s = labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens());
    w().show();
    s->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s->window()));
    QApplication::setActiveWindow(s->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(s->window(), 2000));
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        kinds::TextField *first = s->field("topm");
        first->setFocus(Qt::MouseFocusReason);
        QStringList walked;
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
            QWidget *at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            ASSERT_TRUE(s->isAncestorOf(at)) << at->objectName().toStdString() << " lies outside the form";
            walked << at->objectName();
            EXPECT_TRUE(s->rect().intersects(QRect(at->mapTo(s, QPoint(0, 0)), at->size())))
                << at->objectName().toStdString() << " lies where the form does not show it";
            if (at == first)
                break;
        }
        EXPECT_EQ(QApplication::focusWidget(), first) << walked.join(' ').toStdString();
        EXPECT_TRUE(walked.contains("footh")) << walked.join(' ').toStdString();
    }
    s->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(LayoutOptions, MarginsSettingsAndAProtectedLayout)
{
    w().marginc()->setValue(0);
    press("Hide Margins");
    EXPECT_EQ(w().marginc()->value(), 1);
    press("Adjust Margins");
    EXPECT_EQ(w().marginc()->value(), 0);
    EXPECT_TRUE(rec.ui.events.isEmpty());

    // The settings window of the layout, from edit mode: edit mode ends
    // through its save question first.
    press("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    nudge("<Rectangle");
    rec.ui.answers = {ui::Answer::No};
    press("Edit Layout Settings");
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(toggle(), "Edit Layout");
    EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
    // Then "Paper Setup" shows the layout within the main window.
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
    ASSERT_TRUE(labelsetup::isOpen());
    EXPECT_EQ(labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens())->parentWidget(), static_cast<QWidget *>(&w()));
    labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A protected layout asks for its password before edit mode, and the
    // command waits for the prompt: a wrong entry says so in red and Escape
    // leaves print mode; its own password, trimmed and letter case aside,
    // opens edit mode. (Paper Setup asks through the same prompt.)
    testutil::editorDocument().file.passExists = true;
    testutil::editorDocument().file.filePass = QStringLiteral("Shelf Key");
    const struct {
        QStringList typed;
        bool edits;
    } entries[] = {{{"wrong"}, false}, {{"wrong", " shelf KEY"}, true}};
    for (const auto &e : entries) {
        SCOPED_TRACE(e.typed.join('/').toStdString());
        rec.ui.clear();
        QString said;
        QWidget *parent = nullptr;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(enterPassword::isOpen());
            enterPassword *prompt = enterPassword::instance(testutil::editorLayout(), editorpage::pageOpens());
            parent = prompt->parentWidget();
            for (const QString &typed : e.typed) {
                prompt->passTxt()->setText(typed);
                QTest::keyClick(prompt->passTxt(), Qt::Key_Return);
                if (!enterPassword::isOpen())
                    return;
                said = prompt->passHelpLbl()->text();
            }
            QTest::keyClick(prompt->passTxt(), Qt::Key_Escape);
        });
        press(QStringLiteral("Edit Layout"));
        EXPECT_EQ(said, QStringLiteral("Incorrect Password Please Try Again"));
        EXPECT_EQ(parent, static_cast<QWidget *>(&w()));
        EXPECT_TRUE(rec.ui.messages().isEmpty());
        EXPECT_EQ(editorpage::pageEditor().editmode, e.edits);
        EXPECT_EQ(toggle(), e.edits ? "Save Layout" : "Edit Layout");
        EXPECT_EQ(w().editPrevTabs()->selectedCell(), e.edits ? 0 : 1);
    }
    testutil::editorDocument().file.passExists = false;
}

// "Paper Setup" saves under the Layout Name typed. A layout or group the
// library holds in other letter case is that name: the layout is asked
// about (No writes nothing and keeps the window; Yes leaves one file, in
// the spelling typed), the group's folder is never written beside. Another
// layout protected by a password is not replaced: it goes only with its
// own password, which the library's Delete asks.
TEST_F(LayoutOptions, PaperSetupAsksAboutANameTheLibraryHoldsInOtherLetterCase)
{
    ASSERT_TRUE(QDir().mkpath(path("Crates")));
    const QByteArray locked = "<Label=Open Sesame|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Title=Locked>\r"
                              "<Header>\r</Header>\r";
    ASSERT_TRUE(testutil::writeFile(path("Locked"), locked));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    const QString overwrite = QStringLiteral("Are you sure you want to overwrite the file bin?");
    const struct {
        const char *typed;
        ui::Answer answer;
        QStringList questions, messages, files;
        bool stays;
    } cases[] = {
        {"crates", ui::Answer::Yes, {}, {"The file could not be created"}, {"Bin", "Crates", "Shelf"}, true},
        {"LOCKED",
         ui::Answer::Yes,
         {},
         {"The layout \"Locked\" is protected by a password and cannot be replaced. Delete it first, with its "
          "password, or choose another name."},
         {"Bin", "Crates", "Shelf"},
         true},
        {"bin", ui::Answer::No, {overwrite}, {}, {"Bin", "Crates", "Shelf"}, true},
        {"bin", ui::Answer::Yes, {overwrite}, {}, {"Crates", "Shelf", "bin"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.answer == ui::Answer::Yes ? " Yes" : " No"));
        if (!labelsetup::isOpen())
            press("Edit Layout Settings");
        ASSERT_TRUE(labelsetup::isOpen());
        labelsetup *s = labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens());
        kinds::TextField *name = s->EditField1();
        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        QTest::keyClicks(name, QLatin1String(c.typed));
        rec.ui.clear();
        rec.ui.answers = {c.answer};
        auto *ok = s->single<ButtonBox>(QStringLiteral("PushButton1"));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(rec.ui.questions(), c.questions);
        EXPECT_EQ(rec.ui.messages(), c.messages);
        // The entries of these names (the start-up's own layouts aside).
        QStringList files;
        for (const QString &f : QDir(templates).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (QStringList{"bin", "crates", "shelf"}.contains(f.toLower()))
                files << f;
        files.sort();
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(labelsetup::isOpen(), c.stays);
    }
    EXPECT_EQ(testutil::readFile(path("Locked")), locked);
    EXPECT_FALSE(QFileInfo::exists(path("LOCKED")));
    EXPECT_TRUE(testutil::readFile(path("bin")).startsWith("\xEF\xBB\xBF<Label"));
    EXPECT_TRUE(testutil::readFile(path("bin")).contains("<Title=bin>"));
    // The library lists the one file once.
    const QStringList listed = pl::layoutNames(QStringLiteral("Main"));
    EXPECT_EQ(listed.count(QStringLiteral("bin")), 1);
    EXPECT_FALSE(listed.contains(QStringLiteral("Bin")));
    EXPECT_FALSE(listed.contains(QStringLiteral("crates"), Qt::CaseInsensitive));
}

TEST_F(LayoutOptions, SetAsDefaultLayoutCopiesTheCurrentLayout)
{
    press("Set As Default Layout");
    EXPECT_EQ(testutil::readFile(path("Default Layout")), kShelf);
    open("Bin");
    press("Set As Default Layout");
    EXPECT_EQ(testutil::readFile(path("Default Layout")), kBin);
    EXPECT_TRUE(rec.ui.events.isEmpty());
    // The open layout's file moved away since: the user is told, and the
    // default stays the one made before.
    ASSERT_TRUE(QFile::rename(path("Bin"), path("Bin moved")));
    press("Set As Default Layout");
    EXPECT_EQ(rec.ui.messages(), QStringList{"Error: Layout Moved or Deleted"});
    EXPECT_EQ(testutil::readFile(path("Default Layout")), kBin);
}

// A save that cannot write, from edit mode, on every route that leaves the
// editor: asked once, said once, and the layout stays as it was in memory
// and on disk, in edit mode on the editor page. Once writes work again, the
// same layout saves whole.
TEST_F(LayoutOptions, ASaveThatCannotWriteStopsTheCallerAndKeepsTheLayout)
{
    QByteArray shelf = kShelf;
    for (int i = 1; i <= 8; ++i)
        shelf += QStringLiteral("<Text|X=%1|Y=%1|W=20|H=5|Data=\"Line %1\"||>\r").arg(i).toUtf8();
    ASSERT_TRUE(testutil::writeTemplate("Popular Reports", "Stock Check", kBin));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    auto fromItemsMenu = [] {
        uicommon::ScopedMenuChooser chooser(uicommon::choosePath(QStringLiteral("Popular Reports/Stock Check")));
        QTest::mousePress(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
    };
    auto toMainMenu = [] { QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(5, 5)); };
    const struct {
        const char *route;
        std::function<void()> act;
    } routes[] = {{"items menu, Popular Reports", fromItemsMenu}, {"toolbar Menu button", toMainMenu}};
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        leaveWithASaveThatCannotWrite(shelf, r.act);
        ASSERT_GE(testutil::editorDocument().items().size(), 9);
        EXPECT_EQ(toggle(), "Save Layout");
        EXPECT_EQ(w().TabPanel1()->value(), 2);

        // Writes work again: the layout in memory saves whole.
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        press("Save Layout");
        EXPECT_FALSE(editorpage::pageEditor().editmode);
        EXPECT_TRUE(rec.ui.messages().isEmpty());
        const QByteArray saved = testutil::readFile(path("Shelf"));
        for (int i = 1; i <= 8; ++i)
            EXPECT_TRUE(saved.contains(QStringLiteral("\"Line %1\"").arg(i).toUtf8())) << i;
        w().TabPanel1()->setValue(2);
    }
}

// A layout saved on the way from the editor page to the record list keeps
// every line in the editor: the record list lists a layout's body only, but
// the layout the editor saved is the editor's, header, footer and all, and
// the next save writes it whole.
TEST_F(LayoutOptions, ASaveOnTheWayToTheRecordListKeepsTheWholeLayoutInTheEditor)
{
    const QByteArray shelf = "<Label|T=30|L=40|A=2|D=2|W=50|H=25||halvxitems|PW=120|PH=80|>\r<Vers=0>\r"
                             "<Title=Shelf>\r<Header=5>\r<Text|X=1|Y=1|W=30|H=4|Data=\"Top\"||>\r</Header>\r"
                             "<Rectangle|X=2|Y=2|W=20|H=10|WW=1|Fill=0,0,255||>\r<Text|X=3|Y=14|W=30|H=5|Data=\"Body\"||>\r"
                             "<Footer=5>\r<Text|X=1|Y=20|W=30|H=4|Data=\"Foot\"||>\r</Footer>\r";
    const char *const kept[] = {"<Vers=0>", "<Title=Shelf>", "<Header=5>", "Top", "</Header>", "<Rectangle|X=2|",
                                "Body", "<Footer=5>", "Foot", "</Footer>"};
    ASSERT_TRUE(testutil::writeFile(path("Shelf"), shelf));
    open("Shelf");
    const QStringList header = testutil::editorDocument().header();
    ASSERT_EQ(testutil::editorDocument().items().size(), 7) << testutil::editorDocument().items().join("\n").toStdString();
    // The record list page, twice: the second time from the layout the
    // first one left.
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        press("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        nudge("Body");
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        w().TabPanel1()->setValue(3);
        EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
        EXPECT_FALSE(editorpage::pageEditor().editmode);
        w().TabPanel1()->setValue(2);
        EXPECT_EQ(testutil::editorDocument().file.labellayoutname, path("Shelf"));
        EXPECT_EQ(testutil::editorDocument().header(), header);
        EXPECT_EQ(testutil::editorDocument().items().size(), 7) << testutil::editorDocument().items().join("\n").toStdString();
        // In Design again and saved from the menu: the file has it all.
        press("Edit Layout");
        nudge("Foot");
        rec.ui.answers = {ui::Answer::Yes};
        press("Save Layout");
        const QByteArray saved = testutil::readFile(path("Shelf"));
        for (const char *line : kept)
            EXPECT_TRUE(saved.contains(line)) << line << "\n" << saved.toStdString();
    }
}

// The commands that show the layouts page afresh, run from the page itself
// (Navigation > Reports by its key, the toolbar Import menu's
// "Import/Export Label Layouts"), let go of the layout in the editor: an
// edited layout is asked about first, Yes writes it and No leaves the file
// as it was, and either way the editor ends up in print mode with no
// layout open. A save that cannot write keeps the layout in edit mode, and
// the command goes no further.
TEST_F(LayoutOptions, ShowingTheLayoutsPageFromItselfAsksAboutTheEditedLayout)
{
    w().show();
    auto ctrlR = [] {
        QApplication::setActiveWindow(&w());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w(), 2000));
        QTest::keyClick(&w(), Qt::Key_R, Qt::ControlModifier);
    };
    auto importExport = [] {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Import/Export Label Layouts")));
        QTest::mousePress(w().Box2(6), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box2(6), Qt::LeftButton, {}, QPoint(5, 5));
    };
    auto importExportShown = [] { return impexpLabels::isOpen() && impexpLabels::instance()->isVisible(); };
    auto closeImportExport = [&] {
        if (impexpLabels::isOpen())
            impexpLabels::instance()->close();
    };
    const struct {
        const char *route;
        std::function<void()> act;
        bool opensImportExport;
    } routes[] = {{"Ctrl+R", ctrlR, false}, {"toolbar Import: Import/Export Label Layouts", importExport, true}};
    for (const auto &r : routes) {
        for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
            SCOPED_TRACE(std::string(r.route) + (answer == ui::Answer::Yes ? ", Yes" : ", No"));
            ASSERT_TRUE(testutil::writeFile(path("Shelf"), kShelf));
            open("Shelf");
            press("Edit Layout");
            ASSERT_TRUE(editorpage::pageEditor().editmode);
            nudge("<Rectangle");
            rec.ui.clear();
            rec.ui.answers = {answer};
            r.act();
            EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
            const QByteArray stored = testutil::readFile(path("Shelf"));
            if (answer == ui::Answer::Yes)
                EXPECT_TRUE(stored.contains("<Rectangle|X=3|Y=2|")) << stored.constData();
            else
                EXPECT_EQ(stored, kShelf);
            EXPECT_FALSE(editorpage::pageEditor().editmode);
            EXPECT_EQ(toggle(), "Edit Layout");
            EXPECT_TRUE(w().toolbarCanv()->isHidden());
            EXPECT_EQ(w().TabPanel1()->value(), 2);
            EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty());
            EXPECT_EQ(title(), "Layout - Print");
            EXPECT_EQ(importExportShown(), r.opensImportExport);
            closeImportExport();
        }

        SCOPED_TRACE(std::string(r.route) + ", a save that cannot write");
        leaveWithASaveThatCannotWrite(kShelf, r.act);
        EXPECT_EQ(title(), "Edit Mode - Main > Shelf");
        EXPECT_FALSE(importExportShown());
        closeImportExport();
        rec.ui.answers = {ui::Answer::No};
        press("Save Layout");
        ASSERT_FALSE(editorpage::pageEditor().editmode);
    }
}

// "Create New Layout" while a changed layout is edited: the new layout
// takes the editor's place, so the changed one is asked about first, Yes
// writing it and No leaving its file as it was, before the wizard (or,
// with Alt held, the blank setup window) opens. A save that cannot write
// keeps the layout in edit mode and begins no new layout.
TEST_F(LayoutOptions, CreateNewLayoutAsksAboutTheEditedLayoutFirst)
{
    const struct {
        const char *name;
        ui::Answer answer;
        bool alt;
    } cases[] = {{"wizard, Yes", ui::Answer::Yes, false}, {"wizard, No", ui::Answer::No, false},
                 {"Alt: setup window, Yes", ui::Answer::Yes, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeFile(path("Shelf"), kShelf));
        open("Shelf");
        press("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        nudge("<Rectangle");
        rec.ui.clear();
        rec.ui.answers = {c.answer};
        bool wizardShown = false;
        QString askedBeforeWizard;
        if (!c.alt)
            QTimer::singleShot(0, [&] {
                wizardShown = LabelCreateNew1::isOpen();
                askedBeforeWizard = rec.ui.questions().join(QLatin1Char('|'));
                createInWizard(QStringLiteral("Wizard Made"), 4);
            });
        {
            testutil::HeldKeys keys(c.alt);
            press("Create New Layout");
        }
        EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
        const QByteArray stored = testutil::readFile(path("Shelf"));
        if (c.answer == ui::Answer::Yes)
            EXPECT_TRUE(stored.contains("<Rectangle|X=3|Y=2|")) << stored.constData();
        else
            EXPECT_EQ(stored, kShelf);
        if (c.alt) {
            ASSERT_TRUE(labelsetup::isOpen());
            labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens())->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            EXPECT_TRUE(wizardShown);
            EXPECT_EQ(askedBeforeWizard, "Save any changes to the layout?");
            EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).fileName(), QStringLiteral("Wizard Made"));
            EXPECT_TRUE(editorpage::pageEditor().editmode);
            rec.ui.answers = {ui::Answer::No};
            press("Save Layout");
            QFile::remove(path("Wizard Made"));
        }
    }

    SCOPED_TRACE("a save that cannot write");
    bool wizardShown = false;
    QTimer wizardWatch;
    QObject::connect(&wizardWatch, &QTimer::timeout, [&] {
        if (LabelCreateNew1::isOpen()) {
            wizardShown = true;
            LabelCreateNew1::instance(testutil::editorLayout(), editorpage::pageOpens())->cancelBtn_Action();
        }
    });
    wizardWatch.start(10);
    leaveWithASaveThatCannotWrite(kShelf, [this] { press("Create New Layout"); });
    wizardWatch.stop();
    EXPECT_FALSE(wizardShown);
}

// "Create or Edit QuickReport/Label" while a changed layout is edited: the
// report wizard takes the page, so the layout is asked about first and the
// wizard then shows as it does from print mode. A save that cannot write
// keeps the editor in edit mode under its own heading, with no wizard's
// heading over it.
TEST_F(LayoutOptions, TheQuickReportRowAsksAboutTheEditedLayoutFirst)
{
    {
        SCOPED_TRACE("a save that cannot write");
        const QString heading = w().Toplabel()->text();
        leaveWithASaveThatCannotWrite(kShelf, [this] { press("Create or Edit QuickReport/Label"); });
        EXPECT_EQ(w().TabPanel1()->value(), 2);
        EXPECT_EQ(w().Toplabel()->text(), heading);
        EXPECT_EQ(title(), "Edit Mode - Main > Shelf");
    }
    // Writes work again: asked, written, and the wizard shows.
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    press("Create or Edit QuickReport/Label");
    EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
    EXPECT_TRUE(testutil::readFile(path("Shelf")).contains("<Rectangle|X=3|Y=2|"));
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(w().TabPanel1()->value(), 12);
    EXPECT_EQ(w().Toplabel()->text(), "QuickReport Editor");
}

// Under an X server: a real press pops the real menu over the page (its
// picture kept in the build tree), and the row chosen with the keys runs.
class LayoutOptionsX11 : public LayoutOptions {
protected:
    void SetUp() override
    {
        if (!apptest::onX11())
            HX_MISSING("an X server");
        LayoutOptions::SetUp();
    }
};

TEST_F(LayoutOptionsX11, TheRealMenuPopsOverThePageAndItsRowRuns)
{
    mainwin::main &m = w();
    apptest::showActive(m);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(testutil::waitForPaint(&m));
    QStringList rows;
    bool shot = false;
    // While the menu is open: its rows and a picture of the screen, then
    // Down to the seventh row ("Create or Edit QuickReport/Label") and Return.
    QTimer::singleShot(600, [&] {
        QMenu *menu = apptest::poppedMenu();
        if (!menu)
            return;
        rows = apptest::menuRows(menu);
        const QString out = testutil::env("HX_BINARY_DIR");
        if (!out.isEmpty())
            shot = QGuiApplication::primaryScreen()->grabWindow(0).save(out + QStringLiteral("/layoutoptions-menu.png"));
        for (int i = 0; i < 5; ++i) // the separators are passed over
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(m.Box4(0), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.TabPanel1()->value() == 12; }, 3000));
    EXPECT_EQ(rows.join('|').toStdString(),
              "Create New Layout|-|Edit Layout Settings|Edit Layout|-|Set As Default Layout|"
              "Create or Edit QuickReport/Label|Adjust Margins");
    EXPECT_TRUE(shot);
    EXPECT_EQ(m.TabPanel1()->value(), 12);
    EXPECT_EQ(m.Toplabel()->text(), "QuickReport Editor");
    // The page in edit mode, pictured too.
    m.TabPanel1()->setValue(2);
    open("Shelf");
    press("Edit Layout");
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    ASSERT_TRUE(testutil::waitForPaint(&m));
    const QString out = testutil::env("HX_BINARY_DIR");
    if (!out.isEmpty())
        EXPECT_TRUE(m.grab().save(out + QStringLiteral("/layoutoptions-edit.png")));
    rec.ui.answers = {ui::Answer::No};
    press("Save Layout");
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    m.hide();
}

} // namespace


namespace {

// Keys into a box of the open wizard as a user types them: the box's text
// selected and typed over (nothing typed empties it), then Tab out of it.
void typeOver(QLineEdit *box, const QString &text)
{
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

void click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }

// A click on a tab of the strip, where its last paint drew the tab.
void clickTab(Tabbar *bar, int tab)
{
    bar->grab();
    const Tabbar::Geometry g = bar->geometry();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(g.tabMinX + g.tabWidth * tab + g.tabWidth / 2, bar->height() / 2));
}

} // namespace

// A size box emptied on "Create Custom Size" after it held a good size:
// Next reads what the boxes hold now, refuses the sheet and stays on the
// first page; no layout is written with a label of no width or a count of
// none.
TEST_F(LayoutOptions, NextRefusesASizeBoxEmptiedAfterAGoodSize)
{
    const char *const emptied[] = {"lblWidFld", "lblHeiFld", "nAcrossFld", "nDownFld", "pageWidFld", "pageHeiFld"};
    for (const char *box : emptied) {
        SCOPED_TRACE(box);
        rec.ui.clear();
        int panelAfterNext = -1;
        QTimer::singleShot(0, [&] {
            if (!LabelCreateNew1::isOpen())
                return;
            LabelCreateNew1 *wizard = LabelCreateNew1::instance(testutil::editorLayout(), editorpage::pageOpens());
            LabelCreateNewSize *size = wizard->LabelCreateNewSize1();
            typeOver(size->nameFld(), QStringLiteral("Emptied"));
            clickTab(size->Tabbar1(), 1); // "Create Custom Size"
            ASSERT_TRUE(size->field(box)->isVisible());
            const char *sheet[][2] = {{"lMargFld", "1"},    {"tMargFld", "2"},   {"nAcrossFld", "2"},
                                      {"nDownFld", "3"},    {"lblWidFld", "50"}, {"lblHeiFld", "25"},
                                      {"pageWidFld", "110"}, {"pageHeiFld", "90"}};
            for (const auto &b : sheet)
                typeOver(size->field(b[0]), QString::fromLatin1(b[1]));
            typeOver(size->field(box), QString());
            click(wizard->nextBtn());
            panelAfterNext = wizard->PagePanel1()->value();
            if (panelAfterNext == 1) { // gone on: see what it would write
                wizard->LabelCreateNewConnection1()->dataFromGrid()->setSelectedCell(4);
                click(wizard->nextBtn());
                click(wizard->nextBtn());
            }
            if (LabelCreateNew1::isOpen())
                wizard->cancelBtn()->push();
        });
        press("Create New Layout");
        EXPECT_EQ(panelAfterNext, 0);
        EXPECT_EQ(rec.ui.messages(), QStringList{"Invalid Sizes\r\rPlease check that all sizes are greater than 0"});
        EXPECT_FALSE(QFileInfo::exists(path("Emptied"))) << testutil::readFile(path("Emptied")).left(80).toStdString();
        QFile::remove(path("Emptied"));
    }
}
