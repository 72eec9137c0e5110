#pragma once
// The print run's dialogs in the running program: the save dialog of an
// export, the system print dialog and the page set-up, over the main
// window. The fronts that start a run (the pages, the menu commands, the
// till) hand these to it.
namespace printrun {
class Dialogs;
}

namespace mainwin {

// Over the main window as it is when a dialog opens (none: no parent).
printrun::Dialogs &printDialogs();

} // namespace mainwin
