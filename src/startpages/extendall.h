#pragma once
// A maintenance command over the current loans (curlist): clearing an
// item's loans to put it back in. (Extending every loan of a user is the
// booking page's "+++1", pages/booking/bookingrun.h.)
#include <QString>

namespace startpages {

// After a Yes: deletes every current loan of the item on the item page,
// whoever holds it, and puts the item back in with one unit and no loan
// data; then shows the item again.
void dbresetitemlog();

} // namespace startpages
