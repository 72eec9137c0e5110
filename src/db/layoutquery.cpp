#include "db/layoutquery.h"

#include "db/databaseutils.h"
#include "db/peerguard.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>
#include <map>
#include <mutex>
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

// The shared bound of the SharedQueryBound alive on this thread, if any.
struct SharedBound {
    int depth = 0;
    QElapsedTimer clock;
    bool passed = false;
};
SharedBound &sharedBound()
{
    thread_local SharedBound bound;
    return bound;
}

// A layout's or relationship's query runs at most kMs: past it the
// library stops it (its progress handler, between its steps; a bounded
// function's single call is short). A statement stopped is an error, as
// any other. Under a SharedQueryBound the time is counted from its start.
class QueryDeadline {
public:
    static constexpr qint64 kMs = 10000;
    explicit QueryDeadline(sqlite3 *h) : m_h(h)
    {
        if (sharedBound().depth > 0)
            m_clock = sharedBound().clock;
        else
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

    // True once it has stopped the statement.
    bool passed() const { return m_passed; }

private:
    static int past(void *self)
    {
        auto *d = static_cast<QueryDeadline *>(self);
        if (d->m_clock.elapsed() > kMs) {
            d->m_passed = true;
            if (sharedBound().depth > 0)
                sharedBound().passed = true;
        }
        return d->m_passed ? 1 : 0;
    }
    sqlite3 *m_h;
    QElapsedTimer m_clock;
    bool m_passed = false;
};

// The library's own handle of a SQLite connection; none for another driver.
sqlite3 *sqliteHandle(QtDatabase &qt)
{
    const QVariant handle = qt.db().driver() ? qt.db().driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

SharedQueryBound::SharedQueryBound()
{
    SharedBound &b = sharedBound();
    if (b.depth++ == 0) {
        b.clock.start();
        b.passed = false;
    }
}

SharedQueryBound::~SharedQueryBound() { --sharedBound().depth; }

bool SharedQueryBound::passed() const { return sharedBound().passed; }

int SharedQueryBound::seconds() { return int(QueryDeadline::kMs / 1000); }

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

// A local file's connection stays read-only (query_only) for as long as a
// statement run read-only on it is still being read. Setting the pragma
// either way expires every statement of the connection, and a statement
// part way through fails at the next table it opens: the second arm of a
// UNION read forward ended the result there, as if its rows were all. So
// the pragma is set when the first such statement starts and set back when
// the last one on the connection has been read to its end or let go; one
// started while another is read joins it.
class ReadOnlySession {
public:
    // The session of the handle's connection, begun or joined; none, with
    // the driver's text in *error, when the connection does not take it.
    static std::shared_ptr<ReadOnlySession> enter(const DbHandle &db, QtDatabase &qt, QString *error)
    {
        // Declared before the lock: should it be the last, it ends (and
        // takes the lock) after the lock is let go.
        std::shared_ptr<ReadOnlySession> open;
        const std::lock_guard<std::mutex> lock(mutex());
        auto &kept = sessions()[&qt];
        open = kept.lock();
        // The same connection still read-only (not one opened since at the
        // same address, or reopened, whose session ended with it).
        if (open && open->m_db.lock() == db && open->m_connection == connectionOf(qt.db()) &&
            stillReadOnly(qt.db()))
            return open;
        if (!sessionStatement(qt.db(), "PRAGMA query_only = 1", error))
            return nullptr;
        auto session = std::shared_ptr<ReadOnlySession>(new ReadOnlySession(db, &qt, connectionOf(qt.db())));
        kept = session;
        return session;
    }
    ~ReadOnlySession()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex());
            const auto it = sessions().find(m_key);
            if (it != sessions().end() && it->second.expired())
                sessions().erase(it);
        }
        const DbHandle db = m_db.lock();
        auto *qt = dynamic_cast<QtDatabase *>(db.get());
        // Closed, or opened again since (a new connection is not read-only).
        if (!qt || !qt->isOpen() || connectionOf(qt->db()) != m_connection)
            return;
        QString error;
        if (!sessionStatement(qt->db(), "PRAGMA query_only = 0", &error)) {
            // A connection left read-only would refuse the program's next
            // write: it is closed instead, and said why.
            qWarning().noquote() << "the connection of a layout's query stays read-only, closed:" << error;
            db->Close();
        }
    }
    ReadOnlySession(const ReadOnlySession &) = delete;
    ReadOnlySession &operator=(const ReadOnlySession &) = delete;

