// The open event: its steps in order with the delivered edition, the first
// start without database settings, a normal start on local database files,
// the start-up password, the introduction and the close-down.
#include "appfixture.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "x11driver.h"

#include "app/startupparts.h"
#include "app/printcurrent.h"
#include "mainwindow/layoutsides.h"
#include "app/menucommands.h"
#include "app/startup.h"
#include "pages/editor/labelcanvas.h"
#include "uicommon/uicommon.h"
#include "uicommon/bakedpictures.h"
#include "uicommon/dialogsupport.h"
#include "uitable/pictures.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/mainwindow.h"
#include "records/bookingforms.h"
#include "records/bookingtables.h"
#include "records/emailreminder.h"
#include "records/openlayout.h"
#include "records/userlist.h"
#include "db/dbaseconnect.h"
#include "settings/settingswindow.h"
#include "sidebar/sidebarcontainer.h"
#include "uicommon/GridDisplayListbox.h"
#include "plist/wrappers.h"
#include "prefs/prefslinks.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Tabbar.h"
#include "uicommon/LimitedField.h"
#include "uicommon/started.h"
#include "uitable/kinds.h"
#include "update/appcastupdater.h"
#include "update/feedfixture.h"
#include "update/updatewin.h"
#include "platform/credentialstore.h"
#include "prefs/prefs.h"
#include "support/cancelpresser.h"
#include "support/mailserver.h"
#include "support/mariadb.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QLibrary>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>
#include <QTimer>
#include <QUuid>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTextDocument>
#include <QPaintEvent>
#include <QWidget>
#include "support/editorlayout.h"

using namespace apptest;

void localDatabasesIn(const QString &settingsFile, const QString &folder);

class Startup : public AppTest {
protected:
    // A new user data folder and clean records for the next case of a loop.
    void freshStart()
    {
        TearDown();
        SetUp();
        rec.ui.clear();
        quitCodes.clear();
        events.clear();
    }
    // Reminders on, sent through the run's test mail server as plain SMTP.
    static void remindThrough(const mailtest::TestMailServer &server)
    {
        Dictionary &prefs = init::prefsdictionary;
        prefs.setValue("emailreminder", 1);
        prefs.setValue("emailOutSrv", server.host + ":" + server.port);
        prefs.setValue("emailUseSSL", false);
        prefs.setValue("emailUseAuth", false);
        prefs.setValue("emailFromAddr", "library@halvex.test");
    }
    // U1, Ann Lee at the address given, holds item A, a drill due back long
    // ago.
    static void annHoldsAnOverdueDrill(const QString &address)
    {
        ASSERT_TRUE(bookingdb::exec(init::dbNames.userbase,
                                    "INSERT INTO users (userfield0, userfield1, userfield2, userfield3, userfield19) "
                                    "VALUES ('U1', 'Ms', 'Ann', 'Lee', ?)",
                                    {address}));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase,
                                    "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield9, itemfield36) "
                                    "VALUES ('A', 'Drill', 'OUT', '2000-01-03', '')"));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.logbase,
                                    "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, "
                                    "units, dispnum, serial, usernamef) VALUES "
                                    "('2000-01-01', '10:00', '2000-01-03', 'A', 'U1', 'Ann', 'OUT', 1, 'T1', '', "
                                    "'Lee')"));
    }
    // U1 Ann, U2 Bob and U3 Cy at the three addresses given each hold an
    // item due back long ago: a drill, a saw and a ladder.
    static void threeHoldOverdueItems(const QStringList &addresses)
    {
        ASSERT_EQ(addresses.size(), 3);
        ASSERT_TRUE(bookingdb::exec(init::dbNames.userbase,
                                    "INSERT INTO users (userfield0, userfield1, userfield2, userfield3, userfield19) "
                                    "VALUES ('U1', 'Ms', 'Ann', 'Lee', ?), ('U2', 'Mr', 'Bob', 'Day', ?), "
                                    "('U3', 'Mx', 'Cy', 'Noe', ?)",
                                    {addresses[0], addresses[1], addresses[2]}));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase,
                                    "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield9, itemfield36) "
                                    "VALUES ('A', 'Drill', 'OUT', '2000-01-03', ''), ('B', 'Saw', 'OUT', "
                                    "'2000-01-03', ''), ('C', 'Ladder', 'OUT', '2000-01-03', '')"));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.logbase,
                                    "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, "
                                    "units, dispnum, serial, usernamef) VALUES "
                                    "('2000-01-01', '10:00', '2000-01-03', 'A', 'U1', 'Ann', 'OUT', 1, 'T1', '', 'Lee'), "
                                    "('2000-01-01', '10:00', '2000-01-03', 'B', 'U2', 'Bob', 'OUT', 1, 'T2', '', 'Day'), "
                                    "('2000-01-01', '10:00', '2000-01-03', 'C', 'U3', 'Cy', 'OUT', 1, 'T3', '', "
                                    "'Noe')"));
    }
    // The credential store on the test run's keyring (its session bus).
    static void useTestKeyring()
    {
        const QByteArray bus = qgetenv("HX_TEST_SESSION_BUS");
        ASSERT_FALSE(bus.isEmpty()) << "no session bus for the keyring";
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        platform::credentials::resetAvailability();
    }
    // The settings window as the Navigation menu's "Preferences" opens it
    // over a start wired as main() wires it; null, with the failure added,
    // when it did not open.
    // beforeOpening: what the preferences hold when the window opens on them.
    settingsui::settings *preferencesOfAStart(const std::function<void()> &beforeOpening = {})
    {
        startAsMainWires();
        if (HasFatalFailure())
            return nullptr;
        if (beforeOpening)
            beforeOpening();
        auto *item = mainwin::instance().findChild<QAction *>(QStringLiteral("NavigationPreferences"));
        if (!item) {
            ADD_FAILURE() << "no Preferences command";
            return nullptr;
        }
        item->trigger();
        if (!settingsui::settings::isOpen(false)) {
            ADD_FAILURE() << "the settings window did not open";
            return nullptr;
        }
        return settingsui::settings::instance(false);
    }
    // Quit as the user does, and the next start on the same support folder.
    void quitAndStartAgain()
    {
        init::closeapp();
        ASSERT_EQ(quitCodes, QList<int>{0});
        TearDown();
        SetUp();
        quitCodes.clear();
        rec.ui.clear();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
    }
    // A MySQL server without a stored logon, as the start-up stage finds it.
    void serverWithoutLogon()
    {
        startupParts.on.setstartupcaptions = [] {
            datastore::dbconn.server = 1;
            datastore::dbconn.dbusername.clear();
            datastore::dbconn.dbpassword.clear();
        };
    }
    // The start-up ended at the database step because the user would not log on.
    void expectEndedForNoLogon()
    {
        EXPECT_EQ(quitCodes, QList<int>{init::ExitDatabase}) << "not the ordinary quit's 0";
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{QStringLiteral(
                      "You chose not to log onto a database, Halvex is now quitting, please try again.")});
        EXPECT_EQ(stepNumbers().last(), 16);
    }
    // The items file with a table of its own, copied whole to copy, then
    // three of that table's pages overwritten: the file still opens, the
    // start-up goes on, and the damage is inside.
    void damageItemsKeepingACopy(const QString &copy, QByteArray &good)
    {
        const QString items = support(QStringLiteral("halvxitems.hdb"));
        testutil::sqlite3(items, QStringLiteral("CREATE TABLE filler(v TEXT); WITH RECURSIVE c(x) AS (SELECT 1 UNION "
                                                "ALL SELECT x + 1 FROM c WHERE x < 20000) INSERT INTO filler(v) "
                                                "SELECT 'committed-' || x FROM c"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
        ASSERT_TRUE(QFile::copy(items, copy));
        good = testutil::readFile(copy);
        QFile file(items);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 100 * 4096);
        ASSERT_TRUE(file.seek(file.size() - 20 * 4096));
        ASSERT_EQ(file.write(QByteArray(3 * 4096, '\x5a')), 3 * 4096);
        file.close();
        ASSERT_NE(testutil::sqlite3(items, QStringLiteral("PRAGMA quick_check(1)")), QStringLiteral("ok"));
    }
    const QString kItemsDamaged = QStringLiteral(
        "The database halvxitems is damaged and was not backed up: its earlier backups are kept. Restore from backup.");
    // Today is 15 March 2024; the last backup was on lastDate (dd/MM/yyyy),
    // one is due every so many days, and the backups folder is empty.
    void lastBackup(const QString &lastDate, int everyDays)
    {
        const QDateTime now(QDate(2024, 3, 15), QTime(10, 0));
        testutil::setClock([now] { return now; });
        init::prefsdictionary.setValue(QStringLiteral("backupLastDate"), lastDate);
        init::prefsdictionary.setValue(QStringLiteral("backupEveryPeriod"), everyDays);
        QDir(support(QStringLiteral("Backups"))).removeRecursively();
        QDir().mkpath(support(QStringLiteral("Backups")));
    }
    // The data folder on a stick the program was started with once, the
    // stick then gone: the program started again, its settings window
    // (opened for the missing folder) cancelled. before runs ahead of the
    // first quit (a backup's day set, say).
    void startWithTheDataFolderAway(const QString &data, const std::function<void()> &before = {})
    {
        ASSERT_TRUE(QDir().mkpath(data));
        prepareDatabaseSettings();
        localDatabasesIn(support(QStringLiteral("Preferences/HXdbase.prf")), data);
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        if (before)
            before();
        init::closeapp();
        ASSERT_TRUE(QDir().rename(home.filePath(QStringLiteral("media/STICK")), home.filePath(QStringLiteral("away"))));
        TearDown();
        SetUp();
        startupParts.on.settingsWindow = nullptr;
        app::installMenuCommands();
        quitCodes.clear();
        runOpenEvent();
        ASSERT_TRUE(settingsui::settings::isOpen());
        QTest::mouseClick(settingsui::settings::instance()->Box2(0), Qt::LeftButton); // Cancel
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settingsui::settings::isOpen());
    }
};

TEST_F(Startup, FirstStartRunsEveryStepInOrderWithTheDeliveredEdition)
{
    // The start-up's last steps include the scanner-input server on its
    // fixed port, which must be this test's alone.
    if (!scannerPortFree())
        HX_MISSING("another program holds port 6789");
    runOpenEvent();

    QList<int> expected;
    for (int i = 1; i <= 29; ++i)
        expected << i;
    EXPECT_EQ(stepNumbers(), expected) << app::steplog().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(quitCodes.isEmpty());

    // The delivered edition: asset-tracking Pro.
    EXPECT_EQ(init::editionFlags.proversion, 1);
    EXPECT_TRUE(init::editionFlags.networkable);
    EXPECT_TRUE(init::editionFlags.noshared);
    EXPECT_EQ(init::editionFlags.nomobile, 1);
    EXPECT_EQ(init::tagora, 0);
    EXPECT_EQ(init::editionFlags.schools, 0);
    EXPECT_EQ(init::editionFlags.possoftware, 0);
    EXPECT_EQ(init::editionFlags.thermal, 0);
    EXPECT_EQ(App::tickets, 0);
    EXPECT_EQ(init::editionFlags.nousers + init::editionFlags.nolocations + init::editionFlags.nobooking, 0);
    EXPECT_EQ(init::mainscreen, 0);
    EXPECT_EQ(App::Name, QStringLiteral("Halvex Pro"));
    EXPECT_EQ(MainMod::productname, QStringLiteral("Halvex"));

    // What the steps leave behind.
    EXPECT_EQ(App::supportLoc(), supportPath());
    EXPECT_EQ(init::prefolder, support(QStringLiteral("Preferences")));
    // Step 10 names the kinds; the preference load then applies the
    // personality in use, the bundled Default, which names them its way.
    EXPECT_EQ(init::data1title, QStringLiteral("Item"));
    EXPECT_EQ(init::data2title, QStringLiteral("User"));
    EXPECT_EQ(init::data3title, QStringLiteral("Location"));
    EXPECT_DOUBLE_EQ(testutil::editorLayout().run.scaler, 203.0 / 72.0);
    EXPECT_EQ(barcodes::codeDataSizes.size(), 23);
    EXPECT_NE(App::hotkeyref[0], 0);
    EXPECT_NE(App::hotkeyref[1], 0);
    EXPECT_EQ(App::serv, 1);
    {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), 6789);
        EXPECT_TRUE(probe.waitForConnected(3000)) << "the scanner-input server listens after the start";
    }

    // First start without database settings: the settings window at its
    // database page; the start-up stage did not run.
    EXPECT_EQ(init::firsttime, 1);
    EXPECT_EQ(init::initialsetup, 1);
    EXPECT_EQ(init::preflayer, 8);
    EXPECT_TRUE(datastore::startingup);
    EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("halvxitems.hdb"))));

    // Splash, then the getting-started window ("startedg" is true by default
    // and no marker file lies beside the application); no question asked.
    // The settings window's database page closes the splash before it opens.
    EXPECT_EQ(events, (QStringList{QStringLiteral("closeSplash"), QStringLiteral("settings 8"), QStringLiteral("splash"),
                                   QStringLiteral("started")}));
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    ASSERT_TRUE(mainwin::exists());
    EXPECT_TRUE(mainwin::instance().isVisible());
    EXPECT_EQ(mainwin::instance().windowTitle(), QStringLiteral("HalvexPro"));
}

TEST_F(Startup, FirstStartOpensTheSettingsWindowAtItsWelcomePage)
{
    // The real settings window this time.
    startupParts.on.settingsWindow = nullptr;

    runOpenEvent();
    ASSERT_TRUE(settingsui::settings::isOpen());
    settingsui::settings *w = settingsui::settings::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->prefpanel()->value(), 7);
    EXPECT_TRUE(w->screentext(34)->isVisible());
    EXPECT_EQ(w->screentext(34)->text(), QStringLiteral("Welcome To Halvex"));
    delete w;
}

TEST_F(Startup, NormalStartCreatesMissingLocalDatabasesAndOpensTheOpeningPage)
{
    prepareDatabaseSettings();
    int setupDuringStartup = 99;
    startupParts.on.setstartupcaptions = [&] { setupDuringStartup = init::initialsetup; };
    const int loadsBefore = init::loadcount();

    runOpenEvent();

    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_EQ(init::loadcount() - loadsBefore, 1) << "the main window's opening loads the preferences, once";
    EXPECT_EQ(stepNumbers().size(), 29);
    EXPECT_EQ(setupDuringStartup, -1) << "missing databases are created by the start-up stage";
    EXPECT_EQ(init::initialsetup, 0);
    EXPECT_EQ(init::firsttime, 0);
    EXPECT_FALSE(datastore::startingup);
    EXPECT_TRUE(events.contains(QStringLiteral("openingPage")));
    EXPECT_FALSE(events.contains(QStringLiteral("settings 8")));
    for (const char *name : {"halvxitems", "halvxusers", "halvxlog", "halvxloc"}) {
        const QString file = support(QString::fromLatin1(name) + QStringLiteral(".hdb"));
        ASSERT_TRUE(QFileInfo::exists(file)) << name;
        EXPECT_FALSE(testutil::sqlite3(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))
                         .isEmpty())
            << name;
    }
    EXPECT_EQ(init::numitems, 0);
    EXPECT_EQ(init::numusers, 0);
    // The counts were saved with the preferences during the start-up stage.
    EXPECT_TRUE(QFileInfo::exists(support(QStringLiteral("Preferences/HXEPrefs.prf"))));
}

// The headless screen is 800 wide, narrower than the window: after a
// normal start the window's left edge, with the toolbar's Back and Menu
// buttons, is on the screen, not left of it.
TEST_F(Startup, OnAScreenNarrowerThanTheWindowItOpensWithItsLeftEdgeOnTheScreen)
{
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    mainwin::main &w = mainwin::instance();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_LT(screen.width(), w.Width()) << "the case needs a screen narrower than the window";
    EXPECT_EQ(w.frameGeometry().left(), screen.left());
    EXPECT_TRUE(screen.contains(w.Box2(8)->mapToGlobal(QPoint(0, 0)))) << "the Back button is off the screen";
}

TEST_F(Startup, StartUpPassword)
{
    struct Case {
        const char *name;
        std::optional<QString> typed;  // nullopt: the prompt is cancelled
        int level;                     // -1: the start is refused
        QString message;
    };
    const QList<Case> cases = {
        {"full access", QStringLiteral("Boss-1"), 0, {}},
        {"reports", QStringLiteral("Look-3"), 3, {}},
        {"reports, other letter case", QStringLiteral("LOOK-3"), 3, {}},
        {"read only", QStringLiteral("Peek-5"), 5, {}},
        {"wrong password", QStringLiteral("nope"), -1, QStringLiteral("Incorrect Password, Unable To Start")},
        {"cancelled", std::nullopt, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshStart();
        prepareDatabaseSettings();
        // The switch and the six passwords as the preferences hold them when
        // the start-up stage begins.
        startupParts.on.setstartupcaptions = [] {
            init::prefsdictionary.setValue(QStringLiteral("enablepass"), true);
            const QStringList passwords = {QStringLiteral("Boss-1"), QStringLiteral("Admin-2"),
                                           QStringLiteral("Edit-2"), QStringLiteral("Look-3"),
                                           QStringLiteral("Import-4"), QStringLiteral("Peek-5")};
            for (int level = 0; level < 6; ++level)
                init::setlevelpassword(level, passwords.at(level));
        };
        rec.ui.promptAnswers.push_back(c.typed);

        runOpenEvent();

        if (c.level >= 0) {
            EXPECT_TRUE(quitCodes.isEmpty());
            EXPECT_EQ(init::userlevel, c.level);
            EXPECT_EQ(init::prefsdictionary.Bool(QStringLiteral("readonly")), c.level == 3 || c.level == 5);
            EXPECT_EQ(stepNumbers().size(), 29) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
        } else {
            // A refused start ends the program with a failure code, after the
            // message when there is one, and runs no later step.
            EXPECT_EQ(quitCodes, QList<int>{init::ExitStartupPassword});
            EXPECT_EQ(rec.ui.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
            EXPECT_EQ(stepNumbers().last(), 16);
            EXPECT_EQ(App::serv, 0);
        }
    }
}

// The start-up password switched on and a full-access password typed on the
// settings window's "Passwords" page. The preferences are shared by the
// machine's accounts, the keyring is each account's own: started again with
// this account's keyring, the password and the blank levels are as set;
// with another account's, which holds none of them, no entry opens a level,
// a blank one included, and the start says why.
TEST_F(Startup, LevelPasswordsAKeyringDoesNotHoldOpenNoLevel)
{
    // The keyring of the run's session bus.
    ASSERT_NO_FATAL_FAILURE(useTestKeyring());
    QStringList keyrings;
    const auto leave = qScopeGuard([&keyrings] {
        for (const QString &service : keyrings)
            for (const QString &key : init::secretkeys())
                platform::credentials::remove(service, key);
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        platform::credentials::resetAvailability();
    });
    ASSERT_TRUE(platform::credentials::available());
    settingsui::settings *w = preferencesOfAStart();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->sectionBtn(6), Qt::LeftButton); // "Passwords"
    ASSERT_EQ(w->prefpanel()->value(), 3);
    auto *enable = qobject_cast<QAbstractButton *>(w->control(QStringLiteral("PrefsCheckBox"), 0));
    ASSERT_NE(enable, nullptr);
    ASSERT_FALSE(enable->isChecked());
    QTest::mouseClick(enable, Qt::LeftButton);
    ASSERT_TRUE(enable->isChecked());
    w->mainprefs(3)->setFocus();
    QTest::keyClicks(w->mainprefs(3), QStringLiteral("Boss-1"));
    QTest::mouseClick(w->Box2(1), Qt::LeftButton); // OK
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settingsui::settings::isOpen(false));
    init::closeapp();
    ASSERT_EQ(quitCodes, QList<int>{0});
    const QString ownKeyring = init::prefssecretservice;

    const struct {
        const char *typed;
        bool ownKeyring;
        int level; // -1: the start ends
    } cases[] = {{"Boss-1", true, 0}, {"", true, 1}, {"", false, -1}, {"", false, -1}, {"Boss-1", false, -1}};
    // Started twice there: the first start's save keeps no blank password
    // in that keyring for the next to take.
    const QString otherKeyring = ownKeyring + QStringLiteral(" other account");
    keyrings = {ownKeyring, otherKeyring};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("\"%1\", %2 keyring").arg(c.typed, c.ownKeyring ? "own" : "another account's")
                         .toStdString());
        TearDown();
        SetUp();
        init::prefssecretservice = c.ownKeyring ? ownKeyring : otherKeyring;
        app::installMenuCommands();
        quitCodes.clear();
        rec.ui.clear();
        rec.ui.promptAnswers = {QString::fromLatin1(c.typed)};
        init::userlevel = 4;
        runOpenEvent();
        if (c.level >= 0) {
            EXPECT_TRUE(quitCodes.isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(init::userlevel, c.level);
        } else {
            EXPECT_EQ(quitCodes, QList<int>{init::ExitStartupPassword});
            EXPECT_NE(init::userlevel, 0);
            ASSERT_EQ(rec.ui.messages().size(), 1);
            EXPECT_TRUE(rec.ui.messages().first().contains(QStringLiteral("keyring")))
                << rec.ui.messages().first().toStdString();
            EXPECT_TRUE(rec.ui.messages().first().endsWith(QStringLiteral("Unable To Start")));
        }
        init::closeapp();
    }
}

