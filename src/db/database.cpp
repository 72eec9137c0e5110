#include "db/database.h"
#include "db/mystatements.h"
#include "db/quiet.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringEncoder>
#include <QUuid>

#include <sqlite3.h>
#include <sql.h>
#include <sqlext.h>
#include <dlfcn.h>
#include <algorithm>
#include <limits>
#include <string>

namespace databaseutils {

// A local file's statements that a unit of work runs over and over (an
// import's rows, a booking's writes), prepared on the connection's own
// SQLite handle and run there. QtSql's binding names each placeholder and
// looks the name up again for every value, which for a row of twenty
// values costs more than SQLite's write of the row; here a value is bound
// by its position and the statement is reset for the next run.
class LiteStatements {
public:
    explicit LiteStatements(sqlite3 *db) : m_db(db) {}
    ~LiteStatements()
    {
        for (auto &kept : m_statements)
            sqlite3_finalize(kept.second);
    }
    LiteStatements(const LiteStatements &) = delete;
    LiteStatements &operator=(const LiteStatements &) = delete;

    sqlite3 *db() const { return m_db; }
    sqlite3_stmt *find(const QString &sql)
    {
        // A unit of work hands the same text over and over: the same
        // shared string is the same statement, without hashing the text.
        if (m_last && sql.constData() == m_lastSql.constData() && sql.size() == m_lastSql.size())
            return m_last;
        const auto it = m_statements.find(sql);
        if (it == m_statements.end())
            return nullptr;
        m_lastSql = sql;
        m_last = it->second;
        return m_last;
    }
    // The texts' bytes as UTF-8, the database's own form, each bound in
    // place until the statement has run (SQLite then copies nothing and
    // converts nothing).
    std::string utf8;
    // Keeps a prepared statement; false when the connection already keeps
    // as many as it may (the caller then finalizes it after its run).
    bool keep(const QString &sql, sqlite3_stmt *statement)
    {
        if (m_statements.size() >= kMost)
            return false;
        m_statements.emplace(sql, statement);
        return true;
    }

private:
    static constexpr std::size_t kMost = 48;
    sqlite3 *m_db;
    std::unordered_map<QString, sqlite3_stmt *> m_statements;
    QString m_lastSql;
    sqlite3_stmt *m_last = nullptr;
};

// The selects of a local file's look-ups, prepared on the connection's own
// SQLite handle and kept for their next run: each is handed to one result at
// a time and comes back when that result is closed. QtSql's driver reads the
// names and types of every column at each run of a "select *" and makes a
// value of each column of each row it passes; a look-up reads a few columns
// of one row.
//
// A kept statement keeps its result's columns too: a look-up's "select *"
// of an item or a user has some forty columns, and reading their names and
// types again at every run was most of the look-up's own time. They stand
// while SQLite has not prepared the statement again (a change of the
// table's columns makes it do so at the next step).
struct KeptColumns {
    QSqlRecord columns;
    QStringList names;
    int prepared = 0;     // the statement's count of being prepared again
    ColumnLookup lookup;  // the names asked of it, shared by its runs
};

class LiteSelects {
public:
    struct Kept {
        sqlite3_stmt *statement = nullptr;
        std::shared_ptr<KeptColumns> columns;  // none until a run has read them
    };

    LiteSelects() = default;
    ~LiteSelects()
    {
        for (auto &kept : m_statements)
            sqlite3_finalize(kept.second.statement);
    }
    LiteSelects(const LiteSelects &) = delete;
    LiteSelects &operator=(const LiteSelects &) = delete;

    // The statement of that text, taken out with its columns; none when
    // none is kept.
    Kept take(const QString &sql)
    {
        const auto it = m_statements.find(sql);
        if (it == m_statements.end())
            return {};
        Kept kept = std::move(it->second);
        m_statements.erase(it);
        return kept;
    }
    // Keeps a statement that has been reset; false when it is not kept (as
    // many kept already, or one of that text), and the caller finalizes it.
    bool put(const QString &sql, Kept kept)
    {
        if (m_statements.size() >= kMost || m_statements.count(sql))
            return false;
        m_statements.emplace(sql, std::move(kept));
        return true;
    }

private:
    static constexpr std::size_t kMost = 48;
    std::unordered_map<QString, Kept> m_statements;
};

class LiteRecordSet;

// The open forward-only results of one connection's handle.
class LiteResults {
public:
    void add(LiteRecordSet *rs) { m_open.push_back(rs); }
    void remove(LiteRecordSet *rs) { m_open.erase(std::remove(m_open.begin(), m_open.end(), rs), m_open.end()); }
    void closeAll();

private:
    std::vector<LiteRecordSet *> m_open;
};

// ---- DatabaseField ----

QString DatabaseField::StringValue() const { return textOf(m_value); }

QString DatabaseField::textOf(const QVariant &value)
{
    // Most columns are texts: those are given as they are.
    if (value.typeId() == QMetaType::QString && !value.isNull())
        return *static_cast<const QString *>(value.constData());
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QByteArray) {
        // fromUtf8 drops a leading byte order mark, which is the value's own.
        QByteArrayView bytes(*static_cast<const QByteArray *>(value.constData()));
        QString text;
        while (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF"))) {
            text += QChar(0xFEFF);
            bytes = bytes.sliced(3);
        }
        return text + QString::fromUtf8(bytes);
    }
    return value.toString();
}

namespace {

// A column's number: the value's own conversion when it has one, else the
// number its text reads as.
template <class T>
T numberOf(const DatabaseField &f, T (QVariant::*convert)(bool *) const)
{
    bool ok = false;
    const T v = (f.Value().*convert)(&ok);
    return ok ? v : static_cast<T>(f.StringValue().trimmed().toDouble());
}

} // namespace

int DatabaseField::IntegerValue() const { return numberOf(*this, &QVariant::toInt); }

qint64 DatabaseField::Int64Value() const { return numberOf(*this, &QVariant::toLongLong); }

double DatabaseField::DoubleValue() const { return numberOf(*this, &QVariant::toDouble); }

bool DatabaseField::BooleanValue() const
{
    const QString s = StringValue().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    return s.toDouble() != 0.0;
}

QByteArray DatabaseField::BytesValue() const
{
    if (m_value.typeId() == QMetaType::QByteArray)
        return m_value.toByteArray();
    return StringValue().toUtf8();
}

// ---- Database ----

QString heldRowsText()
{
    return QStringLiteral("Another station was changing the same records and did not let go of them in time: "
                          "nothing was stored. Try again in a moment.");
}

namespace {
// The runs of this thread (OneLockWait): how many are open, and whether
// one of their statements met held rows.
thread_local int oneLockWaitRuns = 0;
thread_local bool oneLockWaitSpent = false;
} // namespace

OneLockWait::OneLockWait()
{
    if (oneLockWaitRuns++ == 0)
        oneLockWaitSpent = false;
}

OneLockWait::~OneLockWait()
{
    if (--oneLockWaitRuns == 0)
        oneLockWaitSpent = false;
}

bool OneLockWait::spent() { return oneLockWaitRuns > 0 && oneLockWaitSpent; }

namespace {
thread_local int heldNotLoggedDepth = 0;
} // namespace

HeldNotLogged::HeldNotLogged() { ++heldNotLoggedDepth; }
HeldNotLogged::~HeldNotLogged() { --heldNotLoggedDepth; }
bool HeldNotLogged::active() { return heldNotLoggedDepth > 0; }

void Database::clearError()
{
    m_error = false;
    m_errorMessage.clear();
    m_errorCode = 0;
    m_heldRows = false;
}

namespace {

// SQLite's own words when a local file cannot take a write ("attempt to
// write a readonly database", "database or disk is full") name neither the
// file nor what the user can do about it, and they reach the boxes of an
// Update, a booking or an import as they stand. Those two refusals are said
// in the program's words, naming the file; the engine's go to the log.
QString liteWriteRefusal(int code, const QString &file)
{
    if (file.isEmpty())
        return {};
    const QFileInfo info(file);
    const QString name = info.fileName();
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("The database file \"%1\" could not be written: the disk it is on is full. "
                              "Free some space on that disk, then try again.")
            .arg(name);
    case SQLITE_READONLY:
        return QStringLiteral("The database file \"%1\" could not be written: the file or its folder \"%2\" "
                              "is read-only. Check the rights on that folder and the file, then try again.")
            .arg(name, QDir::toNativeSeparators(info.absolutePath()));
    default:
        return {};
    }
}

} // namespace

