#include "layout/recordselection.h"

#include "app/state/enginestate.h"
#include "db/csvrecordset.h"
#include "layout/datatext.h"
#include "layout/excelimport.h"
#include "layout/korvanerecordset.h"
#include "layout/labelmodel.h"
#include "layout/odbcsource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringDecoder>

namespace parselabels {

namespace {

// A long load gives the event loop a turn about every 15 ms.
class Yield {
public:
    Yield() { m_clock.start(); }
    void operator()()
    {
        if (m_clock.elapsed() >= 15) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            m_clock.restart();
        }
    }

private:
    QElapsedTimer m_clock;
};

// A record value as text: bytes are UTF-8 where valid, else Windows-1252.
QString valueText(const QVariant &v)
{
    if (v.typeId() != QMetaType::QByteArray)
        return v.toString();
    const QByteArray bytes = v.toByteArray();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    return cp1252.isValid() ? cp1252(bytes) : QString::fromLatin1(bytes);
}

} // namespace

RecordSelectionModel::RecordSelectionModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordSelectionModel::add(qint32 tag, QStringList cells, bool blankTest)
{
    QString joined = cells.join(QString());
    if (blankTest && joined.trimmed().isEmpty())
        return;
    m_columns = std::max(m_columns, int(cells.size()));
    m_rows.push_back({tag, std::move(cells), joined.toLower()});
}

void RecordSelectionModel::finish()
{
    m_shown.resize(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_shown[i] = i;
}

RecordSelectionModel::Load RecordSelectionModel::load(CSVRecordSet *csv, bool firstRowHeadings)
{
    beginResetModel();
    m_rows.clear();
    m_shown.clear();
    m_headings.clear();
    m_columns = 0;
    Load result;
    if (iscsv == 1)
        result = loadCsv(csv, firstRowHeadings);
    else if (iscsv == 2)
        result = loadWorkbook();
    else if (iscsv == 3)
        result = loadOdbc();
    else
        result = loadLayoutData();
    finish();
    endResetModel();
    return result;
}

RecordSelectionModel::Load RecordSelectionModel::loadCsv(CSVRecordSet *csv, bool firstRowHeadings)
{
    m_headingChoice = true;
    if (!csv || csv->RecordCount() < 0)
        return Load::Failed;
    csv->MoveFirst();
    auto fields = [csv] {
        QStringList cells;
        for (int f = 1; f <= csv->FieldCount(); ++f) {
            const CSVFieldPtr field = csv->IdxField(f);
            cells << (field ? field->StringValue() : QString());
        }
        return cells;
    };
    Yield yield;
    qint32 line = 0;
    if (firstRowHeadings && !csv->atEOF()) {
        m_headings = fields();
        csv->MoveNext();
        line = 1;
    }
    for (; !csv->atEOF(); csv->MoveNext(), ++line) {
        add(line, fields(), true);
        yield();
    }
    // Rows wider than the first line get columns of their own, headed by number.
    m_columns = std::max(m_columns, int(m_headings.size()));
    for (int c = int(m_headings.size()); c < m_columns; ++c)
        m_headings << QString::number(c + 1);
    return Load::Ok;
}

RecordSelectionModel::Load RecordSelectionModel::loadWorkbook()
{
    m_headingChoice = true;
    if (!excelimport::celldata)
        return Load::Failed;
    // Every column in use, past Z too, headed by its letters.
    const int columns = std::max(excelimport::excelColCount, 0);
    QStringList letters;
    for (int c = 1; c <= columns; ++c)
        letters << colNumToString(c);
    const excelimport::CellMap &cells = *excelimport::celldata;
    Yield yield;
    for (int r = 1; r <= excelimport::excelmaxlines; ++r) {
        const QString row = QString::number(r);
        QStringList values;
        values.reserve(columns);
        for (const QString &l : letters)
            values << cells.value(l + row);
        add(r, std::move(values), true);
        yield();
    }
    m_columns = columns;
    m_headings = letters;
    return Load::Ok;
}

RecordSelectionModel::Load RecordSelectionModel::loadOdbc()
{
    m_headingChoice = false;
    odbcfilemaker::gmcc = odbcfilemaker::LoadODBCData();
    const databaseutils::RecordSetPtr rs = odbcfilemaker::gmcc;
    if (!rs)
        return Load::Failed;
    const int n = rs->FieldCount();
    for (int f = 1; f <= n; ++f)
        m_headings << (rs->IdxField(f) ? rs->IdxField(f)->Name() : QString());
    Yield yield;
    for (qint32 i = 0; !rs->atEOF(); rs->MoveNext(), ++i) {
        QStringList values;
        for (int f = 1; f <= n; ++f)
            values << (rs->IdxField(f) ? valueText(rs->IdxField(f)->Value()) : QString());
        add(i, std::move(values), true);
        yield();
    }
    m_columns = std::max(m_columns, n);
    return Load::Ok;
}

RecordSelectionModel::Load RecordSelectionModel::loadLayoutData()
{
    m_headingChoice = false;
    if (QFileInfo(labellayoutname).fileName().isEmpty())
        return Load::NoLayout;
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout();
    if (!layout)
        return Load::Failed;
    const auto data = layout->dataSet;
    const auto numbering = [](const DataManager::KorvaneRecordSet &set) {
        return set.idxField(0).toString() == QLatin1String("*****");
    };
    if (!data || data->Count() == 0)
        return Load::NoData;
    data->MoveFirst();
    bool any = false;
    for (int i = 0; i < data->Count(); ++i, data->MoveNext())
        any = any || !numbering(*data);
    if (!any)
        return Load::NoData;
    m_headings = layout->headings;
    const int columns = int(m_headings.size());
    data->MoveFirst();
    Yield yield;
    for (qint32 i = 0; i < data->Count(); ++i) {
        data->MoveTo(i);
        if (numbering(*data))
            continue;
        QStringList values;
        for (int c = 0; c < columns; ++c)
            values << valueText(data->idxField(c));
        add(i, std::move(values), false);
        yield();
    }
    m_columns = columns;
    return Load::Ok;
}

void RecordSelectionModel::setSearch(const QString &text)
{
    beginResetModel();
    m_shown.clear();
    const bool all = text.trimmed().isEmpty();
    const QString needle = text.toLower();
    for (int i = 0; i < m_rows.size(); ++i)
        if (all || m_rows[i].joined.contains(needle))
            m_shown.push_back(i);
    endResetModel();
}

qint32 RecordSelectionModel::tagAt(int row) const
{
    return row >= 0 && row < m_shown.size() ? m_rows[m_shown[row]].tag : -1;
}

int RecordSelectionModel::shownRow(qint32 tag) const
{
    for (int r = 0; r < m_shown.size(); ++r)
        if (m_rows[m_shown[r]].tag == tag)
            return r;
    return -1;
}

QList<qint32> RecordSelectionModel::allTags() const
{
    QList<qint32> tags;
    tags.reserve(m_rows.size());
    for (const Row &r : m_rows)
        tags << r.tag;
    return tags;
}

int RecordSelectionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int RecordSelectionModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant RecordSelectionModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_shown.size())
        return {};
    return m_rows[m_shown[index.row()]].cells.value(index.column());
}

QVariant RecordSelectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (iscsv == 1 && m_headings.isEmpty())
        return section + 1;
    return m_headings.value(section);
}

int repeatColumn(const QString &text, bool workbook)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (ok)
        return n >= 1 && n <= 1e9 ? int(n) : -1;
    if (workbook) {
        const int c = excelimport::columnNumber(t);
        return c > 0 ? c : -1;
    }
    return -1;
}

} // namespace parselabels
