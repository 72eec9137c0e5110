#pragma once
// Counting the records of a kind.
#include <QString>

namespace datastore {

// The number of records of "items", "users" or "locations" (letter case
// ignored). While the list filter flag parselabels::document().source.isWhere
// is clear the hidden numbering row "*****" is left out of the count; while
// it is set the row counts like any other (the record list then maps its
// rows with it).
// 0 for another kind, when the database cannot be opened or the count fails;
// never negative.
int dbcount(const QString &kind);

} // namespace datastore
