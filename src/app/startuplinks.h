#pragma once
// What the start-up reaches in parts of the program that other areas build:
// the splash, welcome, getting-started and bug-report windows, the settings
// window, the main window's record commit and opening page, the print hot
// keys' action, the update checker. Each member has a simple default (see
// standins.cpp); the owners of those parts set the members to their real
// windows and procedures, and tests set them to record what happened.
//
// The start-up also keeps a log of the steps of the open event, in order, so
// that their sequence can be checked.
#include "app/state/wiring.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace edition {
class Surface;
}

namespace app {

struct StartupLinks {
    // The main window: created, with its own opening run to its end, on the
    // first call; the same window afterwards.
    std::function<QWidget *()> mainWindow;
    // The main window as the edition changes reach it.
    std::function<edition::Surface &()> mainSurface;
    // The splash window, shown modally; it closes itself after one second
    // or when its picture is clicked.
    std::function<void()> splash;
    // Closes the splash window when it is open.
    std::function<void()> closeSplash;
    // The getting-started window (not modal).
    std::function<void()> started;
    // The label editions' welcome window, as a sheet of the main window.
    std::function<void()> wellcome;
    // The settings window at a page (0 "Default Settings", 7 "Database
    // Settings", 8 the database page of the first set-up).
    std::function<void(int page)> settingsWindow;
    // The bug-report window: shows the summary and details of a crash log
    // and offers to send them; returns when it has closed.
    std::function<void(const QString &summary, const QString &location, const QString &details)> bugReport;
    // Commits the record shown on the item, user or location page.
    std::function<void()> commitShownRecord;
    // Opens the page the preference "openingscreen" chooses (start-up finish).
    std::function<void()> openingPage;
    // Sets the start-up and paging captions of the main window and menus.
    std::function<void()> setstartupcaptions;
    std::function<void()> setpagingcaptions;
    // Asks for a missing database server logon; true when the user connected.
    std::function<bool()> askForLogon;
    // Applies a user level to the main window.
    std::function<void(int level)> setuserlevel;
    // What a print hot key does (index 0 F5, 1 F6).
    std::function<void(int index)> printHotKey;
    // Whether the Control key is held down now.
    std::function<bool()> controlKeyDown;
    // The folder that holds the application (where the marker file
    // "firsttime" may lie) and the application file's name.
    std::function<QString()> applicationFolder;
    std::function<QString()> applicationFileName;
};

StartupLinks &startuplinks();

// The re-order list: lists the items due for re-ordering on the record list
// page; true when there were any (the start-up then ends there).
class ReorderList {
public:
    virtual ~ReorderList() = default;
    virtual bool checkreorders() = 0;
};
wiring::Slot<ReorderList> &reorderlist();

// The update checker of the editions that check for updates.
class UpdateChecker {
public:
    virtual ~UpdateChecker() = default;
    virtual void updateCheck(const QString &feedPath, const QString &version, bool checkNow) = 0;
};
wiring::Slot<UpdateChecker> &updatechecker();
// Puts every member back to its default.
void resetStartupLinks();

// The steps of the open event, as "<number> <name>", in the order they ran.
QStringList &steplog();

} // namespace app
