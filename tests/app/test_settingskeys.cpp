// The settings window as a user meets it after a normal start, opened from
// the Navigation menu's "Preferences": typing through the organisation
// details with Return, the database page reached by its section button, and
// the booking mode chosen there as the booking page then books.
#include "appfixture.h"
#include "records/datastore.h"
#include "records/bookingtables.h"
#include "records/count.h"

#include "settings/settingswindow.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/menubar.h"
#include "app/menucommands.h"
#include "app/neighbours.h"
#include "platform/credentialstore.h"
#include "prefs/prefs.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Tabbar.h"
#include "uitable/kinds.h"
#include "uicommon/uicommon.h"
#include "support/hungscheduler.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "state/yield.h"

using namespace apptest;
using settingsui::settings;

namespace {

class SettingsKeys : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startAsMainWires());
    }
    void TearDown() override
    {
        if (settings::isOpen(false))
            delete settings::instance(false);
        AppTest::TearDown();
    }
    // Navigation > Preferences, as the menu item is chosen.
    settings *openPreferences()
    {
        auto *item = mainwin::instance().findChild<QAction *>(QStringLiteral("NavigationPreferences"));
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        item->trigger();
        EXPECT_TRUE(settings::isOpen(false));
        return settings::isOpen(false) ? settings::instance(false) : nullptr;
    }
    static void click(ButtonBox *b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
    }
    // Default Settings > Booking Mode, the row reached with the arrow keys
    // from the top of the list, then OK.
    void chooseBookingMode(const QString &row)
    {
        settings *w = openPreferences();
        ASSERT_NE(w, nullptr);
        click(w->sectionBtn(1)); // "Default Settings"
        kinds::PopupMenu *mode = w->prefpop(4);
        ASSERT_NE(mode, nullptr);
        ASSERT_TRUE(mode->isVisible());
        mode->setFocus();
        QTest::keyClick(mode, Qt::Key_Home);
        for (int i = 0; i < mode->count() && mode->currentText() != row; ++i)
            QTest::keyClick(mode, Qt::Key_Down);
        ASSERT_EQ(mode->currentText(), row);
        click(w->Box2(1)); // "OK"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
    }
    // Users and items stored before the start, counted as the start-up
    // counts them.
    void addRecords(const char *users, const char *items)
    {
        ASSERT_TRUE(bookingdb::exec(init::dbNames.userbase,
                                    QStringLiteral("INSERT INTO users (userfield0, userfield1, userfield2, userfield3) VALUES ") + users));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase,
                                    QStringLiteral("INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield29, itemfield36) VALUES ") +
                                        items));
        init::numusers = datastore::dbcount(QStringLiteral("users"));
        init::numitems = datastore::dbcount(QStringLiteral("items"));
    }
    // Booking Mode "Book In/Out" chosen back from the sales manager (which
    // leaves "Book Multiples Of The Same Item" ticked), then the booking
    // page opened from the main menu's "Book Items In/Out to Users".
    void openBookInOutAfterTheSalesManager()
    {
        chooseBookingMode("Despatch Sales Manager");
        chooseBookingMode("Book In/Out");
        ASSERT_TRUE(prefTrue("batchmode"));
        mainwin::main &m = mainwin::instance();
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Book Items In/Out to Users")));
            click(m.Box2(0));
        }
        ASSERT_EQ(m.TabPanel1()->value(), 1);
    }
    // One quantity booking typed as a scanner and a store keeper type it:
    // the user id and Return, the item id and Return, the quantity over the
    // box's own and Return (and Return in the due date when it asks).
    static void typeQuantityBooking(const char *user, const char *item, const char *quantity)
    {
        mainwin::main &m = mainwin::instance();
        ASSERT_EQ(m.focusWidget(), m.userid());
        QTest::keyClicks(m.userid(), user);
        QTest::keyClick(m.userid(), Qt::Key_Return);
        ASSERT_EQ(m.focusWidget(), m.itemid());
        QTest::keyClicks(m.itemid(), item);
        QTest::keyClick(m.itemid(), Qt::Key_Return);
        ASSERT_EQ(m.focusWidget(), m.BookQuantity());
        m.BookQuantity()->selectAll();
        QTest::keyClicks(m.BookQuantity(), quantity);
        QTest::keyClick(m.BookQuantity(), Qt::Key_Return);
        if (m.focusWidget() == m.dueback())
            QTest::keyClick(m.dueback(), Qt::Key_Return);
    }
    // The same from empty boxes with the focus back in the user's, as a
    // store keeper starts the next booking after one refused or made.
    static void typeQuantityBookingAfresh(const char *user, const char *item, const char *quantity)
    {
        mainwin::main &m = mainwin::instance();
        m.userid()->setFocus();
        m.userid()->clear();
        m.itemid()->clear();
        typeQuantityBooking(user, item, quantity);
    }
    static bool prefTrue(const char *key)
    {
        return Dictionary::boolOf(init::prefsdictionary.Lookup(QLatin1String(key), false));
    }
};

TEST_F(SettingsKeys, ReturnInABoxMovesOnToTheNextBox)
{
    settings *w = openPreferences();
    ASSERT_NE(w, nullptr);
    click(w->sectionBtn(5)); // "Organisation"
    kinds::TextField *name = w->member<kinds::TextField>(QStringLiteral("CompanyInfo"), 0);
    kinds::TextField *building = w->member<kinds::TextField>(QStringLiteral("CompanyInfo"), 1);
    ASSERT_TRUE(name && building);
    ASSERT_TRUE(name->isVisible());
    // The sheet's own focus: under the headless platform no window is
    // active, so the keys go to the box the sheet gives its focus to.
    QTest::mouseClick(name, Qt::LeftButton);
    name->setFocus();
    QTest::keyClicks(name, "Northfield Tool Library");
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClicks(w->focusWidget(), "Unit 4");
    QTest::keyClick(w->focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(w->focusWidget(), "Stores");
    EXPECT_EQ(name->text(), "Northfield Tool Library");
    EXPECT_EQ(building->text(), "Unit 4");
    EXPECT_EQ(w->member<kinds::TextField>(QStringLiteral("CompanyInfo"), 2)->text(), "Stores");
}

// A print scheduler that takes the connection and never answers: the
// settings window's opening waits for the print queue listing through the
// one yield, so the windows repaint meanwhile instead of standing frozen
// until the tool's time limit (30 s), and the window opens.
TEST_F(SettingsKeys, PreferencesOpenThroughTheYieldWhileThePrintSchedulerHangs)
{
    testutil::HungScheduler hung;
    ASSERT_TRUE(hung.listening());
    settings *w = openPreferences();
    const qint64 took = hung.elapsed();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(hung.yieldedWhileHeld()) << "the opening held the window while the scheduler did not answer";
    EXPECT_LT(took, 10000);
}

// Typed, then Cancel: nothing is stored, in memory or in the file, and the
// next opening shows what was stored before; typed again, then OK: stored.
// The user page's list switched by its "History" menu to the booking
// history or the reservations, then the settings saved with OK: the list's
// title still names the list shown, in the record words of the settings.
TEST_F(SettingsKeys, TheUserPagesListKeepsItsTitleWhenTheSettingsAreSaved)
{
    ASSERT_NO_FATAL_FAILURE(addRecords("('U1', 'Ms', 'Ann', 'Lee')", "('A1', 'Drill', 'IN', '1', '')"));
    mainwin::main &m = mainwin::instance();
    m.TabPanel1()->setValue(5);
    datastore::dbitemgoto(QStringLiteral("U1"), QStringLiteral("users"), 0);
    const struct {
        const char *row, *title;
    } lists[] = {{"User Booking History", "Items This User Has Had"},
                 {"User Reservations", "Items Currently Reserved By User"},
                 {"User Current", "Items Currently With This User"}};
    for (const auto &l : lists) {
        SCOPED_TRACE(l.row);
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QString::fromLatin1(l.row)));
            QTest::mousePress(m.Box5(5), Qt::LeftButton);
            QTest::mouseRelease(m.Box5(5), Qt::LeftButton);
        }
        ASSERT_EQ(m.ScreenText(9)->text(), l.title);
        settings *w = openPreferences();
        ASSERT_NE(w, nullptr);
        click(w->Box2(1)); // "OK"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(m.ScreenText(9)->text(), l.title);
    }
}

TEST_F(SettingsKeys, CancelStoresNothingThatWasTyped)
{
    const QString before = init::prefsdictionary.Lookup(QStringLiteral("companyinfo(0)"), QString()).toString();
    const QString file = QDir(init::prefolder).filePath(QStringLiteral("HXEPrefs.prf"));
    auto fileText = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray stored = fileText();
    // The main menu page's "Preferences" button and its menu's "General
    // Preferences", as most users open it, and the Navigation menu's row.
    auto fromMainMenu = [] {
        mainwin::main &m = mainwin::instance();
        m.TabPanel1()->setValue(0);
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("General Preferences")));
        click(m.Box3(5));
        EXPECT_TRUE(settings::isOpen(false));
        return settings::isOpen(false) ? settings::instance(false) : nullptr;
    };
    // Cancel from each way in first, then OK.
    const std::pair<bool, bool> steps[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto &[ok, menuRow] : steps) {
        SCOPED_TRACE(std::string(ok ? "OK" : "Cancel") + (menuRow ? ", the menu's row" : ", the main menu's button"));
        settings *w = menuRow ? openPreferences() : fromMainMenu();
        ASSERT_NE(w, nullptr);
        click(w->sectionBtn(5)); // "Organisation"
        kinds::TextField *name = w->member<kinds::TextField>(QStringLiteral("CompanyInfo"), 0);
        ASSERT_TRUE(name && name->isVisible());
        if (!ok)
            EXPECT_EQ(name->text(), before);
        QTest::mouseClick(name, Qt::LeftButton);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, "Typed and abandoned");
        click(w->Box2(ok ? 1 : 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
        const QString now = init::prefsdictionary.Lookup(QStringLiteral("companyinfo(0)"), QString()).toString();
        if (ok) {
            EXPECT_EQ(now, "Typed and abandoned");
            EXPECT_TRUE(fileText().contains("Typed and abandoned"));
        } else {
            EXPECT_EQ(now, before);
            EXPECT_TRUE(fileText() == stored) << "the preferences file was written";
        }
    }
}