void Database::setError(const QString &message, int code)
{
    m_error = true;
    m_errorCode = code;
    if (serverType() == 0) {
        if (const QString plain = liteWriteRefusal(code, localFile()); !plain.isEmpty()) {
            qWarning().noquote() << "database:" << localFile() << "refused a write:" << message;
            m_heldRows = false;
            m_errorMessage = plain;
            return;
        }
    }
    // 1205: the lock wait ran out (rows, or a table's metadata lock); 1213:
    // a deadlock, this statement's transaction the one rolled back. The
    // server's words ask the person to restart a transaction they never
    // saw; every route that shows this handle's error shows ours instead.
    // A local file another program kept locked past the connection's wait
    // is the same story: SQLite's "database is locked" tells the person
    // neither who held it nor that nothing was stored, and reached the
    // boxes of a delete, an emptying or a handheld batch as it stood.
    const bool fileHeld =
        serverType() == 0 && ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED);
    m_heldRows = fileHeld || (m_mySqlErrors && (code == 1205 || code == 1213));
    if (m_heldRows) {
        if (oneLockWaitRuns > 0)
            oneLockWaitSpent = true;
        // A request that is tried again later learns its statement met
        // rows held on the server (a held local file is noted where the
        // file's wait is skipped).
        if (!fileHeld)
            databaseutils::HeldFilesNotWaited::note();
        // A request that is tried again every few milliseconds while the
        // file is held (a web share form) met the hold at each try, and
        // this line filled the log a hundred times over for one hold: the
        // caller that tries again says it once, when it gives up.
        if (!databaseutils::HeldFilesNotWaited::active() && !HeldNotLogged::active())
            qWarning().noquote() << "database: rows another session held:" << message;
        m_errorMessage = heldRowsText();
    } else {
        m_errorMessage = message;
    }
}

// ---- QtDatabase ----

namespace {
QString errorText(const QSqlError &e)
{
    // The database's own text, without Qt's prefix.
    const QString t = e.databaseText();
    return t.isEmpty() ? e.text() : t;
}

int errorCode(const QSqlError &e)
{
    bool ok = false;
    int c = e.nativeErrorCode().toInt(&ok);
    return ok ? c : (e.type() == QSqlError::NoError ? 0 : -1);
}

// Ends a handle's part in a transaction (the one its caller opened and the
// one a statement opened); true when one was open, which the caller then
// commits or rolls back on the connection.
bool leaveTransaction(bool &inTransaction, bool &pending)
{
    const bool wasOpen = inTransaction || pending;
    inTransaction = pending = false;
    return wasOpen;
}

// A value as it is bound on q's connection. QtSql hands SQLite a text as
// UTF-16, and SQLite takes a U+FEFF at its start for the byte order mark
// and drops it; there it is the value's own first character (a value that
// is not an id keeps it), so such a text is given one more in front.
QVariant boundValue(const QSqlQuery &q, const QVariant &v)
{
    if (v.typeId() != QMetaType::QString || !q.driver() || q.driver()->dbmsType() != QSqlDriver::SQLite)
        return v;
    const QString *text = static_cast<const QString *>(v.constData());
    if (!text->startsWith(QChar(0xFEFF)))
        return v;
    return QString(QChar(0xFEFF)) + *text;
}

} // namespace

// ---- ODBC values ----
//
// QtSql's ODBC driver counts a text value's terminating zero in the length
// it binds. A driver that takes lengths as given (MariaDB's, SQL Server's)
// then stores "U1" as "U1" and a zero: a date of ten characters no longer
// fits its column, and a value typed by hand or read from a file never
// equals one the program stored. On an ODBC connection the program binds
// the values itself, on the statement's own handle, each text exactly as
// long as it is, and QtSql runs the statement with nothing of its own
// bound. The buffers stay with the result, which runs the statement again
// to count or step back.
struct OdbcValues {
    QVariantList values;
    std::vector<QByteArray> data;
    std::vector<SQLLEN> lengths;
};

namespace {

bool onOdbc(const QSqlQuery &q)
{
    const QSqlDriver *driver = q.driver();
    return driver && qstrcmp(driver->metaObject()->className(), "QODBCDriver") == 0;
}

SQLHSTMT odbcStatement(const QSqlQuery &q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (!h.isValid() || h.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<const SQLHANDLE *>(h.constData());
}

// The driver's own words for what went wrong on the statement.
QString odbcDiagnostics(SQLHSTMT st)
{
    QString text;
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1];
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRecA(SQL_HANDLE_STMT, st, i, state, &native, message,
                                                         SQLSMALLINT(sizeof message), &length));
         ++i)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) +
                QString::fromUtf8(reinterpret_cast<const char *>(message), qMin<int>(length, sizeof message - 1));
    return text;
}

// Binds values to the "?" placeholders of q, which is prepared; false with
// the driver's message when one does not bind.
bool bindOdbc(QSqlQuery &q, OdbcValues &odbc, QString &failure)
{
    SQLHSTMT st = odbcStatement(q);
    if (!st) {
        failure = QStringLiteral("The ODBC statement has no handle to bind its values to.");
        return false;
    }
    SQLFreeStmt(st, SQL_RESET_PARAMS);
    const QVariantList &values = odbc.values;
    // Sized once: the driver keeps pointers into both until the last run.
    odbc.data.assign(size_t(values.size()), QByteArray());
    odbc.lengths.assign(size_t(values.size()), 0);
    const bool wide = q.driver()->hasFeature(QSqlDriver::Unicode);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        QByteArray &data = odbc.data[size_t(i)];
        SQLLEN &length = odbc.lengths[size_t(i)];
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = SQL_VARCHAR;
        SQLULEN columnSize = 1;
        auto fixed = [&](const void *p, size_t n, SQLSMALLINT c, SQLSMALLINT t) {
            data = QByteArray(static_cast<const char *>(p), qsizetype(n));
            length = SQLLEN(n);
            cType = c;
            sqlType = t;
            columnSize = 0;
        };
        if (!v.isValid() || v.isNull()) {
            length = SQL_NULL_DATA;
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool: {
                const unsigned char b = v.toBool() ? 1 : 0;
                fixed(&b, sizeof b, SQL_C_BIT, SQL_BIT);
                break;
            }
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::UShort: {
                const SQLINTEGER n = v.toInt();
                fixed(&n, sizeof n, SQL_C_SLONG, SQL_INTEGER);
                break;
            }
            case QMetaType::UInt:
            case QMetaType::LongLong: {
                const SQLBIGINT n = v.toLongLong();
                fixed(&n, sizeof n, SQL_C_SBIGINT, SQL_BIGINT);
                break;
            }
            case QMetaType::ULongLong: {
                const SQLUBIGINT n = v.toULongLong();
                fixed(&n, sizeof n, SQL_C_UBIGINT, SQL_BIGINT);
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float: {
                const SQLDOUBLE d = v.toDouble();
                fixed(&d, sizeof d, SQL_C_DOUBLE, SQL_DOUBLE);
                break;
            }
            case QMetaType::QByteArray:
                data = v.toByteArray();
                length = SQLLEN(data.size());
                cType = SQL_C_BINARY;
                sqlType = data.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
                columnSize = SQLULEN(qMax<qsizetype>(data.size(), 1));
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                const SQL_DATE_STRUCT ds{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
                fixed(&ds, sizeof ds, SQL_C_TYPE_DATE, SQL_TYPE_DATE);
                columnSize = 10;
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime t = v.toDateTime();
                const SQL_TIMESTAMP_STRUCT ts{SQLSMALLINT(t.date().year()), SQLUSMALLINT(t.date().month()),
                                              SQLUSMALLINT(t.date().day()),  SQLUSMALLINT(t.time().hour()),
                                              SQLUSMALLINT(t.time().minute()), SQLUSMALLINT(t.time().second()),
                                              0};
                fixed(&ts, sizeof ts, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP);
                columnSize = 19;
                break;
            }
            default: {
                // A text, and anything else as its text.
                const QString text = v.toString();
                if (wide) {
                    data = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
                    cType = SQL_C_WCHAR;
                    sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                } else {
                    data = text.toUtf8();
                    sqlType = data.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
                }
                length = SQLLEN(data.size());
                columnSize = SQLULEN(qMax<qsizetype>(text.size(), 1));
                break;
            }
            }
        }
        // A null or empty value still needs a buffer the driver may read.
        if (data.isEmpty())
            data = QByteArray(2, '\0');
        const SQLRETURN r = SQLBindParameter(st, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize, 0,
                                             data.data(), SQLLEN(data.size()), &length);
        if (!SQL_SUCCEEDED(r)) {
            failure = odbcDiagnostics(st);
            if (failure.isEmpty())
                failure = QStringLiteral("The ODBC driver did not take value %1 of the statement.").arg(i + 1);
            return false;
        }
    }
    return true;
}