// Password access switched on and a full-access password set on the
// "Passwords" page; the preferences file then cannot be read at the next
// start (here: grown far past what the program ever writes). The start
// cannot know that password access is on: it says the preferences could
// not be loaded, once, rather than opening silently without a password,
// and it keeps the file as it was for the next start to read.
TEST_F(Startup, APreferencesFileThatCannotBeReadIsSaid)
{
    ASSERT_NO_FATAL_FAILURE(useTestKeyring());
    const auto leave = qScopeGuard([] {
        for (const QString &key : init::secretkeys())
            platform::credentials::remove(init::prefssecretservice, key);
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        platform::credentials::resetAvailability();
    });
    settingsui::settings *w = preferencesOfAStart();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->sectionBtn(6), Qt::LeftButton); // "Passwords"
    auto *enable = qobject_cast<QAbstractButton *>(w->control(QStringLiteral("PrefsCheckBox"), 0));
    ASSERT_NE(enable, nullptr);
    QTest::mouseClick(enable, Qt::LeftButton);
    w->mainprefs(3)->setFocus();
    QTest::keyClicks(w->mainprefs(3), QStringLiteral("Boss-1"));
    QTest::mouseClick(w->Box2(1), Qt::LeftButton); // OK
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settingsui::settings::isOpen(false));
    init::closeapp();
    ASSERT_EQ(quitCodes, QList<int>{0});

    QFile file(QDir(init::prefolder).filePath(QStringLiteral("HXEPrefs.prf")));
    ASSERT_TRUE(file.exists());
    ASSERT_TRUE(file.resize(5 * 1024 * 1024));
    TearDown();
    SetUp();
    app::installMenuCommands();
    quitCodes.clear();
    rec.ui.clear();
    rec.ui.promptAnswers = {QStringLiteral("Boss-1")};
    runOpenEvent();
    EXPECT_EQ(rec.ui.messages().filter(QStringLiteral("loadprefs error")).size(), 1)
        << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    // The quit keeps the file for what it holds, and says what to do so
    // that settings are kept again.
    rec.ui.clear();
    QAction *quit = mainwin::instance().menuItem(QStringLiteral("FileQuit"));
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    EXPECT_EQ(rec.ui.messages(),
              QStringList{QStringLiteral("The settings could not be saved in the preferences file \"%1\": it could "
                                         "not be read when Halvex started, so it is kept as it was; move it out of "
                                         "its folder and start Halvex again.")
                              .arg(QDir::toNativeSeparators(file.fileName()))});
    EXPECT_EQ(QFileInfo(file.fileName()).size(), 5 * 1024 * 1024);
}

// A preferences file the program cannot write (made immutable here, which
// holds even for root): the start's own saves of what it set up say
// nothing, and the first save a user's action makes says it, once.
TEST_F(Startup, APreferencesFileThatCannotBeWrittenIsNotSaidByTheStart)
{
    prepareDatabaseSettings();
    app::installMenuCommands();
    const QString file = support(QStringLiteral("Preferences/HXEPrefs.prf"));
    ASSERT_TRUE(testutil::writeFile(file, "<!!!vatrate!!!>17"));
    std::optional<Immutable> locked(std::in_place, file);
    ASSERT_TRUE(locked->ok());
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("vatrate")), QStringLiteral("17"));
    // File > Quit saves what the run changed, and asks whether to quit
    // without it. Each Quit asks again, though the first said it already
    // (the quit used to stay silent once a save had told it): No stays
    // running, and a Quit after the file is writable again keeps it all.
    QAction *quit = mainwin::instance().menuItem(QStringLiteral("FileQuit"));
    ASSERT_NE(quit, nullptr);
    const QString asked = QStringLiteral("The settings could not be saved: the preferences file \"HXEPrefs.prf\" "
                                         "could not be written. Quit anyway and lose the settings changed since "
                                         "Halvex started? Choose No to stay, free some disk space or make the file "
                                         "writable, then quit again.");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::No};
        quit->trigger();
        EXPECT_TRUE(quitCodes.isEmpty());
        EXPECT_EQ(rec.ui.questions(), QStringList{asked});
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(testutil::readFile(file), QByteArray("<!!!vatrate!!!>17"));
    }
    locked.reset();
    rec.ui.clear();
    quit->trigger();
    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(testutil::readFile(file).contains("<!!!vatrate!!!>17"));
    EXPECT_GT(testutil::readFile(file).size(), QByteArray("<!!!vatrate!!!>17").size());
}

// The same file at Quit, answered Yes: the program quits as asked, the
// file kept as it was.
TEST_F(Startup, AQuitOverAPreferencesFileThatCannotBeWrittenQuitsWhenToldTo)
{
    prepareDatabaseSettings();
    app::installMenuCommands();
    const QString file = support(QStringLiteral("Preferences/HXEPrefs.prf"));
    ASSERT_TRUE(testutil::writeFile(file, "<!!!vatrate!!!>17"));
    Immutable locked(file);
    ASSERT_TRUE(locked.ok());
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    mainwin::instance().menuItem(QStringLiteral("FileQuit"))->trigger();
    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_EQ(rec.ui.questions().size(), 1);
    EXPECT_EQ(testutil::readFile(file), QByteArray("<!!!vatrate!!!>17"));
}

// A mail password typed on the Email Settings page with a letter too long
// for the preferences file: OK refuses the save, and the keyring keeps the
// password it had. Stored there before the file was refused, it was the
// one the next start logged on with, though the window said not saved.
TEST_F(Startup, AMailPasswordOfASaveRefusedIsNotKeptInTheKeyring)
{
    ASSERT_NO_FATAL_FAILURE(useTestKeyring());
    const auto leave = qScopeGuard([] {
        platform::credentials::remove(init::prefssecretservice, QStringLiteral("emailOutPass"));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        platform::credentials::resetAvailability();
    });
    ASSERT_TRUE(platform::credentials::available());
    settingsui::settings *w = preferencesOfAStart();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton); // "Email Settings"
    auto *authentication = qobject_cast<QAbstractButton *>(w->control(QStringLiteral("CheckBox27"), -1));
    ASSERT_NE(authentication, nullptr);
    kinds::TextField *password = w->mainprefs(203);
    ASSERT_NE(password, nullptr);
    // "Requires Authentication", clicked on its box (it has no text of its own).
    QTest::mouseClick(authentication, Qt::LeftButton, {}, QPoint(7, authentication->height() / 2));
    ASSERT_TRUE(password->isEnabled());
    password->setFocus();
    QTest::keyClicks(password, "Mail-Pw-New");
    auto *message = w->findChild<kinds::TextArea *>(QStringLiteral("messageArea"));
    ASSERT_TRUE(message && message->isVisible());
    message->setFocus();
    QTest::keyClick(message, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QString(99, QLatin1Char('x')).append(QLatin1Char('\n')).repeated(42 * 1024));
    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);
    rec.ui.clear();
    QTest::mouseClick(w->Box2(1), Qt::LeftButton); // OK
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(settingsui::settings::isOpen(false));
    ASSERT_EQ(rec.ui.messages().size(), 1);
    ASSERT_TRUE(rec.ui.messages()[0].contains(QStringLiteral("longer than the 4 MB")));
    EXPECT_NE(platform::credentials::lookup(init::prefssecretservice, QStringLiteral("emailOutPass")).value_or(QString()),
              QStringLiteral("Mail-Pw-New"));

    // The letter shortened, OK keeps both.
    QTest::keyClick(message, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(message, "Please bring it back.");
    QTest::mouseClick(w->Box2(1), Qt::LeftButton); // OK
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settingsui::settings::isOpen(false)) << rec.ui.messages().join('\n').left(300).toStdString();
    EXPECT_EQ(platform::credentials::lookup(init::prefssecretservice, QStringLiteral("emailOutPass")).value_or(QString()),
              QStringLiteral("Mail-Pw-New"));
}

// The mail server's password kept in the keyring, and the keyring holding
// none at the next start (another account's keyring, or one made anew):
// the reminder run does not log in with an empty password and report the
// server's refusal. It says where the password went and what to do, sends
// nothing and is offered again, at every start until the password is typed
// again (a start's save does not store it as empty). Once it is typed on
// the e-mail page and OK pressed, the next start sends the reminder,
// logged in.
TEST_F(Startup, AMailPasswordTheKeyringDoesNotHoldIsSaidNotSentEmpty)
{
    const mailtest::TestMailServer server = mailtest::testMailServer();
    ASSERT_FALSE(server.host.isEmpty()) << "no test mail server (HX_SMTP_HOST)";
    mailtest::trustTestMailServer();
    ASSERT_NO_FATAL_FAILURE(useTestKeyring());
    // One keyring over the starts, as one account's.
    const QString keyring = init::prefssecretservice + QStringLiteral(" mail");
    const auto leave = qScopeGuard([keyring] {
        platform::credentials::remove(keyring, QStringLiteral("emailOutPass"));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        platform::credentials::resetAvailability();
        datastore::mail::setExtraCaFile(QString());
    });
    ASSERT_TRUE(platform::credentials::available());
    // The program ended by its Quit, started again.
    const auto start = [&] {
        TearDown();
        SetUp();
        init::prefssecretservice = keyring;
        quitCodes.clear();
        rec.ui.clear();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        ASSERT_TRUE(mailtest::waitIdle());
    };
    const QString ann = "ann-" + QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
    const QString question = QStringLiteral("Do you want to send reminders for overdue items.");
    prepareDatabaseSettings();
    init::prefssecretservice = keyring;
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_NO_FATAL_FAILURE(annHoldsAnOverdueDrill(ann));
    remindThrough(server);
    Dictionary &prefs = init::prefsdictionary;
    prefs.setValue("emailUseAuth", true);
    prefs.setValue("emailOutUsr", server.user);
    prefs.setValue("emailOutPass", server.password);
    prefs.setValue("emailRemDays", "2");
    const double due = double(datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime()) - 86400);
    prefs.setValue("emailSendDate", due);
    init::closeapp();
    ASSERT_EQ(quitCodes, QList<int>{0});
    ASSERT_EQ(platform::credentials::lookup(keyring, QStringLiteral("emailOutPass")),
              std::optional<QString>(server.password));
    // The keyring the next start finds holds no mail password.
    ASSERT_TRUE(platform::credentials::remove(keyring, QStringLiteral("emailOutPass")));
    for (const char *which : {"the first start without it", "the start after"}) {
        SCOPED_TRACE(which);
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(rec.ui.questions(), QStringList{question});
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{"Error: The password of the mail server is not in the keyring, so the message was not "
                              "sent. Type the password on the e-mail page of the settings and press OK."});
        EXPECT_EQ(mailtest::storedCount(ann), 0);
        EXPECT_EQ(prefs.Double("emailSendDate"), due);
        init::closeapp();
        ASSERT_EQ(quitCodes, QList<int>{0});
    }
    EXPECT_EQ(platform::credentials::lookup(keyring, QStringLiteral("emailOutPass")), std::nullopt);

    // The password typed on the e-mail page, and OK.
    ASSERT_NO_FATAL_FAILURE(start());
    mainwin::instance().findChild<QAction *>(QStringLiteral("NavigationPreferences"))->trigger();
    settingsui::settings *w = settingsui::settings::instance(false);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton); // "Email Settings"
    kinds::TextField *password = w->mainprefs(203);
    ASSERT_TRUE(password->isEnabled());
    password->setFocus();
    QTest::keyClicks(password, server.password);
    QTest::mouseClick(w->Box2(1), Qt::LeftButton); // OK
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settingsui::settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
    init::closeapp();
    ASSERT_EQ(quitCodes, QList<int>{0});
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(rec.ui.questions(), QStringList{question});
    EXPECT_EQ(rec.ui.messages(), QStringList());
    EXPECT_EQ(mailtest::storedCount(ann), 1);
    EXPECT_EQ(mailtest::storedMessage(ann)["login"].toString(), server.user);
}

TEST_F(Startup, ServerLogonDeclinedEndsTheProgramWithAFailureCode)
{
    prepareDatabaseSettings();
    serverWithoutLogon();
    startupParts.on.askForLogon = [] { return false; };
    runOpenEvent();
    expectEndedForNoLogon();
}

TEST_F(Startup, CancelInTheConnectionWindowEndsTheProgramWithAFailureCodeAndTheMessage)
{
    prepareDatabaseSettings();
    serverWithoutLogon();
    // The program's own connection window; its Cancel ends a start-up.
    startupParts.on.askForLogon = [] { return dbaseconnect::askForLogon(app::connectionWindowHost()); };
    bool windowShown = false;
    // Cancel as soon as the window is open, however long the start-up takes
    // to show it (a single early look would leave it waiting for a user).
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (dbaseconnect *w = dbaseconnect::openWindow(); w && w->isVisible()) {
            cancel.stop();
            windowShown = true;
            w->PushButton3_Action();
        }
    });
    cancel.start(50);
    runOpenEvent();
    cancel.stop();
    EXPECT_TRUE(windowShown);
    expectEndedForNoLogon();
}

// Settings on a MySQL server without a stored logon, and local database
// files that were never made: the user picks "Halvex" in the connection
// window and connects. The start goes on onto new local files.
TEST_F(Startup, LocalFilesChosenInTheConnectionWindowAreMadeAndTheStartGoesOn)
{
    prepareDatabaseSettings();
    // The settings file of a MySQL server: host, type 1, the default names.
    ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("Preferences/HXdbase.prf")),
                                    "127.0.0.1:1\n1\n\nhalvxitems\nhalvxusers\nhalvxlog\nhalvxdisp\n\n\n\n\nhalvxloc\n\n0\n"));
    serverWithoutLogon();
    startupParts.on.askForLogon = [] { return dbaseconnect::askForLogon(app::connectionWindowHost()); };
    bool connected = false;
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        if (dbaseconnect *w = dbaseconnect::openWindow(); w && w->isVisible()) {
            pick.stop();
            w->PopupMenu1()->setCurrentIndex(0); // "Halvex"
            QTest::mousePress(w->PushButton1(), Qt::LeftButton);
            QTest::mouseRelease(w->PushButton1(), Qt::LeftButton);
            connected = true;
        }
    });
    pick.start(50);
    runOpenEvent();
    pick.stop();
    ASSERT_TRUE(connected);
    EXPECT_TRUE(quitCodes.isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stepNumbers().size(), 29);
    EXPECT_EQ(init::initialsetup, 0);
    EXPECT_EQ(testutil::readFile(support(QStringLiteral("Preferences/HXdbase.prf"))).split('\n').value(1), "0");
    for (const char *name : {"halvxitems", "halvxusers", "halvxlog", "halvxloc"}) {
        const QString file = support(QString::fromLatin1(name) + QStringLiteral(".hdb"));
        ASSERT_TRUE(QFileInfo::exists(file)) << name;
        EXPECT_FALSE(testutil::sqlite3(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))
                         .isEmpty())
            << name;
    }
}

// A start on the MariaDB server where only the items database exists: the
// start says once that a database cannot be reached and opens the
// settings at the database page; the record counts that follow, on
// databases it cannot open, say nothing more.
TEST_F(Startup, AServerStartMissingADatabaseSaysSoOnce)
{
    const testutil::MariaDbClient server = testutil::MariaDbClient::fromEnv();
    ASSERT_FALSE(server.host.isEmpty()) << "no MariaDB server (HX_MYSQL_HOST)";
    const QString tag = QStringLiteral("hxonce%1_").arg(testutil::runTag());
    bool made = false;
    server.run("CREATE DATABASE `" + tag + "items`", &made);
    ASSERT_TRUE(made);
    const auto drop = qScopeGuard([&] { server.run("DROP DATABASE IF EXISTS `" + tag + "items`"); });
    prepareDatabaseSettings();
    ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("Preferences/HXdbase.prf")),
                                    (testutil::env("HX_MYSQL_HOST") + "\n1\n\n" + tag + "items\n" + tag + "users\n" + tag +
                                     "log\n" + tag + "disp\n\n\n\n\n" + tag + "loc\n\n0\n")
                                        .toUtf8()));
    // The logon as the credential store would give it.
    startupParts.on.setstartupcaptions = [] { ASSERT_TRUE(testutil::useMariaDb()); };
    app::installMenuCommands();
    runOpenEvent();
    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_EQ(rec.ui.messages(), QStringList{"One or more of the databases cannot be reached, please check database "
                                             "settings in preferences and try again"});
    EXPECT_EQ(init::dbNames.userbase, tag + "users");
}

// The database server is down (a closed port): the start says so once and
// opens the settings at the database page. Reading the numbering rows for
// the window, and writing them at its OK, said it again for each database
// and kept the window from closing.
TEST_F(Startup, AServerThatIsDownIsSaidOnceAndTheSettingsStillClose)
{
    prepareDatabaseSettings();
    ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("Preferences/HXdbase.prf")),
                                    "127.0.0.1:1\n1\n\nhalvxitems\nhalvxusers\nhalvxlog\nhalvxdisp\n\n\n\n\nhalvxloc\n\n0\n"));
    // The logon as the credential store would give it.
    startupParts.on.setstartupcaptions = [] {
        datastore::dbconn.dbusername = QStringLiteral("librarian");
        datastore::dbconn.dbpassword = QStringLiteral("secret");
    };
    startupParts.on.settingsWindow = nullptr;
    app::installMenuCommands();
    runOpenEvent();

    EXPECT_TRUE(quitCodes.isEmpty());
    ASSERT_EQ(rec.ui.messages().size(), 2) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rec.ui.messages().first().contains(QStringLiteral("halvxitems")));
    EXPECT_EQ(rec.ui.messages().last(), QStringLiteral("One or more of the databases cannot be reached, please check "
                                                       "database settings in preferences and try again"));
    ASSERT_TRUE(settingsui::settings::isOpen());
    settingsui::settings *w = settingsui::settings::instance();
    EXPECT_EQ(w->prefpanel()->value(), 6) << "Database Settings";
    rec.ui.clear();
    QTest::mouseClick(w->Box2(1), Qt::LeftButton); // OK
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settingsui::settings::isOpen()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(quitCodes.isEmpty());
}

TEST_F(Startup, UnusableLocalDatabaseEndsTheProgramWithAFailureCode)
{
    prepareDatabaseSettings();
    // The data folder is a file: no database can be made there.
    const QString notAFolder = home.filePath(QStringLiteral("plainfile"));
    ASSERT_TRUE(testutil::writeFile(notAFolder, "x"));
    startupParts.on.setstartupcaptions = [notAFolder] { datastore::dbconn.datalocation = notAFolder; };
    runOpenEvent();
    ASSERT_FALSE(quitCodes.isEmpty());
    EXPECT_NE(quitCodes.first(), 0);
    EXPECT_FALSE(rec.ui.messages().isEmpty());
    EXPECT_EQ(stepNumbers().last(), 16);
}

// The local database settings with the databases kept in folder.
void localDatabasesIn(const QString &settingsFile, const QString &folder)
{
    ASSERT_TRUE(testutil::writeFile(settingsFile, ("\n0\n\nhalvxitems\nhalvxusers\nhalvxlog\nhalvxdisp\nhalvxusers\nhalvxlog\n"
                                                   "halvxitems\nhalvxloc\nhalvxloc\n" +
                                                   folder + "\n0\n")
                                                      .toUtf8()));
}