// The record list left on screen while the databases are set up anew (the
// item list of one set of databases, then "Setup Database" on another): the
// list shows what the databases now in use hold, never the rows of the ones
// before, and lists the item again once the first ones are back in use.
TEST_F(SettingsKeys, SetupDatabaseListsTheRecordListAgainFromTheDatabasesNowInUse)
{
    ASSERT_NO_FATAL_FAILURE(addRecords("('U1', 'Ms', 'Ann', 'Lee')", "('A1', 'Cordless Drill', 'IN', '1', '')"));
    mainwin::main &m = mainwin::instance();
    // The record list's rows as shown, each row's first two cells.
    auto listed = [&m] {
        auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(m.ListBox1());
        EXPECT_NE(list, nullptr);
        QStringList out;
        for (int r = 0; list && r < list->ListCountDOD(); ++r)
            out << list->Cell(r, 0) + QLatin1Char('|') + list->Cell(r, 1);
        return out;
    };
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Item List")));
        click(m.Box2(2)); // "Items"
    }
    ASSERT_EQ(m.TabPanel1()->value(), 3);
    ASSERT_EQ(listed(), QStringList{"A1|Cordless Drill"});
    ASSERT_EQ(m.countfiel()->text(), "Number of Items: 1");

    // Databases > the kind, its server and names > "Setup Database", then
    // OK on the page the set-up leaves.
    const QStringList first = {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase,
                               init::dbNames.logbase, init::dbNames.dispbase};
    auto setUp = [this](int kind, const QString &host, const QString &user, const QString &password,
                        const QStringList &names) {
        settings *w = openPreferences();
        ASSERT_NE(w, nullptr);
        click(w->sectionBtn(0)); // "Databases"
        w->PopupMenu11()->setListIndex(kind);
        w->mainprefs(11)->setText(host);
        w->mainprefs(15)->setText(user);
        w->mainprefs(16)->setText(password);
        for (int i = 0; i < 5; ++i)
            w->mainprefs(17 + i)->setText(names[i]);
        click(w->Box2(26)); // "Setup Database"
        ASSERT_EQ(datastore::dbconn.server, kind) << rec.ui.messages().join('\n').toStdString();
        ASSERT_EQ(init::dbNames.itemsbase, names[0]);
        click(w->Box2(1)); // "OK"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
    };
    const QString tag = QStringLiteral("hxrelist%1_").arg(testutil::runTag());
    auto named = [&tag](const char *prefix) {
        QStringList names;
        for (const char *n : {"items", "users", "loc", "log", "disp"})
            names << tag + QLatin1String(prefix) + QLatin1String(n);
        return names;
    };
    const QString server = testutil::env("HX_MYSQL_HOST");
    ASSERT_FALSE(server.isEmpty()) << "no MariaDB server (HX_MYSQL_HOST)";
    const struct {
        const char *what;
        int kind;
        QString host, user, password;
        QStringList names;
    } others[] = {
        {"local files of other names", 0, QString(), QString(), QString(), named("local")},
        {"the MariaDB server", 1, server, testutil::env("HX_MYSQL_USER"), testutil::env("HX_MYSQL_PASSWORD"),
         named("")},
    };
    for (const auto &o : others) {
        SCOPED_TRACE(o.what);
        ASSERT_NO_FATAL_FAILURE(setUp(o.kind, o.host, o.user, o.password, o.names));
        EXPECT_EQ(m.TabPanel1()->value(), 3);
        EXPECT_EQ(listed(), QStringList()) << "the rows of the databases before";
        EXPECT_EQ(m.countfiel()->text(), QString());

        ASSERT_NO_FATAL_FAILURE(setUp(0, QString(), QString(), QString(), first));
        EXPECT_EQ(listed(), QStringList{"A1|Cordless Drill"});
        EXPECT_EQ(m.countfiel()->text(), "Number of Items: 1");
    }
    for (const QString &db : named("")) {
        QByteArray err;
        EXPECT_EQ(testutil::run(QStringLiteral("mariadb"),
                                {"--no-defaults", "--protocol=TCP", "-h", server.section(':', 0, 0), "-P",
                                 server.section(':', 1, 1), "-u", testutil::env("HX_MYSQL_USER"),
                                 "--password=" + testutil::env("HX_MYSQL_PASSWORD"), "-e",
                                 "DROP DATABASE IF EXISTS `" + db + "`"},
                                nullptr, &err),
                  0)
            << err.toStdString();
    }
}

// "Setup Database" runs the start-up sequence again, which asks the start-up
// password and sets the user level anew. Logged on at a level that may not
// open the settings window, the window the set-up ran from closes: its
// "Next >" would otherwise step on to the passwords page, where a read-only
// user could set a new full-access password. A level that may open it keeps
// it, on the page the set-up leaves.
TEST_F(SettingsKeys, ASetUpLoggedOnAtALevelWithoutTheSettingsClosesTheirWindow)
{
    init::prefsdictionary.setValue(QStringLiteral("enablepass"), true);
    for (int level = 0; level < 6; ++level)
        init::setlevelpassword(level, QString());
    init::setlevelpassword(0, QStringLiteral("Admin1"));
    init::setlevelpassword(1, QStringLiteral("Rep1"));
    init::setlevelpassword(5, QStringLiteral("ro"));
    const struct {
        const char *typed;
        int level;
        bool stillOpen;
    } cases[] = {{"Admin1", 0, true}, {"Rep1", 1, false}, {"ro", 5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        init::userlevel = 0;
        init::setuserlevel();
        settings *w = openPreferences();
        ASSERT_NE(w, nullptr);
        click(w->sectionBtn(0)); // "Databases"
        rec.ui.clear();
        rec.ui.promptAnswers = {QString::fromLatin1(c.typed)};
        click(w->Box2(26)); // "Setup Database"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(quitCodes.isEmpty());
        EXPECT_EQ(init::userlevel, c.level);
        ASSERT_EQ(settings::isOpen(false), c.stillOpen) << rec.ui.messages().join('\n').toStdString();
        if (c.stillOpen) {
            click(settings::instance(false)->Box2(0)); // "Cancel"
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(settings::isOpen(false));
        }
        // The level's passwords are those set above: none was stored
        // through the window.
        EXPECT_EQ(init::levelforpassword(QStringLiteral("Admin1")), 0);
    }
}

TEST_F(SettingsKeys, TheDatabasesSectionShowsTheNamesInUseWhateverPageOpenedTheWindow)
{
    ASSERT_FALSE(init::dbNames.itemsbase.isEmpty());
    const QString names[] = {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase, init::dbNames.logbase, init::dbNames.dispbase};
    settings *w = openPreferences();
    ASSERT_NE(w, nullptr);
    click(w->sectionBtn(0)); // "Databases"
    EXPECT_EQ(w->prefpanel()->value(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w->mainprefs(17 + i)->text(), names[i]) << i;
}

// A section chosen in the column is the page "Next >" and "< Back" step on
// from, whatever page the window opened on; the organisation section opens
// on its first tab again; and the database page is left only past its
// question (Yes stays to set the databases up, No moves on), or not at all
// while its settings must still be completed.
TEST_F(SettingsKeys, TheSectionChosenIsThePageNextAndBackStepFrom)
{
    // Page values: 0 serial numbers, 1 default settings, 2 organisation,
    // 3 passwords, 4 personalities, 5 mobile, 6 databases, 9 internet.
    const struct {
        const char *section;
        int button, page, afterNext, afterBack;
    } cases[] = {
        {"Serial Numbers", 4, 0, 2, 4},
        {"Organisation", 5, 2, 3, 0},
        {"Passwords", 6, 3, 5, 2},
        {"Internet Settings", 2, 9, 4, 1},
        {"Personalities", 3, 4, 0, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section);
        for (const int step : {24, 25}) {
            settings *w = openPreferences();
            ASSERT_NE(w, nullptr);
            click(w->sectionBtn(c.button));
            ASSERT_EQ(w->prefpanel()->value(), c.page);
            click(w->Box2(step)); // "Next >" or "< Back"
            EXPECT_EQ(w->prefpanel()->value(), step == 24 ? c.afterNext : c.afterBack) << step;
            click(w->Box2(0)); // "Cancel"
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(settings::isOpen(false));
        }
    }

    settings *w = openPreferences();
    ASSERT_NE(w, nullptr);
    click(w->sectionBtn(5)); // "Organisation"
    auto *tabs = qobject_cast<Tabbar *>(w->control(QStringLiteral("organisationTabs")));
    ASSERT_NE(tabs, nullptr);
    tabs->setSelectedTab(1); // "Extras"
    ASSERT_EQ(w->control(QStringLiteral("PagePanel1"))->property("Value").toInt(), 1);
    click(w->sectionBtn(4)); // "Serial Numbers"
    click(w->sectionBtn(5)); // "Organisation"
    EXPECT_EQ(w->control(QStringLiteral("PagePanel1"))->property("Value").toInt(), 0);
    EXPECT_EQ(tabs->selectedTab(), 0);

    // Leaving the database page.
    click(w->sectionBtn(0)); // "Databases"
    ASSERT_EQ(w->prefpanel()->value(), 6);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    click(w->sectionBtn(1)); // "Default Settings"
    EXPECT_EQ(w->prefpanel()->value(), 6);
    ASSERT_EQ(rec.ui.questions().size(), 1);
    EXPECT_TRUE(rec.ui.questions().first().startsWith("Do you want to save any changes"));
    rec.ui.answers = {ui::Answer::No};
    click(w->sectionBtn(1));
    EXPECT_EQ(w->prefpanel()->value(), 1);
    click(w->Box2(24)); // "Next >": on from Default Settings
    EXPECT_EQ(w->prefpanel()->value(), 9);

    click(w->sectionBtn(0));
    rec.ui.clear();
    init::initialsetup = 1;
    click(w->sectionBtn(6)); // "Passwords"
    init::initialsetup = 0;
    EXPECT_EQ(w->prefpanel()->value(), 6);
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"You must enter valid database details and click 'Setup Databases' to leave this screen"});
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    // "Email Settings" has no step: it turns the page without a word.
    click(w->sectionBtn(8));
    EXPECT_EQ(w->prefpanel()->value(), 10);
}

