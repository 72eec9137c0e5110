// The links between the areas as the program's own start-up leaves them
// (main() binds the menu commands, the open event ties the parts): every
// link either reaches its built part or is a known stand-in for a part that
// is not built yet, and the parts wired last are driven through that wiring
// against the real services.
#include "records/booking_fixture.h"
#include "state/clock.h"
#include "support/painted.h"
#include "support/testclock.h"
#include "appfixture.h"

#include "app/App.h"
#include "app/menucommands.h"
#include "app/partlinks.h"
#include "pages/recordlist/recordlistpage.h"
#include "app/navigation.h"
#include "sidebar/editorhost.h"
#include "pages/editor/dataeditors.h"
#include "pages/editor/inspectorlink.h"
#include "sidebar/mainside.h"
#include "sidebar/printtimelist.h"
#include "sidebar/sidebarcontainer.h"
#include "sidebar/fielddataeditor.h"
#include "sidebar/serialwindow.h"
#include "layout/editing.h"
#include "layout/loader.h"
#include "layout/rtf.h"
#include "app/startupparts.h"
#include "layoutwin/librarywindows.h"
#include "layoutwin/newlayoutwizard.h"
#include "uicommon/wellcome.h"
#include "db/dbaseconnect.h"
#include "db/printrunstate.h"
#include "pages/booking/bookingpage.h"
#include "layout/datatext.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "layout/templates.h"
#include "layout/datasources.h"
#include "layoutwin/classicwindows.h"
#include "layoutwin/datasourcewindows.h"
#include "layoutwin/recordprintsel.h"
#include "mainwindow/kinds.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "startpages/reportwizard.h"
#include "startpages/depositpage.h"
#include "personality/personalitylinks.h"
#include "pickers/listwindow.h"
#include "uicommon/ButtonBox.h"
#include "prefs/prefslinks.h"
#include "records/emailreminder.h"
#include "records/listrun.h"
#include "records/deposit.h"
#include "records/recordscreen.h"
#include "print/printrun.h"
#include "support/cupsjobs.h"
#include "support/heldkeys.h"
#include "support/listlayout.h"
#include "support/mailserver.h"
#include "support/cancelpresser.h"
#include "wiredpages.h"
#include "records/userlist.h"
#include "thermal/thermalprinter.h"
#include "thermalinstall/installwindow.h"
#include "thermalwin/thermallinks.h"
#include "thermalwin/thermalwin.h"
#include "layoutwin/newpoprep.h"
#include "uicommon/LimitedField.h"
#include "uicommon/Options.h"
#include "uicommon/Quantity.h"
#include "uicommon/commondialogs.h"
#include "uicommon/started.h"
#include "settings/settingswindow.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"
#include "state/wiring.h"
#include "records/openlayout.h"
#include "pages/editor/editorpage.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <QTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cxxabi.h>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <map>
#include <memory>
#include <set>
#include "support/editorlayout.h"

namespace {

// ---- The interfaces (state/wiring.h) ---------------------------------------
//
// Every stand-in for a part not built yet, by class, with the part as README's
// "What it does not do yet" names it. This is the one list of them: a slot
// still answered after start-up by a stand-in not listed here fails, and so
// does an entry whose part has been installed.
const std::map<std::string, std::string> kNotBuilt = {};

// Interfaces whose lower area's own default is the real procedure, so start-up
// need not install anything: the toolkit's keyboard and screens, the common
// text entry window.
const std::set<std::string> kOwnDefault = {
    // The start-up's own windows and procedures (its default is hx_app's own).
    "app::StartupParts",
    "init::KeyboardAndScreens",
    "personality::TextEntry",
    // The program's own mail client.
    "datastore::ReminderMail",
    // The record layer's own history lists, id check and numbering step.
    "datastore::HistoryLists",
    "datastore::InsertSteps",
    // The computer's own hardware summary, Control key and camera (tests install theirs).
    "crashlog::ProfileSource",
    "databaseutils::CommandKey",
    "devices::CameraMaker",
    // The system clock (tests install a fixed moment).
    "label::Clock",
    // The system's file choosers, colour dialog and serial ports, and the record list's own
    // selection: tests install theirs.
    "settingsui::FileChooser",
    "kinds::SerialPorts",
    "details::PictureFileChooser",
    "sidebar::ImageFileChooser",
    "ui::ColourDialogs",
    "details::RecordListSelection",
    // The menus' way to the record layer's online lookup (tests install theirs).
    "app::InternetLookup",
    // The popular-report dialog and the popular reports (tests install theirs).
    "mainwin::PageCommandParts",
    "startpages::ImportFileChooser",
};

// The class name without the anonymous namespace ("init::NotBuiltX").
std::string className(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string out = status == 0 ? name.get() : type.name();
    const std::string anon = "(anonymous namespace)::";
    for (size_t at; (at = out.find(anon)) != std::string::npos;)
        out.erase(at, anon.size());
    return out;
}

// The links back at their defaults, so the next test starts clean.
// A four-down sheet of 80 by 30 mm labels, one per item in id order, each
// showing the item's id.
const char kStockLabels[] =
    "<Label|T=10|L=10|A=1|D=4|W=80|H=30|SELECT * FROM items ORDER BY itemfield0|"
    "halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Stock Labels>\r"
    "<Header=0>\r<Headings=Stock|Id|>\r</Header>\r"
    "<Text|X=2|Y=2|W=70|H=8|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r"
    "<Footer=0>\r</Footer>\r";

// The text of a PDF job taken from a captured queue, read by pdftotext
// through a file in folder; empty, with the reason, when it is no PDF.
QByteArray pdfJobText(const QByteArray &job, const QString &folder)
{
    if (!job.startsWith("%PDF")) {
        ADD_FAILURE() << "not a PDF job: " << job.left(40).toStdString();
        return {};
    }
    const QString pdf = QDir(folder).filePath("job.pdf");
    QByteArray text;
    if (!testutil::writeFile(pdf, job) || testutil::run("pdftotext", {pdf, "-"}, &text) != 0)
        ADD_FAILURE() << "pdftotext could not read " << pdf.toStdString();
    return text;
}

// The Code 128 symbols zbarimg reads on a PDF job's pages at 300 dpi (the
// job kept in folder), in page order.
QStringList pdfJobCode128(const QByteArray &job, const QString &folder)
{
    const QString pdf = QDir(folder).filePath("coded.pdf");
    if (!job.startsWith("%PDF") || !testutil::writeFile(pdf, job)) {
        ADD_FAILURE() << "not a PDF job: " << job.left(40).toStdString();
        return {};
    }
    const QString prefix = QDir(folder).filePath("coded-page");
    EXPECT_EQ(testutil::run("pdftoppm", {"-r", "300", "-gray", "-png", pdf, prefix}), 0);
    QStringList codes;
    for (const QString &png : QDir(folder).entryList({"coded-page*.png"}, QDir::Files, QDir::Name)) {
        QByteArray out;
        testutil::run("zbarimg", {"-q", "--raw", "-Sdisable", "-Scode128.enable", QDir(folder).filePath(png)}, &out);
        for (const QByteArray &c : out.split('\n'))
            if (!c.trimmed().isEmpty())
                codes << QString::fromUtf8(c.trimmed());
    }
    return codes;
}

void resetEveryLink()
{
    apptest::resetStartup();
    commondialogs::uninstall();
    // The thermal window's stand-in also opens afresh.
    ThermalPrinter::setThermalWin(nullptr);
    wiring::uninstallAll();
}

// The wiring the program itself does: main() binds the menu commands, the
// open event ties the parts.
void wireAsTheProgramDoes()
{
    app::installMenuCommands();
    app::linkParts();
}

// Every slot is answered by its built part, by its lower area's own real
// default, or by a listed stand-in that README names; nothing else.
void expectEverySlotAnswered()
{
    const QString readme = QString::fromUtf8(testutil::readFile(testutil::env("HX_SOURCE_DIR") + "/README.md"));
    const QString notYet = readme.section(QStringLiteral("## What it does not do yet"), 1).section("\n## ", 0, 0);
    ASSERT_FALSE(notYet.isEmpty()) << "README.md has no \"What it does not do yet\"";

    std::set<std::string> seenStandIns, slotNames;
    ASSERT_FALSE(wiring::allSlots().empty());
    for (const wiring::SlotBase *slot : wiring::allSlots()) {
        const std::string name = slot->name();
        EXPECT_TRUE(slotNames.insert(name).second) << name << " has two slots";
        // The lists here, README and the checks over the sources know a slot
        // by this name alone.
        EXPECT_EQ(name, className(slot->interfaceType())) << "a slot is registered under another name than its interface's";
        const std::string answering = className(slot->answering());
        if (const wiring::StandIn *standIn = slot->standIn()) {
            seenStandIns.insert(answering);
            const std::string shortName = answering.substr(answering.rfind(':') + 1);
            EXPECT_TRUE(shortName.rfind("NotBuilt", 0) == 0 || shortName.rfind("StandIn", 0) == 0)
                << answering << " stands in for " << standIn->part() << ": its name must say so";
            const auto listed = kNotBuilt.find(answering);
            if (listed == kNotBuilt.end()) {
                ADD_FAILURE() << name << " is answered by the stand-in " << answering << ", which is not listed";
                continue;
            }
            EXPECT_EQ(listed->second, standIn->part()) << answering;
            EXPECT_TRUE(notYet.contains(QString::fromUtf8(standIn->part()), Qt::CaseInsensitive))
                << "README's \"What it does not do yet\" does not name " << standIn->part() << " (" << answering << ")";
            continue;
        }
        EXPECT_TRUE(!slot->atDefault() || kOwnDefault.count(name))
            << name << " still has its lower area's default (" << answering
            << ") after start-up: install its part, or list it";
    }
    for (const auto &[standIn, part] : kNotBuilt)
        EXPECT_TRUE(seenStandIns.count(standIn)) << standIn << " no longer answers: it leaves the list (and README's)";
    for (const std::string &name : kOwnDefault)
        EXPECT_TRUE(slotNames.count(name)) << name << " is listed but has no slot";
}

TEST(Wiring, EveryInterfaceReachesItsBuiltPartOrIsAKnownStandIn)
{
    wireAsTheProgramDoes();
    // The label walk's link to the editor canvas.
    EXPECT_NE(parselabels::canvasRedraw(), nullptr);
    expectEverySlotAnswered();
    resetEveryLink();
}

// After the program's own open event, every interface is answered by its
// built part, by its lower area's own real default, or by a listed stand-in
// that README names; nothing else.
class AfterOpen : public apptest::AppTest {
protected:
    void TearDown() override
    {
        resetEveryLink();
        apptest::AppTest::TearDown();
    }
};

TEST_F(AfterOpen, EveryInterfaceIsItsPartOrAListedStandIn)
{
    // As main() does: the menu commands, then the open event (which installs
    // what the fixture installs ahead of it).
    datastore::recordscreen().install(nullptr);
    app::installMenuCommands();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    // The record layer fills the main window the open event built.
    EXPECT_EQ(datastore::recordscreen().installed(), &mainwin::recordScreen());
    ASSERT_TRUE(mainwin::exists());
    expectEverySlotAnswered();
}

// The items menu's "Create new Popular List", as the start-up wires it,
// opens the report column chooser within the main window, filled with the
// record kinds and the items' fields; Cancel closes it.
TEST_F(AfterOpen, CreateNewPopularListOpensTheReportColumnChooser)
{
    app::installMenuCommands();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    mainwin::main &w = mainwin::instance();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Create new Popular List")));
        QTest::mousePress(w.Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w.Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
    }
    const QList<newPopRep *> open = w.findChildren<newPopRep *>();
    ASSERT_EQ(open.size(), 1);
    newPopRep *chooser = open.first();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowTitle(), "Create Popular Report");
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    EXPECT_EQ(chooser->parentWidget(), &w);
    ASSERT_EQ(chooser->dbSelPop()->ListCount(), 3);
    EXPECT_EQ(chooser->dbSelPop()->currentIndex(), 0);
    EXPECT_GT(chooser->availLst()->ListCount(), 5);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    // Chosen again while open: the same window.
    {
        uicommon::ScopedMenuChooser again(uicommon::chooseText(QStringLiteral("Create new Popular List")));
        QTest::mousePress(w.Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w.Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_EQ(w.findChildren<newPopRep *>().size(), 1);
    QTest::mouseClick(chooser->cancelBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(chooser->isVisible());
}

// ---- The reminder run and the overdue report through the program's wiring --

// Local database files with one overdue loan, linked as the program links.
// The label data sources ask through their windows (the open dialog, the
// worksheet and ODBC choosers), installed by the start-up's wiring.
TEST(Wiring, LabelDataSourcesAskThroughTheirWindows)
{
    parselabels::setDataSourceWindows(nullptr);
    wireAsTheProgramDoes();
    EXPECT_NE(dynamic_cast<parselabels::DataSourceDialogs *>(parselabels::dataSourceWindows()), nullptr);
    resetEveryLink();
}

class Wired : public bookingtest::Databases {
protected:
    // The shipped "Item List" layout in the templates folder, as a
    // personality puts it in place.
    static void installItemList(const QString &templates)
    {
        ASSERT_TRUE(QDir().mkpath(templates));
        QFile::remove(QDir(templates).filePath("Item List"));
        ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                    "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List",
                                QDir(templates).filePath("Item List")));
    }
    // Layout Options > "Edit Layout Settings" on the layout page for the
    // layout `name` shown there: the "Paper Setup" form it opens.
    static labelsetup *openPaperSetup(mainwin::main &w, const char *name)
    {
        w.StaticText22()->setText(QString::fromLatin1(name));
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Edit Layout Settings"));
            w.mainLayoutsBtn()->push();
        }
        EXPECT_TRUE(labelsetup::isOpen());
        return labelsetup::isOpen() ? labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens()) : nullptr;
    }
    // The server the databases are on: 0 local files, 1 MariaDB.
    virtual int server() const { return 0; }
    void SetUp() override
    {
        setUpDatabases(server());
        if (HasFatalFailure() || IsSkipped())
            return;
        addUser("U1", "Ann", "Lee", to);
        addItem("A", "OUT", "0", "U1");
        exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-01'");
        addLoan("A", "U1", 1, "2026-03-01");
        // A program started afresh has no find in force: the record list's
        // kept find statement (which a report listed later runs in place of
        // its own) is not one an earlier test typed.
        datastore::gsearch.clear();
        datastore::searchquery.clear();
        wireAsTheProgramDoes();
        // The databases' set-up built a main window before the wiring; the
        // program opens its window after it, with the handlers the wiring
        // installs, so each test starts from a window opened that way
        // rather than from whichever window an earlier test left.
        mainwin::main &w = freshWindow();
        // Nor is anything listed yet, and a list run fills the record list
        // of this window, as the program's listing commands aim it: the
        // rows an earlier test listed, or the list box it listed into, are
        // not this test's.
        listrun::emptyRecordList();
        parselabels::SetLabelListBox(w.ListBox1());
    }
    void TearDown() override
    {
        resetEveryLink();
        bookingtest::Databases::TearDown();
    }

    // A main window made afresh after the wiring, as the program's is.
    static mainwin::main &freshWindow()
    {
        mainwin::destroyInstance();
        return mainwin::instance();
    }
    // A fresh window's record list, sized as on its page; null when the
    // list is not the data-on-demand list box.
    static mainwin::LB_DataOnDemand *freshRecordList()
    {
        auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(freshWindow().ListBox1());
        if (list)
            list->resize(967, 424);
        return list;
    }
    // A layout written into the label templates folder and opened as the
    // current layout; its path, empty when it could not be written.
    static QString openLayout(const QString &name, const QByteArray &text)
    {
        if (!testutil::writeTemplate(QString(), name, text))
            return {};
        const QString layout = datastore::GetLabelTemplatesFolder() + "/" + name;
        parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, layout);
        parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, layout, false);
        return layout;
    }

    const QString to = QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
};

// Answers the modal windows that commands open while it lives (or until
// stop()): every 50 ms, the active modal window, if any, goes to the answer.
class ModalAnswers {
public:
    explicit ModalAnswers(std::function<void(QWidget *)> answer)
    {
        QObject::connect(&m_driver, &QTimer::timeout, [answer] {
            if (QWidget *top = QApplication::activeModalWidget())
                answer(top);
        });
        m_driver.start(50);
    }
    void stop() { m_driver.stop(); }

private:
    QTimer m_driver;
};

// Printing through the program's wiring onto the captured raw queue
// "hxraw", whose jobs the test reads back.
class WiredPrinting : public Wired {
protected:
    void SetUp() override
    {
        Wired::SetUp();
        if (!queue.open("hxraw"))
            HX_MISSING("the private cupsd with its raw queue hxraw");
    }
    // The layouts page's "Print" pushed, every record chosen in the record
    // selection window and its Print pushed.
    static void printEveryRecordFromThePage(mainwin::main &w)
    {
        ModalAnswers driver([](QWidget *top) {
            if (auto *sel = qobject_cast<recordPrintSel *>(top)) {
                sel->recordsTbl()->selectAll();
                Q_EMIT sel->printBtn()->Action();
            }
        });
        ASSERT_NE(w.Box4(36), nullptr);
        w.Box4(36)->push(); // the page's "Print"
        driver.stop();
    }
    // The thermal window's Print clicked, one copy to a 203 dpi Zebra
    // (ZPL) on the raw queue.
    static void printOnTheThermalWindow()
    {
        thermalwin::ThermalWin &t = thermalwin::ThermalWin::instance();
        ThermalPrinter::gport = "hxraw";
        t.setText("make", "Zebra ZPL");
        t.setText("resolution", "203");
        t.setText("copies", "1");
        QTest::mouseClick(t.button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
    }
    // The page prints go to the raw queue, without their dialog.
    void printOnTheRawQueue()
    {
        setPref("defaultprinter", "hxraw");
        setPref("hideprintdialog", true);
    }
    // Items B, C and D besides A.
    void addStock()
    {
        for (const char *id : {"B", "C", "D"})
            addItem(id);
    }
    // The layout opened on a page of the window, no search narrowing its
    // records.
    static void openOnPage(mainwin::main &w, int page, const QString &layout)
    {
        datastore::gsearch.clear();
        w.TabPanel1()->setValue(page);
        parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, layout);
        parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, layout, false);
    }
    // Chooses a row in the print record selection window.
    static void chooseRow(recordPrintSel *sel, int row)
    {
        sel->recordsTbl()->selectionModel()->select(sel->model()->index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    testutil::CupsQueue queue;
};

// The reminder run against the test mail server.
class WiredReminders : public Wired {
protected:
    void SetUp() override
    {
        Wired::SetUp();
        const mailtest::TestMailServer server = mailtest::testMailServer();
        if (server.host.isEmpty())
            HX_MISSING("no test mail server (HX_SMTP_HOST)");
        mailtest::trustTestMailServer();
        pointAtTheMailServer();
    }
    // The reminder preferences, the last run a day ago.
    void pointAtTheMailServer()
    {
        const mailtest::TestMailServer server = mailtest::testMailServer();
        setPref("emailOutSrv", server.host + ":" + server.port);
        setPref("emailUseSSL", false);
        setPref("emailUseAuth", true);
        setPref("emailOutUsr", server.user);
        setPref("emailOutPass", server.password);
        setPref("emailFromAddr", "desk@halvex.test");
        setPref("emailNotifSubj", "<ItemCount> overdue");
        setPref("emailNotifCCAddr", "");
        setPref("emailRemDays", 2);
        stored = datastore::bookingforms::totalsecondsof(bookingtest::kNow) - 86400.0;
        setPref("emailSendDate", stored);
    }
    void TearDown() override
    {
        datastore::mail::setExtraCaFile(QString());
        Wired::TearDown();
    }

    // The message the mail server stored for the recipient (empty: none).
    QJsonObject storedMail(const QString &recipient = QString()) const
    {
        return mailtest::storedMessage(recipient.isEmpty() ? to : recipient);
    }
    double sendDate() const { return init::prefsdictionary.Double("emailSendDate"); }

    double stored = 0;
};

TEST_F(WiredReminders, TheRunMailsThroughTheRealClientAndMovesTheDateOn)
{
    datastore::checkforreminders();
    EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QJsonObject mail = storedMail();
    ASSERT_FALSE(mail.isEmpty()) << "no message reached the mail server";
    EXPECT_EQ(mail["mail_from"].toString(), "desk@halvex.test");
    EXPECT_TRUE(mail["plain"].toString().contains("Name of A")) << mail["plain"].toString().toStdString();
    EXPECT_DOUBLE_EQ(sendDate(), datastore::bookingforms::totalsecondsof(
                                     QDateTime(bookingtest::kNow.date().addDays(2), QTime(0, 0))));
}

TEST_F(WiredReminders, ARefusedMessageLeavesTheRunToBeOfferedAgain)
{
    setPref("emailOutPass", "wrong");
    datastore::checkforreminders();
    EXPECT_TRUE(storedMail().isEmpty());
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().startsWith("Error: ")) << rec.ui.messages().first().toStdString();
    EXPECT_DOUBLE_EQ(sendDate(), stored);
}

// Five thousand users with an overdue loan each: the run shows its progress
// with a Cancel, which the user presses once a few reminders have gone; the
// run stops there, the message on its way ended unsent unless it was out
// already, says how many went, keeps them as sent and is offered again for
// the others.
TEST_F(WiredReminders, ACancelledRunSaysHowManyWentAndIsOfferedAgain)
{
    constexpr int kUsers = 5000;
    {
        databaseutils::DbHandle users = databaseutils::dbopen(init::dbNames.userbase);
        databaseutils::DbHandle items = databaseutils::dbopen(init::dbNames.itemsbase);
        databaseutils::DbHandle log = databaseutils::dbopen(init::dbNames.logbase);
        ASSERT_TRUE(users && items && log);
        ASSERT_TRUE(users->BeginTransaction() && items->BeginTransaction() && log->BeginTransaction());
        for (int i = 0; i < kUsers; ++i) {
            const QString user = QStringLiteral("M%1").arg(i), item = QStringLiteral("MI%1").arg(i);
            users->SQLExecute("INSERT INTO users (userfield0, userfield2, userfield3, userfield19) VALUES (?, 'Max', ?, ?)",
                              {user, user, to});
            items->SQLExecute("INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield9) "
                              "VALUES (?, ?, 'OUT', '2026-03-01')",
                              {item, QStringLiteral("Name of ") + item});
            log->SQLExecute("INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, "
                            "dispnum, serial, usernamef) VALUES ('2026-03-01', '10:00', '2026-03-01', ?, ?, 'Max', "
                            "'OUT', 1, 'T1', '', ?)",
                            {item, user, user});
        }
        ASSERT_TRUE(users->Commit() && items->Commit() && log->Commit());
    }
    rec.ui.realProgress = true;
    testutil::CancelPresser presser("the reminder run", [] {
        const booking *b = booking::openWindow();
        return b && b->caption().contains("Sending reminder 4 of");
    });
    presser.start();
    datastore::checkforreminders();
    presser.stop();
    EXPECT_EQ(presser.pressed(), 1);
    EXPECT_FALSE(rec.ui.progressOpen);
    EXPECT_EQ(booking::openWindow(), nullptr);
    const int went = mailtest::storedCount(to);
    EXPECT_GE(went, 3);
    EXPECT_LT(went, kUsers);
    EXPECT_EQ(rec.ui.messages(),
              QStringList{QStringLiteral("Reminders cancelled: %1 reminders were sent. The others are sent when the "
                                         "reminders are offered again.")
                              .arg(QLocale().toString(went))});
    EXPECT_DOUBLE_EQ(sendDate(), stored);
}

