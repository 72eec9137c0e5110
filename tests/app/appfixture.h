#pragma once
// A fresh user data folder (XDG_DATA_HOME) for each test, the delivered
// edition, the start-up's parts recording what the start-up opens, a recording
// UI and a quit handler that records the exit code instead of ending the
// test program.
#include <gtest/gtest.h>

#include "app/App.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "app/edition.h"
#include "app/menucommands.h"
#include "net/scannerserver.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/backup.h"
#include "db/databaseutils.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "platform/hotkeys.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "startuprecorder.h"
#include "support/cleanstate.h"
#include "support/qtprint.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>

#include <ostream>

namespace apptest {

// The build tree's bundled copy of the support folder.
inline QString bundleRoot()
{
    const QString binary = testutil::env("HX_BINARY_DIR");
    const QString base = binary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../..") : binary;
    return QDir::cleanPath(base + QStringLiteral("/share/HalvexPro"));
}
inline QString bundleSupport() { return bundleRoot() + QStringLiteral("/support"); }
inline QString helperProgram()
{
    const QString binary = testutil::env("HX_BINARY_DIR");
    const QString base = binary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../..") : binary;
    return QDir::cleanPath(base + QStringLiteral("/libexec/HalvexPro/hx-support-helper"));
}

// True when nothing else on this machine holds the scanner-input server's
// port (another HalvexPro may be running); the server tests need it.
inline bool scannerPortFree()
{
    QTcpServer probe;
    const bool free = probe.listen(QHostAddress::LocalHost, 6789);
    probe.close();
    return free;
}

// "stat -c <format>" of a path, as the system reports it.
inline QString statOf(const QString &path, const QString &format = QStringLiteral("%a %G"))
{
    QByteArray out;
    testutil::run(QStringLiteral("stat"), {QStringLiteral("-c"), format, path}, &out);
    return QString::fromUtf8(out).trimmed();
}

// Every item below a folder, relative, sorted.
inline QStringList treeOf(const QString &folder)
{
    QStringList items;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        items << QDir(folder).relativeFilePath(it.next());
    items.sort();
    return items;
}

// chattr +i for the life of the guard (an item even root cannot change).
class Immutable {
public:
    explicit Immutable(const QString &path) : m_path(path)
    {
        m_ok = testutil::run(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    }
    ~Immutable()
    {
        if (m_ok)
            testutil::run(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's open dialogs, as start-up wires it: a test answers
        // them as the user does.
        rec.ui.realFiles = true;
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", dataHome().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        QDir().mkpath(appFolder());

        init::resetRunState();
        init::prefsdictionary = Dictionary();
        // A case whose database could not be opened must not leave the
        // next one without backups.
        databaseutils::dontbackup = false;
        App::setSupportLocator(nullptr);
        App::setSupportLoc(QString());
        App::setBundleresources(QString());
        edition::resetToDelivered();
        wiring::uninstallAll();
        // The record layer reaches the main window as the program links it,
        // also for the tests that drive a page without the open event.
        datastore::recordscreen().install(&mainwin::recordScreen());
        testutil::setClock(nullptr);
        static int serial = 0;
        const QString tag = QStringLiteral(" apptest %1-%2").arg(testutil::runTag()).arg(++serial);
        init::prefssecretservice = QStringLiteral("HalvexPro Preferences") + tag;
        init::dblogonservice = QStringLiteral("HalvexPro Database Logon") + tag;

        resetStartup();
        startupParts.on = StartupHooks{};
        StartupHooks &l = startupParts.on;
        l.splash = [this] { events << QStringLiteral("splash"); };
        l.closeSplash = [this] { events << QStringLiteral("closeSplash"); };
        l.started = [this] { events << QStringLiteral("started"); };
        l.wellcome = [this] { events << QStringLiteral("wellcome"); };
        l.settingsWindow = [this](int page) { events << QStringLiteral("settings %1").arg(page); };
        l.openingPage = [this] { events << QStringLiteral("openingPage"); };
        l.bugReport = [this](const QString &summary, const QString &location, const QString &details) {
            events << QStringLiteral("bugReport");
            bugSummary = summary;
            bugLocation = location;
            bugDetails = details;
            bugStepCount = int(app::steplog().size());
            bugLogPresent = QFileInfo::exists(QDir(App::supportLoc()).filePath(QStringLiteral("crashlog.txt")));
        };
        l.applicationFolder = [this] { return appFolder(); };
        l.applicationFileName = [] { return QStringLiteral("HalvexPro.app"); };
        l.printHotKey = [this](int index) { hotKeys << index; };
        app::startupparts().install(&startupParts);
        testutil::onQuit([this](int code) { quitCodes << code; });
    }

    void TearDown() override
    {
        mainwin::destroyInstance();
        mainwin::application().install(nullptr);
        if (App::sServer && App::sServer->isListening())
            App::sServer->StopListening();
        App::serv = 0;
        if (App *a = App::instance())
            a->Event_Close();
        databaseutils::closeSharedConnections();
        testutil::onQuit(nullptr);
        App::setSupportLocator(nullptr);
        App::setSupportLoc(QString());
        App::setBundleresources(QString());
        resetStartup();
        edition::resetToDelivered();
        testutil::setClock(nullptr);
        init::resetRunState();
        init::prefsdictionary = Dictionary();
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString dataHome() const { return home.filePath(QStringLiteral("data")); }
    QString supportPath() const { return dataHome() + QStringLiteral("/HalvexPro"); }
    QString appFolder() const { return home.filePath(QStringLiteral("app")); }
    QString support(const QString &name) const { return supportPath() + QLatin1Char('/') + name; }

    // A support folder with database settings for local database files, as a
    // set-up leaves it; the run-wide values are reset afterwards.
    void prepareDatabaseSettings()
    {
        App::setSupportLocator(App::supportFolderLocator());
        ASSERT_FALSE(App::supportLoc().isEmpty());
        init::preffolder();
        testutil::defaultDatabaseNames();
        ASSERT_TRUE(init::writedbaseprefs());
        App::setSupportLocator(nullptr);
        App::setSupportLoc(QString());
        init::resetRunState();
        init::prefsdictionary = Dictionary();
    }

    // The built program, and the environment it runs in as a user's: this
    // test's data and config folders, a runtime folder with no session bus
    // socket in it, and no session bus address.
    static QString builtProgram()
    {
        return QDir::cleanPath(testutil::env("HX_BINARY_DIR") + QStringLiteral("/src/app/HalvexPro"));
    }
    QProcessEnvironment programEnvironment(const QString &platform) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    // The step numbers of the open event's log.
    QList<int> stepNumbers() const
    {
        QList<int> numbers;
        for (const QString &s : app::steplog())
            numbers << s.section(QLatin1Char(' '), 0, 0).toInt();
        return numbers;
    }

    void runOpenEvent()
    {
        App *a = App::instance();
        ASSERT_NE(a, nullptr);
        a->Event_Open();
    }

    // A normal start as main() wires it: the program's own settings window
    // (not the recorder), the menus on the application's handlers, the
    // database settings of a set-up, and the open event run through.
    void startAsMainWires()
    {
        startupParts.on.settingsWindow = nullptr;
        startWithTheMenus();
    }
    // The same with the recording settings window.
    void startWithTheMenus()
    {
        app::installMenuCommands();
        prepareDatabaseSettings();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
    }

    QTemporaryDir home;
    ui::ScopedRecordingUi rec;
    // What the start-up opens, recorded into events.
    StartupRecorder startupParts;
    QStringList events;
    QList<int> quitCodes;
    QList<int> hotKeys;
    QString bugSummary, bugLocation, bugDetails;
    int bugStepCount = -1;
    bool bugLogPresent = false;
};

// The application fixture with the support folder in the user data folder,
// located as the program locates it.
class SupportFolderTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        App::setSupportLocator(App::supportFolderLocator());
        ASSERT_EQ(App::supportLoc(), supportPath());
    }
};

} // namespace apptest
