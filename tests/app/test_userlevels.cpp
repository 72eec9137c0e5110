// User levels: the main window's groups each level shows, the preference
// "readonly", and the commands each level refuses by every route.
#include "menufixture.h"

#include "app/captions.h"
#include "app/neighbours.h"
#include "app/startup.h"
#include "layoutwin/librarywindows.h"
#include "uicommon/commondialogs.h"
#include "uicommon/wellcome.h"

#include <QEventLoop>
#include <QLocalServer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace apptest;

class UserLevels : public MenuTest {
protected:
    // V or H for a group, judged by its controls that the window lays out.
    QString state(userlevels::Group g) const
    {
        QString seen;
        for (const userlevels::Control &c : userlevels::controlsOf(g)) {
            auto *widget = qobject_cast<QWidget *>(w->ControlByNameIndex(c.name, c.index));
            if (!widget || mainwin::main::isPlaceholder(widget))
                continue;
            const QString s = widget->isHidden() ? QStringLiteral("H") : QStringLiteral("V");
            if (!seen.isEmpty() && seen != s)
                return QStringLiteral("mixed");
            seen = s;
        }
        return seen;
    }
};

TEST_F(UserLevels, EachLevelShowsItsGroupsAndSetsReadOnly)
{
    using G = userlevels::Group;
    struct Row {
        int level;
        const char *groups; // Preferences, Import, Reports, Layout options, Picture removal
        bool readonly;
    };
    const QList<Row> rows{{0, "VVVVV", false}, {1, "HVVVV", false}, {2, "HHHHV", false}, {3, "HHVHH", true},
                          {4, "HVVHV", false}, {5, "HHHHH", true},  {7, "VVVHV", false}, {0, "VVVVV", false}};
    const QList<G> groups{G::Preferences, G::Import, G::Reports, G::LayoutOptions, G::PictureRemoval};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.level);
        init::prefsdictionary.setValue(QStringLiteral("readonly"), !r.readonly);
        init::userlevel = r.level;
        init::setuserlevel();
        EXPECT_EQ(init::prefsdictionary.Bool(QStringLiteral("readonly")), r.readonly);
        for (int i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(userlevels::allows(groups[i], r.level), r.groups[i] == 'V') << i;
            const QString seen = state(groups[i]);
            if (!seen.isEmpty()) // a group whose controls are all still parked has nothing to see
                EXPECT_EQ(seen, QString(QLatin1Char(r.groups[i]))) << i;
        }
    }
    // The toolbar's Preferences and Import buttons are laid out: the table
    // above really looked at them.
    EXPECT_FALSE(state(G::Preferences).isEmpty());
    EXPECT_FALSE(state(G::Import).isEmpty());
}

TEST_F(UserLevels, RefusedCommandsDoNothingFromAnyRoute)
{
    struct Row {
        const char *command;
        QStringList call;  // what it asks for when allowed
        QList<int> refusedAt;
    };
    const QList<Row> rows{
        {"NavigationPreferences", {"dopreferences General Preferences"}, {1, 2, 3, 4, 5}},
        {"NavigationImport", {"dobuttons 9"}, {2, 3, 5}},
        {"NavigationReports", {"dobuttons 8"}, {2, 5}},
        {"edititem", {"doeditlayouts 30 Save Layout"}, {2, 3, 4, 5}},
        {"FileNew", {"dobuttons 4"}, {5}},
        {"FileUser", {"dobuttons 6"}, {5}},
        {"EditDuplicate", {"itemcopy", "itempaste"}, {5}},
        {"NavigationItemDetails", {"dobuttons 3"}, {}},
        {"NavigationListOverdueItems", {"dobuttons 1"}, {}},
    };
    editmode = 1;
    for (int level = 0; level <= 5; ++level) {
        init::userlevel = level;
        init::setuserlevel();
        for (const Row &r : rows) {
            SCOPED_TRACE(QStringLiteral("%1 at level %2").arg(QLatin1String(r.command)).arg(level).toStdString());
            const bool refused = r.refusedAt.contains(level);
            const QStringList expected = refused ? QStringList() : r.call;
            showPage(2);
            // The menu item, offered or not.
            QAction *a = item(QLatin1String(r.command));
            mainwin::refreshMenuEnabling(w->Menu());
            if (a)
                EXPECT_EQ(a->isEnabled(), !refused);
            if (a)
                EXPECT_EQ(choose(QLatin1String(r.command)), expected);
            // The command run directly (a shortcut, another window).
            calls.clear();
            showPage(2);
            App::menuCommand(QLatin1String(r.command));
            EXPECT_EQ(calls, expected);
            EXPECT_EQ(userlevels::commandAllowed(QLatin1String(r.command)), !refused);
        }
    }
}

