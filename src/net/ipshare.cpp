#include "net/ipshare.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/peerguard.h"
#include "db/peerauth.h"
#include "db/quiet.h"
#include "records/commit.h"
#include "records/save.h"
#include "net/server.h"
#include "net/openfailures.h"
#include "net/statementtime.h"
#include "state/yield.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDebug>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <chrono>

#include <dlfcn.h>
#include <sqlite3.h>
#include <sql.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <malloc.h>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace net {

using namespace databaseutils;

namespace {

const QByteArray kInvalid = QByteArrayLiteral("Invalid Command");
const QByteArray kBrowser = QByteArrayLiteral(", if you are using a web browser to access this interface it will not work.");
const QByteArray kNoRecords = QByteArrayLiteral("No Records Returned");

// The configured name of the logical database a request names (letter case
// ignored); empty when it names none.
QString logicalDatabase(const QString &name)
{
    for (const QString *base : {&init::dbNames.itemsbase, &init::dbNames.userbase, &init::dbNames.locbase, &init::dbNames.logbase, &init::dbNames.dispbase})
        if (!base->isEmpty() && (*base == name || base->compare(name, Qt::CaseInsensitive) == 0))
            return *base;
    return {};
}

Dialect dialectNow() { return datastore::dbconn.server == 1 ? Dialect::MySql : Dialect::SQLite; }

// What one line may cost: the rows a query reads for it (those before the
// window asked for too) and the bytes of their values.
constexpr int kRowLimit = 10000;
constexpr qsizetype kReplyLimit = 4 * 1024 * 1024;
const QByteArray kTooLarge = QByteArrayLiteral(
    "The reply is too large: one line reads at most 10000 rows, 200 columns and 4 MB; ask for fewer rows or columns");
const QByteArray kBusy = QByteArrayLiteral("The IP share is busy: try again later");
// A query stopped at its time limit, as SQLite says it of a local file's.
const QByteArray kInterrupted = QByteArrayLiteral("interrupted");

// The statement time one peer's lines may use in a minute: past it that
// peer's lines are answered busy at once, so a run of heavy statements
// cannot keep the program's database work for itself; every other peer
// has a budget of its own and is still answered.
class TimeBudget {
public:
    static constexpr qint64 kPerLineMs = 10000;
    static constexpr qint64 kPerMinuteMs = 20000;
    // Lines spent within this long of each other are kept as one entry, so
    // that the list holds at most 600 entries however many lines come in a
    // minute, and its sum is kept as it goes instead of added up per line.
    static constexpr qint64 kSliceMs = 100;
    // The budget of the peer whose line is being answered.
    static TimeBudget &instance() { return of(Server::currentPeer()); }
    static TimeBudget &of(const QString &peer)
    {
        static QHash<QString, TimeBudget> budgets;
        // The last peer's budget is kept at hand: a line asks for it more
        // than once, and the next line mostly comes from the same peer. It
        // stays where it is until the table gains or loses an entry, which
        // happens only below.
        static QString lastPeer;
        static TimeBudget *last = nullptr;
        if (last && peer == lastPeer)
            return *last;
        // Peers whose minute is over are forgotten, so that ever new
        // addresses keep no more than the ones with time spent.
        if (budgets.size() > 256 && !budgets.contains(peer)) {
            for (auto it = budgets.begin(); it != budgets.end();)
                it = it->spentNothing() ? budgets.erase(it) : std::next(it);
        }
        last = &budgets[peer];
        lastPeer = peer;
        return *last;
    }
    bool spentNothing()
    {
        forget();
        return m_used <= 0 && m_reserved <= 0;
    }
    // The time the next statement may run (ms); 0 when none is left.
    qint64 available()
    {
        forget();
        const qint64 left = kPerMinuteMs - m_used - m_reserved;
        return left < 250 ? 0 : qMin(kPerLineMs, left);
    }
    // The time given to a statement still running on a worker, held until
    // it is spent: the peer's next lines meanwhile get only what is left.
    void reserve(qint64 ms) { m_reserved += ms; }
    void release(qint64 ms) { m_reserved -= ms; }
    void spend(qint64 ms)
    {
        if (!m_clock.isValid())
            m_clock.start();
        const qint64 now = m_clock.elapsed();
        if (!m_spent.isEmpty() && now - m_spent.last().first < kSliceMs)
            m_spent.last().second += ms;
        else
            m_spent.append({now, ms});
        m_used += ms;
    }

private:
    void forget()
    {
        if (!m_clock.isValid())
            m_clock.start();
        const qint64 now = m_clock.elapsed();
        // A slice goes a minute after its last line could have come: a
        // line's time is kept at most a slice longer than a minute, never
        // shorter.
        while (!m_spent.isEmpty() && now - m_spent.first().first > 60000 + kSliceMs) {
            m_used -= m_spent.first().second;
            m_spent.removeFirst();
        }
    }
    QElapsedTimer m_clock;
    QList<QPair<qint64, qint64>> m_spent;  // when, how long
    qint64 m_used = 0;                     // the sum of m_spent's lengths
    qint64 m_reserved = 0;
};

// The database a peer's line names, opened; none (and known as such for a
// while) when it cannot be.
DbHandle openForPeer(const QString &database)
{
    if (OpenFailures::known(database))
        return nullptr;
    DbHandle db = databaseutils::dbopen(database);
    if (db)
        OpenFailures::opened(database);
    else
        OpenFailures::failed(database);
    return db;
}

// A statement's time, on the budget.
class Timed {
public:
    Timed(const DbHandle &db, qint64 ms, StatementTime::Yield yield) : m_time(db, ms, yield) {}
    ~Timed() { TimeBudget::instance().spend(m_time.elapsed()); }

private:
    StatementTime m_time;
    // The memory the statement may take (a row's values, a sort, its
    // temporary storage) on SQLite.
    PeerMemory m_memory;
};

// The reply of a query's result: the rows of the window asked for, each
// value followed by "|" and each row by CR.
QByteArray rowsReply(Database &db, const RecordSetPtr &rs, const ShareLine &line)
{
    if (!rs || rs->FieldCount() == 0)
        return db.Error() ? db.ErrorMessage().toUtf8() : kNoRecords;
    QByteArray reply;
    qsizetype read = 0;
    const int columns = rs->FieldCount();
    if (columns > PeerGuard::kColumnLimit) {
        rs->Close();
        return kTooLarge;
    }
    for (int row = 0; !rs->atEOF() && row <= line.last; ++row, rs->MoveNext()) {
        if (row >= kRowLimit) {
            rs->Close();
            return kTooLarge;
        }
        QString text;
        for (int c = 1; c <= columns; ++c) {
            const FieldPtr f = rs->IdxField(c);
            const QString value = f ? f->StringValue() : QString();
            // A row skipped is read (and kept by the driver) all the same.
            read += value.size();
            // Bounded as the row is read, not once it is whole.
            if (read > kReplyLimit || reply.size() + text.size() > kReplyLimit) {
                rs->Close();
                return kTooLarge;
            }
            if (row >= line.first) {
                text += shareValue(value);
                text += QLatin1Char('|');
            }
        }
        if (read > kReplyLimit || reply.size() > kReplyLimit) {
            rs->Close();
            return kTooLarge;
        }
        if (row < line.first)
            continue;
        text += QLatin1Char('\r');
        reply += text.toUtf8();
    }
    // A query stopped by its time or its value limit is an error, not the
    // rows it had read so far.
    const QString failed = rs->Failure();
    rs->Close();
    if (!failed.isEmpty())
        return failed.toUtf8();
    if (reply.trimmed().isEmpty())
        reply = kNoRecords;
    return reply;
}

// Runs a statement of the session itself; false (and the server's text in
// *error) when the server refused it.
bool sessionStatement(QSqlDatabase &db, const QString &sql, QString *error = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
    return false;
}

// The other databases the MariaDB account sees: their names may not
// qualify a table in a line sent to this one.
QStringList otherDatabases(QSqlDatabase &db, const QString &own)
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SHOW DATABASES")))
        while (q.next())
            if (const QString name = q.value(0).toString(); name.compare(own, Qt::CaseInsensitive) != 0)
                out << name;
    return out;
}

// The session's sql_mode, as far as it changes how the server reads a text.
SqlModes sessionModes(QSqlDatabase &db)
{
    SqlModes modes;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && q.next()) {
        const QStringList mode = q.value(0).toString().toUpper().split(QLatin1Char(','));
        modes.ansiQuotes = mode.contains(QLatin1String("ANSI_QUOTES"));
        modes.noBackslashEscapes = mode.contains(QLatin1String("NO_BACKSLASH_ESCAPES"));
    }
    return modes;
}

// The MariaDB checks of a line, on its own connection.
QString mariaProblem(QSqlDatabase &db, const QString &database, const QString &sql)
{
    return statementProblem(sql, Dialect::MySql, otherDatabases(db, database), sessionModes(db));
}
QString mariaProblem(const DbHandle &db, const QString &database, const QString &sql)
{
    auto *qt = dynamic_cast<QtDatabase *>(db.get());
    if (!qt)
        return QStringLiteral("The database could not be reached safely");
    return mariaProblem(qt->db(), database, sql);
}

