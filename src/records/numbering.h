#pragma once
// Automatic record ids: prefix + running number + suffix, the running number
// written with leading zeros to a fixed number of digits. Each of the tables
// items, users and locations keeps its numbering settings in one hidden row
// whose id is "*****":
//   column 1  digit count (text, such as "6"), shared by all kinds through
//             the preference "serialdigits"
//   column 2  counter, the running number of the next id ("000042")
//   column 3  prefix
//   column 4  suffix
// (items also get an empty itemfield36 when the row is made). The same values
// are mirrored in the preferences (itemserialstart/itemprefix/itemsuffix and
// the user and location twins) and the running number of each kind in
// datastore::nextIds.item.body / user.body / loc.body.
//
// The kind is "item", "user" or "loc" (letter case ignored); any other text
// does nothing. A database handle may be given (it stays open) or left none
// (the kind's logical database is opened and closed here).
#include "db/database.h"

#include <QString>

namespace datastore {

// The next automatic id of the kind. Reads the numbering row (creating it
// from the preferences when it is missing), copies it into the preferences
// and brings the running number in memory up to date. Never advances the
// counter: asking twice gives the same id. Empty for an unknown kind.
QString getserialnumber(const QString &kind, const databaseutils::DbHandle &db = nullptr);

// The next automatic id that no record of the kind holds: the counter is
// moved on past numbers records already use (typed by hand, brought in
// under their own ids, or stored by another station meanwhile), as the
// import does. Gives the id it came to when a look-up fails or the
// numbering gives one id only (a digit count of 0); the caller's duplicate
// test then says why.
QString nextfreeserialnumber(const QString &kind, const databaseutils::DbHandle &db = nullptr);

// Writes the kind's numbering settings from the preferences into its
// numbering row (updating it, or creating it when missing). The settings
// window's save calls it for "item", "user" and "loc". False when the
// database could not be opened or refused the statement.
bool setserialnum(const QString &kind, const databaseutils::DbHandle &db = nullptr);

// The running number the kind's numbering row holds, the preferences left
// as they are; empty when the kind is unknown, there is no row or the
// database cannot be read.
QString storedcounter(const QString &kind, const databaseutils::DbHandle &db = nullptr);

// Advances the kind's counter by one after a record was stored under the
// automatic id: the new running number goes into memory, the counter
// preference and the numbering row (created when missing). The main window's
// serialinc method is this operation.
void serialinc(const QString &kind, const databaseutils::DbHandle &db = nullptr);

// The running number padded to a digit count: the last `digits` characters
// of 21 zeros followed by the number text (at most 21 zeros are put in front;
// 0 or fewer digits give the empty text).
QString padrunningnumber(const QString &number, int digits);

} // namespace datastore
