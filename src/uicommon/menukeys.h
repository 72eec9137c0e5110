// The keys of a window's menu bar before its text controls' own.
#pragma once

#include <QStringList>

class QAction;
class QKeyEvent;
class QKeySequence;
class QMenuBar;
class QWidget;

namespace uicommon {

// From now on, in the window that shows bar, a key that is the shortcut of
// one of its enabled items runs the item, even where the focused text
// control has a binding of its own for that key. A text box under X takes
// Control+U for itself (it erases the line): the item shown with that key
// would not run, and the box the user was typing in would be emptied. The
// items named in leftToControls (the controls' own commands, such as Cut,
// Copy and Paste, which act on the control anyway) and disabled items leave
// their keys to the control. Ends with the bar.
void giveMenuKeysFirst(QMenuBar *bar, const QStringList &leftToControls);

// The enabled item of bar (in its menus and their items' own children) whose
// shortcut is exactly typed; null when there is none.
QAction *menuItemForKey(const QMenuBar *bar, const QKeySequence &typed);

// For a window that stays open beside mainWindow without blocking it: when
// key is the shortcut of the main window's quit item, runs that item and
// returns true. The main window's menu keys act only while it is the active
// window, so Quit typed in such a window in front of it would otherwise do
// nothing at all. Nothing while a modal window is open.
bool runQuitKeyOf(QWidget *mainWindow, const QKeyEvent *key);

} // namespace uicommon
