#pragma once
// Printing the shown item's label: the item details page's File > Print and
// its "Print A Label For This Item" row.
namespace app {

// Hands the shown item's id to the layout "ItemLabel" of the group
// "CurrentItem" through the selection values (labstart 2 = the id, trimmed;
// labstart 3 empty) and prints it on the page printer. The argument is not
// used (callers pass 0).
void printcurrentitem(int mode);

} // namespace app