// The databases on a USB stick or a network share that is not there today
// (unplugged, unmounted, renamed): the start says which folder it cannot
// find, makes no database anywhere, and opens the settings, where the
// database location is pointed at where the folder is now. The next start
// works on the data there, with the other settings as they were.
TEST_F(Startup, ADataFolderThatIsNotThereOpensTheSettingsAndMakesNoDatabase)
{
    const QString data = home.filePath(QStringLiteral("media/STICK/Halvex data"));
    ASSERT_TRUE(QDir().mkpath(data));
    prepareDatabaseSettings();
    localDatabasesIn(support(QStringLiteral("Preferences/HXdbase.prf")), data);
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFileInfo::exists(data + QStringLiteral("/halvxitems.hdb")));
    testutil::sqlite3(data + QStringLiteral("/halvxitems.hdb"),
                      QStringLiteral("INSERT INTO items (itemfield0, itemfield1) VALUES ('D1', 'Drill')"));
    init::prefsdictionary.setValue(QStringLiteral("openingscreen"), 4);
    // Reminders on, and a backup due at the next start: neither has a
    // database to read while the folder is away.
    init::prefsdictionary.setValue(QStringLiteral("emailreminder"), 1);
    lastBackup(QStringLiteral("01/03/2024"), 1);
    init::closeapp();
    ASSERT_EQ(quitCodes, QList<int>{0});
    const auto backups = [this] {
        return QDir(support(QStringLiteral("Backups"))).entryList({QStringLiteral("halvx*")}, QDir::Files);
    };
    const QStringList backupsBefore = backups();
    const QByteArray databaseSettings = testutil::readFile(support(QStringLiteral("Preferences/HXdbase.prf")));

    // The stick is taken out.
    ASSERT_TRUE(QDir().rename(home.filePath(QStringLiteral("media/STICK")), home.filePath(QStringLiteral("away"))));
    TearDown();
    SetUp();
    startupParts.on.settingsWindow = nullptr;
    quitCodes.clear();
    rec.ui.clear();
    runOpenEvent();

    EXPECT_TRUE(quitCodes.isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rec.ui.messages().first().contains(data)) << rec.ui.messages().first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(data)) << "nothing is made where the stick was";
    EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("halvxitems.hdb")))) << "nor in the support folder";
    EXPECT_EQ(testutil::readFile(support(QStringLiteral("Preferences/HXdbase.prf"))), databaseSettings);
    EXPECT_EQ(backups(), backupsBefore) << "the backup waits for the databases";
    ASSERT_TRUE(settingsui::settings::isOpen());
    settingsui::settings *w = settingsui::settings::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->prefpanel()->value(), 1) << "Default Settings, where the database location is";
    // Cancel and quit, to put the stick back first: the quit is an ordinary one.
    QTest::mouseClick(w->Box2(0), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settingsui::settings::isOpen());
    init::closeapp();
    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(data));

    // Started again before it is: the same way back. "Setup Database" on
    // the local files cannot make them there, and says why.
    TearDown();
    SetUp();
    startupParts.on.settingsWindow = nullptr;
    quitCodes.clear();
    rec.ui.clear();
    runOpenEvent();
    EXPECT_TRUE(quitCodes.isEmpty());
    ASSERT_TRUE(settingsui::settings::isOpen());
    w = settingsui::settings::instance();
    QTest::mouseClick(w->sectionBtn(0), Qt::LeftButton); // "Databases"
    ASSERT_EQ(w->prefpanel()->value(), 6);
    rec.ui.clear();
    QTest::mouseClick(w->Box2(26), Qt::LeftButton); // "Setup Database"
    EXPECT_TRUE(quitCodes.isEmpty());
    ASSERT_TRUE(settingsui::settings::isOpen());
    EXPECT_EQ(w->prefpanel()->value(), 6);
    EXPECT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(data));
    rec.ui.answers = {ui::Answer::No}; // not to stay and save this page
    QTest::mouseClick(w->sectionBtn(1), Qt::LeftButton); // "Default Settings"
    ASSERT_EQ(w->prefpanel()->value(), 1);

    // The stick is back under another name: its folder, typed in as the
    // database location, and OK.
    const QString now = home.filePath(QStringLiteral("media/STICK1/Halvex data"));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("media"))));
    ASSERT_TRUE(QDir().rename(home.filePath(QStringLiteral("away")), home.filePath(QStringLiteral("media/STICK1"))));
    qobject_cast<Tabbar *>(w->control(QStringLiteral("defaultTabs")))->setSelectedTab(3);
    kinds::TextField *location = w->mainprefs(22);
    ASSERT_TRUE(location->isVisible());
    EXPECT_EQ(location->text(), data);
    location->setFocus();
    location->selectAll();
    QTest::keyClick(location, Qt::Key_Backspace);
    QTest::keyClicks(location, now);
    rec.ui.clear();
    QTest::mouseClick(w->Box2(1), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settingsui::settings::isOpen());
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("You need to restart for this to take effect")});
    init::closeapp();
    EXPECT_EQ(quitCodes, QList<int>{0});

    TearDown();
    SetUp();
    quitCodes.clear();
    rec.ui.clear();
    runOpenEvent();
    EXPECT_TRUE(quitCodes.isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(init::numitems, 1) << "the data on the stick";
    EXPECT_GT(backups().size(), backupsBefore.size()) << "the backup that waited";
    EXPECT_EQ(init::prefsdictionary.Int(QStringLiteral("openingscreen")), 4);
    EXPECT_TRUE(events.contains(QStringLiteral("openingPage")));
    EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("halvxitems.hdb"))));
}

// The same stick away, the settings cancelled, and the user goes on to the
// pages: each says again which folder it cannot find, and the program keeps
// running (it ended, as for a damaged database) and makes nothing there.
TEST_F(Startup, WithTheDataFolderAwayThePagesSaySoAndTheProgramKeepsRunning)
{
    const QString data = home.filePath(QStringLiteral("media/STICK/Halvex data"));
    ASSERT_NO_FATAL_FAILURE(startWithTheDataFolderAway(data));
    ASSERT_TRUE(quitCodes.isEmpty());

    mainwin::main &w = mainwin::instance();
    for (const char *command : {"NavigationItemDetails", "NavigationUserDetails", "NavigationLocation",
                                "NavigationBookInOut", "NavigationListOverdueItems", "FileNew"}) {
        SCOPED_TRACE(command);
        rec.ui.clear();
        QAction *item = w.findChild<QAction *>(QLatin1String(command));
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_TRUE(quitCodes.isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
        quitCodes.clear();
        EXPECT_FALSE(rec.ui.messages().isEmpty());
        for (const QString &m : rec.ui.messages())
            EXPECT_TRUE(m.contains(QDir::toNativeSeparators(data))) << m.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(data));
    init::closeapp();
    EXPECT_EQ(quitCodes, QList<int>{0});
}

// The same with the data folder away, and a backup asked for: File >
// Backup Databases Now and the settings' "Backup Now" found no database
// file and said nothing, as though the backup had been made. Each says
// that the databases were not backed up and which folder is missing, and
// the day of the last backup stays as it was.
TEST_F(Startup, WithTheDataFolderAwayABackupAskedForSaysItWasNotMade)
{
    const QString data = home.filePath(QStringLiteral("media/STICK/Halvex data"));
    ASSERT_NO_FATAL_FAILURE(startWithTheDataFolderAway(data, [this] { lastBackup(QStringLiteral("13/03/2024"), 7); }));
    ASSERT_EQ(init::prefsdictionary.Text(QStringLiteral("backupLastDate")), QStringLiteral("13/03/2024"));

    const QString said = QStringLiteral("The databases were not backed up. ") + databaseutils::missingDataFolderText(data);
    mainwin::main &w = mainwin::instance();
    const struct {
        const char *name;
        std::function<void()> ask;
    } commands[] = {
        {"Backup Databases Now", [&] { w.menuItem(QStringLiteral("FileBackup"))->trigger(); }},
        {"Backup Now",
         [&] {
             w.findChild<QAction *>(QStringLiteral("NavigationPreferences"))->trigger();
             ASSERT_TRUE(settingsui::settings::isOpen(false));
             auto *s = settingsui::settings::instance(false);
             QTest::mouseClick(s->sectionBtn(1), Qt::LeftButton); // "Default Settings"
             qobject_cast<Tabbar *>(s->control(QStringLiteral("defaultTabs")))->setSelectedTab(3); // "Extras"
             QWidget *button = qobject_cast<QWidget *>(s->control(QStringLiteral("BackupNowBtn")));
             ASSERT_NE(button, nullptr);
             ASSERT_TRUE(button->isVisible());
             QTest::mouseClick(button, Qt::LeftButton);
             QTest::mouseClick(s->Box2(0), Qt::LeftButton); // Cancel
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        c.ask();
        EXPECT_EQ(rec.ui.messages(), QStringList{said});
        EXPECT_TRUE(quitCodes.isEmpty());
        EXPECT_TRUE(QDir(support(QStringLiteral("Backups"))).entryList({QStringLiteral("halvx*")}, QDir::Files).isEmpty());
        EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupLastDate")), QStringLiteral("13/03/2024"));
    }
}

// A database settings file that lost what it held (emptied by a full disk
// or a sync, overwritten with zeros): the start does not take the built-in
// settings for it and start on new, empty databases in the support folder.
// It says so and begins the set-up again, with the database location the
// preferences still keep; "Use Default Settings" finds the data there.
TEST_F(Startup, ADamagedDatabaseSettingsFileBeginsTheSetUpAgainAndMakesNoEmptyDatabases)
{
    const QString data = home.filePath(QStringLiteral("shared/Halvex data"));
    const QString settingsFile = support(QStringLiteral("Preferences/HXdbase.prf"));
    const struct {
        const char *name;
        QByteArray left;
    } cases[] = {{"emptied", QByteArray()}, {"zeros", QByteArray(512, '\0')}, {"no kind", "\n\n\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshStart();
        QDir(data).removeRecursively();
        QDir(supportPath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data));
        prepareDatabaseSettings();
        localDatabasesIn(settingsFile, data);
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
        testutil::sqlite3(data + QStringLiteral("/halvxitems.hdb"),
                          QStringLiteral("INSERT INTO items (itemfield0, itemfield1) VALUES ('D1', 'Drill')"));
        init::prefsdictionary.setValue(QStringLiteral("openingscreen"), 4);
        init::prefsdictionary.setValue(QStringLiteral("datalocation"), data);
        init::closeapp();
        ASSERT_EQ(quitCodes, QList<int>{0});

        ASSERT_TRUE(testutil::writeFile(settingsFile, c.left));
        TearDown();
        SetUp();
        startupParts.on.settingsWindow = nullptr;
        quitCodes.clear();
        rec.ui.clear();
        runOpenEvent();

        EXPECT_TRUE(quitCodes.isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(rec.ui.messages().first().contains(QStringLiteral("HXdbase.prf")))
            << rec.ui.messages().first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("halvxitems.hdb"))));
        EXPECT_EQ(init::prefsdictionary.Int(QStringLiteral("openingscreen")), 4);
        ASSERT_TRUE(settingsui::settings::isOpen());
        settingsui::settings *w = settingsui::settings::instance();
        EXPECT_EQ(w->prefpanel()->value(), 7) << "the set-up's first page";

        QTest::mouseClick(w->Box2(33), Qt::LeftButton); // "Use Default Settings"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(settingsui::settings::isOpen()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(init::numitems, 1) << "the data where it was";
        EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("halvxitems.hdb"))));
        EXPECT_EQ(init::prefsdictionary.Int(QStringLiteral("openingscreen")), 4);
        EXPECT_TRUE(testutil::readFile(settingsFile).contains(data.toUtf8()));
        if (settingsui::settings::isOpen())
            delete settingsui::settings::instance();
    }
}

// A database file emptied between two runs (a full disk, a copy stopped
// half-way), or holding none of its tables (another program's file put in
// its place, its tables dropped by a database tool): the next start says it
// is damaged and ends, and the start's backup, due again on the day of the
// last one, leaves that day's good copy.
TEST_F(Startup, ADatabaseFileEmptiedSinceTheLastRunIsReportedDamagedAndNotBackedUp)
{
    const QString users = support(QStringLiteral("halvxusers.hdb"));
    const struct {
        const char *name;
        std::function<void()> damage;
    } cases[] = {
        {"emptied", [&] { ASSERT_TRUE(testutil::writeFile(users, QByteArray())); }},
        {"another program's",
         [&] {
             ASSERT_TRUE(QFile::remove(users));
             testutil::sqlite3(users, QStringLiteral("CREATE TABLE recipes(name TEXT); INSERT INTO recipes VALUES ('soup')"));
         }},
        {"its table dropped", [&] { testutil::sqlite3(users, QStringLiteral("DROP TABLE users")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshStart();
        QDir(supportPath()).removeRecursively();
        prepareDatabaseSettings();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        lastBackup(QStringLiteral("15/03/2024"), 1);
        init::saveprefs();
        const QString todaysCopy = support(QStringLiteral("Backups/halvxusers15032024.bak"));
        ASSERT_TRUE(QDir().mkpath(support(QStringLiteral("Backups"))));
        ASSERT_TRUE(QFile::copy(users, todaysCopy));
        const QByteArray good = testutil::readFile(todaysCopy);
        ASSERT_FALSE(good.isEmpty());
        c.damage();
        const QByteArray damaged = testutil::readFile(users);
        rec.ui.clear();

        runOpenEvent();

        ASSERT_FALSE(quitCodes.isEmpty());
        EXPECT_NE(quitCodes.first(), 0);
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{QStringLiteral(
                      "The database halvxusers couldn't be opened. It is probably damaged. Restore from backup.")});
        EXPECT_EQ(testutil::readFile(todaysCopy), good) << "the day's good copy is kept";
        EXPECT_EQ(testutil::readFile(users), damaged) << "the damaged file is left for the user to restore";
    }
}

// A local database file damaged inside (a few pages of one table, so that
// it still opens and the start goes on) on the day of a backup: the
// start-up's backup check would copy it over the day's good copy. It says
// the database is damaged, and the good copy stays as it was.
TEST_F(Startup, ADatabaseDamagedInsideKeepsTheDaysGoodBackup)
{
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    lastBackup(QStringLiteral("15/03/2024"), 1);
    init::saveprefs();
    const QString todaysCopy = support(QStringLiteral("Backups/halvxitems15032024.bak"));
    QByteArray good;
    damageItemsKeepingACopy(todaysCopy, good);
    if (HasFatalFailure())
        return;
    rec.ui.clear();

    runOpenEvent();

    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_EQ(rec.ui.messages(), QStringList{kItemsDamaged});
    EXPECT_EQ(testutil::readFile(todaysCopy), good) << "the day's good copy is kept";
    EXPECT_TRUE(QDir(support(QStringLiteral("Backups"))).entryList({QStringLiteral("*.part*")}, QDir::Files).isEmpty());
    // The sound databases were backed up beside it.
    EXPECT_TRUE(QFileInfo::exists(support(QStringLiteral("Backups/halvxusers15032024.bak"))));
}

// The users file emptied, or its table dropped, while the program runs (a
// sync or a database tool at work beside it): Backup Databases Now copied
// the empty database over the day's good copy, which the next start then
// sent the user to restore. It says the database is damaged and keeps the
// day's copy, as the start does.
TEST_F(Startup, ADatabaseEmptiedWhileTheProgramRunsKeepsTheDaysGoodBackup)
{
    const QString users = support(QStringLiteral("halvxusers.hdb"));
    const struct {
        const char *name;
        std::function<void()> damage;
    } cases[] = {
        {"emptied", [&] { ASSERT_TRUE(testutil::writeFile(users, QByteArray())); }},
        {"its table dropped", [&] { testutil::sqlite3(users, QStringLiteral("DROP TABLE users")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshStart();
        QDir(supportPath()).removeRecursively();
        startWithTheMenus();
        lastBackup(QStringLiteral("13/03/2024"), 7);
        QAction *backup = mainwin::instance().menuItem(QStringLiteral("FileBackup"));
        ASSERT_NE(backup, nullptr);
        backup->trigger();
        const QString todaysCopy = support(QStringLiteral("Backups/halvxusers15032024.bak"));
        const QByteArray good = testutil::readFile(todaysCopy);
        ASSERT_FALSE(good.isEmpty());
        c.damage();
        rec.ui.clear();

        backup->trigger();

        EXPECT_EQ(rec.ui.messages(),
                  QStringList{QStringLiteral("The database halvxusers is damaged and was not backed up: its earlier "
                                             "backups are kept. Restore from backup.")});
        EXPECT_EQ(testutil::readFile(todaysCopy), good) << "the day's good copy is kept";
        EXPECT_TRUE(QFileInfo::exists(support(QStringLiteral("Backups/halvxitems15032024.bak"))));
    }
}

// The same after six weeks without a backup (a holiday): the purge before
// the backup check would take every copy older than the keep period, the
// last good one of the damaged database among them. Each database keeps its
// newest copy; older ones go as before. A copy dated after today (made once
// while the clock was set years ahead) is not that newest copy: kept in its
// place, it let the last good copy go.
TEST_F(Startup, ADatabaseDamagedAfterWeeksWithoutABackupKeepsItsLastCopy)
{
    for (const char *ahead : {"", "halvxitems01012030.bak"}) {
        SCOPED_TRACE(ahead);
        freshStart();
        QDir(supportPath()).removeRecursively();
        prepareDatabaseSettings();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        lastBackup(QStringLiteral("04/02/2024"), 1);  // forty days before today
        init::saveprefs();
        const QString lastCopy = support(QStringLiteral("Backups/halvxitems04022024.bak"));
        QByteArray good;
        damageItemsKeepingACopy(lastCopy, good);
        if (HasFatalFailure())
            return;
        QStringList olderCopies{"halvxitems01022024.bak", "halvxusers01022024.bak", "halvxusers04022024.bak"};
        if (*ahead)
            olderCopies << QString::fromLatin1(ahead);
        for (const QString &older : olderCopies)
            ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("Backups/") + older), "older"));
        rec.ui.clear();

        runOpenEvent();

        EXPECT_TRUE(quitCodes.isEmpty());
        EXPECT_EQ(rec.ui.messages(), QStringList{kItemsDamaged});
        EXPECT_EQ(testutil::readFile(lastCopy), good) << "the damaged database's last good copy is kept";
        const QStringList left =
            QDir(support(QStringLiteral("Backups"))).entryList({QStringLiteral("halvx*")}, QDir::Files);
        EXPECT_FALSE(left.contains(QStringLiteral("halvxitems01022024.bak"))) << left.join(' ').toStdString();
        EXPECT_FALSE(left.contains(QStringLiteral("halvxusers01022024.bak"))) << left.join(' ').toStdString();
        EXPECT_TRUE(left.contains(QStringLiteral("halvxusers15032024.bak"))) << left.join(' ').toStdString();
    }
}

// The clock was once set years ahead and put right since: the last backup
// is dated after today. The start's backup check backs up, rather than wait
// for that day.
TEST_F(Startup, ALastBackupDatedAfterTodayDoesNotStopTheBackups)
{
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    lastBackup(QStringLiteral("15/03/2034"), 7);
    init::saveprefs();

    runOpenEvent();

    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(support(QStringLiteral("Backups/halvxitems15032024.bak"))));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupLastDate")), QStringLiteral("15/03/2024"));
}

TEST_F(Startup, AFailureInsideTheDatabaseStartEndsTheProgramWithAMessage)
{
    startupParts.on.settingsWindow = [](int) { throw std::runtime_error("no settings window"); };
    runOpenEvent();
    EXPECT_EQ(quitCodes, QList<int>{init::ExitStartupFailed});
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().contains(QStringLiteral("no settings window")));
}

TEST_F(Startup, Introduction)
{
    struct Case {
        const char *name;
        bool marker;
        std::optional<ui::Answer> answer;
        bool startedShown;
        bool startedgAfter;
    };
    const QList<Case> cases = {
        {"marker, Yes", true, ui::Answer::Yes, true, true},
        {"marker, No", true, ui::Answer::No, false, false},
        {"no marker", false, std::nullopt, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshStart();
        const QString marker = QDir(appFolder()).filePath(QStringLiteral("firsttime"));
        if (c.marker)
            ASSERT_TRUE(testutil::writeFile(marker, ""));
        bool markerGoneWhenAsked = false;
        if (c.answer) {
            rec.ui.answers.push_back(*c.answer);
        }
        startupParts.on.splash = [&] { markerGoneWhenAsked = !QFileInfo::exists(marker); };

        runOpenEvent();

        EXPECT_FALSE(QFileInfo::exists(marker));
        if (c.marker) {
            EXPECT_EQ(rec.ui.questions(), QStringList{QStringLiteral("Do you want Halvex to open an introduction window.")});
            EXPECT_FALSE(markerGoneWhenAsked) << "the marker is looked for after the splash";
        } else {
            EXPECT_TRUE(rec.ui.questions().isEmpty());
        }
        EXPECT_EQ(events.contains(QStringLiteral("started")), c.startedShown);
        EXPECT_EQ(init::prefsdictionary.Bool(QStringLiteral("startedg")), c.startedgAfter);
    }
}

// The Help menu's quick-start toggle, as the menu shows it, offers the
// opposite of what "startedg" holds after each way a user changes it outside
// the toggle: the start-up's introduction question answered No, and the
// getting-started window closed with its "Show At Startup" tick off. Chosen
// then, the toggle does what it says.
TEST_F(Startup, TheQuickStartToggleOffersTheOppositeOfThePreferenceAsItStands)
{
    const QList<const char *> ways{"the introduction answered No", "the window closed with its tick off"};
    for (const char *way : ways) {
        SCOPED_TRACE(way);
        freshStart();
        const bool introduction = way == ways.first();
        if (introduction) {
            ASSERT_TRUE(testutil::writeFile(QDir(appFolder()).filePath(QStringLiteral("firsttime")), ""));
            rec.ui.answers.push_back(ui::Answer::No);
        }
        startupParts.on.settingsWindow = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithTheMenus());
        mainwin::main &w = mainwin::instance();
        QAction *toggle = w.menuItem(QStringLiteral("deactivatequickstart"));
        ASSERT_NE(toggle, nullptr);
        if (!introduction) {
            // Help > View QuickStart Window, its tick cleared, Close.
            w.menuItem(QStringLiteral("ViewQuickStart"))->trigger();
            QPointer<started> window = started::openWindow();
            ASSERT_FALSE(window.isNull());
            ASSERT_TRUE(window->isVisible());
            if (window->CheckBox1()->isChecked())
                QTest::mouseClick(window->CheckBox1(), Qt::LeftButton, {}, QPoint(4, 4));
            ASSERT_FALSE(window->CheckBox1()->isChecked());
            QTest::mouseClick(window->BevelButton1(), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_TRUE(window.isNull() || !window->isVisible());
        }
        ASSERT_FALSE(init::prefsdictionary.Bool(QStringLiteral("startedg")));
        // The Help menu opened, as the user opens it.
        QMenu *help = w.findChild<QMenu *>(QStringLiteral("HelpMenu"));
        ASSERT_NE(help, nullptr);
        help->popup(QPoint(0, 0));
        EXPECT_EQ(mainwin::main::itemText(toggle), QStringLiteral("Turn On Quickstart Window"));
        help->hide();
        toggle->trigger();
        EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("startedg")));
        help->popup(QPoint(0, 0));
        EXPECT_EQ(mainwin::main::itemText(toggle), QStringLiteral("Turn Off Quickstart Window"));
        help->hide();
        started::closeIfOpen();
    }
}