// A stock item of six units lent to two users through the booking page,
// keys typed as a clerk types them ("Book Multiples Of The Same Item"
// ticked): the item stays out while either user holds a unit of it, so
// "Show Out Items" lists it with each user who holds units and the reminder run
// mails each holder of overdue units; it is in once the last unit is back.
// On the local files and on the MariaDB server.
class WiredStock : public WiredReminders, public ::testing::WithParamInterface<int> {
protected:
    int server() const override { return GetParam(); }

    // The window opened as the program opens it, with "Book Multiples Of
    // The Same Item" ticked and the record list in place.
    void openWindow()
    {
        list = freshRecordList();
        ASSERT_NE(list, nullptr);
        mainwin::main &w = mainwin::instance();
        while (w.TabPanel1()->count() < 8)
            w.TabPanel1()->addWidget(new QWidget);
        // The window opened reads the preferences; then the settings are made.
        w.show();
        QApplication::setActiveWindow(&w);
        pointAtTheMailServer();
        setPref("batchmode", true);
    }
    // The main menu's "Book In/Out", the user typed, Return; the page's
    // note beside the user after the look-up.
    QString lookUp(const char *user)
    {
        mainwin::main &w = mainwin::instance();
        mainwin::dobuttons(0);
        w.userid()->setFocus();
        w.userid()->selectAll();
        QTest::keyClicks(w.userid(), user);
        QTest::keyClick(w.userid(), Qt::Key_Return);
        return w.comment()->text();
    }
    // The user looked up and item S typed, the quantity typed over the one
    // offered, Return, then the due date typed over the one proposed (none
    // for a return), Return.
    void book(const char *user, const char *quantity, const char *due = "")
    {
        mainwin::main &w = mainwin::instance();
        lookUp(user);
        w.itemid()->selectAll();
        QTest::keyClicks(w.itemid(), "S");
        QTest::keyClick(w.itemid(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), w.BookQuantity()) << user << " " << quantity;
        w.BookQuantity()->selectAll();
        QTest::keyClicks(w.BookQuantity(), quantity);
        QTest::keyClick(w.BookQuantity(), Qt::Key_Return);
        if (QApplication::focusWidget() != w.dueback())
            return;
        if (*due) {
            w.dueback()->selectAll();
            QTest::keyClicks(w.dueback(), due);
        }
        QTest::keyClick(w.dueback(), Qt::Key_Return);
    }
    // "Show Out Items" (page command 111): each row's item, Loaned To and
    // Due Back.
    QStringList outItems()
    {
        mainwin::instance().TabPanel1()->setValue(0);
        list->Reset(0, 0, true);
        app::menuparts()->dobuttons(111);
        QStringList rows;
        for (int r = 0; r < list->ListCountDOD(); ++r)
            rows << list->Cell(r, 0) + "|" + list->Cell(r, 2) + "|" + list->Cell(r, 3);
        rows.sort();
        return rows;
    }
    QString loans()
    {
        return rows(init::dbNames.logbase, "SELECT userid, units FROM curlist WHERE itemid = 'S' ORDER BY userid")
            .join(' ');
    }

    mainwin::LB_DataOnDemand *list = nullptr;
};

TEST_P(WiredStock, AnItemStaysOutWhileAnyUserHoldsUnitsOfIt)
{
    const QString to2 = QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
    addUser("U2", "Bea", "Baker", to2);
    addItem("S", "IN", "6", "", "Battery pack");
    init::numusers = 2;
    init::numitems = 2;
    ASSERT_TRUE(testutil::installBundled("Popular Reports", "LabelTemplates/Popular Reports/Show Out Items"));
    ASSERT_NO_FATAL_FAILURE(openWindow());

    auto item = [&] {
        return value(init::dbNames.itemsbase,
                     "SELECT itemfield7, itemfield12, itemfield29, itemfield9 FROM items WHERE itemfield0 = 'S'");
    };

    // Lent on 1 March, due back on the 5th and the 6th.
    testutil::setClock([] { return QDateTime(QDate(2026, 3, 1), QTime(10, 0)); });
    book("U1", "-3", "2026-03-05");
    book("U2", "-2", "2026-03-06");
    ASSERT_EQ(loans(), "U1|3 U2|2");
    testutil::setClock([] { return bookingtest::kNow; });

    // Returns on 10 March; after each, the item's status, holder, stock and
    // due date, the loans and the out-items list, a row for each user who
    // holds units, with that user's own due date.
    struct Step {
        const char *user, *quantity, *item, *loans;
        QStringList listed;
    } steps[] = {
        {"U1", "1", "OUT|U2|2|2026-03-06", "U1|2 U2|2",
         {"A|U1|2026-03-01", "S|U1|2026-03-05", "S|U2|2026-03-06"}},
        {"U2", "2", "OUT|U1|4|2026-03-05", "U1|2", {"A|U1|2026-03-01", "S|U1|2026-03-05"}},
        {"U1", "2", "IN||6|2026-03-10", "", {"A|U1|2026-03-01"}},
    };
    for (const Step &s : steps) {
        const QString step = QString("%1 returns %2").arg(s.user, s.quantity);
        book(s.user, s.quantity);
        EXPECT_EQ(item(), s.item) << step.toStdString();
        EXPECT_EQ(loans(), s.loans) << step.toStdString();
        EXPECT_EQ(outItems(), s.listed) << step.toStdString();
        if (&s == &steps[0]) {
            // Both users hold overdue units: each is reminded of them.
            rec.ui.clear();
            datastore::checkforreminders();
            EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
            for (const QString &address : {to, to2}) {
                const QString mail = storedMail(address)["plain"].toString();
                EXPECT_TRUE(mail.contains("Battery pack")) << address.toStdString() << ": " << mail.toStdString();
            }
        }
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// Units of one stock item lent to three users, each due on a day of their
// own, the latest loan (whose holder and due date the item's row keeps)
// not yet due: while they hold units of it, each holder is a row of "Show
// Out Items" with their own due date, the booking page's look-up warns
// each holder whose own loan is overdue and no other, the item looked up
// for a holder is overdue by that holder's loan, and the reminder run fines
// each unit overdue.
TEST_P(WiredStock, EachHolderOfAStockItemIsListedWarnedAndFinedByTheirOwnLoan)
{
    QHash<QString, QString> address;
    for (const char *user : {"U2", "U3", "U4"})
        address[user] = QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
    address["U1"] = to;
    addUser("U2", "Bea", "Baker", address["U2"]);
    addUser("U3", "Cy", "Fox", address["U3"]);
    addUser("U4", "Di", "Moss", address["U4"]);
    addItem("S", "IN", "8", "", "Battery pack");
    init::numusers = 4;
    init::numitems = 2;
    ASSERT_TRUE(testutil::installBundled("Popular Reports", "LabelTemplates/Popular Reports/Show Out Items"));
    ASSERT_NO_FATAL_FAILURE(openWindow());

    // Lent on 1 March: three units due back on the 5th, one on the 8th, two
    // on the 20th.
    testutil::setClock([] { return QDateTime(QDate(2026, 3, 1), QTime(10, 0)); });
    book("U2", "-3", "2026-03-05");
    book("U4", "-1", "2026-03-08");
    book("U3", "-2", "2026-03-20");
    ASSERT_EQ(loans(), "U2|3 U3|2 U4|1");
    ASSERT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield12, itemfield9 FROM items WHERE itemfield0 = 'S'"),
              "U3|2026-03-20");
    testutil::setClock([] { return bookingtest::kNow; });

    // On 10 March, before any return and after each: the out-items list
    // and the holders the look-up warns.
    const QString warning = "This user has overdue items";
    const struct {
        const char *user, *quantity;
        QStringList listed, warned;
    } steps[] = {
        {"", "", {"A|U1|2026-03-01", "S|U2|2026-03-05", "S|U3|2026-03-20", "S|U4|2026-03-08"}, {"U2", "U4"}},
        {"U4", "1", {"A|U1|2026-03-01", "S|U2|2026-03-05", "S|U3|2026-03-20"}, {"U2"}},
        {"U2", "1", {"A|U1|2026-03-01", "S|U2|2026-03-05", "S|U3|2026-03-20"}, {"U2"}},
        {"U2", "2", {"A|U1|2026-03-01", "S|U3|2026-03-20"}, {}},
        {"U3", "2", {"A|U1|2026-03-01"}, {}},
    };
    for (const auto &s : steps) {
        const std::string step = *s.user ? std::string(s.user) + " returns " + s.quantity : "lent";
        SCOPED_TRACE(step);
        if (*s.user)
            book(s.user, s.quantity);
        EXPECT_EQ(outItems(), s.listed);
        QStringList warned;
        for (const char *user : {"U2", "U3", "U4"})
            if (lookUp(user) == warning)
                warned << user;
        EXPECT_EQ(warned, s.warned);
        if (&s != &steps[0])
            continue;
        // The item looked up for each holder is overdue by that holder's
        // own loan.
        QStringList overdueFor;
        for (const char *user : {"U2", "U3", "U4"}) {
            mainwin::main &w = mainwin::instance();
            lookUp(user);
            w.itemid()->selectAll();
            QTest::keyClicks(w.itemid(), "S");
            QTest::keyClick(w.itemid(), Qt::Key_Return);
            if (w.comment1()->text().endsWith(" is overdue"))
                overdueFor << user;
        }
        EXPECT_EQ(overdueFor, QStringList({"U2", "U4"}));
        // The reminders with a fine of 0.50 a day for each item: U1's one
        // item nine days late, U2's three units five days, U4's one unit two
        // days; U3's units are not due yet.
        setPref("fineamount", "0.50");
        setPref("fineperiod", 1);
        setPref("emailNotifMessage", "<ItemList>\r<ItemCount> items, <FineTotal>");
        rec.ui.clear();
        datastore::checkforreminders();
        EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
        const std::pair<const char *, const char *> reminded[] = {
            {"U1", "1 items, 4.50"}, {"U2", "3 items, 7.50"}, {"U3", ""}, {"U4", "1 items, 1.00"}};
        for (const auto &[user, says] : reminded) {
            const QString mail = storedMail(address[user])["plain"].toString();
            if (*says)
                EXPECT_TRUE(mail.contains(says)) << user << ": " << mail.toStdString();
            else
                EXPECT_EQ(mail, QString()) << user;
        }
    }
    EXPECT_EQ(loans(), "");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, WiredStock, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return i.param == 2 ? "MariaDbThroughOdbc" : i.param ? "MariaDB" : "LocalFiles";
                         });

TEST_F(Wired, TheRecordListIsTheDataOnDemandListBox)
{
    mainwin::destroyInstance();
    EXPECT_NE(dynamic_cast<mainwin::LB_DataOnDemand *>(mainwin::instance().ListBox1()), nullptr);
}

// The record list through the program's wiring: the list print's rows on the
// data-on-demand list box, the numbering record left out, Return opening the
// record of the selected row however the list is scrolled or sorted.
TEST_F(Wired, TheRecordListOpensTheRecordOfTheSelectedRow)
{
    mainwin::main &w = freshWindow();
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w.ListBox1());
    ASSERT_NE(list, nullptr);
    w.TabPanel1()->setValue(3);
    list->resize(967, 424);
    exec(init::dbNames.itemsbase, "DELETE FROM items");
    addItem("*****");
    for (int i = 1; i <= 40; ++i)
        addItem(QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')));
    datastore::gsearch.clear();
    testutil::editorDocument().source.lsqlstr = "SELECT * FROM items";
    testutil::editorDocument().source.zOrderBy.clear();
    parselabels::SetLabelListBox(list);
    QString ran;
    parselabels::printlabel(testutil::editorLayout(), nullptr, ran, -3, 0, 0);
    EXPECT_EQ(list->ListCountDOD(), 40);
    EXPECT_EQ(w.countfiel()->text(), "40 Listed");
    ASSERT_GT(list->VisibleRowCount(), 5) << list->height() << " " << list->defaultRowHeight();
    ASSERT_LT(list->VisibleRowCount(), 30);

    // Sorted descending by the id column: the top row is B40.
    list->setColumnSortDirection(0, -1);
    list->setSortedColumn(0);
    list->Sort();
    EXPECT_EQ(list->Cell(0, 0), "B40");
    // A row selected, then scrolled off screen, still opens.
    list->setListIndexDOD(false, 30);
    const QString shown = list->Cell(30, 0);
    list->setScrollPosition(0);
    ASSERT_FALSE(list->DataRowIsVisible(30));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(shown, "B10");
    EXPECT_EQ(w.Itemfield(0)->text(), shown);
}

// Export File through the page's wiring: the field chooser with the heading
// line unticked, then the save dialog with its format's texts.
TEST_F(Wired, TheListedRecordsExportToTheChosenFile)
{
    // The item list the export shows again afterwards, as a personality
    // puts it in place.
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_NO_FATAL_FAILURE(installItemList(templates));
    exec(init::dbNames.itemsbase, "DELETE FROM items");
    addItem("*****");
    addItem("0001", "OUT", "1", "", "Drill");
    addItem("0002", "IN", "1", "", "Saw");
    // The record count as the program keeps it (the export shows the item
    // list again afterwards).
    init::numitems = 2;
    // The listing exported; an export shows the item list again
    // afterwards, so each case lists it first.
    auto list = [] {
        datastore::gsearch.clear();
        testutil::editorDocument().source.lsqlstr = "SELECT itemfield0, itemfield1, itemfield7 FROM items";
        testutil::editorDocument().source.zOrderBy = " ORDER BY itemfield0";
        testutil::editorDocument().file.labellayoutname = "Item List";
        QString ran;
        parselabels::printlabel(testutil::editorLayout(), nullptr, ran, -3, 0, 0);
    };
    QTemporaryDir dir;
    const struct {
        QString separator, title, prompt, file;
        QByteArray text;
    } cases[] = {
        {",", "Export to CSV", "Save As CSV", "list.csv", "\"0001\",\"Drill\",\"OUT\",\r\"0002\",\"Saw\",\"IN\",\r"},
        {"\t", "Export to TSV", "Save As TSV", "list.tsv", "\"0001\"\t\"Drill\"\t\"OUT\"\t\r\"0002\"\t\"Saw\"\t\"IN\"\t\r"},
    };
    for (const auto &c : cases) {
        list();
        apptest::ExportAnswers answers(dir.filePath(c.file));
        recordlist::exportCSV(c.separator, app::pageNavigation());
        answers.stop();
        EXPECT_EQ(answers.title, c.title);
        EXPECT_EQ(answers.prompt, c.prompt);
        EXPECT_EQ(testutil::readFile(dir.filePath(c.file)), c.text) << c.file.toStdString();
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// A find that matches nothing leaves the record list as it was: the hits
// before stay listed, and the list's export writes those rows through the
// layout they were listed with, on the local files and on the MariaDB
// server.
class WiredFind : public Wired, public ::testing::WithParamInterface<int> {
protected:
    int server() const override { return GetParam(); }
};

TEST_P(WiredFind, AFindWithoutHitsLeavesTheListAndItsExportAsTheHitsBefore)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_NO_FATAL_FAILURE(installItemList(templates));
    QFile::remove(QDir(templates).filePath("User List"));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/User List",
                            QDir(templates).filePath("User List")));
    addUser("U2", "Bea", "Lee");
    addUser("U3", "Cy", "Moss");
    init::numitems = 1;
    init::numusers = 3;
    auto *list = freshRecordList();
    ASSERT_NE(list, nullptr);
    mainwin::main &w = mainwin::instance();
    auto find = [&w](int mode, const QString &text) {
        w.findctrl = mode;
        w.Search()->setText(text);
        QTest::keyClick(w.Search(), Qt::Key_Return);
    };
    auto shown = [list] {
        QStringList ids;
        for (int r = 0; r < list->ListCountDOD(); ++r)
            ids << list->Cell(r, 0);
        return ids;
    };
    QTemporaryDir dir;
    auto exported = [&w, &dir](const QString &name) {
        apptest::ExportAnswers answers(dir.filePath(name));
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("CSV (comma seperated values)"));
        QTest::mouseClick(w.listExportBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        answers.stop();
        return testutil::readFile(dir.filePath(name));
    };

    find(20, "Lee");
    ASSERT_EQ(shown(), (QStringList{"U1", "U2"}));
    const QByteArray hits = exported("hits.csv");
    EXPECT_EQ(hits.count('\r'), 2) << hits.toStdString();
    EXPECT_TRUE(hits.startsWith("\"U1\",\"Ann\",\"Lee\",")) << hits.toStdString();

    // The export showed the item list: the users are found again, then
    // items are searched for something no item holds.
    find(20, "Lee");
    ASSERT_EQ(shown(), (QStringList{"U1", "U2"}));
    const QString counted = w.countfiel()->text();
    EXPECT_EQ(counted, QStringLiteral("2 Listed"));
    rec.ui.clear();
    find(10, "nothing like it");
    EXPECT_EQ(rec.ui.messages(), QStringList{"Unable to find Item"});
    EXPECT_EQ(w.TabPanel1()->value(), 3);
    EXPECT_EQ(shown(), (QStringList{"U1", "U2"}));
    // The rows still listed keep their count.
    EXPECT_EQ(w.countfiel()->text(), counted);
    rec.ui.clear();
    EXPECT_EQ(exported("after.csv"), hits);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, WiredFind, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &i) { return i.param ? "MariaDB" : "LocalFiles"; });

// The export's field chooser worked with the keys: Tab from its list
// reaches "First Line Headings", Space unticks it, and the file is written
// without the heading line. Shift+Tab from the box comes back to the list.
TEST_F(Wired, TheExportFieldChoosersHeadingsBoxIsReachedWithTab)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_NO_FATAL_FAILURE(installItemList(templates));
    exec(init::dbNames.itemsbase, "DELETE FROM items");
    addItem("*****");
    addItem("0001", "OUT", "1", "", "Drill");
    init::numitems = 1;
    datastore::gsearch.clear();
    // The item list as the program lists it, from its layout.
    const QString layout = QDir(templates).filePath("Item List");
    parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, layout);
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, layout, false);
    parselabels::parselabellayout(testutil::editorLayout(), testutil::editorLayout().run,
                                  testutil::editorDocument().text().section('\r', 0, 0));
    QString ran;
    parselabels::printlabel(testutil::editorLayout(), nullptr, ran, -3, 0, 0);

    QTemporaryDir dir;
    const QString file = dir.filePath("keys.csv");
    bool chooserSeen = false, tabReachedBox = false, backReachedList = false;
    int rows = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *chooser = qobject_cast<Options *>(top);
            if (!chooser || !chooser->isVisible() || chooserSeen)
                continue;
            chooserSeen = true;
            rows = chooser->optsLst()->rowCount();
            chooser->optsLst()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(chooser->optsLst(), Qt::Key_Tab);
            tabReachedBox = chooser->focusWidget() == chooser->headingsChk();
            QTest::keyClick(chooser->focusWidget(), Qt::Key_Space);
            QTest::keyClick(chooser->focusWidget(), Qt::Key_Backtab);
            backReachedList = chooser->focusWidget() == chooser->optsLst();
            QTest::mouseClick(chooser->OKBtn(), Qt::LeftButton, {}, QPoint(5, 5));
            return;
        }
        if (auto *save = mainwin::instance().findChild<QFileDialog *>("exportSaveDialog"); save && save->isVisible())
            if (auto *name = save->findChild<QLineEdit *>("fileNameEdit")) {
                name->setText(file);
                QMetaObject::invokeMethod(save, "accept");
            }
    });
    driver.start(20);
    recordlist::exportCSV(",", app::pageNavigation());
    driver.stop();
    ASSERT_TRUE(chooserSeen);
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(tabReachedBox) << "Tab stayed in the list";
    EXPECT_TRUE(backReachedList);
    // No heading line: the file begins with the record, whole.
    const QByteArray written = testutil::readFile(file);
    EXPECT_TRUE(written.startsWith("\"0001\",\"Drill\"")) << written.toStdString();
}

// Every field unticked, the chooser's OK says so and stays: an export of
// nothing but line ends is no export. A field ticked again is what the
// file holds, under its heading.
TEST_F(Wired, TheExportFieldChooserWantsAFieldTicked)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_NO_FATAL_FAILURE(installItemList(templates));
    exec(init::dbNames.itemsbase, "DELETE FROM items");
    addItem("*****");
    addItem("0001", "OUT", "1", "", "Drill");
    init::numitems = 1;
    datastore::gsearch.clear();
    const QString layout = QDir(templates).filePath("Item List");
    parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, layout);
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, layout, false);
    parselabels::parselabellayout(testutil::editorLayout(), testutil::editorLayout().run,
                                  testutil::editorDocument().text().section('\r', 0, 0));
    QString ran;
    parselabels::printlabel(testutil::editorLayout(), nullptr, ran, -3, 0, 0);

    QTemporaryDir dir;
    const QString file = dir.filePath("none.csv");
    bool chooserSeen = false, stayedOpen = false;
    QStringList messagesAtOk;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *chooser = qobject_cast<Options *>(top);
            if (!chooser || !chooser->isVisible() || chooserSeen)
                continue;
            chooserSeen = true;
            QTableWidget *list = chooser->optsLst();
            list->setFocus(Qt::TabFocusReason);
            // Space unticks the row, Down goes on to the next one.
            for (int r = 0; r < list->rowCount(); ++r) {
                QTest::keyClick(list, Qt::Key_Space);
                QTest::keyClick(list, Qt::Key_Down);
            }
            QTest::mouseClick(chooser->OKBtn(), Qt::LeftButton, {}, QPoint(5, 5));
            messagesAtOk = rec.ui.messages();
            stayedOpen = chooser->isVisible();
            // The second field, Description, ticked again.
            QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Space);
            QTest::mouseClick(chooser->OKBtn(), Qt::LeftButton, {}, QPoint(5, 5));
            return;
        }
        if (auto *save = mainwin::instance().findChild<QFileDialog *>("exportSaveDialog"); save && save->isVisible())
            if (auto *name = save->findChild<QLineEdit *>("fileNameEdit")) {
                name->setText(file);
                QMetaObject::invokeMethod(save, "accept");
            }
    });
    driver.start(20);
    recordlist::exportCSV(",", app::pageNavigation());
    driver.stop();
    ASSERT_TRUE(chooserSeen);
    EXPECT_EQ(messagesAtOk, QStringList{"Select at least one field to export."});
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(testutil::readFile(file), QByteArray("\"Description\",\r\"Drill\",\r"));
}