// Choosing "Despatch Sales Manager" ticks "Book Multiples Of The Same Item";
// a later session going back to "Book In/Out" keeps the tick the user saved.
// The booking page then shows the quantity box, and a user's booking of an
// item on the shelf still books it out: it never adds to the item's stock.
TEST_F(SettingsKeys, BackFromTheSalesManagerAUsersBookingOfAnItemOnTheShelfBooksItOut)
{
    ASSERT_NO_FATAL_FAILURE(addRecords("('U1', 'Ms', 'Ann', 'Lee')", "('A1', 'Drill', 'IN', '1', '')"));
    chooseBookingMode("Despatch Sales Manager");
    EXPECT_EQ(init::prefsdictionary.Lookup("bookingmode", -1).toInt(), 8);
    EXPECT_TRUE(prefTrue("batchmode"));
    chooseBookingMode("Book In/Out");
    ASSERT_EQ(init::prefsdictionary.Lookup("bookingmode", -1).toInt(), 0);
    ASSERT_TRUE(prefTrue("batchmode"));
    ASSERT_FALSE(prefTrue("multiitem"));

    mainwin::main &m = mainwin::instance();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Book Items In/Out to Users")));
        click(m.Box2(0));
    }
    ASSERT_EQ(m.TabPanel1()->value(), 1);
    ASSERT_EQ(m.Toplabel()->text(), "Book In/Out");
    m.userid()->setFocus();
    QTest::keyClicks(m.userid(), "U1");
    QTest::keyClick(m.userid(), Qt::Key_Return);
    ASSERT_EQ(m.focusWidget(), m.itemid());
    QTest::keyClicks(m.itemid(), "A1");
    QTest::keyClick(m.itemid(), Qt::Key_Return);
    // Stock control: the quantity box takes the focus with its one unit.
    ASSERT_EQ(m.focusWidget(), m.BookQuantity());
    EXPECT_EQ(m.BookQuantity()->text(), "1");
    QTest::keyClick(m.BookQuantity(), Qt::Key_Return);
    if (m.focusWidget() == m.dueback())
        QTest::keyClick(m.dueback(), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT itemid, userid, status, units FROM log"),
              QStringList{"A1|U1|OUT|1"});
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase,
                              "SELECT itemfield7, itemfield12, itemfield29 FROM items WHERE itemfield0 = 'A1'"),
              QStringList{"OUT|U1|0"});

    // The same user's quantity comes back in; nothing is added beyond it.
    m.userid()->setFocus();
    m.userid()->clear();
    QTest::keyClicks(m.userid(), "U1");
    QTest::keyClick(m.userid(), Qt::Key_Return);
    m.itemid()->clear();
    QTest::keyClicks(m.itemid(), "A1");
    QTest::keyClick(m.itemid(), Qt::Key_Return);
    ASSERT_EQ(m.focusWidget(), m.BookQuantity());
    QTest::keyClick(m.BookQuantity(), Qt::Key_Return);
    if (m.focusWidget() == m.dueback())
        QTest::keyClick(m.dueback(), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT status, units FROM log ORDER BY rowid"),
              (QStringList{"OUT|1", "IN|1"}));
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield7, itemfield29 FROM items WHERE itemfield0 = 'A1'"),
              QStringList{"IN|1"});
}

// A booking mode chosen while the booking page shows takes effect on the
// page at once: the next scan books as the new mode books, for the user the
// mode asks (the single scan's fixed user, the time keeper's marker, or the
// user typed in Book In/Out), not for the mode the page was opened in.
TEST_F(SettingsKeys, ABookingModeChosenOverTheBookingPageBooksTheNextScanItsWay)
{
    ASSERT_NO_FATAL_FAILURE(addRecords("('000001', 'Ms', 'Ann', 'Lee'), ('U2', 'Mr', 'Bo', 'Kay')",
                                       "('A1', 'Drill', 'IN', '1', ''), ('A2', 'Saw', 'IN', '1', ''), ('A3', 'Rope', 'IN', '1', '')"));
    mainwin::main &m = mainwin::instance();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Book Items In/Out to Users")));
        click(m.Box2(0));
    }
    ASSERT_EQ(m.TabPanel1()->value(), 1);
    ASSERT_TRUE(m.userid()->isVisibleTo(&m));

    struct Case {
        const char *mode;
        bool userBox;    // the user box shown
        const char *userText; // what the user field holds after the change: a
                          // marker of the mode before is not kept
        const char *userCaption;
        bool dueShown;
        const char *user; // typed into the user box, when it shows
        const char *item;
        const char *logged; // the log row of the scan
    };
    const Case cases[] = {
        {"Single Scan Seperate Book In/Out", false, "000001", "", false, nullptr, "A1", "A1|000001|OUT"},
        {"Book In/Out", true, "", "User ID", true, "U2", "A2", "A2|U2|OUT"},
        {"Time Keeper (Book In/Out)", false, "**TIME", "", false, nullptr, "A3", "A3|**TIME|OUT"},
    };
    int booked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NO_FATAL_FAILURE(chooseBookingMode(QString::fromLatin1(c.mode)));
        ASSERT_EQ(m.TabPanel1()->value(), 1);
        EXPECT_EQ(m.userid()->isVisibleTo(&m), c.userBox);
        EXPECT_EQ(m.userid()->text(), c.userText);
        EXPECT_EQ(m.ScreenText(0)->text(), c.userCaption);
        EXPECT_EQ(m.ScreenText(0)->isVisibleTo(&m), c.userBox);
        EXPECT_EQ(m.due()->isVisibleTo(&m), c.dueShown);
        if (c.user) {
            ASSERT_EQ(m.focusWidget(), m.userid());
            QTest::keyClick(m.userid(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(m.userid(), c.user);
            QTest::keyClick(m.userid(), Qt::Key_Return);
        }
        ASSERT_EQ(m.focusWidget(), m.itemid());
        QTest::keyClicks(m.itemid(), c.item);
        QTest::keyClick(m.itemid(), Qt::Key_Return);
        if (m.focusWidget() == m.dueback())
            QTest::keyClick(m.dueback(), Qt::Key_Return);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QStringList log = bookingdb::rows(init::dbNames.logbase, "SELECT itemid, userid, status FROM log ORDER BY rowid");
        ASSERT_EQ(log.size(), ++booked);
        EXPECT_EQ(log.last(), c.logged);
        rec.ui.clear();
    }
}

// A transaction number typed on the Serial Numbers page while a despatch
// transaction is open on the booking page shows on the page at once: the
// next booking is stored under it, and the transaction's documents, which
// print the number the page shows, list that booking.
TEST_F(SettingsKeys, ATransactionNumberTypedInTheSettingsIsTheOneThePageShowsAndPrints)
{
    ASSERT_NO_FATAL_FAILURE(addRecords("('U1', 'Ms', 'Ann', 'Lee')", "('A1', 'Drill', 'IN', '1', ''), ('A2', 'Saw', 'IN', '1', '')"));
    ASSERT_NO_FATAL_FAILURE(chooseBookingMode("Despatch Book In/Out"));
    ASSERT_TRUE(prefTrue("multiitem"));
    mainwin::main &m = mainwin::instance();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Book Items In/Out to Users")));
        click(m.Box2(0));
    }
    ASSERT_EQ(m.TabPanel1()->value(), 1);
    const auto book = [&m](const char *item) {
        m.itemid()->setFocus();
        QTest::keyClicks(m.itemid(), item);
        QTest::keyClick(m.itemid(), Qt::Key_Return);
        if (m.focusWidget() == m.dueback())
            QTest::keyClick(m.dueback(), Qt::Key_Return);
    };
    m.userid()->setFocus();
    QTest::keyClicks(m.userid(), "U1");
    QTest::keyClick(m.userid(), Qt::Key_Return);
    book("A1");
    const QString before = m.transactionid()->text().mid(16);

    settings *w = openPreferences();
    ASSERT_NE(w, nullptr);
    click(w->sectionBtn(4)); // "Serial Numbers"
    auto *prefix = qobject_cast<kinds::TextField *>(w->control(QStringLiteral("dispnumpre")));
    auto *body = qobject_cast<kinds::TextField *>(w->control(QStringLiteral("dispnumbody")));
    ASSERT_NE(prefix, nullptr);
    ASSERT_NE(body, nullptr);
    prefix->setFocus();
    QTest::keyClicks(prefix, "D-");
    body->setFocus();
    body->selectAll();
    QTest::keyClicks(body, "100");
    click(w->Box2(1)); // "OK"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settings::isOpen(false));
    EXPECT_EQ(m.transactionid()->text(), "Transaction ID: D-100");
    // The user stays on the page with what the user holds listed.
    EXPECT_EQ(m.userid()->text(), "U1");
    EXPECT_EQ(m.ListBox9()->ListCount() > 0 ? m.ListBox9()->Cell(0, 2) : QString(), "A1");

    book("A2");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT itemid, userid, dispnum FROM log ORDER BY rowid"),
              (QStringList{"A1|U1|" + before, "A2|U1|D-100"}));

    // "Change User" ends the transaction: its receipt is handed the number
    // and the user as its print dialog opens (cancelled, nothing printed).
    init::prefsdictionary.setValue(QStringLiteral("receipt"), true);
    QStringList handed;
    QTimer printDialog;
    QObject::connect(&printDialog, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        handed << m.labstart(2)->text() + "|" + m.labstart(3)->text();
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    printDialog.start(50);
    click(m.BookingBox1()); // "Change User"
    printDialog.stop();
    EXPECT_EQ(handed, QStringList{"D-100|U1"});
    EXPECT_EQ(m.transactionid()->text(), "Transaction ID: D-101");
}