// The getting-started window from the keys alone: Space unticks "Show At
// Startup", Shift+Tab goes round to "Close", and Space or Return there closes
// the window and keeps the choice, as a click on "Close" does.
TEST_F(Startup, TheGettingStartedChoiceIsKeptFromTheKeysAlone)
{
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Return");
        freshStart();
        startupParts.on.settingsWindow = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithTheMenus());
        started::closeIfOpen();
        ASSERT_TRUE(init::prefsdictionary.Bool(QStringLiteral("startedg")));
        mainwin::instance().menuItem(QStringLiteral("ViewQuickStart"))->trigger();
        QPointer<started> window = started::openWindow();
        ASSERT_FALSE(window.isNull());
        ASSERT_TRUE(window->CheckBox1()->isChecked());
        window->CheckBox1()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window->CheckBox1(), Qt::Key_Space);
        ASSERT_FALSE(window->CheckBox1()->isChecked());
        QTest::keyClick(window->CheckBox1(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(window->focusWidget(), window->BevelButton1());
        QTest::keyClick(window->BevelButton1(), key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull() || !window->isVisible());
        EXPECT_FALSE(init::prefsdictionary.Bool(QStringLiteral("startedg")));
        started::closeIfOpen();
    }
}

TEST_F(Startup, CrashLogIsOfferedAfterTheSplashAndBeforeTheServer)
{
    App::setSupportLocator(App::supportFolderLocator());
    ASSERT_FALSE(App::supportLoc().isEmpty());
    ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("crashlog.txt")),
                                    "RuntimeException: NilObjectException\nNilObjectException\n\n\nframe\n\nError\n"));
    App::setSupportLocator(nullptr);
    App::setSupportLoc(QString());

    runOpenEvent();

    ASSERT_TRUE(events.contains(QStringLiteral("bugReport")));
    EXPECT_EQ(app::steplog().value(bugStepCount - 1), QStringLiteral("27 crash log"));
    EXPECT_LT(events.indexOf(QStringLiteral("splash")), events.indexOf(QStringLiteral("bugReport")));
    EXPECT_EQ(bugSummary, QStringLiteral("RuntimeException: NilObjectException"));
    EXPECT_EQ(bugLocation, QStringLiteral("Unknown (caught at app level)"));
    EXPECT_TRUE(bugDetails.startsWith(QStringLiteral("NilObjectException\n")));
    EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("crashlog.txt"))));
}

TEST_F(Startup, StartEditionKeepsToLocalFiles)
{
    edition::current().startEdition = true;
    datastore::dbconn.server = 3;
    runOpenEvent();
    EXPECT_EQ(init::editionFlags.proversion, 0);
    EXPECT_FALSE(init::editionFlags.networkable);
    EXPECT_EQ(datastore::dbconn.server, 0);
    EXPECT_EQ(App::Name, QStringLiteral("Halvex Start"));
    // The edition without the Pro flag closes the splash first and shows the
    // settings window within the main window before its database page.
    EXPECT_EQ(events.value(0), QStringLiteral("closeSplash"));
    EXPECT_TRUE(events.contains(QStringLiteral("settings 8")));
}

TEST_F(Startup, UpdateCheckOnlyInEditionsConfiguredForIt)
{
    // The delivered edition sets no checker up: no feed, no request, and no
    // preferences-domain file.
    plist::CFPreferences::Forget();
    update::AppcastUpdater::resetRun();
    runOpenEvent();
    EXPECT_TRUE(update::AppcastUpdater::AppcastURL().isEmpty());
    EXPECT_EQ(update::AppcastUpdater::engine(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(plist::sys::prefsFilePath()));

    TearDown();
    SetUp();
    plist::CFPreferences::Forget();
    update::AppcastUpdater::resetRun();
    edition::current().updateChecks = true;
    // Nothing listens there: the check that Init starts fails quietly.
    edition::current().updateServer = QStringLiteral("https://127.0.0.1:1");
    runOpenEvent();
    EXPECT_EQ(update::AppcastUpdater::AppcastURL(), QStringLiteral("https://127.0.0.1:1/UD/HX/v7.xml"));
    EXPECT_EQ(update::AppcastUpdater::AppVersion(), QCoreApplication::applicationVersion());
    ASSERT_NE(update::AppcastUpdater::engine(), nullptr);  // never checked before: a check started
    QSignalSpy ended(update::AppcastUpdater::engine(), &update::AppcastUpdater::checkEnded);
    ASSERT_TRUE(ended.wait(20000));
    // The feed went into the domain's file; the failed check left no time.
    EXPECT_TRUE(QFileInfo::exists(plist::sys::prefsFilePath()));
    EXPECT_FALSE(update::AppcastUpdater::LastCheckTime().has_value());
    update::AppcastUpdater::resetRun();
    plist::CFPreferences::Forget();
}

// An edition that checks: the open event asks the feed (here a local HTTPS
// server the test's CA vouches for), and the program's handler passes the
// newer release on to the default one, which shows updateWin.
TEST_F(Startup, AnEditionThatChecksShowsANewerReleaseInUpdateWin)
{
    feedtest::FeedServer server;
    server.start();
    if (HasFatalFailure() || IsSkipped())
        return;
    server.serve(QStringLiteral("v7.xml"),
                 "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
                 "<link>https://example.com/hx</link><item><title>HalvexPro 99.0</title>"
                 "<pubDate>Tue, 07 May 2013 14:03:09 +0000</pubDate>"
                 "<enclosure url=\"https://example.com/hx99.dmg\" sparkle:version=\"99.0\" length=\"2460000\"/>"
                 "</item></channel></rss>");
    plist::CFPreferences::Forget();
    update::AppcastUpdater::resetRun();
    edition::current().updateChecks = true;
    edition::current().updateServer = server.base();
    QString title, text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *w = qobject_cast<update::updateWin *>(QApplication::activeModalWidget())) {
            title = w->titleLbl()->text();
            text = w->descLbl()->text();
            Q_EMIT w->cancelBtn()->Action();
        }
    });
    poll.start(50);
    runOpenEvent();
    ASSERT_NE(update::AppcastUpdater::engine(), nullptr);
    QSignalSpy ended(update::AppcastUpdater::engine(), &update::AppcastUpdater::checkEnded);
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_EQ(title, QStringLiteral("There is a free update of ") + App::Name + QStringLiteral(" available."));
    EXPECT_TRUE(text.startsWith(QStringLiteral("You are using version ") + QCoreApplication::applicationVersion() +
                                QStringLiteral(", the most recent available version is 99.0, released on ")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("You can now download HalvexPro 99.0, which is about 2.5 MB in size.")));
    EXPECT_TRUE(update::AppcastUpdater::HasUpdateWaiting());
    update::AppcastUpdater::resetRun();
    plist::CFPreferences::Forget();
}

TEST_F(Startup, CloseAppCommitsSavesBacksUpWhenDueAndQuitsWithZero)
{
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(support(QStringLiteral("halvxitems.hdb"))));

    // The last backup was ten days ago, one a day is due.
    lastBackup(QStringLiteral("05/03/2024"), 1);
    // The record on screen is committed before the preferences are saved.
    startupParts.on.commitShownRecord = [] {
        init::prefsdictionary.setValue(QStringLiteral("committedMarker"), QStringLiteral("yes-committed"));
    };

    init::closeapp();

    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_TRUE(testutil::readFile(support(QStringLiteral("Preferences/HXEPrefs.prf"))).contains("yes-committed"));
    const QStringList backups = QDir(support(QStringLiteral("Backups"))).entryList(QDir::Files);
    bool itemsBackup = false;
    for (const QString &b : backups)
        itemsBackup = itemsBackup || (b.startsWith(QLatin1String("halvxitems")) && b.endsWith(QLatin1String(".bak")));
    EXPECT_TRUE(itemsBackup) << backups.join(QLatin1Char(' ')).toStdString();

    // A second close while ending does nothing more.
    init::closeapp();
    EXPECT_EQ(quitCodes, QList<int>{0});
}

// File > Backup Databases Now, chosen after a normal start: the databases
// go to the backups folder and the settings files are copied beside
// themselves, the key/value file every setting lives in among them.
TEST_F(Startup, BackupNowKeepsACopyOfEverySettingsFileTheProgramWrites)
{
    prepareDatabaseSettings();
    app::installMenuCommands();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    lastBackup(QStringLiteral("13/03/2024"), 7);
    init::saveprefs();
    mainwin::main &w = mainwin::instance();
    QAction *backup = w.menuItem(QStringLiteral("FileBackup"));
    ASSERT_NE(backup, nullptr);
    backup->trigger();
    const QStringList backups = QDir(support(QStringLiteral("Backups"))).entryList(QDir::Files);
    EXPECT_TRUE(backups.contains(QStringLiteral("halvxitems15032024.bak"))) << backups.join(' ').toStdString();
    for (const char *file : {"HXEPrefs.prf", "HXdbase.prf"}) {
        const QString original = support(QStringLiteral("Preferences/") + QLatin1String(file));
        ASSERT_TRUE(QFileInfo::exists(original)) << file;
        EXPECT_EQ(testutil::readFile(original + QStringLiteral("15032024.bak")), testutil::readFile(original)) << file;
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
}

// File > Backup Databases Now with a backup folder that cannot be made (a
// file stands where a folder of its path should be): the user is told once
// that the backup could not be made, not once for every database, and the
// day of the last backup stays as it was.
TEST_F(Startup, BackupNowIntoAFolderThatCannotBeMadeSaysSoOnce)
{
    startWithTheMenus();
    lastBackup(QStringLiteral("13/03/2024"), 7);
    ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("afile")), "x"));
    const QString folder = support(QStringLiteral("afile/backups"));
    init::prefsdictionary.setValue(QStringLiteral("backuplocation"), folder);
    init::saveprefs();
    rec.ui.clear();
    QAction *backup = mainwin::instance().menuItem(QStringLiteral("FileBackup"));
    ASSERT_NE(backup, nullptr);
    backup->trigger();
    EXPECT_EQ(rec.ui.messages(),
              QStringList{QStringLiteral("Cannot create backup file your system does not allow you to copy files")});
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupLastDate")), QStringLiteral("13/03/2024"));
}

// The backup folder on a stick that is not plugged in: the stick's own
// folder under media has gone with it. Backup Databases Now, the quit's
// backup and the next start's made that folder anew on the computer's own
// disk and put the backups there without a word, while the user counted on
// them being on the stick. Each says the backup folder cannot be found and
// makes nothing; the day of the last backup stays, so the backup is still
// due. With the stick back its missing backup folder is made on it.
TEST_F(Startup, ABackupFolderOnAStickNotPluggedInIsSaidAndNotMadeOnTheComputer)
{
    startWithTheMenus();
    lastBackup(QStringLiteral("13/03/2024"), 1);
    const QString stick = home.filePath(QStringLiteral("media/STICK"));
    const QString folder = stick + QStringLiteral("/Halvex backups");
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("media"))));
    init::prefsdictionary.setValue(QStringLiteral("backuplocation"), folder);
    init::saveprefs();
    const QString said = QStringLiteral("The databases were not backed up: the backup folder \"%1\" cannot be found. "
                                        "Connect the disk or network share it is on, or choose another \"Backup "
                                        "location\" (Default Settings, Extras), then back up again.")
                             .arg(folder);
    const struct {
        const char *name;
        std::function<void()> backUp;
    } asked[] = {
        {"Backup Databases Now", [] { mainwin::instance().menuItem(QStringLiteral("FileBackup"))->trigger(); }},
        {"the quit", [] { init::closeapp(); }},
        {"the next start",
         [this] {
             TearDown();
             SetUp();
             quitCodes.clear();
             rec.ui.clear();
             testutil::setClock([] { return QDateTime(QDate(2024, 3, 16), QTime(9, 0)); });
             app::installMenuCommands();
             runOpenEvent();
             ASSERT_TRUE(quitCodes.isEmpty());
         }},
    };
    for (const auto &c : asked) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        c.backUp();
        EXPECT_EQ(rec.ui.messages(), QStringList{said});
        EXPECT_FALSE(QFileInfo::exists(stick)) << "nothing made in the stick's place";
        EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupLastDate")), QStringLiteral("13/03/2024"));
    }

    // The stick plugged in: its backup folder is made on it.
    ASSERT_TRUE(QDir().mkpath(stick));
    rec.ui.clear();
    mainwin::instance().menuItem(QStringLiteral("FileBackup"))->trigger();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/halvxitems16032024.bak")));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupLastDate")), QStringLiteral("16/03/2024"));
}

// Another station in the middle of a large change to a database file: 20,000
// committed rows, then an update too large for its page cache, so that
// SQLite writes part of it into the file before any commit. The station
// waits with its change open until the test writes to it.
static void stationWritingUncommitted(const QString &file, QProcess &station)
{
    testutil::sqlite3(file, QStringLiteral("CREATE TABLE filler(v TEXT); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                                           "SELECT x + 1 FROM c WHERE x < 20000) INSERT INTO filler(v) SELECT "
                                           "'committed-' || x FROM c"));
    station.start(QStringLiteral("sqlite3"), {file});
    ASSERT_TRUE(station.waitForStarted());
    station.write("PRAGMA cache_size = 5;\nBEGIN;\nUPDATE filler SET v = 'UNCOMMITTED-' || rowid;\nSELECT 'updated';\n");
    QByteArray said;
    while (!said.contains("updated") && station.waitForReadyRead(10000))
        said += station.readAllStandardOutput();
    ASSERT_TRUE(said.contains("updated")) << station.readAllStandardError().toStdString();
}

// Backup Databases Now while another station is in the middle of a large
// change to the items file: SQLite has already written part of that change
// into the file, and a copy of the file as it lies would be a damaged
// database. The backup waits for the station, then says which database it
// could not copy and why; once the station is done the copy holds the
// committed data.
TEST_F(Startup, BackupNowWhileAnotherStationWritesMakesNoDamagedCopy)
{
    prepareDatabaseSettings();
    app::installMenuCommands();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    lastBackup(QStringLiteral("13/03/2024"), 7);
    init::saveprefs();
    const QString items = support(QStringLiteral("halvxitems.hdb"));
    QProcess station;
    ASSERT_NO_FATAL_FAILURE(stationWritingUncommitted(items, station));
    ASSERT_TRUE(QFileInfo::exists(items + QStringLiteral("-journal")));

    QAction *backup = mainwin::instance().menuItem(QStringLiteral("FileBackup"));
    ASSERT_NE(backup, nullptr);
    rec.ui.clear();
    backup->trigger();
    const QString copy = support(QStringLiteral("Backups/halvxitems15032024.bak"));
    EXPECT_EQ(rec.ui.messages(),
              QStringList{QStringLiteral("The database halvxitems was not backed up because another station was writing to it: "
                                          "its earlier backups are kept. Back up again once that station has finished.")});
    if (QFileInfo::exists(copy)) {
        EXPECT_EQ(testutil::sqlite3(copy, QStringLiteral("PRAGMA integrity_check")).trimmed(), QStringLiteral("ok"));
        EXPECT_EQ(testutil::sqlite3(copy, QStringLiteral("SELECT count(*) FROM filler WHERE v LIKE 'UNCOMMITTED%'"))
                      .trimmed(),
                  QStringLiteral("0"));
    }
    // The databases the station was not writing were backed up.
    EXPECT_TRUE(QFileInfo::exists(support(QStringLiteral("Backups/halvxusers15032024.bak"))));

    // The station gives its change up; the next backup copies the file.
    station.write("ROLLBACK;\n.quit\n");
    station.closeWriteChannel();
    ASSERT_TRUE(station.waitForFinished(10000));
    rec.ui.clear();
    backup->trigger();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(testutil::sqlite3(copy, QStringLiteral("PRAGMA integrity_check")).trimmed(), QStringLiteral("ok"));
    EXPECT_EQ(testutil::sqlite3(copy, QStringLiteral("SELECT count(*) FROM filler WHERE v LIKE 'committed-%'")).trimmed(),
              QStringLiteral("20000"));
    EXPECT_TRUE(QDir(support(QStringLiteral("Backups"))).entryList({QStringLiteral("*.part*")}, QDir::Files).isEmpty());
}

// The backup at the quit cut short: another station is in the middle of a
// large change to the users file, so that database cannot be copied while
// the others are. The backup is not counted as made: the day of the last
// one stays as it was, and the next start, a day later, backs up again
// rather than leave the users a week without a copy.
TEST_F(Startup, ABackupCutShortAtTheQuitIsDueAgainAtTheNextStart)
{
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    lastBackup(QStringLiteral("05/03/2024"), 7);  // ten days ago, one a week
    init::saveprefs();
    const QString users = support(QStringLiteral("halvxusers.hdb"));
    QProcess station;
    ASSERT_NO_FATAL_FAILURE(stationWritingUncommitted(users, station));
    rec.ui.clear();

    init::closeapp();

    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_EQ(rec.ui.messages(),
              QStringList{QStringLiteral("The database halvxusers was not backed up because another station was writing to it: "
                                          "its earlier backups are kept. Back up again once that station has finished.")});
    const QStringList cutShort = QDir(support(QStringLiteral("Backups"))).entryList({QStringLiteral("halvx*")}, QDir::Files);
    EXPECT_TRUE(cutShort.contains(QStringLiteral("halvxitems15032024.bak"))) << cutShort.join(' ').toStdString();
    EXPECT_FALSE(cutShort.contains(QStringLiteral("halvxusers15032024.bak"))) << cutShort.join(' ').toStdString();
    const QByteArray stored = testutil::readFile(support(QStringLiteral("Preferences/HXEPrefs.prf")));
    EXPECT_TRUE(stored.contains("05/03/2024")) << "the day of the last whole backup is kept";
    EXPECT_FALSE(stored.contains("15/03/2024"));

    station.write("ROLLBACK;\n.quit\n");
    station.closeWriteChannel();
    ASSERT_TRUE(station.waitForFinished(10000));

    // The next day's start: the backup is still due and the users are copied.
    TearDown();
    SetUp();
    quitCodes.clear();
    rec.ui.clear();
    const QDateTime nextDay(QDate(2024, 3, 16), QTime(9, 0));
    testutil::setClock([nextDay] { return nextDay; });
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
    const QString copy = support(QStringLiteral("Backups/halvxusers16032024.bak"));
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(testutil::sqlite3(copy, QStringLiteral("SELECT count(*) FROM filler WHERE v LIKE 'committed-%'")).trimmed(),
              QStringLiteral("20000"));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupLastDate")), QStringLiteral("16/03/2024"));
}