// Binds values to q's placeholders (q prepared) for its next exec(): on an
// ODBC connection by the program into odbc, else by QtSql.
bool bindValues(QSqlQuery &q, const QVariantList &values, std::shared_ptr<OdbcValues> &odbc, QString &failure)
{
    if (!onOdbc(q)) {
        for (const QVariant &v : values)
            q.addBindValue(boundValue(q, v));
        return true;
    }
    odbc = std::make_shared<OdbcValues>();
    odbc->values = values;
    return bindOdbc(q, *odbc, failure);
}

// Runs the statement on q, with its values bound to the "?" placeholders
// when there are any; the values the program bound on an ODBC connection
// into odbc. A value that did not bind leaves its message in failure.
bool runQuery(QSqlQuery &q, const QString &sql, const QVariantList &values, std::shared_ptr<OdbcValues> &odbc,
              QString &failure)
{
    if (values.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    if (!bindValues(q, values, odbc, failure))
        return false;
    return q.exec();
}

bool runQuery(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    std::shared_ptr<OdbcValues> odbc;
    QString failure;
    return runQuery(q, sql, values, odbc, failure);
}

// ---- MariaDB/MySQL text values ----
//
// QtSql's MySQL driver decodes a text value with QString::fromUtf8, which
// takes a leading U+FEFF for a byte order mark and drops it; there it is
// the value's own first character. The driver hides the bytes of a
// prepared statement's row, but not those of a text row: a select is run
// as a server-side prepared statement whose text and values are bound into
// session variables (never spliced into SQL), and executed so that its rows
// come as text. Each text value is then measured against the length of the
// bytes the server sent (the client library's mysql_fetch_lengths for the
// row the driver stands on): the server sends valid UTF-8 only, so three
// bytes more than the decoded text's UTF-8 is exactly the mark dropped.

using FetchLengths = unsigned long *(*)(void *);

FetchLengths fetchLengths()
{
    static const FetchLengths found = [] {
        // The client library is the one the driver plugin has loaded.
        for (const char *name : {"libmariadb.so.3", "libmysqlclient.so.21", "libmariadb.so", "libmysqlclient.so"})
            if (void *lib = dlopen(name, RTLD_LAZY | RTLD_NOLOAD))
                if (void *f = dlsym(lib, "mysql_fetch_lengths"))
                    return reinterpret_cast<FetchLengths>(f);
        qWarning("The MySQL client library's mysql_fetch_lengths was not found: a text value read from the "
                 "server that starts with U+FEFF is read without that character");
        return FetchLengths(nullptr);
    }();
    return found;
}

qsizetype utf8Length(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            n += 4;
            ++i;
        } else
            n += 3;
    }
    return n;
}

// The select's text and values into session variables, and the statement
// prepared from them on the server.
bool prepareOnMySql(QSqlDatabase &db, const QString &sql, const QVariantList &values, QSqlError &error)
{
    QString set = QStringLiteral("SET @hx_sql = ?");
    for (int i = 0; i < values.size(); ++i)
        set += QStringLiteral(", @hx_v%1 = ?").arg(i);
    QSqlQuery q(db);
    QVariantList all{sql};
    all += values;
    if (!runQuery(q, set, all) || !q.exec(QStringLiteral("PREPARE hx_select FROM @hx_sql"))) {
        error = q.lastError();
        return false;
    }
    return true;
}

QString executeOnMySql(int count)
{
    QString run = QStringLiteral("EXECUTE hx_select");
    for (int i = 0; i < count; ++i)
        run += (i ? QStringLiteral(", @hx_v%1") : QStringLiteral(" USING @hx_v%1")).arg(i);
    return run;
}
} // namespace

MyStatements *QtDatabase::myStatements()
{
    if (m_serverType != 1 || !m_db.isOpen() || !m_db.driver())
        return nullptr;
    // The driver's handle of the connection is its MYSQL (Qt's documented
    // way to reach it), named by the typedef or by the struct.
    const QVariant h = m_db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return nullptr;
    void *mysql = *static_cast<void *const *>(h.constData());
    if (!m_my || m_my->connection() != mysql)
        m_my = MyStatements::make(mysql);
    return m_my.get();
}

RecordSetPtr QtDatabase::selectOnMy(MyStatements &my, const QString &sql, const QVariantList &values, bool forward)
{
    clearError();
    QString error;
    int code = 0;
    RecordSetPtr rs = my.select(sql, values, forward, error, code);
    if (!rs) {
        setError(error, code);
        return nullptr;
    }
    // Rows that stopped on their way (the server gone away part way
    // through) are not the result: taken for it, a list or a print showed
    // the first rows as if they were all, without a word.
    if (const QString failure = rs->Failure(); !failure.isEmpty()) {
        rs->Close();
        setError(failure, code);
        return nullptr;
    }
    return rs;
}

bool QtDatabase::executeOnMy(MyStatements &my, const QString &sql, const QVariantList &values)
{
    clearError();
    QString error;
    int code = 0;
    if (my.execute(sql, values, error, code))
        return true;
    setError(error, code);
    return false;
}

RecordSetPtr QtDatabase::selectOnMySql(const QString &sql, const QVariantList &values, bool forward)
{
    clearError();
    QSqlError error;
    if (!prepareOnMySql(m_db, sql, values, error)) {
        keepError(error);
        return nullptr;
    }
    auto q = std::make_unique<QSqlQuery>(m_db);
    q->setForwardOnly(forward);
    const QString run = executeOnMySql(int(values.size()));
    if (!q->exec(run)) {
        keepError(q->lastError());
        return nullptr;
    }
    // Run again (a forward read stepping back), the variables and the
    // statement are set afresh: another select may have used them since.
    return std::make_shared<QtRecordSet>(std::move(q), QtRecordSet::MySqlStatement{m_db, sql, values, run});
}

QtDatabase::QtDatabase(int serverType, const QString &driver)
    : m_serverType(serverType),
      m_connectionName(QStringLiteral("hxdb-") + QUuid::createUuid().toString(QUuid::Id128))
{
    setMySqlErrors(serverType == 1);
    m_db = QSqlDatabase::addDatabase(driver, m_connectionName);
}