private:
    ReadOnlySession(const DbHandle &db, const QtDatabase *key, const void *connection)
        : m_db(db), m_key(key), m_connection(connection)
    {
    }
    // The driver's own connection (SQLite's or ODBC's handle).
    static const void *connectionOf(const QSqlDatabase &db)
    {
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        return handle.isValid() ? *static_cast<void *const *>(handle.constData()) : nullptr;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::map<const QtDatabase *, std::weak_ptr<ReadOnlySession>> &sessions()
    {
        static std::map<const QtDatabase *, std::weak_ptr<ReadOnlySession>> s;
        return s;
    }
    // Reading the pragma leaves the statements of the connection as they are.
    static bool stillReadOnly(QSqlDatabase &db)
    {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("PRAGMA query_only")) && q.next() && q.value(0).toInt() == 1;
    }
    std::weak_ptr<Database> m_db;
    const QtDatabase *m_key;
    const void *m_connection;
};

// A result read on a read-only session: the session lasts while its rows
// are still to be read. Read to the end, it lets the session go; a step
// that runs the statement again (back to the start, a count by a second
// run) takes it again first.
//
// SQL from outside keeps its bounds of time and memory on every later step
// too, not only while its first row came: the library runs the statement on
// as each row is asked for, and a query whose first rows come at once could
// otherwise spend as long as it likes on the next. Each step has the whole
// time of its own (a long print reads rows for minutes, each at once); a
// step stopped by its bound ends the read, and Failure() says why. Steps
// are asked on the thread that holds the connection (the window's), so its
// progress handler is set and cleared there only.
class ReadOnlyResult final : public RecordSet {
public:
    ReadOnlyResult(RecordSetPtr rows, std::shared_ptr<ReadOnlySession> session, const DbHandle &db, QtDatabase *qt,
                   bool bounded)
        : m_session(std::move(session)), m_db(db), m_qt(qt), m_bounded(bounded), m_rows(std::move(rows))
    {
        settle();
    }
    bool atEOF() const override { return m_rows->atEOF(); }
    bool atBOF() const override { return m_rows->atBOF(); }
    void MoveNext() override
    {
        bound([this] { m_rows->MoveNext(); });
        settle();
    }
    void MovePrevious() override { again([this] { m_rows->MovePrevious(); }); }
    void MoveFirst() override { again([this] { m_rows->MoveFirst(); }); }
    void MoveLast() override { again([this] { m_rows->MoveLast(); }); }
    FieldPtr Field(const QString &name) const override { return m_rows->Field(name); }
    FieldPtr IdxField(int index) const override { return m_rows->IdxField(index); }
    bool FieldValue(QStringView name, QVariant &value) const override { return m_rows->FieldValue(name, value); }
    int ColumnOf(QStringView name) const override { return m_rows->ColumnOf(name); }
    bool ValueAt(int column, QVariant &value) const override { return m_rows->ValueAt(column, value); }
    bool TextAt(int column, QString &text) const override { return m_rows->TextAt(column, text); }
    int FieldCount() const override { return m_rows->FieldCount(); }
    QString FieldName(int index) const override { return m_rows->FieldName(index); }
    int RecordCount() const override
    {
        int n = 0;
        const_cast<ReadOnlyResult *>(this)->again([&] { n = m_rows->RecordCount(); });
        return n;
    }
    int ColumnType(int index) const override { return m_rows->ColumnType(index); }
    QString ColumnTable(int index) const override { return m_rows->ColumnTable(index); }
    QString Failure() const override
    {
        const QString failure = m_rows->Failure();
        return failure.isEmpty() ? m_stopped : failure;
    }
    bool ForwardOnly() const override { return m_rows->ForwardOnly(); }
    void Close() override
    {
        m_rows->Close();
        m_session.reset();
    }
    void Edit() override { m_rows->Edit(); }
    void Update() override { m_rows->Update(); }
    void DeleteRecord() override { m_rows->DeleteRecord(); }

private:
    // Past the last row nothing more of the statement runs until it is
    // run again.
    void settle()
    {
        if (m_session && m_rows->atEOF())
            m_session.reset();
    }
    template <class Step> void again(Step step)
    {
        if (!m_session) {
            const DbHandle db = m_db.lock();
            QString error;
            if (!db || !db->isOpen() || !(m_session = ReadOnlySession::enter(db, *m_qt, &error))) {
                // No read-only session: the statement is not run again.
                if (!error.isEmpty())
                    qWarning().noquote() << "a layout's query was not run again: no read-only session:" << error;
                return;
            }
        }
        bound(step);
        settle();
    }
    // One step of the statement, under the bounds of SQL from outside when
    // it is that.
    template <class Step> void bound(Step step)
    {
        const DbHandle db = m_db.lock();
        sqlite3 *h = m_bounded && db && db->isOpen() ? sqliteHandle(*m_qt) : nullptr;
        if (!h) {
            step();
            return;
        }
        const PeerMemory memory;
        const QueryDeadline deadline(h);
        step();
        if (deadline.passed())
            m_stopped = QStringLiteral("reading the next row took longer than %1 seconds").arg(QueryDeadline::kMs / 1000);
    }
    // Declared before the rows: they go first, then the session.
    std::shared_ptr<ReadOnlySession> m_session;
    std::weak_ptr<Database> m_db;
    QtDatabase *m_qt;
    bool m_bounded;
    QString m_stopped;
    RecordSetPtr m_rows;
};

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
        std::shared_ptr<ReadOnlySession> session = ReadOnlySession::enter(db, *qt, &error);
        if (!session) {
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
        if (!rs)
            return nullptr;  // the session ends here, with the last one on the connection
        return std::make_shared<ReadOnlyResult>(std::move(rs), std::move(session), db, qt, fromOutside);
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

// The rows of one statement as they were read: the columns' names, types
// and tables (a data text may name a column "table.column"), each row's
// values, and why the reading stopped early (empty when it did not).
struct KeptReads::Rows {
    QStringList names;
    QList<int> types;
    QSqlRecord columns;
    std::vector<QVariantList> rows;
    QString failure;
};

struct KeptReads::Entry {
    QString database;
    int server = 0;
    QString sql;
    QVariantList values;
    std::shared_ptr<const Rows> rows;
};

namespace {

// So many statements are kept for one layout at most (its query, count,
// relationships and totals for the last few records shown); past it the
// oldest goes.
constexpr std::size_t kKeptStatements = 64;

// A statement of more rows than this is not kept: it is a whole table read
// for a print-sized preview, and keeping it would hold all of it in memory
// with the layout while its drawing (one page) reads only the rows of that
// page. Its drawings read it again, each giving the window its turns as it
// reads.
constexpr std::size_t kKeptRows = 10000;

KeptReads *&keepingIn()
{
    thread_local KeptReads *reads = nullptr;
    return reads;
}

// A result over kept rows, standing on the first; each reader of the same
// rows moves on its own.
class KeptResult final : public RecordSet {
public:
    explicit KeptResult(std::shared_ptr<const KeptReads::Rows> rows) : m_rows(std::move(rows)) {}
    bool atEOF() const override { return !m_rows || m_row >= size(); }
    bool atBOF() const override { return !m_rows || size() == 0 || m_row < 0; }
    void MoveNext() override
    {
        if (m_row < size())
            ++m_row;
    }
    void MovePrevious() override
    {
        if (m_row >= 0)
            --m_row;
    }
    void MoveFirst() override { m_row = 0; }
    void MoveLast() override { m_row = std::max(0, size() - 1); }
    FieldPtr Field(const QString &name) const override
    {
        const int c = column(name);
        return c > 0 ? IdxField(c) : nullptr;
    }
    FieldPtr IdxField(int index) const override
    {
        if (!onRow() || index < 1 || index > FieldCount())
            return nullptr;
        return std::make_shared<DatabaseField>(m_rows->names.at(index - 1), current().value(index - 1));
    }
    bool FieldValue(QStringView name, QVariant &value) const override { return ValueAt(column(name), value); }
    int ColumnOf(QStringView name) const override { return std::max(0, column(name)); }
    bool ValueAt(int index, QVariant &value) const override
    {
        if (!onRow() || index < 1 || index > FieldCount())
            return false;
        value = current().value(index - 1);
        return true;
    }
    int FieldCount() const override { return m_rows ? int(m_rows->names.size()) : 0; }
    QString FieldName(int index) const override { return m_rows ? m_rows->names.value(index - 1) : QString(); }
    int RecordCount() const override { return size(); }
    int ColumnType(int index) const override { return m_rows ? m_rows->types.value(index - 1) : 0; }
    QString ColumnTable(int index) const override
    {
        return m_rows && index >= 1 && index <= FieldCount() ? m_rows->columns.field(index - 1).tableName() : QString();
    }
    QString Failure() const override { return m_rows ? m_rows->failure : QString(); }
    void Close() override { m_rows.reset(); }

private:
    int size() const { return m_rows ? int(m_rows->rows.size()) : 0; }
    bool onRow() const { return m_rows && m_row >= 0 && m_row < size(); }
    const QVariantList &current() const { return m_rows->rows[std::size_t(m_row)]; }
    // The column of that name as the result read from the database finds
    // it (the first of that name, letter case ignored, or "table.column"
    // by its table); 0 when none.
    int column(QStringView name) const
    {
        if (!m_rows)
            return 0;
        return m_lookup.columnOf(m_rows->columns, m_rows->names, name) + 1;
    }
    std::shared_ptr<const KeptReads::Rows> m_rows;
    ColumnLookup m_lookup;
    int m_row = 0;
};

// Every row of a result read into memory, each step under the bounds the
// result keeps; the result is closed after.
std::shared_ptr<KeptReads::Rows> readWhole(RecordSet &rs)
{
    auto rows = std::make_shared<KeptReads::Rows>();
    const int columns = rs.FieldCount();
    for (int c = 1; c <= columns; ++c) {
        rows->names << rs.FieldName(c);
        rows->types << rs.ColumnType(c);
        rows->columns.append(QSqlField(rows->names.last(), QMetaType(rows->types.last()), rs.ColumnTable(c)));
    }
    while (!rs.atEOF()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 1; c <= columns; ++c) {
            QVariant value;
            rs.ValueAt(c, value);
            row << value;
        }
        rows->rows.push_back(std::move(row));
        rs.MoveNext();
    }
    rows->failure = rs.Failure();
    rs.Close();
    return rows;
}

} // namespace