// Backup Databases Now into a backup folder on a disk with no room for the
// items file (a small stick, a full share): it said the system does not
// allow copying files. It says the folder has no room left, leaves no
// partial copy there and keeps the day of the last backup; with room the
// same command backs up.
TEST_F(Startup, BackupNowOntoAFullDiskSaysThereIsNoRoom)
{
    startWithTheMenus();
    lastBackup(QStringLiteral("13/03/2024"), 7);
    const QString items = support(QStringLiteral("halvxitems.hdb"));
    testutil::sqlite3(items, QStringLiteral("CREATE TABLE filler(v TEXT); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                                            "SELECT x + 1 FROM c WHERE x < 20000) INSERT INTO filler(v) SELECT "
                                            "'committed-' || x FROM c"));
    const QString folder = home.filePath(QStringLiteral("stick"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(testutil::run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", folder}), 0)
        << "a small disk for the backups";
    auto unmount = qScopeGuard([&] { testutil::run(QStringLiteral("umount"), {folder}); });
    init::prefsdictionary.setValue(QStringLiteral("backuplocation"), folder);
    init::saveprefs();
    QAction *backup = mainwin::instance().menuItem(QStringLiteral("FileBackup"));
    ASSERT_NE(backup, nullptr);
    rec.ui.clear();

    backup->trigger();

    EXPECT_EQ(rec.ui.messages(),
              QStringList{QStringLiteral("The backup folder \"%1\" has no room left for the backups: their earlier "
                                         "copies are kept. Make room on its disk or choose another backup folder, "
                                         "then back up again.")
                              .arg(folder)});
    const QStringList left = QDir(folder).entryList(QDir::Files);
    EXPECT_FALSE(left.contains(QStringLiteral("halvxitems15032024.bak"))) << left.join(' ').toStdString();
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.part*")}, QDir::Files).isEmpty()) << left.join(' ').toStdString();
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupLastDate")), QStringLiteral("13/03/2024"));

    // Room made: the folder back on the ordinary disk.
    unmount.dismiss();
    ASSERT_EQ(testutil::run(QStringLiteral("umount"), {folder}), 0);
    rec.ui.clear();
    backup->trigger();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
    EXPECT_EQ(testutil::sqlite3(QDir(folder).filePath(QStringLiteral("halvxitems15032024.bak")),
                                QStringLiteral("SELECT count(*) FROM filler"))
                  .trimmed(),
              QStringLiteral("20000"));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupLastDate")), QStringLiteral("15/03/2024"));
}

// The items file's first page damaged while the program runs: SQLite
// cannot read its table list any more. Backup Databases Now names the
// damaged database and keeps the copy made earlier that day.
TEST_F(Startup, BackupNowOfADatabaseWhoseTableListIsDamagedKeepsTheDaysCopy)
{
    prepareDatabaseSettings();
    app::installMenuCommands();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    lastBackup(QStringLiteral("13/03/2024"), 7);
    init::saveprefs();
    QAction *backup = mainwin::instance().menuItem(QStringLiteral("FileBackup"));
    ASSERT_NE(backup, nullptr);
    backup->trigger();
    const QString copy = support(QStringLiteral("Backups/halvxitems15032024.bak"));
    const QByteArray good = testutil::readFile(copy);
    ASSERT_FALSE(good.isEmpty());
    const QString items = support(QStringLiteral("halvxitems.hdb"));
    QFile file(items);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(100));  // the first page's header, past the file's own
    ASSERT_EQ(file.write(QByteArray::fromHex("050000000900" "00ffffffffff")), 12);
    file.close();
    ASSERT_TRUE(testutil::sqlite3(items, QStringLiteral("SELECT count(*) FROM sqlite_master")).isEmpty());
    rec.ui.clear();

    backup->trigger();

    EXPECT_EQ(rec.ui.messages(), QStringList{kItemsDamaged});
    EXPECT_EQ(testutil::readFile(copy), good);
}

TEST_F(Startup, CloseAppWithoutADueBackupMakesNone)
{
    prepareDatabaseSettings();
    runOpenEvent();
    // Two days since the last backup, one a week is due.
    lastBackup(QStringLiteral("13/03/2024"), 7);
    init::closeapp();
    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_TRUE(QDir(support(QStringLiteral("Backups"))).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(rec.ui.progressOpen);
}

// A copy cut short on an earlier day (the machine lost power half-way
// through) lay in the backup folder for good, as large as the database it
// was copying. The next check clears it away; a copy of today, which may be
// another station's in progress, and files of other names stay.
TEST_F(Startup, ACopyCutShortOnAnEarlierDayIsClearedAwayAtTheQuit)
{
    prepareDatabaseSettings();
    runOpenEvent();
    lastBackup(QStringLiteral("13/03/2024"), 7);
    const QDir backups(support(QStringLiteral("Backups")));
    const QStringList gone{"halvxitems10032024.bak.part", "halvxitems10032024.bak.part-journal",
                           "halvxlog09032024.bak.4242-0badcafe.part", "halvxlog09032024.bak.4242-0badcafe.part-journal"};
    const QStringList kept{"halvxusers15032024.bak.part", "halvxloc15032024.bak.4242-0badcafe.part", "notes.bak.part"};
    for (const QString &name : gone + kept)
        ASSERT_TRUE(testutil::writeFile(backups.filePath(name), QByteArray(4096, 'p')));
    init::closeapp();
    EXPECT_EQ(quitCodes, QList<int>{0});
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(backups.entryList(QDir::Files, QDir::Name), expected);
}

// Preferences saved with OK copy the settings files beside themselves. That
// is no backup of the databases: the day of their last backup, which the
// schedule counts from and the settings window shows, stays as it was, and
// the week's backup falls due when the week is up.
TEST_F(Startup, SavingThePreferencesDoesNotPutOffTheDatabaseBackup)
{
    startAsMainWires();
    lastBackup(QStringLiteral("10/03/2024"), 7);
    init::saveprefs();
    auto *item = mainwin::instance().findChild<QAction *>(QStringLiteral("NavigationPreferences"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(settingsui::settings::isOpen(false));
    QTest::mouseClick(settingsui::settings::instance(false)->Box2(1), Qt::LeftButton); // OK
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settingsui::settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(support(QStringLiteral("Preferences/HXEPrefs.prf15032024.bak"))));
    EXPECT_TRUE(QDir(support(QStringLiteral("Backups"))).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupLastDate")), QStringLiteral("10/03/2024"));
    EXPECT_TRUE(testutil::readFile(support(QStringLiteral("Preferences/HXEPrefs.prf"))).contains("10/03/2024"));

    // Eight days after the last backup the user quits: the week is up.
    const QDateTime later(QDate(2024, 3, 18), QTime(17, 0));
    testutil::setClock([later] { return later; });
    init::closeapp();
    EXPECT_EQ(quitCodes, QList<int>{0});
    const QStringList backups = QDir(support(QStringLiteral("Backups"))).entryList(QDir::Files);
    EXPECT_TRUE(backups.contains(QStringLiteral("halvxitems18032024.bak"))) << backups.join(' ').toStdString();
}

// A preferences file the start could not read (here one far larger than the
// program ever writes) is run on the defaults, and it is still there as it
// was when the user quits with Ctrl+Q: the defaults never take its place.
TEST_F(Startup, APreferencesFileTheStartCouldNotReadOutlivesTheQuit)
{
    prepareDatabaseSettings();
    const QString file = support(QStringLiteral("Preferences/HXEPrefs.prf"));
    QByteArray kept = "<!!!vatrate!!!>17.5<!!!companyinfo(0)!!!>Harbour Tools<!!!notes!!!>";
    kept.append(QByteArray(5 * 1024 * 1024, 'x'));
    ASSERT_TRUE(testutil::writeFile(file, kept));

    app::installMenuCommands();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    EXPECT_NE(init::prefsdictionary.Text(QStringLiteral("vatrate")), QStringLiteral("17.5"));
    EXPECT_TRUE(testutil::readFile(file) == kept) << "replaced by the start";
    mainwin::main &w = mainwin::instance();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_TRUE(testutil::readFile(file) == kept) << "replaced by the quit";
}

// ---- Under an X server (run by ctest on the shared display) ----

namespace {

// The stacking of the X server's top-level windows, bottom first, as
// another client reads it.
QList<unsigned long> stackingOrder()
{
    static QLibrary x11(QStringLiteral("X11"), 6);
    using Display = void;
    static auto open = reinterpret_cast<Display *(*)(const char *)>(x11.resolve("XOpenDisplay"));
    static auto close = reinterpret_cast<int (*)(Display *)>(x11.resolve("XCloseDisplay"));
    static auto rootOf = reinterpret_cast<unsigned long (*)(Display *)>(x11.resolve("XDefaultRootWindow"));
    static auto query = reinterpret_cast<int (*)(Display *, unsigned long, unsigned long *, unsigned long *,
                                                 unsigned long **, unsigned *)>(x11.resolve("XQueryTree"));
    static auto release = reinterpret_cast<int (*)(void *)>(x11.resolve("XFree"));
    QList<unsigned long> order;
    if (!open || !close || !rootOf || !query || !release)
        return order;
    Display *d = open(nullptr);
    if (!d)
        return order;
    unsigned long root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (query(d, rootOf(d), &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n; ++i)
            order << children[i];
        release(children);
    }
    close(d);
    return order;
}

} // namespace

class StartupX11 : public Startup {};

// The getting-started window of a first start is in front of the main
// window, and stays there when the first set-up brings the main window
// forward (the database connection made, the main window shown again).
TEST_F(StartupX11, TheGettingStartedWindowStaysInFrontOfTheMainWindow)
{
    if (!apptest::onX11())
        HX_MISSING("no X server");
    startupParts.on.started = nullptr;  // the program's own window
    runOpenEvent();
    ASSERT_TRUE(mainwin::exists());
    started *guide = started::openWindow();
    ASSERT_NE(guide, nullptr);
    mainwin::main &w = mainwin::instance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(guide));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto inFront = [&] {
        const QList<unsigned long> order = stackingOrder();
        const qsizetype g = order.indexOf(guide->winId()), m = order.indexOf(w.winId());
        return g >= 0 && m >= 0 && g > m;
    };
    EXPECT_TRUE(QTest::qWaitFor(inFront, 3000)) << "after the start";

    app::connectionWindowHost().showMainWindow();
    EXPECT_TRUE(QTest::qWaitFor(inFront, 3000)) << "after the first set-up";
    EXPECT_TRUE(guide->isVisible());
    guide->closeWindow();
}

// The record counters never count the hidden numbering row, also when a
// group delete recounts after the start-up: deleting the one item listed
// leaves the item count at 0, so the booking page says there are no items.
// The main window paints once at start: its redraw before the splash
// joins the first paint when it is still to come, and is not a second
// paint of every control when the window painted already (inside the
// backup check's yield).
TEST_F(Startup, TheMainWindowPaintsOnceBeforeTheSplash)
{
    prepareDatabaseSettings();
    struct PaintCounter : QObject {
        // How many steps were logged when the whole surface painted (a
        // field's cursor repaints the part of it under the field).
        QList<int> stepsAtPaint;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("content")) {
                auto *surface = static_cast<QWidget *>(watched);
                if (qobject_cast<mainwin::main *>(surface->window()) &&
                    static_cast<QPaintEvent *>(event)->rect() == surface->rect())
                    stepsAtPaint << int(app::steplog().size());
            }
            return false;
        }
    } counter;
    // The database start lets the shown window paint (as its yields do
    // once they have waited long enough), and the splash's own loop
    // paints what is still to paint.
    app::OwnStartupParts own;
    startupParts.on.setstartupcaptions = [&own] {
        own.setstartupcaptions();
        QTest::qWait(30);
    };
    startupParts.on.splash = [] { QTest::qWait(50); };
    qApp->installEventFilter(&counter);
    runOpenEvent();
    qApp->removeEventFilter(&counter);
    ASSERT_TRUE(quitCodes.isEmpty());
    const int redrawStep = int(app::steplog().indexOf(QStringLiteral("22 invalidate"))) + 1;
    const int splashStep = int(app::steplog().indexOf(QStringLiteral("23 splash"))) + 1;
    ASSERT_GT(redrawStep, 0) << app::steplog().join(QLatin1Char(',')).toStdString();
    ASSERT_EQ(splashStep, redrawStep + 1);
    QList<int> untilSplash;
    for (int at : counter.stepsAtPaint)
        if (at <= splashStep)
            untilSplash << at;
    ASSERT_FALSE(untilSplash.isEmpty()) << "the main window did not paint before the splash closed";
    EXPECT_EQ(untilSplash.size(), 1) << "painted with these many steps logged: "
                                     << testing::PrintToString(counter.stepsAtPaint);
    // It painted before the redraw was asked for, so a redraw would have
    // been a second paint.
    EXPECT_LT(untilSplash.first(), redrawStep);
}

// The pictures the build bakes are the pixels the program would draw or
// decode: the main window's paper, drawn, and each edition's splash
// picture, decoded from its file; and they are what the window and the
// splash are given.
TEST_F(Startup, TheBakedPicturesAreThePixelsTheProgramWouldDrawOrDecode)
{
    for (const char *name : {"paperBackdrop", "paperStrip"}) {
        const QString n = QString::fromLatin1(name);
        const QImage baked = uicommon::bakedPicture(n).toImage();
        ASSERT_FALSE(baked.isNull()) << name << " is not baked";
        EXPECT_EQ(baked, tablewin::pictures::draw(n).toImage()) << name;
        EXPECT_EQ(tablewin::pictures::get(n).toImage(), baked) << name;
    }
    for (const char *file : {"HX.png", "HX1.png", "Wz.gif"}) {
        const QString f = QString::fromLatin1(file);
        const QImage baked = uicommon::bakedPicture(f).toImage();
        ASSERT_FALSE(baked.isNull()) << file << " is not baked";
        EXPECT_EQ(baked, QPixmap(QStringLiteral(":/HalvexPro/pictures/") + f).toImage()) << file;
        EXPECT_EQ(commondialogs::picture(f).toImage(), baked) << file;
    }
    // A name nothing was baked for is drawn as before.
    EXPECT_TRUE(uicommon::bakedPicture(QStringLiteral("korvaLogo")).isNull());
    EXPECT_FALSE(tablewin::pictures::get(QStringLiteral("korvaLogo")).isNull());
    // A form cut short, or of another kind, is not taken.
    const QByteArray form = uicommon::bakedForm(tablewin::pictures::draw(QStringLiteral("paperStrip")).toImage());
    ASSERT_FALSE(form.isEmpty());
    const auto *bytes = reinterpret_cast<const uchar *>(form.constData());
    EXPECT_FALSE(uicommon::fromBakedForm(bytes, form.size()).isNull());
    EXPECT_TRUE(uicommon::fromBakedForm(bytes, form.size() - 1).isNull());
    EXPECT_TRUE(uicommon::fromBakedForm(bytes + 1, form.size() - 1).isNull());
    EXPECT_TRUE(uicommon::bakedForm(QImage(4, 4, QImage::Format_Indexed8)).isEmpty());
}

TEST_F(Startup, AGroupDeleteAfterTheStartUpCountsWithoutTheNumberingRow)
{
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    const QString items = support(QStringLiteral("halvxitems.hdb"));
    testutil::sqlite3(items, QStringLiteral("DELETE FROM items; INSERT INTO items (itemfield0) VALUES ('*****'), ('D1')"));
    ASSERT_EQ(testutil::sqlite3(items, QStringLiteral("SELECT count(*) FROM items")).trimmed(), "2");
    mainwin::main &w = mainwin::instance();
    w.TabPanel1()->setValue(3);
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w.ListBox1());
    ASSERT_NE(list, nullptr);
    list->resize(967, 424);
    MainMod::getitemlist(QStringLiteral("SELECT * FROM items WHERE itemfield0 = 'D1'"));
    ASSERT_EQ(list->ListCountDOD(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 0)).center());
    ASSERT_EQ(list->SelCountDOD(), 1);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(testutil::sqlite3(items, QStringLiteral("SELECT itemfield0 FROM items")).trimmed(), "*****");
    EXPECT_EQ(init::numitems, 0);
}

// A start makes the page it shows; the money box, the details pages, the
// booking page, the record list and the label editor are made when first
// shown, with
// what the start set on them (captions, boxes) as if they had been made at
// start, and what is read of them meanwhile (the shown record's fields, the
// captions) reads as the made page shows it.
TEST_F(Startup, ThePagesTheStartDoesNotShowAreMadeWhenFirstShownWithWhatItSetOnThem)
{
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    mainwin::main &w = mainwin::instance();
    const struct {
        const char *name;
        int index;
    } held[] = {{"Box3", 7},     {"itemlabels", -1}, {"Fieldlabel", 0}, {"Itemfield", 8},   {"ScreenText", 9},
                {"itemid", -1},  {"ListBox1", -1},   {"listNewBtn", -1}, {"labstart", 5},   {"canvas6", -1},
                {"editPrevTabs", -1}, {"LabelEditorSidebar", -1},
                // The editor's tool strip and property panels, parked out of
                // view.
                {"toolbarCanv", -1}, {"barcBtn", -1}, {"repeatlabel", -1}, {"PagePanel3", -1}, {"marginc", -1},
                {"Margins", 0}, {"labstart", 0}, {"leftFld", -1}, {"formatTabs", -1},
                // The record-selection holders, parked above the window.
                {"pointsize", -1}, {"fieldLst", -1}, {"selRecord", -1}, {"labstart", 2},
                // The editor's table chooser, size box and line width field.
                {"tablPop", -1}, {"Textpop", -1}, {"TextField5", -1}};
    for (const auto &c : held) {
        EXPECT_TRUE(w.isHeldBack(QString::fromLatin1(c.name), c.index)) << c.name << c.index;
        EXPECT_EQ(w.madeControl(QString::fromLatin1(c.name), c.index), nullptr) << c.name << c.index;
    }

    // The criteria as the shown record reads them, and the details pages'
    // captions as the preferences read them, the pages still held back.
    const parselabels::RecordSource before = mainwin::shownRecord();
    QStringList captions;
    for (int i = 0; i < 9; ++i)
        captions << init::prefsmainwindow().fieldLabel(i);
    EXPECT_TRUE(w.isHeldBack(QStringLiteral("Fieldlabel"), 0));

    // The booking page and its page object, which takes the item field's
    // keys.
    EXPECT_EQ(w.findChild<QObject *>(QStringLiteral("bookingPage")), nullptr);
    w.TabPanel1()->setValue(1);
    ASSERT_NE(w.madeControl(QStringLiteral("itemid")), nullptr);
    EXPECT_NE(w.findChild<QObject *>(QStringLiteral("bookingPage")), nullptr);

    // The record list: its paging captions and its criteria fields.
    w.TabPanel1()->setValue(3);
    ASSERT_NE(w.madeControl(QStringLiteral("listNewBtn")), nullptr);
    const QString limit = QString::number(importstuff::grecordlimit);
    EXPECT_EQ(w.Box4(24)->text(), "First " + limit);
    EXPECT_EQ(w.Box4(25)->text(), "Prev " + limit);
    EXPECT_EQ(w.Box4(26)->text(), "Next " + limit);
    // (The start fields parked with the editor's panels stay held back.)
    for (int i = 0; i < 16; ++i)
        if (!w.isHeldBack(QStringLiteral("labstart"), i))
            if (kinds::TextField *field = w.labstart(i))
                EXPECT_EQ(before.entry(i), field->text()) << i;
    EXPECT_EQ(mainwin::shownRecord().entry(5), before.entry(5));
    // The record list set the editor's copies and start fields without
    // making its panels: the shown record reads what they will show.
    for (const char *name : {"toolbarCanv", "repeatlabel", "PagePanel3"})
        EXPECT_TRUE(w.isHeldBack(QString::fromLatin1(name))) << name;
    EXPECT_EQ(mainwin::shownRecord().value(QStringLiteral("copies")), "1");
    EXPECT_EQ(mainwin::shownRecord().entry(0), "1");

    // The money box: the personality's plural on its user button, as on the
    // main menu's.
    EXPECT_TRUE(w.isHeldBack(QStringLiteral("Box3"), 7));
    w.TabPanel1()->setValue(8);
    ASSERT_NE(w.madeControl(QStringLiteral("Box3"), 7), nullptr);
    EXPECT_EQ(w.Box3(7)->text(), w.Box3(1)->text());
    EXPECT_NE(w.Box3(7)->text(), "User");

    // The item page: the captions read before, the start-up caption of its
    // current-holders list, and the page's handlers (caption editing's
    // banner paints its strip).
    w.TabPanel1()->setValue(4);
    ASSERT_NE(w.madeControl(QStringLiteral("itemlabels")), nullptr);
    for (int i = 0; i < 9; ++i)
        if (kinds::Label *caption = w.Fieldlabel(i))
            EXPECT_EQ(caption->text(), captions.at(i)) << i;
    EXPECT_FALSE(captions.join(QString()).isEmpty());
    for (int i = 0; i < 40; ++i)
        if (LimitedField *box = w.Itemfield(i))
            EXPECT_EQ(before.itemField(i), box->text()) << i;
    EXPECT_TRUE(w.ScreenText(9)->text().contains(QStringLiteral(" Currently "))) << w.ScreenText(9)->text().toStdString();
    ASSERT_NE(w.itemlabels(), nullptr);
    w.itemlabels()->show();
    EXPECT_EQ(w.itemlabels()->grab().toImage().pixelColor(10, w.itemlabels()->height() / 2).rgb(), qRgb(200, 200, 200));

    // Nor do the details pages and the money box make the editor's panels.
    EXPECT_TRUE(w.isHeldBack(QStringLiteral("toolbarCanv")));
    EXPECT_TRUE(w.isHeldBack(QStringLiteral("Margins"), 0));

    // The label editor: the strip in print mode and the inspector on the
    // layout the start loaded, at its print-time page.
    w.TabPanel1()->setValue(2);
    // Its parked panels are made with it, with what the start and the
    // pages shown set on them: the panels' pages, the copies, the margins
    // the preferences gave.
    ASSERT_NE(w.madeControl(QStringLiteral("toolbarCanv")), nullptr);
    ASSERT_NE(w.madeControl(QStringLiteral("PagePanel3")), nullptr);
    ASSERT_NE(w.madeControl(QStringLiteral("fieldLst")), nullptr);
    ASSERT_NE(w.madeControl(QStringLiteral("tablPop")), nullptr);
    EXPECT_GE(w.PagePanel3()->panelCount(), 4);
    EXPECT_GE(w.marginc()->panelCount(), 2);
    EXPECT_EQ(w.repeatlabel()->text(), "1");
    for (int i = 0; i < 4; ++i)
        if (kinds::TextField *margin = w.Margins(i))
            EXPECT_EQ(margin->text(), init::prefsmainwindowrecord().margin(i)) << i;
    auto *sidebar = qobject_cast<sidebar::SidebarContainer *>(w.madeControl(QStringLiteral("LabelEditorSidebar")));
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->page(), sidebar::SidebarContainer::PrintTimePage);
    EXPECT_FALSE(sidebar->editMode());
    ASSERT_NE(w.editPrevTabs(), nullptr);
    EXPECT_EQ(w.editPrevTabs()->itemCount(), 2);
    // Every control of the catalogue is the window's, once.
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join('\n').toStdString();
}

// The record list and the label editor are made the first time the user
// goes there, and their controls, and the controls of the frame their page
// objects hold, answer the first clicks as if made at start.
TEST_F(Startup, TheRecordListAndTheLabelEditorMadeWhenFirstOpenedAnswerTheFirstClicks)
{
    app::installMenuCommands();
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    mainwin::main &w = mainwin::instance();
    QApplication::setActiveWindow(&w);
    for (const char *name : {"ListBox1", "canvas6"})
        EXPECT_EQ(w.madeControl(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(w.findChild<QObject *>(QStringLiteral("editorPage")), nullptr);
    // One item, counted as a start would count it.
    testutil::sqlite3(support(QStringLiteral("halvxitems.hdb")),
                      QStringLiteral("INSERT INTO items (itemfield0) VALUES ('D1')"));
    init::numitems = 1;
    auto click = [](QWidget *b) {
        ASSERT_NE(b, nullptr);
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    };

    // Items > Item List from the main menu's button: the list page comes up.
    QStringList offered;
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Item List"), &offered));
        click(w.Box2(2));
    }
    ASSERT_EQ(w.TabPanel1()->value(), 3) << offered.join('|').toStdString();
    ASSERT_NE(w.madeControl(QStringLiteral("ListBox1")), nullptr);
    // The editor's page is not made by the way.
    EXPECT_EQ(w.madeControl(QStringLiteral("canvas6")), nullptr);
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w.ListBox1());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ListCountDOD(), 1);
    // The page's "New" starts a record of the listed kind.
    w.newrec = 0;
    w.repTitleLbl()->setText(QStringLiteral("Item List"));
    click(w.listNewBtn());
    EXPECT_EQ(w.TabPanel1()->value(), 4);
    EXPECT_EQ(w.newrec, 1);

    // The label editor's page, by its menu command: its zoom buttons (the
    // page's) and the rulers' button (the frame's) act on the first click.
    w.newrec = 0;
    App::menuCommand(QStringLiteral("NavigationReports"));
    ASSERT_EQ(w.TabPanel1()->value(), 2);
    ASSERT_NE(w.findChild<QObject *>(QStringLiteral("editorPage")), nullptr);
    auto *canvas = qobject_cast<app::LabelCanvas *>(w.madeControl(QStringLiteral("canvas6")));
    ASSERT_NE(canvas, nullptr);
    double &scale = testutil::editorLayout().run.scaler;
    scale = app::kStartScale;
    click(w.scaleg(1));
    EXPECT_DOUBLE_EQ(scale, app::kStartScale + 1);
    click(w.scaleg(0));
    EXPECT_DOUBLE_EQ(scale, app::kStartScale);
    // The tool strip and the copies field are made with the page (parked
    // until then): the rulers' button acts on the first click, and copies
    // typed are what a print reads.
    const bool rulers = canvas->showRulers();
    click(w.showRulers());
    EXPECT_EQ(canvas->showRulers(), !rulers);
    kinds::TextField *copies = w.repeatlabel();
    ASSERT_NE(copies, nullptr);
    copies->setFocus();
    QTest::keyClick(copies, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(copies, QStringLiteral("3"));
    EXPECT_EQ(mainwin::shownRecord().value(QStringLiteral("copies")), "3");
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join('\n').toStdString();
}