QtDatabase::~QtDatabase()
{
    Close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void QtDatabase::keepError(const QSqlError &e) { setError(errorText(e), errorCode(e)); }

void QtDatabase::followLockWait()
{
    if (!m_mySqlErrors || !m_db.isOpen())
        return;
    // A peer's request served on the window's thread does not wait for
    // rows another station holds either: it is tried again later from the
    // event loop (HeldFilesNotWaited), where a wait here held the window
    // still for the session's whole lock wait.
    const bool none = OneLockWait::spent() || databaseutils::HeldFilesNotWaited::active();
    if (none == m_noLockWait)
        return;
    QSqlQuery q(m_db);
    const QString sql = QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, SESSION lock_wait_timeout = %2")
                            .arg(none ? 0 : kRowLockWaitSeconds)
                            .arg(none ? 0 : kTableLockWaitSeconds);
    if (q.exec(sql))
        m_noLockWait = none;
    else
        qWarning().noquote() << "database: the session's lock wait could not be changed:" << q.lastError().text();
}

bool QtDatabase::Connect()
{
    clearError();
    m_my.reset();  // statements of a connection that has gone
    if (m_db.open())
        return true;
    keepError(m_db.lastError());
    return false;
}

bool QtDatabase::isOpen() const { return m_db.isOpen(); }

void QtDatabase::Close()
{
    // The kept statements and the open results read on the handle go
    // before their connection.
    m_kept.reset();
    m_my.reset();
    m_lite.reset();
    if (m_liteResults)
        m_liteResults->closeAll();
    m_liteSelects.reset();
    if (m_db.isOpen()) {
        if (leaveTransaction(m_inTransaction, m_pendingTransaction))
            m_db.rollback();
        m_db.close();
    }
}

RecordSetPtr QtDatabase::SQLSelect(const QString &sql, const QVariantList &values)
{
    followLockWait();
    if (m_serverType == 1) {
        if (MyStatements *my = myStatements())
            return selectOnMy(*my, sql, values, false);
        return selectOnMySql(sql, values, false);
    }
    clearError();
    auto q = std::make_unique<QSqlQuery>(m_db);
    std::shared_ptr<OdbcValues> odbc;
    QString failure;
    if (!runQuery(*q, sql, values, odbc, failure)) {
        keepError(failure.isEmpty() ? q->lastError() : QSqlError(QString(), failure, QSqlError::StatementError));
        return nullptr;
    }
    auto rs = odbc ? std::make_shared<QtRecordSet>(std::move(q), std::move(odbc))
                   : std::make_shared<QtRecordSet>(std::move(q));
    rs->setMomentsAsText(m_momentsAsText);
    return rs;
}

RecordSetPtr QtDatabase::SQLSelectForward(const QString &sql, const QVariantList &values)
{
    followLockWait();
    if (m_serverType == 1) {
        // The rows are read whole as they come, as compact as the driver
        // keeps a text result's.
        if (MyStatements *my = myStatements())
            return selectOnMy(*my, sql, values, true);
        return selectOnMySql(sql, values, true);
    }
    clearError();
    // A local file's rows are read on SQLite itself (see LiteRecordSet);
    // what it leaves (a statement that does not prepare there, a value it
    // does not bind, an error at the first row) QtSql runs and reports.
    if (m_serverType == 0)
        if (RecordSetPtr rs = selectLiteForward(sql, values))
            return rs;
    auto q = std::make_unique<QSqlQuery>(m_db);
    // SQLite's driver otherwise keeps a copy of every row it has passed, so
    // that it can go back: for a list or a print run of a million items
    // most of their memory and a good part of their time.
    q->setForwardOnly(true);
    std::shared_ptr<OdbcValues> odbc;
    QString failure;
    if (!runQuery(*q, sql, values, odbc, failure)) {
        keepError(failure.isEmpty() ? q->lastError() : QSqlError(QString(), failure, QSqlError::StatementError));
        return nullptr;
    }
    auto rs = odbc ? std::make_shared<QtRecordSet>(std::move(q), std::move(odbc))
                   : std::make_shared<QtRecordSet>(std::move(q));
    rs->setMomentsAsText(m_momentsAsText);
    return rs;
}

bool QtDatabase::SQLExecute(const QString &sql, const QVariantList &values)
{
    followLockWait();
    // On MariaDB a statement with values is prepared once and kept: its
    // next runs are one round trip each.
    if (m_serverType == 1 && !values.isEmpty())
        if (MyStatements *my = myStatements())
            return executeOnMy(*my, sql, values);
    clearError();
    QSqlQuery q(m_db);
    std::shared_ptr<OdbcValues> odbc;
    QString failure;
    const bool ok = runQuery(q, sql, values, odbc, failure);
    if (!ok)
        keepError(failure.isEmpty() ? q.lastError() : QSqlError(QString(), failure, QSqlError::StatementError));
    return ok;
}

// ---- Kept statements ----

std::unique_ptr<QSqlQuery> KeptStatements::take(const QString &sql)
{
    const auto it = m_queries.find(sql);
    if (it == m_queries.end())
        return nullptr;
    std::unique_ptr<QSqlQuery> q = std::move(it->second);
    m_queries.erase(it);
    return q;
}

void KeptStatements::put(const QString &sql, std::unique_ptr<QSqlQuery> query)
{
    if (m_queries.size() >= kMost || m_queries.count(sql))
        return;
    m_queries.emplace(sql, std::move(query));
}

KeptStatements::~KeptStatements() = default;

std::unique_ptr<QSqlQuery> QtDatabase::runKept(const QString &sql, const QVariantList &values)
{
    clearError();
    if (!m_kept)
        m_kept = std::make_shared<KeptStatements>();
    std::unique_ptr<QSqlQuery> q = m_kept->take(sql);
    if (!q) {
        q = std::make_unique<QSqlQuery>(m_db);
        // The kept statements are look-ups read forward, a row or a few: a
        // scrollable result has the driver set up room for 128 rows of every
        // column at each run (a "SELECT *" of the items, some 6,000 values),
        // more than the look-up itself. The result set still steps back by
        // running the statement again.
        q->setForwardOnly(true);
        if (!q->prepare(sql)) {
            keepError(q->lastError());
            return nullptr;
        }
    }
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, boundValue(*q, values.at(i)));
    if (!q->exec()) {
        // Not kept: the next run prepares it afresh.
        keepError(q->lastError());
        return nullptr;
    }
    return q;
}

RecordSetPtr QtDatabase::SQLSelectKept(const QString &sql, const QVariantList &values)
{
    // MariaDB keeps every select's statement itself (myStatements); the
    // other servers run them plain.
    if (m_serverType != 0)
        return SQLSelect(sql, values);
    // A local file's look-ups run on SQLite itself (see LiteSelects); what
    // it leaves (a statement that does not prepare there, a value it does
    // not bind, an error at the first row) QtSql runs and reports.
    clearError();
    if (RecordSetPtr rs = selectLiteKept(sql, values))
        return rs;
    std::unique_ptr<QSqlQuery> q = runKept(sql, values);
    if (!q)
        return nullptr;
    return std::make_shared<QtRecordSet>(std::move(q), m_kept, sql);
}

namespace {

// The value types bound as QtSql's SQLite driver binds them (a null text
// or byte array is NULL, as there); false for any other type, which the
// caller leaves to QtSql.
bool liteBindable(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Binds value i (from 1); a text's UTF-8 bytes are at utf8 + *offset,
// where the next text's go after them.
int liteBind(sqlite3_stmt *s, int i, const QVariant &v, char *utf8, std::size_t &offset)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(s, i);
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString *text = static_cast<const QString *>(v.constData());
        if (text->isNull())
            return sqlite3_bind_null(s, i);
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        char *const start = utf8 + offset;
        char *const end = encoder.appendToBuffer(start, *text);
        offset += static_cast<std::size_t>(end - start);
        return sqlite3_bind_text(s, i, start, static_cast<int>(end - start), SQLITE_STATIC);
    }
    case QMetaType::QByteArray: {
        const QByteArray *bytes = static_cast<const QByteArray *>(v.constData());
        if (bytes->isNull())
            return sqlite3_bind_null(s, i);
        return sqlite3_bind_blob(s, i, bytes->constData(), static_cast<int>(bytes->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(s, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(s, i, v.toDouble());
    default:
        return sqlite3_bind_int64(s, i, v.toLongLong());
    }
}

QString liteMessage(sqlite3 *db) { return QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(db))); }

} // namespace

bool QtDatabase::runLiteKept(const QString &sql, const QVariantList &values, bool &handled)
{
    handled = false;
    if (m_serverType != 0 || !m_db.isOpen() || !m_db.driver())
        return false;
    for (const QVariant &v : values)
        if (!liteBindable(v))
            return false;
    if (!m_lite) {
        const QVariant handle = m_db.driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return false;
        sqlite3 *lite = *static_cast<sqlite3 *const *>(handle.constData());
        if (!lite)
            return false;
        m_lite = std::make_unique<LiteStatements>(lite);
    }
    sqlite3 *lite = m_lite->db();
    sqlite3_stmt *s = m_lite->find(sql);
    bool kept = s != nullptr;
    clearError();
    if (!s) {
        const void *tail = nullptr;
        const int rc = sqlite3_prepare16_v2(lite, sql.utf16(), static_cast<int>(sql.size() * sizeof(QChar)), &s, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            handled = true;
            setError(liteMessage(lite), sqlite3_extended_errcode(lite));
            return false;
        }
        // More than one statement (or none): QtSql refuses it with its own words.
        const QStringView rest(static_cast<const QChar *>(tail),
                               sql.constData() + sql.size() - static_cast<const QChar *>(tail));
        if (!s || !rest.trimmed().isEmpty()) {
            sqlite3_finalize(s);
            return false;
        }
        kept = m_lite->keep(sql, s);
    }
    handled = true;
    bool ok = true;
    if (sqlite3_bind_parameter_count(s) != values.size()) {
        // QtSql's own refusal, without a code of the database's.
        setError(QStringLiteral("Parameter count mismatch"), -1);
        ok = false;
    } else {
        // Room for every text at three bytes per UTF-16 unit, made before
        // any is bound so that the bytes stay where they are bound.
        std::size_t room = 0;
        for (const QVariant &v : values)
            if (v.typeId() == QMetaType::QString)
                room += 3 * static_cast<std::size_t>(static_cast<const QString *>(v.constData())->size());
        if (m_lite->utf8.size() < room)
            m_lite->utf8.resize(room);
        std::size_t offset = 0;
        int rc = SQLITE_OK;
        for (int i = 0; i < values.size() && rc == SQLITE_OK; ++i)
            rc = liteBind(s, i + 1, values.at(i), m_lite->utf8.data(), offset);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            setError(liteMessage(lite), sqlite3_extended_errcode(lite));
            ok = false;
        }
    }
    // The values are the caller's: nothing of them stays bound.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (!kept)
        sqlite3_finalize(s);
    return ok;
}

