#pragma once
// Creating and widening the tables of the logical databases: the record
// tables (items, users, locations) with their picture tables, and the
// transaction tables of the log database (log, transdata, curlist, loclist,
// reservelist, depositlist, complist, quotes, disp). The schema only grows:
// tables are created and columns added one statement per column; nothing is
// dropped or retyped.
#include "state/runstate.h"
#include "db/database.h"

#include <QString>
#include <QtGlobal>

class QDate;

namespace databaseutils {

// Brings one table of one logical database up to the current schema: opens
// the database, creates the table when it is missing, adds the columns an
// older table lacks, and closes the database again. The table name (letter
// case ignored) is one of "items", "users", "locations", "log" (with
// transdata), "curlist", "loclist", "reservelist", "depositlist", "complist"
// (with quotes) or "disp"; any other name only opens and closes the database.
// Failed statements show the database's message and the work goes on.
void dbcreatetablesB(const QString &dbname, const QString &table);

// The same steps on a database the caller holds open; the caller closes it.
void dbcreatetablesOn(const DbHandle &db, const QString &table);

// Creates the picture table of a record kind (0 items, 1 users, 2 locations)
// on an open database, without looking whether it exists.
void createpicturetable(const DbHandle &db, int kind);

// The picture table of a record kind under the current server type:
// "Pictures", or under ODBC "Picturesu" / "Picturesl" for users / locations.
QString picturetablename(int kind);
QString picturetablename(int kind, const datastore::RunSettings &settings);

// The current-loans repair: drops the curlist rows of items that are back
// in ("IN") and refreshes the borrower names of every loan from the users
// table.
void fixcurlist();

// A date's "total seconds": seconds since 1904-01-01 00:00:00 counted on the
// local wall clock (every day 86400 seconds), as stored in duesecs.
qint64 totalseconds(const QDate &date, int hour, int minute, int second);

} // namespace databaseutils
