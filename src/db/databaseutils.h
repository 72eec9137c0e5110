#pragma once
// The database layer: every SQL statement of the program goes through these
// operations. They hide which kind of database is configured
// (datastore::dbconn.server): 0 local SQLite files, 1 MySQL, 2 ODBC, 3 Halvex
// Server, 5 SQL Server.
#include "state/runstate.h"
#include "db/database.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <QStringList>

#include <optional>

namespace databaseutils {

// How long a statement on a local file waits for another program's lock on
// it before it fails as busy; a booking's unit waits as long for each of its
// two files, which it takes before anything else, and not again after.
inline constexpr int kLocalBusyWaitMs = 5000;

// Module values (servertype lives with the run-wide values).
extern bool dontbackup;   // set when a local database file could not be opened at all

// ---- Handles and SQL execution ----

// Opens the logical database of that name for the configured server type; none on failure.
DbHandle dbopen(const QString &name);
// The same on the connection settings a caller was handed.
DbHandle dbopen(const QString &name, const datastore::RunSettings &settings);
// Gives a handle back: closes it for types 0, 1 and 5; nothing for 2, 3 and none.
void dbclose(const DbHandle &db);
// Runs one query; none on a database error (silent) or "sqlselect exception" without a handle.
RecordSetPtr datasqlselect(const DbHandle &db, const QString &sql, const QVariantList &values = {});
// Runs one statement, then commits it, or shows the database's error text and
// rolls it back. Returns true when the statement succeeded. Inside a
// transaction the caller opened (Database::BeginTransaction) it neither
// commits nor rolls back. refusal, when given, receives the database's
// error text of a failure (the handle's own may be gone with the rollback).
bool datasqlexecute(const DbHandle &db, const QString &sql, const QVariantList &values = {},
                    QString *refusal = nullptr);
// A text as a bound value that is never NULL: Qt binds a null QString as
// NULL, which a NOT NULL text column refuses and an equal-to find for the
// empty text misses. Every write of a text that may be empty binds it
// through this; with no argument it is the empty text.
inline QVariant textvalue(const QString &text = {})
{
    return QVariant(text.isNull() ? QString(QLatin1String("")) : text);
}
// The rows of a read of a MariaDB or MySQL server's catalogue
// (information_schema), each column as text (a NULL as a null text): the
// statement runs as plain text, each "?" in it given its value as a quoted
// literal the connection's own escaping writes, never as a prepared
// statement. MariaDB 10.11 can crash running a prepared statement over the
// catalogue while another connection drops a database, and the server is
// every station's. None when the handle is no MariaDB or MySQL connection
// or the read failed (the reason is on the handle). Only the program's own
// statements come here.
std::optional<QList<QStringList>> catalogueRows(const DbHandle &db, const QString &sql, const QStringList &values);
// The widths of a table's text columns in characters, by column name in
// lower case, where the server of the handle refuses a longer text: MariaDB
// and MySQL (their catalogue), an ODBC source (its driver's column sizes).
// Empty for a local file, which keeps a text whole whatever width its
// column was declared with, and for the Halvex Server. False when the
// widths could not be read (the reason is on the handle).
bool columnwidths(const DbHandle &db, const QString &table, QHash<QString, int> &widths);
// The name an ODBC handle's driver gives its database product
// ("MariaDB", "Microsoft SQL Server", "SQLite"…); empty for any other handle.
QString odbcproductname(const DbHandle &db);
// The named column of the current row (letter case ignored), or none.
FieldPtr getfield(const RecordSetPtr &rs, const QString &name);
// The first column of a result's first row, and the result closed; none
// without a result or a row (the column is a copy, so it outlives it).
FieldPtr firstcolumn(const RecordSetPtr &rs);
// True when the logical database of that name can be reached now.
bool dbdatabaseexists(const QString &name);

// Ends a transaction the caller opened with Database::BeginTransaction:
// commits when ok is true and every statement succeeded, else rolls back.
// Returns true when the work was committed.
bool endtransaction(const DbHandle &db, bool ok);

// ---- Opening by server type ----

// The file of a local logical database: datalocation (as a folder) or the
// support folder, joined with name + ".hdb".
QString localdbpath(const QString &name);
QString localdbpath(const QString &name, const datastore::RunSettings &settings);
// The folder the database settings name for the local database files when
// it is not there (a USB stick taken out, a network share not mounted, a
// folder renamed); empty when it is, when the files are kept in the support
// folder, or on a database server. Nothing may be made in its place: that
// would start the program on empty databases beside the real ones.
QString missingDataFolder();
QString missingDataFolder(const datastore::RunSettings &settings);
// What the user is told when missingDataFolder() names a folder.
QString missingDataFolderText(const QString &folder);
DbHandle openrealdb(const QString &name);
DbHandle openrealdb(const QString &name, const datastore::RunSettings &settings);
DbHandle newrealdb(const QString &name);
// A local database file (its path) opened for the calling thread alone,
// one of the servers' workers: tried as openrealdb tries it, its catalogue
// read, with the same wait for another station's lock and the same bounded
// functions, but with plain sleeps between the tries and no word to the
// user, which only the window's thread may give. None when it cannot be.
DbHandle openrealdbHere(const QString &file);
void createnewdb(const QString &name);
DbHandle openMYSQLDatabase(const QString &host, const QString &dbname, const QString &user, const QString &password);
// Sets a MariaDB or MySQL session's waits for rows and tables another
// session holds to the few seconds every connection of the program waits
// (the server's own is the better part of a minute); the server and its
// other clients keep theirs. Safe on any thread, on that thread's
// connection. False, logged, when the server refused it.
bool boundLockWaits(QSqlDatabase &db);
// How long a MySQL connection waits for the server to take or answer one
// packet of a statement before it gives the statement up as failed (seconds).
// A server that stops answering (stopped, a link that stops passing bytes)
// would otherwise hold the window for ever. Longer than the server's own
// lock wait (50 s by default), so a booking queued behind another
// station's gets the server's answer, not this one. Tests shorten it.
extern int serverAnswerSeconds;
DbHandle openodbcdatabaseI(const QString &dsn, const QString &dbname, const QString &user, const QString &password);
void openODBCdb();
// An ODBC source or connection string as a message shows it: a password it
// holds (PWD=, PASSWORD=) is left out.
QString shownOdbcSource(const QString &source);
// Whether the ODBC data source can be opened now; when it cannot, says so
// as openODBCdb does.
bool odbcsourceopens(const QString &dsn);
DbHandle OpenSQLServerDatabase(const QString &host, const QString &dbname, const QString &user, const QString &password);
// The Halvex Server client (TCP 1919).
DbHandle openHXServDatabase(const QString &host, const QString &dbname, const QString &user, const QString &password);

// Splits a MySQL host text "host[:port]" as the connection does: port 3306
// without ":", else the leading digits after the first ":" (0 when none).
void splitHostPort(const QString &hostText, QString &host, int &port);
// Why a MySQL host text cannot be connected to: a port after its ":" that
// is not a number from 1 to 65535. Empty when the text may be tried.
QString hostPortRefusal(const QString &hostText);

// Quotes an identifier for the dialect of a server type (backquotes for
// MySQL, brackets for SQL Server, double quotes otherwise), doubling the
// quote character inside it.
QString quoteIdentifier(const QString &name, int serverType);

// Releases the shared ODBC connection (application close, tests).
void closeSharedConnections();

// The shared ODBC connection, set by openODBCdb.
extern DbHandle dbg1;

} // namespace databaseutils
