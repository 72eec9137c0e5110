// The record list's rows (see recordrows.h).
#include "records/recordrows.h"
#include "state/yield.h"
#include "platform/savefile.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "db/peerguard.h"
#include "records/datastore.h"

#include <QRegularExpression>

namespace listrun {

namespace du = databaseutils;

QString idPrefixOf(const QString &select)
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+[`\"\\[]?(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString table = from.match(select).captured(1).toLower();
    if (table == QLatin1String("users"))
        return QStringLiteral("userfield");
    if (table == QLatin1String("locations"))
        return QStringLiteral("locfield");
    return QStringLiteral("itemfield");
}

namespace {

// A field of the item, user or location records, all of them text.
bool recordField(const QString &field)
{
    static const QRegularExpression named(QStringLiteral("^(itemfield|userfield|locfield)[0-9]+$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return named.match(field).hasMatch();
}

// The id column of those records, the table's key.
bool idColumn(const QString &field)
{
    return recordField(field) && field.endsWith(QLatin1String("field0"), Qt::CaseInsensitive);
}

} // namespace

QString sortClause(const QString &field, bool numeric, bool descending, int serverType, const du::DbHandle &db)
{
    if (field.isEmpty())
        return {};
    // A double-quoted name is a string to MySQL: it would sort nothing.
    QString key = du::quoteIdentifier(field, serverType);
    if (numeric)
        key = QStringLiteral("CAST(%1 AS %2)").arg(key, serverType == 1 ? QStringLiteral("SIGNED")
                                                                         : QStringLiteral("INTEGER"));
    else if (idColumn(field)) {
        // The id column is the table's key: its index gives the rows in
        // order window by window, where a collation of its own would sort
        // the whole table again for each window (ids are numbered, and sort
        // alike either way).
    } else if (db && db->serverType() == 0)
        // A local file's texts in the user's language's order, as a
        // server's collation orders them, not by their bytes.
        key += QStringLiteral(" COLLATE ") + QLatin1String(du::kWordsCollation);
    else if (serverType == 1 && recordField(field))
        // MariaDB's default collation puts "Ærø" and "Łódź" after "Z"; the
        // Unicode collation sorts them among their letters, as a local file
        // does. A record field is text on every server; the conversion
        // serves a table made in another character set as well.
        key = QStringLiteral("CONVERT(%1 USING utf8mb4) COLLATE utf8mb4_unicode_ci").arg(key);
    return QStringLiteral(" ORDER BY ") + key + (descending ? QStringLiteral(" DESC") : QString());
}

namespace {

// The record table a selection reads when it is the whole table
// ("SELECT * FROM items"), else empty.
QString wholeTable(const du::BoundQuery &select)
{
    static const QRegularExpression whole(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+(items|users|locations)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return select.values.isEmpty() ? whole.match(select.sql).captured(1).toLower() : QString();
}

// The selection read inside the list's derived table. MariaDB and MySQL
// drop a derived table's ORDER BY unless a LIMIT goes with it, so a list
// whose own query orders its rows (the overdue list by due date) would come
// in the table's order; a LIMIT no list reaches keeps that order. A query
// with a LIMIT of its own keeps its text.
QString orderedInner(const QString &sql, int server, const QString &orderBy)
{
    static const QRegularExpression orders(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limits(QStringLiteral("\\blimit\\b"), QRegularExpression::CaseInsensitiveOption);
    if (server != 1 || !orderBy.trimmed().isEmpty() || !orders.match(sql).hasMatch() || limits.match(sql).hasMatch())
        return sql;
    return sql + QStringLiteral(" LIMIT 18446744073709551615");
}

} // namespace

RecordRows::RecordRows(du::DbHandle db, const du::BoundQuery &select, const QString &orderBy)
    : m_db(std::move(db)), m_select(select)
{
    const int server = m_db ? du::sqlServerOf(m_db) : datastore::dbconn.server;
    const QString id = du::quoteIdentifier(idPrefixOf(select.sql) + QLatin1Char('0'), server);
    const QString rows =
        QStringLiteral("SELECT * FROM (") + select.sql + QStringLiteral(") hx_list WHERE ") + id + QStringLiteral(" <> '*****'");
    m_rows = QStringLiteral("SELECT * FROM (") + orderedInner(select.sql, server, orderBy) + QStringLiteral(") hx_list WHERE ") +
             id + QStringLiteral(" <> '*****'") + orderBy;
    // The count needs no order. A whole table is counted from its id index
    // (the id is the table's key), less the numbering record and rows
    // without an id, which the rows leave out: the database counts the index
    // instead of reading every row.
    const QString table = wholeTable(select);
    m_countSql = table.isEmpty()
                     ? QStringLiteral("SELECT COUNT(*) FROM (") + rows + QStringLiteral(") hx_count")
                     : QStringLiteral("SELECT (SELECT COUNT(*) FROM %1) - (SELECT COUNT(*) FROM %1 WHERE %2 = '*****')"
                                      " - (SELECT COUNT(*) FROM %1 WHERE %2 IS NULL)")
                           .arg(table, id);
}

RecordRows::RecordRows(const RecordRows &rows, const QString &orderBy)
    : RecordRows(rows.m_db, rows.m_select, orderBy)
{
    if (rows.counted())
        m_count = rows.m_count;
}

RecordRows::RecordRows(const QStringList &names, const QList<QStringList> &rows) : m_evaluated(true)
{
    m_names = names;
    m_first = 0;
    m_windowRows = static_cast<int>(rows.size());
    m_count = m_windowRows;
    m_values.reserve(static_cast<size_t>(rows.size() * names.size()));
    for (const QStringList &row : rows)
        for (qsizetype c = 0; c < names.size(); ++c)
            m_values.push_back(QVariant(row.value(c)));
}

void RecordRows::readAgain()
{
    if (m_evaluated)
        return;
    m_first = -1;
    m_windowRows = 0;
    m_values.clear();
    m_records.reset();
    m_recordsFirst = -1;
    m_count = -2;
}

int RecordRows::count()
{
    if (m_count != -2)
        return m_count;
    m_count = -1;
    // The search or the layout's query (checked when its header was read):
    // read on a read-only session either way.
    const du::RecordSetPtr rs = m_db ? du::selectreadonly(m_db, m_countSql, m_select.values) : nullptr;
    if (rs && !rs->atEOF() && rs->IdxField(1))
        m_count = std::max(0, rs->IdxField(1)->IntegerValue());
    if (rs)
        rs->Close();
    return m_count;
}

int RecordRows::rowsKnown()
{
    if (m_count != -2)
        return m_count;
    if (m_first != 0 && !fetch(0))
        return -1;
    return counted() ? m_count : m_windowRows;
}

du::RecordSetPtr RecordRows::runWindow(int first)
{
    const QString sql = m_rows + QStringLiteral(" LIMIT %1 OFFSET %2").arg(kWindow).arg(first);
    return m_db ? du::selectreadonly(m_db, sql, m_select.values, du::RowAccess::Forward) : nullptr;
}

bool RecordRows::fetch(int first)
{
    m_values.clear();
    m_windowRows = 0;
    m_first = first;
    const du::RecordSetPtr rs = runWindow(first);
    if (!rs) {
        // The first window refused is the selection refused.
        if (first == 0 && !counted())
            m_count = -1;
        return false;
    }
    const int columns = rs->FieldCount();
    // The names are read from a row (an empty window has none to give).
    if (m_names.isEmpty() && !rs->atEOF())
        for (int c = 1; c <= columns; ++c)
            m_names << (rs->IdxField(c) ? rs->IdxField(c)->Name() : QString());
    // Each value is read once (a field read copies the column's name too)
    // and kept as the database gave it: the texts and the records are made
    // from it when asked.
    m_values.reserve(static_cast<size_t>(kWindow) * static_cast<size_t>(columns));
    for (; !rs->atEOF(); rs->MoveNext()) {
        for (int c = 1; c <= columns; ++c) {
            const du::FieldPtr field = rs->IdxField(c);
            m_values.push_back(field ? field->Value() : QVariant());
        }
        ++m_windowRows;
    }
    rs->Close();
    // A window that ends short ends the selection: the count is known
    // without counting.
    if (!counted() && m_windowRows < kWindow && (first == 0 || m_windowRows > 0))
        m_count = first + m_windowRows;
    return true;
}

int RecordRows::place(int dataRow)
{
    if (dataRow < 0 || (m_count != -2 && dataRow >= m_count))
        return -1;
    const bool inWindow = m_first >= 0 && dataRow >= m_first && dataRow < m_first + m_windowRows;
    // A window starts a little above the row, so that scrolling back one
    // row does not read the window again.
    if (!inWindow && !fetch(std::max(0, dataRow - kWindow / 4)))
        return -1;
    const int i = dataRow - m_first;
    return i >= 0 && i < m_windowRows ? i : -1;
}

namespace {

// A value as text, as a field of the row gives it.
QString textOf(const QVariant &value) { return du::DatabaseField(QString(), value).StringValue(); }

// The window's rows as a result to copy records from: stands on its first
// row, moves forward. Column types are not kept (0, unknown), as for any
// window whose statement has ended.
class WindowResult final : public du::RecordSet {
public:
    WindowResult(const QStringList &names, const QVariant *values, int rows)
        : m_names(names), m_values(values), m_rows(rows)
    {
    }
    bool atEOF() const override { return m_at >= m_rows; }
    bool atBOF() const override { return m_rows == 0; }
    void MoveNext() override { m_at = std::min(m_at + 1, m_rows); }
    void MovePrevious() override { m_at = std::max(m_at - 1, 0); }
    void MoveFirst() override { m_at = 0; }
    void MoveLast() override { m_at = std::max(m_rows - 1, 0); }
    du::FieldPtr Field(const QString &name) const override
    {
        const qsizetype c = m_names.indexOf(name, Qt::CaseInsensitive);
        return c >= 0 ? IdxField(static_cast<int>(c) + 1) : nullptr;
    }
    du::FieldPtr IdxField(int index) const override
    {
        if (!m_values || atEOF() || index < 1 || index > m_names.size())
            return nullptr;
        return std::make_shared<du::DatabaseField>(
            m_names.at(index - 1), m_values[static_cast<size_t>(m_at) * static_cast<size_t>(m_names.size()) +
                                            static_cast<size_t>(index - 1)]);
    }
    int FieldCount() const override { return m_values ? static_cast<int>(m_names.size()) : 0; }
    int RecordCount() const override { return m_values ? m_rows : 0; }
    void Close() override { m_values = nullptr; }

private:
    QStringList m_names;
    const QVariant *m_values;
    int m_rows;
    int m_at = 0;
};

} // namespace

QStringList RecordRows::row(int dataRow)
{
    const int i = place(dataRow);
    if (i < 0)
        return {};
    const int columns = static_cast<int>(m_names.size());
    QStringList cells;
    cells.reserve(columns);
    for (int c = 0; c < columns; ++c)
        // As stored, blanks at either end included: an export read back
        // gives the file it came from. Only the doubled quotes a stored
        // value carries are undone, as every page shows them.
        cells << datastore::sqlunescape(textOf(m_values[static_cast<size_t>(i * columns + c)]));
    return cells;
}

QString RecordRows::text(int dataRow, int column)
{
    const int i = place(dataRow);
    const int columns = static_cast<int>(m_names.size());
    if (i < 0 || column < 0 || column >= columns)
        return {};
    return textOf(m_values[static_cast<size_t>(i * columns + column)]);
}

int RecordRows::columnOf(const QString &name)
{
    const QStringList names = columnNames();
    // Names of another length are passed over without comparing their
    // letters (an items table has some seventy columns).
    for (qsizetype c = names.size() - 1; c >= 0; --c)
        if (names.at(c).size() == name.size() && names.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(c);
    return -1;
}

QString RecordRows::id(int dataRow) { return row(dataRow).value(0); }

bool RecordRows::eachRow(const std::function<void(const QStringList &)> &take)
{
    const auto cellsOf = [](const QVariant *values, int columns) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells << datastore::sqlunescape(textOf(values[c]));
        return cells;
    };
    if (m_evaluated) {
        const int columns = static_cast<int>(m_names.size());
        for (int r = 0; r < m_windowRows; ++r)
            take(cellsOf(m_values.data() + static_cast<size_t>(r) * static_cast<size_t>(columns), columns));
        return true;
    }
    // One statement, read to its end before anything else runs: no yield
    // while it is open, so a shared SQLite file is not held against the
    // other stations' writes for longer than the read itself.
    const du::RecordSetPtr rs =
        m_db ? du::selectreadonly(m_db, m_rows, m_select.values, du::RowAccess::Forward) : nullptr;
    if (!rs)
        return false;
    const int columns = rs->FieldCount();
    if (m_names.isEmpty() && !rs->atEOF())
        for (int c = 1; c <= columns; ++c)
            m_names << (rs->IdxField(c) ? rs->IdxField(c)->Name() : QString());
    std::vector<QVariant> values(static_cast<size_t>(std::max(columns, 0)));
    for (; !rs->atEOF(); rs->MoveNext()) {
        for (int c = 1; c <= columns; ++c) {
            const du::FieldPtr field = rs->IdxField(c);
            values[static_cast<size_t>(c - 1)] = field ? field->Value() : QVariant();
        }
        take(cellsOf(values.data(), columns));
    }
    rs->Close();
    return true;
}

My_RecordSet *RecordRows::record(int dataRow)
{
    if (dataRow < 0 || (m_count != -2 && dataRow >= m_count))
        return nullptr;
    const bool inRecords =
        m_records && dataRow >= m_recordsFirst && dataRow < m_recordsFirst + m_records->RecordCount();
    if (!inRecords) {
        m_records.reset();
        if (place(dataRow) < 0)
            return nullptr;
        // Every row of the window is copied, so the records stand on their
        // own whatever window is read next.
        auto records = std::make_shared<My_RecordSet>(
            std::make_shared<WindowResult>(m_names, m_values.data(), m_windowRows), false);
        records->MoveToRecord(records->RecordCount() - 1);
        if (records->RecSet())
            records->RecSet()->Close();
        if (records->RecordCount() == 0)
            return nullptr;
        m_records = records;
        m_recordsFirst = m_first;
    }
    m_records->MoveToRecord(dataRow - m_recordsFirst);
    return m_records->CurrentIndex() == dataRow - m_recordsFirst ? m_records.get() : nullptr;
}

QStringList RecordRows::columnNames()
{
    // The names of a selection with no rows stay unknown.
    if (rowsKnown() <= 0)
        return {};
    if (m_names.isEmpty())
        row(0);
    return m_names;
}

} // namespace listrun

#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

namespace listrun {

namespace {

void appendLine(QString &out, const QStringList &values, int fields, QChar separator, const QList<bool> &columns,
                const QList<int> &order = {})
{
    for (int j = 0; j < fields; ++j) {
        if (j < columns.size() && !columns.at(j))
            continue;
        QString v = values.value(order.isEmpty() ? j : order.value(j, -1));
        v.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out += QLatin1Char('"') + v + QLatin1Char('"') + separator;
    }
    out += QLatin1Char('\r');
}

} // namespace

QString exportText(RecordRows &rows, const QStringList &headings, int fields, QChar separator,
                   const QList<bool> &columns, bool headingLine, const QList<int> &order, bool *refused)
{
    QString out;
    if (headingLine)
        appendLine(out, headings, fields, separator, columns);
    const bool read = rows.eachRow(
        [&](const QStringList &cells) { appendLine(out, cells, fields, separator, columns, order); });
    if (refused)
        *refused = !read;
    if (!read && headingLine) {
        out.clear();
        appendLine(out, headings, fields, separator, columns);
    }
    if (QCoreApplication::instance())
        yielding::yield();
    return out;
}

bool writeExport(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && platform::commitWhole(file))
        return true;
    ui::msgbox(QStringLiteral("The export file \"%1\" could not be written: %2")
                   .arg(QFileInfo(path).fileName(), platform::failureText(file)));
    return false;
}

} // namespace listrun