// The listed records' values reach the export as they were stored, blanks
// at either end kept: a file imported and exported again comes back whole.
// The quotes an import stores doubled are written once inside the field.
TEST_F(Wired, TheListExportWritesEachValueAsStored)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_NO_FATAL_FAILURE(installItemList(templates));
    const struct {
        const char *what;
        QString stored;
        QByteArray exported;
    } cases[] = {
        {"blanks at both ends", "  padded  ", "\"  padded  \""},
        {"an id's leading zeros after a blank", " 007", "\" 007\""},
        {"a quote stored doubled", "12\"\" bit", "\"12\"\" bit\""},
        {"letters beyond ASCII", QString::fromUtf8("Stra\xc3\x9f" "e \xce\xa9"), "\"Stra\xc3\x9f" "e \xce\xa9\""},
        {"a line break inside", "one\ntwo", "\"one\ntwo\""},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        exec(init::dbNames.itemsbase, "DELETE FROM items");
        addItem("*****");
        addItem("0001", "IN", "1", "", c.stored);
        init::numitems = 1;
        datastore::gsearch.clear();
        testutil::editorDocument().source.lsqlstr = "SELECT itemfield0, itemfield1 FROM items";
        testutil::editorDocument().source.zOrderBy = " ORDER BY itemfield0";
        testutil::editorDocument().file.labellayoutname = "Item List";
        QString ran;
        parselabels::printlabel(testutil::editorLayout(), nullptr, ran, -3, 0, 0);
        const QString file = dir.filePath("list.csv");
        QFile::remove(file);
        apptest::ExportAnswers answers(file);
        recordlist::exportCSV(",", app::pageNavigation());
        answers.stop();
        const QByteArray text = testutil::readFile(file);
        EXPECT_TRUE(text.startsWith("\"0001\"," + c.exported + ",")) << text.toStdString();
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// The list exported onto a disk that takes no more (here a file size limit,
// which fails the write as a full disk does): the earlier export stays
// whole, and the message gives the system's reason, not Qt's "Writing
// canceled by application", which reads as if someone had cancelled it.
TEST_F(Wired, AListExportTheDiskCannotTakeKeepsTheEarlierFileAndSaysWhy)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_NO_FATAL_FAILURE(installItemList(templates));
    exec(init::dbNames.itemsbase, "DELETE FROM items");
    addItem("*****");
    // More than the limit below lets through; the limit itself leaves room
    // for the small files Qt writes meanwhile (the file dialog's lock file).
    const int count = 10;
    for (int n = 1; n <= count; ++n)
        addItem(QString::asprintf("%04d", n), "IN", "1", "", QStringLiteral("Cordless drill with two batteries and a case, number %1").arg(n));
    init::numitems = count;
    datastore::gsearch.clear();
    testutil::editorDocument().source.lsqlstr = "SELECT itemfield0, itemfield1, itemfield7 FROM items";
    testutil::editorDocument().source.zOrderBy = " ORDER BY itemfield0";
    testutil::editorDocument().file.labellayoutname = "Item List";
    QString ran;
    parselabels::printlabel(testutil::editorLayout(), nullptr, ran, -3, 0, 0);
    QTemporaryDir dir;
    const QString file = dir.filePath("list.csv");
    {
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // The limit holds from the moment the file is chosen to the end of the
    // export: the chooser and the dialog before it write as usual.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    bool limited = false;
    QTimer driver;
    bool replaceAsked = false;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *chooser = qobject_cast<Options *>(top); chooser && chooser->isVisible()) {
                QTest::mouseClick(chooser->OKBtn(), Qt::LeftButton, {}, QPoint(5, 5));
                return;
            }
        }
        if (auto *save = mainwin::instance().findChild<QFileDialog *>("exportSaveDialog"); save && save->isVisible() && !limited)
            if (auto *name = save->findChild<QLineEdit *>("fileNameEdit")) {
                name->setText(file);
                rlimit small = old;
                small.rlim_cur = 256;
                limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
                QMetaObject::invokeMethod(save, "accept", Qt::QueuedConnection);
            }
    });
    // The disk has room again from the message on: what the program does
    // after it (the item list shown again) is not part of the case.
    struct Lifting : ui::RecordingUi {
        std::function<void()> lift;
        void message(const QString &text, const QString &title) override
        {
            lift();
            ui::RecordingUi::message(text, title);
        }
    } lifting;
    lifting.lift = [&] { setrlimit(RLIMIT_FSIZE, &old); };
    ui::install(&lifting);
    driver.start(20);
    recordlist::exportCSV(",", app::pageNavigation());
    driver.stop();
    ui::install(&rec.ui);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    ASSERT_TRUE(limited);
    // The program's own question, answered Yes: the earlier file is replaced.
    for (const ui::RecordingUi::Event &e : lifting.events)
        replaceAsked = replaceAsked || (e.kind == "question" &&
                                        e.text == "The file \"list.csv\" already exists. Do you want to replace it?");
    EXPECT_TRUE(replaceAsked);
    EXPECT_EQ(testutil::readFile(file), QByteArray("earlier"));
    EXPECT_EQ(lifting.messages(), QStringList{"The export file \"list.csv\" could not be written: File too large"});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.csv"}) << "no temporary file left";
}

// The find field through the window's wiring: Return checks the text and
// the record count, then lists the hits on the data-on-demand list.
// The booking page's item look-up opens the record picker over the items;
// the row picked there lands in the item field, looked up.
TEST_F(Wired, TheItemLookUpButtonOpensThePickerAndTakesItsPick)
{
    addItem("B1", "IN", "1", "", "Drill one");
    // A main window built after the wiring, as the program's is.
    mainwin::main &w = freshWindow();
    w.Toplabel()->setText("Book Out");
    w.itemid()->clear();
    int listed = -1;
    QTimer::singleShot(0, [&] {
        pickers::ListWindow *p = pickers::ListWindow::current();
        if (!p)
            return;
        listed = p->ListBox1()->ListCountDOD();
        p->ListBox1()->setSelectedRows(true, {1});
        p->PushButton1()->push();
    });
    // The look-up button beside the item field, pressed.
    w.Canvas14()->push();
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(w.itemid()->text(), "B1");
    EXPECT_EQ(w.imposcre, 0);
    EXPECT_EQ(pickers::ListWindow::current(), nullptr);
}

// The welcome window the program shows, from start-up or from the main
// window's own timer, begins the label editor's layouts: its Create opens
// the new-layout wizard, its Open the layout library, each clicked.
TEST_F(Wired, TheWelcomeWindowsButtonsOpenTheEditorsWizardAndLibrary)
{
    mainwin::main &w = freshWindow();
    const int tagora = init::tagora;
    init::tagora = 1;
    init::prefsdictionary.Remove(QStringLiteral("startedg"));
    const struct {
        const char *opener;
        std::function<void()> show;
    } openers[] = {
        {"start-up", [] { app::startupparts()->wellcome(); }},
        {"the window's timer", [&w] { w.Timer3_Action(); }},
    };
    for (const auto &o : openers) {
        SCOPED_TRACE(o.opener);
        // Create: the wizard, modal, closed as soon as it shows.
        o.show();
        ASSERT_NE(wellcome::openWindow(), nullptr);
        bool wizard = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (LabelCreateNew1 *shown = LabelCreateNew1::current(); shown && shown->isVisible()) {
                watch.stop();
                wizard = true;
                shown->closeWindow();
            }
        });
        watch.start(10);
        QTest::mouseClick(wellcome::openWindow()->creaBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        watch.stop();
        EXPECT_TRUE(wizard);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Open: the library, over the layouts page.
        o.show();
        ASSERT_NE(wellcome::openWindow(), nullptr);
        QTest::mouseClick(wellcome::openWindow()->openBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(openLabel::isOpen());
        EXPECT_EQ(w.TabPanel1()->value(), 2);
        if (openLabel::isOpen())
            delete openLabel::current();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    init::tagora = tagora;
}

// The booking page's picker works for no label editor: with a layout open
// in the editor, its print-time fields filled, the item picked on the
// booking page by the user's clicks lands in the item field, and the
// editor's print-time fields and layout are as they were.
TEST_F(Wired, TheBookingPagesPickerLeavesTheEditorsPrintTimeFieldsAlone)
{
    addItem("B1", "IN", "1", "", "Drill one");
    mainwin::main &w = freshWindow();
    label::Document &edited = testutil::editorDocument();
    edited.file.labellayoutname = QStringLiteral("/somewhere/Shelf Label");
    edited.printFields.customFldLst = {{"Batch", "b0"}, {"Owner", "o1"}};
    w.Toplabel()->setText("Book Out");
    w.itemid()->clear();
    QStringList kept;
    QString cell;
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        pickers::ListWindow *p = pickers::ListWindow::current();
        if (!p || !p->isVisible() || p->ListBox1()->ListCountDOD() < 2)
            return;
        pick.stop();
        kept = p->OSFVals;
        mainwin::LB_DataOnDemand *rows = p->ListBox1();
        // The second row (rows are 22 pixels high).
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(30, 22 + 5));
        cell = rows->Cell(1, 0);
        QTest::mouseClick(p->PushButton1(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    pick.start(10);
    QTest::mouseClick(w.Canvas14(), Qt::LeftButton, {}, QPoint(5, 5));
    pick.stop();
    EXPECT_TRUE(kept.isEmpty()) << "no print-time fields of an editor: " << kept.join(",").toStdString();
    EXPECT_EQ(cell, "B1");
    EXPECT_EQ(w.itemid()->text(), "B1");
    EXPECT_EQ(pickers::ListWindow::current(), nullptr);
    EXPECT_EQ(edited.printFields.customFldLst, (QList<QStringList>{{"Batch", "b0"}, {"Owner", "o1"}}));
    EXPECT_EQ(edited.file.labellayoutname, "/somewhere/Shelf Label");
    edited.printFields.customFldLst.clear();
    edited.file.labellayoutname.clear();
}

// A print-time field row's pick, after the program's own wiring, lands in
// the print-time values the print reads.
TEST_F(Wired, APickForAPrintTimeFieldRowLandsInThePrintTimeValues)
{
    testutil::editorDocument().printFields.customFldLst = {{"Batch", "b0"}, {"Borrower", ""}};
    mainwin::main &w = mainwin::instance();
    w.imposcre = 2;
    w.impoind = 1;
    // The pick once the picker is up with its list.
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&pick] {
        pickers::ListWindow *p = pickers::ListWindow::current();
        if (!p || !p->isVisible() || p->ListBox1O()->ListCount() < 1)
            return;
        pick.stop();
        p->ListBox1O()->setListIndex(0);
        p->PushButton1()->push();
    });
    pick.start(10);
    // The look-up of the editor's print-time field row, as its list asks.
    editorpage::windowSide().lookUp(testutil::editorLayout(), 1, "halvxuser", "");
    EXPECT_EQ(pickers::ListWindow::current(), nullptr);
    EXPECT_EQ(testutil::editorDocument().printFields.customFldLst, (QList<QStringList>{{"Batch", "b0"}, {"Borrower", "U1"}}));
    testutil::editorDocument().printFields.customFldLst.clear();
    w.impoind = 0;
    w.imposcre = 0;
}

// "Add To Batch": the label count window reads the open picker's selected
// rows, the one off screen too, and adds each with the typed count.
TEST_F(Wired, TheLabelCountWindowAddsThePickersSelectedRowsToTheBatch)
{
    for (int i = 0; i < 60; ++i)
        addItem(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
    // The picker's item list shows the columns of "Item List", which the
    // personality puts into the label templates folder.
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    // An earlier test may have left its own copy there (a copy never overwrites).
    QFile::remove(QDir(templates).filePath("Item List"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(qgetenv("HX_SOURCE_DIR")) +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List",
                            QDir(templates).filePath("Item List")));
    pickers::ListWindow *p = pickers::ListWindow::instance(nullptr);
    p->datalist = "halvxitem";
    p->fill(QString());
    p->ListBox1()->setSelectedRows(true, {2, 58});
    p->ListBox1()->setScrollPositionDataRow(20);
    const int top = p->ListBox1()->ScrollPositionDataRow();
    mainwin::instance().globquant.clear();
    // The batch button's label count window, answered as a user answers it.
    QTimer answer;
    bool answered = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        Quantity *q = Quantity::openWindow();
        if (!q || !q->isVisible() || answered)
            return;
        answered = true;
        q->TextField1()->selectAll();
        QTest::keyClicks(q->TextField1(), "4");
        q->BevelButton1()->push();
    });
    answer.start(20);
    p->batchbutton()->push();
    answer.stop();
    EXPECT_TRUE(answered);
    EXPECT_EQ(mainwin::instance().globquant, "C01,4\rC57,4\r");
    // Read without scrolling: the list shows what it showed before.
    EXPECT_EQ(p->ListBox1()->ScrollPositionDataRow(), top);
    p->close();
}

TEST_F(Wired, ReturnInTheFindFieldChecksThenListsTheHits)
{
    auto *list = freshRecordList();
    ASSERT_NE(list, nullptr);
    mainwin::main &w = mainwin::instance();
    addItem("B1", "IN", "1", "", "Drill one");
    addItem("B2", "IN", "1", "", "Drill two");
    init::data3title = "location";
    const struct {
        int mode, records;
        QString text, message;
    } cases[] = {
        {10, 3, "   ", "Please enter something to search for"},
        {30, 0, "Drill", "Cannot search: No Locations on record"},
        {10, 3, "Drill", ""},
    };
    for (const auto &c : cases) {
        rec.ui.clear();
        w.findctrl = c.mode;
        init::numitems = init::numlocations = c.records;
        w.Search()->setText(c.text);
        QTest::keyClick(w.Search(), Qt::Key_Return);
        EXPECT_EQ(rec.ui.messages().join("\n"), c.message) << c.text.toStdString();
    }
    ASSERT_EQ(list->ListCountDOD(), 2);
    EXPECT_EQ(list->Cell(0, 0) + "," + list->Cell(1, 0), "B1,B2");
}

// Quotes, backslashes, codes and very long text in the find field are
// values: they find what holds them and change no statement.
TEST_F(Wired, FindTextIsAValueNeverPartOfTheStatement)
{
    auto *list = freshRecordList();
    ASSERT_NE(list, nullptr);
    mainwin::main &w = mainwin::instance();
    addItem("Q1", "IN", "1", "", "O'Brien\\ tools");
    addItem("Q2", "IN", "1", "", datastore::storedform("50% \"off\" <f3>"));
    addItem("Q3", "IN", "1", "", "plain");
    init::numitems = 4;
    const struct {
        QString text;
        QStringList ids;
    } cases[] = {
        {"O'Brien\\", {"Q1"}},
        {"% \"off\"", {"Q2"}},
        {"%<f3>", {}},
        {QString(10000, 'x') + "'", {}},
    };
    for (const auto &c : cases) {
        rec.ui.clear();
        list->Reset(0, 0, true);
        w.findctrl = 10;
        w.Search()->setText(c.text);
        QTest::keyClick(w.Search(), Qt::Key_Return);
        QStringList ids;
        for (int r = 0; r < list->ListCountDOD() && list->DataRowIsVisible(r); ++r)
            ids << list->Cell(r, 0);
        EXPECT_EQ(ids, c.ids) << c.text.left(20).toStdString();
        EXPECT_EQ(rec.ui.messages(), c.ids.isEmpty() ? QStringList{"Unable to find Item"} : QStringList{})
            << c.text.left(20).toStdString();
    }
}

// File > Print on the item page: the item's id handed to the layout
// CurrentItem/ItemLabel, which prints on the queue the preferences name,
// without the dialog, as the bytes that reach the printer show.
TEST_F(WiredPrinting, PrintingTheShownItemPrintsItsItemLabelOnTheNamedQueue)
{
    for (const char *tool : {"pdftotext", "pdftoppm", "zbarimg"})
        if (testutil::run(QString::fromLatin1(tool), {QStringLiteral("-v")}) < 0) {
            HX_MISSING(std::string(tool) + " (poppler-utils, zbar-tools)");
        }
    // The item label the program ships in its templates.
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    ASSERT_TRUE(QDir().mkpath(templates + "/CurrentItem"));
    const QByteArray shipped = testutil::readFile(qEnvironmentVariable("HX_SOURCE_DIR") +
                                                  "/share/HalvexPro/support/LabelTemplates/CurrentItem/ItemLabel");
    ASSERT_TRUE(shipped.startsWith("<Label"));
    ASSERT_TRUE(testutil::writeFile(templates + "/CurrentItem/ItemLabel", shipped));
    addItem("*****");
    addItem("0001", "IN", "1", "", "Cordless Drill");
    addItem("0002", "IN", "1", "", "Hand Saw");
    printOnTheRawQueue();
    setPref("labdigits", "10");
    setPref("labserialstart", "0001");
    mainwin::main &w = mainwin::instance();
    // File > Print on the item page, showing item 0001.
    w.TabPanel1()->setValue(4);
    w.Itemfield(0)->setText("0001");
    w.labstart(3)->setText("left over");
    parselabels::labelfolder() = "Popular Reports";
    app::menuparts()->printcurrentitem(0);
    EXPECT_EQ(w.labstart(2)->text(), "0001");
    EXPECT_EQ(w.labstart(3)->text(), "");
    EXPECT_EQ(parselabels::labelfolder(), "");
    // The label is opened apart: the editor's layout stays as it was.
    EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty()) << "opened in the editor's layout";
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    // The label of the shown item, and only of it: its name, and its id as
    // the bars a scanner reads (not only the line of text under them).
    const QByteArray job = queue.nextJob();
    const QByteArray text = pdfJobText(job, templates);
    EXPECT_TRUE(text.contains("Cordless Drill")) << text.toStdString();
    EXPECT_TRUE(text.contains("0001")) << text.toStdString();
    EXPECT_FALSE(text.contains("Hand Saw")) << text.toStdString();
    EXPECT_EQ(pdfJobCode128(job, templates), QStringList{"0001"});
}

// File > Print on the item page of an item label whose data file is gone,
// or is no CSV file: the run says nothing was printed, and nothing reaches
// the queue (the job opens only with a page to print, not one blank sheet).
TEST_F(WiredPrinting, PrintingTheShownItemWithoutItsDataFileSendsNothing)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates + "/CurrentItem"));
    const QString txt = QDir(templates).filePath("rows.txt");
    ASSERT_TRUE(testutil::writeFile(txt, "a,b\r\n"));
    const struct {
        QString source, told;
    } cases[] = {
        {QDir(templates).filePath("gone.csv"), "The data file \"gone.csv\" cannot be found; nothing was printed."},
        {txt, "The data file \"rows.txt\" is not a .csv file; nothing was printed."},
    };
    addItem("0001", "IN", "1", "", "Cordless Drill");
    printOnTheRawQueue();
    mainwin::main &w = mainwin::instance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        ASSERT_TRUE(testutil::writeFile(templates + "/CurrentItem/ItemLabel",
                                        "<Label|T=10|L=10|A=1|D=1|W=60|H=30||" + c.source.toUtf8() +
                                            "|PW=210|PH=297|False|>\r<Vers=0>\r<Title=ItemLabel>\r<Header=0>\r"
                                            "</Header>\r<Text|X=2|Y=2|W=56|H=6|Data=~CSV Column Item 1~|Font=Arial|"
                                            "Size=10|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
        w.TabPanel1()->setValue(4);
        w.Itemfield(0)->setText("0001");
        rec.ui.clear();
        app::menuparts()->printcurrentitem(0);
        EXPECT_EQ(rec.ui.messages(), QStringList{c.told});
        const QByteArray job = queue.nextJob(3000);
        EXPECT_TRUE(job.isEmpty()) << "a job reached the queue: " << job.size() << " bytes";
    }
}

