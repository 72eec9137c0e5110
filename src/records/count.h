#pragma once
// Counting the records of a kind.
#include <QString>

namespace datastore {

// The number of records of "items", "users" or "locations" (letter case
// ignored), the hidden numbering row "*****" left out: what the record
// counters hold. The count is the table's, whatever list was shown last (a
// listed layout's filter flag says how its own rows map, not how many
// records there are).
// 0 for another kind, when the database cannot be opened or the count fails;
// never negative.
int dbcount(const QString &kind);

} // namespace datastore
