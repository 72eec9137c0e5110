// The record list's rows (see recordrows.h).
#include "records/recordrows.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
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

QString sortClause(const QString &field, bool numeric, bool descending, int serverType)
{
    if (field.isEmpty())
        return {};
    // A double-quoted name is a string to MySQL: it would sort nothing.
    QString key = du::quoteIdentifier(field, serverType);
    if (numeric)
        key = QStringLiteral("CAST(%1 AS %2)").arg(key, serverType == 1 ? QStringLiteral("SIGNED")
                                                                         : QStringLiteral("INTEGER"));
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

} // namespace

RecordRows::RecordRows(du::DbHandle db, const du::BoundQuery &select, const QString &orderBy)
    : m_db(std::move(db)), m_select(select)
{
    const int server = m_db ? m_db->serverType() : datastore::server;
    const QString id = du::quoteIdentifier(idPrefixOf(select.sql) + QLatin1Char('0'), server);
    const QString rows =
        QStringLiteral("SELECT * FROM (") + select.sql + QStringLiteral(") hx_list WHERE ") + id + QStringLiteral(" <> '*****'");
    m_rows = rows + orderBy;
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
    return counted() ? m_count : static_cast<int>(m_window.size());
}

du::RecordSetPtr RecordRows::runWindow(int first)
{
    const QString sql = m_rows + QStringLiteral(" LIMIT %1 OFFSET %2").arg(kWindow).arg(first);
    return m_db ? du::selectreadonly(m_db, sql, m_select.values) : nullptr;
}

bool RecordRows::fetch(int first)
{
    m_window.clear();
    m_first = first;
    const du::RecordSetPtr rs = runWindow(first);
    if (!rs) {
        // The first window refused is the selection refused.
        if (first == 0 && !counted())
            m_count = -1;
        return false;
    }
    if (m_names.isEmpty())
        for (int c = 1; c <= rs->FieldCount(); ++c)
            m_names << (rs->IdxField(c) ? rs->IdxField(c)->Name() : QString());
    for (; !rs->atEOF(); rs->MoveNext()) {
        QStringList cells;
        for (int c = 1; c <= rs->FieldCount(); ++c)
            cells << datastore::sqlunescape(rs->IdxField(c) ? rs->IdxField(c)->StringValue().trimmed() : QString());
        m_window.push_back(cells);
    }
    rs->Close();
    // A window that ends short ends the selection: the count is known
    // without counting.
    if (!counted() && static_cast<int>(m_window.size()) < kWindow && (first == 0 || !m_window.empty()))
        m_count = first + static_cast<int>(m_window.size());
    return true;
}

QStringList RecordRows::row(int dataRow)
{
    if (dataRow < 0 || (m_count != -2 && dataRow >= m_count))
        return {};
    const bool inWindow = m_first >= 0 && dataRow >= m_first && dataRow < m_first + static_cast<int>(m_window.size());
    // A window starts a little above the row, so that scrolling back one
    // row does not read the window again.
    if (!inWindow && !fetch(std::max(0, dataRow - kWindow / 4)))
        return {};
    const int i = dataRow - m_first;
    return i >= 0 && i < static_cast<int>(m_window.size()) ? m_window[static_cast<size_t>(i)] : QStringList{};
}

QString RecordRows::id(int dataRow) { return row(dataRow).value(0); }

My_RecordSet *RecordRows::record(int dataRow)
{
    if (dataRow < 0 || (m_count != -2 && dataRow >= m_count))
        return nullptr;
    const bool inWindow =
        m_records && dataRow >= m_recordsFirst && dataRow < m_recordsFirst + m_records->RecordCount();
    if (!inWindow) {
        m_records.reset();
        const int first = std::max(0, dataRow - kWindow / 4);
        const du::RecordSetPtr rs = runWindow(first);
        if (!rs)
            return nullptr;
        // Every row of the window is copied, so the statement can end now:
        // an open read would hold the local database file against writes.
        auto records = std::make_shared<My_RecordSet>(rs, false);
        records->MoveToRecord(records->RecordCount() - 1);
        rs->Close();
        if (records->RecordCount() == 0)
            return nullptr;
        m_records = records;
        m_recordsFirst = first;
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

void appendLine(QString &out, const QStringList &values, int fields, QChar separator, const QList<bool> &columns)
{
    for (int j = 0; j < fields; ++j) {
        if (j < columns.size() && !columns.at(j))
            continue;
        QString v = values.value(j);
        v.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out += QLatin1Char('"') + v + QLatin1Char('"') + separator;
    }
    out += QLatin1Char('\r');
}

} // namespace

QString exportText(RecordRows &rows, const QStringList &headings, int fields, QChar separator,
                   const QList<bool> &columns, bool headingLine)
{
    QString out;
    if (headingLine)
        appendLine(out, headings, fields, separator, columns);
    const int n = rows.count();
    for (int r = 0; r < n; ++r) {
        appendLine(out, rows.row(r), fields, separator, columns);
        if (r % 500 == 499 && QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    return out;
}

bool writeExport(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit())
        return true;
    ui::msgbox(QStringLiteral("The export file \"%1\" could not be written: %2")
                   .arg(QFileInfo(path).fileName(), file.errorString()));
    return false;
}

} // namespace listrun