// What the server itself holds a peer's connection to, whatever the text
// check let through: one statement per call (Qt's MariaDB driver asks for
// several at connect time, for stored procedures; the share turns that off
// on its own connection), and for a query a session whose every
// transaction is read-only, so that a write, or a table made or dropped,
// is refused by the server. False, and the line is not run, when the
// server did not take it.
// The driver's MYSQL* of a MariaDB connection (MariaDB's client names its
// type st_mysql); none for another driver.
void *mysqlHandle(QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

// A function of the MariaDB client library, the driver's own, already
// loaded with it.
void *clientFunction(const char *name)
{
    static void *lib = dlopen("libmariadb.so.3", RTLD_NOW | RTLD_NOLOAD);
    return lib ? dlsym(lib, name) : nullptr;
}

bool peerSession(QSqlDatabase &db, bool readOnly)
{
    void *mysql = mysqlHandle(db);
    if (!mysql)
        return false;
    using SetOption = int (*)(void *, int);
    static const auto setOption = reinterpret_cast<SetOption>(clientFunction("mysql_set_server_option"));
    constexpr int kMultiStatementsOff = 1;  // MYSQL_OPTION_MULTI_STATEMENTS_OFF
    if (!setOption || setOption(mysql, kMultiStatementsOff) != 0) {
        qWarning().noquote() << "the IP share's connection could not be limited to one statement";
        return false;
    }
    QString error;
    if (readOnly && !sessionStatement(db, QStringLiteral("SET SESSION TRANSACTION READ ONLY"), &error)) {
        qWarning().noquote() << "the IP share's connection could not be made read-only:" << error;
        return false;
    }
    // The worker's own connection waits for rows another station holds as
    // briefly as the program's connections do: with the server's wait a
    // line that met a held row kept its peer (and its worker) for the
    // better part of a minute.
    databaseutils::boundLockWaits(db);
    return true;
}
bool peerSession(const DbHandle &db, bool readOnly)
{
    auto *qt = dynamic_cast<QtDatabase *>(db.get());
    return qt && peerSession(qt->db(), readOnly);
}
const QByteArray kNoSession = QByteArrayLiteral("The database could not be reached safely");

// A query's text with its quoted texts taken out: the key under which its
// prepared statement is kept, each text standing as "?" and bound as a
// value. Peers send the same query over and over with another id in its
// quotes; so it is prepared once. Read as SQLite reads it (quoted names in
// "", `` and [] kept as written, a doubled quote inside); a text directly
// after a name (x'0A', a blob) is kept as written. No key (the statement
// is read and prepared afresh, as any other) when the text holds a comment,
// a quote left open, a NUL (where SQLite's own reading of the text would
// stop), or a parameter of its own ("?", ":a", "@a", "$a"), so that a
// key's "?" are its taken texts and nothing else.
struct QueryShape {
    bool keyed = false;
    QString key;
    QList<QByteArray> texts;  // UTF-8, in order
};

QueryShape shapeOf(const QString &sql)
{
    constexpr int kMostTexts = 100;
    QueryShape out;
    QString &key = out.key;
    key.reserve(sql.size());
    const qsizetype n = sql.size();
    const QChar *c = sql.constData();
    qsizetype plain = 0;  // where the text not yet copied to the key begins
    // The characters that end a run of plain text: quotes, a parameter's
    // mark, a comment's first character and NUL. Every other one is looked
    // at once, by this table, not against each of them in turn.
    static constexpr auto kStops = [] {
        std::array<bool, 128> t{};
        for (char s : {'\'', '"', '`', '[', '\0', '?', ':', '@', '$', '#', '-', '/'})
            t[uchar(s)] = true;
        return t;
    }();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= 128 || !kStops[u])
            continue;
        if (u == u'\'' || u == u'"' || u == u'`' || u == u'[') {
            const char16_t close = u == u'[' ? u']' : u;
            const bool doubling = u != u'[';
            bool doubled = false;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n || c[j].isNull())
                    return {};
                if (c[j].unicode() == close) {
                    if (doubling && j + 1 < n && c[j + 1].unicode() == close) {
                        doubled = true;
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            const bool named = i > 0 && (c[i - 1].isLetterOrNumber() || c[i - 1] == QLatin1Char('_'));
            if (u == u'\'' && !named) {
                if (out.texts.size() >= kMostTexts)
                    return {};
                key.append(c + plain, i - plain);
                key += QLatin1Char('?');
                const QStringView quoted(c + i + 1, j - i - 1);
                if (doubled)
                    out.texts << quoted.toString().replace(QLatin1String("''"), QLatin1String("'")).toUtf8();
                else
                    out.texts << quoted.toUtf8();
                plain = j + 1;
            }
            i = j;
            continue;
        }
        if (u == 0 || u == u'?' || u == u':' || u == u'@' || u == u'$' || u == u'#' ||
            ((u == u'-' || u == u'/') && i + 1 < n && (c[i + 1] == QLatin1Char('-') || c[i + 1] == QLatin1Char('*'))))
            return {};
    }
    key.append(c + plain, n - plain);
    out.keyed = true;
    return out;
}

// The prepared statements of the kept connection by their keys: at most
// kMost of them and kTextMost characters of their texts together, the one
// used longest ago going first, so that a peer sending ever new queries
// keeps no more than that. Each was prepared under the authorizer and is
// only ever run under it (a schema change prepares it again, asking it
// again).
class KeptStatements {
public:
    static constexpr int kMost = 64;
    static constexpr qsizetype kTextMost = 256 * 1024;
    ~KeptStatements() { clear(); }
    sqlite3_stmt *find(const QString &key)
    {
        // A line asks for its key twice (whether it was checked before, and
        // for its statement): the second time the same string is known by
        // its data, held here, without hashing a long text again.
        if (m_last && key.constData() == m_lastKey.constData() && key.size() == m_lastKey.size())
            return m_last;
        const auto it = m_kept.find(key);
        if (it == m_kept.end())
            return nullptr;
        it->used = ++m_clock;
        m_lastKey = key;
        m_last = it->statement;
        return it->statement;
    }
    // False when its text alone is past the bound: not kept.
    bool keep(const QString &key, sqlite3_stmt *statement)
    {
        if (key.size() > kTextMost)
            return false;
        while (!m_kept.isEmpty() && (m_kept.size() >= kMost || m_text + key.size() > kTextMost)) {
            auto oldest = m_kept.begin();
            for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
                if (it->used < oldest->used)
                    oldest = it;
            m_text -= oldest.key().size();
            if (oldest->statement == m_last)
                forgetLast();
            sqlite3_finalize(oldest->statement);
            m_kept.erase(oldest);
        }
        m_kept.insert(key, {statement, ++m_clock});
        m_text += key.size();
        return true;
    }
    void clear()
    {
        forgetLast();
        for (const Kept &k : std::as_const(m_kept))
            sqlite3_finalize(k.statement);
        m_kept.clear();
        m_text = 0;
    }

private:
    struct Kept {
        sqlite3_stmt *statement = nullptr;
        quint64 used = 0;
    };
    void forgetLast()
    {
        m_last = nullptr;
        m_lastKey = QString();
    }
    QHash<QString, Kept> m_kept;
    qsizetype m_text = 0;
    quint64 m_clock = 0;
    QString m_lastKey;  // the key find() gave last, and its statement
    sqlite3_stmt *m_last = nullptr;
};

// Queries on a local database file share one open connection while lines
// keep coming: opening one (the file, its catalogue read and checked) costs
// more than a typical query, and a peer's lines come one connection each.
// The connection serves queries alone and is read-only (query_only) for its
// whole life; statements open their own as before. It is let go after two
// seconds without a query, when the file at its path is no longer the file
// it opened (a restore or a new database put another in its place), when
// the local file is no longer the database in use, and when a query finds
// the file unusable.
class KeptQueryConnection {
public:
    static KeptQueryConnection &instance()
    {
        static KeptQueryConnection kept;
        return kept;
    }
    // The connection for a query on that logical database; none when the
    // database cannot be opened (the caller replies as for a failed open),
    // and *none set when there is no connection to keep (the caller opens
    // one of its own).
    DbHandle open(const QString &database, bool *none)
    {
        *none = false;
        const QString path = databaseutils::localdbpath(database);
        // The kept file's name is encoded once, not again for every line.
        const QByteArray file = path == m_path && !m_file.isEmpty() ? m_file : QFile::encodeName(path);
        struct stat now {};
        if (m_db && m_db->isOpen() && path == m_path && ::stat(file.constData(), &now) == 0 &&
            now.st_dev == m_dev && now.st_ino == m_ino) {
            touch();
            return m_db;
        }
        drop();
        struct stat before {}, after {};
        const bool known = ::stat(file.constData(), &before) == 0;
        DbHandle db = openForPeer(database);
        if (!db)
            return nullptr;
        auto *qt = dynamic_cast<QtDatabase *>(db.get());
        // Kept only when it is surely the file now at that path (not one
        // swapped in while it opened) and it takes the read-only setting.
        if (!known || ::stat(file.constData(), &after) != 0 || after.st_dev != before.st_dev ||
            after.st_ino != before.st_ino || !qt || qt->serverType() != 0 ||
            !QSqlQuery(qt->db()).exec(QStringLiteral("PRAGMA query_only = 1"))) {
            databaseutils::dbclose(db);
            *none = true;
            return nullptr;
        }
        const QVariant handle = qt->db().driver() ? qt->db().driver()->handle() : QVariant();
        m_sqlite = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                       ? *static_cast<sqlite3 *const *>(handle.constData())
                       : nullptr;
        m_db = db;
        // Under the authorizer for its whole life: every statement a peer
        // sends is prepared under it, and one kept is prepared again under
        // it when the schema changes. (Put on for each line, it would also
        // throw away every kept statement: SQLite expires them all when an
        // authorizer is set.)
        m_guard = std::make_unique<PeerGuard>(m_db, PeerAccess::Read);
        if (!m_guard->active()) {
            drop();
            *none = true;
            return nullptr;
        }
        m_path = path;
        m_file = file;
        m_dev = after.st_dev;
        m_ino = after.st_ino;
        touch();
        return m_db;
    }
    // While a query runs on it (and yields to the event loop), the
    // connection is let go only after it.
    void hold(bool on)
    {
        m_held = on;
        if (!on && m_dropLater) {
            m_dropLater = false;
            drop();
        }
    }
    void drop()
    {
        if (m_held) {
            m_dropLater = true;
            return;
        }
        if (m_idle)
            m_idle->stop();
        // The statements go before their connection, the authorizer with it.
        m_statements.clear();
        m_guard.reset();
        m_sqlite = nullptr;
        if (m_db)
            databaseutils::dbclose(m_db);
        m_db.reset();
        m_path.clear();
        m_file.clear();
    }

