// The thermal printer window as the thermal output's live settings: its
// lists and their reactions, "ThermPrefs.prf" (the defaults, short, long and
// damaged files), the queue and make with stand-in CUPS tools, the print
// command's refusals, log and preview, and the commands' jobs.
#include "windowfixture.h"
#include "support/heldkeys.h"
#include "support/painted.h"

#include "state/dictionary.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "prefs/prefslinks.h"
#include "thermalwin/printpreview.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/popmenu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTabBar>
#include <QTimer>
#include <QScreen>
#include <QAbstractItemView>
#include <QTest>
#include "support/editorlayout.h"

using thermalwin::ThermalWin;

namespace {

// A whole settings file: a sound value on every line but those given.
QByteArray prefsFile(const QMap<int, QByteArray> &lines = {}, int count = 35, const QByteArray &end = "\n")
{
    const QList<QByteArray> sound = {"", "115200", "8", "None", "1 Stop Bit", "", "Korvane", "3", "Thermal Transfer",
                                     "7", "Normal", "203", "0", "Ignore", "100", "100", "Printer", "3", "18", "0", "0",
                                     "Gap", "Edge sensing", "0", "0", "0", "A", "10", "10", "38", "No Reverse", "1",
                                     "5", "6", "Yes"};
    QByteArray out;
    for (int n = 1; n <= count; ++n)
        out += lines.value(n, sound.value(n - 1)) + end;
    return out;
}

// The same lines ending in CR, LF and CR LF by turns.
QByteArray mixedEnds(const QByteArray &file)
{
    const QList<QByteArray> lines = file.split('\n');
    const char *ends[] = {"\r", "\n", "\r\n"};
    QByteArray out;
    for (int i = 0; i + 1 < lines.size(); ++i)
        out += lines[i] + ends[i % 3];
    return out;
}

QByteArray spool() { return testutil::readFile(ThermalPrinter::spoolPath()); }

} // namespace