// The details pages' "Print" buttons: each offers the layouts of its record
// group (none for an empty group, which prints nothing and stays the
// current group), and the layout chosen prints for the record shown, on the
// queue the preferences name, as the bytes that reach the printer show.
TEST_F(WiredPrinting, TheDetailsPagesPrintMenusPrintTheChosenLayoutForTheRecordShown)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    const QString shipped = testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/";
    for (const char *group : {"CurrentItem", "CurrentUser", "CurrentLocation"})
        ASSERT_TRUE(QDir().mkpath(templates + "/" + group));
    addItem("*****");
    addItem("0001", "IN", "1", "", "Cordless Drill");
    addItem("0002", "IN", "1", "", "Hand Saw");
    addUser("U2", "Bob", "Ray");
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L1', 'Store Room'), "
                                    "('L2', 'Workshop')"));
    printOnTheRawQueue();
    mainwin::main &w = mainwin::instance();
    auto pressOffering = [&w](int member, const QString &row) {
        QStringList offered;
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(row, &offered));
        ButtonBox *button = w.Box4(member);
        EXPECT_NE(button, nullptr);
        if (button) {
            QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
        }
        return offered;
    };

    // The support folder starts from the bundled copy, which ships a label
    // for each group. An empty group: no rows, nothing printed, the group
    // current.
    for (const char *file : {"CurrentItem/ItemLabel", "CurrentUser/UserLabel", "CurrentLocation/LocationLabel",
                             "CurrentUser/ItemLabel", "CurrentLocation/ItemLabel"})
        QFile::remove(templates + "/" + file);
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    w.TabPanel1()->setValue(6);
    w.Toplabel()->setText(init::data3title + " Details");
    w.Userfield(75)->setText("L1");
    parselabels::labelfolder() = "Popular Reports";
    EXPECT_EQ(pressOffering(9, "\x01none"), QStringList{});
    EXPECT_EQ(w.navlistchoice, 63);
    EXPECT_EQ(parselabels::labelfolder(), "CurrentLocation");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    for (const char *file : {"CurrentItem/ItemLabel", "CurrentUser/UserLabel", "CurrentLocation/LocationLabel"})
        ASSERT_TRUE(QFile::copy(shipped + file, templates + "/" + file)) << file;
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    const struct {
        int page, member;
        QString title;
        QLineEdit *field;
        QString id, group, layout, shown, other;
    } cases[] = {
        {4, 14, init::data1title + " Details", w.Itemfield(0), "0001", "CurrentItem", "ItemLabel", "Cordless Drill",
         "0002"},
        {5, 11, init::data2title + " Details", w.Userfield(0), "U2", "CurrentUser", "UserLabel", "U2", "U1"},
        {6, 9, init::data3title + " Details", w.Userfield(75), "L2", "CurrentLocation", "LocationLabel", "Workshop",
         "Store Room"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout.toStdString());
        rec.ui.clear();
        w.TabPanel1()->setValue(c.page);
        w.Toplabel()->setText(c.title);
        ASSERT_NE(c.field, nullptr);
        c.field->setText(c.id);
        EXPECT_EQ(pressOffering(c.member, c.layout), QStringList{c.layout});
        EXPECT_EQ(parselabels::labelfolder(), c.group);
        EXPECT_EQ(w.labstart(2)->text(), c.id.trimmed());
        // The layout is opened apart: the editor's layout stays as it was.
        EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty()) << "opened in the editor's layout";
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        const QByteArray text = pdfJobText(queue.nextJob(), templates);
        EXPECT_TRUE(text.contains(c.shown.toUtf8())) << text.toStdString();
        EXPECT_TRUE(text.contains(c.id.trimmed().toUtf8())) << text.toStdString();
        EXPECT_FALSE(text.contains(c.other.toUtf8())) << text.toStdString();
    }

    // A new record typed on the page and not stored yet is stored first and
    // prints as shown.
    rec.ui.clear();
    w.TabPanel1()->setValue(4);
    w.Toplabel()->setText(init::data1title + " Details");
    w.Itemfield(0)->setText("0003");
    w.Itemfield(1)->setText("Drill Press");
    // The date boxes empty, as a new item's page holds them: their design
    // texts ("20", "34") are no dates, which the commit refuses.
    for (int n : {20, 34})
        w.Itemfield(n)->clear();
    w.newrec = 1;
    EXPECT_EQ(pressOffering(14, "ItemLabel"), QStringList{"ItemLabel"});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_TRUE(pdfJobText(queue.nextJob(), templates).contains("Drill Press"));

    // A layout gone from its folder since the index was read: said, and
    // nothing printed (not the layout loaded before it).
    ASSERT_TRUE(QFile::remove(templates + "/CurrentUser/UserLabel"));
    rec.ui.clear();
    w.TabPanel1()->setValue(5);
    w.Toplabel()->setText(init::data2title + " Details");
    EXPECT_EQ(pressOffering(11, "UserLabel"), QStringList{"UserLabel"});
    EXPECT_EQ(rec.ui.messages(), QStringList{"The layout \"UserLabel\" cannot be found."});
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());

    // With Alt held the layout is made ready for the thermal printer
    // instead: its window opens with the label's size, nothing is printed.
    {
        testutil::HeldKeys alt(true);
        w.TabPanel1()->setValue(4);
        w.Toplabel()->setText(init::data1title + " Details");
        w.Itemfield(0)->setText("0002");
        EXPECT_EQ(pressOffering(14, "ItemLabel"), QStringList{"ItemLabel"});
    }
    ASSERT_TRUE(thermalwin::ThermalWin::exists());
    EXPECT_EQ(ThermalPrinter::setting("width1"), "60");
    EXPECT_EQ(ThermalPrinter::setting("FeedLength"), "30");
    // The window prints the layout the print opened for it, with the id.
    const parselabels::OpenLayout *printed = thermalwin::ThermalWin::instance().printedLayout();
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->doc.printFields.customFldLst.value(0).value(1), "0002");
    EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty()) << "opened in the editor's layout";
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());
    thermalwin::ThermalWin::instance().close();
}

// A user's label printed from the user page's Print menu with the fine
// code: what the user owes on their loans, each fined by its own due date;
// the unit of a stock item lent to another user later is that user's.
TEST_F(WiredPrinting, AUsersLabelShowsWhatTheUsersLoansOwe)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    ASSERT_TRUE(QDir().mkpath(templates + "/CurrentUser"));
    ASSERT_TRUE(testutil::writeFile(templates + "/CurrentUser/UserLabel",
                                    "<Label|T=0|L=0|A=1|D=1|W=80|H=25|SELECT * FROM users WHERE userfield0 = "
                                    "'%<userfield0>'|halvxusers|PW=80|PH=25|False|>\r<Vers=0>\r<Title=UserLabel>\r"
                                    "<Header=0>\r</Header>\r<Text|X=1|Y=1|W=75|H=8|Data=[userfield0]^ owes ^%/F%|"
                                    "Font=Arial|Size=10|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    setPref("defaultprinter", "hxraw");
    setPref("hideprintdialog", true);
    setPref("fineamount", "1.25");
    setPref("fineperiod", "1");
    // A (U1's, due 1 March) and a stock item S: a unit lent to U1 due
    // 5 March, one to U2 due 20 March; the clock stands on 10 March.
    addUser("U2", "Bob", "Day");
    addItem("S", "OUT", "1", "U2");
    exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-20' WHERE itemfield0 = 'S'");
    addLoan("S", "U1", 1, "2026-03-05");
    addLoan("S", "U2", 1, "2026-03-20");
    mainwin::main &w = mainwin::instance();
    const struct {
        const char *user, *printed;
    } cases[] = {{"U1", "U1 owes 17.5"}, {"U2", "U2 owes 0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        rec.ui.clear();
        w.TabPanel1()->setValue(5);
        w.Toplabel()->setText(init::data2title + " Details");
        datastore::dbitemgoto(QString::fromLatin1(c.user), "users", 0);
        QStringList offered;
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText("UserLabel", &offered));
            QTest::mousePress(w.Box4(11), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(w.Box4(11), Qt::LeftButton, {}, QPoint(5, 5));
        }
        ASSERT_TRUE(offered.contains("UserLabel")) << offered.join('|').toStdString();
        const QByteArray label = queue.nextJob();
        ASSERT_TRUE(label.startsWith("%PDF")) << label.left(40).toStdString() << rec.ui.messages().join("\n").toStdString();
        const QString pdf = QDir(templates).filePath("owes.pdf");
        ASSERT_TRUE(testutil::writeFile(pdf, label));
        QByteArray text;
        ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0) << "pdftotext could not read the label";
        EXPECT_EQ(QString::fromUtf8(text).simplified(), QLatin1String(c.printed));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    }
}

