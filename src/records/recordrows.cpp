// The record list's rows (see recordrows.h).
#include "records/recordrows.h"

#include "app/state/runstate.h"
#include "db/databaseutils.h"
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

RecordRows::RecordRows(du::DbHandle db, const QString &select, const QString &orderBy, const QVariantList &values)
    : m_db(std::move(db)), m_select(select), m_values(values)
{
    const int server = m_db ? m_db->serverType() : datastore::server;
    const QString id = du::quoteIdentifier(idPrefixOf(select) + QLatin1Char('0'), server);
    m_rows = QStringLiteral("SELECT * FROM (") + select + QStringLiteral(") hx_list WHERE ") + id +
             QStringLiteral(" <> '*****'") + orderBy;
}

int RecordRows::count()
{
    if (m_count != -2)
        return m_count;
    m_count = -1;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM (") + m_rows + QStringLiteral(") hx_count");
    const du::RecordSetPtr rs = m_db ? du::datasqlselect(m_db, sql, m_values) : nullptr;
    if (rs && !rs->atEOF() && rs->IdxField(1))
        m_count = rs->IdxField(1)->IntegerValue();
    if (rs)
        rs->Close();
    return m_count;
}

bool RecordRows::fetch(int first)
{
    m_window.clear();
    m_first = first;
    const QString sql = m_rows + QStringLiteral(" LIMIT %1 OFFSET %2").arg(kWindow).arg(first);
    const du::RecordSetPtr rs = m_db ? du::datasqlselect(m_db, sql, m_values) : nullptr;
    if (!rs)
        return false;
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
    return true;
}

QStringList RecordRows::row(int dataRow)
{
    if (dataRow < 0 || dataRow >= count())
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

QStringList RecordRows::columnNames()
{
    if (m_names.isEmpty() && count() > 0)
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