KeptReads::KeptReads() = default;
KeptReads::~KeptReads() = default;

void KeptReads::clear() { m_entries.clear(); }

KeepingReads::KeepingReads(KeptReads &reads) : m_before(keepingIn()) { keepingIn() = &reads; }
KeepingReads::~KeepingReads() { keepingIn() = m_before; }

RecordSetPtr layoutselect(const DbHandle &db, const QString &sql, const QVariantList &values, QString *problem,
                          RowAccess reading)
{
    QString why;
    RecordSetPtr rs;
    KeptReads *kept = keepingIn();
    if (!db) {
        why = QStringLiteral("the database is not open");
    } else {
        why = readOnlySelectProblem(sql, dialectOf(db));
        if (why.isEmpty() && kept) {
            for (const KeptReads::Entry &e : kept->m_entries)
                if (e.server == db->serverType() && e.database == db->DatabaseName && e.sql == sql &&
                    e.values == values) {
                    if (problem)
                        problem->clear();
                    return std::make_shared<KeptResult>(e.rows);
                }
        }
        if (why.isEmpty()) {
            rs = readOnlySelect(db, sql, values, true, reading);
            if (!rs)
                why = db->ErrorMessage().isEmpty() ? QStringLiteral("the query failed") : db->ErrorMessage();
        }
        // Read whole for the layout's next drawing; a statement that failed
        // is not kept, and runs again then.
        if (rs && kept) {
            const std::shared_ptr<const KeptReads::Rows> rows = readWhole(*rs);
            if (rows->rows.size() <= kKeptRows) {
                if (kept->m_entries.size() >= kKeptStatements)
                    kept->m_entries.erase(kept->m_entries.begin());
                kept->m_entries.push_back({db->DatabaseName, db->serverType(), sql, values, rows});
            }
            rs = std::make_shared<KeptResult>(rows);
        }
    }
    if (problem)
        *problem = why;
    return rs;
}

} // namespace databaseutils