    // The open connection's own handle and its prepared statements (none
    // when its driver gives no SQLite handle).
    sqlite3 *handle() const { return m_sqlite; }
    KeptStatements &statements() { return m_statements; }

private:
    static qint64 nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // Used now: let go two seconds after its last use. The timer runs from
    // the first use and, when it fires early, waits out the rest; started
    // again at every line it cost each line a timer taken off and put back.
    void touch()
    {
        m_lastUse = nowMs();
        if (!idle()->isActive())
            idle()->start(kIdleMs);
    }
    static constexpr qint64 kIdleMs = 2000;
    QTimer *idle()
    {
        if (!m_idle) {
            // Owned by the application: it goes before the database driver
            // does, and lets the connection go as it goes.
            m_idle = new QTimer(QCoreApplication::instance());
            m_idle->setSingleShot(true);
            QObject::connect(m_idle, &QTimer::timeout, [this] {
                const qint64 quiet = nowMs() - m_lastUse;
                if (quiet < kIdleMs && m_db)
                    m_idle->start(int(kIdleMs - quiet));
                else
                    drop();
            });
            QObject::connect(m_idle, &QObject::destroyed, [this] {
                m_idle = nullptr;
                drop();
            });
        }
        return m_idle;
    }
    DbHandle m_db;
    std::unique_ptr<PeerGuard> m_guard;
    sqlite3 *m_sqlite = nullptr;
    KeptStatements m_statements;
    QString m_path;
    QByteArray m_file;  // m_path as the file system names it
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    QTimer *m_idle = nullptr;
    qint64 m_lastUse = 0;
    bool m_held = false;
    bool m_dropLater = false;
};

// True when a query's failure says the file itself is unusable (not a
// database, damaged, unreadable): a connection kept on it is not asked again.
bool fileUnusable(int code)
{
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        return true;
    default:
        return false;
    }
}

// A value of a result row as the database layer gives it (QtSql's SQLite
// driver, then its text): whole numbers as written, real numbers in their
// shortest form, a blob's bytes read as UTF-8, NULL as nothing.
QString valueText(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, c)).toString();
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
    default:
        return QString(static_cast<const QChar *>(sqlite3_column_text16(st, c)), sqlite3_column_bytes16(st, c) / 2);
    }
}

// A text value that shareValue would give back as it is: ASCII without a
// separator and without white space at either end. Its bytes then are the
// reply's bytes, with no round trip through UTF-16.
bool plainAscii(const unsigned char *v, int size)
{
    if (size == 0)
        return true;
    auto blank = [](unsigned char b) { return b == ' ' || (b >= 0x09 && b <= 0x0d); };
    if (blank(v[0]) || blank(v[size - 1]))
        return false;
    for (int i = 0; i < size; ++i)
        if (v[i] >= 0x80 || v[i] == '|' || v[i] == '\r')
            return false;
    return true;
}

// Appends a value of a row to the reply as shareValue writes it; its
// length as the database layer's text (what a line may read) to *read.
void appendValue(sqlite3_stmt *st, int c, bool wanted, QByteArray *reply, qsizetype *read)
{
    const int type = sqlite3_column_type(st, c);
    if (type == SQLITE_INTEGER || type == SQLITE_TEXT) {
        const auto *v = sqlite3_column_text(st, c);
        const int size = sqlite3_column_bytes(st, c);
        if (v && plainAscii(v, size)) {
            *read += size;
            if (wanted)
                reply->append(reinterpret_cast<const char *>(v), size);
            return;
        }
    }
    const QString value = valueText(st, c);
    *read += value.size();
    if (wanted)
        *reply += shareValue(value).toUtf8();
}

// A query's statement on the kept connection: its kept one (prepared now
// and kept when it has none, when keep is set), its texts bound. False when
// the text does not prepare as one statement with its texts as its only
// parameters (a quoted text SQLite reads as a name, say): the caller asks
// the query's own text as before.
struct Prepared {
    sqlite3_stmt *statement = nullptr;
    bool own = false;            // not kept: finalized after its run
    QList<QByteArray> texts;     // bound as they are: they live as long
};

bool prepareKept(KeptQueryConnection &kept, const QueryShape &shape, bool keep, Prepared *p)
{
    sqlite3 *h = kept.handle();
    KeptStatements &statements = kept.statements();
    sqlite3_stmt *st = keep ? statements.find(shape.key) : nullptr;
    bool own = false;
    if (!st) {
        const QByteArray sql = shape.key.toUtf8();
        const char *tail = nullptr;
        if (!h || sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, &tail) != SQLITE_OK || !st) {
            sqlite3_finalize(st);
            return false;
        }
        for (; tail && *tail; ++tail) {
            if (*tail != ';' && !QChar::isSpace(uchar(*tail))) {
                sqlite3_finalize(st);
                return false;
            }
        }
        if (sqlite3_bind_parameter_count(st) != shape.texts.size() || sqlite3_column_count(st) == 0) {
            sqlite3_finalize(st);
            return false;
        }
        own = !keep || !statements.keep(shape.key, st);
    }
    p->statement = st;
    p->own = own;
    p->texts = shape.texts;
    for (int i = 0; i < p->texts.size(); ++i)
        sqlite3_bind_text(st, i + 1, p->texts.at(i).constData(), int(p->texts.at(i).size()), SQLITE_STATIC);
    return true;
}

// Reset and unbound after every run: a statement left part-way holds a
// read of the file that would keep the program's writes waiting.
void releasePrepared(Prepared &p)
{
    if (!p.statement)
        return;
    sqlite3_reset(p.statement);
    sqlite3_clear_bindings(p.statement);
    if (p.own)
        sqlite3_finalize(p.statement);
    p.statement = nullptr;
}

// The rows of a prepared query, as rowsReply writes them. Touches nothing
// but the statement and its connection: it runs on the servers' worker.
QByteArray stepRows(sqlite3 *h, sqlite3_stmt *st, const ShareLine &line, bool *unusable)
{
    QByteArray reply;
    qsizetype read = 0;
    for (int row = 0; row <= line.last; ++row) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            // A query stopped by its time or its value limit is an error,
            // not the rows it had read so far.
            *unusable = row == 0 && fileUnusable(rc);
            return QByteArray(sqlite3_errmsg(h));
        }
        if (row >= kRowLimit)
            return kTooLarge;
        // Counted once it has run: a schema changed since it was prepared
        // may have given it other columns ("select *").
        const int columns = sqlite3_column_count(st);
        const bool wanted = row >= line.first;
        const qsizetype before = reply.size();
        if (columns > PeerGuard::kColumnLimit)
            return kTooLarge;
        // A row skipped is read all the same; bounded value by value.
        for (int c = 0; c < columns; ++c) {
            appendValue(st, c, wanted, &reply, &read);
            if (read > kReplyLimit || reply.size() > kReplyLimit)
                return kTooLarge;
            if (wanted)
                reply += '|';
        }
        if (read > kReplyLimit || before > kReplyLimit)
            return kTooLarge;
        if (wanted)
            reply += '\r';
    }
    if (reply.trimmed().isEmpty())
        reply = kNoRecords;
    return reply;
}

// The rows of a keyed query on the kept connection, run here.
bool keptReply(KeptQueryConnection &kept, const DbHandle &db, const QueryShape &shape, const ShareLine &line,
               qint64 budget, QByteArray *out, bool *unusable)
{
    Timed limit(db, budget, StatementTime::Yielding);
    Prepared p;
    if (!prepareKept(kept, shape, true, &p))
        return false;
    *out = stepRows(kept.handle(), p.statement, line, unusable);
    releasePrepared(p);
    return true;
}

// A peer's query run on the servers' worker thread, on the kept
// connection, so that the window and the other servers' peers never wait
// for it. Only the statement's steps run there; it is prepared (under the
// connection's authorizer) and let go here, and nothing else touches the
// connection meanwhile: the IP share's next request waits for the answer.
struct PeerJob {
    sqlite3 *handle = nullptr;
    Prepared prepared;
    ShareLine line;
    qint64 limitMs = 0;
    QString peer;
    quint64 ticket = 0;
    int fd = -1;
    bool endedBefore = false;
    std::atomic<bool> cancel{false};
    // Filled on the worker.
    QElapsedTimer clock;
    qint64 lastCheck = 0;
    qint64 spent = 0;
    std::atomic<bool> left{false};
    bool unusable = false;
    QByteArray reply;
    // Its first few milliseconds run here: most lines end within them and
    // never wait for the worker.
    qint64 sliceMs = 0;
    bool sliceOver = false;
};

constexpr qint64 kSliceHereMs = 5;

std::atomic<bool> g_quitting{false};

