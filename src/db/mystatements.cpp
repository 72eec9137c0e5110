#include "db/mystatements.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace databaseutils {

namespace {

// ---- The client library's statement interface ----
//
// The QtSql driver plugin links libmariadb.so.3; no headers of it are
// installed, so the few types the interface passes are declared here as
// that library lays them out (its mysql.h and mariadb_stmt.h), and its
// functions are found in the copy the driver has loaded. Only that
// library is used: the MySQL client lays its MYSQL_BIND out otherwise.

using my_bool = char;

enum FieldType : int {
    kDecimal = 0,
    kTiny = 1,
    kShort = 2,
    kLong = 3,
    kFloat = 4,
    kDouble = 5,
    kNull = 6,
    kTimestamp = 7,
    kLongLong = 8,
    kInt24 = 9,
    kDate = 10,
    kTime = 11,
    kDateTime = 12,
    kYear = 13,
    kNewDate = 14,
    kBit = 16,
    kNewDecimal = 246,
    kBlob = 252,
    kString = 254,
};
constexpr unsigned kUnsignedFlag = 32;
constexpr unsigned kBinaryFlag = 128;
constexpr int kNoData = 100;
constexpr int kNewMetadata = 2057;  // CR_NEW_STMT_METADATA

struct MyField {
    char *name, *org_name, *table, *org_table, *db, *catalog, *def;
    unsigned long length, max_length;
    unsigned int name_length, org_name_length, table_length, org_table_length, db_length, catalog_length,
        def_length;
    unsigned int flags, decimals, charsetnr;
    int type;
    void *extension;
};

struct MyBind {
    unsigned long *length;
    my_bool *is_null;
    void *buffer;
    my_bool *error;
    unsigned char *row_ptr;
    void *store_param_func;
    void *fetch_result;
    void *skip_result;
    unsigned long buffer_length;
    unsigned long offset;
    unsigned long length_value;
    unsigned int flags;
    unsigned int pack_length;
    int buffer_type;
    my_bool error_value;
    my_bool is_unsigned;
    my_bool long_data_used;
    my_bool is_null_value;
    void *extension;
};
static_assert(sizeof(MyBind) == 112, "libmariadb's MYSQL_BIND");
static_assert(sizeof(MyField) == 128, "libmariadb's MYSQL_FIELD");

struct Api {
    void *(*stmt_init)(void *);
    int (*stmt_prepare)(void *, const char *, unsigned long);
    int (*stmt_execute)(void *);
    int (*stmt_fetch)(void *);
    int (*stmt_fetch_column)(void *, MyBind *, unsigned int, unsigned long);
    unsigned long (*stmt_param_count)(void *);
    unsigned int (*stmt_field_count)(void *);
    my_bool (*stmt_bind_param)(void *, MyBind *);
    my_bool (*stmt_bind_result)(void *, MyBind *);
    my_bool (*stmt_close)(void *);
    my_bool (*stmt_free_result)(void *);
    void *(*stmt_result_metadata)(void *);
    unsigned int (*stmt_errno)(void *);
    const char *(*stmt_error)(void *);
    my_bool (*stmt_more_results)(void *);
    int (*stmt_next_result)(void *);
    MyField *(*fetch_fields)(void *);
    unsigned int (*num_fields)(void *);
    void (*free_result)(void *);
};

const Api *api()
{
    static const Api *found = []() -> const Api * {
        void *lib = dlopen("libmariadb.so.3", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib)
            return nullptr;
        static Api a;
        bool all = true;
        auto get = [&](auto &f, const char *name) {
            void *p = dlsym(lib, name);
            all = all && p;
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(p);
        };
        get(a.stmt_init, "mysql_stmt_init");
        get(a.stmt_prepare, "mysql_stmt_prepare");
        get(a.stmt_execute, "mysql_stmt_execute");
        get(a.stmt_fetch, "mysql_stmt_fetch");
        get(a.stmt_fetch_column, "mysql_stmt_fetch_column");
        get(a.stmt_param_count, "mysql_stmt_param_count");
        get(a.stmt_field_count, "mysql_stmt_field_count");
        get(a.stmt_bind_param, "mysql_stmt_bind_param");
        get(a.stmt_bind_result, "mysql_stmt_bind_result");
        get(a.stmt_close, "mysql_stmt_close");
        get(a.stmt_free_result, "mysql_stmt_free_result");
        get(a.stmt_result_metadata, "mysql_stmt_result_metadata");
        get(a.stmt_errno, "mysql_stmt_errno");
        get(a.stmt_error, "mysql_stmt_error");
        get(a.stmt_more_results, "mysql_stmt_more_results");
        get(a.stmt_next_result, "mysql_stmt_next_result");
        get(a.fetch_fields, "mysql_fetch_fields");
        get(a.num_fields, "mysql_num_fields");
        get(a.free_result, "mysql_free_result");
        if (!all) {
            qWarning("The MariaDB client library lacks its statement interface: selects on the server are run "
                     "as text rows");
            return nullptr;
        }
        return &a;
    }();
    return found;
}

void keepStmtError(void *stmt, QString &error, int &code)
{
    const Api *a = api();
    error = QString::fromUtf8(a->stmt_error(stmt));
    code = int(a->stmt_errno(stmt));
    if (code == 0)
        code = -1;
}

// ---- Columns and their values ----
//
// A column's value is read as the driver reads a text row (the same types,
// the same conversions), so that a select gives what it gave before: only
// how its bytes travel differs. Integers and doubles come in their binary
// form, everything else as the text the client library makes of it.

enum class Kind { Int, UInt, Int64, UInt64, Double, Number, Date, DateTime, Time, Bit, Bytes, Text };

struct MyColumn {
    QString name;
    int qtType = QMetaType::QString;
    Kind kind = Kind::Text;
    int bufferType = kString;
};

MyColumn columnOf(const MyField &f)
{
    MyColumn c;
    c.name = QString::fromUtf8(f.name, f.name_length);
    const bool isUnsigned = f.flags & kUnsignedFlag;
    switch (f.type) {
    case kTiny:
        c.qtType = isUnsigned ? QMetaType::UChar : QMetaType::Char;
        c.kind = isUnsigned ? Kind::UInt : Kind::Int;
        break;
    case kShort:
        c.qtType = isUnsigned ? QMetaType::UShort : QMetaType::Short;
        c.kind = isUnsigned ? Kind::UInt : Kind::Int;
        break;
    case kLong:
    case kInt24:
        c.qtType = isUnsigned ? QMetaType::UInt : QMetaType::Int;
        c.kind = isUnsigned ? Kind::UInt : Kind::Int;
        break;
    case kYear:
        c.qtType = QMetaType::Int;
        c.kind = Kind::Int;
        break;
    case kLongLong:
        c.qtType = isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong;
        c.kind = isUnsigned ? Kind::UInt64 : Kind::Int64;
        break;
    case kBit:
        c.qtType = isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong;
        c.kind = Kind::Bit;
        break;
    case kDouble:
        c.qtType = QMetaType::Double;
        c.kind = Kind::Double;
        break;
    case kFloat:
    case kDecimal:
    case kNewDecimal:
        // A float as its shortest text, as the server writes it in a text
        // row (as a double it would gain digits it never had).
        c.qtType = QMetaType::Double;
        c.kind = Kind::Number;
        break;
    case kDate:
    case kNewDate:
        c.qtType = QMetaType::QDate;
        c.kind = Kind::Date;
        break;
    case kTime:
        // A time runs from -838:59:59 to 838:59:59: a text, not a QTime.
        c.qtType = QMetaType::QString;
        c.kind = Kind::Time;
        break;
    case kDateTime:
    case kTimestamp:
        c.qtType = QMetaType::QDateTime;
        c.kind = Kind::DateTime;
        break;
    default:
        // Texts, blobs, enums, sets, JSON: bytes where the column is
        // binary, else text.
        c.qtType = (f.flags & kBinaryFlag) ? QMetaType::QByteArray : QMetaType::QString;
        c.kind = (f.flags & kBinaryFlag) ? Kind::Bytes : Kind::Text;
        break;
    }
    switch (c.kind) {
    case Kind::Int:
    case Kind::UInt:
    case Kind::Int64:
    case Kind::UInt64:
        c.bufferType = kLongLong;
        break;
    case Kind::Double:
        c.bufferType = kDouble;
        break;
    case Kind::Bit:
    case Kind::Bytes:
        c.bufferType = kBlob;
        break;
    default:
        c.bufferType = kString;
        break;
    }
    return c;
}

// UTF-8 as a text, every character kept: QString::fromUtf8 takes leading
// U+FEFFs (EF BB BF) for a byte order mark and drops one, but here each is
// the value's own.
QString textOf(const char *bytes, qsizetype size)
{
    qsizetype marks = 0;
    while (size - marks * 3 >= 3 && std::memcmp(bytes + marks * 3, "\xEF\xBB\xBF", 3) == 0)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(bytes, size);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(bytes + marks * 3, size - marks * 3);
}

QVariant valueOf(const MyColumn &c, const char *bytes, qsizetype size)
{
    switch (c.kind) {
    case Kind::Int:
    case Kind::UInt:
    case Kind::Int64:
    case Kind::UInt64: {
        qint64 v = 0;
        std::memcpy(&v, bytes, sizeof v);
        if (c.kind == Kind::Int)
            return QVariant(int(v));
        if (c.kind == Kind::UInt)
            return QVariant(uint(v));
        if (c.kind == Kind::Int64)
            return QVariant(qlonglong(v));
        return QVariant(qulonglong(v));
    }
    case Kind::Double: {
        double d = 0;
        std::memcpy(&d, bytes, sizeof d);
        return QVariant(d);
    }
    case Kind::Number: {
        bool ok = false;
        const double d = QString::fromLatin1(bytes, size).toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case Kind::Date: {
        const QString t = QString::fromLatin1(bytes, size);
        return QVariant(t.isEmpty() ? QDate() : QDate::fromString(t, Qt::ISODate));
    }
    case Kind::DateTime: {
        QString t = QString::fromLatin1(bytes, size);
        if (t.isEmpty())
            return QVariant(QDateTime());
        if (t.size() == 14)  // a timestamp written yyyyMMddhhmmss
            t.insert(4, u'-').insert(7, u'-').insert(10, u'T').insert(13, u':').insert(16, u':');
        return QVariant(QDateTime::fromString(t, Qt::ISODate));
    }
    case Kind::Time:
        return QVariant(QString::fromLatin1(bytes, size));
    case Kind::Bit: {
        quint64 v = 0;
        for (qsizetype i = 0; i < size; ++i)
            v = (v << 8) | quint8(bytes[i]);
        return QVariant::fromValue(v);
    }
    case Kind::Bytes:
        return QVariant(QByteArray(bytes, size));
    case Kind::Text:
        break;
    }
    return QVariant(textOf(bytes, size));
}

// ---- The rows of a select ----
//
// All rows are read when the statement runs, so the connection is free for
// the next statement at once and the rows stay readable, in any order,
// after the statement's next run or the connection's end. Every value's
// bytes go into one buffer; a value is made when it is asked for.
class MyRows : public RecordSet {
public:
    // Where each value's bytes end in the buffer (a value starts where the
    // one before it ends), and which are NULL: as little beside the bytes
    // as the driver keeps for a text row's value.
    struct Cells {
        std::vector<qsizetype> ends;
        std::vector<bool> nulls;
        void add(qsizetype end, bool null)
        {
            ends.push_back(end);
            nulls.push_back(null);
        }
        std::size_t size() const { return ends.size(); }
        void cut(std::size_t n)
        {
            ends.resize(n);
            nulls.resize(n);
        }
    };
    MyRows(std::vector<MyColumn> columns, QByteArray data, Cells cells, QString failure, bool forward)
        : m_columns(std::move(columns)), m_data(std::move(data)), m_cells(std::move(cells)),
          m_failure(std::move(failure)), m_forward(forward)
    {
        for (const MyColumn &c : m_columns) {
            m_record.append(QSqlField(c.name, QMetaType(c.qtType)));
            m_names << c.name;
        }
        m_rows = m_columns.empty() ? 0 : int(m_cells.size() / m_columns.size());
        m_row = m_rows > 0 ? 0 : -2;  // empty: before the first and past the last at once
    }

    bool atEOF() const override { return m_closed || m_row == -2 || m_row >= m_rows; }
    bool atBOF() const override { return m_closed || m_row == -1 || m_row == -2; }
    void MoveNext() override
    {
        if (m_closed || m_row == -2 || m_row >= m_rows)
            return;
        ++m_row;
    }
    void MovePrevious() override
    {
        if (m_closed || m_row < 0)
            return;
        if (m_row >= m_rows)
            m_row = m_rows - 1;
        else
            --m_row;
    }
    void MoveFirst() override
    {
        if (!m_closed && m_row != -2)
            m_row = 0;
    }
    void MoveLast() override
    {
        if (!m_closed && m_row != -2)
            m_row = m_rows - 1;
    }
    FieldPtr Field(const QString &name) const override
    {
        if (!onRow())
            return nullptr;
        const int i = m_lookup.columnOf(m_record, m_names, name);
        if (i < 0)
            return nullptr;
        return std::make_shared<DatabaseField>(m_columns[std::size_t(i)].name, value(i));
    }
    FieldPtr IdxField(int index) const override
    {
        if (!onRow() || index < 1 || index > int(m_columns.size()))
            return nullptr;
        return std::make_shared<DatabaseField>(m_columns[std::size_t(index - 1)].name, value(index - 1));
    }
    bool FieldValue(QStringView name, QVariant &v) const override
    {
        if (!onRow())
            return false;
        const int i = m_lookup.columnOf(m_record, m_names, name);
        if (i < 0 || m_columns[std::size_t(i)].name.isEmpty())
            return false;
        v = value(i);
        return true;
    }
    int ColumnOf(QStringView name) const override
    {
        if (m_closed)
            return -1;
        const int i = m_lookup.columnOf(m_record, m_names, name);
        return i < 0 || m_columns[std::size_t(i)].name.isEmpty() ? 0 : i + 1;
    }
    bool ValueAt(int column, QVariant &v) const override
    {
        if (!onRow() || column < 1 || column > int(m_columns.size()))
            return false;
        v = value(column - 1);
        return true;
    }
    int FieldCount() const override { return m_closed ? 0 : int(m_columns.size()); }
    int RecordCount() const override { return m_closed ? 0 : m_rows; }
    int ColumnType(int index) const override
    {
        if (m_closed || index < 1 || index > int(m_columns.size()))
            return 0;
        return m_columns[std::size_t(index - 1)].qtType;
    }
    QString Failure() const override { return m_failure; }
    // A forward read says so, as every server's does: its readers (the
    // print run's adapter) then step it back themselves instead of running
    // its statement again. Here stepping back costs nothing either way.
    bool ForwardOnly() const override { return m_forward; }
    void Close() override
    {
        m_closed = true;
        m_data.clear();
        m_cells = Cells();
    }

private:
    bool onRow() const { return !m_closed && m_row >= 0 && m_row < m_rows; }
    QVariant value(int column) const
    {
        const MyColumn &c = m_columns[std::size_t(column)];
        const std::size_t at = std::size_t(m_row) * m_columns.size() + std::size_t(column);
        if (m_cells.nulls[at])
            return QVariant(QMetaType(c.qtType));
        const qsizetype start = at == 0 ? 0 : m_cells.ends[at - 1];
        return valueOf(c, m_data.constData() + start, m_cells.ends[at] - start);
    }

    std::vector<MyColumn> m_columns;
    QSqlRecord m_record;
    QStringList m_names;  // their names, as m_record gives them
    QByteArray m_data;
    Cells m_cells;
    QString m_failure;
    int m_rows = 0;
    int m_row = -2;
    bool m_forward = false;
    bool m_closed = false;
    ColumnLookup m_lookup;
};

// Where a value bound to a statement lives until the statement has run.
struct Bound {
    std::vector<MyBind> binds;
    std::vector<QByteArray> bytes;
    std::vector<qint64> numbers;
    std::vector<double> doubles;
};

void bindValues(const QVariantList &values, Bound &b)
{
    const std::size_t n = std::size_t(values.size());
    b.binds.assign(n, MyBind{});
    b.bytes.reserve(n);
    b.numbers.reserve(n);
    b.doubles.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const QVariant &v = values.at(qsizetype(i));
        MyBind &m = b.binds[i];
        auto bytes = [&](const QByteArray &data, int type) {
            b.bytes.push_back(data);
            m.buffer_type = type;
            m.buffer = const_cast<char *>(b.bytes.back().constData());
            m.buffer_length = static_cast<unsigned long>(b.bytes.back().size());
        };
        // A null text, bytes or moment is NULL, as the driver binds it (a
        // QVariant holding one is not null itself).
        const bool null = !v.isValid() || v.isNull() ||
                          (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->isNull()) ||
                          (v.typeId() == QMetaType::QByteArray &&
                           static_cast<const QByteArray *>(v.constData())->isNull()) ||
                          (v.typeId() == QMetaType::QDate && v.toDate().isNull()) ||
                          (v.typeId() == QMetaType::QTime && v.toTime().isNull()) ||
                          (v.typeId() == QMetaType::QDateTime && v.toDateTime().isNull());
        if (null) {
            m.buffer_type = kNull;
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QString:
            bytes(static_cast<const QString *>(v.constData())->toUtf8(), kString);
            break;
        case QMetaType::QByteArray:
            bytes(*static_cast<const QByteArray *>(v.constData()), kBlob);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
            b.numbers.push_back(v.toLongLong());
            m.buffer_type = kLongLong;
            m.buffer = &b.numbers.back();
            break;
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            b.numbers.push_back(qint64(v.toULongLong()));
            m.buffer_type = kLongLong;
            m.is_unsigned = 1;
            m.buffer = &b.numbers.back();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            b.doubles.push_back(v.toDouble());
            m.buffer_type = kDouble;
            m.buffer = &b.doubles.back();
            break;
        case QMetaType::QDate:
            bytes(v.toDate().toString(Qt::ISODate).toLatin1(), kString);
            break;
        case QMetaType::QTime:
            bytes(v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1(), kString);
            break;
        case QMetaType::QDateTime:
            bytes(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1(), kString);
            break;
        default:
            bytes(v.toString().toUtf8(), kString);
            break;
        }
    }
}

// A result's further results (a procedure's status) are read and dropped,
// so that the connection is ready for its next statement.
void dropResults(void *stmt)
{
    const Api *a = api();
    a->stmt_free_result(stmt);
    while (a->stmt_more_results(stmt) && a->stmt_next_result(stmt) == 0)
        a->stmt_free_result(stmt);
}

} // namespace

