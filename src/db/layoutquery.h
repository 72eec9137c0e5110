#pragma once
// The queries a layout holds (its record query, relationships, count and
// total lines): run only as one read-only SELECT as the server behind the
// handle reads the text, and beneath that check on a read-only session
// where the server offers one.
#include "db/database.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <vector>

namespace databaseutils {

// How a server reads statement text: where a literal ends (a backslash
// escapes a quote on MySQL unless its sql_mode says otherwise, never on
// SQLite or SQL Server), what a comment is ("--1" is minus minus one on
// MySQL, a comment elsewhere) and where a statement ends (Transact-SQL
// needs no ";" between two). Any: the server is not known (an ODBC source
// whose driver names none of these, the own server): every reading at once.
enum class SqlDialect { SQLite, MySql, SqlServer, Any };
SqlDialect dialectOfServer(int serverType);
// The dialect of the server behind a handle: an ODBC source's as its
// driver names its server.
SqlDialect dialectOf(const DbHandle &db);
// The same of a bare Qt connection (one a worker thread opened of its own).
SqlDialect dialectOf(const QSqlDatabase &db);
// The server type whose statement text the server behind a handle reads,
// for quoting names and spelling casts: an ODBC source's is the server its
// driver names (MariaDB reads "name" as a string, so a sort by it sorts
// nothing and a statement naming a table so is refused); any other
// handle's, and an ODBC source whose server is none of these, its own.
int sqlServerOf(const DbHandle &db);

// Empty when the statement is one read-only SELECT as the dialect reads it;
// otherwise why not. Literals and quoted names are skipped as the dialect
// ends them; a second statement, any comment but a line comment, SELECT ...
// INTO, locking reads and words that write are refused.
// (readOnlySelectProblem(sql) of querycodes.h reads as the configured server.)
QString readOnlySelectProblem(const QString &sql, SqlDialect dialect);

// Runs one query on a read-only session where the server offers one
// (SQLite's query_only, also behind ODBC; a MySQL/MariaDB read-only
// transaction of its own, when the caller has none open); the connection
// writes again as soon as it returns. Elsewhere it runs as datasqlselect.
// Forward: for a reader that only moves forward (Database::SQLSelectForward).
enum class RowAccess { Scrollable, Forward };
RecordSetPtr selectreadonly(const DbHandle &db, const QString &sql, const QVariantList &values = {},
                            RowAccess reading = RowAccess::Scrollable);

// A layout's query: checked for the handle's dialect, then run read-only,
// on SQLite under the authorizer of SQL from outside (db/peerguard.h).
// None when it is refused (the reason in *problem, the database untouched)
// or fails (the database's text in *problem). Every later step of the
// result (the next row, a count, a run again) keeps the bounds of time and
// memory; a step stopped by one ends the rows, and the result's Failure()
// says why.
RecordSetPtr layoutselect(const DbHandle &db, const QString &sql, const QVariantList &values = {},
                          QString *problem = nullptr, RowAccess reading = RowAccess::Scrollable);

// What a layout's queries read for drawing it on screen, kept with the
// layout: the rows of each statement (its database, text and bound values)
// as they came, whole or up to the bound that stopped them. A drawing
// again (a scroll, a repaint, the window uncovered) reads them here
// instead of running the statements again; a statement with other values
// (another record shown) or other text (the layout edited) is read afresh,
// and everything kept goes when the layout is opened again: chosen again,
// or the layout page shown again after a booking or an edit elsewhere.
class KeptReads {
public:
    KeptReads();
    ~KeptReads();
    KeptReads(const KeptReads &) = delete;
    KeptReads &operator=(const KeptReads &) = delete;
    void clear();
    struct Rows;
    struct Entry;

private:
    friend RecordSetPtr layoutselect(const DbHandle &, const QString &, const QVariantList &, QString *, RowAccess);
    std::vector<Entry> m_entries;
};

// While one lives, layoutselect on this thread answers from the reads given
// and keeps there what it reads. Nested ones: the innermost holds.
class KeepingReads {
public:
    explicit KeepingReads(KeptReads &reads);
    ~KeepingReads();
    KeepingReads(const KeepingReads &) = delete;
    KeepingReads &operator=(const KeepingReads &) = delete;

private:
    KeptReads *m_before;
};

// While one lives, the time bound of the layout queries run under it (on
// this thread) is one bound for them all, counted from its making: the
// opening of a layout, which counts its query's rows, reads them and reads
// its header's query again, waits at most one bound in all, not one at
// each statement and row in turn. Nested ones share the outermost's.
class SharedQueryBound {
public:
    SharedQueryBound();
    ~SharedQueryBound();
    SharedQueryBound(const SharedQueryBound &) = delete;
    SharedQueryBound &operator=(const SharedQueryBound &) = delete;
    // True once a statement under it was stopped for its time.
    bool passed() const;
    // The bound in whole seconds, for what is said.
    static int seconds();
};

} // namespace databaseutils
