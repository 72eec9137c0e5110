#pragma once
// Counting the records of a kind.
#include <QString>

#include <optional>

namespace datastore {

// The number of records of "items", "users" or "locations" (letter case
// ignored), the hidden numbering row "*****" left out: what the record
// counters hold. The count is the table's, whatever list was shown last (a
// listed layout's filter flag says how its own rows map, not how many
// records there are).
// 0 for another kind, when the database cannot be opened or the count fails
// (the failure logged); never negative.
int dbcount(const QString &kind);

// The same count for a command that acts on it: none when the records could
// not be counted, which has been said to the user and logged (a database
// that cannot be opened says so as it is opened). A failed count is no
// table without records: a command that took it as one would make a first
// record of a kind that has many.
std::optional<int> dbcountOrSay(const QString &kind);

} // namespace datastore
