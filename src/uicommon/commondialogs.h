#pragma once
// The common windows' links to the rest of the program, the routing of the
// UI service's Yes/No question and progress window to the program's own
// windows, and the folders the windows read.
//
// The windows themselves: yesno.h (Yes/No question), progresswindows.h
// (booking, Waiting), wellcome.h (welcome), started.h (getting started, help
// pop-up), Options.h (export field chooser), tagswin.h (merge tags),
// Quantity.h (label count), ChoiceWindow.h (choice-list editor), Choose.h
// (operator chooser), splashscreen.h (splash), textEntry.h (text entry),
// BugReporter.h (bug reporter), AnswerWindow.h (the login prompt), askwin.h
// (the one-line prompt).
#include "state/wiring.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace commondialogs {

// What the windows reach above this library: interfaces, installed at
// start by the owners of those parts (state/wiring.h) or handed down by
// whoever opens the window.

// The main window: the parent of sheets and questions asked without one,
// the window the progress window is placed over.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    virtual QWidget *mainWindow() = 0;
};
// Until the main window is installed: the active window, unless it is one of
// these windows itself.
wiring::Slot<MainWindowHost> &mainwindowhost();

// The main window's command dispatcher main.dobuttons and the user level's
// say over the pages it opens. The windows and pages that run page commands
// are handed it by whoever opens or makes them (the welcome window through
// its wellcome::Beginnings, the pages as they are added to the window).
class Navigation {
public:
    virtual ~Navigation() = default;
    // False when the page shown was kept (its record could not be stored,
    // which was said): what would follow the command does not happen.
    virtual bool dobuttons(int code) = 0;
    virtual bool pageAllowed(int code) = 0;
};

// The main window as installed (may be null).
QWidget *mainWindow();

// Routes the default UI service's Yes/No question to the yesno window, its
// one-line prompt to askwin, its login prompt to AnswerWindow and its
// progress window to booking. The program calls this once at start,
// after the application object exists. A service installed in its place
// (the tests' recorder) is not affected.
void install();
// Removes the routing again (tests).
void uninstall();

// ---- Folders ------------------------------------------------------------

// The support folder's "help" folder. When it is missing, the built-in help
// folder is copied there; when the application has none either the message
// "Could not locate help folder" is shown. Returns the folder path in every
// case (it may not exist), or an empty text when there is no support folder.
QString defaultHelpFolder();
// The built-in help folder: the edition's bundled copy's "help"
// (AppState::bundleresources()) when it exists, else share/HalvexPro/help
// beside the program, otherwise the pages compiled into the program; empty
// when there is none of them.
QString defaultBuiltInHelpFolder();
// The column headings of a layout's "<Headings=" element: its first value
// is the list title, the later non-empty values are the headings, in order.
QStringList headingsOfLayout(const QString &layoutText);
// Copies a folder with everything in it; files get owner and group read and
// write, others read. False when something could not be copied.
bool copyFolder(const QString &from, const QString &to);

} // namespace commondialogs