TEST_F(UserLevels, ButtonsOfRefusedGroupsAreRefused)
{
    init::userlevel = 5;
    init::setuserlevel();
    for (auto [name, index] : QList<std::pair<const char *, int>>{
             {"Box2", 5}, {"Box3", 5}, {"Box2", 6}, {"Box3", 6}, {"Box3", 3}, {"Box4", 0}, {"Box2", 13}, {"Box3", 39}})
        EXPECT_FALSE(userlevels::controlAllowed(QLatin1String(name), index)) << name << index;
    EXPECT_TRUE(userlevels::controlAllowed(QStringLiteral("Box2"), 2));
    if (QWidget *prefs = w->Box2(5)) {
        EXPECT_TRUE(prefs->isHidden());
        EXPECT_FALSE(prefs->isEnabled());
    }
    init::userlevel = 0;
    init::setuserlevel();
    EXPECT_TRUE(userlevels::controlAllowed(QStringLiteral("Box2"), 5));
    if (QWidget *prefs = w->Box2(5); prefs && !mainwin::main::isPlaceholder(prefs))
        EXPECT_TRUE(prefs->isEnabled());
}

TEST_F(UserLevels, AShortcutOfARefusedCommandDoesNothing)
{
    w->show();
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w, 2000))
        HX_MISSING("the window cannot become active on this platform");
    init::userlevel = 1;
    init::setuserlevel();
    calls.clear();
    QTest::keyClick(w, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(",").toStdString();
    init::userlevel = 0;
    init::setuserlevel();
    calls.clear();
    QTest::keyClick(w, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(calls, QStringList{"dopreferences General Preferences"});
}

// Every other way into the layouts page and the settings window asks the
// same check as the menu commands: the opening-screen setting, the welcome
// window's layout buttons and the settings window the start-up opens after
// the start-up password has set the level.
TEST_F(UserLevels, EveryRouteIntoARefusedPageIsRefused)
{
    struct Layouts : wellcome::Beginnings {
        explicit Layouts(QStringList &c) : calls(c) {}
        // The program's page commands, as the start-up's welcome window has.
        commondialogs::Navigation &navigation() override { return app::pageNavigation(); }
        void showNewLayoutWizard() override { calls << QStringLiteral("wizard"); }
        void showLayoutLibrary() override { calls << QStringLiteral("library"); }
        QStringList &calls;
    } layouts{calls};
    testutil::defaultDatabaseNames();
    init::initialsetup = -1;
    struct Route {
        const char *name;
        std::function<void()> go;
        QStringList allowed;  // what it does at a level that allows the page
    };
    const QList<Route> routes = {
        {"opening screen: layouts",
         [] {
             init::prefsdictionary.setValue(QStringLiteral("openingscreen"), 7);
             init::openingscreen();
         },
         {"dobuttons 8"}},
        {"welcome: create a layout", [&layouts] { wellcome::showWithinMain(&layouts)->creaBtn()->push(); },
         {"dobuttons 8", "wizard"}},
        {"welcome: open a layout", [&layouts] { wellcome::showWithinMain(&layouts)->openBtn()->push(); },
         {"dobuttons 8", "library"}},
        {"settings opened by the start-up",
         [this] {
             // The start-up password of the level set just before.
             const int level = init::userlevel;
             init::prefsdictionary.setValue(QStringLiteral("enablepass"), true);
             for (int l = 0; l < 6; ++l)
                 init::setlevelpassword(l, QStringLiteral("pw%1").arg(l));
             rec.ui.promptAnswers = {QStringLiteral("pw%1").arg(level)};
             datastore::startingup = true;
             events.clear();
             init::startup(1);
             ASSERT_EQ(init::userlevel, level);
             for (const QString &e : events)
                 if (e.startsWith(QLatin1String("settings")))
                     calls << e;
         },
         {"settings 0"}},
    };
    // Level 0 allows the layouts page and the settings; 2 refuses both; 1
    // allows the layouts page and refuses the settings.
    const QList<std::pair<int, QList<bool>>> levels = {
        {0, {true, true, true, true}}, {2, {false, false, false, false}}, {1, {true, true, true, false}}};
    for (const auto &[level, allowed] : levels) {
        for (int i = 0; i < routes.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("%1 at level %2").arg(routes[i].name).arg(level).toStdString());
            init::userlevel = level;
            init::setuserlevel();
            calls.clear();
            routes[i].go();
            EXPECT_EQ(calls, allowed[i] ? routes[i].allowed : QStringList());
            if (wellcome *open = wellcome::openWindow())
                open->close();
        }
    }
}

