#pragma once
// Two maintenance commands over the current loans (curlist): extending every
// loan of one user at once, and clearing an item's loans to put it back in.
#include <QString>

namespace startpages {

// Books out once more, through the booking page's book-out, every item the
// user holds, so that each loan runs from now again; the book-out's
// question whether to extend is answered Yes for the run. The booking page's
// user field names the user of the book-outs. The answer of the last
// book-out, False when none ran.
bool dbextendall(const QString &userId);

// After a Yes: deletes every current loan of the item on the item page,
// whoever holds it, and puts the item back in with one unit and no loan
// data; then shows the item again.
void dbresetitemlog();

} // namespace startpages