TEST_F(WindowTest, WithoutAFileTheWindowOpensOnTheDefaultsAndSavesThemWithAnEmptyQueue)
{
    queues({"Office", "Label"}); // nobody chose either
    EXPECT_EQ(setting("make"), "Korvane"); // the first read makes and opens the window
    ASSERT_TRUE(ThermalWin::exists());
    ThermalWin &w = win();
    EXPECT_EQ(w.windowTitle(), "Korvane Thermal Printing");
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join("\n").toStdString();
    const QList<QPair<const char *, const char *>> expected = {
        {"resolution", "203"}, {"parity", "None"}, {"stop", "1 Stop Bit"}, {"FeedLength", "18"}, {"width1", "38"},
        {"speed", "115200"}, {"barbell", "0"}, {"printersettings", "No"}, {"Gap", "3"}, {"density", "7"},
        {"logit", "Printer"}, {"reverse", "Reverse Default 90 Percent"},
    };
    for (const auto &[c, v] : expected)
        EXPECT_EQ(setting(c), v) << c;
    EXPECT_EQ(w.StaticText35()->text(), "No Printer Selected");
    EXPECT_EQ(ThermalPrinter::gport, "No Printer Selected");
    EXPECT_EQ(ThermalPrinter::cr, QString(QChar(13)));
    EXPECT_EQ(w.Height(), 140);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(w.prefposx, screen.width() - 100);

    ASSERT_TRUE(w.savethermsettings());
    const QStringList saved = savedLines();
    ASSERT_EQ(saved.size(), 35);
    EXPECT_EQ(saved[0], "");
    EXPECT_EQ(saved[6], "Korvane");
    EXPECT_EQ(saved[14], QString::number(screen.width() - 100));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

TEST_F(WindowTest, TheListsStartOnTheirEntriesAndReactAsTheUserChanges)
{
    writePrefs(""); // an empty file leaves every list on its entry at creation
    ThermalWin &w = win();
    EXPECT_EQ(setting("density"), "13");
    EXPECT_EQ(setting("Gap"), "2");
    EXPECT_EQ(setting("prspeed"), "4");
    EXPECT_EQ(setting("make"), "C.ITOH EZ Series");
    EXPECT_EQ(w.combo("medadj")->count(), 61);
    EXPECT_EQ(w.combo("Pauselength")->count(), 15);
    EXPECT_EQ(setting("reverse"), ""); // a text line: emptied

    // Typing "zebra zpl" with reverse empty fills it; with a text it stays.
    w.combo("make")->setEditText("zebra zpl");
    EXPECT_EQ(setting("reverse"), "Reverse Default 90 Percent");
    w.combo("reverse")->setCurrentIndex(0);
    w.combo("make")->setEditText("Korvane");
    w.combo("make")->setEditText("Zebra ZPL");
    EXPECT_EQ(setting("reverse"), "No Reverse");

    w.combo("speed")->setCurrentIndex(w.combo("speed")->rowOf("9600"));
    EXPECT_EQ(w.Serial1()->baudCode(), 8);
    w.combo("bits")->setCurrentIndex(w.combo("bits")->rowOf("7"));
    EXPECT_EQ(w.Serial1()->bitsCode(), 2);

    // The details: the bar opens to 432, the arrow to 463, either closes.
    EXPECT_EQ(w.Height(), 140);
    EXPECT_FALSE(w.extraSetCanv()->isVisible());
    w.toggleDetails(432);
    EXPECT_EQ(w.Height(), 432);
    EXPECT_EQ(w.facing(), 3);
    w.toggleDetails(432);
    EXPECT_EQ(w.Height(), 140);
    w.toggleDetails(463);
    EXPECT_EQ(w.Height(), 463);
    EXPECT_TRUE(w.extraSetCanv()->isVisible());
}

TEST_F(WindowTest, SettingsFilesOfEveryShapeLoadWithoutFault)
{
    struct Case {
        const char *what;
        QByteArray file;
        QList<QPair<const char *, const char *>> expect;
    } cases[] = {
        {"31 lines", prefsFile({}, 31),
         {{"barbell", "0"}, {"leftoff", "0"}, {"topoff", "0"}, {"printersettings", "No"}, {"reverse", "No Reverse"}}},
        {"33 lines", prefsFile({}, 33), {{"barbell", "1"}, {"leftoff", "5"}, {"topoff", ""}, {"printersettings", "No"}}},
        {"10 lines", prefsFile({}, 10),
         {{"FeedLength", ""}, {"adjust", ""}, {"width1", ""}, {"reverse", ""}, {"Gap", "2"}, {"density", "7"},
          {"barbell", "0"}, {"printersettings", "No"}}},
        {"mixed line ends", mixedEnds(prefsFile()),
         {{"resolution", "203"}, {"make", "Korvane"}, {"width1", "38"}, {"printersettings", "Yes"}}},
        {"a value that is no row stays as text", prefsFile({{12, "200"}, {13, "150"}, {7, "datamax"}, {4, "Mark"}}),
         {{"resolution", "200"}, {"cutter", "150"}, {"make", "Datamax"}, {"parity", "None"}}},
        {"non-UTF-8", prefsFile({{30, "4\xff\xfe"}}), {{"width1", "4\xef\xbf\xbd\xef\xbf\xbd"}, {"make", "Korvane"}}},
        {"5 MB line", prefsFile({{21, QByteArray(5 * 1024 * 1024, 'x')}}),
         {{"make", "Korvane"}, {"width1", "38"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writePrefs(c.file);
        ThermalWin &w = win();
        for (const auto &[control, value] : c.expect)
            EXPECT_EQ(setting(control), QString::fromUtf8(value)) << control;
        if (QByteArray(c.what) == "5 MB line")
            EXPECT_EQ(setting("adjust").size(), 1024);
        if (QByteArray(c.what) == "10 lines")
            EXPECT_EQ(w.prefposx, 0);
        closeWindow();
        // Each file reloads as it saved: the texts kept.
        if (QByteArray(c.what) == "a value that is no row stays as text") {
            EXPECT_EQ(savedLines().value(11), "200");
            EXPECT_EQ(savedLines().value(12), "150");
        }
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

TEST_F(WindowTest, NumberLinesAndTheLinesNobodyReadsAreWrittenSound)
{
    writePrefs(prefsFile({{6, "junk"}, {15, "abc"}, {16, "1e99"}, {20, "x"}, {25, "y"}, {28, "-3"}}));
    ThermalWin &w = win();
    EXPECT_EQ(w.prefposx, 0);
    EXPECT_EQ(w.prefposy, 1);
    EXPECT_EQ(w.topb, -3);
    closeWindow();
    const QStringList saved = savedLines();
    ASSERT_EQ(saved.size(), 35);
    EXPECT_EQ(saved[5], "");
    EXPECT_EQ(saved[19], "0");
    EXPECT_EQ(saved[24], "0");
    EXPECT_EQ(saved[14], "0");
}

TEST_F(WindowTest, AFolderInThePlaceOfTheFileIsSaidAtTheOpeningAndTheSaveSaysItFailed)
{
    ASSERT_TRUE(QDir().mkpath(prefs()));
    ThermalWin &w = win();
    EXPECT_EQ(setting("make"), "C.ITOH EZ Series"); // nothing read, no defaults
    EXPECT_EQ(rec.ui.messages(),
              QStringList{QStringLiteral("The thermal printer settings could not be read from \"%1\" (a folder of that "
                                         "name is in its place), so the window does not show them. Check the printer "
                                         "and label settings before you print.")
                              .arg(QDir::toNativeSeparators(prefs()))});
    rec.ui.clear();
    EXPECT_FALSE(w.savethermsettings());
    EXPECT_EQ(rec.ui.messages(), QStringList{"Unable to save thermal settings"});
}

TEST_F(WindowTest, TheSavedQueueIsTheCurrentQueueOnlyWhenTheListHasIt)
{
    tool("lpoptions", "echo 'Talk/Talk: D E *Z'\n");
    struct Case {
        QStringList listed;
        QByteArray saved;
        const char *gport;
        const char *make;
        const char *shown; // the queue the list shows as chosen
    } cases[] = {
        {{"Office", "Dock:3", "ÄÖ"}, "Dock:3", "Dock:3", "Korvane", "Dock:3"},   // line 7 decides the make
        {{"Office", "Label"}, "Gone", "No Printer Selected", "Korvane", ""},     // never the list's first queue
        {{"Office", "ÄÖ"}, "ÄÖ", "ÄÖ", "Zebra ZPL", "ÄÖ"},                     // line 7 empty: the queue's make
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved.toStdString());
        queues(c.listed);
        writePrefs(prefsFile({{1, c.saved}, {7, QByteArray(c.make) == "Zebra ZPL" ? "" : "Korvane"}}));
        ThermalWin &w = win();
        EXPECT_EQ(w.combo("port")->count(), c.listed.size());
        EXPECT_EQ(ThermalPrinter::gport, QString::fromUtf8(c.gport));
        EXPECT_EQ(setting("make"), c.make);
        EXPECT_EQ(w.internalName, QString::fromUtf8(c.saved));
        EXPECT_EQ(w.combo("port")->currentText(), QString::fromUtf8(c.shown));
        // The list's first queue, picked from its list, is the queue the
        // jobs go to.
        thermalwin::ComboBox *port = w.combo("port");
        port->showPopup();
        QAbstractItemView *list = port->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(port->model()->index(0, 0)).center());
        EXPECT_EQ(ThermalPrinter::gport, "Office");
        closeWindow();
    }
}

TEST_F(WindowTest, TheMakeOfAQueueComesFromItsTalkDefaultAndAFailedReadIsNoMake)
{
    queues({"q"});
    struct Case {
        const char *what;
        QByteArray lpoptions;
        const char *answer;
    } cases[] = {
        {"starred last", "echo 'PageSize/Media Size: *w288h432'\necho 'Talk/Talk: D E *Z'\n", "Zebra ZPL"},
        {"lower case", "echo 'talk/talk: d *z'\n", "Zebra ZPL"},
        {"further choice after the star", "echo 'Talk/Talk: D *Z E'\n", "Not Correct"},
        {"trailing blank", "echo 'Talk/Talk: D *Z '\n", "Not Correct"},
        {"up to a second star", "echo 'Talk/Talk: D *Z *E'\n", "Zebra ZPL"},
        {"first line naming talk", "echo 'ppTalkBack/Back: *E'\necho 'Talk/Talk: *Z'\n", "Zebra EPL"},
        {"starred e1", "echo 'Talk/Talk: D *e1'\n", "Zebra EPL"},
        {"no star", "echo 'Talk/Talk: D Z'\n", "Not Correct"},
        {"starred I", "echo 'Talk/Talk: *I'\n", "Intermec DP"},
        {"starred S", "echo 'Talk/Talk: *S'\n", "Not Correct"},
        {"margins alone", "echo 'PTMarg/Margin: *0 1'\n", "Korvane"},
        {"silent", "exit 0\n", "Not Correct"},
        {"failing", "echo 'lpoptions: Unable to get PPD file for q' >&2\nexit 1\n", "Korvane2"},
        {"unknown queue", "echo 'lpoptions: Unable to get PPD file for q' >&2\nexit 0\n", "Korvane2"},
    };
    writePrefs(prefsFile());
    ThermalWin &w = win();
    for (const Case &c : cases) {
        tool("lpoptions", c.lpoptions);
        EXPECT_EQ(w.getprinteroptions("q"), c.answer) << c.what;
    }
    // A pick whose options cannot be read changes nothing and says why.
    tool("lpoptions", "echo 'lpoptions: Unable to get PPD file for q' >&2\nexit 1\n");
    w.popupdata()->Addrow("Label printer");
    w.popupdata()->RowTag[0] = "q";
    w.popupdata_Action("Label printer");
    EXPECT_EQ(setting("make"), "Korvane");
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"The printer's options could not be read: lpoptions: Unable to get PPD file for q"});
    EXPECT_EQ(w.StaticText35()->text(), "No Printer Selected");
    // A missing tool is a failed read as well.
    qputenv("PATH", "/nonexistent-hx-path");
    EXPECT_EQ(w.getprinteroptions("q"), "Korvane2");
}

TEST_F(WindowTest, AHangingLpoptionsIsStoppedAfterTenSeconds)
{
    tool("lpoptions", "exec sleep 60\n");
    QElapsedTimer t;
    t.start();
    const auto r = ThermalDriver::runTool("lpoptions", {"-p", "q", "-l"});
    EXPECT_FALSE(r.ok);
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_GE(t.elapsed(), 9000);
    EXPECT_TRUE(r.error.contains("did not finish")) << r.error.toStdString();
}

namespace {
class Fields : public thermalwin::MainSide {
public:
    QWidget *mainWindow() override { return nullptr; }
    void setTherwinopen(int v) override { therwinopen = v; }
    QStringList visibleLabstarts() override { return texts; }
    void batchPrinted() override { ++batchesPrinted; }
    QStringList texts;
    int therwinopen = -1;
    int batchesPrinted = 0;
};
} // namespace

TEST_F(WindowTest, PrintRefusesWithoutACountOrWithARefusedPrinterAndResetsTheRunAfterwards)
{
    writePrefsWithQueue("Label", prefsFile({{1, "Label"}}));
    Fields side; // the page's side, handed to the window as it opens
    const auto closed = qScopeGuard([] { closeWindow(); }); // before the side goes
    ThermalWin &w = win(side);
    for (const char *count : {"0", "", "abc"}) {
        rec.ui.clear();
        w.labelnum(1)->setText(count);
        w.illegal = 1; // the count is checked first
        w.PushButton10_Action();
        EXPECT_EQ(rec.ui.messages(), QStringList{"You need to enter the number of labels to print"}) << count;
    }
    rec.ui.clear();
    w.labelnum(1)->setText("1");
    w.PushButton10_Action();
    EXPECT_EQ(rec.ui.messages(), QStringList{"You cannot print to this printer with this software"});
    EXPECT_TRUE(ThermalWin::exists());

    // "-3" and "2.5" pass; after the run the engine state is back, and the
    // page is told its batch was printed.
    for (const char *count : {"-3", "2.5"}) {
        rec.ui.clear();
        side.batchesPrinted = 0;
        ThermalWin &again = win(side);
        again.illegal = 0;
        again.labelnum(1)->setText(count);
        again.PushButton10_Action();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(ThermalWin::exists()) << count;
        EXPECT_EQ(testutil::editorLayout().run.gthermal, 0);
        EXPECT_EQ(side.batchesPrinted, 1) << count;
    }
}

TEST_F(WindowTest, ThePrintLogQuotesFieldsThatWouldSplitAndIsSkippedWithoutAWritableFolder)
{
    Fields side;
    const auto closed = qScopeGuard([] { closeWindow(); }); // before the side goes
    init::prefsdictionary.setValue("savelabelprints", true);
    writePrefsWithQueue("Label", prefsFile({{1, "Label"}}));
    const QString log = QDir(init::prefolder).filePath("printlog.txt");

    win(side).PushButton10_Action(); // no fields shown: date "," time
    EXPECT_EQ(side.therwinopen, 0);
    QStringList lines = QString::fromUtf8(testutil::readFile(log)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].count(','), 1) << lines[0].toStdString();

    side.texts = {"A-1", "Smith, Ann", "say \"hi\"", "two\nlines"};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    win(side).PushButton10_Action();
    EXPECT_TRUE(QString::fromUtf8(testutil::readFile(log))
                    .contains(",A-1,\"Smith, Ann\",\"say \"\"hi\"\"\",\"two\nlines\"\n"))
        << testutil::readFile(log).toStdString();

    // A Preferences folder that cannot be written: no job, no log.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(testutil::writeFile(support.file("blocker"), "a file"));
    init::prefolder = support.file("blocker/Preferences");
    rec.ui.clear();
    win(side).PushButton10_Action();
    EXPECT_FALSE(QFile::exists(ThermalPrinter::spoolPath()));
    EXPECT_FALSE(QFile::exists(QDir(init::prefolder).filePath("printlog.txt")));
    init::prefsdictionary.Remove("savelabelprints");
}

TEST_F(WindowTest, TheLabelShowsInThePreviewOnlyWhileAltIsDown)
{
    writePrefsWithQueue("Label", prefsFile({{1, "Label"}}));
    testutil::HeldKeys keys(false);
    win().PushButton10_Action();
    EXPECT_FALSE(thermalwin::PrintPreview::exists());

    keys.alt = true;
    win().PushButton10_Action();
    ASSERT_TRUE(thermalwin::PrintPreview::exists());
    thermalwin::PrintPreview &p = thermalwin::PrintPreview::instance();
    EXPECT_EQ(p.windowTitle(), "Print Preview");
    EXPECT_EQ(p.size(), QSize(1055, 869));
    // The 38 x 18 mm label at 203 dots an inch, white, at the top left.
    EXPECT_EQ(ThermalPrinter::picout.size(), QSize(304, 144));
    EXPECT_EQ(p.shown().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(p.shown().pixel(303, 143), qRgb(255, 255, 255));
    EXPECT_NE(p.shown().pixel(304, 0), qRgb(255, 255, 255));
    delete &p;
}

TEST_F(WindowTest, TheCommandsWriteTheirJobsInTheMakesLanguage)
{
    writePrefs(prefsFile());
    ThermalWin &w = win();
    const QByteArray lf = "\n", cr = "\r";
    struct Case {
        const char *make;
        const char *width;
        QByteArray job;
    } cases[] = {
        {"Zebra ZPL", "38",
         "~JC\n^XA^CFD\n^PW304\n^FO10,50^FDCONNECTION WITH^FS\n^FO10,100^FDPRINTER ESTABLISHED^FS\n^XZ\n"},
        {"GODEX EZ Series", "38.9", "^W38\r^O0\r^D0\r^S2\r^H12\r^R12\r^L\r"},
        {"Korvane", "abc", "^W0\r"},
        {"Zebra ZPL", "50,5", "~JC\n^XA^CFD\n^PW404\n"},
        {"Korvane", "50,5", "^W50\r"},
        {"Datamax", "38", "\x02L\rH07\rD11\r191100801000025CONNECTION ESTABLISHED\rE\r"},
        {"Eltron", "38", "xa\nq304\nN\n"},
        {"TSC", "38", ""},
    };
    for (const Case &c : cases) {
        QFile::remove(ThermalPrinter::spoolPath());
        w.setText("make", c.make);
        w.setText("width1", c.width);
        w.testconnect_Action();
        EXPECT_TRUE(spool().startsWith(c.job)) << c.make << ": " << spool().toStdString();
        if (c.job.isEmpty())
            EXPECT_TRUE(spool().isEmpty()) << c.make;
    }
    // Calibrate: nothing for plain paper; the make's command otherwise.
    w.setText("make", "Zebra ZPL");
    QFile::remove(ThermalPrinter::spoolPath());
    w.combo("sensing")->setCurrentIndex(0);
    w.calibrate_Action();
    EXPECT_FALSE(QFile::exists(ThermalPrinter::spoolPath()));
    w.combo("sensing")->setCurrentIndex(1);
    w.calibrate_Action();
    EXPECT_EQ(spool(), "~JC\r\n");
    w.factory_Action();
    EXPECT_EQ(spool(), "~JR\r\n");

    // "Print Labels": its 13 commands as one job.
    rec.ui.clear();
    w.PushButton8_Action();
    const QList<QByteArray> commands = spool().split('\r');
    EXPECT_EQ(commands.size(), 14) << spool().toStdString();
    EXPECT_EQ(commands.value(0), "^Q18,3");
    // A length typed with a decimal comma.
    w.setText("FeedLength", "25,4");
    w.PushButton8_Action();
    EXPECT_EQ(spool().split('\r').value(0), "^Q25.4,3");
    EXPECT_EQ(commands.value(12), "E");
    EXPECT_FALSE(rec.ui.messages().contains("Send exception"));
}

TEST_F(WindowTest, ReturnInTheCountFieldPrints)
{
    writePrefs(prefsFile());
    ThermalWin &w = win();
    w.labelnum(1)->setText("0");
    QTest::keyClick(w.labelnum(1), Qt::Key_Return);
    EXPECT_EQ(rec.ui.messages(), QStringList{"You need to enter the number of labels to print"});
}

// Settings changed in the window and then left open when the program quits
// (its Quit leaves the event loop) are saved as the Close button saves them:
// the next run's window opens on them.
TEST_F(WindowTest, SettingsChangedBeforeTheProgramQuitsAreThereInTheNextRun)
{
    writePrefs(prefsFile());
    ThermalWin &w = win();
    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("Label1")), Qt::LeftButton, {}, QPoint(5, 5));
    const struct {
        QLineEdit *edit;
        const char *typed;
    } boxes[] = {{w.combo("density")->lineEdit(), "9"}, {w.field("width1"), "52"}, {w.field("leftoff"), "16"}};
    for (const auto &b : boxes) {
        ASSERT_NE(b.edit, nullptr);
        QTest::keyClick(b.edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(b.edit, QString::fromLatin1(b.typed));
    }
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_EQ(savedLines().value(9), "9");
    EXPECT_EQ(savedLines().value(29), "52");
    EXPECT_EQ(savedLines().value(32), "16");

    closeWindow();
    EXPECT_FALSE(ThermalWin::exists());
    win();
    EXPECT_EQ(setting("density"), "9");
    EXPECT_EQ(setting("width1"), "52");
    EXPECT_EQ(setting("leftoff"), "16");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// The printer details opened with a click on their bar, then the tabs of the
// settings clicked in every order, each tab twice: every click shows its
// tab's page, the first tab's again after another's was shown.
TEST_F(WindowTest, EveryClickOnASettingsTabShowsItsPage)
{
    writePrefs(prefsFile());
    ThermalWin &w = win();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 3000));
    // A click where the user sees the point, given to the window as the
    // window system gives it, so whatever lies on top there takes it.
    auto click = [&w](QWidget *on, QPoint at) {
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, on->mapTo(&w, at));
        QTest::qWait(50);
    };
    auto *bar = w.single<QWidget>("Label1");
    ASSERT_NE(bar, nullptr);
    click(bar, bar->rect().center());
    ASSERT_EQ(w.height(), 432) << "the click on the bar did not open the details";
    auto *tabs = w.single<kinds::PagePanel>("TabPanel2");
    ASSERT_NE(tabs, nullptr);
    auto *tabBar = tabs->findChild<QTabBar *>();
    ASSERT_NE(tabBar, nullptr);
    ASSERT_EQ(tabBar->count(), 3);
    // Each tab's first setting: shown only while its tab is.
    const char *firstOf[] = {"type", "peeler", "testconnect"};
    for (int to : {1, 0, 2, 0, 2, 1, 1, 0}) {
        click(tabBar, tabBar->tabRect(to).center());
        EXPECT_EQ(tabs->value(), to) << "after a click on " << tabBar->tabText(to).toStdString();
        EXPECT_EQ(tabBar->currentIndex(), to);
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(w.single<QWidget>(firstOf[t])->isVisible(), t == to) << firstOf[t] << " on tab " << to;
    }
}