bool QtDatabase::SQLExecuteKept(const QString &sql, const QVariantList &values)
{
    followLockWait();
    if (m_serverType != 0 && m_serverType != 1)
        return SQLExecute(sql, values);
    if (m_serverType == 1)
        if (MyStatements *my = myStatements())
            return executeOnMy(*my, sql, values);
    bool handled = false;
    const bool ok = runLiteKept(sql, values, handled);
    if (handled)
        return ok;
    std::unique_ptr<QSqlQuery> q = runKept(sql, values);
    if (!q)
        return false;
    q->finish();
    m_kept->put(sql, std::move(q));
    return true;
}

// ---- Forward-only results on a local file's own handle ----

namespace {

// The type QtSql's SQLite driver gives a column of that declared type.
int declaredColumnType(const QString &declared)
{
    const QString t = declared.toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int"))
        return QMetaType::Int;
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real") ||
        t.startsWith(QLatin1String("numeric")))
        return QMetaType::Double;
    if (t == QLatin1String("blob"))
        return QMetaType::QByteArray;
    if (t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return QMetaType::Bool;
    return QMetaType::QString;
}

// The UTF-8 bytes of a statement's texts, bound in place: room for each at
// three bytes per UTF-16 unit, made once so that the bytes stay where they
// are bound for as long as the statement runs.
std::unique_ptr<char[]> textRoom(const QVariantList &values)
{
    std::size_t room = 1;
    for (const QVariant &v : values)
        if (v.typeId() == QMetaType::QString)
            room += 3 * static_cast<std::size_t>(static_cast<const QString *>(v.constData())->size());
    return std::make_unique<char[]>(room);
}

} // namespace

// A forward-only result read on SQLite itself. QtSql's driver makes every
// column of every row a QVariant, its texts converted to UTF-16 by SQLite
// first; a list or a print run reads a few columns of each row, so here a
// column is read only when it is asked for, from SQLite's own UTF-8 bytes.
// Its values are those QtSql gives (a whole number as a 64-bit integer, a
// NULL as a null text, a blob as bytes), and it moves as a forward-only
// QtRecordSet does: stepping back runs the statement again.
class LiteRecordSet final : public RecordSet {
public:
    // keptIn: where the statement goes back when the result is closed
    // (none: it is finalized then).
    LiteRecordSet(sqlite3_stmt *s, const QVariantList &values, const std::shared_ptr<LiteResults> &home,
                  const QString &sql, const std::shared_ptr<LiteSelects> &keptIn = {},
                  std::shared_ptr<KeptColumns> keptColumns = {})
        : m_stmt(s), m_values(values), m_texts(textRoom(values)), m_home(home), m_sql(sql), m_keptIn(keptIn),
          m_kept(std::move(keptColumns))
    {
        home->add(this);
    }
    ~LiteRecordSet() override { Close(); }
    LiteRecordSet(const LiteRecordSet &) = delete;
    LiteRecordSet &operator=(const LiteRecordSet &) = delete;

    // Binds the values (its own copies, whose bytes stay while it runs) and
    // steps to the first row before the result is handed out; false when a
    // value does not bind or with the statement's error (the caller then
    // leaves it to QtSql, which says it in its own words).
    bool start()
    {
        std::size_t offset = 0;
        for (int i = 0; i < m_values.size(); ++i)
            if (liteBind(m_stmt, i + 1, m_values.at(i), m_texts.get(), offset) != SQLITE_OK)
                return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            m_onRow = true;
            m_row = 0;
        } else {
            sqlite3_reset(m_stmt);
            if (rc != SQLITE_DONE)
                return false;
            m_row = -2;  // empty: before the first and past the last at once
        }
        readColumns();
        return true;
    }

private:
    // The columns' names and types as QtSql reads them: the declared type,
    // else the first row's value's.
    void readColumns()
    {
        sqlite3_stmt *s = m_stmt;
        const int n = sqlite3_column_count(s);
        const int prepared = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (m_kept && m_kept->prepared == prepared && m_kept->columns.count() == n) {
            m_columns = m_kept->columns;
            m_names = m_kept->names;
            m_columnCount = n;
            return;
        }
        m_kept.reset();
        // Kept only when every column has its declared type: another one
        // takes its type from each run's first row.
        bool keepable = bool(m_keptIn.lock());
        for (int i = 0; i < n; ++i) {
            const auto text16 = [](const void *t) {
                return t ? QString(static_cast<const QChar *>(t)) : QString();
            };
            const QString name = text16(sqlite3_column_name16(s, i)).remove(QLatin1Char('"'));
            const QString table = text16(sqlite3_column_table_name16(s, i)).remove(QLatin1Char('"'));
            const QString declared = text16(sqlite3_column_decltype16(s, i));
            int type = QMetaType::UnknownType;
            if (!declared.isEmpty()) {
                type = declaredColumnType(declared);
            } else {
                keepable = false;
                if (m_onRow) {
                    switch (sqlite3_column_type(s, i)) {
                    case SQLITE_INTEGER: type = QMetaType::Int; break;
                    case SQLITE_FLOAT: type = QMetaType::Double; break;
                    case SQLITE_BLOB: type = QMetaType::QByteArray; break;
                    case SQLITE_TEXT: type = QMetaType::QString; break;
                    default: break;
                    }
                }
            }
            m_columns.append(QSqlField(name, QMetaType(type), table));
            m_names << name;
        }
        m_columnCount = n;
        if (keepable)
            m_kept = std::make_shared<KeptColumns>(KeptColumns{m_columns, m_names, prepared, {}});
    }

public:
    bool atEOF() const override { return !m_stmt || m_row == -2 || (m_row >= 0 && !m_onRow); }
    bool atBOF() const override { return !m_stmt || m_row == -1 || m_row == -2; }
    void MoveNext() override
    {
        if (!m_stmt || m_row == -2)
            return;
        if (m_row == -1) {
            MoveFirst();
            return;
        }
        if (!m_onRow)
            return;  // already past the last row
        if (step()) {
            ++m_row;
        } else {
            // Walked off the last row: the rows are counted now.
            if (m_count < 0)
                m_count = m_row + 1;
            m_row = m_count;
        }
    }
    void MovePrevious() override
    {
        if (!m_stmt || m_row < 0)
            return;
        rerunTo(m_onRow ? m_row - 1 : RecordCount() - 1);
    }
    void MoveFirst() override
    {
        if (!m_stmt || m_row == -2)
            return;
        if (m_row == -1 && !m_onRow && step())
            m_row = 0;
        else if (m_row != 0 || !m_onRow)
            rerunTo(0);
    }
    void MoveLast() override
    {
        if (!m_stmt || m_row == -2)
            return;
        const int last = RecordCount() - 1;
        if (last >= 0 && (m_row != last || !m_onRow))
            rerunTo(last);
    }
    FieldPtr Field(const QString &name) const override
    {
        if (!m_stmt || !m_onRow)
            return nullptr;
        const int i = columnOf(name);
        if (i < 0)
            return nullptr;
        return std::make_shared<DatabaseField>(m_names.at(i), value(i));
    }
    FieldPtr IdxField(int index) const override
    {
        if (!m_stmt || !m_onRow || index < 1 || index > m_columns.count())
            return nullptr;
        return std::make_shared<DatabaseField>(m_names.at(index - 1), value(index - 1));
    }
    bool FieldValue(QStringView name, QVariant &v) const override
    {
        if (!m_stmt || !m_onRow)
            return false;
        const int i = columnOf(name);
        if (i < 0 || m_names.at(i).isEmpty())
            return false;
        v = value(i);
        return true;
    }
    int ColumnOf(QStringView name) const override
    {
        if (!m_stmt)
            return -1;
        const int i = columnOf(name);
        return i < 0 || m_names.at(i).isEmpty() ? 0 : i + 1;
    }
    bool ValueAt(int column, QVariant &v) const override
    {
        if (!m_stmt || m_row < 0 || !m_onRow || column < 1 || column > m_columnCount)
            return false;
        v = value(column - 1);
        return true;
    }
    bool TextAt(int column, QString &text) const override
    {
        if (!m_stmt || m_row < 0 || !m_onRow || column < 1 || column > m_columnCount)
            return false;
        sqlite3_value *v = sqlite3_column_value(m_stmt, column - 1);
        switch (sqlite3_value_type(v)) {
        case SQLITE_TEXT: {
            // Made in place, as most texts hold no leading byte order mark:
            // a cell of a list is read here, for every record.
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(v));
            const int size = sqlite3_value_bytes(v);
            if (startsWithMark(bytes, size))
                text = utf8Text(v);
            else
                text = QString::fromUtf8(bytes, size);
            break;
        }
        case SQLITE_NULL:
            text = QString();
            break;
        default:
            text = DatabaseField::textOf(value(column - 1));
            break;
        }
        return true;
    }
    int FieldCount() const override { return m_stmt ? m_columns.count() : 0; }
    QString FieldName(int index) const override
    {
        if (!m_stmt || index < 1 || index > m_names.size())
            return {};
        return m_names.at(index - 1);
    }
    int RecordCount() const override
    {
        if (!m_stmt || m_row == -2)
            return 0;
        if (m_count >= 0)
            return m_count;
        if (countBySelect() || countByRun())
            return m_count;
        return -1;
    }
    int ColumnType(int index) const override
    {
        if (!m_stmt || index < 1 || index > m_columns.count())
            return 0;
        return m_columns.field(index - 1).metaType().id();
    }
    QString ColumnTable(int index) const override
    {
        if (!m_stmt || index < 1 || index > m_columns.count())
            return {};
        return m_columns.field(index - 1).tableName();
    }
    QString Failure() const override { return m_failure; }
    bool ForwardOnly() const override { return true; }
    void Close() override
    {
        if (!m_stmt)
            return;
        // A kept statement goes back reset, nothing of this result's values
        // left bound (their bytes go with the result).
        const std::shared_ptr<LiteSelects> pool = m_keptIn.lock();
        if (pool) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
        if (!pool || !pool->put(m_sql, {m_stmt, std::move(m_kept)}))
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_onRow = false;
        if (const std::shared_ptr<LiteResults> home = m_home.lock())
            home->remove(this);
    }