std::unique_ptr<MyStatements> MyStatements::make(void *mysql)
{
    if (!mysql || !api())
        return nullptr;
    return std::unique_ptr<MyStatements>(new MyStatements(mysql));
}

MyStatements::~MyStatements()
{
    if (const Api *a = api())
        for (Kept &k : m_kept)
            a->stmt_close(k.stmt);
}

void *MyStatements::statement(const QString &sql, QString &error, int &code)
{
    for (Kept &k : m_kept)
        if (k.sql == sql) {
            k.used = ++m_clock;
            return k.stmt;
        }
    const Api *a = api();
    void *stmt = a->stmt_init(m_mysql);
    if (!stmt) {
        error = QStringLiteral("The client library could not make a statement");
        code = -1;
        return nullptr;
    }
    const QByteArray text = sql.toUtf8();
    if (a->stmt_prepare(stmt, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        keepStmtError(stmt, error, code);
        a->stmt_close(stmt);
        return nullptr;
    }
    if (m_kept.size() >= kMost) {
        // The one run longest ago makes room.
        auto oldest = m_kept.begin();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        a->stmt_close(oldest->stmt);
        m_kept.erase(oldest);
    }
    m_kept.push_back(Kept{sql, stmt, ++m_clock});
    return stmt;
}

void MyStatements::forget(void *stmt)
{
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
        if (it->stmt == stmt) {
            api()->stmt_close(stmt);
            m_kept.erase(it);
            return;
        }
}

bool MyStatements::run(void *stmt, const QVariantList &values, QString &error, int &code)
{
    const Api *a = api();
    if (a->stmt_param_count(stmt) != static_cast<unsigned long>(values.size())) {
        // The server's own words for a run with too few or too many values.
        error = QStringLiteral("Incorrect arguments to EXECUTE");
        code = 1210;
        return false;
    }
    Bound bound;
    if (!values.isEmpty()) {
        bindValues(values, bound);
        if (a->stmt_bind_param(stmt, bound.binds.data())) {
            keepStmtError(stmt, error, code);
            return false;
        }
    }
    if (a->stmt_execute(stmt) != 0) {
        keepStmtError(stmt, error, code);
        return false;
    }
    return true;
}

void *MyStatements::prepareAndRun(const QString &sql, const QVariantList &values, QString &error, int &code)
{
    void *stmt = statement(sql, error, code);
    if (!stmt)
        return nullptr;
    if (run(stmt, values, error, code))
        return stmt;
    forget(stmt);
    // A table changed since the statement was prepared gives other columns
    // than those bound the last time; the client library then refuses the
    // run before it reaches the server. Prepared afresh, it runs.
    if (code != kNewMetadata)
        return nullptr;
    stmt = statement(sql, error, code);
    if (!stmt)
        return nullptr;
    if (run(stmt, values, error, code))
        return stmt;
    forget(stmt);
    return nullptr;
}

bool MyStatements::execute(const QString &sql, const QVariantList &values, QString &error, int &code)
{
    void *stmt = prepareAndRun(sql, values, error, code);
    if (!stmt)
        return false;
    dropResults(stmt);
    return true;
}

RecordSetPtr MyStatements::select(const QString &sql, const QVariantList &values, bool forward, QString &error,
                                  int &code)
{
    void *stmt = prepareAndRun(sql, values, error, code);
    if (!stmt)
        return nullptr;
    const Api *a = api();
    const unsigned int n = a->stmt_field_count(stmt);
    std::vector<MyColumn> columns;
    if (n > 0) {
        // The columns as this run gives them (a table changed since the
        // statement was prepared gives its new ones).
        void *meta = a->stmt_result_metadata(stmt);
        const MyField *fields = meta ? a->fetch_fields(meta) : nullptr;
        if (!fields || a->num_fields(meta) != n) {
            if (meta)
                a->free_result(meta);
            keepStmtError(stmt, error, code);
            dropResults(stmt);
            forget(stmt);
            return nullptr;
        }
        columns.reserve(n);
        for (unsigned int i = 0; i < n; ++i)
            columns.push_back(columnOf(fields[i]));
        a->free_result(meta);
    }

    // Each column is fetched into a slot of its own; a value longer than
    // its slot is fetched again whole.
    constexpr unsigned long kSlot = 256;
    struct Slot {
        unsigned long length = 0;
        my_bool isNull = 0;
        my_bool error = 0;
        alignas(8) char buffer[kSlot];
    };
    std::vector<Slot> fetched(n);
    std::vector<MyBind> binds(n, MyBind{});
    for (unsigned int i = 0; i < n; ++i) {
        MyBind &b = binds[i];
        b.buffer_type = columns[i].bufferType;
        b.buffer = fetched[i].buffer;
        b.buffer_length = kSlot;
        b.length = &fetched[i].length;
        b.is_null = &fetched[i].isNull;
        b.error = &fetched[i].error;
    }
    if (n > 0 && a->stmt_bind_result(stmt, binds.data())) {
        keepStmtError(stmt, error, code);
        dropResults(stmt);
        forget(stmt);
        return nullptr;
    }
    QByteArray data;
    MyRows::Cells cells;
    QString failure;
    QByteArray whole;
    for (;;) {
        if (n == 0)
            break;
        const int rc = a->stmt_fetch(stmt);
        if (rc == kNoData)
            break;
        if (rc == 1) {
            // The rows stopped on their way: what came is not the result.
            // A connection the server closed part way through (a restart)
            // leaves no error text on the statement: it must not pass for
            // the end of the rows.
            keepStmtError(stmt, failure, code);
            if (failure.isEmpty())
                failure = QStringLiteral("Lost connection to the database server while the rows were read");
            break;
        }
        for (unsigned int i = 0; i < n; ++i) {
            const Slot &s = fetched[i];
            if (!s.isNull) {
                const bool fixed = columns[i].bufferType == kLongLong || columns[i].bufferType == kDouble;
                const unsigned long size = fixed ? 8 : s.length;
                if (size <= kSlot) {
                    data.append(s.buffer, qsizetype(size));
                } else {
                    whole.resize(qsizetype(size));
                    MyBind b{};
                    unsigned long length = 0;
                    my_bool isNull = 0, truncated = 0;
                    b.buffer_type = columns[i].bufferType;
                    b.buffer = whole.data();
                    b.buffer_length = size;
                    b.length = &length;
                    b.is_null = &isNull;
                    b.error = &truncated;
                    if (a->stmt_fetch_column(stmt, &b, i, 0) != 0) {
                        keepStmtError(stmt, failure, code);
                        if (failure.isEmpty())
                            failure = QStringLiteral("A value could not be read from the database server");
                        break;
                    }
                    data.append(whole.constData(), qsizetype(std::min(length, size)));
                }
            }
            cells.add(data.size(), s.isNull);
        }
        if (!failure.isEmpty())
            break;
    }
    dropResults(stmt);
    if (!failure.isEmpty()) {
        // A whole row or none: the cells of a row cut short go.
        cells.cut(cells.size() - cells.size() % std::max<std::size_t>(n, 1));
        forget(stmt);
    }
    return std::make_shared<MyRows>(std::move(columns), std::move(data), std::move(cells), std::move(failure),
                                    forward);
}

} // namespace databaseutils
