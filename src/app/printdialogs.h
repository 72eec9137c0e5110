#pragma once
// The print run's dialogs in the running program: the save dialog of an
// export and the system print dialog, over the main window.
#include <QString>

namespace app {

// Installs the print run under the record layer and its dialogs.
void installPrinting();

} // namespace app