// No label printer installed: the arrow of "Choose Printer" brings the
// install prompt, which the user dismisses ("Not Now", or Escape); the menu
// it leaves empty does not pop up, so the user's next click, on Print, is
// Print's and not spent on closing an empty menu that showed nothing.
// Under an X server (the x11 ctest entry), where a menu takes the mouse.
TEST_F(WindowTest, AfterTheInstallPromptTheNextClickOnPrintPrints)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        HX_MISSING("a pop-up menu takes the mouse only under an X server");
    writePrefsWithQueue("Label", prefsFile({{1, "Label"}}));
    ThermalWin &w = win();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 3000));
    w.labelnum(1)->setText("1");
    auto *arrow = qobject_cast<QWidget *>(w.ControlByName("Canvas3"));
    ButtonBox *print = w.button("PushButton10");
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(print, nullptr);
    // The user's click on Print reaches the window as the window system's
    // does, through the pop-up menu that holds the mouse, if one does.
    auto clickPrint = [print] {
        QWidget *top = print->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, print->mapTo(top, print->rect().center()));
    };
    // The user: the prompt dismissed with Escape, then one click on Print,
    // made while whatever the arrow opened is still up.
    int prompts = 0;
    bool clicked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ++prompts;
            QTest::keyClick(modal, Qt::Key_Escape);
        } else if (prompts > 0 && !clicked && QApplication::activePopupWidget()) {
            clicked = true;
            clickPrint();
        }
    });
    user.start(100);
    const QPointer<QWidget> alive(arrow);
    QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(10, 10));
    if (alive)
        QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::qWait(300);
    user.stop();
    EXPECT_EQ(prompts, 1);
    if (!clicked && ThermalWin::exists())
        clickPrint();
    QTest::qWait(100);
    // Print ran: the window closes after its run.
    EXPECT_FALSE(ThermalWin::exists()) << "the click on Print did not reach Print";
}

