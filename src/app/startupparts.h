#pragma once
// What the start-up reaches: the splash, welcome, getting-started, logon,
// settings and bug-report windows, the naming of the main window, the
// record shown on a page, the opening page, the print hot keys' action and
// where the program lies. The start-up asks for them through StartupParts,
// whose default is this area's own procedures (OwnStartupParts); tests
// install a recorder in its place. The re-order list and the update check
// are parts not built yet, reached through their own interfaces.
//
// The start-up also keeps a log of the steps of the open event, in order, so
// that their sequence can be checked.
#include "prefsui/settingsbinding.h"
#include "state/wiring.h"

#include <QString>
#include <QStringList>

class DbaseConnectHost;

namespace app {

class StartupParts {
public:
    virtual ~StartupParts() = default;
    // The splash window, shown modally; it closes itself after one second
    // or when its picture is clicked.
    virtual void splash() = 0;
    // Closes the splash window when it is open.
    virtual void closeSplash() = 0;
    // The getting-started window (not modal).
    virtual void started() = 0;
    // The label editions' welcome window, as a sheet of the main window.
    virtual void wellcome() = 0;
    // The settings window at a page (0 "Default Settings", 7 "Database
    // Settings", 8 the database page of the first set-up).
    virtual void settingsWindow(int page) = 0;
    // The bug-report window: shows the summary and details of a crash log
    // and offers to send them; returns when it has closed.
    virtual void bugReport(const QString &summary, const QString &location, const QString &details) = 0;
    // Asks for a missing database server logon; true when the user connected.
    virtual bool askForLogon() = 0;
    // Names the main window's buttons, labels and menus after the record
    // kinds and the edition (the start-up stage's first step).
    virtual void setstartupcaptions() = 0;
    // Commits the record shown on the item, user or location page; false
    // when the page refused a box's value and kept the edit (the close-down
    // stops there).
    virtual bool commitShownRecord() = 0;
    // Opens the page the preference "openingscreen" chooses (start-up finish).
    virtual void openingPage() = 0;
    // What a print hot key does (index 0 F5, 1 F6).
    virtual void printHotKey(int index) = 0;
    // The folder that holds the application (where the marker file
    // "firsttime" may lie) and the application file's name.
    virtual QString applicationFolder() = 0;
    virtual QString applicationFileName() = 0;
};

// The program's own windows and procedures.
class OwnStartupParts : public StartupParts {
public:
    void splash() override;
    void closeSplash() override;
    void started() override;
    void wellcome() override;
    // The settings window, opened at the page through the settings binding
    // on the application's settings windows (app::settingsWindows), which
    // from then on fills and stores it.
    void settingsWindow(int page) override;
    void bugReport(const QString &summary, const QString &location, const QString &details) override;
    bool askForLogon() override;
    void setstartupcaptions() override;
    bool commitShownRecord() override;
    void openingPage() override;
    void printHotKey(int index) override;
    QString applicationFolder() override;
    QString applicationFileName() override;
};

// Answered by OwnStartupParts until something else is installed.
wiring::Slot<StartupParts> &startupparts();

// What the database connection window the start-up opens answers to: the
// main window it is shown within, and the second start-up stage after a
// connection made outside start-up (init::startup).
DbaseConnectHost &connectionWindowHost();

// The settings binding's start-up (init::SettingsStartup) as this area hands
// it to showprefs: when showprefs is handed no settings windows, it opens
// the window of startupparts()->settingsWindow; it closes the splash through
// startupparts() and asks the user level.
init::SettingsStartup &settingsStartup();

// The steps of the open event, as "<number> <name>", in the order they ran.
QStringList &steplog();

} // namespace app