// A layout file opened from the desktop (or handed over by a second start)
// goes into the layout library through the layouts page's import window: a
// level without the reports and labels page neither sees that window nor
// gets the layout into the library. The level is the one the start-up
// password gave.
TEST_F(UserLevels, ALayoutOpenedFromTheDesktopNeedsTheLayoutsPage)
{
    testutil::defaultDatabaseNames();
    init::initialsetup = -1;
    init::prefsdictionary.setValue(QStringLiteral("enablepass"), true);
    for (int l = 0; l < 6; ++l)
        init::setlevelpassword(l, QStringLiteral("pw%1").arg(l));
    const QString file = home.filePath(QStringLiteral("Desk Tag.lbl"));
    const QByteArray layout = "<Label=Desk Tag><Size=2x1>\n<Field=item>\n";
    ASSERT_TRUE(testutil::writeFile(file, layout));
    const QString stored = support(QStringLiteral("LabelTemplates/Desk Tag"));
    for (int level : {2, 5, 3, 0}) {
        SCOPED_TRACE(level);
        QFile::remove(stored);
        rec.ui.clear();
        rec.ui.promptAnswers = {QStringLiteral("pw%1").arg(level)};
        datastore::startingup = true;
        init::startup(0);
        ASSERT_EQ(init::userlevel, level);
        rec.ui.clear();
        App::Event_OpenDocument(file);
        const bool allowed = userlevels::allows(userlevels::Group::Reports, level);
        EXPECT_EQ(QFileInfo::exists(stored), allowed);
        EXPECT_EQ(rec.ui.messages(), allowed ? QStringList{"The label(s) have been imported into the software"}
                                             : QStringList());
        EXPECT_EQ(impexpLabels::isOpen(), allowed);
        if (impexpLabels::isOpen())
            delete impexpLabels::instance();
    }
}

// A layout handed over by a later start while the start-up password is
// asked (the prompt's window runs an event loop of its own as it waits)
// waits for the login: it does not come in before the password is given,
// and after it only at a level that has the layouts page.
TEST_F(UserLevels, ALayoutHandedOverDuringTheLoginWaitsForTheLevel)
{
    struct Login : ui::RecordingUi {
        std::function<void()> whileAsked;
        bool prompt(const QString &text, const QString &title, QString &value, bool password) override
        {
            if (whileAsked)
                whileAsked();
            return RecordingUi::prompt(text, title, value, password);
        }
    } login;
    ui::install(&login);
    const auto closeServers = [] {
        for (QLocalServer *server : App::instance()->findChildren<QLocalServer *>())
            server->close();
    };
    const auto restore = qScopeGuard([this, closeServers] {
        ui::install(&rec.ui);
        closeServers();
    });
    const auto waitAWhile = [] {
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
    };
    closeServers();
    const QString name = QStringLiteral("hx-levels-%1").arg(testutil::runTag());
    ASSERT_TRUE(App::instance()->listenForDocuments(name));
    testutil::defaultDatabaseNames();
    init::initialsetup = -1;
    init::prefsdictionary.setValue(QStringLiteral("enablepass"), true);
    for (int l = 0; l < 6; ++l)
        init::setlevelpassword(l, QStringLiteral("pw%1").arg(l));
    const QString file = home.filePath(QStringLiteral("Handed Tag.lbl"));
    ASSERT_TRUE(testutil::writeFile(file, "<Label=Handed Tag><Size=2x1>\n<Field=item>\n"));
    const QString stored = support(QStringLiteral("LabelTemplates/Handed Tag"));
    // The first start's level before the login is full access.
    init::userlevel = 0;
    for (int level : {2, 0}) {
        SCOPED_TRACE(level);
        QFile::remove(stored);
        login.clear();
        login.promptAnswers = {QStringLiteral("pw%1").arg(level)};
        bool inWhileAsked = true;
        login.whileAsked = [&] {
            EXPECT_TRUE(App::handOverDocuments({file}, name));
            waitAWhile();
            inWhileAsked = QFileInfo::exists(stored) || impexpLabels::isOpen();
        };
        datastore::startingup = true;
        init::startup(0);
        ASSERT_EQ(init::userlevel, level);
        EXPECT_FALSE(inWhileAsked);
        waitAWhile();
        EXPECT_EQ(QFileInfo::exists(stored), level == 0);
        if (impexpLabels::isOpen())
            delete impexpLabels::instance();
    }
}