private:
    // The column's value of the current row, as QtSql's driver makes it.
    // It is read through the column's own value object: each sqlite3_column_
    // call takes and leaves the connection's lock, three times a cell, and
    // a connection is used by one thread at a time.
    QVariant value(int i) const
    {
        sqlite3_value *v = sqlite3_column_value(m_stmt, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(v));
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB: {
            const auto *bytes = static_cast<const char *>(sqlite3_value_blob(v));
            return QVariant(QByteArray(bytes, sqlite3_value_bytes(v)));
        }
        default:
            return QVariant(utf8Text(v));
        }
    }

    // UTF-8 bytes that open with a byte order mark.
    static bool startsWithMark(const char *t, qsizetype n)
    {
        return n >= 3 && uchar(t[0]) == 0xEF && uchar(t[1]) == 0xBB && uchar(t[2]) == 0xBF;
    }
    // A text value as QtSql gives it (SQLite converts it to UTF-16 there).
    static QString utf8Text(sqlite3_value *v)
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const int size = sqlite3_value_bytes(v);
        if (!startsWithMark(text, size))
            return QString::fromUtf8(text, size);
        // fromUtf8 drops a leading byte order mark, which is the text's own
        // first character here.
        QByteArrayView bytes(text, size);
        QString marks;
        while (startsWithMark(bytes.data(), bytes.size())) {
            marks += QChar(0xFEFF);
            bytes = bytes.sliced(3);
        }
        return marks + QString::fromUtf8(bytes);
    }

    // One step; false past the last row or on an error, which is kept (the
    // rows so far are then not the whole result).
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            m_onRow = true;
            return true;
        }
        m_onRow = false;
        // Reset at once, as QtSql does: the statement holds no read of the
        // file past its last row.
        sqlite3_reset(m_stmt);
        if (rc != SQLITE_DONE)
            m_failure = liteText(sqlite3_db_handle(m_stmt));
        return false;
    }

    // Runs again in place, with the values still bound, and reads forward
    // to that row (-1: before the first).
    void rerunTo(int row)
    {
        sqlite3_reset(m_stmt);
        m_onRow = false;
        m_row = -1;
        while (m_row < row && step())
            ++m_row;
        if (m_row < row) {
            // Fewer rows than before: past the last.
            if (m_count < 0)
                m_count = m_row + 1;
            m_row = m_count;
        }
    }

    // The rows counted by SQLite: the same statement, with the same values,
    // inside a count.
    bool countBySelect() const
    {
        QString sql = m_sql.trimmed();
        while (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        if (sql.isEmpty() || sql.left(6).compare(QLatin1String("select"), Qt::CaseInsensitive) != 0)
            return false;
        const QString counted = QStringLiteral("SELECT count(*) FROM (") + sql + QStringLiteral("\n) AS hx_counted");
        sqlite3_stmt *s = prepareBound(counted);
        if (!s)
            return false;
        const bool ok = sqlite3_step(s) == SQLITE_ROW;
        const qint64 n = ok ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        if (!ok || n < 0 || n > std::numeric_limits<int>::max())
            return false;
        m_count = int(n);
        return true;
    }
    // Where the statement cannot stand inside a count, it runs once more
    // beside this one and is read through.
    bool countByRun() const
    {
        sqlite3_stmt *s = prepareBound(m_sql);
        if (!s)
            return false;
        int n = 0;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            ++n;
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE)
            return false;
        m_count = n;
        return true;
    }
    // Another statement on the same handle with this one's values bound;
    // none when it does not prepare.
    sqlite3_stmt *prepareBound(const QString &sql) const
    {
        sqlite3 *db = sqlite3_db_handle(m_stmt);
        sqlite3_stmt *s = nullptr;
        const void *tail = nullptr;
        if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(QChar)), &s, &tail) != SQLITE_OK || !s ||
            sqlite3_bind_parameter_count(s) != m_values.size()) {
            sqlite3_finalize(s);
            return nullptr;
        }
        // The texts' bytes are copied: the room of the result's own values
        // is in use by its statement.
        for (int i = 0; i < m_values.size(); ++i) {
            const QVariant &v = m_values.at(i);
            int rc;
            if (v.typeId() == QMetaType::QString && !v.isNull()) {
                const QByteArray utf8 = static_cast<const QString *>(v.constData())->toUtf8();
                rc = sqlite3_bind_text(s, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            } else {
                std::size_t none = 0;
                rc = liteBind(s, i + 1, v, nullptr, none);
            }
            if (rc != SQLITE_OK) {
                sqlite3_finalize(s);
                return nullptr;
            }
        }
        return s;
    }

    int columnOf(QStringView name) const
    {
        return (m_kept ? m_kept->lookup : m_lookup).columnOf(m_columns, m_names, name);
    }

    static QString liteText(sqlite3 *db)
    {
        return QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(db)));
    }

    sqlite3_stmt *m_stmt;
    QVariantList m_values;              // bound in place: their bytes stay while the statement runs
    std::unique_ptr<char[]> m_texts;    // the texts' UTF-8 bytes, bound in place
    std::weak_ptr<LiteResults> m_home;
    QString m_sql;
    std::weak_ptr<LiteSelects> m_keptIn;
    std::shared_ptr<KeptColumns> m_kept;  // the columns kept with the statement, when they are
    QSqlRecord m_columns;
    // Their number, as m_columns gives it: the reads of every cell check a
    // place against it without a call into QtSql.
    int m_columnCount = 0;
    QStringList m_names;       // their names, as m_columns gives them
    int m_row = 0;             // current row; -1 before the first, m_count past the last, -2 empty
    bool m_onRow = false;      // the statement stands on a row
    mutable int m_count = -1;  // counted on first request
    QString m_failure;
    ColumnLookup m_lookup;
};

void LiteResults::closeAll()
{
    // Each one's Close removes it from the list.
    while (!m_open.empty())
        m_open.back()->Close();
}