// A user and a location typed on their pages through the main menu's "New"
// buttons and stored by the quit, then the program started again on the same
// support folder: the next new one of each kind proposes the next number,
// not the one just stored (which the page would refuse as a duplicate), and
// the quit stores it beside the first.
TEST_F(Startup, AfterARestartANewUserOrLocationTakesTheNextNumber)
{
    const struct {
        const char *table;
        int newButton;
        int firstBox;
        const char *idColumn;
        const char *base;
    } kinds[] = {{"users", 38, 1, "userfield0", "halvxusers.hdb"}, {"locations", 39, 76, "locfield0", "halvxloc.hdb"}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.table);
        freshStart();
        prepareDatabaseSettings();
        for (const QString &typed : {QStringLiteral("First"), QStringLiteral("Second")}) {
            SCOPED_TRACE(typed.toStdString());
            runOpenEvent();
            ASSERT_TRUE(quitCodes.isEmpty());
            mainwin::main &w = mainwin::instance();
            rec.ui.clear();
            QTest::mousePress(w.Box3(k.newButton), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(w.Box3(k.newButton), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_EQ(rec.ui.messages(), QStringList());
            ASSERT_NE(w.Userfield(k.firstBox), nullptr);
            QTest::keyClicks(w.Userfield(k.firstBox), typed);
            init::closeapp();
            EXPECT_EQ(quitCodes, QList<int>{0});
            // The program ends; the next start finds what it left.
            TearDown();
            SetUp();
            quitCodes.clear();
        }
        EXPECT_EQ(testutil::sqlite3(support(QLatin1String(k.base)),
                                    QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> '*****' ORDER BY %1")
                                        .arg(QLatin1String(k.idColumn), QLatin1String(k.table)))
                      .trimmed(),
                  QStringLiteral("000001\n000002"));
    }
}

// The overdue reminders the start-up sends over the starts of one reminder
// period. The mail server turns one user's address away for the moment (a
// mailbox busy, 450), so that start's run is not done, and the program then
// ends without its Quit: the next start offers the run again and sends what
// failed, once the server takes it, and nothing the users and the copy
// address already have. The run then done, a further start offers nothing.
TEST_F(Startup, ARemindersRunCutShortSendsTheNextStartOnlyWhatFailed)
{
    mailtest::UnrulyMailServer server;
    ASSERT_FALSE(server.start().isEmpty()) << server.why().toStdString();
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QString ann = "ann-" + tag + "@reader.test";
    const QString zoe = "zoe-" + tag + "@reader.test";
    const QString copies = "desk-" + tag + "@reader.test";
    const QString question = QStringLiteral("Do you want to send reminders for overdue items.");

    // The program set up on local database files: two users with an
    // overdue loan each, the mail settings and reminders at start-up on,
    // kept by the Quit.
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_TRUE(bookingdb::exec(init::dbNames.userbase,
                                "INSERT INTO users (userfield0, userfield1, userfield2, userfield3, userfield19) "
                                "VALUES ('U1', 'Ms', 'Ann', 'Lee', ?), ('U2', 'Ms', 'Zo\u00eb', 'Moss', ?)",
                                {ann, zoe}));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase,
                                "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield9, itemfield36) "
                                "VALUES ('A', 'Drill', 'OUT', '2000-01-03', ''), ('B', 'Saw', 'OUT', '2000-01-03', '')"));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.logbase,
                                "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, "
                                "dispnum, serial, usernamef) VALUES "
                                "('2000-01-01', '10:00', '2000-01-03', 'A', 'U1', 'Ann', 'OUT', 1, 'T1', '', 'Lee'), "
                                "('2000-01-01', '10:00', '2000-01-03', 'B', 'U2', 'Zo\u00eb', 'OUT', 1, 'T2', '', 'Moss')"));
    remindThrough({QStringLiteral("127.0.0.1"), server.port(), {}, {}, {}});
    Dictionary &prefs = init::prefsdictionary;
    prefs.setValue("emailNotifCCAddr", copies);
    prefs.setValue("emailRemDays", "2");
    prefs.setValue("emailSendDate",
                   double(datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime()) - 86400));
    init::closeapp();
    ASSERT_EQ(quitCodes, QList<int>{0});

    struct Start {
        const char *what;
        const char *server;  // how the mail server behaves
        bool asked;
        int errors;
        int ann, zoe, copies;  // every message the server holds by then
        bool quit;             // else the program ends without its Quit
    };
    const std::vector<Start> starts{
        {"Zo\u00eb's mailbox busy", "defer zoe-", true, 1, 1, 0, 2, false},
        {"the server takes it", "ok", true, 0, 1, 1, 2, true},
        {"the run done", "ok", false, 0, 1, 1, 2, true},
    };
    for (const Start &s : starts) {
        SCOPED_TRACE(s.what);
        server.misbehave(QString::fromLatin1(s.server));
        // The program ends; the next start finds what it left.
        TearDown();
        SetUp();
        quitCodes.clear();
        rec.ui.clear();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        ASSERT_TRUE(mailtest::waitIdle());
        EXPECT_EQ(rec.ui.questions(), s.asked ? QStringList{question} : QStringList());
        // The question window's heading: the question's title.
        QStringList headings;
        for (const ui::RecordingUi::Event &e : rec.ui.events)
            if (e.kind == QLatin1String("question"))
                headings << e.title;
        EXPECT_EQ(headings, s.asked ? QStringList{"Send Reminders?"} : QStringList());
        const QStringList errors = rec.ui.messages().filter(QStringLiteral("Error: "));
        EXPECT_EQ(errors.size(), s.errors) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(rec.ui.messages().size(), s.errors) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(server.storedCount(ann), s.ann);
        EXPECT_EQ(server.storedCount(zoe), s.zoe);
        EXPECT_EQ(server.storedCount(copies), s.copies);
        if (s.quit) {
            init::closeapp();
            EXPECT_EQ(quitCodes, QList<int>{0});
        }
    }
}

// The start-up's reminder run against a mail server that misbehaves, and
// the next start once it behaves: Ann Lee, Bob Day and Cy Noe each hold an
// overdue item, every reminder copied to the desk; the messages go Bob's,
// the copy, Ann's, the copy, Cy's, the copy. What the server took is kept
// as sent, and the next start sends only the rest, nothing twice. An
// address turned away for good ends its part of the run: it is said, with
// what to do, and the next start does not offer the run again only to be
// refused the same way. Addresses refused by the server's policy do not end
// the run, not even the first two of it: the others' reminders go, and the
// refused users are named at its end.
TEST_F(Startup, TheRemindersAgainstAMailServerThatMisbehaves)
{
    mailtest::UnrulyMailServer server;
    ASSERT_FALSE(server.start().isEmpty()) << server.why().toStdString();
    datastore::mail::setTimeouts(3, 6);
    const auto timeouts = qScopeGuard([] { datastore::mail::setTimeouts(30, 120); });
    struct Count {
        int bob, ann, cy, desk;
    };
    struct Case {
        const char *what;
        const char *misbehaves;
        bool tls;      // the first start asks for TLS of a server that has none
        int errors;    // boxes "Error: ..." of the first start
        const char *told;  // what the box says
        const char *refused;  // whose address the first start says was refused ("ann", "bob"), if any's
        // The users the first start names as refused by the server's policy
        // while it took no message (each "Bob Day (U2)" at his address).
        std::vector<const char *> held;
        Count first;
        bool askedAgain;  // the next start offers the run
        Count second;
    };
    const std::vector<Case> cases{
        {"a mailbox busy for the moment (450)", "defer ann-", false, 1, "450 4.2.1 Mailbox busy, try again later", nullptr, {}, {1, 0, 1, 3}, true, {1, 1, 1, 3}},
        {"no such mailbox (550)", "reject ann-", false, 1, "550 5.1.1 No such mailbox here", "ann", {}, {1, 0, 1, 3}, false, {1, 0, 1, 3}},
        // One address the server's policy will not deliver to (a blocked
        // domain): passed over as one refused for good, the others go,
        // also when it is the run's first message.
        {"one address refused by the server's policy (550 5.7.1)", "policy ann-", false, 1, "550 5.7.1 <ann-", "ann", {}, {1, 0, 1, 3}, false, {1, 0, 1, 3}},
        {"the first address refused by the server's policy (550 5.7.1)", "policy bob-", false, 1, "550 5.7.1 <bob-", "bob", {}, {0, 1, 1, 3}, false, {0, 1, 1, 3}},
        // The copy address turned away for good: said once, the users'
        // reminders go, and the run is done.
        {"no such mailbox for the copies (550)", "reject desk-", false, 1, "550 5.1.1 No such mailbox here", nullptr, {},
         {1, 1, 1, 0}, false, {1, 1, 1, 0}},
        {"the copies refused by the server's policy (550 5.7.1)", "policy desk-", false, 1, "550 5.7.1 <desk-", nullptr, {},
         {1, 1, 1, 0}, false, {1, 1, 1, 0}},
        {"the line dropped after the third message", "drop 3", false, 1,
         "The mail server 127.0.0.1:%1 closed the connection before the message was sent", nullptr, {}, {1, 1, 0, 1}, true, {1, 1, 1, 3}},
        {"TLS asked of a server that has none", "ok", true, 1,
         "No encrypted connection could be made with the mail server 127.0.0.1:%1", nullptr, {}, {0, 0, 0, 0}, true, {1, 1, 1, 3}},
        // The first two messages refused by the server's policy, the user's
        // and the copy: the others' reminders still go, and the run is done.
        {"the first user and the copies refused by the server's policy (550 5.7.1)", "policy bob- desk-", false, 2,
         "550 5.7.1 <bob-", "bob", {}, {0, 1, 1, 0}, false, {0, 1, 1, 0}},
        // Relaying denied is a refusal by policy as a blocked domain is, of
        // every address: each user's reminder is tried, the users are named,
        // and the run is offered again.
        {"relaying denied (554 5.7.1)", "relay", false, 4, "554 5.7.1 Relay access denied", nullptr,
         {"Bob Day (U2)", "Ann Lee (U1)", "Cy Noe (U3)"}, {0, 0, 0, 0}, true, {1, 1, 1, 3}},
        // Refusals that every other message would meet: the run ends at the
        // first, with one box, and is offered again.
        {"the sender refused (553)", "nosender", false, 1, "553 5.7.1 Sender address rejected", nullptr, {}, {0, 0, 0, 0}, true, {1, 1, 1, 3}},
        // A server that takes one message per connection, closing the line
        // a moment after it: every message goes, on a line of its own.
        {"one message per connection", "oneach 0.3", false, 0, "", nullptr, {}, {1, 1, 1, 3}, false, {1, 1, 1, 3}},
        // One that says so at the next message (421) and closes the line.
        {"two messages per connection (421)", "perconn 2", false, 0, "", nullptr, {}, {1, 1, 1, 3}, false, {1, 1, 1, 3}},
        {"too busy after two messages (421)", "busy 2", false, 1, "421 4.3.2 Too busy, try again later", nullptr, {}, {1, 0, 0, 1}, true, {1, 1, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshStart();
        prepareDatabaseSettings();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        for (const auto &[db, table] : {std::pair{init::dbNames.userbase, "users"}, {init::dbNames.itemsbase, "items"},
                                        {init::dbNames.logbase, "curlist"}})
            ASSERT_TRUE(bookingdb::exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(table)));
        const QString tag = QUuid::createUuid().toString(QUuid::Id128);
        const QString ann = "ann-" + tag + "@reader.test", bob = "bob-" + tag + "@reader.test",
                      cy = "cy-" + tag + "@reader.test", desk = "desk-" + tag + "@reader.test";
        ASSERT_NO_FATAL_FAILURE(threeHoldOverdueItems({ann, bob, cy}));
        remindThrough({QStringLiteral("127.0.0.1"), server.port(), {}, {}, {}});
        Dictionary &prefs = init::prefsdictionary;
        prefs.setValue("emailNotifCCAddr", desk);
        prefs.setValue("emailRemDays", "2");
        prefs.setValue("emailUseSSL", c.tls);
        const double due = double(datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime()) - 86400);
        const double next = double(
            datastore::bookingforms::totalsecondsof(QDateTime(QDate::currentDate().addDays(2), QTime(0, 0))));
        prefs.setValue("emailSendDate", due);
        server.misbehave(QString::fromLatin1(c.misbehaves));
        ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
        ASSERT_TRUE(mailtest::waitIdle());
        const auto expectCount = [&](const Count &n) {
            EXPECT_EQ(server.storedCount(bob), n.bob);
            EXPECT_EQ(server.storedCount(ann), n.ann);
            EXPECT_EQ(server.storedCount(cy), n.cy);
            EXPECT_EQ(server.storedCount(desk), n.desk);
        };
        EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
        const QString said = rec.ui.messages().join('\n');
        EXPECT_EQ(rec.ui.messages().filter(QStringLiteral("Error: ")).size(), c.errors) << said.toStdString();
        EXPECT_EQ(rec.ui.messages().size(), c.errors + (c.refused ? 1 : 0) + (c.held.empty() ? 0 : 1))
            << said.toStdString();
        const QString told = QString::fromLatin1(c.told).replace(QLatin1String("%1"), server.port());
        if (c.errors > 0)
            EXPECT_TRUE(said.startsWith("Error: ") && said.contains(told)) << said.toStdString();
        if (c.refused) {
            const bool isAnn = QLatin1String(c.refused) == QLatin1String("ann");
            EXPECT_TRUE(said.contains(QStringLiteral("No reminder was sent to %1 at \"%2\": the address was refused. "
                                                     "Put the address right in the user's record, then send the "
                                                     "reminders with Send Now in the settings.")
                                          .arg(isAnn ? "Ann Lee (U1)" : "Bob Day (U2)", isAnn ? ann : bob)))
                << said.toStdString();
        }
        if (!c.held.empty()) {
            const QString box = rec.ui.messages().last();
            EXPECT_TRUE(box.startsWith("No reminder was sent to these users: the mail server refused their addresses "
                                       "by its policy and took no other message."))
                << box.toStdString();
            for (const char *who : c.held) {
                const QString name = QString::fromLatin1(who);
                const QString at = name.startsWith("Ann") ? ann : name.startsWith("Bob") ? bob : cy;
                EXPECT_TRUE(box.contains(name + " at \"" + at + "\"")) << box.toStdString();
            }
        }
        expectCount(c.first);
        EXPECT_EQ(prefs.Double("emailSendDate"), c.askedAgain ? due : next);

        // The server behaving, the next start.
        server.misbehave(QStringLiteral("ok"));
        prefs.setValue("emailUseSSL", false);
        ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
        ASSERT_TRUE(mailtest::waitIdle());
        EXPECT_EQ(rec.ui.questions(), c.askedAgain ? QStringList{"Do you want to send reminders for overdue items."}
                                                   : QStringList());
        EXPECT_EQ(rec.ui.messages(), QStringList());
        expectCount(c.second);
        EXPECT_EQ(prefs.Double("emailSendDate"), next);
    }
}

// A mail server that answers slowly: the run's progress window says which
// reminder is on its way, and its Cancel, pressed while the second one
// waits on the server, is taken there: the run ends with that reminder
// unsent, says how many went, and the next start sends only the second and
// the third.
TEST_F(Startup, ASlowMailServerLeavesTheRunsCancelToTheUser)
{
    mailtest::UnrulyMailServer server;
    ASSERT_FALSE(server.start().isEmpty()) << server.why().toStdString();
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QString ann = "ann-" + tag + "@reader.test", bob = "bob-" + tag + "@reader.test",
                  cy = "cy-" + tag + "@reader.test", desk = "desk-" + tag + "@reader.test";
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_NO_FATAL_FAILURE(threeHoldOverdueItems({ann, bob, cy}));
    remindThrough({QStringLiteral("127.0.0.1"), server.port(), {}, {}, {}});
    Dictionary &prefs = init::prefsdictionary;
    prefs.setValue("emailNotifCCAddr", desk);
    prefs.setValue("emailRemDays", "2");
    const double due = double(datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime()) - 86400);
    prefs.setValue("emailSendDate", due);
    server.misbehave(QStringLiteral("slow 0.2"));
    init::closeapp();
    ASSERT_EQ(quitCodes, QList<int>{0});
    TearDown();
    SetUp();
    quitCodes.clear();
    rec.ui.clear();
    rec.ui.realProgress = true;
    testutil::CancelPresser presser("the reminder run", [] {
        const booking *b = booking::openWindow();
        return b && b->caption().contains("Sending reminder 2 of 3");
    });
    presser.start();
    runOpenEvent();
    presser.stop();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_TRUE(mailtest::waitIdle());
    EXPECT_EQ(presser.pressed(), 1);
    EXPECT_EQ(booking::openWindow(), nullptr);
    EXPECT_EQ(rec.ui.messages(), QStringList{"Reminders cancelled: 1 reminder was sent. The others are sent when "
                                             "the reminders are offered again."});
    // Bob's reminder with its copy; not Ann's nor Cy's.
    EXPECT_EQ(server.storedCount(bob), 1);
    EXPECT_EQ(server.storedCount(ann), 0);
    EXPECT_EQ(server.storedCount(cy), 0);
    EXPECT_EQ(server.storedCount(desk), 1);
    EXPECT_EQ(prefs.Double("emailSendDate"), due);

    server.misbehave(QStringLiteral("ok"));
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
    ASSERT_TRUE(mailtest::waitIdle());
    EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
    EXPECT_EQ(rec.ui.messages(), QStringList());
    EXPECT_EQ(server.storedCount(bob), 1);
    EXPECT_EQ(server.storedCount(ann), 1);
    EXPECT_EQ(server.storedCount(cy), 1);
    EXPECT_EQ(server.storedCount(desk), 3);
}

// A mail server that answers each command only after two seconds, and the
// run's Cancel pressed while the first reminder waits on it: the run ends
// there and then, not once the server has had its say on the whole
// message, and nothing is taken for sent. The next start, the server
// answering at once, sends every reminder once.
TEST_F(Startup, ACancelTakesTheRunOffAMailServerThatBarelyAnswers)
{
    mailtest::UnrulyMailServer server;
    ASSERT_FALSE(server.start().isEmpty()) << server.why().toStdString();
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QStringList users{"ann-" + tag + "@reader.test", "bob-" + tag + "@reader.test",
                            "cy-" + tag + "@reader.test"};
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_NO_FATAL_FAILURE(threeHoldOverdueItems(users));
    remindThrough({QStringLiteral("127.0.0.1"), server.port(), {}, {}, {}});
    Dictionary &prefs = init::prefsdictionary;
    prefs.setValue("emailRemDays", "2");
    const double due = double(datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime()) - 86400);
    prefs.setValue("emailSendDate", due);
    server.misbehave(QStringLiteral("slow 2"));
    init::closeapp();
    ASSERT_EQ(quitCodes, QList<int>{0});
    TearDown();
    SetUp();
    quitCodes.clear();
    rec.ui.clear();
    rec.ui.realProgress = true;
    QElapsedTimer clock;
    qint64 pressedAt = -1;
    testutil::CancelPresser presser("the reminder run", [&clock, &pressedAt] {
        const booking *b = booking::openWindow();
        if (!b || !b->caption().contains("Sending reminder 1 of 3"))
            return false;
        if (!clock.isValid())
            clock.start();
        // Once the first reminder has been on its way a moment.
        if (clock.elapsed() < 500)
            return false;
        pressedAt = clock.elapsed();
        return true;
    });
    presser.start();
    runOpenEvent();
    presser.stop();
    const qint64 afterCancel = pressedAt >= 0 ? clock.elapsed() - pressedAt : -1;
    ASSERT_TRUE(quitCodes.isEmpty());
    EXPECT_EQ(presser.pressed(), 1);
    EXPECT_GE(afterCancel, 0);
    // A message of this server takes some fourteen seconds.
    EXPECT_LT(afterCancel, 1500);
    EXPECT_EQ(rec.ui.messages(), QStringList{"Reminders cancelled: none was sent. They are sent when the reminders "
                                             "are offered again."});
    for (const QString &to : users)
        EXPECT_EQ(server.storedCount(to), 0) << to.toStdString();
    EXPECT_EQ(prefs.Double("emailSendDate"), due);

    server.misbehave(QStringLiteral("ok"));
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
    ASSERT_TRUE(mailtest::waitIdle());
    EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
    EXPECT_EQ(rec.ui.messages(), QStringList());
    for (const QString &to : users)
        EXPECT_EQ(server.storedCount(to), 1) << to.toStdString();
}

