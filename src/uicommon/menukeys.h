// The keys of a window's menu bar before its text controls' own.
#pragma once

#include <QStringList>

class QAction;
class QKeySequence;
class QMenuBar;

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

} // namespace uicommon