// With "Book Multiples Of The Same Item" kept from the Sales Manager, a
// quantity booked on "Book In/Out" ends that booking as any other does: the
// user box empties for the next user, who is scanned in as a scanner types
// (the id, Return, into the box as the page leaves it), and each user's
// booking carries a transaction number of its own.
TEST_F(SettingsKeys, AQuantityBookingMovesThePageOnToTheNextUserAndNumber)
{
    ASSERT_NO_FATAL_FAILURE(addRecords("('U1', 'Ms', 'Ann', 'Lee'), ('U2', 'Mr', 'Bo', 'Kay')", "('S1', 'Rope', 'IN', '5', '')"));
    ASSERT_NO_FATAL_FAILURE(openBookInOutAfterTheSalesManager());
    ASSERT_FALSE(prefTrue("multiitem"));
    mainwin::main &m = mainwin::instance();
    const QString firstNumber = m.transactionid()->text();
    m.userid()->setFocus();
    struct Step {
        const char *user;
        const char *quantity;
    };
    for (const Step &s : {Step{"U1", "-2"}, Step{"U2", "-1"}}) {
        SCOPED_TRACE(s.user);
        ASSERT_NO_FATAL_FAILURE(typeQuantityBooking(s.user, "S1", s.quantity));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(m.userid()->text(), "");
        EXPECT_EQ(m.itemid()->text(), "");
    }
    const QStringList rows = bookingdb::rows(init::dbNames.logbase, "SELECT userid, status, units, dispnum FROM log ORDER BY rowid");
    ASSERT_EQ(rows.size(), 2);
    const QStringList first = rows[0].split('|'), second = rows[1].split('|');
    EXPECT_EQ(first.mid(0, 3), (QStringList{"U1", "OUT", "2"}));
    EXPECT_EQ(second.mid(0, 3), (QStringList{"U2", "OUT", "1"}));
    EXPECT_EQ(QStringLiteral("Transaction ID: ") + first[3], firstNumber);
    EXPECT_EQ(second[3].toInt(), first[3].toInt() + 1);
    EXPECT_EQ(m.transactionid()->text(), QStringLiteral("Transaction ID: %1").arg(first[3].toInt() + 2));
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'S1'"), QStringList{"2"});
}

// With "Book Multiples Of The Same Item" kept, the quantity a user brings
// back on "Book In/Out" comes off that user's loan and goes on the shelf;
// more than the user holds is refused with its reason, so the shelf never
// counts units that no one lent. Each row is typed over the box's "1", as a
// store keeper does, and the tables are read after it.
TEST_F(SettingsKeys, AUserBringsBackNoMoreUnitsThanTheUserHolds)
{
    ASSERT_NO_FATAL_FAILURE(addRecords("('U1', 'Ms', 'Ann', 'Lee')", "('S1', 'Rope', 'IN', '5', '')"));
    ASSERT_NO_FATAL_FAILURE(openBookInOutAfterTheSalesManager());
    mainwin::main &m = mainwin::instance();
    struct Step {
        const char *quantity;
        const char *message;  // empty: booked
        const char *loan;     // the user's units on loan after it, empty for none
        const char *stock;
        int logRows;
    };
    const Step steps[] = {
        {"-2", "", "2", "3", 1},
        {"3", "This User has only 2 of this Item booked out", "2", "3", 1},
        {"2.9", "The quantity must be a whole number of at least 1", "2", "3", 1},  // not two units
        {"2", "", "", "5", 2},
        {"-3", "", "3", "2", 3},
        {"1", "", "2", "3", 4},
        {"0", "The quantity must be a whole number of at least 1", "2", "3", 4},  // not one unit
        {"1", "", "1", "4", 5},
        {"4", "This User has only 1 of this Item booked out", "1", "4", 5},
    };
    auto run = [&](const Step &s) {
        SCOPED_TRACE(s.quantity);
        rec.ui.clear();
        ASSERT_NO_FATAL_FAILURE(typeQuantityBookingAfresh("U1", "S1", s.quantity));
        EXPECT_EQ(rec.ui.messages().join('\n'), QString::fromLatin1(s.message));
        const QStringList loan =
            bookingdb::rows(init::dbNames.logbase, "SELECT units FROM curlist WHERE itemid = 'S1' AND userid = 'U1'");
        EXPECT_EQ(loan.join(','), QString::fromLatin1(s.loan));
        EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'S1'"),
                  QStringList{QString::fromLatin1(s.stock)});
        EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT count(*) FROM log"),
                  QStringList{QString::number(s.logRows)});
    };
    for (const Step &s : steps)
        run(s);
}

// The separate "Book In" page, reached from the Navigation menu, books in
// what the quantity box says: more units than the user's loan holds is
// refused there too (it once put the extra units on the shelf).
TEST_F(SettingsKeys, TheBookInPageTakesBackNoMoreUnitsThanTheUserHolds)
{
    ASSERT_NO_FATAL_FAILURE(addRecords("('U1', 'Ms', 'Ann', 'Lee')", "('S1', 'Rope', 'IN', '5', '')"));
    chooseBookingMode("Despatch Sales Manager");
    chooseBookingMode("Seperate Book In/Out");
    ASSERT_TRUE(prefTrue("batchmode"));
    mainwin::main &m = mainwin::instance();
    auto open = [&m](QAction *menuItem, const char *caption) {
        ASSERT_EQ(mainwin::main::itemText(menuItem), QString::fromLatin1(caption));
        menuItem->trigger();
        ASSERT_EQ(m.TabPanel1()->value(), 1);
        m.userid()->setFocus();
    };
    auto held = [] {
        return bookingdb::rows(init::dbNames.logbase, "SELECT units FROM curlist WHERE itemid = 'S1' AND userid = 'U1'")
            .join(',');
    };
    auto stock = [] {
        return bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'S1'").join(',');
    };
    ASSERT_NO_FATAL_FAILURE(open(m.NavBookout(), "Book Items Out to Users"));
    ASSERT_NO_FATAL_FAILURE(typeQuantityBooking("U1", "S1", "2"));
    ASSERT_EQ(held(), "2");
    ASSERT_EQ(stock(), "3");

    ASSERT_NO_FATAL_FAILURE(open(m.NavigationBookInOut(), "Book Items In from Users"));
    rec.ui.clear();
    ASSERT_NO_FATAL_FAILURE(typeQuantityBooking("U1", "S1", "5"));
    EXPECT_EQ(rec.ui.messages().join('\n'), "This User has only 2 of this Item booked out");
    EXPECT_EQ(held(), "2");
    EXPECT_EQ(stock(), "3");

    rec.ui.clear();
    ASSERT_NO_FATAL_FAILURE(typeQuantityBookingAfresh("U1", "S1", "2"));
    EXPECT_EQ(rec.ui.messages().join('\n'), "");
    EXPECT_EQ(held(), "");
    EXPECT_EQ(stock(), "5");
}

// The separate "Book Out" page with none of a stock item left on the shelf:
// a user who already holds units of it and answers Yes to "extend the Due
// Back Date?" has that own loan extended. The item names only its last
// borrower, and the answer once took one of that borrower's units (booked
// in from them unasked) and lent it to this user, while the borrower still
// had it in hand. A user who holds none is still handed the last
// borrower's unit, as for any item already out.
TEST_F(SettingsKeys, ExtendingOnTheBookOutPageKeepsTheOtherBorrowersUnits)
{
    ASSERT_NO_FATAL_FAILURE(addRecords("('U1', 'Ms', 'Ann', 'Lee'), ('U2', 'Mr', 'Bo', 'Kay'), ('U3', 'Mx', 'Cy', 'Day')",
                                       "('S1', 'Rope', 'IN', '3', '')"));
    chooseBookingMode("Despatch Sales Manager");
    chooseBookingMode("Seperate Book In/Out");
    ASSERT_TRUE(prefTrue("batchmode"));
    mainwin::main &m = mainwin::instance();
    ASSERT_EQ(mainwin::main::itemText(m.NavBookout()), "Book Items Out to Users");
    m.NavBookout()->trigger();
    ASSERT_EQ(m.TabPanel1()->value(), 1);
    auto loans = [] {
        return bookingdb::rows(init::dbNames.logbase, "SELECT userid, units FROM curlist WHERE itemid = 'S1' ORDER BY userid")
            .join(' ');
    };
    auto stock = [] {
        return bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'S1'").join(',');
    };
    auto history = [] {
        return bookingdb::rows(init::dbNames.logbase, "SELECT userid, status, units FROM log ORDER BY rowid").join(' ');
    };
    ASSERT_NO_FATAL_FAILURE(typeQuantityBookingAfresh("U1", "S1", "1"));
    ASSERT_NO_FATAL_FAILURE(typeQuantityBookingAfresh("U2", "S1", "2"));
    ASSERT_EQ(loans(), "U1|1 U2|2");
    ASSERT_EQ(stock(), "0");

    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    ASSERT_NO_FATAL_FAILURE(typeQuantityBookingAfresh("U1", "S1", "1"));
    ASSERT_EQ(rec.ui.questions().size(), 1);
    EXPECT_TRUE(rec.ui.questions().first().contains("is already booked out, extend the Due Back Date?"));
    EXPECT_EQ(loans(), "U1|1 U2|2");
    EXPECT_EQ(stock(), "0");
    EXPECT_EQ(history(), "U1|OUT|1 U2|OUT|2 U1|OUT|0");

    // U3 holds none: the last borrower (U1 now) hands one unit over.
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    ASSERT_NO_FATAL_FAILURE(typeQuantityBookingAfresh("U3", "S1", "1"));
    EXPECT_EQ(loans(), "U2|2 U3|1");
    EXPECT_EQ(stock(), "0");
}