// Asked every thousand steps on the worker: the statement's time, whether
// its connection has closed (its time ran out) and, every 15 ms, whether
// its peer has left.
int jobProgress(void *data)
{
    auto *j = static_cast<PeerJob *>(data);
    if (j->cancel.load() || g_quitting.load())
        return 1;
    const qint64 now = j->clock.elapsed();
    if (now > j->limitMs)
        return 1;
    if (j->sliceMs > 0 && now > j->sliceMs) {
        j->sliceOver = true;
        return 1;
    }
    if (now - j->lastCheck >= 15) {
        j->lastCheck = now;
        if (Server::peerLeftOn(j->fd, j->endedBefore)) {
            j->left = true;
            return 1;
        }
    }
    return 0;
}

// The worker threads of the servers' statements: one for the queries on
// a local file (they share the kept connection), a few for the lines on a
// database server and for a local file's statements that write (each on a
// connection of its own) and one that stops a server's statement whose
// peer has gone.
class StatementWorker {
public:
    static constexpr int kServerThreads = 6;
    static StatementWorker &instance()
    {
        static StatementWorker w(1);
        return w;
    }
    static StatementWorker &servers()
    {
        static StatementWorker w(kServerThreads);
        return w;
    }
    static StatementWorker &stopper()
    {
        static StatementWorker w(1);
        return w;
    }
    explicit StatementWorker(int threads) : m_most(threads) {}
    ~StatementWorker()
    {
        g_quitting = true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            if (t.joinable())
                t.join();
    }
    void post(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_work.push_back(std::move(work));
            // A thread more while the work waiting outnumbers the idle ones.
            if (int(m_threads.size()) < m_most && int(m_work.size()) > m_idle)
                m_threads.emplace_back([this] { loop(); });
        }
        m_wake.notify_one();
    }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_idle;
                m_wake.wait(lock, [this] { return m_stop || !m_work.empty(); });
                --m_idle;
                if (m_stop)
                    return;
                work = std::move(m_work.front());
                m_work.pop_front();
            }
            work();
        }
    }
    const int m_most;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    int m_idle = 0;
    bool m_stop = false;
};

std::shared_ptr<PeerJob> g_job;  // the one running, if any
bool g_mayDefer = false;         // take() is asking: a query may run on the worker
bool g_deferred = false;         // and one does
bool g_answered = false;         // a query answered at once by runOnWorker
QByteArray g_answer;             // and its answer
IpShareServer *g_deferredBy = nullptr;

void jobDone(const std::shared_ptr<PeerJob> &j);
struct ServerJob;
void deliverServerJob(const std::shared_ptr<ServerJob> &j);

