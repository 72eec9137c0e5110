#pragma once
// Counting the records of a kind.
#include <QString>

namespace label {
class Document;
}

namespace datastore {

// The number of records of "items", "users" or "locations" (letter case
// ignored). While the layout's list filter flag (doc.source.isWhere) is
// clear the hidden numbering row "*****" is left out of the count; while it
// is set the row counts like any other (the record list then maps its rows
// with it).
// 0 for another kind, when the database cannot be opened or the count fails;
// never negative.
int dbcount(const label::Document &doc, const QString &kind);

} // namespace datastore