sqlite3 *QtDatabase::liteHandle(const QVariantList &values)
{
    if (m_serverType != 0 || !m_db.isOpen() || !m_db.driver())
        return nullptr;
    for (const QVariant &v : values)
        if (!liteBindable(v))
            return nullptr;
    const QVariant handle = m_db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

namespace {

// One whole statement prepared on the file; none (nothing left to free)
// when it does not prepare or more text follows it.
sqlite3_stmt *prepareWhole(sqlite3 *lite, const QString &sql)
{
    sqlite3_stmt *s = nullptr;
    const void *tail = nullptr;
    if (sqlite3_prepare16_v2(lite, sql.utf16(), static_cast<int>(sql.size() * sizeof(QChar)), &s, &tail) != SQLITE_OK ||
        !s) {
        sqlite3_finalize(s);
        return nullptr;
    }
    const QStringView rest(static_cast<const QChar *>(tail),
                           sql.constData() + sql.size() - static_cast<const QChar *>(tail));
    if (!rest.trimmed().isEmpty()) {
        sqlite3_finalize(s);
        return nullptr;
    }
    return s;
}

} // namespace

RecordSetPtr QtDatabase::selectLiteForward(const QString &sql, const QVariantList &values)
{
    sqlite3 *lite = liteHandle(values);
    if (!lite)
        return nullptr;
    sqlite3_stmt *s = prepareWhole(lite, sql);
    if (!s)
        return nullptr;
    if (sqlite3_bind_parameter_count(s) != values.size()) {
        sqlite3_finalize(s);
        return nullptr;
    }
    if (!m_liteResults)
        m_liteResults = std::make_shared<LiteResults>();
    auto rs = std::make_shared<LiteRecordSet>(s, values, m_liteResults, sql);
    if (!rs->start())
        return nullptr;  // its statement goes with it
    return rs;
}

RecordSetPtr QtDatabase::selectLiteKept(const QString &sql, const QVariantList &values)
{
    sqlite3 *lite = liteHandle(values);
    if (!lite)
        return nullptr;
    if (!m_liteSelects)
        m_liteSelects = std::make_shared<LiteSelects>();
    LiteSelects::Kept kept = m_liteSelects->take(sql);
    sqlite3_stmt *s = kept.statement;
    if (!s) {
        s = prepareWhole(lite, sql);
        if (!s)
            return nullptr;
        // Only a statement that reads rows: another one QtSql runs.
        if (sqlite3_column_count(s) == 0 || !sqlite3_stmt_readonly(s)) {
            sqlite3_finalize(s);
            return nullptr;
        }
    }
    if (sqlite3_bind_parameter_count(s) != values.size()) {
        if (!m_liteSelects->put(sql, {s, std::move(kept.columns)}))
            sqlite3_finalize(s);
        return nullptr;
    }
    if (!m_liteResults)
        m_liteResults = std::make_shared<LiteResults>();
    auto rs = std::make_shared<LiteRecordSet>(s, values, m_liteResults, sql, m_liteSelects, std::move(kept.columns));
    if (!rs->start())
        return nullptr;  // its statement goes back with it
    return rs;
}

bool QtDatabase::BeginTransaction()
{
    clearError();
    if (m_inTransaction)
        return true;
    if (m_db.driver() && m_db.driver()->hasFeature(QSqlDriver::Transactions)) {
        if (!m_db.transaction()) {
            keepError(m_db.lastError());
            return false;
        }
    }
    m_inTransaction = true;
    return true;
}

bool QtDatabase::Commit()
{
    if (!leaveTransaction(m_inTransaction, m_pendingTransaction))
        return true;
    if (!m_db.commit()) {
        const QSqlError e = m_db.lastError();
        // The SQLite driver's refused commit carries no code of the
        // library's: the connection's own last code tells a file another
        // program holds (a reader at another station) from other refusals.
        if (sqlite3 *lite = liteHandle({}); lite && e.nativeErrorCode().isEmpty())
            setError(errorText(e), sqlite3_extended_errcode(lite));
        else
            keepError(e);
        m_db.rollback();
        return false;
    }
    return true;
}

bool QtDatabase::Rollback()
{
    if (!leaveTransaction(m_inTransaction, m_pendingTransaction))
        return true;
    return m_db.rollback();
}

// ---- QtRecordSet ----

QtRecordSet::QtRecordSet(std::unique_ptr<QSqlQuery> query) : m_query(std::move(query))
{
    m_forward = m_query->isForwardOnly();
    // The column names are read once; values are read by position.
    m_columns = m_query->record();
    // A name ends at its first NUL: the SQLite ODBC driver gives the length
    // of a name outside ASCII in bytes, so the driver's copy runs past it.
    for (int i = 0; i < m_columns.count(); ++i)
        if (const qsizetype nul = m_columns.fieldName(i).indexOf(QChar(0)); nul >= 0) {
            QSqlField f = m_columns.field(i);
            f.setName(f.name().left(nul));
            m_columns.replace(i, f);
        }
    for (int i = 0; i < m_columns.count(); ++i)
        m_names << m_columns.fieldName(i);
    if (m_query->isSelect() && m_query->first())
        m_row = 0;
    else
        m_row = -2;  // empty: before the first and past the last at once
}

QtRecordSet::QtRecordSet(std::unique_ptr<QSqlQuery> query, std::weak_ptr<KeptStatements> home, const QString &sql)
    : QtRecordSet(std::move(query))
{
    m_home = std::move(home);
    m_sql = sql;
}

QtRecordSet::QtRecordSet(std::unique_ptr<QSqlQuery> query, std::shared_ptr<OdbcValues> odbc)
    : QtRecordSet(std::move(query))
{
    m_odbc = std::move(odbc);
}

QtRecordSet::QtRecordSet(std::unique_ptr<QSqlQuery> query, MySqlStatement statement)
    : QtRecordSet(std::move(query))
{
    m_again = std::move(statement);
    takeMyResult();
}

void QtRecordSet::takeMyResult()
{
    // The driver's handle of a text result is its MYSQL_RES (Qt's own
    // documented way to reach it), named by the typedef or by the struct.
    m_myResult = nullptr;
    const QVariant h = m_query->result() ? m_query->result()->handle() : QVariant();
    if (h.isValid() && (qstrcmp(h.typeName(), "MYSQL_RES*") == 0 || qstrcmp(h.typeName(), "st_mysql_res*") == 0))
        m_myResult = *static_cast<void *const *>(h.constData());
}

QVariant QtRecordSet::valueOf(int i) const
{
    QVariant v = m_query->value(i);
    // Moments and times as the database writes them (ODBC's timestamp and
    // time columns): a blank between date and time, not Qt's "T", and
    // milliseconds only when there are some.
    if (m_momentsAsText && !v.isNull() && v.typeId() == QMetaType::QDateTime) {
        const QDateTime at = v.toDateTime();
        return at.toString(at.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (m_momentsAsText && !v.isNull() && v.typeId() == QMetaType::QTime) {
        const QTime at = v.toTime();
        return at.toString(at.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    if (!m_myResult || v.typeId() != QMetaType::QString || v.isNull())
        return v;
    const FetchLengths lengths = fetchLengths();
    const unsigned long *sent = lengths ? lengths(m_myResult) : nullptr;
    if (!sent)
        return v;
    const QString text = v.toString();
    if (qsizetype(sent[i]) == utf8Length(text) + 3)
        return QVariant(QString(QChar(0xFEFF)) + text);
    return v;
}

QtRecordSet::~QtRecordSet()
{
    // A kept statement goes back to its connection; any other goes with
    // the result set, as does a kept one whose connection has ended.
    if (!m_home.expired())
        Close();
}

QString QtRecordSet::Failure() const
{
    if (!m_query)
        return {};
    const QSqlError e = m_query->lastError();
    if (e.type() == QSqlError::NoError)
        return {};
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

bool QtRecordSet::atEOF() const
{
    if (!m_query)
        return true;
    return m_row == -2 || (m_row >= 0 && !m_query->isValid());
}

bool QtRecordSet::atBOF() const
{
    if (!m_query)
        return true;
    return m_row == -1 || m_row == -2;
}

void QtRecordSet::MoveNext()
{
    if (!m_query || m_row == -2)
        return;
    if (m_row == -1) {
        MoveFirst();
        return;
    }
    if (!m_query->isValid())
        return;  // already past the last row
    if (m_query->next()) {
        ++m_row;
    } else {
        // Walked off the last row: the rows are counted now, without asking
        // the server again.
        if (m_count < 0)
            m_count = m_row + 1;
        m_row = m_count;  // past the last row; isValid() is false now
    }
}

void QtRecordSet::MovePrevious()
{
    if (!m_query || m_row < 0)
        return;
    if (m_forward) {
        rerunTo(m_query->isValid() ? m_row - 1 : RecordCount() - 1);
        return;
    }
    if (!m_query->isValid()) {
        if (m_query->last())
            m_row = m_query->at();
        return;
    }
    if (m_query->previous())
        --m_row;
    else
        m_row = -1;
}

void QtRecordSet::MoveFirst()
{
    if (!m_query || m_row == -2)
        return;
    if (m_forward) {
        if (m_query->at() == QSql::BeforeFirstRow && m_query->next())
            m_row = 0;
        else if (m_row != 0 || !m_query->isValid())
            rerunTo(0);
        return;
    }
    if (m_query->first())
        m_row = 0;
}

void QtRecordSet::MoveLast()
{
    if (!m_query || m_row == -2)
        return;
    if (m_forward) {
        const int last = RecordCount() - 1;
        if (last >= 0 && (m_row != last || !m_query->isValid()))
            rerunTo(last);
        return;
    }
    if (m_query->last())
        m_row = m_query->at();
}

FieldPtr QtRecordSet::Field(const QString &name) const
{
    if (!m_query || !m_query->isValid())
        return nullptr;
    const int i = columnOf(name);
    if (i < 0)
        return nullptr;
    return std::make_shared<DatabaseField>(m_names.at(i), valueOf(i));
}

bool QtRecordSet::FieldValue(QStringView name, QVariant &value) const
{
    if (!m_query || !m_query->isValid())
        return false;
    const int i = columnOf(name);
    if (i < 0 || m_names.at(i).isEmpty())
        return false;
    value = valueOf(i);
    return true;
}

int QtRecordSet::ColumnOf(QStringView name) const
{
    if (!m_query)
        return -1;
    const int i = columnOf(name);
    return i < 0 || m_names.at(i).isEmpty() ? 0 : i + 1;
}

bool QtRecordSet::ValueAt(int column, QVariant &value) const
{
    // On a row: not before the first (m_row -1, -2) nor past the last.
    if (!m_query || m_row < 0 || column < 1 || column > m_names.size() || !m_query->isValid())
        return false;
    value = valueOf(column - 1);
    return true;
}

namespace {

// QString's comparison ignoring letter case, which folds each character
// through the Unicode tables (some hundreds of instructions a name): names
// of different lengths differ, and ASCII names are compared here.
bool sameNameIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= 128 || y >= 128)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

int ColumnLookup::columnOf(const QSqlRecord &columns, const QStringList &names, QStringView name) const
{
    const std::size_t n = m_asked.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t at = (m_next + k) % n;
        if (m_asked[at].first == name) {
            m_next = at + 1;
            return m_asked[at].second;
        }
    }
    const QString asked = name.toString();
    int column = -1;
    if (asked.contains(QLatin1Char('.'))) {
        // "table.column" may name a column by its table too: the record's
        // own rules.
        column = columns.indexOf(asked);
    } else {
        // The first column of that name, letter case ignored, as the
        // record's search finds it.
        for (qsizetype i = 0; i < names.size(); ++i)
            if (sameNameIgnoringCase(asked, names.at(i))) {
                column = int(i);
                break;
            }
    }
    if (m_asked.size() < 64)
        m_asked.emplace_back(asked, column);
    return column;
}

int QtRecordSet::columnOf(QStringView name) const { return m_lookup.columnOf(m_columns, m_names, name); }

FieldPtr QtRecordSet::IdxField(int index) const
{
    if (!m_query || !m_query->isValid() || index < 1 || index > m_columns.count())
        return nullptr;
    return std::make_shared<DatabaseField>(m_names.at(index - 1), valueOf(index - 1));
}

int QtRecordSet::FieldCount() const { return m_query ? m_columns.count() : 0; }

QString QtRecordSet::FieldName(int index) const
{
    if (!m_query || index < 1 || index > m_names.size())
        return {};
    return m_names.at(index - 1);
}

int QtRecordSet::RecordCount() const
{
    if (!m_query)
        return 0;
    if (m_row == -2)
        return 0;
    if (m_count >= 0)
        return m_count;
    if (m_query->driver() && m_query->driver()->hasFeature(QSqlDriver::QuerySize) && m_query->size() >= 0) {
        m_count = m_query->size();
        return m_count;
    }
    if (countBySelect())
        return m_count;
    if (m_forward)
        return countByRun() ? m_count : -1;
    // Count by walking to the last row and back to where we stood.
    const int here = m_query->at();
    m_query->last();
    m_count = m_query->at() + 1;
    if (here >= 0)
        m_query->seek(here);
    else if (here == QSql::AfterLastRow)
        m_query->next();  // stays past the end
    else
        m_query->seek(-1);
    return m_count;
}

bool QtRecordSet::bindAgain(QSqlQuery &q) const
{
    if (!m_odbc) {
        // As bound the first time.
        for (const QVariant &v : m_query->boundValues())
            q.addBindValue(v);
        return true;
    }
    // The second statement's own buffers, alive until it has run.
    auto odbc = std::make_shared<OdbcValues>();
    odbc->values = m_odbc->values;
    QString failure;
    if (!bindOdbc(q, *odbc, failure))
        return false;
    m_odbcAgain = std::move(odbc);
    return true;
}

bool QtRecordSet::countBySelect() const
{
    // Walking to the last row makes the driver fetch and keep every row
    // (for a list of a million items, most of the time and memory the list
    // takes), so the rows are counted by the server where it can: the same
    // statement, with the same values, inside a count on the same
    // connection. A statement that cannot stand inside one (not a plain
    // query) is counted by walking after all.
    const QSqlDriver *driver = m_query->driver();
    if (!driver)
        return false;
    QString sql = m_query->lastQuery().trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    if (sql.isEmpty() || sql.left(6).compare(QLatin1String("select"), Qt::CaseInsensitive) != 0)
        return false;
    QSqlQuery count(driver->createResult());
    count.setForwardOnly(true);
    // MySQL and SQL Server want a name for the inner query; SQLite takes one.
    if (!count.prepare(QStringLiteral("SELECT count(*) FROM (") + sql + QStringLiteral("\n) AS hx_counted")))
        return false;
    if (!bindAgain(count))
        return false;
    if (!count.exec() || !count.next())
        return false;
    bool ok = false;
    const int n = count.value(0).toInt(&ok);
    if (!ok || n < 0)
        return false;
    m_count = n;
    return true;
}

bool QtRecordSet::countByRun() const
{
    // Where the server cannot count the statement inside another (SQL
    // Server refuses an ORDER BY there), it is run once more beside this
    // one and read through, keeping no row.
    const QSqlDriver *driver = m_query->driver();
    if (!driver)
        return false;
    QSqlQuery again(driver->createResult());
    again.setForwardOnly(true);
    const bool none = m_odbc ? m_odbc->values.isEmpty() : m_query->boundValues().isEmpty();
    if (none ? !again.exec(m_query->lastQuery()) : !again.prepare(m_query->lastQuery()))
        return false;
    if (!none && (!bindAgain(again) || !again.exec()))
        return false;
    int n = 0;
    while (again.next())
        ++n;
    m_count = n;
    return true;
}

void QtRecordSet::rerunTo(int row)
{
    // Run again in place: a prepared statement with its values, else its text.
    QSqlError unused;
    QString failure;
    const bool ran = m_again ? prepareOnMySql(m_again->db, m_again->sql, m_again->values, unused) &&
                                   m_query->exec(m_again->execute)
                     : m_odbc                           ? bindOdbc(*m_query, *m_odbc, failure) && m_query->exec()
                     : m_query->boundValues().isEmpty() ? m_query->exec(m_query->lastQuery())
                                                        : m_query->exec();
    if (m_again)
        takeMyResult();
    if (!ran) {
        m_row = m_count >= 0 ? m_count : 0;  // nothing to stand on: at the end
        return;
    }
    m_row = -1;
    while (m_row < row && m_query->next())
        ++m_row;
    if (m_row < row) {
        // Fewer rows than before: past the last.
        if (m_count < 0)
            m_count = m_row + 1;
        m_row = m_count;
    }
}

int QtRecordSet::ColumnType(int index) const
{
    if (!m_query)
        return 0;
    if (index < 1 || index > m_columns.count())
        return 0;
    return m_columns.field(index - 1).metaType().id();
}

QString QtRecordSet::ColumnTable(int index) const
{
    if (!m_query || index < 1 || index > m_columns.count())
        return {};
    return m_columns.field(index - 1).tableName();
}

void QtRecordSet::Close()
{
    if (m_query) {
        m_query->finish();
        if (const std::shared_ptr<KeptStatements> home = m_home.lock())
            home->put(m_sql, std::move(m_query));
        m_query.reset();
    }
}

} // namespace databaseutils