// The thermal printer window opened for the item shown (the page's "Print"
// with Alt held, or the print key) stays open over the page, where the user
// may go on typing: its Print prints the record as the page then shows it,
// stored first, not as it was stored when the window opened. The label of
// an item stored with the typed description is the one the window must send.
TEST_F(WiredPrinting, TheThermalWindowPrintsTheShownRecordAsTypedSinceItOpened)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    ASSERT_TRUE(QDir().mkpath(templates + "/CurrentItem"));
    // The print key prints the group's "ItemLabel": both names hold the
    // description alone.
    for (const char *name : {"Name Only", "ItemLabel"})
        ASSERT_TRUE(testutil::writeFile(templates + "/CurrentItem/" + name,
                                        "<Label|T=0|L=0|A=1|D=1|W=60|H=20|SELECT * FROM items WHERE itemfield0 = "
                                        "'%<itemfield0>'|halvxitems|PW=60|PH=20|False|>\r<Vers=0>\r<Title=Name>\r"
                                        "<Header=0>\r</Header>\r<Text|X=2|Y=2|W=56|H=8|Data=[itemfield1]|Font=Arial|"
                                        "Size=12|Style=Bold|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    addItem("*****");
    addItem("0001", "IN", "1", "", "Drill");
    addItem("0002", "IN", "1", "", "Drill Blue");
    mainwin::main &w = mainwin::instance();
    const struct {
        const char *opener;
        std::function<void()> open;
    } cases[] = {
        {"the page's Print with Alt held",
         [&w] {
             testutil::HeldKeys alt(true);
             QStringList offered;
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Name Only", &offered));
             QTest::mousePress(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseRelease(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
             EXPECT_TRUE(offered.contains("Name Only")) << offered.join('|').toStdString();
         }},
        {"the print key", [] { app::startupparts()->printHotKey(0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opener);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = 'Drill' WHERE itemfield0 = '0001'"));
        rec.ui.clear();
        // The item shown, the window opened, the text typed into the
        // description box, then the window's Print.
        auto thermalLabel = [&](const QString &id, const QString &typed) {
            datastore::dbitemgoto(id, "items", 0);
            w.TabPanel1()->setValue(4);
            w.Toplabel()->setText(init::data1title + " Details");
            c.open();
            EXPECT_TRUE(thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible());
            if (!typed.isEmpty()) {
                w.Itemfield(1)->setFocus();
                QTest::keyClick(w.Itemfield(1), Qt::Key_End);
                QTest::keyClicks(w.Itemfield(1), typed);
            }
            printOnTheThermalWindow();
            return queue.nextJob();
        };
        const QByteArray stored = thermalLabel("0002", QString());
        ASSERT_TRUE(stored.contains("^XA")) << stored.left(200).toStdString();
        const QByteArray typed = thermalLabel("0001", " Blue");
        EXPECT_TRUE(typed == stored) << "the label printed is not the description shown";
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = '0001'"),
                  QStringList{"Drill Blue"});
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        if (thermalwin::ThermalWin::exists())
            thermalwin::ThermalWin::instance().close();
    }
}

// A record's own label for the thermal printer takes the record's id as
// its first print-time value; a layout that reads that value as a date
// ("%df2%") would print the seconds of 1 January 1904 for an id that is no
// date in the user's order ("12/31/2026" where the day comes first). Each
// way such a label reaches the thermal window from a details page (its
// Print menu with Alt held, the print key) has that window's Print name the
// field and send nothing; an id that is a date prints.
TEST_F(WiredPrinting, ARecordsThermalLabelWithNoDateInItsDateFieldIsRefusedOnEveryRoute)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    ASSERT_TRUE(QDir().mkpath(templates + "/CurrentItem"));
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const char *name : {"Due Label", "ItemLabel"})
        ASSERT_TRUE(testutil::writeFile(
            templates + "/CurrentItem/" + name,
            "<Label|T=0|L=0|A=1|D=1|W=60|H=20|SELECT * FROM items WHERE itemfield0 = '%<itemfield0>'|halvxitems|"
            "PW=60|PH=20|Due^^^7|>\r<Vers=0>\r<Title=Due>\r<Header=0>\r</Header>\r<Text|X=2|Y=2|W=56|H=8|"
            "Data=[itemfield1]^\" \"^%df2%|Font=Arial|Size=12|Style=Bold|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    addItem("*****");
    addItem("12/31/2026", "IN", "1", "", "Drill");
    addItem("31.12.2026", "IN", "1", "", "Saw");
    mainwin::main &w = mainwin::instance();
    const struct {
        const char *route;
        std::function<void()> open;
    } routes[] = {
        {"the page's Print menu with Alt held",
         [&w] {
             testutil::HeldKeys alt(true);
             QStringList offered;
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Due Label", &offered));
             QTest::mousePress(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseRelease(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
             EXPECT_TRUE(offered.contains("Due Label")) << offered.join('|').toStdString();
         }},
        {"the print key", [] { app::startupparts()->printHotKey(0); }},
    };
    const QString said = "This print-time field takes a date, such as " +
                         QStringLiteral("31.12.%1").arg(label::now().date().year()) +
                         ". \"12/31/2026\" is not a date.";
    for (const auto &r : routes) {
        for (const char *id : {"12/31/2026", "31.12.2026"}) {
            const bool dated = QLatin1String(id) == QLatin1String("31.12.2026");
            SCOPED_TRACE(std::string(r.route) + ", item " + id);
            datastore::dbitemgoto(QString::fromLatin1(id), "items", 0);
            w.TabPanel1()->setValue(4);
            w.Toplabel()->setText(init::data1title + " Details");
            rec.ui.clear();
            r.open();
            ASSERT_TRUE(thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible());
            printOnTheThermalWindow();
            const QByteArray job = queue.nextJob(dated ? 15000 : 1500);
            if (dated) {
                EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
                EXPECT_TRUE(job.contains("^XA")) << job.left(60).toStdString();
            } else {
                EXPECT_EQ(rec.ui.messages(), QStringList{said});
                EXPECT_TRUE(job.isEmpty()) << "a label was sent for no date: " << job.left(60).toStdString();
                EXPECT_TRUE(thermalwin::ThermalWin::instance().isVisible()) << "the window closed as if it printed";
            }
            if (thermalwin::ThermalWin::exists())
                thermalwin::ThermalWin::instance().close();
        }
    }
}

// The item page's location arrow, a location picked in its picker, twice
// (the item moved each time), then the page's "Print" > ItemLabel: one
// label of the shown item, on one page, however many locations were
// picked. The picks moved the item; they were no records to print.
TEST_F(WiredPrinting, LocationsPickedOnTheItemPageLeaveItsNextLabelOneLabel)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    ASSERT_TRUE(QDir().mkpath(templates + "/CurrentItem"));
    QFile::remove(templates + "/CurrentItem/ItemLabel");
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/LabelTemplates/CurrentItem/ItemLabel",
                            templates + "/CurrentItem/ItemLabel"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    addItem("*****");
    addItem("0001", "IN", "1", "", "Cordless Drill");
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L1', 'Store Room'), "
                                    "('L2', 'Workshop')"));
    printOnTheRawQueue();
    mainwin::main &w = mainwin::instance();
    w.globquant.clear();
    datastore::dbitemgoto("0001", "items", 0);
    w.TabPanel1()->setValue(4);
    w.Toplabel()->setText(init::data1title + " Details");
    ASSERT_EQ(w.Itemfield(0)->text(), "0001");
    auto *arrow = w.findChild<QWidget *>("PopupArrow2");
    ASSERT_NE(arrow, nullptr);
    // The arrow clicked, the location's row chosen in the picker and OK
    // pushed, as a user does.
    auto pickLocation = [&](const QString &id) {
        QString picked;
        QTimer pick;
        int ticks = 0;
        QObject::connect(&pick, &QTimer::timeout, [&] {
            pickers::ListWindow *p = pickers::ListWindow::current();
            if (++ticks > 500 && p) { // five seconds: the picker never listed the locations
                pick.stop();
                picked = "not listed";
                p->close();
                return;
            }
            if (!p || !p->isVisible())
                return;
            kinds::Listbox *plain = p->ListBox1O();
            mainwin::LB_DataOnDemand *list = p->ListBox1();
            const int listed = p->oldStyle() ? plain->ListCount() : list->ListCountDOD();
            if (listed < 2)
                return;
            pick.stop();
            for (int r = 0; r < listed; ++r)
                if ((p->oldStyle() ? plain->Cell(r, 0) : list->Cell(r, 0)) == id) {
                    if (p->oldStyle())
                        plain->selectRow(r);
                    else
                        list->setSelectedRows(true, {r});
                    picked = id;
                }
            p->PushButton1()->push();
            if (pickers::ListWindow::current() == p) { // it refused the pick
                picked = "refused: " + rec.ui.messages().join(' ');
                p->close();
            }
        });
        pick.start(10);
        QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(3, 3));
        pick.stop();
        return picked;
    };
    for (const char *id : {"L1", "L2"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(pickLocation(id), id);
        EXPECT_EQ(w.Itemfield(35)->text(), id);
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield35 FROM items WHERE itemfield0 = '0001'"),
                  QStringList{id});
    }
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT locid FROM loclist WHERE itemid = '0001' ORDER BY rowid"),
              (QStringList{"L1", "L2"}));

    rec.ui.clear();
    {
        QStringList offered;
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("ItemLabel", &offered));
        ASSERT_NE(w.Box4(14), nullptr);
        QTest::mousePress(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(offered, QStringList{"ItemLabel"});
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
    const QString pdf = QDir(templates).filePath("picked.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, job));
    QByteArray info;
    ASSERT_EQ(testutil::run("pdfinfo", {pdf}, &info), 0);
    EXPECT_TRUE(info.contains("\nPages:           1\n")) << info.toStdString();
    EXPECT_EQ(pdfJobCode128(job, templates), QStringList{"0001"});
    EXPECT_TRUE(w.globquant.isEmpty()) << w.globquant.toStdString();
}

// Two items picked on the booking page through its item look-up, then the
// item page's "Print" > ItemLabel: the shown item's one label, not one
// label per item picked for the booking.
TEST_F(WiredPrinting, ItemsPickedForABookingLeaveTheItemPagesPrintMenuOneLabel)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    installItemList(templates);
    ASSERT_TRUE(QDir().mkpath(templates + "/CurrentItem"));
    QFile::remove(templates + "/CurrentItem/ItemLabel");
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/LabelTemplates/CurrentItem/ItemLabel",
                            templates + "/CurrentItem/ItemLabel"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    addItem("*****");
    addItem("B1");
    addItem("B2");
    init::numusers = 1;
    init::numitems = 3;
    printOnTheRawQueue();
    mainwin::main &w = mainwin::instance();
    while (w.TabPanel1()->count() < 8)
        w.TabPanel1()->addWidget(new QWidget);
    // The main menu's "Book In/Out".
    w.TabPanel1()->setValue(0);
    mainwin::dobuttons(0);
    ASSERT_EQ(w.TabPanel1()->value(), 1);
    // Both rows clicked in the picker, then its OK, as the user does.
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        pickers::ListWindow *p = pickers::ListWindow::current();
        if (!p || !p->isVisible() || p->ListBox1()->ListCountDOD() < 3)
            return;
        pick.stop();
        // A's row first, then B1's and B2's.
        QWidget *rows = p->ListBox1()->viewport();
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(30, 22 + 5));
        QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 44 + 5));
        QTest::mouseClick(p->PushButton1(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    pick.start(10);
    QTest::mouseClick(w.Canvas14(), Qt::LeftButton, {}, QPoint(5, 5));
    pick.stop();
    ASSERT_EQ(w.itemid()->text(), "B1,B2");
    ASSERT_EQ(w.globquant, "B1,*\rB2,*\r");

    w.TabPanel1()->setValue(4);
    w.Toplabel()->setText(init::data1title + " Details");
    datastore::dbitemgoto("B1", "items", 0);
    ASSERT_EQ(w.Itemfield(0)->text(), "B1");
    rec.ui.clear();
    {
        QStringList offered;
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("ItemLabel", &offered));
        QTest::mousePress(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(offered, QStringList{"ItemLabel"});
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
    const QString pdf = QDir(templates).filePath("picked.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, job));
    QByteArray info;
    ASSERT_EQ(testutil::run("pdfinfo", {pdf}, &info), 0);
    EXPECT_TRUE(info.contains("\nPages:           1\n")) << info.toStdString();
    EXPECT_EQ(pdfJobCode128(job, templates), QStringList{"B1"});

    // The same menu with Alt held, then the thermal window's Print: one
    // label, the one the shown item prints with nothing picked.
    auto thermalLabel = [&] {
        {
            testutil::HeldKeys alt(true);
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText("ItemLabel"));
            QTest::mousePress(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
        }
        EXPECT_TRUE(thermalwin::ThermalWin::exists());
        if (!thermalwin::ThermalWin::exists())
            return QByteArray();
        printOnTheThermalWindow();
        thermalwin::ThermalWin::instance().close();
        return queue.nextJob();
    };
    const QByteArray zpl = thermalLabel();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(zpl.count("^XGR:"), 1) << zpl.left(400).toStdString();
    // The picks still wait for the label editor's print.
    EXPECT_EQ(w.globquant, "B1,*\rB2,*\r");
    w.globquant.clear();
    const QByteArray alone = thermalLabel();
    ASSERT_EQ(alone.count("^XGR:"), 1) << alone.left(400).toStdString();
    EXPECT_TRUE(zpl == alone) << "not the shown item's label";
}

// The item page's "iLookup" offers the look-up of the item shown and of
// every new item; with no lookup service set up ("lookupbase" empty, as
// delivered) both say the connection is missing.
TEST_F(Wired, TheILookupMenuOffersItsRowsAndWithoutAServiceSaysSo)
{
    mainwin::main &w = mainwin::instance();
    w.TabPanel1()->setValue(4);
    w.Itemfield(0)->setText("9780141036144");
    for (const QString row : {"Lookup this item on the internet", "Lookup all new items on the internet"}) {
        rec.ui.clear();
        QStringList offered;
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(row, &offered));
            QTest::mousePress(w.Box4(15), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(w.Box4(15), Qt::LeftButton, {}, QPoint(5, 5));
        }
        EXPECT_EQ(offered, (QStringList{"Lookup this item on the internet", "Lookup all new items on the internet"}));
        EXPECT_EQ(w.navlistchoice, 62);
        EXPECT_EQ(rec.ui.messages(), QStringList{"Invalid Internet Connection, please check your connection"});
    }
    // The look-up of all new items starts from the main menu page.
    EXPECT_EQ(w.TabPanel1()->value(), 0);
}

// A "Popular Reports" layout chosen from the items menu runs as a list on
// the record list page; chosen from the main menu page's "Popular" it opens
// on the label editor page. Either way it is the current layout of the
// current group "Popular Reports".
TEST_F(Wired, APopularReportListsOnTheRecordListOrOpensInTheEditor)
{
    ASSERT_TRUE(testutil::writeTemplate(
        "Popular Reports", "Items In",
        testutil::listLayout("SELECT * FROM items WHERE itemfield7 = 'IN'", "", "Items In",
                             {"Items In", "Asset Number", "Description"},
                             {testutil::listColumn("[itemfield0]"), testutil::listColumn("[itemfield1]", 30, 60)})));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    addItem("P1", "IN", "1", "", "Ladder");
    addItem("P2", "IN", "1", "", "Saw");
    mainwin::main &w = mainwin::instance();
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w.ListBox1());
    ASSERT_NE(list, nullptr);
    list->resize(967, 424);
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    const QString path = QDir(group).absolutePath() + "/Items In";

    // The items menu's submenu: the list run.
    w.TabPanel1()->setValue(0);
    {
        uicommon::ScopedMenuChooser chooser([](QMenu *menu, const QPoint &) -> QAction * {
            for (QAction *a : menu->actions())
                if (a->menu() && a->menu()->title() == "Popular Reports")
                    for (QAction *r : a->menu()->actions())
                        if (uicommon::menuRowText(r) == "Items In")
                            return r;
            return nullptr;
        });
        QTest::mousePress(w.Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w.Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_EQ(w.TabPanel1()->value(), 3);
    EXPECT_EQ(parselabels::labelfolder(), "Popular Reports");
    EXPECT_EQ(listrun::recordListLayout().doc.file.labellayoutname, path);
    QStringList ids;
    for (int r = 0; r < list->ListCountDOD(); ++r)
        ids << list->Cell(r, 0);
    EXPECT_EQ(ids, (QStringList{"P1", "P2"}));
    EXPECT_EQ(w.countfiel()->text(), "2 Listed");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    // The main menu page's "Popular": opened on the label editor page.
    w.TabPanel1()->setValue(0);
    testutil::editorDocument().file.labellayoutname.clear();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Items In"));
        QTest::mousePress(w.Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w.Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_EQ(w.TabPanel1()->value(), 2);
    EXPECT_EQ(parselabels::labelfolder(), "Popular Reports");
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, path);
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(w.marginc()->value(), 1);
    EXPECT_EQ(w.csvCount, -1);
    testutil::editorLayout().records.dataSet.reset();
    testutil::editorLayout().records.globd.reset();
}

// The "Item List" layout over ten items and the numbering record: ten
// listed and counted, with or without a search that matches the numbering
// record, on the record list and in another list (which leaves the record
// list's count alone).
TEST_F(Wired, TheItemListListsAndCountsTenItemsWithOrWithoutASearch)
{
    exec(init::dbNames.itemsbase, "DELETE FROM items");
    for (int i = 1; i <= 5; ++i)
        addItem(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
    addItem("*****");
    for (int i = 6; i <= 10; ++i)
        addItem(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
    const QString layout = QString::fromUtf8(qgetenv("HX_SOURCE_DIR")) +
                           "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List";
    parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, layout);
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, layout, false);
    parselabels::parselabellayout(testutil::editorLayout(), testutil::editorLayout().run,
                                  testutil::editorDocument().text().section('\r', 0, 0));
    mainwin::main &w = freshWindow();
    auto *main = dynamic_cast<mainwin::LB_DataOnDemand *>(w.ListBox1());
    ASSERT_NE(main, nullptr);
    kinds::Listbox other;
    for (const QString &search : {QString(), QStringLiteral("SELECT * FROM items WHERE itemfield0 LIKE '%'")}) {
        datastore::gsearch = search;
        w.countfiel()->setText(QString());
        QString ran;
        parselabels::templist() = main;
        parselabels::printlabel(testutil::editorLayout(), nullptr, ran, -3, 0, 0);
        EXPECT_EQ(main->ListCountDOD(), 10) << search.toStdString();
        EXPECT_EQ(w.countfiel()->text(), "10 Listed") << search.toStdString();

        w.countfiel()->setText("kept");
        parselabels::templist() = &other;
        parselabels::printlabel(testutil::editorLayout(), nullptr, ran, -3, 0, 0);
        EXPECT_EQ(other.rowCount(), 10) << search.toStdString();
        EXPECT_EQ(w.countfiel()->text(), "kept") << search.toStdString();
        EXPECT_EQ(main->ListCountDOD(), 10) << search.toStdString();
    }
    datastore::gsearch.clear();
    parselabels::templist() = nullptr;
}

TEST_F(Wired, AUserShownListsTheItemsTheUserHolds)
{
    setPref("userdefault", "1");
    datastore::dbitemgoto("U1", "users", 0);
    kinds::Listbox *list = mainwin::instance().ListBox4();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->Cell(0, 2), "A");
}

TEST_F(Wired, LeavingAPageSavesTheEditedRecord)
{
    mainwin::main &w = mainwin::instance();
    while (w.TabPanel1()->count() < 8)
        w.TabPanel1()->addWidget(new QWidget);
    datastore::dbitemgoto("U1", "users", 0);
    w.TabPanel1()->setValue(5);
    w.Userfield(2)->setText("Anne");
    w.update = 1;

    App::menuCommand("NavigationGotoMainMenu");
    EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = 'U1'"), "Anne");
    EXPECT_EQ(w.update, 0);
}

// The ready-made reports as shipped, over A (out, due 1 March: overdue on
// 10 March), B (out, due 20 March) and C (in): the opening page and "List
// Overdue Items" list A alone, "Show Out Items" (page command 111) A and B.
TEST_F(Wired, TheOverdueReportOpeningPageRunsTheReadyMadeReport)
{
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    // The report as a personality puts it in place (over the bundled copy).
    ASSERT_TRUE(testutil::installBundled("Popular Reports",
                                         "Personalities/Default/English/DefaultLists/Show Overdue Items"));
    // The out-items report as the bundled support folder brings it, with the
    // same overdue report beside it.
    const QString bundled = testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/Popular Reports/";
    ASSERT_TRUE(testutil::installBundled("Popular Reports", "LabelTemplates/Popular Reports/Show Out Items"));
    EXPECT_EQ(testutil::readFile(bundled + "Show Overdue Items"),
              testutil::readFile(QDir(group).filePath("Show Overdue Items")));
    addItem("B", "OUT", "1", "U1");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-20' WHERE itemfield0 = 'B'"));
    addItem("C", "IN", "1", "");
    testutil::setClock([] { return bookingtest::kNow; });
    mainwin::LB_DataOnDemand *list = freshRecordList();
    ASSERT_NE(list, nullptr);
    mainwin::main &w = mainwin::instance();
    while (w.TabPanel1()->count() < 8)
        w.TabPanel1()->addWidget(new QWidget);
    w.TabPanel1()->setValue(0);
    parselabels::labelfolder().clear();
    testutil::editorDocument().file.labellayoutname.clear();
    setPref("openingscreen", 1);
    auto listed = [list] {
        QStringList ids;
        for (int r = 0; r < list->ListCountDOD(); ++r)
            ids << list->Cell(r, 0);
        return ids;
    };

    // The page title names the list shown, not the page left (a title
    // left from the user page read "User Details" over the overdue items).
    w.Toplabel()->setText("Main Menu");
    app::startupparts()->openingPage();
    EXPECT_EQ(w.TabPanel1()->value(), 3);
    EXPECT_EQ(w.Toplabel()->text(), "Overdue Items");
    EXPECT_EQ(parselabels::labelfolder(), "Popular Reports");
    EXPECT_EQ(listrun::recordListLayout().doc.file.labellayoutname, QDir(group).absolutePath() + "/Show Overdue Items");
    EXPECT_EQ(listed(), QStringList{"A"});

    // The menu's "List Overdue Items", from the start page.
    w.TabPanel1()->setValue(0);
    list->Reset(0, 0, true);
    w.Toplabel()->setText("User Details");
    App::menuCommand("NavigationListOverdueItems");
    EXPECT_EQ(w.TabPanel1()->value(), 3);
    EXPECT_EQ(w.Toplabel()->text(), "Overdue Items");
    EXPECT_EQ(listed(), QStringList{"A"});
    EXPECT_EQ(w.countfiel()->text(), "1 Listed");

    w.TabPanel1()->setValue(0);
    rec.ui.clear();
    w.Toplabel()->setText("User Details");
    app::menuparts()->dobuttons(111);
    EXPECT_EQ(w.TabPanel1()->value(), 3);
    EXPECT_EQ(w.Toplabel()->text(), "Items Out");
    EXPECT_EQ(listed(), QStringList({"A", "B"}));
    EXPECT_EQ(listrun::recordListLayout().doc.file.labellayoutname, QDir(group).absolutePath() + "/Show Out Items");
    EXPECT_EQ(w.countfiel()->text(), "2 Listed");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();

    // A and B back in: each report lists nothing, and its count line says
    // no number left from the listing before it.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'IN', itemfield12 = '' WHERE itemfield0 IN ('A', 'B')"));
    const std::pair<const char *, std::function<void()>> reports[] = {
        {"Show Out Items", [] { app::menuparts()->dobuttons(111); }},
        {"List Overdue Items", [] { App::menuCommand("NavigationListOverdueItems"); }},
    };
    for (const auto &[what, run] : reports) {
        SCOPED_TRACE(what);
        run();
        EXPECT_EQ(w.TabPanel1()->value(), 3);
        EXPECT_EQ(listed(), QStringList());
        EXPECT_EQ(w.countfiel()->text(), QString());
    }
    testutil::setClock({});
    testutil::editorLayout().records.dataSet.reset();
    testutil::editorLayout().records.globd.reset();
}

// A stock item lent to 450 users (a tray of calculators handed round an
// examination hall), listed by "Show Out Items" on the local files: each
// loan is a row, as with a few of them, not the item's one row under its
// latest holder once the loans pass a few hundred.
TEST_F(Wired, TheOutItemsListNamesEachOfManyLoans)
{
    ASSERT_TRUE(testutil::installBundled("Popular Reports", "LabelTemplates/Popular Reports/Show Out Items"));
    constexpr int kLoans = 450;
    addItem("S", "OUT", "50", "L449", "Calculator");
    for (int i = 0; i < kLoans; ++i)
        addLoan("S", QString("L%1").arg(i, 3, 10, QLatin1Char('0')), 1, "2026-03-20");
    mainwin::LB_DataOnDemand *list = freshRecordList();
    ASSERT_NE(list, nullptr);
    mainwin::main &w = mainwin::instance();
    while (w.TabPanel1()->count() < 8)
        w.TabPanel1()->addWidget(new QWidget);
    w.show();
    QApplication::setActiveWindow(&w);
    w.TabPanel1()->setValue(0);
    list->Reset(0, 0, true);
    app::menuparts()->dobuttons(111);
    EXPECT_EQ(w.TabPanel1()->value(), 3);
    // The count of a long list arrives after its first rows.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->ListCountDOD(), kLoans + 1);
    EXPECT_EQ(w.countfiel()->text(), QString("%1 Listed").arg(kLoans + 1));
    // The rows in view are the loans, each under its own holder.
    QStringList first;
    for (int r = 0; r < 3; ++r)
        first << list->Cell(r, 0) + "|" + list->Cell(r, 2);
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 3) << first.join(' ').toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

TEST_F(Wired, OpeningALayoutMakesItsObjectCurrentWithItsRecords)
{
    const QString folder = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath("Stock");
    ASSERT_TRUE(testutil::writeFile(path, "<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items|halvxitems|PW=50|PH=25|>\r"
                                          "<Header>\r</Header>\r<Text|X=1|Data=%itemfield0|>\r<Footer=0=>\r</Footer>\r"));
    addItem("B", "IN", "0", "");
    // Away from the record list page, whose list reads its rows itself.
    mainwin::instance().TabPanel1()->setValue(0);
    parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    const LabelManager::LayoutPtr l = LabelManager::CurrentLabelLayout(testutil::editorDocument());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->filepath, path);
    const int rows = testutil::sqlite3(databaseutils::localdbpath(init::dbNames.itemsbase), "SELECT COUNT(*) FROM items").trimmed().toInt();
    EXPECT_GE(rows, 2);
    EXPECT_EQ(l->recordCount, rows);
    ASSERT_TRUE(l->dataSet);
    EXPECT_EQ(l->dataSet->Count(), rows);
    ASSERT_TRUE(l->Section("Body"));
    EXPECT_EQ(l->Section("Body")->items.size(), 1u);
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// A list layout read through the program's wiring gives the record list its
// columns: each cell is the column's data text evaluated for the record.
TEST_F(Wired, AListLayoutsDataTextsFillTheRecordList)
{
    const QString path = QDir(datastore::GetLabelTemplatesFolder()).filePath("Item Columns");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(testutil::writeFile(path, "<Label|T=10|L=10|A=1|D=1|W=190|H=6|select * from items|halvxitems|PW=210|"
                                          "PH=297|False|>\r<Vers=0>\r<Title=Item Columns>\r<OSF|>\r"
                                          "<Headings=Items|Asset Number|Short Name|>\r<Body=6>\r"
                                          "<Text|X=0|Y=0|W=30|H=6|Data=[itemfield0]|>\r"
                                          "<Text|X=30|Y=0|W=50|H=6|Data=Id [itemfield0]^ mids([itemfield1],1,4)|>\r"
                                          "</Body>\r"));
    // A plain list box (as the picker's): the record list itself is the
    // data-on-demand list, which reads the selection's rows in windows.
    mainwin::instance();
    kinds::Listbox plain;
    parselabels::templist() = &plain;
    listrun::openLayout(testutil::editorLayout(), path);
    ASSERT_FALSE(testutil::editorDocument().text().isEmpty()) << "the layout was not read";
    datastore::gsearch = QStringLiteral("SELECT * FROM items WHERE itemfield0 = 'A'");
    QString query;
    parselabels::printlabel(testutil::editorLayout(), nullptr, query, -3, 0, 0);
    kinds::Listbox *list = &plain;
    ASSERT_EQ(list->rowCount(), 1);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Short Name");
    EXPECT_EQ(list->Cell(0, 0), "A");
    EXPECT_EQ(list->Cell(0, 1), "Id A Name");
    datastore::gsearch.clear();
    testutil::editorLayout().records.dataSet.reset();
    testutil::editorLayout().records.globd.reset();
}

// The thermal printer window through the program's wiring: Print Thermal on
// the layout page shows it within the main window, and it is what the
// thermal output reads its settings from.
TEST_F(Wired, PrintThermalShowsTheThermalPrinterWindowAsTheLiveSettings)
{
    mainwin::main &w = freshWindow();
    w.TabPanel1()->setValue(2); // the layout page
    // Without a layout there is nothing to print.
    testutil::editorDocument().file.labellayoutname.clear();
    App::_FilePrintToThermalPrinter_Action();
    EXPECT_EQ(rec.ui.lastMessage(), "You need to select a layout");
    EXPECT_FALSE(thermalwin::ThermalWin::exists());
    // A layout without data: one label, two across of 50.8 mm, 25.4 mm long.
    ASSERT_FALSE(openLayout("Two Across", "<Label|T=0|L=0|A=2|D=1|W=50.8|H=25.4|||PW=101.6|PH=25.4|False|>\r"
                                          "<Vers=0>\r<Title=Two Across>\r<Header=0>\r</Header>\r"
                                          "<Text|X=2|Y=2|W=40|H=8|Data=Fixed|Font=Arial|Size=12|Style=|Align=Left|>\r"
                                          "<Footer=0>\r</Footer>\r")
                     .isEmpty());
    App::_FilePrintToThermalPrinter_Action();
    ASSERT_TRUE(thermalwin::ThermalWin::exists());
    thermalwin::ThermalWin &t = thermalwin::ThermalWin::instance();
    EXPECT_EQ(t.windowTitle(), "Korvane Thermal Printing");
    EXPECT_EQ(t.parentWidget(), &w);
    EXPECT_EQ(w.therwinopen, 1);
    EXPECT_EQ(&ThermalPrinter::thermalWin(), static_cast<ThermalPrinter::LiveSettings *>(&t));
    EXPECT_EQ(ThermalPrinter::setting("labelnum(1)"), "1");
    EXPECT_EQ(ThermalPrinter::setting("width1"), "101.6");
    EXPECT_EQ(ThermalPrinter::setting("FeedLength"), "25.4");
    t.combo(QStringLiteral("make"))->setEditText(QStringLiteral("Zebra ZPL"));
    EXPECT_EQ(ThermalPrinter::setting("make"), "Zebra ZPL");
    t.close();
    EXPECT_EQ(w.therwinopen, 0);
    EXPECT_FALSE(thermalwin::ThermalWin::exists());
}

// "Edit Layout Settings" of the layouts menu through the program's wiring:
// "Paper Setup" shows the open layout within the main window, and its Save
// writes the form back to the layout's file.
TEST_F(Wired, EditLayoutSettingsShowsPaperSetupWhichSavesTheLayout)
{
    mainwin::main &w = freshWindow();
    w.TabPanel1()->setValue(2); // the layout page
    const QString layout = openLayout("Bin", "<Label|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Header>\r"
                                             "<Headings=||||||||||>\r</Header>\r<Footer=>\r</Footer>\r");
    ASSERT_FALSE(layout.isEmpty());
    labelsetup *s = openPaperSetup(w, "Bin");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parentWidget(), &w);
    EXPECT_EQ(s->EditField1()->text(), "Bin");
    s->field("lheight")->setText("30");
    s->single<ButtonBox>("PushButton1")->push();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(labelsetup::isOpen());
    // OK: a layout on the built-in data with no query prints serial numbers.
    EXPECT_TRUE(testutil::readFile(layout).startsWith("\xEF\xBB\xBF<Label=|T=0|L=0|A=1|D=1|W=50|H=30|,|halvxitems|"))
        << testutil::readFile(layout).toStdString();
}

// A page left empty takes the sum of its labels and margin when "Paper
// Setup" is left with OK, up to the widest page: the sum goes into the
// header as a plain number, which the layout engine reads back as the page
// the user set up. (A page typed smaller than that sum is refused.)
TEST_F(Wired, APageWidenedByPaperSetupIsReadBackAsWidened)
{
    mainwin::main &w = freshWindow();
    w.TabPanel1()->setValue(2); // the layout page
    const struct {
        const char *across, *width, *left, *page;
        const char *written;
        double engine; // the engine's page width, whole millimetres
    } cases[] = {
        {"3", "63.5", "7.25", "", "|PW=197.75|", 197},
        {"1", "5075", "5", "", "|PW=5080|", 5080},
        {"3", "63.5", "7.5", "210", "|PW=210|", 210},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.across) + " x " + c.width + " + " + c.left);
        const QString layout = openLayout("Bin", "<Label|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Header>\r"
                                                 "<Headings=||||||||||>\r</Header>\r<Footer=>\r</Footer>\r");
        ASSERT_FALSE(layout.isEmpty());
        labelsetup *s = openPaperSetup(w, "Bin");
        ASSERT_NE(s, nullptr);
        for (const auto &[name, typed] : {std::pair{"numacross", c.across}, std::pair{"lwidth", c.width},
                                          std::pair{"leftm", c.left}, std::pair{"pagew", c.page}}) {
            kinds::TextField *f = s->field(name);
            f->setFocus();
            f->selectAll();
            if (*typed)
                QTest::keyClicks(f, QString::fromLatin1(typed));
            else
                QTest::keyClick(f, Qt::Key_Backspace);
        }
        s->single<ButtonBox>("PushButton1")->push();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(labelsetup::isOpen()) << rec.ui.messages().join("\n").toStdString();
        const QByteArray header = testutil::readFile(layout).split('\r').value(0);
        EXPECT_TRUE(header.contains(c.written)) << header.toStdString();
        // OK opened the saved layout in the editor: its page as read back.
        EXPECT_EQ(testutil::editorDocument().pagewidth.mm.value, c.engine);
    }
}

// The thermal printer window keeps its own settings file: opening and
// closing it leaves the program's preferences, in memory and on disk, as
// they were.
TEST_F(Wired, TheThermalWindowLeavesTheProgramsPreferencesAlone)
{
    freshWindow().TabPanel1()->setValue(2);
    ASSERT_FALSE(openLayout("One", "<Label|T=0|L=0|A=1|D=1|W=50.8|H=25.4|||PW=50.8|PH=25.4|False|>\r"
                                   "<Vers=0>\r<Title=One>\r<Header=0>\r</Header>\r<Footer=0>\r</Footer>\r")
                     .isEmpty());
    setPref("hideprintdialog", true);
    const QDir prefsDir(init::prefolder);
    // The preference files but the thermal window's own, by name.
    auto preferenceFiles = [&prefsDir] {
        std::map<QString, QByteArray> files;
        for (const QString &f : prefsDir.entryList(QDir::Files))
            if (f != "ThermPrefs.prf")
                files[f] = testutil::readFile(prefsDir.filePath(f));
        return files;
    };
    const std::map<QString, QByteArray> before = preferenceFiles();
    App::_FilePrintToThermalPrinter_Action();
    ASSERT_TRUE(thermalwin::ThermalWin::exists());
    thermalwin::ThermalWin::instance().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(init::prefsdictionary.Lookup("hideprintdialog", false).toBool());
    EXPECT_TRUE(QFileInfo::exists(prefsDir.filePath("ThermPrefs.prf")));
    EXPECT_EQ(preferenceFiles(), before);
}