// A quantity that asks for no unit or for part of one (0, -0.4, 1.5) books
// nothing on any page that takes one: "Book In/Out" and the separate "Book
// Out" and "Book In" pages refuse it with its reason and keep the quantity
// box for another, whether Return is pressed in the quantity box or the
// page's booking button is clicked after it. (Each once booked one unit: 0
// and -0.4 lent one, 1.5 took one back; a text that is no number booked one
// from the button of the separate pages.) The loans, the shelf and the
// history stay as they were.
TEST_F(SettingsKeys, AQuantityOfNoWholeUnitIsRefusedOnEveryBookingPage)
{
    ASSERT_NO_FATAL_FAILURE(addRecords("('U1', 'Ms', 'Ann', 'Lee')", "('S1', 'Rope', 'IN', '5', '')"));
    ASSERT_NO_FATAL_FAILURE(openBookInOutAfterTheSalesManager());
    mainwin::main &m = mainwin::instance();
    const QString notWhole = QStringLiteral("The quantity must be a whole number of at least 1");
    const QString notANumber = QStringLiteral("The quantity must be a number");
    auto tables = [] {
        return bookingdb::rows(init::dbNames.logbase, "SELECT itemid, userid, units, seconds FROM curlist") +
               bookingdb::rows(init::dbNames.logbase, "SELECT count(*) FROM log") +
               bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield7, itemfield29 FROM items WHERE itemfield0 = 'S1'");
    };
    // The ids, then the quantity over the box's "1" and Return there, or
    // a click on the booking button after it.
    auto type = [&m](const char *quantity, bool button) {
        m.userid()->setFocus();
        m.userid()->clear();
        m.itemid()->clear();
        QTest::keyClicks(m.userid(), "U1");
        QTest::keyClick(m.userid(), Qt::Key_Return);
        QTest::keyClicks(m.itemid(), "S1");
        QTest::keyClick(m.itemid(), Qt::Key_Return);
        ASSERT_EQ(m.focusWidget(), m.BookQuantity());
        m.BookQuantity()->selectAll();
        QTest::keyClicks(m.BookQuantity(), quantity);
        if (button)
            click(m.BookingBox());
        else
            QTest::keyClick(m.BookQuantity(), Qt::Key_Return);
    };
    struct Case {
        const char *quantity;
        bool button;
        QString message;
    };
    const std::vector<Case> cases{
        {"0", false, notWhole},   {"-0.4", false, notWhole}, {"1.5", false, notWhole},  {"-0", false, notWhole},
        {"0.9", true, notWhole},  {"-1.5", true, notWhole},  {"abc", true, notANumber},
    };
    auto refuseAll = [&](const char *page) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(page) + ": \"" + c.quantity + (c.button ? "\", the button" : "\", Return"));
            const QStringList before = tables();
            rec.ui.clear();
            ASSERT_NO_FATAL_FAILURE(type(c.quantity, c.button));
            EXPECT_EQ(rec.ui.messages(), QStringList{c.message});
            EXPECT_EQ(tables(), before);
            EXPECT_EQ(m.focusWidget(), m.BookQuantity());
            EXPECT_EQ(m.BookQuantity()->text(), QString::fromLatin1(c.quantity));
        }
    };
    ASSERT_EQ(m.Toplabel()->text(), "Book In/Out");
    refuseAll("Book In/Out");
    // A whole number still books, lent and back, from either box.
    rec.ui.clear();
    ASSERT_NO_FATAL_FAILURE(type("-2", true));
    if (m.focusWidget() == m.dueback())
        QTest::keyClick(m.dueback(), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT userid, units FROM curlist WHERE itemid = 'S1'"),
              QStringList{"U1|2"});
    refuseAll("Book In/Out, two lent");

    chooseBookingMode("Seperate Book In/Out");
    for (QAction *menuItem : {m.NavBookout(), m.NavigationBookInOut()}) {
        const QString caption = mainwin::main::itemText(menuItem);
        menuItem->trigger();
        ASSERT_EQ(m.TabPanel1()->value(), 1);
        refuseAll(caption.toStdString().c_str());
    }
    EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT userid, units FROM curlist WHERE itemid = 'S1'"),
              QStringList{"U1|2"});
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'S1'"),
              QStringList{"3"});
}

// "+++1" in the item box extends the due date of everything the user holds.
// With the due date box left empty each loan is due a loan period (thirty
// days unless set) from the day of the extension, as a booking made that day
// is; with a date typed in the box, on that date. The loans keep their units:
// a stock item with units left on the shelf lends none more, and a user at
// the limit of items per user is lent nothing new by it. (The empty box once
// made every loan due at the moment of the extension, overdue at once, each
// extension lent one more unit of the stock item, and the limit refused
// every extension.)
TEST_F(SettingsKeys, ExtendAllMovesEveryLoanOnAndLendsNothingMore)
{
    ASSERT_NO_FATAL_FAILURE(
        addRecords("('U1', 'Ms', 'Ann', 'Lee')", "('A1', 'Drill', 'IN', '1', ''), ('S1', 'Rope', 'IN', '5', '')"));
    ASSERT_NO_FATAL_FAILURE(openBookInOutAfterTheSalesManager());
    mainwin::main &m = mainwin::instance();
    QDateTime now(QDate(2027, 3, 1), QTime(10, 0));  // a Monday
    testutil::setClock([&now] { return now; });
    ASSERT_NO_FATAL_FAILURE(typeQuantityBookingAfresh("U1", "A1", "1"));
    ASSERT_NO_FATAL_FAILURE(typeQuantityBookingAfresh("U1", "S1", "-2"));
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    auto loans = [] {
        return bookingdb::rows(init::dbNames.logbase, "SELECT itemid, units, seconds FROM curlist WHERE userid = 'U1' ORDER BY itemid");
    };
    auto items = [] {
        return bookingdb::rows(init::dbNames.itemsbase,
                               "SELECT itemfield0, itemfield7, itemfield9, itemfield29 FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield0");
    };
    ASSERT_EQ(loans(), (QStringList{"A1|1|2027-03-31", "S1|2|2027-03-31"}));
    {
        // Default Settings > "Limit Number Items Per User To": the two U1 holds.
        settings *w = openPreferences();
        ASSERT_NE(w, nullptr);
        click(w->sectionBtn(1));
        kinds::TextField *limit = w->mainprefs(32);
        ASSERT_TRUE(limit && limit->isVisible());
        limit->setFocus();
        limit->selectAll();
        QTest::keyClicks(limit, "2");
        click(w->Box2(1)); // "OK"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen(false));
        ASSERT_EQ(init::prefsdictionary.Lookup("limititems", QString()).toString(), "2");
    }

    // The user, the due date typed or not, then the code in the item box.
    auto extendAll = [&m](const char *dueDate) {
        m.userid()->setFocus();
        m.userid()->clear();
        QTest::keyClicks(m.userid(), "U1");
        QTest::keyClick(m.userid(), Qt::Key_Return);
        ASSERT_EQ(m.focusWidget(), m.itemid());
        if (*dueDate) {
            m.dueback()->setFocus();
            m.dueback()->selectAll();
            QTest::keyClicks(m.dueback(), dueDate);
            m.itemid()->setFocus();
        }
        ASSERT_EQ(m.dueback()->text(), QString::fromLatin1(dueDate));
        m.itemid()->clear();
        QTest::keyClicks(m.itemid(), "+++1");
        QTest::keyClick(m.itemid(), Qt::Key_Return);
    };
    struct Step {
        QDateTime day;
        const char *typed;
        const char *due;
    };
    const Step steps[] = {
        {QDateTime(QDate(2027, 3, 10), QTime(9, 0)), "", "2027-04-09"},
        {QDateTime(QDate(2027, 3, 12), QTime(16, 30)), "2027-05-03", "2027-05-03"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.typed);
        now = s.day;
        rec.ui.clear();
        ASSERT_NO_FATAL_FAILURE(extendAll(s.typed));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QString due = QString::fromLatin1(s.due);
        EXPECT_EQ(loans(), (QStringList{"A1|1|" + due, "S1|2|" + due}));
        EXPECT_EQ(items(), (QStringList{"A1|OUT|" + due + "|0", "S1|OUT|" + due + "|3"}));
    }
    EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT itemid, status, units FROM log ORDER BY rowid"),
              (QStringList{"A1|OUT|1", "S1|OUT|2", "A1|OUT|0", "S1|OUT|0", "A1|OUT|0", "S1|OUT|0"}));
}

// A quantity too large for any count, typed on "Book In/Out", is more than
// the shelf holds going out and more than the user holds coming back: each is
// refused with its reason and the stock and loans stay as they were. (Read
// as a count it once wrapped round to a negative number of units, booked out
// "-2147483648" and put two thousand million units on the shelf.) "inf" and
// "nan" are no quantity at all, nor is a number with an exponent ("1e1"
// once booked ten units out where the till charges one).
TEST_F(SettingsKeys, AQuantityTooLargeToCountIsRefusedBothWays)
{
    ASSERT_NO_FATAL_FAILURE(addRecords("('U1', 'Ms', 'Ann', 'Lee')", "('S1', 'Rope', 'IN', '5', '')"));
    ASSERT_NO_FATAL_FAILURE(openBookInOutAfterTheSalesManager());
    mainwin::main &m = mainwin::instance();
    const QString notEnough = QStringLiteral("You cannot book this out as there are not enough available");
    const QString heldTwo = QStringLiteral("This User has only 2 of this Item booked out");
    const QString notANumber = QStringLiteral("The quantity must be a number");
    struct Step {
        const char *quantity;
        QString message;     // empty: booked
        const char *loan;    // the user's units on loan after it, empty for none
        const char *stock;
    };
    const Step steps[] = {
        {"-99999999999", notEnough, "", "5"},
        {"99999999999", notEnough, "", "5"},  // the user holds none: it would go out
        {"-1e30", notANumber, "", "5"},
        {"1e1", notANumber, "", "5"},
        {"-2E0", notANumber, "", "5"},
        {"-inf", notANumber, "", "5"},
        {"nan", notANumber, "", "5"},
        {"-2", QString(), "2", "3"},
        {"99999999999", heldTwo, "2", "3"},
        {"2147483648", heldTwo, "2", "3"},
        {"-4294967297", notEnough, "2", "3"},
        {"2", QString(), "", "5"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.quantity);
        rec.ui.clear();
        ASSERT_NO_FATAL_FAILURE(typeQuantityBookingAfresh("U1", "S1", s.quantity));
        EXPECT_EQ(rec.ui.messages().join('\n'), s.message);
        EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT units FROM curlist WHERE itemid = 'S1' AND userid = 'U1'")
                      .join(','),
                  QString::fromLatin1(s.loan));
        EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'S1'"),
                  QStringList{QString::fromLatin1(s.stock)});
    }
    EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT status, units FROM log ORDER BY rowid"),
              (QStringList{"OUT|2", "IN|2"}));
}

