#pragma once
// User levels: what each level of the start-up password may use.
//
//   0 full access, 1 reports administrator, 2 editing, 3 reports,
//   4 editing and import, 5 read only.
//
// One table decides, for each group of commands, whether a level may use it.
// The main window shows only the controls of the groups the level allows
// (applyuserlevel), the menus disable the commands it refuses, and every
// command asks commandAllowed before it runs, whatever route it came by (menu,
// shortcut, button), so a hidden command cannot still be reached.
#include <QList>
#include <QString>

namespace userlevels {

enum class Group {
    Preferences,    // the settings window
    Import,         // the import page
    Reports,        // the reports and labels page
    LayoutOptions,  // the label editor's layout options and layout editing
    PictureRemoval, // removing or replacing a record's picture
    NewRecords,     // new and duplicated records
};

// Whether a level may use a group. A level outside 0-5 gets the full-access
// state without the layout options.
bool allows(Group group, int level);
// Whether the entry screens are read only at a level (3 and 5).
bool readonlyAt(int level);

// A main-window control of a group: a set member (index >= 0) or a single
// control (index -1).
struct Control {
    QString name;
    int index = -1;
};
QList<Control> controlsOf(Group group);
// The group of a main-window control, or false when no level restricts it.
bool groupOfControl(const QString &name, int index, Group *group);

// The group of a menu command ("NavigationPreferences", "navBookout" ...),
// or false when every level may use it.
bool groupOfCommand(const QString &command, Group *group);
// True when the current level (init::userlevel) may run the command.
bool commandAllowed(const QString &command);
// True when the current level may use that main-window control.
bool controlAllowed(const QString &name, int index);

// The one check on every route into a page a level may refuse, whichever
// way it comes (a menu command, a toolbar button, the welcome window, the
// opening-screen setting, the start-up itself): the page dispatcher's codes
// (8 the reports and labels page, 9 the import page) and the settings
// window. True when the current level may open it.
bool pageAllowed(int code);
bool settingsAllowed();

// Shows and hides the main window's groups for the level and enables and
// disables the menu commands to match. Controls the window lacks are skipped.
void applyuserlevel(int level);

} // namespace userlevels