// The windows that stay open beside the main window, in front of it while
// the user works in them (the thermal printing window while the job is set
// up, the getting-started window from the start): Ctrl+Q typed there quits
// the program as it does from the main window (the thermal window's
// settings are kept by its close at the quit), instead of doing nothing
// until the user clicks the main window first.
TEST_F(Wired, QuitTypedInAWindowBesideTheMainWindowQuitsTheProgram)
{
    const struct {
        const char *window;
        std::function<QWidget *()> open;
    } windows[] = {
        {"thermal printing",
         []() -> QWidget * {
             App::_FilePrintToThermalPrinter_Action();
             return thermalwin::ThermalWin::exists() ? &thermalwin::ThermalWin::instance() : nullptr;
         }},
        {"getting started",
         []() -> QWidget * {
             App::_ViewQuickStart_Action();
             return started::openWindow();
         }},
    };
    QList<int> quits;
    testutil::onQuit([&quits](int code) { quits << code; });
    for (const auto &c : windows) {
        SCOPED_TRACE(c.window);
        quits.clear();
        init::quitcode = -1;
        mainwin::main &w = freshWindow();
        w.show();
        QApplication::setActiveWindow(&w);
        w.TabPanel1()->setValue(2);
        ASSERT_FALSE(openLayout("One", "<Label|T=0|L=0|A=1|D=1|W=50.8|H=25.4|||PW=50.8|PH=25.4|False|>\r"
                                       "<Vers=0>\r<Title=One>\r<Header=0>\r</Header>\r<Footer=0>\r</Footer>\r")
                         .isEmpty());
        QWidget *beside = c.open();
        ASSERT_TRUE(beside);
        ASSERT_TRUE(beside->isVisible());
        QApplication::setActiveWindow(beside);
        QWidget *typedIn = beside->focusWidget() ? beside->focusWidget() : beside;
        ASSERT_EQ(typedIn->window(), beside);
        QTest::keyClick(typedIn, Qt::Key_Q, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(quits, QList<int>{0});
        EXPECT_FALSE(mainwin::exists());
        if (thermalwin::ThermalWin::exists())
            thermalwin::ThermalWin::instance().close();
        if (started *guide = started::openWindow())
            guide->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // With the settings open over the main window the program waits for
    // them: Quit typed in the getting-started window beside them closes
    // nothing under the open settings.
    quits.clear();
    init::quitcode = -1;
    mainwin::main &w = freshWindow();
    w.show();
    QApplication::setActiveWindow(&w);
    App::_NavigationPreferences_Action();
    ASSERT_TRUE(settingsui::settings::isOpen());
    App::_ViewQuickStart_Action();
    started *guide = started::openWindow();
    ASSERT_TRUE(guide);
    QApplication::setActiveWindow(guide);
    QTest::keyClick(guide->focusWidget() ? guide->focusWidget() : guide, Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(quits.isEmpty());
    EXPECT_TRUE(mainwin::exists());
    EXPECT_TRUE(settingsui::settings::isOpen());
    guide->close();
    if (settingsui::settings::isOpen())
        QTest::mouseClick(settingsui::settings::instance()->Box2(0), Qt::LeftButton); // Cancel
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    init::quitcode = -1;
    testutil::onQuit(nullptr);
}

// File > "Add Label Printer" and the label-printer prompt open the real
// windows, modally, over the main window.
TEST_F(Wired, AddLabelPrinterAndThePromptOpenTheInstallationWindows)
{
    mainwin::main &w = freshWindow();
    QStringList shown;
    auto closeModal = [&shown] {
        QTimer::singleShot(200, [&shown] {
            QWidget *m = QApplication::activeModalWidget();
            ASSERT_NE(m, nullptr);
            shown << m->objectName() + QLatin1Char('|') + m->windowTitle();
            if (auto *p = qobject_cast<printerinstall::PrinterInstall *>(m)) {
                // Install: the prompt hides and the installation window opens.
                QTimer::singleShot(300, [&shown] {
                    QWidget *i = QApplication::activeModalWidget();
                    ASSERT_NE(i, nullptr);
                    shown << i->objectName() + QLatin1Char('|') + i->windowTitle();
                    static_cast<QDialog *>(i)->reject();
                });
                p->installBtn()->push();
            } else {
                static_cast<QDialog *>(m)->reject();
            }
        });
    };
    closeModal();
    EXPECT_TRUE(App::_FileAddLabelPrinter_Action());
    closeModal();
    printerinstall::showPrinterInstall(&w);
    EXPECT_EQ(shown, QStringList({"installPrinterWindow|Install Printer", "PrinterInstall|",
                                  "installPrinterWindow|Install Printer"}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    (void)w;

    // The files it reads ship in the build tree, for the label edition too
    // (whose default-files folder the resources do not hold).
    const int edition = init::tagora;
    for (int tagora : {0, 1}) {
        init::tagora = tagora;
        App::setBundleresources(QString());
        EXPECT_TRUE(QFileInfo(printerinstall::printersDBFile()).isFile())
            << tagora << ": " << printerinstall::printersDBFile().toStdString();
        EXPECT_TRUE(QFileInfo(printerinstall::templatePPDFile()).isFile())
            << printerinstall::templatePPDFile().toStdString();
    }
    init::tagora = edition;
    App::setBundleresources(QString());
}

// The layout page's commands through the program's wiring: "Export As CSV
// File" writes the layout's records through the save dialog, "View As List"
// lists them on the record list page; File > Print
// opens the print record selection window over them, a cancelled choice
// prints nothing and only the chosen records reach the printer.
TEST_F(WiredPrinting, LayoutPagePrintAsksForTheRecordsAndExportWritesThem)
{
    if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0) {
        HX_MISSING("pdftotext (poppler-utils)");
    }
    addStock();
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Stock Labels", kStockLabels));
    const QString layout = templates + "/Stock Labels";
    printOnTheRawQueue();
    mainwin::main &w = mainwin::instance();
    openOnPage(w, 2, layout); // the layout page

    // The modal windows as a user meets them.
    const QString exported = QDir(templates).filePath("stock.csv");
    enum { Cancel, PickBAndD } choice = Cancel;
    QStringList seen;
    ModalAnswers driver([&](QWidget *top) {
        if (auto *d = qobject_cast<QFileDialog *>(top)) {
            seen << "save: " + d->nameFilters().join(";");
            if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(exported);
            static_cast<QDialog *>(d)->done(QDialog::Accepted);
        } else if (auto *sel = qobject_cast<recordPrintSel *>(top)) {
            QStringList listed;
            for (int r = 0; r < sel->model()->rowCount(); ++r) {
                const QString id = sel->model()->index(r, 0).data().toString();
                listed << id;
                if (id == "B" || id == "D")
                    chooseRow(sel, r);
            }
            seen << "rows: " + listed.join(",");
            if (choice == Cancel)
                Q_EMIT sel->cancelBtn()->Action();
            else
                Q_EMIT sel->printBtn()->Action();
        }
    });

    app::menuparts()->doeditlayouts(3, QStringLiteral("Export As CSV File"));
    EXPECT_EQ(testutil::readFile(exported), QByteArray("A\rB\rC\rD\r"));
    // View As List: the layout's records on the record list page.
    app::menuparts()->doeditlayouts(3, QStringLiteral("View As List"));
    EXPECT_EQ(w.TabPanel1()->value(), 3);
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w.ListBox1());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ListCountDOD(), 4);
    EXPECT_EQ(list->Cell(3, 0), "D");
    w.TabPanel1()->setValue(2);

    App::_FilePrint_Action();
    choice = PickBAndD;
    App::_FilePrint_Action();
    // The choice does not outlive its print: the next export writes every record.
    QFile::remove(exported);
    app::menuparts()->doeditlayouts(3, QStringLiteral("Export As CSV File"));
    EXPECT_EQ(testutil::readFile(exported), QByteArray("A\rB\rC\rD\r"));
    driver.stop();
    EXPECT_EQ(seen, QStringList({"save: CSV File (*.csv)", "rows: A,B,C,D", "rows: A,B,C,D", "save: CSV File (*.csv)"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    // The first job to arrive is the chosen records' (the cancelled one sent none).
    const QByteArray text = pdfJobText(queue.nextJob(), templates);
    EXPECT_EQ(QString::fromUtf8(text).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts), QStringList({"B", "D"}));
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// "View As List" of a layout over a data file lists the file's rows; a
// click on a heading puts them in the order of words, not of their codes
// (which put "Zimmer" before "bach" and "Émile" last).
TEST_F(WiredPrinting, ADataFileListedSortsItsNamesAsWords)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    const QString data = QDir(templates).filePath("names.csv");
    ASSERT_TRUE(testutil::writeFile(data, "Zimmer,1\r\nbach,2\r\n\xc3\x89mile,3\r\nJos\xc3\xa9,4\r\n"));
    const QString layout = templates + "/Names List";
    ASSERT_TRUE(testutil::writeFile(layout, "<Label|T=10|L=10|A=1|D=4|W=150|H=30||~|PW=210|PH=297|False|>\r<Vers=0>\r"
                                            "<Title=Names List>\r<Header=0>\r</Header>\r"
                                            "<Text|X=2|Y=2|W=140|H=7|Data=~CSV Column Item 1~|Font=Arial|Size=10|"
                                            "Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    mainwin::main &w = mainwin::instance();
    rec.ui.realFiles = false;
    rec.ui.fileAnswers = {data};
    openOnPage(w, 2, layout);
    app::menuparts()->doeditlayouts(3, QStringLiteral("View As List"));
    ASSERT_EQ(w.TabPanel1()->value(), 3);
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w.ListBox1());
    ASSERT_NE(list, nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 3000));
    list->resize(967, 424);
    ASSERT_EQ(list->ListCountDOD(), 4);
    QHeaderView *header = list->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
    QStringList names;
    for (int r = 0; r < list->ListCountDOD(); ++r)
        names << list->Cell(r, 0);
    EXPECT_EQ(names, (QStringList{"bach", "Émile", "José", "Zimmer"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// "Export As CSV File" chosen from the layouts button writes a record's
// line breaks and letters as the record holds them: a text with a line
// break stays one quoted value in one row, its words still apart.
TEST_F(WiredPrinting, TheLayoutExportKeepsTheLineBreaksOfARecordsText)
{
    const struct {
        const char *id, *name, *field;
    } cases[] = {
        {"B", "line one\nline two", "\"line one\nline two\""},
        {"C", "one\r\ntwo", "\"one\ntwo\""},
        {"D", "Mac\rline", "\"Mac\nline\""},
        {"E", "Caf\u00e9, \u65e5\u672c \U0001F527", "\"Caf\u00e9, \u65e5\u672c \U0001F527\""},
    };
    QByteArray expected;
    for (const auto &c : cases) {
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield36) VALUES (?, ?, '')",
                         {QString::fromUtf8(c.id), QString::fromUtf8(c.name)}));
        expected += QByteArray(c.id) + "," + QByteArray(c.field) + "\r";
    }
    const QByteArray layoutText =
        "<Label|T=10|L=10|A=1|D=4|W=80|H=30|SELECT * FROM items WHERE itemfield0 <> 'A' ORDER BY itemfield0|"
        "halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Names>\r<Header=0>\r</Header>\r"
        "<Text|X=2|Y=2|W=20|H=8|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r"
        "<Text|X=22|Y=2|W=50|H=8|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r"
        "<Footer=0>\r</Footer>\r";
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Names", layoutText));
    mainwin::main &w = mainwin::instance();
    openOnPage(w, 2, templates + "/Names");
    // The page's caption names the open layout, as choosing it leaves it.
    w.StaticText22()->setText(QStringLiteral("Names"));
    const QString exported = QDir(templates).filePath("names.csv");
    ModalAnswers driver([&](QWidget *top) {
        if (auto *d = qobject_cast<QFileDialog *>(top)) {
            if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(exported);
            static_cast<QDialog *>(d)->done(QDialog::Accepted);
        }
    });
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Export As CSV File"));
        QTest::mouseClick(w.mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    driver.stop();
    EXPECT_EQ(testutil::readFile(exported), expected);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// What an export job has to say reaches the user as its box, after the
// questions the command asks first: a missing data file is told once the
// save dialog was answered; a file that is no layout is told without one.
TEST_F(WiredPrinting, TheLayoutPagesExportTellsTheJobsFaultInABox)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    const QString missing = QDir(templates).filePath("gone.csv");
    const QByteArray noData = "<Label|T=10|L=10|A=1|D=1|W=60|H=30||" + missing.toUtf8() +
                              "|PW=210|PH=297|False|>\r<Vers=0>\r<Title=No Data>\r<Header=0>\r</Header>\r"
                              "<Text|X=2|Y=2|W=56|H=6|Data=~CSV Column Item 1~|Font=Arial|Size=10|Style=|Align=Left|>\r"
                              "<Footer=0>\r</Footer>\r";
    ASSERT_TRUE(testutil::writeTemplate(QString(), "No Data", noData));
    mainwin::main &w = mainwin::instance();
    const QString exported = QDir(templates).filePath("nodata.csv");
    QStringList seen;
    ModalAnswers driver([&](QWidget *top) {
        if (auto *d = qobject_cast<QFileDialog *>(top)) {
            seen << "save";
            if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(exported);
            static_cast<QDialog *>(d)->done(QDialog::Accepted);
        }
    });
    openOnPage(w, 2, templates + "/No Data");
    rec.ui.clear();
    app::menuparts()->doeditlayouts(3, QStringLiteral("Export As CSV File"));
    EXPECT_EQ(seen, QStringList{"save"});
    // The box the export shows first is its job's fault (the record list
    // that shows the layout's records again after it says so once more).
    ASSERT_FALSE(rec.ui.messages().isEmpty());
    EXPECT_EQ(rec.ui.messages().first(), "The data file \"gone.csv\" cannot be found; nothing was printed.");
    EXPECT_FALSE(QFileInfo::exists(exported));
    EXPECT_FALSE(rec.ui.progressOpen);

    // A layout whose header is no label's: told at once, nothing asked.
    seen.clear();
    rec.ui.clear();
    testutil::editorDocument().setText(QStringLiteral("<Title=x>\r"));
    app::menuparts()->doeditlayouts(3, QStringLiteral("Export As CSV File"));
    driver.stop();
    EXPECT_TRUE(seen.isEmpty()) << seen.join(",").toStdString();
    EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromLatin1(parselabels::kInvalidLayout)});
    EXPECT_FALSE(QFileInfo::exists(exported));
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// A count or margin that leaves the sheet no place for a label (a count of
// none, fewer than none or not a number; a top or left margin that puts the
// first label wholly off the A4 paper) is refused when typed into "Paper
// Setup"; in a layout written elsewhere it is told when the layout is
// printed, and no job at all reaches the queue, not even one blank sheet;
// the label serial start stays where it was. A count of one, and a margin
// that keeps part of the label on the paper, print each record on a label
// of its own.
TEST_F(WiredPrinting, APaperSetupSheetWithNoLabelPlaceIsToldWhenPrinted)
{
    if (testutil::run(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}) < 0)
        HX_MISSING("pdfinfo (poppler-utils)");
    addStock();
    const QString templates = datastore::GetLabelTemplatesFolder();
    const QString counts = "The layout \"Stock Labels\" has no place for a label: its Number Across and Number Down "
                           "must be 1 or more; nothing was printed.";
    const QString offPaper = "The layout \"Stock Labels\" has no place for a label: its first label lies off its "
                             "paper (210 x 297 mm) and its margins must leave it on the page; nothing was printed.";
    const struct {
        const char *field, *typed, *written;
        const QString *told; // null: the four records print
        const char *refused; // the caption "Paper Setup" names when it refuses the value
    } cases[] = {
        {"numacross", "1", "|A=1|", nullptr, nullptr},
        {"numacross", "0", "|A=0|", &counts, "\"Number Across:\""},
        {"numacross", "-2", "|A=-2|", &counts, "\"Number Across:\""},
        {"numdown", "0", "|D=0|", &counts, "\"Number Down:\""},
        {"numdown", "x", "|D=x|", &counts, "\"Number Down:\""},
        {"topm", "-500", "|T=-500|", &offPaper, "\"Top Margin:\""},
        {"leftm", "-80", "|L=-80|", &offPaper, "\"Left Margin:\""},
        {"leftm", "-75", "|L=-75|", nullptr, "\"Left Margin:\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        mainwin::main &w = freshWindow();
        printOnTheRawQueue();
        setPref("labdigits", "4");
        setPref("labserialstart", "0007");
        datastore::gsearch.clear();
        w.TabPanel1()->setValue(2); // the layout page
        const QString layout = openLayout("Stock Labels", kStockLabels);
        ASSERT_FALSE(layout.isEmpty());
        labelsetup *s = openPaperSetup(w, "Stock Labels");
        ASSERT_NE(s, nullptr);
        kinds::TextField *count = s->field(c.field);
        count->setFocus();
        count->selectAll();
        QTest::keyClicks(count, QString::fromLatin1(c.typed));
        rec.ui.clear();
        s->single<ButtonBox>("PushButton1")->push();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.refused) {
            // Refused, naming the box; the form stays and writes nothing.
            // The same sheet in a layout written elsewhere is printed.
            ASSERT_TRUE(labelsetup::isOpen());
            ASSERT_EQ(rec.ui.messages().size(), 1);
            EXPECT_TRUE(rec.ui.messages()[0].startsWith(QLatin1String(c.refused))) << rec.ui.messages()[0].toStdString();
            EXPECT_EQ(testutil::readFile(layout), QByteArray(kStockLabels)) << "the layout was written";
            s->single<ButtonBox>("PushButton2")->push();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QByteArray stored(kStockLabels);
            const QByteArray key = QByteArray(c.written).left(QByteArray(c.written).indexOf('=') + 1);
            const qsizetype at = stored.indexOf(key);
            stored.replace(at, stored.indexOf('|', at + 1) - at + 1, c.written);
            ASSERT_FALSE(openLayout("Stock Labels", stored).isEmpty());
        }
        ASSERT_FALSE(labelsetup::isOpen()) << rec.ui.messages().join("\n").toStdString() << "|"
                                           << rec.ui.questions().join("\n").toStdString();
        ASSERT_TRUE(testutil::readFile(layout).split('\r').value(0).contains(c.written))
            << testutil::readFile(layout).split('\r').value(0).toStdString();

        // File > Print with every record chosen.
        ModalAnswers driver([&](QWidget *top) {
            if (auto *sel = qobject_cast<recordPrintSel *>(top)) {
                for (int r = 0; r < sel->model()->rowCount(); ++r)
                    chooseRow(sel, r);
                Q_EMIT sel->printBtn()->Action();
            }
        });
        rec.ui.clear();
        App::_FilePrint_Action();
        driver.stop();
        const QByteArray job = queue.nextJob(c.told ? 3000 : 20000);
        const QString serial = init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString();
        if (!c.told) {
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
            ASSERT_FALSE(job.isEmpty());
            QByteArray info;
            ASSERT_TRUE(testutil::writeFile(QDir(templates).filePath("sheet.pdf"), job));
            testutil::run("pdfinfo", {QDir(templates).filePath("sheet.pdf")}, &info);
            EXPECT_EQ(QRegularExpression("Pages:\\s*(\\d+)").match(QString::fromUtf8(info)).captured(1), "1");
            // Four records, four down (the labels 5 mm on the paper keep
            // their texts off it, but they have their place and print).
            if (c.field != std::string("leftm"))
                EXPECT_EQ(QString::fromUtf8(pdfJobText(job, templates)).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts),
                          QStringList({"A", "B", "C", "D"}));
            EXPECT_EQ(serial, "0008");
        } else {
            EXPECT_EQ(rec.ui.messages(), QStringList{*c.told});
            EXPECT_TRUE(job.isEmpty()) << "a job reached the queue: " << job.size() << " bytes";
            EXPECT_EQ(serial, "0007");
        }
    }
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// The item list the personality brings, printed from the label editor page
// with every record chosen: one A4 page listing the items in rows.
// The end of a multi-item transaction prints its documents with the
// layouts the program ships, through the real print run onto the captured
// queue: the receipt and the invoice list the transaction's own bookings,
// the address label names its user.
TEST_F(WiredPrinting, TheTransactionsDocumentsPrintFromTheShippedLayouts)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    const QString shipped = testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/";
    for (const char *name : {"Shipping Receipt", "Invoice", "Address Label", "Quotation"}) {
        QFile::remove(templates + "/" + name);
        ASSERT_TRUE(QFile::copy(shipped + name, templates + "/" + name)) << name;
    }
    addUser("U7", "Zoe", "Quill");
    exec(init::dbNames.userbase, "UPDATE users SET userfield5 = '12 Mill Lane', userfield6 = 'Ashby', userfield8 = 'AB1 2CD' WHERE userfield0 = 'U7'");
    for (const char *id : {"K1", "K2", "K9"})
        addItem(id);
    // An earlier transaction of the same user, which these documents leave out.
    ASSERT_TRUE(exec(init::dbNames.logbase,
                     "INSERT INTO log (date, time, seconds, itemid, userid, username, status, dispnum, units) "
                     "VALUES ('2026-02-01', '09:00', '0', 'K9', 'U7', 'Zoe', 'OUT', 'D-40', 1)"));
    setPref("multiitem", true);
    setPref("dispnumpre", "D-");
    setPref("dispnumbody", "41");
    mainwin::main &w = mainwin::instance();
    w.transactionid()->setText("Transaction ID: D-41");
    for (const char *id : {"K1", "K2"}) {
        page("U7", id);
        w.dueback()->setText("2026-03-17");
        ASSERT_TRUE(mainwin::dbbookout(0, "")) << id << " " << rec.ui.messages().join("\n").toStdString();
    }
    ASSERT_EQ(value(init::dbNames.logbase, "SELECT COUNT(*) FROM log WHERE dispnum = 'D-41'"), "2");
    rec.ui.clear();
    printOnTheRawQueue();
    setPref("receipt", true);
    setPref("PrintInvoice", true);
    setPref("PrintAddressNote", true);
    w.userid()->setText("U7");
    mainwin::multiitemmodeendbatch();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    const QByteArray receipt = pdfJobText(queue.nextJob(), templates);
    EXPECT_TRUE(receipt.contains("Shipping Receipt D-41")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("Customer U7")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("K1") && receipt.contains("K2")) << receipt.toStdString();
    EXPECT_FALSE(receipt.contains("K9")) << receipt.toStdString();
    const QByteArray invoice = pdfJobText(queue.nextJob(), templates);
    EXPECT_TRUE(invoice.contains("Invoice D-41")) << invoice.toStdString();
    EXPECT_TRUE(invoice.contains("K1") && invoice.contains("K2")) << invoice.toStdString();
    EXPECT_FALSE(invoice.contains("K9")) << invoice.toStdString();
    const QByteArray address = pdfJobText(queue.nextJob(), templates);
    for (const char *line : {"Zoe", "Quill", "12 Mill Lane", "Ashby", "AB1 2CD", "Transaction D-41"})
        EXPECT_TRUE(address.contains(line)) << line << " in " << address.toStdString();
    // The transaction is over: the next one has its own number.
    EXPECT_EQ(w.transactionid()->text(), "Transaction ID: D-42");
}

// A label layout fed by a workbook, opened on the layouts page as a user
// opens it: the file question answered with the workbook, its sheet picked
// in the worksheet chooser, every row printed. The workbook (xlsxwriter,
// as Excel writes one) keeps its sheets in files that are not in tab order,
// as a program that reorders sheets leaves them: "Stock" is listed first
// and its rows print, not those of the file numbered 1. Dates print as
// their cells show them, not as serial numbers, and a sum's value stored
// to 17 digits as Excel shows it (0.3, not 0.30000000000000004).
TEST_F(WiredPrinting, AWorkbookLayoutPrintsTheChosenSheetAsItsCellsShowIt)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    const QString book = QDir(templates).filePath("stock.xlsx");
    const char *script = R"(
import sys, datetime, zipfile, xlsxwriter
wb = xlsxwriter.Workbook(sys.argv[1])
notes = wb.add_worksheet("Notes")
notes.write("A1", "not this sheet"); notes.write("B1", "nor this"); notes.write("C1", 7)
ws = wb.add_worksheet("Stock")
day = wb.add_format({"num_format": "dd/mm/yyyy"})
moment = wb.add_format({"num_format": "d mmm yyyy h:mm AM/PM"})
ws.write("A1", "BK-1"); ws.write_datetime("B1", datetime.datetime(2024, 3, 1), day)
ws.write("A2", "BK-2"); ws.write_datetime("B2", datetime.datetime(2024, 12, 24, 18, 30), moment)
# Sums with the values Excel keeps for them, to the 17 digits it stores.
ws.write_formula("C1", "=0.1+0.2", None, 0.1 + 0.2); ws.write_formula("C2", "=1.1*3", None, 1.1 * 3)
wb.close()
# The tab order reversed in the workbook part, each sheet still naming its file.
z = zipfile.ZipFile(sys.argv[1])
parts = {n: z.read(n) for n in z.namelist()}
z.close()
text = parts["xl/workbook.xml"].decode()
a, b = text.index('<sheet name="Notes"'), text.index('<sheet name="Stock"')
first, second = text[a:b], text[b:text.index("/>", b) + 2]
parts["xl/workbook.xml"] = (text[:a] + second + first + text[b + len(second):]).encode()
z = zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED)
for n, data in parts.items():
    z.writestr(n, data)
z.close()
)";
    QByteArray err;
    ASSERT_EQ(testutil::run("/usr/bin/python3", {"-c", QString::fromUtf8(script), book}, nullptr, &err), 0)
        << err.toStdString() << " (python3-xlsxwriter)";
    const QString layout = templates + "/Workbook Labels";
    ASSERT_TRUE(testutil::writeFile(layout,
                                    "<Label|T=10|L=10|A=1|D=4|W=80|H=30||Excel|PW=210|PH=297|False|>\r<Vers=0>\r"
                                    "<Title=Workbook Labels>\r<Header=0>\r</Header>\r"
                                    "<Text|X=2|Y=2|W=70|H=7|Data=ExcelCell(A)|Font=Arial|Size=10|Style=|Align=Left|>\r"
                                    "#Next Item\r"
                                    "<Text|X=2|Y=10|W=70|H=7|Data=ExcelCell(B)|Font=Arial|Size=10|Style=|Align=Left|>\r"
                                    "#Next Item\r"
                                    "<Text|X=2|Y=18|W=70|H=7|Data=ExcelCell(C)|Font=Arial|Size=10|Style=|Align=Left|>\r"
                                    "<Footer=0>\r</Footer>\r"));
    printOnTheRawQueue();
    mainwin::main &w = mainwin::instance();
    rec.ui.realFiles = false;
    rec.ui.fileAnswers = {book};
    QStringList listed;
    ModalAnswers chooser([&](QWidget *top) {
        auto *sheets = qobject_cast<ExcelSelect *>(top);
        if (!sheets || !sheets->isVisible())
            return;
        QStringList names;
        for (int i = 0; i < sheets->PopupMenu1()->ListCount(); ++i)
            names << sheets->PopupMenu1()->List(i);
        listed << names.join(",");
        const int stock = sheets->PopupMenu1()->findText("Stock");
        sheets->PopupMenu1()->setListIndex(stock);
        Q_EMIT sheets->nextBtn()->Action();
    });
    openOnPage(w, 2, layout);
    chooser.stop();
    EXPECT_EQ(listed, QStringList{"Stock,Notes"});
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    printEveryRecordFromThePage(w);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QByteArray text = pdfJobText(queue.nextJob(), templates);
    EXPECT_EQ(QString::fromUtf8(text).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts),
              QStringList({"BK-1", "01/03/2024", "0.3", "BK-2", "24", "Dec", "2024", "6:30", "PM", "3.3"}))
        << text.toStdString();
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// A label layout fed by a tab-separated file as a spreadsheet saves one
// ("Text (Tab delimited)"): a value holding a comma, a quote or a line
// break is quoted there. Opened on the layouts page, the file question
// answered, every row printed, and printed again: each label shows its row's
// values whole, in their columns, both times.
TEST_F(WiredPrinting, ATabSeparatedFilePrintsItsQuotedValuesWholeEveryTime)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    const QString data = QDir(templates).filePath("stock.txt");
    ASSERT_TRUE(testutil::writeFile(data, "T1\t\"Smith, John\"\tx1\r\n"
                                          "T2\t\"5\"\" pipe\"\tx2\r\n"
                                          "T3\t\"two\r\nlines\"\tx3\r\n"
                                          "T4\tplain\tx4\r\n"));
    const QString layout = templates + "/Tab Labels";
    ASSERT_TRUE(testutil::writeFile(layout,
                                    "<Label|T=10|L=10|A=1|D=4|W=150|H=30||~|PW=210|PH=297|False|>\r<Vers=0>\r"
                                    "<Title=Tab Labels>\r<Header=0>\r</Header>\r"
                                    "<Text|X=2|Y=2|W=140|H=7|Data=\"(\"^~CSV Column Item 1~^\")\"|Font=Arial|Size=10|"
                                    "Style=|Align=Left|>\r#Next Item\r"
                                    "<Text|X=2|Y=10|W=140|H=12|Data=\"(\"^~CSV Column Item 2~^\")\"|Font=Arial|Size=10|"
                                    "Style=|Align=Left|>\r#Next Item\r"
                                    "<Text|X=2|Y=23|W=140|H=6|Data=\"(\"^~CSV Column Item 3~^\")\"|Font=Arial|Size=10|"
                                    "Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    printOnTheRawQueue();
    mainwin::main &w = mainwin::instance();
    rec.ui.realFiles = false;
    rec.ui.fileAnswers = {data};
    openOnPage(w, 2, layout);
    const QStringList want = {"(T1)", "(Smith,", "John)", "(x1)", "(T2)", "(5\"", "pipe)", "(x2)",
                              "(T3)", "(two",    "lines)", "(x3)", "(T4)", "(plain)", "(x4)"};
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        printEveryRecordFromThePage(w);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        const QByteArray text = pdfJobText(queue.nextJob(), templates);
        EXPECT_EQ(QString::fromUtf8(text).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts), want)
            << text.toStdString();
    }
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