// A mail server that takes each reminder's text at once but answers its end
// only after ten seconds, and the run's Cancel pressed while the first
// reminder waits on that answer: the window is painted meanwhile and the
// Cancel is taken there, within a second or so, not once the server has
// answered; nothing is taken for sent. The next start, the server answering
// at once, sends every reminder once.
TEST_F(Startup, ACancelTakesTheRunOffAMailServerSlowToTakeTheMessage)
{
    mailtest::UnrulyMailServer server;
    ASSERT_FALSE(server.start().isEmpty()) << server.why().toStdString();
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QStringList users{"ann-" + tag + "@reader.test", "bob-" + tag + "@reader.test",
                            "cy-" + tag + "@reader.test"};
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_NO_FATAL_FAILURE(threeHoldOverdueItems(users));
    remindThrough({QStringLiteral("127.0.0.1"), server.port(), {}, {}, {}});
    Dictionary &prefs = init::prefsdictionary;
    prefs.setValue("emailRemDays", "2");
    const double due = double(datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime()) - 86400);
    prefs.setValue("emailSendDate", due);
    server.misbehave(QStringLiteral("slowdata 10"));
    init::closeapp();
    ASSERT_EQ(quitCodes, QList<int>{0});
    TearDown();
    SetUp();
    quitCodes.clear();
    rec.ui.clear();
    rec.ui.realProgress = true;
    QElapsedTimer clock;
    qint64 pressedAt = -1;
    testutil::CancelPresser presser("the reminder run", [&clock, &pressedAt] {
        const booking *b = booking::openWindow();
        if (!b || !b->caption().contains("Sending reminder"))
            return false;
        if (!clock.isValid())
            clock.start();
        // Once the first reminder's text has long been with the server.
        if (clock.elapsed() < 1500)
            return false;
        pressedAt = clock.elapsed();
        return true;
    });
    presser.start();
    runOpenEvent();
    presser.stop();
    const qint64 ended = clock.isValid() ? clock.elapsed() : -1;
    ASSERT_TRUE(quitCodes.isEmpty());
    EXPECT_EQ(presser.pressed(), 1);
    // Pressed while the first reminder waited on the server's answer.
    EXPECT_GE(pressedAt, 1500);
    EXPECT_LT(pressedAt, 4000);
    EXPECT_LT(ended - pressedAt, 1500);
    EXPECT_EQ(rec.ui.messages(), QStringList{"Reminders cancelled: none was sent. They are sent when the reminders "
                                             "are offered again."});
    for (const QString &to : users)
        EXPECT_EQ(server.storedCount(to), 0) << to.toStdString();
    EXPECT_EQ(prefs.Double("emailSendDate"), due);

    server.misbehave(QStringLiteral("ok"));
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
    ASSERT_TRUE(mailtest::waitIdle());
    EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
    EXPECT_EQ(rec.ui.messages(), QStringList());
    for (const QString &to : users)
        EXPECT_EQ(server.storedCount(to), 1) << to.toStdString();
}

// The start-up's reminder run when the mail connection itself fails: a
// server that takes the connection and never answers, a login the server
// refuses, a port where nothing listens. The first message finds it out;
// the run does not try every other reminder and copy in turn, each holding
// the window for the connection's time-out and ending in a box of its own.
// Nothing is sent, the run is offered again, and once the mail settings are
// put right the next start sends every reminder and copy once.
TEST_F(Startup, AMailConnectionThatFailsEndsTheRemindersAtItsFirstMessage)
{
    const mailtest::TestMailServer server = mailtest::testMailServer();
    ASSERT_FALSE(server.host.isEmpty()) << "no test mail server (HX_SMTP_HOST)";
    mailtest::trustTestMailServer();
    datastore::mail::setTimeouts(2, 4);
    // The password kept in the keyring over the starts, as one account's.
    ASSERT_NO_FATAL_FAILURE(useTestKeyring());
    const QString keyring = init::prefssecretservice + QStringLiteral(" failing mail");
    const auto untrust = qScopeGuard([keyring] {
        datastore::mail::setExtraCaFile(QString());
        platform::credentials::remove(keyring, QStringLiteral("emailOutPass"));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        platform::credentials::resetAvailability();
    });
    ASSERT_TRUE(platform::credentials::available());
    init::prefssecretservice = keyring;
    // Takes connections (the system completes them) and says nothing.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QStringList users{"ann-" + tag + "@reader.test", "bob-" + tag + "@reader.test",
                            "cy-" + tag + "@reader.test"};
    const QString copies = "desk-" + tag + "@reader.test";

    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_NO_FATAL_FAILURE(threeHoldOverdueItems(users));
    Dictionary &prefs = init::prefsdictionary;
    prefs.setValue("emailreminder", 1);
    prefs.setValue("emailFromAddr", "library@halvex.test");
    prefs.setValue("emailNotifCCAddr", copies);
    prefs.setValue("emailRemDays", "2");
    const double due = double(datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime()) - 86400);
    prefs.setValue("emailSendDate", due);

    struct Start {
        const char *what;
        QString server;
        bool auth;
        const char *password;
        int errors;
        int each;  // messages each address holds by then
        QString told;  // what the box says, when it is checked
        bool waits = false;  // the connection waits out its time-out
    };
    const std::vector<Start> starts{
        {"a server that never answers", server.host + ":" + QString::number(silent.serverPort()), false, "", 1, 0, {},
         true},
        {"a refused login", server.host + ":" + server.port, true, "not the password", 1, 0,
         "Error: The mail server " + server.host + ":" + server.port + " refused the login of " + server.user +
             " (Login denied: 535 5.7.8 Authentication credentials invalid). Check the user name and the password "
             "on the e-mail page of the settings."},
        {"nothing listening", server.host + ":1", false, "", 1, 0, {}},
        {"the settings put right", server.host + ":" + server.port, false, "", 0, 1, {}},
    };
    for (const Start &s : starts) {
        SCOPED_TRACE(s.what);
        prefs.setValue("emailOutSrv", s.server);
        prefs.setValue("emailUseSSL", false);
        prefs.setValue("emailUseAuth", s.auth);
        prefs.setValue("emailOutUsr", server.user);
        prefs.setValue("emailOutPass", QString::fromLatin1(s.password));
        init::closeapp();
        ASSERT_EQ(quitCodes, QList<int>{0});
        TearDown();
        SetUp();
        init::prefssecretservice = keyring;
        quitCodes.clear();
        rec.ui.clear();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        ASSERT_TRUE(mailtest::waitIdle());
        EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
        const QStringList errors = rec.ui.messages().filter(QStringLiteral("Error: "));
        EXPECT_EQ(errors.size(), s.errors) << rec.ui.messages().join('\n').toStdString();
        if (!s.told.isEmpty() && !errors.isEmpty())
            EXPECT_TRUE(errors.first().startsWith(s.told)) << errors.first().toStdString();
        // One wait for the connection's time-out (4 s), not one for each of
        // the three messages (12 s), each on a fresh connection. Only a
        // server that never answers has one, and it is counted by the
        // connections it took, not timed: a bound on the whole start failed
        // on loaded machines (with the password read from the keyring, a
        // start on a loaded two-core machine took 13 s alone).
        if (s.waits) {
            int taken = 0;
            for (;;) {
                while (QTcpSocket *c = silent.nextPendingConnection()) {
                    ++taken;
                    delete c;
                }
                if (!silent.waitForNewConnection(200))
                    break;
            }
            EXPECT_EQ(taken, 1) << "connections the never-answering server took";
        }
        for (const QString &to : users + QStringList{copies})
            EXPECT_EQ(mailtest::storedCount(to), to == copies ? 3 * s.each : s.each) << to.toStdString();
        // Offered again while anything is still to go.
        EXPECT_EQ(prefs.Double("emailSendDate"),
                  s.errors ? due
                           : double(datastore::bookingforms::totalsecondsof(
                                 QDateTime(QDate::currentDate().addDays(2), QTime(0, 0)))));
    }
}

// Reminders every 3 days, and the program not started for ten days: the
// first start sends the reminders, and a second start that day offers
// nothing and sends nothing more. The next run is at the start of the third
// day from now, not one still in the past.
TEST_F(Startup, RemindersAfterALongPauseGoOnceNotAgainAtTheNextStart)
{
    const mailtest::TestMailServer server = mailtest::testMailServer();
    ASSERT_FALSE(server.host.isEmpty()) << "no test mail server (HX_SMTP_HOST)";
    mailtest::trustTestMailServer();
    const auto untrust = qScopeGuard([] { datastore::mail::setExtraCaFile(QString()); });
    const QString ann = "ann-" + QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_NO_FATAL_FAILURE(annHoldsAnOverdueDrill(ann));
    remindThrough(server);
    Dictionary &prefs = init::prefsdictionary;
    prefs.setValue("emailRemDays", "3");
    const double stored =
        double(datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime()) - 10 * 86400);
    prefs.setValue("emailSendDate", stored);
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "the first start" : "a second start that day");
        ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
        ASSERT_TRUE(mailtest::waitIdle());
        EXPECT_EQ(rec.ui.questions(),
                  asked ? QStringList{"Do you want to send reminders for overdue items."} : QStringList());
        EXPECT_TRUE(rec.ui.messages().filter("Error: ").isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(mailtest::storedCount(ann), 1);
        EXPECT_EQ(prefs.Double("emailSendDate"), double(datastore::bookingforms::totalsecondsof(
                                                     QDateTime(QDate::currentDate().addDays(3), QTime(0, 0)))));
    }
}

// The reminders as the settings window sends them: the e-mail page's
// fields typed, OK, and the page opened again from the menu for its Send
// Now. Returns after Send Now, once the mail queue is idle.
namespace {
void typeInto(QWidget *w, const QString &text)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    for (const QChar ch : text) { // QTest spells out only ASCII keys
        if (ch == QLatin1Char('\r'))
            QTest::keyClick(w, Qt::Key_Return);
        else if (ch.unicode() < 128)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}
} // namespace

// A new backup folder chosen in the settings window, and "Backup Now"
// pressed before OK: the copies went to the stored folder, and the folder
// the window showed stayed empty, without a word. They go to the folder
// shown; the stored location changes only with OK, as before. A location
// typed as no full path is refused, as OK refuses it, and nothing is made
// under whatever folder the program was started from.
TEST_F(Startup, BackupNowBacksUpIntoTheFolderTheWindowShows)
{
    const struct {
        const char *typed;
        bool backedUp;
    } cases[] = {{"New backups", true}, {"my backups", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        freshStart();
        auto *s = preferencesOfAStart([] {
            testutil::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        });
        ASSERT_NE(s, nullptr);
        QTest::mouseClick(s->sectionBtn(1), Qt::LeftButton); // "Default Settings"
        qobject_cast<Tabbar *>(s->control(QStringLiteral("defaultTabs")))->setSelectedTab(3); // "Extras"
        const QString folder = home.filePath(QString::fromLatin1(c.typed));
        const QString typed = c.backedUp ? folder : QString::fromLatin1(c.typed);
        ASSERT_TRUE(s->mainprefs(1)->isVisible());
        typeInto(s->mainprefs(1), typed);
        rec.ui.clear();
        QTest::mouseClick(qobject_cast<QWidget *>(s->control(QStringLiteral("BackupNowBtn"))), Qt::LeftButton);
        QTest::mouseClick(s->Box2(0), Qt::LeftButton); // Cancel
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (c.backedUp) {
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
        } else {
            EXPECT_EQ(rec.ui.messages(),
                      QStringList{QStringLiteral(
                          "The backup location \"my backups\" is not a full folder path, so no backup was made. "
                          "Choose the folder with its \"Set\" button, type a path from the top folder (\"/\"), or "
                          "leave the field empty to keep the backups in the support folder.")});
            EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(typed)));
        }
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/halvxitems15032024.bak")), c.backedUp);
        EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("Backups/halvxitems15032024.bak"))));
        EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backuplocation")), QStringLiteral("Backups"));
    }
}

// "Backup Now" pressed on the settings window's Extras tab: the copies were
// made, and with no word on success the label beside the button still read
// "Latest Backup: Never" (or the day before), so the user took it that
// nothing had been made. It reads the day of the backup at once. A backup
// into a folder that cannot be made says so and leaves the label as it was.
TEST_F(Startup, BackupNowShowsTheDayOfTheBackupItMade)
{
    const struct {
        bool writable;
        const char *shown;
    } cases[] = {{true, "Latest Backup: 15/03/2024"}, {false, "Latest Backup: 13/03/2024"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.writable ? "writable folder" : "folder that cannot be made");
        freshStart();
        auto *s = preferencesOfAStart([] {
            testutil::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
            init::prefsdictionary.setValue(QStringLiteral("backupLastDate"), QStringLiteral("13/03/2024"));
            init::prefsdictionary.setValue(QStringLiteral("backupEveryPeriod"), 7);
        });
        ASSERT_NE(s, nullptr);
        QTest::mouseClick(s->sectionBtn(1), Qt::LeftButton); // "Default Settings"
        qobject_cast<Tabbar *>(s->control(QStringLiteral("defaultTabs")))->setSelectedTab(3); // "Extras"
        auto *label = qobject_cast<kinds::Label *>(s->control(QStringLiteral("BackupLastDate")));
        ASSERT_NE(label, nullptr);
        ASSERT_EQ(label->text(), QStringLiteral("Latest Backup: 13/03/2024"));
        ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("afile")), "x"));
        const QString folder = c.writable ? home.filePath(QStringLiteral("New backups"))
                                          : support(QStringLiteral("afile/backups"));
        typeInto(s->mainprefs(1), folder);
        rec.ui.clear();
        QTest::mouseClick(qobject_cast<QWidget *>(s->control(QStringLiteral("BackupNowBtn"))), Qt::LeftButton);

        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/halvxitems15032024.bak")), c.writable);
        EXPECT_EQ(rec.ui.messages(),
                  c.writable ? QStringList{}
                             : QStringList{QStringLiteral(
                                   "Cannot create backup file your system does not allow you to copy files")});
        EXPECT_EQ(label->text(), QString::fromLatin1(c.shown));
        QTest::mouseClick(s->Box2(0), Qt::LeftButton); // Cancel
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// "Keep backups for" raised in the settings window, and "Backup Now"
// pressed before OK: the purge that runs before the backup went by the
// stored period, and deleted the copies the user had just asked to keep,
// for good whether the window was then saved or cancelled. A longer period
// typed keeps them; a shorter one, or one that is no number, leaves the
// stored period to decide until it is saved.
TEST_F(Startup, BackupNowKeepsTheOlderCopiesALongerKeepPeriodTypedAsksFor)
{
    const struct {
        const char *typed;
        QStringList kept;
    } cases[] = {
        {"365", {"halvxitems08021998.bak", "halvxitems15011998.bak", "halvxitems14121997.bak"}},
        {"50", {"halvxitems08021998.bak"}},
        {"7", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        freshStart();
        const QString backups = support(QStringLiteral("Backups"));
        const QStringList older{"halvxitems08021998.bak", "halvxitems15011998.bak", "halvxitems14121997.bak"};
        auto *s = preferencesOfAStart([&] {
            testutil::setClock([] { return QDateTime(QDate(1998, 3, 15), QTime(10, 0)); });
            init::prefsdictionary.setValue(QStringLiteral("backupKeepPeriod"), 30);
            init::prefsdictionary.setValue(QStringLiteral("backupLastDate"), QStringLiteral("14/03/1998"));
            init::saveprefs();
            // Copies 35, 59 and 91 days old, and yesterday's.
            for (const QString &name : older + QStringList{QStringLiteral("halvxitems14031998.bak")})
                ASSERT_TRUE(testutil::writeFile(QDir(backups).filePath(name), "an earlier copy"));
        });
        ASSERT_NE(s, nullptr);
        QTest::mouseClick(s->sectionBtn(1), Qt::LeftButton); // "Default Settings"
        qobject_cast<Tabbar *>(s->control(QStringLiteral("defaultTabs")))->setSelectedTab(3); // "Extras"
        auto *keep = qobject_cast<QWidget *>(s->control(QStringLiteral("backupKeepFld")));
        ASSERT_NE(keep, nullptr);
        ASSERT_TRUE(keep->isVisible());
        typeInto(keep, QString::fromLatin1(c.typed));
        rec.ui.clear();
        QTest::mouseClick(qobject_cast<QWidget *>(s->control(QStringLiteral("BackupNowBtn"))), Qt::LeftButton);
        QTest::mouseClick(s->Box2(0), Qt::LeftButton); // Cancel
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
        const QStringList left = QDir(backups).entryList({QStringLiteral("halvxitems*")}, QDir::Files);
        for (const QString &name : older)
            EXPECT_EQ(left.contains(name), c.kept.contains(name)) << name.toStdString();
        EXPECT_TRUE(left.contains(QStringLiteral("halvxitems15031998.bak"))) << left.join(' ').toStdString();
        EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupKeepPeriod")), QStringLiteral("30"));
    }
}

// A new user sets "Backup every" to 3 days on the Extras tab, OK, and
// quits: the quit made the first backup, and with it the schedule put its
// own 1 over the 3, so the next start backed up every day and the settings
// window showed 1 again. A period the user chose is kept; only a
// preferences file without one gets the daily schedule.
TEST_F(Startup, BackupPeriodChosenBeforeTheFirstBackupIsKeptAfterQuit)
{
    const struct {
        const char *typed;
        const char *kept;
    } cases[] = {{"3", "3"}, {"14", "14"}, {nullptr, "1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "left as shown");
        freshStart();
        // No backup made yet, as after the first start through the set-up
        // window (and on a server database, which never dates one).
        auto *s = preferencesOfAStart([] {
            init::prefsdictionary.Remove(QStringLiteral("backupLastDate"));
            init::prefsdictionary.Remove(QStringLiteral("backupEveryPeriod"));
            init::saveprefs();
        });
        ASSERT_NE(s, nullptr);
        QTest::mouseClick(s->sectionBtn(1), Qt::LeftButton); // "Default Settings"
        qobject_cast<Tabbar *>(s->control(QStringLiteral("defaultTabs")))->setSelectedTab(3); // "Extras"
        auto *every = qobject_cast<QWidget *>(s->control(QStringLiteral("backupEveryFld")));
        ASSERT_NE(every, nullptr);
        ASSERT_TRUE(every->isVisible());
        if (c.typed)
            typeInto(every, QString::fromLatin1(c.typed));
        QTest::mouseClick(s->Box2(1), Qt::LeftButton); // OK
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settingsui::settings::isOpen(false));
        init::closeapp();
        ASSERT_EQ(quitCodes, QList<int>{0});

        const QByteArray stored = testutil::readFile(support(QStringLiteral("Preferences/HXEPrefs.prf")));
        EXPECT_TRUE(stored.contains("<!!!backupLastDate!!!>")) << "the quit made no backup";
        EXPECT_TRUE(stored.contains(QByteArray("<!!!backupEveryPeriod!!!>") + c.kept)) << stored.toStdString();
        // The next start on the same support folder.
        TearDown();
        SetUp();
        quitCodes.clear();
        auto *again = preferencesOfAStart();
        ASSERT_NE(again, nullptr);
        auto *field = qobject_cast<QLineEdit *>(again->control(QStringLiteral("backupEveryFld")));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.kept));
        QTest::mouseClick(again->Box2(0), Qt::LeftButton); // Cancel
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        init::closeapp();
    }
}

