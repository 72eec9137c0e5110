#pragma once
// Location moves: sets an item's location (itemfield35), copies the
// location's name into itemfield2 when the preference "copyloc" is on, and
// records the move in the location history (table loclist of the log
// database).
#include <QString>

namespace datastore {

// Moves the item whose id is in the booking page's item field (main.itemid)
// to the location whose id is in its user field (main.userid). True when the
// operation ran to its end, also when the item already stood there (nothing
// is then written); False after "No such Location", "No such item", a
// failed update or insert (reported by the database layer), or "dbchange
// location exception".
bool dbchangelocation();

} // namespace datastore
