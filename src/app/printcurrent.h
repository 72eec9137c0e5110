#pragma once
// Printing the shown item's label: the item details page's File > Print and
// its "Print A Label For This Item" row.
#include "layout/recordsource.h"

namespace parselabels {
struct OpenLayout;
}

namespace mainwin {
class main;
}

namespace app {

// The layout "Print Current" prints (the shown record's label, to the page
// printer or through the thermal printer window), opened afresh for each
// print and kept by this front, never the one the label editor edits.
parselabels::OpenLayout &freshPrintCurrentLayout();

// The shown record's print starts at the first place with one copy: the
// label page's "Times" and start fields are set back to 1.
void firstPlaceOneCopy(mainwin::main &w);

// Hands the shown item's id to the layout "ItemLabel" of the group
// "CurrentItem" through the selection values (labstart 2 = the id, trimmed;
// labstart 3 empty) and prints it on the page printer. The argument is not
// used (callers pass 0).
void printcurrentitem(int mode);

} // namespace app