// A user who writes money with a decimal comma sets a fine of "0,35" a day
// on the e-mail page and sends the reminders with Send Now: the letter and
// its subject give the fine total as that user writes numbers, with the
// accents of the names, the items and the subject as typed; a user who
// writes a decimal point gets the point.
TEST_F(Startup, SendNowWritesTheFineTotalAsTheUserWritesNumbers)
{
    const mailtest::TestMailServer server = mailtest::testMailServer();
    ASSERT_FALSE(server.host.isEmpty()) << "no test mail server (HX_SMTP_HOST)";
    mailtest::trustTestMailServer();
    const auto untrust = qScopeGuard([] { datastore::mail::setExtraCaFile(QString()); });
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    struct Case {
        QLocale locale;
        const char *fine;
        const char *total, *subjectTotal;
    };
    const std::vector<Case> cases{
        {QLocale(QLocale::German, QLocale::Germany), "0,35", "2,10", "2,10"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "0.35", "2.10", "2.10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        freshStart();
        QLocale::setDefault(c.locale);
        const QString to = "zoe-" + QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
        settingsui::settings *w = preferencesOfAStart();
        ASSERT_NE(w, nullptr);
        const QString due = datastore::bookingforms::sqldate(QDate::currentDate().addDays(-3));
        // The database files outlive the program's start.
        for (const auto &[db, table] : {std::pair{init::dbNames.userbase, "users"}, {init::dbNames.itemsbase, "items"},
                                        {init::dbNames.logbase, "curlist"}})
            ASSERT_TRUE(bookingdb::exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(table)));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.userbase,
                                    "INSERT INTO users (userfield0, userfield1, userfield2, userfield3, userfield19) "
                                    "VALUES ('U1', 'Fr', 'Zo\u00eb', 'M\u00fcller', ?)",
                                    {to}));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase,
                                    "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield9, itemfield36) "
                                    "VALUES ('A', 'Bohrer \u00d810', 'OUT', ?, ''), ('B', 'S\u00e4ge', 'OUT', ?, '')",
                                    {due, due}));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.logbase,
                                    "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, "
                                    "dispnum, serial, usernamef) VALUES "
                                    "('2000-01-01', '10:00', ?, 'A', 'U1', 'Zo\u00eb', 'OUT', 1, 'T1', '', 'M'), "
                                    "('2000-01-01', '10:00', ?, 'B', 'U1', 'Zo\u00eb', 'OUT', 1, 'T2', '', 'M')",
                                    {due, due}));
        QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton); // "Email Settings"
        typeInto(w->mainprefs(201), server.host + ":" + server.port);
        typeInto(w->mainprefs(208), QStringLiteral("bibliothek@halvex.test"));
        typeInto(w->mainprefs(23), QString::fromLatin1(c.fine));
        typeInto(w->mainprefs(207), QStringLiteral("1"));
        typeInto(qobject_cast<QWidget *>(w->control(QStringLiteral("subjFld"))), QStringLiteral("\u00dcberf\u00e4llig: <ItemCount> Artikel, <FineTotal> \u20ac"));
        typeInto(qobject_cast<QWidget *>(w->control(QStringLiteral("messageArea"))),
                 QStringLiteral("Liebe <FirstName> <SurName>\r<ItemList>\rGeb\u00fchr: <FineTotal> \u20ac"));
        QTest::mouseClick(w->Box2(1), Qt::LeftButton); // OK
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settingsui::settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
        mainwin::instance().findChild<QAction *>(QStringLiteral("NavigationPreferences"))->trigger();
        w = settingsui::settings::instance(false);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton);
        rec.ui.clear();
        auto *sendNow = qobject_cast<ButtonBox *>(w->control(QStringLiteral("sendNowbtn")));
        ASSERT_NE(sendNow, nullptr);
        QTest::mouseClick(sendNow, Qt::LeftButton);
        ASSERT_TRUE(mailtest::waitIdle());
        EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QJsonObject msg = mailtest::storedMessage(to);
        ASSERT_FALSE(msg.isEmpty());
        EXPECT_EQ(mailtest::header(msg, "Subject").toStdString(),
                  ("\u00dcberf\u00e4llig: 2 Artikel, " + QString::fromLatin1(c.subjectTotal) + " \u20ac").toStdString());
        const QString dueShown =
            "\t | Due Back: " + QLocale::system().toString(QDate::currentDate().addDays(-3), "d MMM yyyy");
        EXPECT_EQ(msg["plain"].toString().trimmed().split("\r\n").join('\n').toStdString(),
                  QStringList({"Liebe Zo\u00eb M\u00fcller", "Bohrer \u00d810" + dueShown, "S\u00e4ge" + dueShown,
                               "Geb\u00fchr: " + QString::fromLatin1(c.total) + " \u20ac"})
                      .join('\n')
                      .toStdString());
    }
}

// Send Now among users the run cannot mail: one whose record has no
// e-mail address, one whose address is no address. Each is said, by name
// or address, and the others' reminders go. The run is done all the same:
// the next start does not offer it again only to be refused the same way.
// Once Bob's address is put right, Send Now sends his reminder and nothing
// Ann already has.
TEST_F(Startup, SendNowSaysWhomItCouldNotMailAndMailsTheOthers)
{
    const mailtest::TestMailServer server = mailtest::testMailServer();
    ASSERT_FALSE(server.host.isEmpty()) << "no test mail server (HX_SMTP_HOST)";
    mailtest::trustTestMailServer();
    const auto untrust = qScopeGuard([] { datastore::mail::setExtraCaFile(QString()); });
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QString ann = "ann-" + tag + "@reader.test", bob = "bob-" + tag + ".reader.test";
    const QString bobMended = "bob-" + tag + "@reader.test";
    settingsui::settings *w = preferencesOfAStart([&] {
        remindThrough(server);
        init::prefsdictionary.setValue("emailRemDays", "2");
    });
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(bookingdb::exec(init::dbNames.userbase,
                                "INSERT INTO users (userfield0, userfield1, userfield2, userfield3, userfield19) "
                                "VALUES ('U1', 'Ms', 'Ann', 'Lee', ?), ('U2', 'Mr', 'Bob', 'Day', ?), "
                                "('U3', 'Mx', 'Cy', 'Noe', '')",
                                {ann, bob}));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase,
                                "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield9, itemfield36) "
                                "VALUES ('A', 'Drill', 'OUT', '2000-01-03', ''), ('B', 'Saw', 'OUT', '2000-01-03', ''), "
                                "('C', 'Ladder', 'OUT', '2000-01-03', '')"));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.logbase,
                                "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, "
                                "dispnum, serial, usernamef) VALUES "
                                "('2000-01-01', '10:00', '2000-01-03', 'A', 'U1', 'Ann', 'OUT', 1, 'T1', '', 'Lee'), "
                                "('2000-01-01', '10:00', '2000-01-03', 'B', 'U2', 'Bob', 'OUT', 1, 'T2', '', 'Day'), "
                                "('2000-01-01', '10:00', '2000-01-03', 'C', 'U3', 'Cy', 'OUT', 1, 'T3', '', 'Noe')"));
    QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton); // "Email Settings"
    rec.ui.clear();
    auto *sendNow = qobject_cast<ButtonBox *>(w->control(QStringLiteral("sendNowbtn")));
    ASSERT_NE(sendNow, nullptr);
    QTest::mouseClick(sendNow, Qt::LeftButton);
    ASSERT_TRUE(mailtest::waitIdle());
    EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
    EXPECT_EQ(rec.ui.messages().join('\n').toStdString(),
              QStringList({"Error: \"" + bob + "\" is not an e-mail address.",
                           "No reminder was sent to Cy Noe (U3): the user's record has no e-mail address.",
                           "No reminder was sent to Bob Day (U2) at \"" + bob +
                               "\": the address was refused. Put the address right in the user's record, then "
                               "send the reminders with Send Now in the settings."})
                  .join('\n')
                  .toStdString());
    EXPECT_EQ(mailtest::storedCount(ann), 1);
    EXPECT_EQ(mailtest::storedCount(bob), 0);

    // The next start offers nothing.
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
    ASSERT_TRUE(mailtest::waitIdle());
    EXPECT_EQ(rec.ui.questions(), QStringList());
    EXPECT_EQ(rec.ui.messages(), QStringList());

    // Bob's address put right, and Send Now: his reminder only.
    ASSERT_TRUE(bookingdb::exec(init::dbNames.userbase, "UPDATE users SET userfield19 = ? WHERE userfield0 = 'U2'",
                                {bobMended}));
    mainwin::instance().findChild<QAction *>(QStringLiteral("NavigationPreferences"))->trigger();
    w = settingsui::settings::instance(false);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton);
    rec.ui.clear();
    QTest::mouseClick(qobject_cast<ButtonBox *>(w->control(QStringLiteral("sendNowbtn"))), Qt::LeftButton);
    ASSERT_TRUE(mailtest::waitIdle());
    EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"No reminder was sent to Cy Noe (U3): the user's record has no e-mail address."});
    EXPECT_EQ(mailtest::storedCount(ann), 1);
    EXPECT_EQ(mailtest::storedCount(bobMended), 1);
}

// A CC address the run cannot send to: one that is no address, and one the
// mail server refuses. It is said once, not once for every reminder with a
// box each, and every user still gets a reminder.
TEST_F(Startup, SendNowSaysACcAddressItCannotUseOnce)
{
    const mailtest::TestMailServer server = mailtest::testMailServer();
    ASSERT_FALSE(server.host.isEmpty()) << "no test mail server (HX_SMTP_HOST)";
    mailtest::trustTestMailServer();
    const auto untrust = qScopeGuard([] { datastore::mail::setExtraCaFile(QString()); });
    const std::vector<QString> copies{QStringLiteral("office"), QStringLiteral("b\u00fcro@reader.test")};
    for (const QString &cc : copies) {
        SCOPED_TRACE(cc.toStdString());
        freshStart();
        const QString tag = QUuid::createUuid().toString(QUuid::Id128);
        const QStringList users{"ann-" + tag + "@reader.test", "bob-" + tag + "@reader.test",
                                "cy-" + tag + "@reader.test"};
        settingsui::settings *w = preferencesOfAStart([&] {
            remindThrough(server);
            init::prefsdictionary.setValue("emailNotifCCAddr", cc);
        });
        ASSERT_NE(w, nullptr);
        for (const auto &[db, table] : {std::pair{init::dbNames.userbase, "users"}, {init::dbNames.itemsbase, "items"},
                                        {init::dbNames.logbase, "curlist"}})
            ASSERT_TRUE(bookingdb::exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(table)));
        ASSERT_NO_FATAL_FAILURE(threeHoldOverdueItems(users));
        QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton); // "Email Settings"
        rec.ui.clear();
        QTest::mouseClick(qobject_cast<ButtonBox *>(w->control(QStringLiteral("sendNowbtn"))), Qt::LeftButton);
        ASSERT_TRUE(mailtest::waitIdle());
        EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
        const QStringList said = rec.ui.messages();
        ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
        EXPECT_TRUE(said.first().startsWith("Error: ")) << said.first().toStdString();
        for (const QString &to : users)
            EXPECT_EQ(mailtest::storedCount(to), 1) << to.toStdString();
    }
}

// A run ended half-way, as a program that is killed or loses its power
// ends: what the preferences file holds while the second reminder is on
// its way, the first one taken by the mail server. The first reminder is
// kept as sent there, so the next start does not send it again. The mail
// server here copies the preferences file as each message arrives.
TEST_F(Startup, AReminderSentIsKeptOnDiskBeforeTheNextGoes)
{
    QTemporaryDir snapshots;
    ASSERT_TRUE(snapshots.isValid());
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QString ann = "ann-" + tag + "@reader.test", bob = "bob-" + tag + "@reader.test";
    startAsMainWires();
    ASSERT_FALSE(HasFatalFailure());
    const QString prefsFile = support(QStringLiteral("Preferences/HXEPrefs.prf"));
    QProcess server;
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import asyncio, shutil, sys\n"
                                 "from aiosmtpd.smtp import SMTP\n"
                                 "class Copier:\n"
                                 "    n = 0\n"
                                 "    async def handle_DATA(self, server, session, envelope):\n"
                                 "        Copier.n += 1\n"
                                 "        shutil.copy(sys.argv[1], sys.argv[2] + '/%d' % Copier.n)\n"
                                 "        return '250 OK'\n"
                                 "async def main():\n"
                                 "    s = await asyncio.get_running_loop().create_server(\n"
                                 "        lambda: SMTP(Copier()), '127.0.0.1', 0)\n"
                                 "    print(s.sockets[0].getsockname()[1], flush=True)\n"
                                 "    await asyncio.sleep(600)\n"
                                 "asyncio.run(main())\n"),
                  prefsFile, snapshots.path()});
    const auto stop = qScopeGuard([&server] {
        server.kill();
        server.waitForFinished(5000);
    });
    ASSERT_TRUE(server.waitForReadyRead(10000)) << server.readAllStandardError().toStdString();
    const QString port = QString::fromLatin1(server.readLine().trimmed());
    ASSERT_FALSE(port.isEmpty());
    ASSERT_TRUE(bookingdb::exec(init::dbNames.userbase,
                                "INSERT INTO users (userfield0, userfield1, userfield2, userfield3, userfield19) "
                                "VALUES ('U1', 'Ms', 'Ann', 'Lee', ?), ('U2', 'Mr', 'Bob', 'Moss', ?)",
                                {ann, bob}));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase,
                                "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield9, itemfield36) "
                                "VALUES ('A', 'Drill', 'OUT', '2000-01-03', ''), ('B', 'Saw', 'OUT', '2000-01-03', '')"));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.logbase,
                                "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, "
                                "dispnum, serial, usernamef) VALUES "
                                "('2000-01-01', '10:00', '2000-01-03', 'A', 'U1', 'Ann', 'OUT', 1, 'T1', '', 'Lee'), "
                                "('2000-01-01', '10:00', '2000-01-03', 'B', 'U2', 'Bob', 'OUT', 1, 'T2', '', 'Moss')"));
    remindThrough({QStringLiteral("127.0.0.1"), port, {}, {}, {}});
    auto *item = mainwin::instance().findChild<QAction *>(QStringLiteral("NavigationPreferences"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    settingsui::settings *w = settingsui::settings::instance(false);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton); // "Email Settings"
    rec.ui.clear();
    QTest::mouseClick(qobject_cast<ButtonBox *>(w->control(QStringLiteral("sendNowbtn"))), Qt::LeftButton);
    ASSERT_TRUE(mailtest::waitIdle());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    // Lee comes before Moss: Ann's reminder first.
    const QByteArray whileBobsWent = testutil::readFile(snapshots.filePath(QStringLiteral("2")));
    ASSERT_FALSE(whileBobsWent.isEmpty());
    EXPECT_TRUE(whileBobsWent.contains(ann.toUtf8())) << whileBobsWent.toStdString();
}

// Subjects typed on the e-mail page, long ones among them, with and
// without accents, and sent with Send Now: each reaches the reader whole,
// as typed and with the count filled in, however long its header is
// (mail servers refuse a line of a message longer than 998 characters).
TEST_F(Startup, SendNowSendsTheSubjectTypedWholeWhateverItsLength)
{
    const mailtest::TestMailServer server = mailtest::testMailServer();
    ASSERT_FALSE(server.host.isEmpty()) << "no test mail server (HX_SMTP_HOST)";
    mailtest::trustTestMailServer();
    const auto untrust = qScopeGuard([] { datastore::mail::setExtraCaFile(QString()); });
    const std::vector<QString> subjects{
        QStringLiteral("Sie haben <ItemCount> \u00fcberf\u00e4llige Ausleihe(n), bitte bringen Sie sie "
                       "zur\u00fcck \u2013 Ihre Bibliothek"),
        QStringLiteral("R\u00fcckgabe \u00fcberf\u00e4llig ").repeated(40) + QStringLiteral("<ItemCount>"),
        QStringLiteral("Please return your overdue loans ").repeated(35) + QStringLiteral("<ItemCount>"),
        QStringLiteral("\u65e5\u672c\u8a9e").repeated(150) + QStringLiteral("<ItemCount>"),
    };
    for (const QString &typed : subjects) {
        SCOPED_TRACE(typed.left(40).toStdString());
        freshStart();
        const QString to = "sam-" + QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
        settingsui::settings *w = preferencesOfAStart();
        ASSERT_NE(w, nullptr);
        for (const auto &[db, table] : {std::pair{init::dbNames.userbase, "users"}, {init::dbNames.itemsbase, "items"},
                                        {init::dbNames.logbase, "curlist"}})
            ASSERT_TRUE(bookingdb::exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(table)));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.userbase,
                                    "INSERT INTO users (userfield0, userfield1, userfield2, userfield3, userfield19) "
                                    "VALUES ('U1', 'Mx', 'Sam', 'Roe', ?)",
                                    {to}));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase,
                                    "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield9, itemfield36) "
                                    "VALUES ('A', 'Drill', 'OUT', '2000-01-03', '')"));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.logbase,
                                    "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, "
                                    "dispnum, serial, usernamef) VALUES "
                                    "('2000-01-01', '10:00', '2000-01-03', 'A', 'U1', 'Sam', 'OUT', 1, 'T1', '', 'Roe')"));
        QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton); // "Email Settings"
        typeInto(w->mainprefs(201), server.host + ":" + server.port);
        typeInto(w->mainprefs(208), QStringLiteral("library@halvex.test"));
        auto *subject = qobject_cast<QWidget *>(w->control(QStringLiteral("subjFld")));
        ASSERT_NE(subject, nullptr);
        typeInto(subject, typed);
        QTest::mouseClick(w->Box2(1), Qt::LeftButton); // OK
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settingsui::settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
        mainwin::instance().findChild<QAction *>(QStringLiteral("NavigationPreferences"))->trigger();
        w = settingsui::settings::instance(false);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton);
        rec.ui.clear();
        QTest::mouseClick(qobject_cast<ButtonBox *>(w->control(QStringLiteral("sendNowbtn"))), Qt::LeftButton);
        ASSERT_TRUE(mailtest::waitIdle());
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QJsonObject msg = mailtest::storedMessage(to);
        ASSERT_FALSE(msg.isEmpty());
        EXPECT_EQ(mailtest::header(msg, "Subject").toStdString(),
                  QString(typed).replace(QStringLiteral("<ItemCount>"), QStringLiteral("1")).toStdString());
    }
}

// Reminders every day, and the program started in the morning and again
// after lunch: the users get one reminder that day, not one at each start
// after the hour of the day the reminders were first due at; the next
// morning's start sends the next.
TEST_F(Startup, DailyRemindersGoOnceADayHoweverOftenTheProgramStarts)
{
    const mailtest::TestMailServer server = mailtest::testMailServer();
    ASSERT_FALSE(server.host.isEmpty()) << "no test mail server (HX_SMTP_HOST)";
    mailtest::trustTestMailServer();
    const auto untrust = qScopeGuard([] {
        datastore::mail::setExtraCaFile(QString());
        testutil::setClock(nullptr);
    });
    const QDate day(2026, 6, 2);
    testutil::setClock([day] { return QDateTime(day, QTime(8, 0)); });
    const QString ann = "ann-" + QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_NO_FATAL_FAILURE(annHoldsAnOverdueDrill(ann));
    remindThrough(server);
    Dictionary &prefs = init::prefsdictionary;
    prefs.setValue("emailRemDays", "1");
    // Last sent yesterday at ten.
    prefs.setValue("emailSendDate",
                   double(datastore::bookingforms::totalsecondsof(QDateTime(day.addDays(-1), QTime(10, 0)))));
    struct Start {
        QDateTime at;
        bool asked;
        int held; // reminders Ann has by then
    };
    const std::vector<Start> starts{
        {QDateTime(day, QTime(8, 0)), true, 1},
        {QDateTime(day, QTime(13, 30)), false, 1},
        {QDateTime(day.addDays(1), QTime(8, 0)), true, 2},
    };
    for (const Start &s : starts) {
        SCOPED_TRACE(s.at.toString(Qt::ISODate).toStdString());
        init::closeapp();
        ASSERT_EQ(quitCodes, QList<int>{0});
        TearDown();
        SetUp(); // puts the system clock back
        testutil::setClock([at = s.at] { return at; });
        quitCodes.clear();
        rec.ui.clear();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        ASSERT_TRUE(mailtest::waitIdle());
        EXPECT_EQ(rec.ui.questions(),
                  s.asked ? QStringList{"Do you want to send reminders for overdue items."} : QStringList());
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(mailtest::storedCount(ann), s.held);
    }
}

// An overdue letter written in HTML, and records whose text holds what HTML
// reads as markup: the reader sees the names and items as stored, accents
// and all, each item on a line of its own.
TEST_F(Startup, AnHtmlReminderShowsTheRecordsTextAsStored)
{
    const mailtest::TestMailServer server = mailtest::testMailServer();
    ASSERT_FALSE(server.host.isEmpty()) << "no test mail server (HX_SMTP_HOST)";
    mailtest::trustTestMailServer();
    const auto untrust = qScopeGuard([] { datastore::mail::setExtraCaFile(QString()); });
    const QString to = "sian-" + QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_TRUE(bookingdb::exec(init::dbNames.userbase,
                                "INSERT INTO users (userfield0, userfield1, userfield2, userfield3, userfield19) "
                                "VALUES ('U1', 'Mx', 'Si\u00e2n', 'O''Neil & <Sons>', ?)",
                                {to}));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase,
                                "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield9, itemfield36) "
                                "VALUES ('A', 'Cable <5m> & plug', 'OUT', '2000-01-03', ''), "
                                "('B', 'Caf\u00e9 table', 'OUT', '2000-01-03', '')"));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.logbase,
                                "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, "
                                "dispnum, serial, usernamef) VALUES "
                                "('2000-01-01', '10:00', '2000-01-03', 'A', 'U1', 'Si\u00e2n', 'OUT', 1, 'T1', '', 'O'), "
                                "('2000-01-01', '10:00', '2000-01-03', 'B', 'U1', 'Si\u00e2n', 'OUT', 1, 'T2', '', 'O')"));
    remindThrough(server);
    Dictionary &prefs = init::prefsdictionary;
    prefs.setValue("emailNotifMessage",
                   "<html><body><p>Dear <Title> <FirstName> <SurName></p><p><ItemList></p></body></html>");
    prefs.setValue("emailSendDate",
                   double(datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime()) - 86400));
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
    ASSERT_TRUE(mailtest::waitIdle());
    const QJsonObject msg = mailtest::storedMessage(to);
    ASSERT_FALSE(msg.isEmpty()) << rec.ui.messages().join('\n').toStdString();
    QTextDocument read;
    read.setHtml(msg["html"].toString());
    const QStringList lines = read.toPlainText().split(QChar::ParagraphSeparator).join('\n').split('\n');
    // The tab before the date is white space in HTML, shown as one space.
    const QString due = " | Due Back: " + QLocale::system().toString(QDate(2000, 1, 3), "d MMM yyyy");
    EXPECT_EQ(lines, (QStringList{"Dear Mx Si\u00e2n O'Neil & <Sons>", "Cable <5m> & plug" + due, "Caf\u00e9 table" + due}))
        << msg["html"].toString().toStdString();
}
