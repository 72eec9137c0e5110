#include "db/database.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace databaseutils {

// ---- DatabaseField ----

QString DatabaseField::StringValue() const
{
    if (m_value.isNull() || !m_value.isValid())
        return {};
    if (m_value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(m_value.toByteArray());
    return m_value.toString();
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

void Database::clearError()
{
    m_error = false;
    m_errorMessage.clear();
    m_errorCode = 0;
}

void Database::setError(const QString &message, int code)
{
    m_error = true;
    m_errorMessage = message;
    m_errorCode = code;
}

// ---- QtDatabase ----

namespace {
QAtomicInt g_connectionCounter;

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

// Runs the statement on q, with its values bound to the "?" placeholders
// when there are any.
bool runQuery(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (values.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}
} // namespace

QtDatabase::QtDatabase(int serverType, const QString &driver)
    : m_serverType(serverType),
      m_connectionName(QStringLiteral("hxdb-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
    m_db = QSqlDatabase::addDatabase(driver, m_connectionName);
}

QtDatabase::~QtDatabase()
{
    Close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void QtDatabase::keepError(const QSqlError &e) { setError(errorText(e), errorCode(e)); }

bool QtDatabase::Connect()
{
    clearError();
    if (m_db.open())
        return true;
    keepError(m_db.lastError());
    return false;
}

bool QtDatabase::isOpen() const { return m_db.isOpen(); }

void QtDatabase::Close()
{
    // The kept statements go before their connection.
    m_kept.reset();
    if (m_db.isOpen()) {
        if (leaveTransaction(m_inTransaction, m_pendingTransaction))
            m_db.rollback();
        m_db.close();
    }
}

RecordSetPtr QtDatabase::SQLSelect(const QString &sql, const QVariantList &values)
{
    clearError();
    auto q = std::make_unique<QSqlQuery>(m_db);
    if (!runQuery(*q, sql, values)) {
        keepError(q->lastError());
        return nullptr;
    }
    return std::make_shared<QtRecordSet>(std::move(q));
}

bool QtDatabase::SQLExecute(const QString &sql, const QVariantList &values)
{
    clearError();
    QSqlQuery q(m_db);
    const bool ok = runQuery(q, sql, values);
    if (!ok)
        keepError(q.lastError());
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
        if (!q->prepare(sql)) {
            keepError(q->lastError());
            return nullptr;
        }
    }
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values.at(i));
    if (!q->exec()) {
        // Not kept: the next run prepares it afresh.
        keepError(q->lastError());
        return nullptr;
    }
    return q;
}

RecordSetPtr QtDatabase::SQLSelectKept(const QString &sql, const QVariantList &values)
{
    if (m_serverType != 0 && m_serverType != 1)
        return SQLSelect(sql, values);
    std::unique_ptr<QSqlQuery> q = runKept(sql, values);
    if (!q)
        return nullptr;
    return std::make_shared<QtRecordSet>(std::move(q), m_kept, sql);
}

bool QtDatabase::SQLExecuteKept(const QString &sql, const QVariantList &values)
{
    if (m_serverType != 0 && m_serverType != 1)
        return SQLExecute(sql, values);
    std::unique_ptr<QSqlQuery> q = runKept(sql, values);
    if (!q)
        return false;
    q->finish();
    m_kept->put(sql, std::move(q));
    return true;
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
        keepError(m_db.lastError());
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

QtRecordSet::~QtRecordSet()
{
    // A kept statement goes back to its connection; any other goes with
    // the result set, as does a kept one whose connection has ended.
    if (!m_home.expired())
        Close();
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
    if (m_query->next())
        ++m_row;
    else
        m_row = RecordCount();  // past the last row; isValid() is false now
}

void QtRecordSet::MovePrevious()
{
    if (!m_query || m_row < 0)
        return;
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
    if (m_query->first())
        m_row = 0;
}

void QtRecordSet::MoveLast()
{
    if (!m_query || m_row == -2)
        return;
    if (m_query->last())
        m_row = m_query->at();
}

FieldPtr QtRecordSet::Field(const QString &name) const
{
    if (!m_query || !m_query->isValid())
        return nullptr;
    const int i = m_columns.indexOf(name);  // letter case ignored
    if (i < 0)
        return nullptr;
    return std::make_shared<DatabaseField>(m_columns.fieldName(i), m_query->value(i));
}

FieldPtr QtRecordSet::IdxField(int index) const
{
    if (!m_query || !m_query->isValid() || index < 1 || index > m_columns.count())
        return nullptr;
    return std::make_shared<DatabaseField>(m_columns.fieldName(index - 1), m_query->value(index - 1));
}

int QtRecordSet::FieldCount() const { return m_query ? m_columns.count() : 0; }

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
    if (m_forward)
        return -1;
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

int QtRecordSet::ColumnType(int index) const
{
    if (!m_query)
        return 0;
    if (index < 1 || index > m_columns.count())
        return 0;
    return m_columns.field(index - 1).metaType().id();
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
