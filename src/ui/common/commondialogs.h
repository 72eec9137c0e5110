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
// BugReporter.h (bug reporter).
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QuantityPicker;

namespace commondialogs {

// What the windows reach outside this library. The owners of those parts
// set the members at start; a member left empty falls back to the default
// noted beside it.
struct Links {
    // The main window: the parent of sheets and questions asked without one,
    // the window the progress window is placed over (default: the active
    // window, or none).
    std::function<QWidget *()> mainWindow;
    // The main window's command dispatcher main.dobuttons (default: nothing).
    std::function<void(int code)> dobuttons;
    // Whether the user level lets the dispatcher open that page (default:
    // every page).
    std::function<bool(int code)> pageAllowed;
    // Shows the new-layout wizard modally within the main window and returns
    // when it has closed (default: nothing).
    std::function<void()> showNewLayoutWizard;
    // Shows the layout library within the main window, returning at once
    // (default: nothing).
    std::function<void()> showLayoutLibrary;
    // The value-list folder of a personality, empty name for the current one
    // (default: defaultDataListFolder).
    std::function<QString(const QString &personality)> dataListFolder;
    // The help folder of the support folder, copied from the built-in one
    // when missing (default: defaultHelpFolder).
    std::function<QString()> helpFolder;
    // The application's built-in help folder; empty when it has none
    // (default: the bundled copy's "help" folder, else the compiled-in pages).
    std::function<QString()> builtInHelpFolder;
    // The column headings of a layout text (default: headingsOfLayout).
    std::function<QStringList(const QString &layoutText)> layoutHeadings;
    // The running edition's product name (default: "Halvex Pro").
    std::function<QString()> appName;
    // Hands the chosen till operator to the point-of-sale window: its
    // operator property and its operator label (default: nothing).
    std::function<void(const QString &name)> setOperator;
    // The record picker's list, read by the label count window in batch mode
    // (default: none).
    std::function<QuantityPicker *()> picker;
};
Links &links();
// Puts every link back to its default (tests).
void resetLinks();

// The main window as the links give it (may be null).
QWidget *mainWindow();

// Routes the default UI service's Yes/No question to the yesno window and
// its progress window to booking. The program calls this once at start,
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
// The built-in help folder: the bundled copy's "help" beside the program
// when it exists, otherwise the pages compiled into the program.
QString defaultBuiltInHelpFolder();
// Personalities/<name>/English/DataList in the support folder. An empty name
// takes the preference "personality" ("Default" when missing or empty); a
// personality folder that does not exist falls back to "Default". The
// folder need not exist.
QString defaultDataListFolder(const QString &personality);
// The column headings of a layout's "<Headings=" element: its first value
// is the list title, the later non-empty values are the headings, in order.
QStringList headingsOfLayout(const QString &layoutText);
// Copies a folder with everything in it; files get owner and group read and
// write, others read. False when something could not be copied.
bool copyFolder(const QString &from, const QString &to);

} // namespace commondialogs
