// The defaults of the start-up links: the program's own windows (main
// window, splash, welcome, getting started, bug reporter, database logon,
// settings).
#include "app/startuplinks.h"
#include "app/thermalside.h"
#include "app/userlevels.h"

#include "app/mainwindowlink.h"
#include "app/state/runstate.h"
#include "db/dbaseconnect.h"
#include "settings/settingswindow.h"
#include "prefsui/settingsbinding.h"
#include "ui/common/BugReporter.h"
#include "ui/common/splashscreen.h"
#include "ui/common/started.h"
#include "ui/common/wellcome.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QFileInfo>

namespace app {

namespace {

// ---- Bug report ----

void askToSend(const QString &summary, const QString &location, const QString &details)
{
    BugReporter w;
    w.devInfo()->setText(details);
    w.askToSend(summary, location);
}

// The settings binding's start-up: the settings window link, the splash,
// and the user level that every way into the window asks.
class StartupSettings : public init::SettingsStartup {
public:
    void standIn(int page) override
    {
        if (startuplinks().settingsWindow)
            startuplinks().settingsWindow(page);
    }
    void closeSplash() override
    {
        if (startuplinks().closeSplash)
            startuplinks().closeSplash();
    }
    bool allowed() override { return userlevels::settingsAllowed(); }
};

StartupLinks defaults()
{
    StartupLinks l;
    l.mainWindow = [] { return mainWindow(); };
    l.mainSurface = []() -> edition::Surface & { return mainSurface(); };
    l.splash = [] { splashscreen::showAtStartup(); };
    l.closeSplash = [] { splashscreen::closeIfOpen(); };
    l.started = [] { started::showWindow(); };
    l.wellcome = [] { wellcome::showWithinMain(); };
    // The asset settings window. Its first opening installs it for the
    // settings binding, which from then on opens, fills and stores it.
    l.settingsWindow = [](int page) {
        init::setSettingsWindows(&settingsui::settingsWindows());
        init::showprefs(page);
    };
    l.bugReport = askToSend;
    l.askForLogon = [] { return dbaseconnect::askForLogon(); };
    l.printHotKey = printHotKey;
    l.controlKeyDown = [] {
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
               (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    };
    l.applicationFolder = [] { return QCoreApplication::applicationDirPath(); };
    l.applicationFileName = [] { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); };
    return l;
}

} // namespace

namespace {
// The parts of the start-up not built yet: no re-order list (the start-up
// goes on to the opening page) and no update check.
class NotBuiltReorderList : public ReorderList, public wiring::StandIn {
public:
    const char *part() const override { return "the re-order list"; }
    bool checkreorders() override { return false; }
};
class NotBuiltUpdateChecker : public UpdateChecker, public wiring::StandIn {
public:
    const char *part() const override { return "the update checker"; }
    void updateCheck(const QString &, const QString &, bool) override {}
};
} // namespace

wiring::Slot<ReorderList> &reorderlist()
{
    return wiring::slotOf<ReorderList, NotBuiltReorderList>("app::ReorderList");
}
wiring::Slot<UpdateChecker> &updatechecker()
{
    return wiring::slotOf<UpdateChecker, NotBuiltUpdateChecker>("app::UpdateChecker");
}

namespace {
// Registered when the program loads, so the start-up walk sees the slots.
const bool kRegistered = (reorderlist(), updatechecker(), true);
} // namespace

StartupLinks &startuplinks()
{
    static StartupLinks links = defaults();
    // While no settings window is installed, the settings binding opens the
    // window of this link (read at each call, so a replaced link is used).
    static StartupSettings tie;
    if (init::settingsstartup().atDefault())
        init::settingsstartup().install(&tie);
    return links;
}

void resetStartupLinks()
{
    startuplinks() = defaults();
    // The settings window installs itself on its first opening through the
    // default link: back to the defaults, it is not installed yet.
    init::setSettingsWindows(nullptr);
}

QStringList &steplog()
{
    static QStringList log;
    return log;
}

} // namespace app