// "++++" in the item box books in everything the user holds, each loan with
// its own units, also while the quantity box still shows from the item
// looked up last (here a return of more than was lent, refused): the box's
// quantity is not the loans'.
TEST_F(SettingsKeys, BookAllInAfterAQuantityRefusedBringsBackEveryUnitLent)
{
    ASSERT_NO_FATAL_FAILURE(
        addRecords("('U1', 'Ms', 'Ann', 'Lee')", "('S1', 'Rope', 'IN', '5', ''), ('A1', 'Drill', 'IN', '1', '')"));
    ASSERT_NO_FATAL_FAILURE(openBookInOutAfterTheSalesManager());
    mainwin::main &m = mainwin::instance();
    auto typeIds = [&](const char *item) {
        m.userid()->setFocus();
        m.userid()->clear();
        QTest::keyClicks(m.userid(), "U1");
        QTest::keyClick(m.userid(), Qt::Key_Return);
        m.itemid()->clear();
        QTest::keyClicks(m.itemid(), item);
        QTest::keyClick(m.itemid(), Qt::Key_Return);
    };
    struct Step {
        const char *item;
        const char *quantity;
    };
    for (const Step &s : {Step{"S1", "-4"}, Step{"A1", "-1"}, Step{"S1", "6"}}) {
        SCOPED_TRACE(s.quantity);
        typeIds(s.item);
        ASSERT_EQ(m.focusWidget(), m.BookQuantity());
        m.BookQuantity()->selectAll();
        QTest::keyClicks(m.BookQuantity(), s.quantity);
        QTest::keyClick(m.BookQuantity(), Qt::Key_Return);
        if (m.focusWidget() == m.dueback())
            QTest::keyClick(m.dueback(), Qt::Key_Return);
    }
    ASSERT_EQ(rec.ui.messages(), QStringList{"This User has only 4 of this Item booked out"});
    ASSERT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT itemid, units FROM curlist WHERE userid = 'U1' ORDER BY itemid"),
              (QStringList{"A1|1", "S1|4"}));
    ASSERT_FALSE(m.bookquancan()->isHidden());

    rec.ui.clear();
    m.itemid()->setFocus();
    m.itemid()->selectAll();
    QTest::keyClicks(m.itemid(), "++++");
    QTest::keyClick(m.itemid(), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT count(*) FROM curlist"), QStringList{"0"});
    EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT itemid, status, units FROM log WHERE status = 'IN' ORDER BY itemid"),
              (QStringList{"A1|IN|1", "S1|IN|4"}));
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield29 FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield0"),
              (QStringList{"A1|1", "S1|5"}));
}

// "Setup Database" with the database settings file unable to take the new
// names: the set-up says so, where it went on in silence and the next start
// opened the databases before, away from all stored in the new ones since.
TEST_F(SettingsKeys, ASetUpTheDatabaseSettingsFileCannotTakeIsSaid)
{
    const QString file = QDir(init::prefolder).filePath(QStringLiteral("HXdbase.prf"));
    const QByteArray before = testutil::readFile(file);
    ASSERT_TRUE(before.contains(init::dbNames.itemsbase.toUtf8()));
    Immutable locked(file);
    ASSERT_TRUE(locked.ok());
    settings *w = openPreferences();
    ASSERT_NE(w, nullptr);
    click(w->sectionBtn(0)); // "Databases"
    kinds::TextField *items = w->mainprefs(17);
    ASSERT_NE(items, nullptr);
    items->setFocus();
    items->selectAll();
    QTest::keyClicks(items, "hxotheritems");
    rec.ui.clear();
    click(w->Box2(26)); // "Setup Database"
    ASSERT_EQ(init::dbNames.itemsbase, QStringLiteral("hxotheritems")) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(rec.ui.messages().contains(
        QStringLiteral("The database settings could not be saved: the file \"%1\" could not be written. Free some "
                       "space on its disk and check that the file and its folder can be written, then save the "
                       "settings again; until then the next start uses the settings saved before.")
            .arg(QDir::toNativeSeparators(file))))
        << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(testutil::readFile(file), before);
}

// A MySQL host whose port is past 65535 or not a number: "Setup Database"
// says so before any connection is tried. The client library keeps a port's
// low 16 bits, so the live server's port plus 65536 would reach it.
TEST_F(SettingsKeys, AMySqlHostWithAPortNoServerCanHaveIsRefusedBeforeConnecting)
{
    const QString server = testutil::env("HX_MYSQL_HOST");
    ASSERT_FALSE(server.isEmpty()) << "no MariaDB server (HX_MYSQL_HOST)";
    const QString address = server.section(':', 0, 0);
    const int port = server.section(':', 1, 1).toInt();
    ASSERT_GT(port, 0);
    const QString file = QDir(init::prefolder).filePath(QStringLiteral("HXdbase.prf"));
    const QByteArray before = testutil::readFile(file);
    for (const QString &host : {address + ':' + QString::number(port + 65536), address + QStringLiteral(":33o6"),
                                address + ':'}) {
        SCOPED_TRACE(host.toStdString());
        settings *w = openPreferences();
        ASSERT_NE(w, nullptr);
        click(w->sectionBtn(0)); // "Databases"
        kinds::PopupMenu *kind = w->PopupMenu11();
        kind->setFocus();
        QTest::keyClick(kind, Qt::Key_Home);
        QTest::keyClick(kind, Qt::Key_Down);
        ASSERT_EQ(kind->listIndex(), 1);
        const QList<std::pair<int, QString>> typed{
            {11, host}, {15, testutil::env("HX_MYSQL_USER")}, {16, testutil::env("HX_MYSQL_PASSWORD")}};
        for (const auto &[box, text] : typed) {
            kinds::TextField *field = w->mainprefs(box);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, text);
        }
        rec.ui.clear();
        click(w->Box2(26)); // "Setup Database"
        const QStringList said = rec.ui.messages();
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.first(), "The port in the database host \"" + host +
                                    "\" must be a number from 1 to 65535 (or leave out the \":\" and the port "
                                    "for 3306). Please check the host and try again")
            << said.join('\n').toStdString();
        EXPECT_EQ(datastore::dbconn.server, 0);
        EXPECT_EQ(testutil::readFile(file), before);
        delete settings::instance(false);
    }
}

// A reminder message pasted on the Email Settings page that would make the
// preferences file longer than a start reads back: OK says so and keeps the
// window, the file without it; shortened, it saves. Written whole, the next
// start left the file unread, every setting at its default, no save taken.
TEST_F(SettingsKeys, SettingsTooLongForThePreferencesFileAreRefusedAtOK)
{
    settings *w = openPreferences();
    ASSERT_NE(w, nullptr);
    const QString file = QDir(init::prefolder).filePath(QStringLiteral("HXEPrefs.prf"));
    const QByteArray before = testutil::readFile(file);
    // An organisation renamed in the same window: refused with the rest.
    click(w->sectionBtn(5)); // "Organisation"
    kinds::TextField *name = w->member<kinds::TextField>(QStringLiteral("CompanyInfo"), 0);
    ASSERT_TRUE(name && name->isVisible());
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "Renamed Stores");
    // And an item id prefix, which every station reads from the numbering row.
    click(w->sectionBtn(4)); // "Serial Numbers"
    auto *prefix = qobject_cast<kinds::TextField *>(w->control(QStringLiteral("itemprefix")));
    ASSERT_TRUE(prefix && prefix->isVisible());
    prefix->setFocus();
    QTest::keyClick(prefix, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(prefix, "INV-");
    const auto itemPrefixRow = [] {
        return bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield3 FROM items WHERE itemfield0 = '*****'");
    };
    const QStringList prefixBefore = itemPrefixRow();
    ASSERT_NE(prefixBefore, QStringList{"INV-"});
    click(w->sectionBtn(8)); // "Email Settings"
    auto *message = w->findChild<kinds::TextArea *>(QStringLiteral("messageArea"));
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(message->isVisible());
    message->setFocus();
    QTest::keyClick(message, Qt::Key_A, Qt::ControlModifier);
    // Lines of a letter's width, as a long message would have them.
    QGuiApplication::clipboard()->setText(QString(99, QLatin1Char('x')).append(QLatin1Char('\n')).repeated(42 * 1024));
    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);
    ASSERT_GT(message->toPlainText().size(), 4 * 1024 * 1024);
    rec.ui.clear();
    click(w->Box2(1)); // "OK"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(settings::isOpen(false));
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages()[0].contains(QStringLiteral("longer than the 4 MB the preferences file holds")))
        << rec.ui.messages()[0].left(300).toStdString();
    // The file a start reads back, without the message.
    const QByteArray kept = testutil::readFile(file);
    EXPECT_LE(kept.size(), 4 * 1024 * 1024);
    EXPECT_FALSE(kept.contains(QByteArray(99, 'x')));
    EXPECT_EQ(kept, before) << "the preferences file was written in part";
    EXPECT_EQ(itemPrefixRow(), prefixBefore) << "the next start would number items with the prefix";

    QTest::keyClick(message, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(message, "Please bring it back.");
    rec.ui.clear();
    click(w->Box2(1)); // "OK"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settings::isOpen(false)) << rec.ui.messages().join('\n').left(300).toStdString();
    EXPECT_TRUE(testutil::readFile(file).contains("<!!!emailNotifMessage!!!>Please bring it back.<!!!"));
    EXPECT_EQ(itemPrefixRow(), QStringList{"INV-"});
}

