#pragma once
// The report wizard: its menus that fill themselves when the window opens
// (the arrangement PopupMenu9, the barcode field PopupMenu5, the comparison
// PopupMenu7 and the fixed selection value PopupMenu8), the kind change of
// PopupMenu4, the field buttons between the two lists, the step buttons and
// Create's checks.
#include <QString>

namespace mainwin {
class main;
}

namespace commondialogs {
class Navigation;
}

namespace startpages {

// The wizard's handlers on the window; its Cancel goes back to the layouts
// page through the page commands the installer hands over.
void installReportWizard(mainwin::main &w, commondialogs::Navigation &navigation);

// Opens the wizard at its first step for the first kind (items), with the
// three kinds in PopupMenu4; every opening runs the kind change.
void openReportWizard();

// Create's checks, in order: the title, a title that cannot be a layout
// file's name, the report's fields. The message for the first that fails,
// or empty when all pass.
QString createCheck(const QString &title, int fields);

} // namespace startpages
