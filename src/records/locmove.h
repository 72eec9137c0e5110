#pragma once
// Location moves: sets an item's location (itemfield35), copies the
// location's name into itemfield2 when the preference "copyloc" is on, and
// records the move in the location history (table loclist of the log
// database).
#include <QString>

namespace datastore {

struct BookingRequest;
struct BookingOutcome;

// Moves the request's item to the location whose id is the request's user
// id (the booking page's user field holds it). Done when the operation ran
// to its end, also when the item already stood there (nothing is then
// written); not after "No such Location", "No such item", a failed update
// or insert (reported by the database layer), or "dbchange location
// exception". With "copyloc" the outcome carries the copied location name.
// Done clears the page.
BookingOutcome changelocation(const BookingRequest &request);

} // namespace datastore