// OK while one of the two preference files cannot be replaced, with the
// organisation renamed and a new database folder typed: the user is told
// the settings were not saved, and so they are not, anywhere. Neither file
// changes (the next start opens the folder it opened before), the running
// program keeps the folder it uses, and the next save from elsewhere (the
// Help menu's quick-start choice) writes none of what was refused.
TEST_F(SettingsKeys, AnOKRefusedByEitherPreferenceFileLeavesEverySettingAsItWas)
{
    const QString prefsFile = QDir(init::prefolder).filePath(QStringLiteral("HXEPrefs.prf"));
    const QString dbaseFile = QDir(init::prefolder).filePath(QStringLiteral("HXdbase.prf"));
    const struct {
        QString locked;
        const char *name;
    } cases[] = {{prefsFile, "Renamed Stores"}, {dbaseFile, "Stores Renamed"}};
    for (const auto &c : cases) {
        const QString &lockedFile = c.locked;
        SCOPED_TRACE(lockedFile.toStdString());
        const QByteArray prefsBefore = testutil::readFile(prefsFile);
        const QByteArray dbaseBefore = testutil::readFile(dbaseFile);
        ASSERT_FALSE(dbaseBefore.isEmpty());
        ASSERT_FALSE(prefsBefore.contains(c.name));
        const QString folderBefore = datastore::dbconn.datalocation;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        {
            Immutable locked(lockedFile);
            ASSERT_TRUE(locked.ok());
            settings *w = openPreferences();
            ASSERT_NE(w, nullptr);
            click(w->sectionBtn(5)); // "Organisation"
            kinds::TextField *name = w->member<kinds::TextField>(QStringLiteral("CompanyInfo"), 0);
            ASSERT_TRUE(name && name->isVisible());
            name->setFocus();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, c.name);
            click(w->sectionBtn(1)); // "Default Settings"
            qobject_cast<Tabbar *>(w->control(QStringLiteral("defaultTabs")))->setSelectedTab(3);
            kinds::TextField *location = w->mainprefs(22);
            ASSERT_TRUE(location && location->isVisible());
            location->setFocus();
            QTest::keyClick(location, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(location, elsewhere.path());
            rec.ui.clear();
            click(w->Box2(1)); // "OK"
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(settings::isOpen(false));
            ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
            EXPECT_TRUE(rec.ui.messages()[0].startsWith(QStringLiteral("The settings were not saved:")))
                << rec.ui.messages()[0].toStdString();
            EXPECT_TRUE(rec.ui.messages()[0].contains(QFileInfo(lockedFile).fileName() +
                                                      QStringLiteral("\" could not be written")))
                << rec.ui.messages()[0].toStdString();
            EXPECT_EQ(testutil::readFile(prefsFile), prefsBefore);
            EXPECT_EQ(testutil::readFile(dbaseFile), dbaseBefore);
            EXPECT_EQ(datastore::dbconn.datalocation, folderBefore);
            click(w->Box2(0)); // "Cancel"
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(settings::isOpen(false));
        }
        mainwin::main &m = mainwin::instance();
        for (const char *choice : {"deactivatequickstart", "ViewQuickStart"}) {
            QAction *item = m.menuItem(QString::fromLatin1(choice));
            ASSERT_NE(item, nullptr);
            mainwin::refreshMenuEnabling(m.Menu());
            ASSERT_TRUE(item->isEnabled());
            item->trigger();
        }
        const QByteArray prefsAfter = testutil::readFile(prefsFile);
        EXPECT_TRUE(prefsAfter.contains("<!!!startedg!!!>True"));
        EXPECT_FALSE(prefsAfter.contains(c.name));
        EXPECT_FALSE(prefsAfter.contains(elsewhere.path().toUtf8()));
        EXPECT_EQ(testutil::readFile(dbaseFile), dbaseBefore);
    }
}

// OK under a limit on the size of the files the program may write (a
// shell's "ulimit -f"), with a message longer than the limit: the program
// goes on and says the settings were not saved, where the system ended it
// in the middle of writing the preferences file.
TEST_F(SettingsKeys, AnOKPastTheFileSizeLimitIsRefusedNotEndedBy)
{
    settings *w = openPreferences();
    ASSERT_NE(w, nullptr);
    const QString file = QDir(init::prefolder).filePath(QStringLiteral("HXEPrefs.prf"));
    const QByteArray before = testutil::readFile(file);
    const QString messageBefore = init::prefsdictionary.Text(QStringLiteral("emailNotifMessage"));
    click(w->sectionBtn(8)); // "Email Settings"
    auto *message = w->findChild<kinds::TextArea *>(QStringLiteral("messageArea"));
    ASSERT_TRUE(message && message->isVisible());
    message->setFocus();
    QTest::keyClick(message, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QString(99, QLatin1Char('y')).append(QLatin1Char('\n')).repeated(2000));
    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = before.size() + 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto lift = qScopeGuard([&old] { setrlimit(RLIMIT_FSIZE, &old); });
    rec.ui.clear();
    click(w->Box2(1)); // "OK"
    setrlimit(RLIMIT_FSIZE, &old);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(settings::isOpen(false));
    ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(rec.ui.messages()[0].startsWith(QStringLiteral("The settings were not saved:")))
        << rec.ui.messages()[0].toStdString();
    EXPECT_EQ(testutil::readFile(file), before);
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("emailNotifMessage")), messageBefore);
}

// A host pasted on the Databases page with the end of its line: the
// database settings file keeps one value a line, so the next start reads
// each database name from its own line, not the users' from the items'.
TEST_F(SettingsKeys, AHostPastedWithItsLineEndKeepsTheDatabaseSettingsInTheirLines)
{
    settings *w = openPreferences();
    ASSERT_NE(w, nullptr);
    click(w->sectionBtn(0)); // "Databases"
    kinds::TextField *host = w->mainprefs(11);
    ASSERT_NE(host, nullptr);
    host->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("db.example.org\n"));
    QTest::keyClick(host, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(host->text(), QStringLiteral("db.example.org\n"));
    rec.ui.clear();
    click(w->Box2(26)); // "Setup Database"
    ASSERT_EQ(datastore::dbconn.server, 0) << rec.ui.messages().join('\n').toStdString();
    const QList<QByteArray> lines =
        testutil::readFile(QDir(init::prefolder).filePath(QStringLiteral("HXdbase.prf"))).split('\n');
    ASSERT_EQ(lines.size(), 15); // fourteen lines, each ended
    EXPECT_EQ(lines[0], "db.example.org");
    EXPECT_EQ(lines[1], "0");
    EXPECT_EQ(lines[3], init::dbNames.itemsbase.toUtf8());
    EXPECT_EQ(lines[4], init::dbNames.userbase.toUtf8());
    EXPECT_EQ(lines[11], init::dbNames.locbase.toUtf8());
}

// A password typed on the Passwords page while the desktop has no keyring
// to keep it: OK says it lasts only for this run, where the window closed as
// if the password were kept and the next start found the level without it.
TEST_F(SettingsKeys, APasswordTheCredentialStoreCannotKeepIsSaidAtOK)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/hx-no-bus");
    platform::credentials::resetAvailability();
    const auto restoreBus = qScopeGuard([&bus] {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        platform::credentials::resetAvailability();
    });
    const QString typedInfo = QStringLiteral("The passwords typed were not kept: the credential store (the desktop's "
                                             "keyring) is not available, so they last only until the program quits.");
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a password typed" : "nothing typed");
        rec.ui.clear();
        settings *w = openPreferences();
        ASSERT_NE(w, nullptr);
        click(w->sectionBtn(6)); // "Passwords"
        kinds::TextField *editing = w->mainprefs(5);
        ASSERT_NE(editing, nullptr);
        ASSERT_TRUE(editing->isVisible());
        if (typed) {
            editing->setFocus();
            QTest::keyClicks(editing, "Edit-Pw");
        }
        click(w->Box2(1)); // "OK"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(rec.ui.messages().contains(typedInfo), typed) << rec.ui.messages().join('\n').toStdString();
    }
    // Kept for the run all the same, and in no file.
    EXPECT_TRUE(init::checklevelpassword(2, QStringLiteral("Edit-Pw")));
    EXPECT_FALSE(testutil::readFile(QDir(init::prefolder).filePath(QStringLiteral("HXEPrefs.prf"))).contains("Edit-Pw"));
}

