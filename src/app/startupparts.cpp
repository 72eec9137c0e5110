// The start-up's parts: the program's own windows (splash, welcome, getting
// started, bug reporter, database logon, settings) and procedures, and the
// stand-ins for the parts not built yet.
#include "app/startupparts.h"
#include "app/editorlinks.h"

#include "app/captions.h"
#include "app/partlinks.h"
#include "app/thermalside.h"
#include "state/wiring.h"
#include "app/startup.h"
#include "app/userlevels.h"
#include "db/dbaseconnect.h"
#include "mainwindow/mainwindow.h"
#include "prefs/settingssurface.h"
#include "prefsui/settingsbinding.h"
#include "records/commit.h"
#include "settings/settingswindow.h"
#include "uicommon/BugReporter.h"
#include "uicommon/splashscreen.h"
#include "uicommon/started.h"
#include "uicommon/wellcome.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace app {

void OwnStartupParts::splash() { splashscreen::showAtStartup(); }
void OwnStartupParts::closeSplash() { splashscreen::closeIfOpen(); }
void OwnStartupParts::started() { started::showWindow(); }
void OwnStartupParts::wellcome() { wellcome::showWithinMain(&app::layoutBeginnings()); }

void OwnStartupParts::settingsWindow(int page)
{
    init::showprefs(page, app::settingsWindows().opener());
}

void OwnStartupParts::bugReport(const QString &summary, const QString &location, const QString &details)
{
    BugReporter w;
    w.devInfo()->setText(details);
    w.askToSend(summary, location);
}

DbaseConnectHost &connectionWindowHost()
{
    // Within the main window, and the second start-up stage after a
    // connection made outside start-up.
    struct WithinMainWindow : DbaseConnectHost {
        QWidget *mainWindow() override { return &mainwin::instance(); }
        void showMainWindow() override { mainwin::showMainWindow(); }
        void startup(int flag) override { init::startup(flag); }
    };
    static WithinMainWindow host;
    return host;
}

bool OwnStartupParts::askForLogon() { return dbaseconnect::askForLogon(connectionWindowHost()); }
void OwnStartupParts::setstartupcaptions() { init::setstartupcaptions(); }
bool OwnStartupParts::commitShownRecord() { return datastore::updateornot(); }
void OwnStartupParts::openingPage() { init::openingscreen(); }
void OwnStartupParts::printHotKey(int index) { app::printHotKey(index); }
QString OwnStartupParts::applicationFolder() { return QCoreApplication::applicationDirPath(); }
QString OwnStartupParts::applicationFileName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

namespace {

// The settings binding's start-up: the settings window, the splash, and the
// user level that every way into the window asks.
class StartupSettings : public init::SettingsStartup {
public:
    void standIn(int page) override { startupparts()->settingsWindow(page); }
    void closeSplash() override { startupparts()->closeSplash(); }
    bool allowed() override { return userlevels::settingsAllowed(); }
};

} // namespace

wiring::Slot<StartupParts> &startupparts()
{
    return wiring::slotOf<StartupParts, OwnStartupParts, "app::StartupParts">();
}

init::SettingsStartup &settingsStartup()
{
    static StartupSettings startup;
    return startup;
}

QStringList &steplog()
{
    static QStringList log;
    return log;
}

} // namespace app