// Back on the main thread, never inside a handler or a yield of another
// work: then it waits on a timer (timers wait through a yield).
void deliver(const std::shared_ptr<PeerJob> &j)
{
    if (!Server::handling() && !yielding::inYield()) {
        jobDone(j);
        return;
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(1, app, [j] { deliver(j); });
}

// Runs the query of the line on the worker; false when it cannot be (the
// caller runs it here).
bool runOnWorker(KeptQueryConnection &kept, const QueryShape &shape, const ShareLine &line, qint64 budget)
{
    if (!g_mayDefer || !kept.handle() || g_job || !QCoreApplication::instance())
        return false;
    auto j = std::make_shared<PeerJob>();
    QueryShape own = shape;
    const bool keep = shape.keyed;
    if (!keep) {
        own.key = line.statement;
        own.texts.clear();
    }
    if (!prepareKept(kept, own, keep, &j->prepared))
        return false;
    j->handle = kept.handle();
    j->line = line;
    j->limitMs = budget;
    j->peer = Server::currentPeer();
    j->ticket = Server::currentTicket();
    j->fd = Server::currentDescriptor();
    j->endedBefore = Server::currentEndedBefore();
    // Run here first, for a few milliseconds at most: a query stopped at
    // the end of its slice is asked again from its start on the worker
    // (the connection only reads, so nothing it did is done twice).
    j->clock.start();
    j->sliceMs = kSliceHereMs;
    sqlite3_progress_handler(j->handle, 1000, &jobProgress, j.get());
    QByteArray here = stepRows(j->handle, j->prepared.statement, j->line, &j->unusable);
    sqlite3_progress_handler(j->handle, 0, nullptr, nullptr);
    sqlite3_reset(j->prepared.statement);
    j->sliceMs = 0;
    if (!j->sliceOver) {
        j->spent = j->clock.elapsed();
        TimeBudget::instance().spend(j->spent);
        releasePrepared(j->prepared);
        if (j->unusable) {
            // Asked again by the caller on a connection of its own.
            return false;
        }
        g_answer = here;
        g_answered = true;
        return true;
    }
    j->unusable = false;
    j->lastCheck = 0;
    kept.hold(true);
    g_job = j;
    g_deferred = true;
    StatementWorker::instance().post([j] {
        j->clock.start();
        sqlite3_progress_handler(j->handle, 1000, &jobProgress, j.get());
        {
            // The memory its rows, sort and temporary storage may take, as
            // on the main thread.
            const PeerMemory memory;
            j->reply = stepRows(j->handle, j->prepared.statement, j->line, &j->unusable);
        }
        sqlite3_progress_handler(j->handle, 0, nullptr, nullptr);
        // Reset here, where it ran: the read it holds ends now.
        sqlite3_reset(j->prepared.statement);
        j->spent = j->clock.elapsed();
        QCoreApplication *app = QCoreApplication::instance();
        if (app && !g_quitting.load())
            QMetaObject::invokeMethod(app, [j] { deliver(j); }, Qt::QueuedConnection);
    });
    return true;
}

// ---- Lines on a database server ----

// A peer's line on MariaDB or an ODBC source (or a statement that writes on
// a local file, see runLocalWrite), run on one of the servers'
// workers on a connection of its own (opened, used and closed on that
// thread, as a Qt SQL connection must be), so that neither the window nor
// the other peers wait for it: a few such lines run at once, each on its
// own connection. The walls are the ones a line run here has: one
// statement per call and the text check read with the session's sql_mode,
// a read-only session and transaction for a query, the server's own time
// limit, the peer's budget (held while it runs) and the reply's bounds.
struct ServerJob : std::enable_shared_from_this<ServerJob> {
    int server = 0;  // 0 a local file (a statement that writes), 1 MariaDB, 2 an ODBC source
    bool query = false;
    QString database;
    ShareLine line;
    qint64 limitMs = 0;
    QString peer;
    quint64 ticket = 0;
    int fd = -1;
    bool endedBefore = false;
    int *counter = nullptr;  // a record count an insert moves
    // MariaDB's account, or the program's ODBC connection to clone.
    QString host, user, password, source;
    int port = 3306;
    // A local file's path, as the window's thread found it.
    QString file;
    std::atomic<bool> cancel{false};
    std::atomic<bool> left{false};
    std::atomic<bool> done{false};
    // The server's id of the worker's connection, for a KILL QUERY sent
    // on another one.
    std::atomic<qint64> connectionId{0};
    std::atomic<bool> stopSent{false};
    // An ODBC line's statement while it runs, for SQLCancel from the
    // stopper (the lock keeps it from being freed meanwhile), and when it
    // began (ms on the steady clock; 0 before): a SQLite file behind the
    // source has no time limit of its own, so the line's is kept here.
    std::mutex statementLock;
    void *statement = nullptr;
    std::atomic<qint64> startedMs{0};
    std::atomic<bool> ownLimit{false};
    std::atomic<bool> timedOut{false};
    // When a local file's statement last asked whether its peer had left.
    qint64 lastCheckMs = 0;
    // Filled on the worker.
    // The server behind the connection numbers its errors as MariaDB does.
    bool mysqlErrors = false;
    bool openFailed = false;
    bool ok = false;
    QByteArray reply;
    qint64 spent = 0;
};

constexpr int kServerJobs = 4;
QList<std::shared_ptr<ServerJob>> g_serverJobs;  // posted, not yet answered

QString errorOf(const QSqlQuery &q, bool mysqlErrors = false)
{
    const QSqlError e = q.lastError();
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    // Rows another station kept held past the session's lock wait, or a
    // deadlock lost to it (1205, 1213): said as the program's own windows
    // say it, the server's words logged.
    if (mysqlErrors && (e.nativeErrorCode() == QLatin1String("1205") || e.nativeErrorCode() == QLatin1String("1213"))) {
        qWarning().noquote() << "the IP share's line met rows another session held:" << text;
        return databaseutils::heldRowsText();
    }
    return text;
}

// Adds one row to a reply within the share's bounds: every value read
// counts, whether or not its row is wanted, and the reply is cut off as it
// grows, not once it is whole. False when the reply would be too large.
template <typename ValueAt>
bool addBoundedRow(QByteArray &reply, qsizetype &read, bool wanted, int columns, ValueAt valueAt)
{
    QString text;
    for (int c = 0; c < columns; ++c) {
        const QString value = valueAt(c);
        read += value.size();
        if (read > kReplyLimit || reply.size() + text.size() > kReplyLimit)
            return false;
        if (wanted) {
            text += shareValue(value);
            text += QLatin1Char('|');
        }
    }
    if (!wanted)
        return true;
    text += QLatin1Char('\r');
    reply += text.toUtf8();
    return reply.size() <= kReplyLimit;
}

// The rows of a query run on the worker, as rowsReply writes them, bounded
// as they are read: the columns, each value, the row and the reply.
QByteArray queryRows(QSqlQuery &q, const ShareLine &line)
{
    const int columns = q.record().count();
    if (columns == 0)
        return kNoRecords;
    if (columns > PeerGuard::kColumnLimit)
        return kTooLarge;
    QByteArray reply;
    qsizetype read = 0;
    for (int row = 0; row <= line.last && q.next(); ++row) {
        if (row >= kRowLimit)
            return kTooLarge;
        if (!addBoundedRow(reply, read, row >= line.first, columns,
                           [&q](int c) { return DatabaseField::textOf(q.value(c)); }))
            return kTooLarge;
    }
    // A query stopped by its time or by a KILL is an error, not the rows
    // it had read so far.
    if (q.lastError().isValid())
        return errorOf(q).toUtf8();
    if (reply.trimmed().isEmpty())
        reply = kNoRecords;
    return reply;
}

// MariaDB's client, asked directly for a query's rows: Qt's driver takes a
// result whole before its first row is read (forward only or not), so a
// result past the reply's bounds would be held in memory entire. Read here
// row by row (mysql_use_result), a row is the most held at a time.
struct MariaClient {
    // The client's MYSQL_FIELD as Connector/C 3 lays it out, up to the
    // members read here.
    struct Field {
        char *name, *org_name, *table, *org_table, *db, *catalog, *def;
        unsigned long length, max_length;
        unsigned int name_length, org_name_length, table_length, org_table_length, db_length, catalog_length,
            def_length, flags, decimals, charsetnr;
        int type;
    };
    int (*realQuery)(void *, const char *, unsigned long) = nullptr;
    void *(*useResult)(void *) = nullptr;
    unsigned int (*numFields)(void *) = nullptr;
    char **(*fetchRow)(void *) = nullptr;
    unsigned long *(*fetchLengths)(void *) = nullptr;
    Field *(*fetchField)(void *, unsigned int) = nullptr;
    void (*freeResult)(void *) = nullptr;
    unsigned int (*errnum)(void *) = nullptr;
    const char *(*error)(void *) = nullptr;
    bool ok = false;
    static const MariaClient &get()
    {
        static const MariaClient c = [] {
            MariaClient m;
            m.realQuery = reinterpret_cast<decltype(m.realQuery)>(clientFunction("mysql_real_query"));
            m.useResult = reinterpret_cast<decltype(m.useResult)>(clientFunction("mysql_use_result"));
            m.numFields = reinterpret_cast<decltype(m.numFields)>(clientFunction("mysql_num_fields"));
            m.fetchRow = reinterpret_cast<decltype(m.fetchRow)>(clientFunction("mysql_fetch_row"));
            m.fetchLengths = reinterpret_cast<decltype(m.fetchLengths)>(clientFunction("mysql_fetch_lengths"));
            m.fetchField = reinterpret_cast<decltype(m.fetchField)>(clientFunction("mysql_fetch_field_direct"));
            m.freeResult = reinterpret_cast<decltype(m.freeResult)>(clientFunction("mysql_free_result"));
            m.errnum = reinterpret_cast<decltype(m.errnum)>(clientFunction("mysql_errno"));
            m.error = reinterpret_cast<decltype(m.error)>(clientFunction("mysql_error"));
            m.ok = m.realQuery && m.useResult && m.numFields && m.fetchRow && m.fetchLengths && m.fetchField &&
                   m.freeResult && m.errnum && m.error;
            return m;
        }();
        return c;
    }
};

// A value the server sent as text, as Qt's driver would give it (and
// DatabaseField's text of that): real numbers in their shortest form,
// date-times in ISO form, binary columns as bytes, other texts as UTF-8.
QString serverValue(const char *v, unsigned long size, const MariaClient::Field *f)
{
    if (!v)
        return {};
    const QByteArray raw = QByteArray::fromRawData(v, qsizetype(size));
    switch (f ? f->type : 254) {
    case 0:    // DECIMAL
    case 4:    // FLOAT
    case 5:    // DOUBLE
    case 246:  // NEWDECIMAL
    {
        bool ok = false;
        const double d = raw.toDouble(&ok);
        return ok ? QVariant(d).toString() : QString();
    }
    case 7:   // TIMESTAMP
    case 12:  // DATETIME
    {
        QString text = QString::fromUtf8(raw);
        if (text.isEmpty())
            return {};
        if (text.size() == 14)
            text.insert(4, u'-').insert(7, u'-').insert(10, u'T').insert(13, u':').insert(16, u':');
        return DatabaseField::textOf(QVariant(QDateTime::fromString(text, Qt::ISODate)));
    }
    case 10:  // DATE
        return DatabaseField::textOf(QVariant(QDate::fromString(QString::fromUtf8(raw), Qt::ISODate)));
    default:
        break;
    }
    constexpr unsigned int kBinary = 63;
    if (f && f->charsetnr == kBinary && f->type >= 249 && f->type <= 254)
        return DatabaseField::textOf(QVariant(QByteArray(v, qsizetype(size))));
    return QString::fromUtf8(raw);
}

void stopStatement(const std::shared_ptr<ServerJob> &j);

// A MariaDB query's rows, streamed, bounded as they come as queryRows
// bounds them. A reading stopped at a bound stops the statement on the
// server too, so that the rest is not sent for nothing.
QByteArray streamedRows(QSqlDatabase &db, ServerJob &j)
{
    const MariaClient &api = MariaClient::get();
    void *mysql = mysqlHandle(db);
    if (!api.ok || !mysql)
        return kNoSession;
    const QByteArray sql = j.line.statement.toUtf8();
    if (api.realQuery(mysql, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        return QByteArray(api.error(mysql));
    void *result = api.useResult(mysql);
    if (!result)
        return api.errnum(mysql) != 0 ? QByteArray(api.error(mysql)) : kNoRecords;
    const auto reply = [&]() -> QByteArray {
        const unsigned int columns = api.numFields(result);
        if (columns == 0)
            return kNoRecords;
        if (columns > unsigned(PeerGuard::kColumnLimit))
            return kTooLarge;
        QList<const MariaClient::Field *> fields;
        for (unsigned int c = 0; c < columns; ++c)
            fields << api.fetchField(result, c);
        QByteArray out;
        qsizetype read = 0;
        for (int row = 0; row <= j.line.last; ++row) {
            char **values = api.fetchRow(result);
            if (!values)
                break;
            if (row >= kRowLimit)
                return kTooLarge;
            const unsigned long *lengths = api.fetchLengths(result);
            if (!addBoundedRow(out, read, row >= j.line.first, int(columns), [&](int c) {
                    return serverValue(values[c], lengths ? lengths[c] : 0, fields.at(c));
                }))
                return kTooLarge;
        }
        // A query stopped by its time or by a KILL is an error, not the
        // rows it had read so far.
        if (api.errnum(mysql) != 0)
            return QByteArray(api.error(mysql));
        if (out.trimmed().isEmpty())
            out = kNoRecords;
        return out;
    }();
    // Rows still to come are read and thrown away as the result is freed:
    // the statement is stopped first when its reading ended early.
    if (reply == kTooLarge)
        stopStatement(j.shared_from_this());
    api.freeResult(result);
    return reply;
}

// The statement of a line on the worker's own connection, in a
// transaction of its own: a read-only one for a query where the server has
// one, the driver's own over ODBC.
enum class Transaction { None, ReadOnly, Statement, Driver };

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs an ODBC line's statement with its handle known to the stopper: it
// is prepared first (which makes the handle), then run, and the reading of
// its rows after stays stoppable until runLine forgets the handle.
bool odbcExec(QSqlQuery &q, ServerJob &j)
{
    if (!q.prepare(j.line.statement))
        return false;
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    {
        std::lock_guard<std::mutex> lock(j.statementLock);
        if (handle.isValid() && handle.metaType().sizeOf() == int(sizeof(void *)))
            j.statement = *static_cast<void *const *>(handle.constData());
    }
    j.startedMs = steadyMs();
    if (j.cancel.load() || j.timedOut.load())
        return false;
    return q.exec();
}

QByteArray runLine(QSqlDatabase &db, ServerJob &j, Transaction transaction)
{
    QString error;
    bool began = transaction != Transaction::None;
    if (transaction == Transaction::None) {
    } else if (transaction == Transaction::Driver) {
        began = db.transaction();
    } else if (!sessionStatement(db, transaction == Transaction::ReadOnly ? QStringLiteral("START TRANSACTION READ ONLY")
                                                                          : QStringLiteral("START TRANSACTION"),
                                 &error)) {
        if (transaction == Transaction::ReadOnly) {
            qWarning().noquote() << "the IP share's query was not run: no read-only transaction:" << error;
            return kNoSession;
        }
        began = false;
    }
    QByteArray reply;
    {
        QSqlQuery q(db);
        // Read forward only, and the reading stops at the reply's bounds.
        q.setForwardOnly(true);
        if (j.cancel.load()) {
            reply.clear();
        } else if (j.query && j.server == 1) {
            reply = streamedRows(db, j);
        } else if (j.server == 2 ? !odbcExec(q, j) : !q.exec(j.line.statement)) {
            const QString e = errorOf(q, j.mysqlErrors);
            reply = e.isEmpty() ? QByteArrayLiteral("The statement failed") : e.toUtf8();
        } else if (j.query) {
            reply = queryRows(q, j.line);
        } else {
            j.ok = true;
            reply = QByteArrayLiteral("OK");
        }
        if (j.server == 2) {
            // Its rows are read: nothing left for SQLCancel to stop.
            std::lock_guard<std::mutex> lock(j.statementLock);
            j.statement = nullptr;
        }
    }
    if (j.timedOut.load()) {
        // Stopped at its limit: said as a line on a local file is.
        j.ok = false;
        reply = kInterrupted;
    }
    if (!began)
        return reply;
    bool ended = false;
    if (transaction == Transaction::Driver) {
        ended = j.ok ? db.commit() : db.rollback();
        if (!ended)
            error = db.lastError().databaseText().isEmpty() ? db.lastError().text() : db.lastError().databaseText();
    } else {
        ended = sessionStatement(db, j.ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), &error);
    }
    if (!ended && j.ok) {
        j.ok = false;
        reply = error.isEmpty() ? QByteArrayLiteral("The statement failed") : error.toUtf8();
    }
    return reply;
}

QByteArray mariaLine(QSqlDatabase &db, ServerJob &j)
{
    if (!peerSession(db, j.query))
        return kNoSession;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next())
            j.connectionId = q.value(0).toLongLong();
    }
    const QString why = mariaProblem(db, j.database, j.line.statement);
    if (!why.isEmpty())
        return why.toUtf8();
    j.mysqlErrors = true;
    // The server stops the statement at the line's time; and sends no
    // more rows than a line may read.
    sessionStatement(db, QStringLiteral("SET SESSION max_statement_time = %1")
                             .arg(double(qMax<qint64>(j.limitMs, 1)) / 1000.0));
    if (j.query)
        sessionStatement(db, QStringLiteral("SET SESSION sql_select_limit = %1").arg(kRowLimit + 1));
    return runLine(db, j, j.query ? Transaction::ReadOnly : Transaction::Statement);
}

