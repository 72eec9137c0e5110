#pragma once
// The application's menu bar, `Menu`: the File, Edit, Navigation, Search and
// Help menus with their items, design texts and shortcuts. Every item (and
// every menu's title item) carries its name as objectName, so the window's
// menu-item accessors and the application's menu handlers find it by name.
// Command becomes Control and Option becomes Alt.
//
// Choosing an item (by mouse or by its shortcut) runs the menu command
// dispatcher with the item's command name (the item name; "navBookout" for
// NavBookout). The application installs the dispatcher; until it does, a
// command does nothing. Cut, Copy and Paste that the dispatcher leaves
// unhandled go to the focused text control; Clear always does. Quit closes
// the window, whose close event ends the program.
//
// Enabling: every item carries its automatic-enabling flag (property
// "AutoEnable"). Whenever a menu is about to open (and whenever
// refreshMenuEnabling is called) items with the flag are enabled, those
// without are disabled, and then the installed enabler runs.
#include "state/wiring.h"

#include <QString>

class QAction;
class QMenuBar;
class QWidget;

namespace mainwin {

QMenuBar *createMenuBar(QWidget *parent);
// The item of that name anywhere in the menu tree, or nullptr.
QAction *findMenuItem(const QMenuBar *bar, const QString &name);

// The command an item is bound to ("" for separators, headers, Clear, Quit
// and hidden children).
QString commandNameOf(const QString &itemName);
// Every command name the bar binds, and the commands that have no item.
QStringList boundCommandNames();

// The application's side of the menus, installed at start-up
// (app::installMenuCommands); until then a command does nothing and no
// enabling event runs.
class MenuCommands {
public:
    virtual ~MenuCommands() = default;
    // The dispatcher: runs the command of that name and returns the
    // handler's result (true: handled).
    virtual bool runCommand(const QString &command) = 0;
    // The application's enabling event, run after the automatic enabling.
    virtual void enableMenuItems(QMenuBar *bar) = 0;
    // Whether the run's user level lets the command run, for the routes
    // into it that do not pass through the dispatcher.
    virtual bool commandAllowed(const QString &) { return true; }
};
wiring::Slot<MenuCommands> &menucommands();

// Runs a command through the dispatcher; false when none is installed.
bool runMenuCommand(const QString &command);
// Chooses an item as the user would (its command, or Quit/Clear).
void chooseMenuItem(QAction *item);

// The automatic enabling, then the application's enabling event.
void refreshMenuEnabling(QMenuBar *bar);
bool autoEnable(const QAction *item);

} // namespace mainwin