TEST_F(WiredPrinting, TheShippedItemListPrintsItsRecordsOnOnePage)
{
    addStock();
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    const QString layout = templates + "/Item List";
    QFile::remove(layout);
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List",
                            layout));
    printOnTheRawQueue();
    mainwin::main &w = mainwin::instance();
    openOnPage(w, 8, layout);
    ASSERT_FALSE(testutil::editorDocument().items().isEmpty());
    testutil::editorLayout().run.datafaults.clear();
    printEveryRecordFromThePage(w);
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join('\n').toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QByteArray text = pdfJobText(queue.nextJob(), templates);
    for (const char *name : {"Name of B", "Name of C", "Name of D"})
        EXPECT_TRUE(text.contains(name)) << name << "\n" << text.toStdString();
    EXPECT_EQ(text.count('\f'), 1) << text.toStdString();
}

// The shipped "User List" printed from the layouts page: a long id, a long
// given name and a double-barrelled surname each print whole in their
// columns, as the text of the job that reached the printer shows (a value
// wider than its box is cut where the box ends).
TEST_F(WiredPrinting, TheShippedUserListPrintsLongNamesWhole)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    const QString layout = templates + "/User List";
    QFile::remove(layout);
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/User List",
                            layout));
    const struct {
        const char *id, *first, *sur;
    } users[] = {
        {"U000123", "Christopher", "Long-Surname-Hyphenated"},
        {"U000124", "Anna-Katharina", "Montgomery-Massingberd"},
    };
    for (const auto &u : users)
        addUser(u.id, u.first, u.sur);
    printOnTheRawQueue();
    mainwin::main &w = mainwin::instance();
    openOnPage(w, 8, layout);
    ASSERT_FALSE(testutil::editorDocument().items().isEmpty());
    printEveryRecordFromThePage(w);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QStringList words =
        QString::fromUtf8(pdfJobText(queue.nextJob(), templates)).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    for (const auto &u : users)
        for (const char *value : {u.id, u.first, u.sur})
            EXPECT_TRUE(words.contains(QString::fromUtf8(value))) << value << "\n" << words.join(' ').toStdString();
}