// The window as the user sees it, under an X server (the x11 ctest entry):
// closed, with its details on each tab, and the barcode page.
TEST_F(WindowTest, Screenshots)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        HX_MISSING("the window's screenshots need an X server");
    writePrefs(prefsFile({{7, "Zebra ZPL"}}));
    ThermalWin &w = win();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 3000));
    const QDir dir(QDir(qEnvironmentVariable("HX_BINARY_DIR", QDir::tempPath())).filePath("thermalwin"));
    QDir().mkpath(dir.path());
    auto shoot = [&](const QString &name, int height) {
        EXPECT_TRUE(testutil::waitForPaint(&w)) << name.toStdString();
        const QPixmap shot = w.grab();
        EXPECT_EQ(shot.size(), QSize(397, height)) << name.toStdString();
        EXPECT_TRUE(shot.save(dir.filePath(name + ".png"), "PNG"));
    };
    shoot("closed", 140);
    w.toggleDetails(432);
    shoot("details-bar", 432);
    w.toggleDetails(432);
    w.toggleDetails(463);
    auto *tabs = w.single<kinds::PagePanel>("TabPanel2");
    for (int t = 0; t < 3; ++t) {
        tabs->setValue(t);
        shoot(QStringLiteral("details-tab%1").arg(t), 463);
    }
    w.TabPanel1()->setValue(2);
    shoot("barcode-page", 463);
}
