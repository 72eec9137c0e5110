#include "db/layoutquery.h"

#include "db/databaseutils.h"
#include "db/peerguard.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <optional>

#include <sqlite3.h>
#include <sql.h>
#include <sqlext.h>

namespace databaseutils {

namespace {

// The server behind an ODBC connection, as its driver names it.
SqlDialect odbcDialect(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return SqlDialect::Any;
    SQLHANDLE hdbc = *static_cast<const SQLHANDLE *>(handle.data());
    SQLCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!hdbc || !SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DBMS_NAME, name, sizeof name, &length)))
        return SqlDialect::Any;
    const QString dbms = QString::fromLatin1(reinterpret_cast<const char *>(name));
    if (dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return SqlDialect::SQLite;
    if (dbms.contains(QLatin1String("MySQL"), Qt::CaseInsensitive) ||
        dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive))
        return SqlDialect::MySql;
    if (dbms.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        return SqlDialect::SqlServer;
    return SqlDialect::Any;
}

// Runs a statement of the session itself; the driver's text on failure.
bool sessionStatement(QSqlDatabase &db, const char *sql, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(QString::fromLatin1(sql)))
        return true;
    const QSqlError e = q.lastError();
    *error = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return false;
}

// A layout's or relationship's query runs at most kMs: past it the
// library stops it (its progress handler, between its steps; a bounded
// function's single call is short). A statement stopped is an error, as
// any other.
class QueryDeadline {
public:
    static constexpr qint64 kMs = 10000;
    explicit QueryDeadline(sqlite3 *h) : m_h(h)
    {
        m_clock.start();
        if (m_h)
            sqlite3_progress_handler(m_h, 1000, &QueryDeadline::past, this);
    }
    ~QueryDeadline()
    {
        if (m_h)
            sqlite3_progress_handler(m_h, 0, nullptr, nullptr);
    }
    QueryDeadline(const QueryDeadline &) = delete;
    QueryDeadline &operator=(const QueryDeadline &) = delete;

private:
    static int past(void *self) { return static_cast<QueryDeadline *>(self)->m_clock.elapsed() > kMs ? 1 : 0; }
    sqlite3 *m_h;
    QElapsedTimer m_clock;
};

} // namespace

SqlDialect dialectOf(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QODBC"))
        return odbcDialect(db);
    if (db.driverName() == QLatin1String("QMYSQL"))
        return SqlDialect::MySql;
    if (db.driverName() == QLatin1String("QSQLITE"))
        return SqlDialect::SQLite;
    return SqlDialect::Any;
}

SqlDialect dialectOf(const DbHandle &db)
{
    if (!db)
        return SqlDialect::Any;
    if (auto *qt = dynamic_cast<QtDatabase *>(db.get()); qt && qt->db().driverName() == QLatin1String("QODBC"))
        return odbcDialect(qt->db());
    return dialectOfServer(db->serverType());
}

int sqlServerOf(const DbHandle &db)
{
    if (!db)
        return 0;
    if (db->serverType() != 2)
        return db->serverType();
    switch (dialectOf(db)) {
    case SqlDialect::SQLite:
        return 0;
    case SqlDialect::MySql:
        return 1;
    case SqlDialect::SqlServer:
        return 5;
    case SqlDialect::Any:
        break;
    }
    return db->serverType();
}

namespace {

RecordSetPtr readOnlySelect(const DbHandle &db, const QString &sql, const QVariantList &values, bool fromOutside,
                            RowAccess reading = RowAccess::Scrollable)
{
    const auto select = [&] {
        return reading == RowAccess::Forward ? db->SQLSelectForward(sql, values) : db->SQLSelect(sql, values);
    };
    auto *qt = dynamic_cast<QtDatabase *>(db.get());
    if (!qt || !qt->isOpen())
        return datasqlselect(db, sql, values);
    QString error;
    const SqlDialect dialect = dialectOf(db);
    if (dialect == SqlDialect::SQLite) {
        // query_only makes the connection refuse every write until it is
        // set back, whatever the statement turns out to be.
        if (!sessionStatement(qt->db(), "PRAGMA query_only = 1", &error)) {
            qWarning().noquote() << "a layout's query was not run: no read-only session:" << error;
            return nullptr;
        }
        RecordSetPtr rs;
        {
            // SQL from outside is prepared under the authorizer; the
            // session's own PRAGMAs are not. It has the bounds of a peer's
            // line: its functions' work, its memory and its time.
            std::optional<PeerGuard> guard;
            std::optional<PeerMemory> memory;
            std::optional<QueryDeadline> deadline;
            if (fromOutside) {
                guard.emplace(db, PeerAccess::Read);
                memory.emplace();
                deadline.emplace(guard->handle());
            }
            rs = select();
        }
        if (!sessionStatement(qt->db(), "PRAGMA query_only = 0", &error)) {
            // A connection left read-only would refuse the program's next
            // write: it is closed instead, and said why.
            qWarning().noquote() << "the connection of a layout's query stays read-only, closed:" << error;
            db->Close();
        }
        return rs;
    }
    if (dialect == SqlDialect::MySql && db->serverType() == 1 && !db->inTransaction()) {
        // A read-only transaction of its own: the server refuses any write
        // in it. The driver holds the whole result, so it ends at once and
        // the connection is back in its usual autocommit mode. Inside a
        // transaction the caller opened, a second one cannot begin.
        if (!sessionStatement(qt->db(), "START TRANSACTION READ ONLY", &error)) {
            qWarning().noquote() << "a layout's query was not run: no read-only session:" << error;
            return nullptr;
        }
        RecordSetPtr rs = select();
        if (!sessionStatement(qt->db(), rs ? "COMMIT" : "ROLLBACK", &error)) {
            qWarning().noquote() << "the read-only transaction of a layout's query did not end, closed:" << error;
            db->Close();
        }
        return rs;
    }
    return select();
}

} // namespace

RecordSetPtr selectreadonly(const DbHandle &db, const QString &sql, const QVariantList &values, RowAccess reading)
{
    return readOnlySelect(db, sql, values, false, reading);
}

RecordSetPtr layoutselect(const DbHandle &db, const QString &sql, const QVariantList &values, QString *problem)
{
    QString why;
    RecordSetPtr rs;
    if (!db) {
        why = QStringLiteral("the database is not open");
    } else {
        why = readOnlySelectProblem(sql, dialectOf(db));
        if (why.isEmpty()) {
            rs = readOnlySelect(db, sql, values, true);
            if (!rs)
                why = db->ErrorMessage().isEmpty() ? QStringLiteral("the query failed") : db->ErrorMessage();
        }
    }
    if (problem)
        *problem = why;
    return rs;
}

} // namespace databaseutils