// The file of a SQLite source, as its driver's connection has it open.
QString sqliteSourceFile(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'")) || !q.next())
        return {};
    return q.value(0).toString();
}

// Why a peer's line may not run on a SQLite file behind an ODBC source;
// empty when it may. The driver gives no way to put the authorizer on its
// own connection, and it loads extensions on request: the line is prepared
// first, never run, on a connection of this process to the same file under
// the authorizer a local file's lines run under, so that what it would
// refuse there (PRAGMAs, triggers, views, virtual and temporary tables,
// load_extension, the tokenizer's pointers, the library's own functions)
// is refused here before the driver sees it. The library itself reads the
// text, its quotes and comments as the driver's copy of it will.
QString sqliteSourceProblem(QSqlDatabase &db, const QString &sql, PeerAccess access)
{
    // Whether the driver's connection has the bounded versions of the
    // functions whose cost grows faster than their input.
    bool bounded = false;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bounded = q.exec(QStringLiteral("SELECT 1 FROM pragma_function_list WHERE name = 'hx_peer_bounded'")) &&
                  q.next();
    }
    const QString file = sqliteSourceFile(db);
    if (file.isEmpty()) {
        qWarning().noquote() << "the IP share could not find the file of its SQLite source:" << db.lastError().text();
        return QString::fromLatin1(kNoSession);
    }
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        qWarning().noquote() << "the IP share could not check a line on its SQLite source:"
                             << (h ? sqlite3_errmsg(h) : "out of memory");
        sqlite3_close(h);
        return QString::fromLatin1(kNoSession);
    }
    sqlite3_busy_timeout(h, 2000);
    peerRestrict(h);
    // Without their bounded versions those functions are refused.
    PeerRules rules;
    rules.access = access;
    rules.bounded = bounded;
    sqlite3_set_authorizer(h, &peerAuthorize, &rules);
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    sqlite3_stmt *st = nullptr;
    QString problem;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(h));
    } else if (st && access == PeerAccess::Read && !sqlite3_stmt_readonly(st)) {
        problem = QStringLiteral("A query may only read");
    } else if (tail && *tail) {
        // Past the first statement only blanks, comments and ";" may stand.
        sqlite3_stmt *next = nullptr;
        const char *rest = nullptr;
        const int rc = sqlite3_prepare_v2(h, tail, -1, &next, &rest);
        if (rc != SQLITE_OK || next)
            problem = QStringLiteral("Only one statement is run on each line");
        sqlite3_finalize(next);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return problem;
}

QByteArray odbcLine(QSqlDatabase &db, ServerJob &j)
{
    const SqlDialect dialect = databaseutils::dialectOf(db);
    if (dialect == SqlDialect::MySql) {
        // A MariaDB server behind the source reads the text as MariaDB does,
        // whatever the program's own server setting says: the comments it
        // runs, other databases' names and its own statements are refused
        // here as on a direct connection. The source's own database is the
        // one its connection is in.
        QString own;
        {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT DATABASE()")) && q.next())
                own = q.value(0).toString();
        }
        const QString why = mariaProblem(db, own, j.line.statement);
        if (!why.isEmpty())
            return why.toUtf8();
        // Rows another station holds are waited for as briefly as on the
        // program's own connections, so a line that meets them frees its
        // worker (and the lines queued behind it) within seconds.
        databaseutils::boundLockWaits(db);
        j.mysqlErrors = true;
    }
    if (dialect == SqlDialect::SQLite) {
        const QString why = sqliteSourceProblem(db, j.line.statement, j.query ? PeerAccess::Read : PeerAccess::Write);
        if (!why.isEmpty())
            return why.toUtf8();
        // A function the file's schema names (a column's default, a check)
        // runs only when the library knows it to be harmless: a table a
        // peer made could otherwise run any of them on a later insert. A
        // sort's temporary storage is kept in memory, where the bound
        // below holds it, not in a file that could fill the disk.
        if (!sessionStatement(db, QStringLiteral("PRAGMA trusted_schema = 0")) ||
            !sessionStatement(db, QStringLiteral("PRAGMA temp_store = 2")))
            return kNoSession;
        // A query's connection is read-only for its life; no transaction,
        // so that it holds no more of the file than its read.
        if (j.query) {
            if (!sessionStatement(db, QStringLiteral("PRAGMA query_only = 1")))
                return kNoSession;
            j.ownLimit = true;
        }
        // The driver runs on this process's copy of the library: the
        // memory a line's values, sort and temporary storage take is
        // bounded as on a local file (a huge blob made by one call would
        // otherwise be held whole, and copied again by the driver).
        const PeerMemory memory;
        return runLine(db, j, j.query ? Transaction::None : Transaction::Driver);
    }
    if (j.query && dialect == SqlDialect::MySql) {
        // The MariaDB server behind the source: its read-only session and
        // transaction, and its own time limit.
        if (!sessionStatement(db, QStringLiteral("SET SESSION TRANSACTION READ ONLY")))
            return kNoSession;
        sessionStatement(db, QStringLiteral("SET SESSION max_statement_time = %1")
                                 .arg(double(qMax<qint64>(j.limitMs, 1)) / 1000.0));
        sessionStatement(db, QStringLiteral("SET SESSION sql_select_limit = %1").arg(kRowLimit + 1));
        return runLine(db, j, Transaction::ReadOnly);
    }
    return runLine(db, j, Transaction::Driver);
}

// Asked every thousand steps of a peer's write on a local file: its time,
// whether its request has been given up (its connection closed) and, every
// 15 ms, whether its peer has left.
int localWriteProgress(void *data)
{
    auto *j = static_cast<ServerJob *>(data);
    if (j->cancel.load() || g_quitting.load())
        return 1;
    const qint64 ran = steadyMs() - j->startedMs.load();
    if (ran > j->limitMs)
        return 1;
    if (ran - j->lastCheckMs >= 15) {
        j->lastCheckMs = ran;
        if (Server::peerLeftOn(j->fd, j->endedBefore)) {
            j->left = true;
            return 1;
        }
    }
    return 0;
}

// A peer's statement that writes on a local file, run on the worker so that
// the window repaints and takes keys while it runs: on a connection of its
// own to the file (opened and closed here, as a Qt SQL connection must be),
// in a transaction of its own begun before the authorizer is on, the
// statement alone under the authorizer, with the value, column and memory
// bounds and the bounded functions a line run on the window's thread had,
// and stopped at its time or when its peer leaves. The program's own work
// meanwhile waits for the file as it waits for another station's write.
void runLocalWrite(ServerJob &j)
{
    const DbHandle db = databaseutils::openrealdbHere(j.file);
    if (!db) {
        j.openFailed = true;
        return;
    }
    bool ok = false;
    const bool began = db->BeginTransaction();
    if (!began)
        db->clearError();
    {
        PeerGuard guard(db, PeerAccess::Write);
        if (!guard.active()) {
            // Never run without the authorizer.
            if (began)
                databaseutils::endtransaction(db, false);
            databaseutils::dbclose(db);
            j.reply = kNoSession;
            return;
        }
        const PeerMemory memory;
        sqlite3 *h = guard.handle();
        j.startedMs = steadyMs();
        sqlite3_progress_handler(h, 1000, &localWriteProgress, &j);
        ok = db->SQLExecute(j.line.statement);
        sqlite3_progress_handler(h, 0, nullptr, nullptr);
        j.spent = steadyMs() - j.startedMs.load();
        if (!ok)
            qWarning().noquote() << db->ErrorMessage();
    }
    if (began)
        ok = databaseutils::endtransaction(db, ok) && ok;
    const QString error = db->ErrorMessage();
    databaseutils::dbclose(db);
    j.ok = ok;
    if (ok)
        j.reply = QByteArrayLiteral("OK");
    else
        j.reply = error.isEmpty() ? QByteArrayLiteral("The statement failed") : error.toUtf8();
}

