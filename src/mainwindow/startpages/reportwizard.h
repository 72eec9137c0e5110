#pragma once
// The report wizard's menus that fill themselves when the window opens:
// the arrangement (PopupMenu9), the barcode field (PopupMenu5), the
// comparison (PopupMenu7) and the fixed selection value (PopupMenu8).

namespace mainwin {
class main;
}

namespace startpages {

void installReportWizard(mainwin::main &w);

} // namespace startpages