// The numbers the backups, the reminders, the fines, the till and the
// online lookup count with, typed as no such number (letters, a minus, an
// empty interval, a proxy port past 65535), and the running numbers and
// database folder the save refuses: OK says which page and field, shows
// that field, and keeps the window open with the other edits; nothing
// reaches the preferences. Typed right, they are stored and the reminder
// run waits the days typed.
TEST_F(SettingsKeys, ANumberSettingThatIsNoneIsRefusedNamingItsField)
{
    settings *w = openPreferences();
    ASSERT_NE(w, nullptr);
    const QString file = QDir(init::prefolder).filePath(QStringLiteral("HXEPrefs.prf"));
    const QByteArray before = testutil::readFile(file);
    const QString daysBefore = init::prefsdictionary.Text(QStringLiteral("emailRemDays"));
    click(w->sectionBtn(5)); // "Organisation"
    kinds::TextField *name = w->member<kinds::TextField>(QStringLiteral("CompanyInfo"), 0);
    ASSERT_TRUE(name && name->isVisible());
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "Renamed Stores");
    auto *orgTabs = qobject_cast<Tabbar *>(w->control(QStringLiteral("organisationTabs")));
    ASSERT_NE(orgTabs, nullptr);
    const auto typeInto = [](kinds::TextField *f, const char *text) {
        f->setFocus();
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        if (*text)
            QTest::keyClicks(f, text);
        else
            QTest::keyClick(f, Qt::Key_Delete);
    };
    // The page a field is typed on, and the one OK is pressed from.
    const auto openEmail = [&] { click(w->sectionBtn(8)); };
    const auto openExtras = [&] {
        click(w->sectionBtn(5));
        orgTabs->setSelectedTab(1);
    };
    const auto openSerials = [&] { click(w->sectionBtn(4)); };
    const auto openInternet = [&] { click(w->sectionBtn(2)); };
    auto *defaultTabs = qobject_cast<Tabbar *>(w->control(QStringLiteral("defaultTabs")));
    ASSERT_NE(defaultTabs, nullptr);
    const auto openDefaultExtras = [&] {
        click(w->sectionBtn(1));
        defaultTabs->setSelectedTab(3);
    };
    const auto openBooking = [&] {
        click(w->sectionBtn(1));
        defaultTabs->setSelectedTab(1);
    };
    // The page each field is on, and where OK is then pressed from.
    enum Page { Email, Extras, Internet, Serials, DefaultExtras, Booking };
    const std::function<void()> open[] = {openEmail,   openExtras,        openInternet,
                                          openSerials, openDefaultExtras, openBooking};
    struct Case {
        const char *control;
        int index;
        Page page;
        const char *typed;
        const char *named;
    };
    const Case cases[] = {
        {"mainprefs", 205, Email, "-3", "Email Settings page, \"Send Overdue notices every\" must be a whole number of days, 0 or more (it is \"-3\")"},
        {"mainprefs", 205, Email, "two", "Email Settings page, \"Send Overdue notices every\" must be a whole number of days, 0 or more (it is \"two\")"},
        {"mainprefs", 205, Email, "", "Email Settings page, \"Send Overdue notices every\" must be a whole number of days, 0 or more (it is \"\")"},
        {"mainprefs", 23, Email, "-1.50", "Email Settings page, the fine (\"Fine \u00a3\") must be an amount of 0 or more (it is \"-1.50\")"},
        {"mainprefs", 23, Email, "ten", "Email Settings page, the fine (\"Fine \u00a3\") must be an amount of 0 or more (it is \"ten\")"},
        {"mainprefs", 23, Email, "1e1", "Email Settings page, the fine (\"Fine \u00a3\") must be an amount of 0 or more (it is \"1e1\")"},
        {"mainprefs", 27, Extras, "2E1", "Organisation page's Extras tab, \"Sales Tax Rate\" must be a percentage of 0 or more (it is \"2E1\")"},
        {"mainprefs", 207, Email, "-2", "Email Settings page, the fine's \"every ... days\" must be a whole number of days, 0 or more (it is \"-2\")"},
        {"mainprefs", 207, Email, "a week", "Email Settings page, the fine's \"every ... days\" must be a whole number of days, 0 or more (it is \"a week\")"},
        {"mainprefs", 27, Extras, "twenty", "Organisation page's Extras tab, \"Sales Tax Rate\" must be a percentage of 0 or more (it is \"twenty\")"},
        {"mainprefs", 27, Extras, "-5", "Organisation page's Extras tab, \"Sales Tax Rate\" must be a percentage of 0 or more (it is \"-5\")"},
        {"mainprefs", 24, Internet, "proxy.example.com:70000", "Internet Settings page, \"Web Proxy Server\" must be written as address:port, with a port from 1 to 65535 (it is \"proxy.example.com:70000\")"},
        {"mainprefs", 24, Internet, "192.168.2.1:80a", "Internet Settings page, \"Web Proxy Server\" must be written as address:port, with a port from 1 to 65535 (it is \"192.168.2.1:80a\")"},
        {"mainprefs", 30, Internet, "thirty", "Internet Settings page, \"Timeout (Secs)\" must be a whole number of seconds, 1 or more (it is \"thirty\")"},
        {"mainprefs", 30, Internet, "0", "Internet Settings page, \"Timeout (Secs)\" must be a whole number of seconds, 1 or more (it is \"0\")"},
        {"mainprefs", 30, Internet, "", "Internet Settings page, \"Timeout (Secs)\" must be a whole number of seconds, 1 or more (it is \"\")"},
        {"backupEveryFld", -1, DefaultExtras, "", "Default Settings page's Extras tab, \"Backup every\" must be a whole number of days, 0 or more (it is \"\")"},
        {"backupKeepFld", -1, DefaultExtras, "0", "Default Settings page's Extras tab, \"Keep backups for\" must be a whole number of days, 1 or more (it is \"0\")"},
        {"itemserialstart", -1, Serials, "A1", "Serial Numbers page, the Next Item Serial Number \"A1\" must be a whole number: letters and signs belong in its prefix or suffix"},
        {"labserialstart1", -1, Serials, "-7", "Serial Numbers page, the Label and report serial number \"-7\" must be a whole number: letters and signs belong in its prefix or suffix"},
        {"dispnumbody", -1, Serials, "T100", "Serial Numbers page, the Next Transaction Number must be a whole number, letters and signs belonging in its prefix (it is \"T100\")"},
        {"serialdigits", -1, Serials, "", "Serial Numbers page, \"Pad with 0 to\" must be a whole number from 1 to 1,000 (it is \"\"), so the Next User Serial Number cannot be padded"},
        {"mainprefs", 1, DefaultExtras, "~/Backups", "Default Settings page's Extras tab, the backup location \"~/Backups\" is not a full folder path. Choose the folder with its \"Set\" button, type a path from the top folder (\"/\"), or leave the field empty to keep the backups in the support folder"},
        {"mainprefs", 1, DefaultExtras, "my backups", "Default Settings page's Extras tab, the backup location \"my backups\" is not a full folder path. Choose the folder with its \"Set\" button, type a path from the top folder (\"/\"), or leave the field empty to keep the backups in the support folder"},
        {"mainprefs", 0, Booking, "ten", "Default Settings page's Booking tab, the loan period (\"Days Of Loan Period (Default)\") must be a number above 0, of days, or of hours or minutes written as 4h or 30m (it is \"ten\")"},
        {"mainprefs", 0, Booking, "0", "Default Settings page's Booking tab, the loan period (\"Days Of Loan Period (Default)\") must be a number above 0, of days, or of hours or minutes written as 4h or 30m (it is \"0\")"},
        {"mainprefs", 32, Booking, "two 5", "Default Settings page's Booking tab, \"Limit Number Items Per User To\" must be a whole number, 0 for no limit (it is \"two 5\")"},
        {"mainprefs", 32, Booking, "-1", "Default Settings page's Booking tab, \"Limit Number Items Per User To\" must be a whole number, 0 for no limit (it is \"-1\")"},
        {"mainprefs", 22, DefaultExtras, "/no/such/folder", "Default Settings page's Extras tab, the database location \"/no/such/folder\" is not a folder. Choose an existing folder with its \"Set\" button, or leave the field empty to keep the databases in the support folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        open[c.page]();
        auto *f = qobject_cast<kinds::TextField *>(w->control(QString::fromLatin1(c.control), c.index));
        ASSERT_TRUE(f && f->isVisible());
        const QString was = f->text();
        typeInto(f, c.typed);
        open[c.page == Email ? Serials : Email](); // OK pressed from another page
        ASSERT_FALSE(f->isVisible());
        rec.ui.clear();
        click(w->Box2(1)); // "OK"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(settings::isOpen(false));
        ASSERT_EQ(rec.ui.messages().size(), 1);
        EXPECT_EQ(rec.ui.messages()[0], QStringLiteral("On the ") + QString::fromUtf8(c.named) +
                                            QStringLiteral(". Nothing was saved."));
        EXPECT_TRUE(f->isVisible()) << "the field named is not in front";
        if (c.page == Extras)
            EXPECT_EQ(orgTabs->selectedTab(), 1);
        if (c.page == DefaultExtras)
            EXPECT_EQ(defaultTabs->selectedTab(), 3);
        EXPECT_EQ(w->focusWidget(), f);
        EXPECT_EQ(f->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(name->text(), "Renamed Stores");
        EXPECT_EQ(testutil::readFile(file), before) << "the preferences file was written";
        EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("emailRemDays")), daysBefore);
        EXPECT_NE(init::prefsdictionary.Text(QStringLiteral("companyinfo(0)")), "Renamed Stores");
        typeInto(f, was.toUtf8().constData());
    }
    openEmail();
    typeInto(w->mainprefs(205), "14");
    typeInto(w->mainprefs(23), "0.50");
    typeInto(w->mainprefs(207), "3");
    openExtras();
    typeInto(w->mainprefs(27), "17.5");
    openInternet();
    typeInto(w->mainprefs(24), "192.168.2.1:8080");
    typeInto(w->mainprefs(30), "45");
    openBooking();
    typeInto(w->mainprefs(32), "3");
    openDefaultExtras();
    typeInto(qobject_cast<kinds::TextField *>(w->control(QStringLiteral("backupKeepFld"))), "45");
    // A full path is taken, made or not: the first backup makes it.
    const QString backups = QDir(init::prefolder).filePath(QStringLiteral("../Kept backups"));
    typeInto(w->mainprefs(1), backups.toUtf8().constData());
    rec.ui.clear();
    click(w->Box2(1)); // "OK"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("emailRemDays")), "14");
    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("emailRemDays")), "14");
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("emailOverNotice")), "14");
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("fineamount")), "0.50");
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("fineperiod")), "3");
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("vatrate")), "17.5");
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("webproxy")), "192.168.2.1:8080");
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("timeout")), "45");
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupKeepPeriod")), "45");
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("limititems")), "3");
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backuplocation")), backups);
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("companyinfo(0)")), "Renamed Stores");
}

} // namespace
