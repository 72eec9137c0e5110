#pragma once
// Making an item outside the new-record flow: a clone of the item shown,
// stored at once under the next automatic id, and a bare item for an id
// scanned on the booking page that names none.
#include <QString>

namespace mainwin {
class main;
}

namespace startpages {

// Copies the item on the item page into a new item under the next id.
void cloneitemonscreen();
// Creates a bare item for an id scanned on the booking page. True when the
// item's row is stored (a booking goes on only then).
bool createnewitem(const QString &id);
// Registers the item boxes' contextual menu on the main window: "Copy" and
// "Paste", and on the id box also "Clone <Item> With Next Serial Number".
void installCloneMenu(mainwin::main &w);

} // namespace startpages