// On the worker: the connection opened, the line run, the connection gone.
void runServerJob(const std::shared_ptr<ServerJob> &j)
{
    if (j->server == 0) {
        if (!j->cancel.load())
            runLocalWrite(*j);
        j->done = true;
        QCoreApplication *app = QCoreApplication::instance();
        if (app && !g_quitting.load())
            QMetaObject::invokeMethod(app, [j] { deliverServerJob(j); }, Qt::QueuedConnection);
        return;
    }
    // A random name: Qt's names are the process's, and the workers then
    // share no count to draw them from.
    const QString name = QStringLiteral("hxpeer-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db;
        if (j->server == 1) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            db.setHostName(j->host);
            db.setPort(j->port);
            db.setDatabaseName(j->database);
            db.setUserName(j->user);
            db.setPassword(j->password);
            // A server that takes the statement and stops answering (stopped,
            // a link that stops passing bytes) would hold this worker, and
            // every line queued behind it, for ever: a wait for one packet
            // ends as the program's own connection's does (well past the
            // time the server itself gives a line), and the line fails.
            db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=30;MYSQL_OPT_READ_TIMEOUT=%1;"
                                                "MYSQL_OPT_WRITE_TIMEOUT=%1")
                                     .arg(qMax(1, databaseutils::serverAnswerSeconds)));
        } else {
            // A SQLite file behind the source: the driver's connection, on
            // this process's copy of the library, gets the bounded versions
            // of the functions whose cost grows faster than their input, as
            // a local file's connection has them; one call of them could
            // otherwise run for hours, past any stop the driver can send.
            databaseutils::peerBoundOnEveryOpen();
            db = QSqlDatabase::cloneDatabase(j->source, name);
            // The driver's read-only mode for a query's session (beneath the
            // read-only session the source's server has, below).
            if (j->query)
                db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
        }
        if (!j->cancel.load()) {
            if (!db.open()) {
                j->openFailed = true;
                qWarning().noquote() << "the IP share could not open" << j->database << ":" << db.lastError().text();
            } else {
                QElapsedTimer clock;
                clock.start();
                j->reply = j->server == 1 ? mariaLine(db, *j) : odbcLine(db, *j);
                j->spent = clock.elapsed();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    j->done = true;
    QCoreApplication *app = QCoreApplication::instance();
    if (app && !g_quitting.load())
        QMetaObject::invokeMethod(app, [j] { deliverServerJob(j); }, Qt::QueuedConnection);
}

// Stops a MariaDB line's statement whose peer has gone or whose time ran
// out: KILL QUERY on a connection of the stopper's own (the server lets an
// account end its own statements).
void stopServerJob(const std::shared_ptr<ServerJob> &j)
{
    j->cancel = true;
    stopStatement(j);
}

void stopStatement(const std::shared_ptr<ServerJob> &j)
{
    if (j->server == 2) {
        // The driver's own stop, from another thread while the statement
        // runs; the handle is held so that the worker frees it only after.
        if (j->stopSent.exchange(true) || j->done.load())
            return;
        StatementWorker::stopper().post([j] {
            std::lock_guard<std::mutex> lock(j->statementLock);
            if (j->statement && !j->done.load())
                SQLCancel(static_cast<SQLHSTMT>(j->statement));
        });
        return;
    }
    if (j->server != 1 || j->stopSent.exchange(true) || j->done.load())
        return;
    StatementWorker::stopper().post([j] {
        if (j->done.load() || j->connectionId.load() <= 0)
            return;
        const QString name = QStringLiteral("hxstop-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            db.setHostName(j->host);
            db.setPort(j->port);
            db.setUserName(j->user);
            db.setPassword(j->password);
            // The one stopper serves every line: a server that does not
            // answer its KILL must not hold the stops queued behind it.
            db.setConnectOptions(
                QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=5;MYSQL_OPT_WRITE_TIMEOUT=5"));
            if (db.open() && !j->done.load())
                sessionStatement(db, QStringLiteral("KILL QUERY %1").arg(j->connectionId.load()));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
}

// While lines run on the workers, their peers are looked at every 15 ms: a
// peer that has gone stops its statement.
QTimer *peerWatch()
{
    static QPointer<QTimer> timer;
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(15);
        QObject::connect(timer, &QTimer::timeout, [] {
            for (const std::shared_ptr<ServerJob> &j : std::as_const(g_serverJobs)) {
                if (j->cancel.load() || j->done.load())
                    continue;
                if (Server::peerLeftOn(j->fd, j->endedBefore)) {
                    j->left = true;
                    stopServerJob(j);
                    continue;
                }
                const qint64 started = j->startedMs.load();
                if (j->ownLimit.load() && started > 0 && steadyMs() - started > j->limitMs) {
                    j->timedOut = true;
                    stopStatement(j);
                }
            }
            if (g_serverJobs.isEmpty())
                timer->stop();
        });
    }
    return timer;
}

// Posts the line to a worker; false when it cannot go there (the caller
// runs it here).
bool postServerJob(const QString &database, const ShareLine &line, qint64 budget, bool query, int *counter)
{
    if (!g_mayDefer || !QCoreApplication::instance() || g_serverJobs.size() >= kServerJobs)
        return false;
    auto j = std::make_shared<ServerJob>();
    j->server = datastore::dbconn.server;
    if (j->server == 1) {
        if (datastore::dbconn.dbusername.trimmed().isEmpty())
            return false;
        databaseutils::splitHostPort(datastore::dbconn.host, j->host, j->port);
        j->user = datastore::dbconn.dbusername;
        j->password = datastore::dbconn.dbpassword;
    } else if (j->server == 2) {
        auto *qt = dynamic_cast<QtDatabase *>(databaseutils::dbg1.get());
        if (!qt || !qt->isOpen())
            return false;
        j->source = qt->connectionName();
    } else if (j->server == 0 && !query) {
        // The path is the window thread's to find (the settings live here).
        j->file = databaseutils::localdbpath(database);
    } else {
        return false;
    }
    j->query = query;
    j->database = database;
    j->line = line;
    j->limitMs = budget;
    j->counter = counter;
    j->peer = Server::currentPeer();
    j->ticket = Server::currentTicket();
    j->fd = Server::currentDescriptor();
    j->endedBefore = Server::currentEndedBefore();
    TimeBudget::of(j->peer).reserve(budget);
    g_serverJobs << j;
    if (QTimer *watch = peerWatch(); watch && !watch->isActive())
        watch->start();
    g_deferred = true;
    StatementWorker::servers().post([j] { runServerJob(j); });
    return true;
}

// True when a line on a database server must wait for a worker: each is
// still busy with a line, maybe one whose peer has gone (its statement is
// being stopped, or its open still waits on the server). Run here instead,
// its open and statement would hold the window as long as the server
// keeps them waiting.
bool serverWorkersFull()
{
    return (datastore::dbconn.server == 1 || datastore::dbconn.server == 2) && g_mayDefer &&
           g_serverJobs.size() >= kServerJobs;
}

void serverJobDone(const std::shared_ptr<ServerJob> &j)
{
    g_serverJobs.removeOne(j);
    TimeBudget &budget = TimeBudget::of(j->peer);
    budget.release(j->limitMs);
    // Charged as a line run here is (see jobDone).
    budget.spend(j->cancel.load() && !j->left.load() ? qMax(j->spent, j->limitMs) : j->spent);
    if (j->openFailed)
        OpenFailures::failed(j->database);
    else
        OpenFailures::opened(j->database);
    if (j->ok && j->counter)
        ++*j->counter;
    IpShareServer *server = g_deferredBy;
    if (!server)
        return;
    if (j->left.load() || j->cancel.load())
        server->finish(j->ticket, Outcome::close());
    else
        server->finish(j->ticket, Outcome::answer(j->openFailed ? QByteArray() : j->reply));
    j->reply = QByteArray();
    malloc_trim(0);
}

// Back on the main thread, never inside a handler or a yield of another
// work (as deliver()).
void deliverServerJob(const std::shared_ptr<ServerJob> &j)
{
    if (!Server::handling() && !yielding::inYield()) {
        serverJobDone(j);
        return;
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(1, app, [j] { deliverServerJob(j); });
}

QByteArray query(const QString &database, const ShareLine &line)
{
    const bool local = datastore::dbconn.server == 0;
    const QueryShape shape = local ? shapeOf(line.statement) : QueryShape();
    KeptQueryConnection &kept = KeptQueryConnection::instance();
    // A query kept under its key has passed the check with other texts in
    // its quotes; the check reads every quoted text alike, so it passes
    // this one too.
    if (!shape.keyed || !kept.statements().find(shape.key)) {
        const QString problem =
            databaseutils::readOnlySelectProblem(line.statement, databaseutils::dialectOfServer(datastore::dbconn.server));
        if (!problem.isEmpty())
            return problem.toUtf8();
    }
    const qint64 budget = TimeBudget::instance().available();
    if (budget <= 0)
        return kBusy;
    // On a database server it runs on a worker; the answer comes later.
    if (!local && serverWorkersFull())
        return kBusy;
    if (!local && postServerJob(database, line, budget, true, nullptr))
        return {};
    if (local) {
        bool none = false;
        const DbHandle db = kept.open(database, &none);
        if (!db && !none)
            return {};
        if (db) {
            kept.hold(true);
            QByteArray reply;
            bool unusable = false;
            // Its statement runs on the worker; the answer comes later
            // (unless it ended within its first slice here).
            g_answered = false;
            if (runOnWorker(kept, shape, line, budget)) {
                if (!g_answered)
                    return {};
                kept.hold(false);
                g_answered = false;
                return std::exchange(g_answer, QByteArray());
            }
            // The connection's own authorizer is on (a guard of the line's
            // own would take it off after the line).
            if (!shape.keyed || !kept.handle() || !keptReply(kept, db, shape, line, budget, &reply, &unusable)) {
                Timed limit(db, budget, StatementTime::Yielding);
                const RecordSetPtr rs = db->SQLSelect(line.statement);
                unusable = !rs && fileUnusable(db->ErrorCode());
                if (!unusable)
                    reply = rowsReply(*db, rs, line);
            }
            kept.hold(false);
            if (!unusable)
                return reply;
            // Asked again below on a connection of its own, which says
            // what is wrong with the file as a first open does.
            kept.drop();
        }
    }
    const DbHandle db = openForPeer(database);
    if (!db)
        return {};
    QByteArray reply;
    if (datastore::dbconn.server == 1) {
        if (!peerSession(db, true)) {
            databaseutils::dbclose(db);
            return kNoSession;
        }
        const QString why = mariaProblem(db, database, line.statement);
        if (!why.isEmpty()) {
            databaseutils::dbclose(db);
            return why.toUtf8();
        }
        // The server sends no more rows than a line may read.
        db->SQLExecute(QStringLiteral("SET SESSION sql_select_limit = %1").arg(kRowLimit + 1));
        db->clearError();
    }
    {
        Timed limit(db, budget, datastore::dbconn.server == 0 ? StatementTime::Yielding : StatementTime::Blocking);
        if (datastore::dbconn.server == 0) {
            // Its own connection, closed after the line: read-only for its
            // life, the statement under the authorizer.
            databaseutils::QtDatabase *qt = dynamic_cast<databaseutils::QtDatabase *>(db.get());
            if (qt && qt->SQLExecute(QStringLiteral("PRAGMA query_only = 1"))) {
                PeerGuard guard(db, PeerAccess::Read);
                reply = rowsReply(*db, db->SQLSelect(line.statement), line);
            } else {
                reply = QByteArrayLiteral("The database could not be read");
            }
        } else {
            reply = rowsReply(*db, databaseutils::selectreadonly(db, line.statement), line);
        }
    }
    databaseutils::dbclose(db);
    return reply;
}

QByteArray statement(const QString &database, const ShareLine &line)
{
    if (datastore::readonlymode())
        return QByteArrayLiteral("This database is read only");
    const QString problem = statementProblem(line.statement, dialectNow());
    if (!problem.isEmpty())
        return problem.toUtf8();
    const qint64 budget = TimeBudget::instance().available();
    if (budget <= 0 || serverWorkersFull())
        return kBusy;
    // An insert into a record table: a stored id is refused before the
    // statement runs, and the record count moves once the row is in.
    int *counter = nullptr;
    if (line.statement.contains(QLatin1String("insert"), Qt::CaseInsensitive)) {
        const QString table = line.statement.split(QLatin1Char(' ')).value(2).toLower();
        static const QList<QPair<QString, int *>> tables{{QStringLiteral("items"), &init::numitems},
                                                         {QStringLiteral("users"), &init::numusers},
                                                         {QStringLiteral("locations"), &init::numlocations}};
        for (const auto &t : tables) {
            if (table != t.first)
                continue;
            const QString id = line.statement.split(QLatin1Char('\'')).value(1);
            if (datastore::recordalreadyexists(t.first, id, 2))
                return QByteArrayLiteral("Record already exists");
            counter = t.second;
        }
    }
    // It runs on a worker, a local file's statement too; the answer comes
    // later. Here only when no worker can take it (no share is asking).
    if (postServerJob(database, line, budget, false, counter))
        return {};
    const DbHandle db = openForPeer(database);
    if (!db)
        return {};
    if (datastore::dbconn.server == 1) {
        if (!peerSession(db, false)) {
            databaseutils::dbclose(db);
            return kNoSession;
        }
        const QString why = mariaProblem(db, database, line.statement);
        if (!why.isEmpty()) {
            databaseutils::dbclose(db);
            return why.toUtf8();
        }
    }
    bool ok = false;
    {
        // The transaction is the program's, begun before the authorizer
        // is on; the peer's statement alone runs under it, without
        // yielding (a transaction is open).
        const bool began = db->BeginTransaction();
        if (!began)
            db->clearError();
        {
            PeerGuard guard(db, PeerAccess::Write);
            Timed limit(db, budget, StatementTime::Blocking);
            ok = databaseutils::datasqlexecute(db, line.statement);
        }
        if (began)
            ok = databaseutils::endtransaction(db, ok) && ok;
    }
    const QString error = db->ErrorMessage();
    databaseutils::dbclose(db);
    if (!ok)
        return error.isEmpty() ? QByteArrayLiteral("The statement failed") : error.toUtf8();
    if (counter)
        ++*counter;
    return QByteArrayLiteral("OK");
}

// Whether text begins with word (lower-case ASCII letters), letter case
// ignored as QString::compare ignores it. A beginning in ASCII is compared
// letter by letter; any other goes to the full comparison, whose folding
// of case reaches past ASCII.
bool beginsWith(QStringView text, QLatin1String word)
{
    const QStringView head = text.left(word.size());
    if (head.size() != word.size())
        return false;
    for (QChar c : head)
        if (c.unicode() >= 0x80)
            return head.compare(word, Qt::CaseInsensitive) == 0;
    for (qsizetype i = 0; i < head.size(); ++i) {
        char16_t u = head[i].unicode();
        if (u >= u'A' && u <= u'Z')
            u += u'a' - u'A';
        if (u != char16_t(uchar(word[i].toLatin1())))
            return false;
    }
    return true;
}

} // namespace

QByteArray sqlselect(const ShareLine &line)
{
    if (line.state == ShareLine::Syntax)
        return kShareSyntax;
    if (beginsWith(line.database, QLatin1String("get")))
        return kInvalid + kBrowser;
    const QString database = logicalDatabase(line.database);
    if (database.isEmpty())
        return kInvalid;
    // Known lately as one that cannot be opened: answered at once.
    if (OpenFailures::known(database))
        return {};
    databaseutils::Quiet quiet;
    try {
        if (beginsWith(line.statement, QLatin1String("select")))
            return query(database, line);
        return statement(database, line);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("The IP share could not handle a request on %1.").arg(database);
        return {};
    }
}

IpShareServer::IpShareServer(QObject *parent)
    : Server(QStringLiteral("IP-share server"), QStringLiteral("ipsharepeers"), parent)
{
    Port = 2081;
    // A statement may run ten seconds; the line itself has as long again.
    RequestTime = 20000;
}

QByteArray IpShareServer::busyReply() const { return kBusy; }

int IpShareServer::laterSlots() const
{
    // A local file's queries share one kept connection, so one runs at a
    // time; on a database server each line has a connection of its own.
    if (datastore::dbconn.server == 1 || datastore::dbconn.server == 2)
        return kServerJobs;
    // A query whose connection has closed (its peer left, or its time ran
    // out) still runs on the worker until it sees that it is to stop, and
    // holds the kept connection until then: the next line waits for its
    // end, or it would run here on that same connection beside the worker
    // (the window standing still meanwhile, and the two threads each
    // setting the connection's time limit, so that one statement could
    // run with none). A statement that writes, on a connection of its own,
    // is waited for the same way: the lines are served one after another.
    if (g_job)
        return 0;
    for (const std::shared_ptr<ServerJob> &j : std::as_const(g_serverJobs))
        if (j->server == 0)
            return 0;
    return 1;
}

void IpShareServer::StopListening()
{
    Server::StopListening();
    KeptQueryConnection::instance().drop();
}

Outcome IpShareServer::take(const QByteArray &buffer, bool)
{
    const ShareLine line = parseShareLine(buffer);
    switch (line.state) {
    case ShareLine::NeedMore:
        return Outcome::more();
    case ShareLine::TooLong:
        return Outcome::close();
    case ShareLine::Syntax:
    case ShareLine::Complete:
        break;
    }
    // An empty reply (the database could not be opened) is the end of the
    // stream at once.
    g_mayDefer = true;
    g_deferred = false;
    const QByteArray reply = sqlselect(line);
    g_mayDefer = false;
    if (g_deferred) {
        g_deferred = false;
        g_deferredBy = this;
        return Outcome::later();
    }
    return Outcome::answer(reply);
}

void IpShareServer::abandoned(quint64 ticket, bool peerLeft)
{
    for (const std::shared_ptr<ServerJob> &j : std::as_const(g_serverJobs)) {
        if (j->ticket != ticket)
            continue;
        if (peerLeft)
            j->left = true;
        stopServerJob(j);
    }
    if (g_job && g_job->ticket == ticket) {
        if (peerLeft)
            g_job->left = true;
        g_job->cancel = true;
    }
}

namespace {

void jobDone(const std::shared_ptr<PeerJob> &j)
{
    if (g_job == j)
        g_job.reset();
    KeptQueryConnection &kept = KeptQueryConnection::instance();
    releasePrepared(j->prepared);
    kept.hold(false);
    // A line whose connection ran out of time before its answer is charged
    // the whole time it was given, as if it had run to its limit; one
    // whose peer left is charged what it ran.
    TimeBudget::of(j->peer).spend(j->cancel.load() && !j->left ? qMax(j->spent, j->limitMs) : j->spent);
    // The file has become unusable: the connection kept on it goes, and
    // the line is answered as a failed open is.
    if (j->unusable)
        kept.drop();
    IpShareServer *server = g_deferredBy;
    if (!server)
        return;
    if (j->left || j->cancel.load())
        server->finish(j->ticket, Outcome::close());
    else
        server->finish(j->ticket, Outcome::answer(j->unusable ? QByteArray() : j->reply));
    // What the long query took on either thread goes back now that its
    // answer is handed on.
    j->reply = QByteArray();
    malloc_trim(0);
}

} // namespace

} // namespace net