// The ready-made reports opened from the main menu's "Popular" and printed:
// an item's description as long as a maker's catalogue gives it prints
// whole in its column, beside the item's id, its holder and its due date
// (it was cut after some forty characters while the holder's column, which
// holds a user id, stood half empty).
TEST_F(WiredPrinting, TheReadyMadeReportsPrintLongDescriptionsWhole)
{
    const QStringList descriptions = {"Makita DHP482Z 18V LXT Combi Drill (Body Only)",
                                      "Bosch GSR 18V-55 Cordless Drill Driver Kit, 2x 2Ah"};
    addItem("TOOL-000123", "OUT", "0", "U1", descriptions[0]);
    addItem("TOOL-000124", "OUT", "0", "U1", descriptions[1]);
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-01'"));
    init::numitems = 3;
    for (const char *report : {"Show Overdue Items", "Show Out Items"})
        ASSERT_TRUE(testutil::installBundled("Popular Reports", QString("LabelTemplates/Popular Reports/") + report));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    printOnTheRawQueue();
    mainwin::main &w = mainwin::instance();
    for (const char *report : {"Show Overdue Items", "Show Out Items"}) {
        SCOPED_TRACE(report);
        w.TabPanel1()->setValue(0);
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(report));
            QTest::mousePress(w.Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(w.Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
        }
        printEveryRecordFromThePage(w);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QStringList lines =
            QString::fromUtf8(pdfJobText(queue.nextJob(), datastore::GetLabelTemplatesFolder())).split('\n');
        for (const QString &value : descriptions + QStringList{"TOOL-000123", "TOOL-000124", "2026-03-01"})
            EXPECT_TRUE(lines.contains(value)) << value.toStdString() << "\n" << lines.join('\n').toStdString();
    }
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// A quick report made in the report wizard (Create), printed from the
// label editor page with every record chosen: each row shows the record's
// values (not the column names), the footers number the pages from 1, and
// the layout lists offer the new report at once.
TEST_F(WiredPrinting, AQuickReportPrintsTheRecordsValuesOnNumberedPages)
{
    for (int i = 1; i <= 24; ++i)
        addItem(QStringLiteral("Q%1").arg(100 + i), "IN", "1", "", QStringLiteral("Lamp %1").arg(100 + i));
    mainwin::main &w = freshWindow();
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    startpages::openReportWizard();
    w.ListBox7()->DeleteAllRows();
    w.ListBox7()->AddRow(QStringList{"0", "Code"});
    w.ListBox7()->AddRow(QStringList{"1", "Name"});
    w.ListBox7()->AddRow(QStringList{"7", "Status"});
    w.reportedit(4)->setText("Lamp Report");
    w.BevelButton1(2)->push(); // Create
    const QString layout = QDir(datastore::GetLabelTemplatesFolder()).filePath("Lamp Report");
    ASSERT_TRUE(QFileInfo::exists(layout)) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(parselabels::layoutNames("Main").contains("Lamp Report")) << parselabels::layoutNames("Main").join(", ").toStdString();

    printOnTheRawQueue();
    openOnPage(w, 8, layout);
    printEveryRecordFromThePage(w);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QString text = QString::fromUtf8(pdfJobText(queue.nextJob(), datastore::GetLabelTemplatesFolder()));
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    EXPECT_FALSE(text.contains("itemfield")) << text.toStdString();
    EXPECT_TRUE(pages[0].contains(QRegularExpression("Q101\\s+Lamp 101\\s+IN"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QRegularExpression("Q124\\s+Lamp 124\\s+IN"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[0].contains("Page 1")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("Page 2")) << pages[1].toStdString();
    EXPECT_FALSE(text.contains("Page 0") || text.contains("Page 65535")) << text.toStdString();
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

} // namespace

namespace {

// The layout page's other print commands through the program's wiring:
// "Print To Thermal Printer" on a layout fed from data asks for the rows and
// puts their number into the thermal printer window; "Page SetUp" keeps the
// confirmed set-up for the page printer's jobs and a cancelled one changes
// nothing; "Print to Falconet 4" prints through the page printer and leaves
// no thermal state behind.
TEST_F(WiredPrinting, ThermalPrintCountsTheChosenRowsAndThePageSetUpIsKept)
{
    addStock();
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Stock Labels", kStockLabels));
    const QString stock = templates + "/Stock Labels";
    const QString plain = templates + "/Plain";
    ASSERT_TRUE(testutil::writeFile(plain, "<Label|T=10|L=10|A=1|D=1|W=80|H=30|||PW=210|PH=297|False|>\r<Vers=0>\r"
                                           "<Title=Plain>\r<Header=0>\r</Header>\r"
                                           "<Text|X=2|Y=2|W=70|H=8|Data=Plain|Font=Arial|Size=12|Style=|Align=Left|>\r"
                                           "<Footer=0>\r</Footer>\r"));
    openOnPage(freshWindow(), 2, stock); // the layout page

    enum { Landscape, Cancel } setUp = Landscape;
    QStringList seen;
    ModalAnswers driver([&](QWidget *top) {
        if (auto *sel = qobject_cast<recordPrintSel *>(top)) {
            // Every record but the first.
            for (int r = 1; r < sel->model()->rowCount(); ++r)
                chooseRow(sel, r);
            seen << QStringLiteral("rows %1").arg(sel->model()->rowCount());
            Q_EMIT sel->printBtn()->Action();
        } else if (auto *d = qobject_cast<QPageSetupDialog *>(top)) {
            seen << "page set-up";
            auto *landscape = d->findChild<QRadioButton *>(QStringLiteral("landscape"));
            if (setUp == Landscape && landscape) {
                landscape->click();
                d->accept();
            } else {
                d->reject();
            }
        }
    });

    app::menuparts()->doeditlayouts(32, QStringLiteral("Print To Thermal Printer"));
    ASSERT_TRUE(thermalwin::ThermalWin::exists());
    EXPECT_EQ(ThermalPrinter::setting("labelnum(1)"), "3");
    // The window's Print prints the rows chosen, one label each.
    {
        printOnTheThermalWindow();
        const QByteArray job = queue.nextJob();
        EXPECT_EQ(job.count("^PQ"), 3) << job.left(200).toStdString();
    }
    if (thermalwin::ThermalWin::exists())
        thermalwin::ThermalWin::instance().close();
    // The page prints go to the raw queue without their dialog.
    printOnTheRawQueue();

    parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, plain);
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, plain, false);
    app::menuparts()->doeditlayouts(32, QStringLiteral("Page SetUp"));
    const QString kept = printrun::printsettings;
    EXPECT_TRUE(kept.contains("orientation=1")) << kept.toStdString();
    setUp = Cancel;
    app::menuparts()->doeditlayouts(32, QStringLiteral("page setup"));
    EXPECT_EQ(printrun::printsettings, kept);
    app::menuparts()->doeditlayouts(32, QStringLiteral("Print"));
    app::menuparts()->doeditlayouts(32, QStringLiteral("Print to Falconet 4"));
    driver.stop();
    EXPECT_EQ(seen, QStringList({"rows 4", "page set-up", "page set-up"}));
    EXPECT_EQ(testutil::editorLayout().run.gthermal, 0);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    // Both jobs reach the queue (the orientation goes to the print system
    // as the job's option, not into the PDF's page boxes).
    for (int job = 0; job < 2; ++job) {
        const QByteArray bytes = queue.nextJob();
        EXPECT_TRUE(bytes.startsWith("%PDF")) << job << bytes.left(40).toStdString();
    }
    printrun::printsettings.clear();
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// The selection window's copies column on the thermal printer: "Use
// Column 2 For Repeats" over a layout whose second column (in the window and
// in its query) is the stock gives each chosen label that many copies, as
// it does on paper.
TEST_F(WiredPrinting, TheCopiesColumnGivesEachThermalLabelItsCount)
{
    addItem("B", "IN", "2");
    addItem("C", "IN", "3");
    addItem("D", "IN", "0");
    const QString layout = datastore::GetLabelTemplatesFolder() + "/Stock Count";
    ASSERT_TRUE(testutil::writeFile(layout, "<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT itemfield0, itemfield29 FROM "
                                            "items ORDER BY itemfield0|halvxitems|PW=50|PH=25|False|>\r<Vers=0>\r"
                                            "<Title=Stock Count>\r<Header=0>\r</Header>\r"
                                            "<Text|X=2|Y=2|W=40|H=8|Data=[itemfield0]|Font=Arial|Size=12|Style=|"
                                            "Align=Left|>\r<Text|X=2|Y=12|W=40|H=8|Data=[itemfield29]|Font=Arial|"
                                            "Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    openOnPage(freshWindow(), 2, layout);
    QStringList rows;
    bool answered = false;
    ModalAnswers driver([&](QWidget *top) {
        if (auto *sel = qobject_cast<recordPrintSel *>(top)) {
            // Once: a window still open after its Print is cancelled.
            if (std::exchange(answered, true)) {
                Q_EMIT sel->cancelBtn()->Action();
                return;
            }
            for (int r = 0; r < sel->model()->rowCount(); ++r) {
                rows << sel->model()->index(r, 0).data().toString();
                chooseRow(sel, r);
            }
            sel->colRepFld()->setFocus();
            QTest::keyClicks(sel->colRepFld(), "2");
            Q_EMIT sel->printBtn()->Action();
        }
    });
    app::menuparts()->doeditlayouts(32, QStringLiteral("Print To Thermal Printer"));
    driver.stop();
    ASSERT_TRUE(thermalwin::ThermalWin::exists())
        << rows.join(' ').toStdString() << " / " << rec.ui.messages().join("\n").toStdString();
    printOnTheThermalWindow();
    const QByteArray job = queue.nextJob();
    QStringList counts;
    for (const QRegularExpressionMatch &m : QRegularExpression("\\^PQ(\\d+)").globalMatch(QString::fromLatin1(job)))
        counts << m.captured(1);
    // A stock of 0 still prints its one label.
    EXPECT_EQ(rows, QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(counts, QStringList({"1", "2", "3", "1"})) << job.left(300).toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    if (thermalwin::ThermalWin::exists())
        thermalwin::ThermalWin::instance().close();
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// The selection window's copies column on paper, for a layout of every item
// field ("SELECT *", as the new-layout wizard writes it) whose body prints
// the code and the stock: the window lists those two, and "Use Column 2
// For Repeats" prints each label as many times as the stock the window shows
// in its second column, not as the query's second column (the name) says.
TEST_F(WiredPrinting, TheCopiesColumnIsTheWindowsColumnOnALayoutOfEveryField)
{
    addItem("B", "IN", "2");
    addItem("C", "IN", "3");
    addItem("D", "IN", "0");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = '4' WHERE itemfield0 = 'D'"));
    const QString templates = datastore::GetLabelTemplatesFolder();
    const QString layout = templates + "/Stock Tags";
    ASSERT_TRUE(testutil::writeFile(layout, "<Label|T=10|L=10|A=2|D=10|W=90|H=25|SELECT * FROM items ORDER BY "
                                            "itemfield0|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r"
                                            "<Title=Stock Tags>\r<Header=0>\r</Header>\r"
                                            "<Text|X=2|Y=2|W=40|H=8|Data=[itemfield0]|Font=Arial|Size=12|Style=|"
                                            "Align=Left|>\r<Text|X=2|Y=12|W=40|H=8|Data=[itemfield29]|Font=Arial|"
                                            "Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    printOnTheRawQueue();
    openOnPage(mainwin::instance(), 2, layout);
    QStringList shown;
    bool answered = false;
    ModalAnswers driver([&](QWidget *top) {
        if (auto *sel = qobject_cast<recordPrintSel *>(top)) {
            // Once: a window still open after its Print is cancelled.
            if (std::exchange(answered, true)) {
                Q_EMIT sel->cancelBtn()->Action();
                return;
            }
            for (int r = 0; r < sel->model()->rowCount(); ++r) {
                shown << sel->model()->index(r, 0).data().toString() + "=" + sel->model()->index(r, 1).data().toString();
                chooseRow(sel, r);
            }
            sel->colRepFld()->setFocus();
            QTest::keyClicks(sel->colRepFld(), "2");
            Q_EMIT sel->printBtn()->Action();
        }
    });
    App::_FilePrint_Action();
    driver.stop();
    EXPECT_EQ(shown, QStringList({"A=0", "B=2", "C=3", "D=0"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QString text = QString::fromUtf8(pdfJobText(queue.nextJob(), templates));
    QStringList labels;
    for (const QString &line : text.split('\n'))
        if (QStringList{"A", "B", "C", "D"}.contains(line.trimmed()))
            labels << line.trimmed();
    // A stock of 0 still prints its one label.
    EXPECT_EQ(labels, QStringList({"A", "B", "B", "C", "C", "C", "D"})) << text.toStdString();
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// A label row with no label across, sent to the thermal printer from the
// layout page, is told as the page printer tells it, before the window's
// label sizes are looked at: no job reaches the queue and the label serial
// start stays where it was.
TEST_F(WiredPrinting, AThermalRowWithNoLabelAcrossIsToldAndSendsNothing)
{
    const QString none = datastore::GetLabelTemplatesFolder() + "/None Across";
    ASSERT_TRUE(testutil::writeFile(none, "<Label|T=10|L=10|A=0|D=1|W=80|H=30|||PW=210|PH=297|False|>\r<Vers=0>\r"
                                          "<Title=None Across>\r<Header=0>\r</Header>\r"
                                          "<Text|X=2|Y=2|W=70|H=8|Data=Plain|Font=Arial|Size=12|Style=|Align=Left|>\r"
                                          "<Footer=0>\r</Footer>\r"));
    openOnPage(freshWindow(), 2, none);
    setPref("labdigits", "4");
    setPref("labserialstart", "0007");
    rec.ui.clear();
    app::menuparts()->doeditlayouts(32, QStringLiteral("Print To Thermal Printer"));
    ASSERT_TRUE(thermalwin::ThermalWin::exists());
    printOnTheThermalWindow();
    EXPECT_EQ(rec.ui.messages(), QStringList{"The layout \"None Across\" has no place for a label: its Number Across "
                                             "and Number Down must be 1 or more; nothing was printed."});
    const QByteArray job = queue.nextJob(3000);
    EXPECT_TRUE(job.isEmpty()) << job.left(200).toStdString();
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), "0007");
    if (thermalwin::ThermalWin::exists())
        thermalwin::ThermalWin::instance().close();
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}


// The label editor page's data-editor button opens the field-data editor
// over the main window on the page's data text; OK stores it in the
// element, the layout saved and printed carries it in its barcode. With the
// serial caption the same button opens the serial-number window, whose OK
// puts the serial text in the page's data-text area.
TEST_F(WiredPrinting, TheDataEditorButtonEditsTheSelectedElementsData)
{
    mainwin::main &w = freshWindow();
    w.TabPanel1()->setValue(2);
    const QString layout = openLayout(
        "Tagged", "<Label|T=10|L=10|A=1|D=1|W=80|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|False|>\r"
                  "<Vers=0>\r<Title=Tagged>\r<Header=0>\r</Header>\r"
                  "<Barcode|X=2|Y=2|W=70|H=20|Data=[itemfield0]|Type=Code 128|HR=0|>\r<Footer=0>\r</Footer>\r");
    ASSERT_FALSE(layout.isEmpty());
    int line = -1;
    for (int i = 0; i < testutil::editorDocument().itemCount(); ++i)
        if (testutil::editorDocument().item(i).startsWith("<Barcode"))
            line = i;
    ASSERT_GE(line, 0);
    editorpage::pageEditor().selecteditem = editorpage::pageEditor().cfield = line;
    editorpage::pageEditor().itype = 1;
    w.lblFldDat()->setPlainText("\"Tag \"&[Item.Description]");
    mainwin::recordCommandButton(37);
    fieldDataEdit *editor = fieldDataEdit::openInstance();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->parentWidget(), &w);
    EXPECT_EQ(editor->syntaxTxt()->toPlainText(), "\"Tag \"&[Item.Description]");
    editor->button("okBtn")->push();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fieldDataEdit::openInstance(), nullptr);
    EXPECT_TRUE(testutil::editorDocument().item(line).contains("|Data=\"Tag \"^[itemfield1]|")) << testutil::editorDocument().item(line).toStdString();

    ASSERT_TRUE(testutil::writeFile(layout, parselabels::layoutFileBytes(testutil::editorDocument())));
    EXPECT_TRUE(testutil::readFile(layout).contains("|Data=\"Tag \"^[itemfield1]|Type=Code 128|"));
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, layout, false);
    const QString pdf = QDir(init::prefolder).filePath("tagged.pdf");
    QString error;
    ASSERT_TRUE(printrun::printCurrentLayout(testutil::editorLayout(), pdf, QString(), 0, &error))
        << error.toStdString();
    EXPECT_EQ(pdfJobCode128(testutil::readFile(pdf), init::prefolder), QStringList{"Tag Name of A"});

    const QString S(QChar(0xA7));
    w.lblFldDat()->setPlainText(S + "0.0.0.0.0.0" + S);
    w.Box4(37)->setText("Show Serial Numbers Editor");
    editorpage::pageEditor().cfield = editorpage::pageEditor().selecteditem = line;
    mainwin::recordCommandButton(37);
    serialData *serial = serialData::openInstance();
    ASSERT_TRUE(serial);
    EXPECT_EQ(serial->parentWidget(), &w);
    serial->okBtn()->push();
    EXPECT_EQ(w.lblFldDat()->toPlainText(), S + "0.1.0.1.1.2" + S);
    // The page stores what the window left there.
    EXPECT_TRUE(testutil::editorDocument().item(line).contains("|Data=" + S + "0.1.0.1.1.2" + S + "|"))
        << testutil::editorDocument().item(line).toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(serialData::openInstance(), nullptr);
}

// The print-time fields end to end: the inspector's list shows a layout's
// three fields with their defaults; a value typed into the first row, a
// choice in the second and, in the third, an item picked in the record
// picker the row's magnifier opens; the page's "Print" prints all three on
// the queue.
TEST_F(WiredPrinting, PrintTimeValuesTypedChosenAndPickedReachThePrint)
{
    addStock();
    mainwin::main &w = freshWindow();
    w.TabPanel1()->setValue(2);
    w.resize(1280, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 3000));
    const QString layout = openLayout(
        "Fields", "<Label|T=10|L=10|A=1|D=1|W=80|H=40|||PW=210|PH=297|Batch^^^b0|Colour^P^A~B~C^A|"
                  "Item^halvxitem~select * from items^itemfield1^|>\r<Header>\r</Header>\r"
                  "<Text|X=2|Y=2|W=70|H=8|Data=\"Batch \"^%f2%|Font=Arial|Size=12|Style=|Align=Left|>\r"
                  "<Text|X=2|Y=12|W=70|H=8|Data=\"Colour \"^%f3%|Font=Arial|Size=12|Style=|Align=Left|>\r"
                  "<Text|X=2|Y=22|W=70|H=8|Data=\"Item \"^%f4%|Font=Arial|Size=12|Style=|Align=Left|>\r"
                  "<Footer=0>\r</Footer>\r");
    ASSERT_FALSE(layout.isEmpty());
    auto *shell = qobject_cast<sidebar::SidebarContainer *>(w.LabelEditorSidebar());
    ASSERT_TRUE(shell);
    sidebar::PrintTimeList *list = shell->customFldLst();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->ListCount(), 3);
    const QList<QStringList> &rows = testutil::editorDocument().printFields.customFldLst;
    auto values = [&] {
        QStringList v;
        for (int r = 0; r < list->ListCount(); ++r)
            v << list->Cell(r, 0) + '=' + list->Cell(r, 1);
        return v.join(',');
    };
    EXPECT_EQ(values(), "Batch=b0,Colour=A,Item=");
    auto click = [list](int row, int column, bool atRightEdge = false) {
        const QRect cell = list->visualRect(list->model()->index(row, column));
        const QPoint at = atRightEdge ? QPoint(cell.right() - 8, cell.center().y()) : cell.center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    // Typed into the first row's value.
    click(0, 1);
    auto *typing = list->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(typing) << "no cell editor";
    QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typing, "T7");
    QTest::keyClick(typing, Qt::Key_Return); // the cell takes it once events run
    (void)QTest::qWaitFor([&] { return rows.value(0).value(1) == "T7"; }, 3000);
    EXPECT_EQ(rows.value(0).value(1), "T7");
    // Chosen from the second row's choices.
    {
        QStringList offered;
        uicommon::ScopedMenuChooser choose(uicommon::chooseText(QStringLiteral("B"), &offered));
        click(1, 1);
        EXPECT_EQ(offered, (QStringList{"A", "B", "C"}));
    }
    EXPECT_EQ(rows.value(1).value(1), "B");
    // Picked in the record picker: item C, its name handed back.
    QString picked;
    QTimer pick;
    int ticks = 0;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        pickers::ListWindow *p = pickers::ListWindow::current();
        if (++ticks > 500 && p) { // five seconds: the picker never listed the items
            pick.stop();
            picked = QStringLiteral("listed %1").arg(p->ListBox1()->ListCountDOD());
            p->close();
            return;
        }
        if (!p || !p->isVisible() || p->ListBox1()->ListCountDOD() < 4)
            return;
        pick.stop();
        picked = "seen";
        p->ListBox1()->setSelectedRows(true, {2});
        p->PushButton1()->push();
        if (pickers::ListWindow::current() == p) { // it refused the pick
            picked = "refused: " + rec.ui.messages().join(' ');
            p->close();
        }
    });
    pick.start(10);
    click(2, 0, true);
    pick.stop();
    EXPECT_EQ(picked, "seen");
    EXPECT_EQ(pickers::ListWindow::current(), nullptr);
    EXPECT_EQ(values(), "Batch=T7,Colour=B,Item=Name of C");
    // The pick was a value: no labels to print joined the batch.
    EXPECT_TRUE(mainwin::instance().globquant.isEmpty()) << mainwin::instance().globquant.toStdString();

    // Nothing more is asked: a window that asks is closed and named.
    QStringList asked;
    ModalAnswers driver([&asked](QWidget *top) {
        asked << top->windowTitle();
        top->close();
    });
    printOnTheRawQueue();
    app::menuparts()->doeditlayouts(32, QStringLiteral("Print"));
    driver.stop();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(',').toStdString();
    const QByteArray text = pdfJobText(queue.nextJob(), init::prefolder);
    for (const char *printed : {"Batch T7", "Colour B", "Item Name of C"})
        EXPECT_TRUE(text.contains(printed)) << printed << " not in:\n" << text.toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// The inspector's list shows each print-time field's whole name: the names
// take 40% of the list, widened for a name that needs more (a new layout's
// "Print Time Field 1"), never past half of it, so the value stays beside it.
TEST_F(WiredPrinting, PrintTimeNamesShowWhole)
{
    mainwin::main &w = freshWindow();
    w.TabPanel1()->setValue(2);
    w.resize(1280, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 3000));
    auto *shell = qobject_cast<sidebar::SidebarContainer *>(w.LabelEditorSidebar());
    ASSERT_TRUE(shell);
    sidebar::PrintTimeList *list = shell->customFldLst();
    const struct {
        const char *name;
        bool widened;
    } cases[] = {{"Batch", false}, {"Print Time Field 1", true}, {"A print-time field named at great length", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray header = QByteArray("<Label|T=10|L=10|A=1|D=1|W=80|H=40|||PW=210|PH=297|") + c.name + "^^^|>\r";
        ASSERT_FALSE(openLayout(QStringLiteral("Names"), header + "<Header>\r</Header>\r"
                                                         "<Text|X=2|Y=2|W=70|H=8|Data=%f2%|Font=Arial|Size=12|Style=|Align=Left|>\r"
                                                         "<Footer=0>\r</Footer>\r")
                         .isEmpty());
        ASSERT_TRUE(list->isVisible());
        ASSERT_EQ(list->Cell(0, 0), QLatin1String(c.name));
        const int whole = list->viewport()->width();
        const int names = list->columnWidth(0);
        const int needed = QFontMetrics(list->font()).horizontalAdvance(QLatin1String(c.name)) + 8;
        EXPECT_EQ(names + list->columnWidth(1), whole);
        if (!c.widened) {
            EXPECT_EQ(names, whole * 40 / 100);
        } else {
            EXPECT_GE(names, qMin(needed, whole / 2)) << "the name is cut: " << names << " of " << needed;
            EXPECT_LE(names, whole / 2);
        }
        if (needed <= whole / 2)
            EXPECT_GE(names, needed);
    }
}

// The page's store of its data-text area, as the data-text editors reach it:
// expressions in their stored form, wording as one literal, a syntax error
// or a text that would split the line stores nothing; only a text's or a
// barcode's data.
TEST_F(Wired, ThePageStoresItsDataTextAreaAsTheSelectedElementsData)
{
    mainwin::main &w = freshWindow();
    w.TabPanel1()->setValue(2);
    const QString layout = openLayout(
        "Stored", "<Label|T=10|L=10|A=1|D=1|W=80|H=30||halvxitems|PW=210|PH=297|False|>\r"
                  "<Vers=0>\r<Title=Stored>\r<Header=0>\r</Header>\r"
                  "<Barcode|X=2|Y=2|W=70|H=20|Data=\"1\"|Type=Code 128|HR=0|>\r"
                  "<Rectangle|X=2|Y=24|W=20|H=5|WW=2||||>\r<Footer=0>\r</Footer>\r");
    ASSERT_FALSE(layout.isEmpty());
    auto lineOf = [](const char *start) {
        for (int i = 0; i < testutil::editorDocument().itemCount(); ++i)
            if (testutil::editorDocument().item(i).startsWith(QLatin1String(start)))
                return i;
        return -1;
    };
    const int barcode = lineOf("<Barcode"), rectangle = lineOf("<Rectangle");
    ASSERT_GE(barcode, 0);
    ASSERT_GE(rectangle, 0);
    ASSERT_TRUE(parselabels::selectitem(editorpage::pageEditor(), testutil::editorDocument(), barcode));
    const QString open(QChar(0x201C)), close(QChar(0x201D));
    const struct {
        QString typed;
        QString field; // the data field after, null: unchanged
        bool message;
    } cases[] = {
        // The closing quote made plain; the opening one begins no
        // expression, so the whole text is one literal.
        {open + "abc" + close, "Data=\"" + open + "abc\"\"", false},
        {QString(), "Data=\"\"", false},
        {"\"Tag \"&[Item.Description]", "Data=\"Tag \"^[itemfield1]", false},
        {"plain words", "Data=\"plain words\"", false},
        {"\"open", QString(), false},
        {"a|b", QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString before = testutil::editorDocument().field(barcode, 5);
        rec.ui.clear();
        w.lblFldDat()->setPlainText(c.typed);
        editorpage::dataEditorPage().setprops(w.lblFldDat());
        const QString after = testutil::editorDocument().field(barcode, 5);
        EXPECT_EQ(after, c.field.isNull() ? before : c.field);
        EXPECT_EQ(!rec.ui.messages().isEmpty(), c.message) << rec.ui.messages().join('\n').toStdString();
    }
    EXPECT_EQ(w.lblFldDat()->toPlainText(), "a|b");
    EXPECT_TRUE(rec.ui.messages().join(' ').contains('|'));
    // A rectangle's field 6 is its line width, not data.
    ASSERT_TRUE(parselabels::selectitem(editorpage::pageEditor(), testutil::editorDocument(), rectangle));
    const QString shape = testutil::editorDocument().item(rectangle);
    w.lblFldDat()->setPlainText("\"x\"");
    editorpage::dataEditorPage().setprops(w.lblFldDat());
    EXPECT_EQ(testutil::editorDocument().item(rectangle), shape);
}

} // namespace

namespace {

// "Show Overdue Items" over loans booked on the booking page as a clerk
// books them, by the hour and by the day, on the local files and on the
// MariaDB server, directly and through ODBC.
class WiredOverdue : public WiredPrinting, public ::testing::WithParamInterface<int> {
protected:
    int server() const override { return GetParam(); }
};

// At 3 pm on 10 March: a drill hired at 7 am for four hours (due back at
// 11 am) is overdue, one hired for twelve hours (due at 7 pm) is not, nor
// is a loan due back today by the day; a loan due yesterday is. The list
// "List Overdue Items" shows and the report as printed hold the overdue
// ones, by due date, and no other. (A loan by the hour due earlier today
// was left out until the next day: only the day was compared.) The
// booking page's look-up of the drills' hirer warns of overdue items as
// the report lists them: not at half past ten, at three it does (it kept
// silent all day, comparing only the day), and the drill's row of the
// hirer's current items turns red. So does the warning for a loan imported
// on a system that writes its dates with dots, due at noon on 9 March
// (that date form was never compared).
TEST_P(WiredOverdue, ALoanByTheHourIsOverdueOnceItsHourHasPassed)
{
    addUser("U2", "Bob", "Ray");
    addUser("U3", "Cy", "Fox");
    // The loan as the import stores it: the system's short date and the
    // due moment's count of seconds beside it.
    addItem("IM", "OUT", "0", "U3", "Drill IM");
    exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '09.03.26', itemfield17 = ? WHERE itemfield0 = 'IM'",
         {datastore::bookingforms::secondstext(QDateTime(QDate(2026, 3, 9), QTime(12, 0)))});
    ASSERT_TRUE(testutil::installBundled("Popular Reports", "LabelTemplates/Popular Reports/Show Overdue Items"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    for (const char *id : {"H4", "H12", "DT", "DY"})
        addItem(id, "IN", "1", "", QString("Drill %1").arg(id));
    // The drills are kept in the store room.
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L1', 'Store Room')"));
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "UPDATE items SET itemfield35 = 'L1' WHERE itemfield0 IN ('H4', 'H12', 'DT', 'DY')"));
    init::numitems = 6;
    init::numusers = 1;
    mainwin::main &w = mainwin::instance();
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w.ListBox1());
    ASSERT_NE(list, nullptr);
    list->resize(967, 424);
    while (w.TabPanel1()->count() < 8)
        w.TabPanel1()->addWidget(new QWidget);
    w.show();
    QApplication::setActiveWindow(&w);
    setPref("batchmode", true);

    // The main menu's "Book In/Out", the user and the item typed, Return
    // through the quantity and the due date the loan period proposes.
    const struct {
        const char *item, *period, *user;
        QDateTime at;
    } loans[] = {
        {"H4", "4h", "U2", QDateTime(QDate(2026, 3, 10), QTime(7, 0))},
        {"H12", "12h", "U2", QDateTime(QDate(2026, 3, 10), QTime(7, 0))},
        {"DT", "0", "U1", QDateTime(QDate(2026, 3, 10), QTime(7, 0))},
        {"DY", "1", "U1", QDateTime(QDate(2026, 3, 8), QTime(9, 0))},
    };
    const auto lookUp = [&w](const char *user) {
        mainwin::dobuttons(0);
        w.userid()->setFocus();
        w.userid()->selectAll();
        QTest::keyClicks(w.userid(), user);
        QTest::keyClick(w.userid(), Qt::Key_Return);
    };
    for (const auto &l : loans) {
        SCOPED_TRACE(l.item);
        const QDateTime at = l.at;
        testutil::setClock([at] { return at; });
        setPref("loanperiod", l.period);
        lookUp(l.user);
        QTest::keyClicks(w.itemid(), l.item);
        QTest::keyClick(w.itemid(), Qt::Key_Return);
        if (QApplication::focusWidget() == w.BookQuantity())
            QTest::keyClick(w.BookQuantity(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), w.dueback());
        QTest::keyClick(w.dueback(), Qt::Key_Return);
        ASSERT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = ?", {QString(l.item)}), "OUT")
            << rec.ui.messages().join('\n').toStdString();
    }
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();

    // The warning, and the loans the user's current items list paints red.
    const struct {
        QTime at;
        const char *user, *comment, *red;
    } warnings[] = {{QTime(10, 30), "U2", "", ""},
                    {QTime(15, 0), "U2", "This user has overdue items", "H4"},
                    {QTime(15, 0), "U3", "This user has overdue items", ""}};
    for (const auto &c : warnings) {
        SCOPED_TRACE(c.at.toString().toStdString() + " " + c.user);
        const QDateTime at(QDate(2026, 3, 10), c.at);
        testutil::setClock([at] { return at; });
        lookUp(c.user);
        EXPECT_EQ(w.comment()->text(), QString(c.comment));
        QStringList red;
        for (int r = 0; r < w.ListBox9()->ListCount(); ++r)
            if (w.ListBox9()->RowTag(r).toString() == "O")
                red << w.ListBox9()->Cell(r, 2);
        EXPECT_EQ(red.join(' '), QString(c.red));
    }
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();

    testutil::setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(15, 0)); });
    // A, the fixture's loan due on 1 March, comes first.
    const QStringList overdue = {"A", "DY", "IM", "H4"};
    w.TabPanel1()->setValue(0);
    App::menuCommand("NavigationListOverdueItems");
    EXPECT_EQ(w.TabPanel1()->value(), 3);
    QStringList ids;
    for (int r = 0; r < list->ListCountDOD(); ++r)
        ids << list->Cell(r, 0);
    EXPECT_EQ(ids, overdue);
    EXPECT_EQ(w.countfiel()->text(), "4 Listed");

    // The item ids whose text a page's list paints red.
    const auto paintedRed = [](kinds::Listbox *kept) {
        EXPECT_TRUE(testutil::waitForPaint(kept->viewport()));
        const QImage shown = kept->viewport()->grab().toImage();
        QStringList red;
        for (int r = 0; r < kept->ListCount(); ++r) {
            const QRect cell = kept->visualItemRect(kept->item(r, 2));
            bool painted = false;
            for (int x = cell.left(); x <= cell.right() && !painted; ++x)
                for (int y = cell.top(); y <= cell.bottom() && !painted; ++y) {
                    const QColor c = shown.pixelColor(x, y);
                    painted = c.red() > 180 && c.green() < 100 && c.blue() < 100;
                }
            if (painted)
                red << kept->Cell(r, 2);
        }
        red.sort();
        return red;
    };
    // The store room's page paints the same drills red.
    w.TabPanel1()->setValue(7);
    datastore::dbitemgoto(QStringLiteral("L1"), QStringLiteral("locations"), 0);
    EXPECT_EQ(paintedRed(w.ListBox3()), (QStringList{"DY", "H4"}));
    // So do the hirers' own pages, in their current items (the drill due
    // at 11 am stayed black there all afternoon).
    const struct {
        const char *user;
        QStringList listed, red;
    } hirers[] = {{"U2", {"H12", "H4"}, {"H4"}}, {"U1", {"A", "DT", "DY"}, {"A", "DY"}}};
    w.TabPanel1()->setValue(5);
    for (const auto &h : hirers) {
        SCOPED_TRACE(h.user);
        datastore::dbitemgoto(QLatin1String(h.user), QStringLiteral("users"), 0);
        QStringList listed;
        for (int r = 0; r < w.ListBox4()->ListCount(); ++r)
            listed << w.ListBox4()->Cell(r, 2);
        listed.sort();
        EXPECT_EQ(listed, h.listed);
        EXPECT_EQ(paintedRed(w.ListBox4()), h.red);
    }

    // The report opened from the main menu's "Popular" and printed.
    printOnTheRawQueue();
    w.TabPanel1()->setValue(0);
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Show Overdue Items"));
        QTest::mousePress(w.Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w.Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
    }
    printEveryRecordFromThePage(w);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QStringList words = QString::fromUtf8(pdfJobText(queue.nextJob(), datastore::GetLabelTemplatesFolder()))
                                  .split('\n');
    // Each cell prints as a line of its own: the lines that are an id.
    QStringList printed;
    for (const QString &line : words)
        if (QStringList{"A", "H4", "H12", "DT", "DY", "IM"}.contains(line.trimmed()))
            printed << line.trimmed();
    EXPECT_EQ(printed, overdue) << words.join(' ').toStdString();
    testutil::setClock({});
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// A stock item lent to two users on the booking page, the later loan not
// due yet: the overdue report as printed holds the earlier user's loan,
// once, under that user and its due date (it printed the item not at all,
// its row holding the later loan); once both are due, each loan once.
TEST_P(WiredOverdue, TheReportPrintsEachOverdueLoanOfAStockItemOnce)
{
    addUser("U2", "Bob", "Ray");
    addItem("S1", "IN", "3", "", "Saw S1");
    ASSERT_TRUE(testutil::installBundled("Popular Reports", "LabelTemplates/Popular Reports/Show Overdue Items"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    init::numitems = 2;
    init::numusers = 2;
    mainwin::main &w = mainwin::instance();
    while (w.TabPanel1()->count() < 8)
        w.TabPanel1()->addWidget(new QWidget);
    w.show();
    QApplication::setActiveWindow(&w);
    testutil::setClock([] { return QDateTime(QDate(2026, 3, 2), QTime(9, 0)); });
    for (const auto &[user, due] : {std::pair{"U1", "2026-03-12"}, std::pair{"U2", "2026-03-20"}}) {
        mainwin::dobuttons(0);
        // The second unit, the item out already, is lent on the Book Out page.
        if (QLatin1String(user) == QLatin1String("U2"))
            w.Toplabel()->setText("Book Out");
        w.userid()->setFocus();
        w.userid()->selectAll();
        QTest::keyClicks(w.userid(), user);
        QTest::keyClick(w.userid(), Qt::Key_Return);
        QTest::keyClicks(w.itemid(), "S1");
        QTest::keyClick(w.itemid(), Qt::Key_Return);
        if (QApplication::focusWidget() == w.BookQuantity())
            QTest::keyClick(w.BookQuantity(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), w.dueback()) << rec.ui.messages().join('\n').toStdString();
        w.dueback()->selectAll();
        QTest::keyClicks(w.dueback(), due);
        QTest::keyClick(w.dueback(), Qt::Key_Return);
    }
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    ASSERT_EQ(rows(init::dbNames.logbase, "SELECT userid, seconds FROM curlist WHERE itemid = 'S1' ORDER BY userid"),
              (QStringList{"U1|2026-03-12", "U2|2026-03-20"}));
    printOnTheRawQueue();
    const struct {
        int day;
        QStringList printed;
    } cases[] = {{18, {"A U1 2026-03-01", "S1 U1 2026-03-12"}},
                 {25, {"A U1 2026-03-01", "S1 U1 2026-03-12", "S1 U2 2026-03-20"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day);
        testutil::setClock([day = c.day] { return QDateTime(QDate(2026, 3, day), QTime(15, 0)); });
        w.TabPanel1()->setValue(0);
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Show Overdue Items"));
            QTest::mousePress(w.Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(w.Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
        }
        printEveryRecordFromThePage(w);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        // Each cell prints as a line of its own: id, description, holder, due.
        const QStringList lines = QString::fromUtf8(pdfJobText(queue.nextJob(), datastore::GetLabelTemplatesFolder()))
                                      .split('\n', Qt::SkipEmptyParts);
        QStringList printed;
        for (qsizetype i = 0; i + 3 < lines.size(); ++i)
            if (QStringList{"A", "S1"}.contains(lines.at(i).trimmed()))
                printed << QStringList{lines.at(i), lines.at(i + 2), lines.at(i + 3)}.join(' ').simplified();
        EXPECT_EQ(printed, c.printed) << lines.join(" / ").toStdString();
    }
    testutil::setClock({});
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Servers, WiredOverdue, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return i.param == 2 ? "MariaDbThroughOdbc" : i.param ? "MariaDB" : "LocalFiles";
                         });

} // namespace
