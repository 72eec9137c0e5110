#include "layout/recordselection.h"
#include "state/yield.h"

#include "state/enginestate.h"
#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "layout/datatext.h"
#include "layout/excelimport.h"
#include "layout/korvanerecordset.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/odbcsource.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "records/openlayout.h"
#include "state/labelrun.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringMatcher>
#include <algorithm>
#include <utility>

namespace parselabels {

namespace {

// A long load gives the event loop a turn about every 15 ms (the clock is
// read every 256 steps).
class Yield {
public:
    Yield() { m_clock.start(); }
    void operator()()
    {
        if ((++m_steps & 255) == 0 && m_clock.elapsed() >= 15) {
            yielding::yield();
            m_clock.restart();
        }
    }

private:
    QElapsedTimer m_clock;
    unsigned m_steps = 0;
};

// A record value as text: bytes are UTF-8 where valid, else Windows-1252.
// The element lines of the open layout's body: after the header's closing
// line, before the footer's opening one.
QStringList bodyLines(const label::Document &doc)
{
    const QStringList &items = doc.items();
    int first = 0, end = int(items.size());
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).startsWith(QLatin1String("</He"), Qt::CaseInsensitive))
            first = i + 1;
        else if (items.at(i).startsWith(QLatin1String("<Foo"), Qt::CaseInsensitive) && i >= first)
            end = i;
    }
    QStringList body;
    for (int i = first; i < end; ++i)
        // Element lines; section markers ("<Body=6>", "</Body>") hold no "|".
        if (items.at(i).startsWith(QLatin1Char('<')) && items.at(i).contains(QLatin1Char('|')))
            body << items.at(i);
    return body;
}

// The first field of the record an element line's data text names ("[name]"
// or a bare name, as the quick report's older lines write it), as the data
// names it; empty for none.
QString fieldOf(const QString &line, const QStringList &names)
{
    static const QRegularExpression bracketed(QStringLiteral(R"(\[([A-Za-z_][A-Za-z0-9_]*)\])"));
    for (const QString &part : line.split(QLatin1Char('|'))) {
        if (!part.startsWith(QLatin1String("Data="), Qt::CaseInsensitive))
            continue;
        const QString data = part.mid(5);
        QStringList candidates;
        for (auto m = bracketed.globalMatch(data); m.hasNext();)
            candidates << m.next().captured(1);
        candidates << data.trimmed();
        for (const QString &c : candidates)
            for (const QString &n : names)
                if (n.compare(c, Qt::CaseInsensitive) == 0)
                    return n;
    }
    return {};
}

// The fields the body prints, each once, in the body's order, with the
// place of the element line that first prints it (a report's heading k
// belongs to its body element k).
QList<std::pair<QString, int>> bodyFields(const label::Document &doc, const QStringList &names)
{
    QList<std::pair<QString, int>> fields;
    const QStringList body = bodyLines(doc);
    for (int e = 0; e < body.size(); ++e) {
        const QString field = fieldOf(body.at(e), names);
        // A field printed twice (a code as text and as a barcode) is one
        // column.
        const bool seen = std::any_of(fields.cbegin(), fields.cend(), [&field](const auto &f) {
            return f.first.compare(field, Qt::CaseInsensitive) == 0;
        });
        if (!field.isEmpty() && !seen)
            fields.append({field, e});
    }
    return fields;
}

QString valueText(const QVariant &v)
{
    // A NULL is no text (Qt would give a null number as "0").
    if (v.isNull())
        return {};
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

void RecordSelectionModel::beginRow()
{
    m_rowStart = m_text.size();
    m_rowFirstCell = qsizetype(m_cellEnds.size());
}

void RecordSelectionModel::addCell(QStringView text)
{
    m_text += text;
    m_cellEnds.push_back(m_text.size());
}

void RecordSelectionModel::endRow(qint32 tag, bool blankTest)
{
    if (blankTest && QStringView(m_text).mid(m_rowStart).trimmed().isEmpty()) {
        m_text.truncate(m_rowStart);
        m_cellEnds.resize(size_t(m_rowFirstCell));
        return;
    }
    const int count = int(qsizetype(m_cellEnds.size()) - m_rowFirstCell);
    m_columns = std::max(m_columns, count);
    m_rows.push_back({tag, m_rowStart, m_rowFirstCell, count});
}

QStringView RecordSelectionModel::cell(const Row &r, int column) const
{
    if (column < 0 || column >= r.cellCount)
        return {};
    const qsizetype i = r.firstCell + column;
    const qsizetype start = column == 0 ? r.start : m_cellEnds[size_t(i - 1)];
    return QStringView(m_text).mid(start, m_cellEnds[size_t(i)] - start);
}

QStringView RecordSelectionModel::joined(const Row &r) const
{
    const qsizetype end = r.cellCount ? m_cellEnds[size_t(r.firstCell + r.cellCount - 1)] : r.start;
    return QStringView(m_text).mid(r.start, end - r.start);
}

void RecordSelectionModel::finish()
{
    m_shown.resize(qsizetype(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i)
        m_shown[i] = i;
}

RecordSelectionModel::Load RecordSelectionModel::load(OpenLayout &layout, RunState &run, CSVRecordSet *csv,
                                                      bool firstRowHeadings)
{
    const label::Document &doc = layout.doc;
    m_doc = &doc;
    beginResetModel();
    m_rows.clear();
    m_cellEnds.clear();
    m_text.clear();
    m_shown.clear();
    m_headings.clear();
    m_columns = 0;
    m_refusal.clear();
    m_refusingDatabase.clear();
    Load result;
    if (doc.source.iscsv == 1)
        result = loadCsv(csv, firstRowHeadings);
    else if (doc.source.iscsv == 2)
        result = loadWorkbook();
    else if (doc.source.iscsv == 3)
        result = loadOdbc();
    else
        result = loadLayoutData(layout, run);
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
    // Room for the whole file at once: growing the buffers row by row
    // costs more than reading the file.
    m_rows.reserve(size_t(std::max(csv->RecordCount(), 0)));
    m_cellEnds.reserve(size_t(std::max(csv->RecordCount(), 0)) * size_t(std::max(csv->FieldCount(), 1)));
    m_text.reserve(qsizetype(std::min<qint64>(QFileInfo(csv->myFile).size(), qint64(1) << 30)));
    Yield yield;
    qint32 line = 0;
    if (firstRowHeadings && !csv->atEOF()) {
        for (int f = 1; f <= csv->FieldCount(); ++f) {
            const CSVFieldPtr field = csv->IdxField(f);
            m_headings << (field ? field->StringValue() : QString());
        }
        csv->MoveNext();
        line = 1;
    }
    for (; !csv->atEOF(); csv->MoveNext(), ++line) {
        beginRow();
        for (int f = 1; f <= csv->FieldCount(); ++f) {
            if (const CSVFieldPtr &field = csv->IdxField(f))
                addCell(field->StringValue());
            else
                addCell({});
        }
        endRow(line, true);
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
    if (!excelimport::celldata())
        return Load::Failed;
    // Every column in use, past Z too, headed by its letters.
    const int columns = std::max(excelimport::excelColCount(), 0);
    QStringList letters;
    for (int c = 1; c <= columns; ++c)
        letters << colNumToString(c);
    const excelimport::CellMap &cells = *excelimport::celldata();
    Yield yield;
    for (int r = 1; r <= excelimport::excelmaxlines(); ++r) {
        const QString row = QString::number(r);
        beginRow();
        for (int c = 1; c <= columns; ++c)
            addCell(cells.value(QString(letters.at(c - 1) + row)));
        endRow(r, true);
        yield();
    }
    m_columns = columns;
    m_headings = letters;
    return Load::Ok;
}

RecordSelectionModel::Load RecordSelectionModel::loadOdbc()
{
    m_headingChoice = false;
    odbcfilemaker::gmcc() = odbcfilemaker::LoadODBCData();
    const databaseutils::RecordSetPtr rs = odbcfilemaker::gmcc();
    // With a connection, the read has said what the database answered.
    if (!rs)
        return odbcfilemaker::gmDB() ? Load::Unopened : Load::Failed;
    const int n = rs->FieldCount();
    for (int f = 1; f <= n; ++f)
        m_headings << rs->FieldName(f); // named also when the table has no rows
    Yield yield;
    for (qint32 i = 0; !rs->atEOF(); rs->MoveNext(), ++i) {
        beginRow();
        for (int f = 1; f <= n; ++f)
            addCell(rs->IdxField(f) ? valueText(rs->IdxField(f)->Value()) : QString());
        endRow(i, true);
        yield();
    }
    m_columns = std::max(m_columns, n);
    return Load::Ok;
}

namespace {

// A record column ("itemfield3", "userfield2", "locfield1") as the
// personality in use names it, as the details pages caption it; the item
// fields the program names itself by their own captions. A column nothing
// names keeps its own name.
QString fieldCaption(const QString &column)
{
    static const QRegularExpression form(QStringLiteral("^(itemfield|userfield|locfield)(\\d+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(column.trimmed());
    if (!m.hasMatch())
        return column;
    const QString prefix = m.captured(1).toLower();
    const int number = m.captured(2).toInt();
    const personality::Kind kind = prefix == QLatin1String("itemfield")   ? personality::ItemKind
                                   : prefix == QLatin1String("userfield") ? personality::UserKind
                                                                          : personality::LocationKind;
    const QStringList names = importstuff::fieldNamesFromPersonality(personality::kindWord(kind));
    for (int p = 0; p < names.size(); ++p)
        if (personality::fieldColumn(kind, p) == number && !names.at(p).trimmed().isEmpty())
            return names.at(p);
    if (kind == personality::ItemKind)
        for (const personality::FixedItemField &f : personality::kFixedItemFields)
            if (f.column == number) {
                const QString caption = f.caption ? QString::fromLatin1(f.caption) : personality::caption(f.captionSlot);
                if (!caption.trimmed().isEmpty())
                    return caption;
            }
    return column;
}

} // namespace

RecordSelectionModel::Load RecordSelectionModel::loadLayoutData(OpenLayout &layout, RunState &run)
{
    const label::Document &doc = layout.doc;
    m_headingChoice = false;
    if (QFileInfo(doc.file.labellayoutname).fileName().isEmpty())
        return Load::NoLayout;
    const LabelManager::LayoutPtr model = LabelManager::CurrentLabelLayout(doc);
    if (!model)
        return Load::Failed;
    // The rows of the statement the print run reads (a search or a sort of
    // the record list may be in force), so that a row's tag is its place in
    // what is printed. A layout opened without the engine has only its own
    // records.
    const databaseutils::BoundQuery printed = listrun::printSelection(doc);
    // A layout read for the record list left its records out: they are
    // loaded now that they are asked for.
    if (printed.isEmpty() && model->recordsLeftOut)
        model->reloadDataSet(layout, run);
    std::shared_ptr<DataManager::KorvaneRecordSet> data = model->dataSet;
    if (!printed.isEmpty()) {
        data.reset();
        const QString table = builtInDatabase(model->database);
        const QString &currentdbstr = doc.source.currentdbstr;
        const QString base = !currentdbstr.isEmpty() ? currentdbstr : table.isNull() ? model->database : table;
        // A local database file that is not there has no records (opening
        // it would be the database layer's answer to a damaged store).
        if (datastore::dbconn.server == 0 && !QFileInfo::exists(databaseutils::localdbpath(base)))
            return Load::NoData;
        const databaseutils::DbHandle db = databaseutils::dbopen(base);
        if (!db)
            return Load::Unopened;
        // The layout's own query is SQL from outside: each of its rows is
        // read under the bounds of such SQL. The record list's search is the
        // program's own.
        const bool own = datastore::gsearch.isEmpty();
        QString problem;
        const databaseutils::RecordSetPtr rs = own ? databaseutils::layoutselect(db, printed.sql, printed.values, &problem)
                                                   : databaseutils::datasqlselect(db, printed.sql, printed.values);
        if (!rs) {
            m_refusal = own ? problem : db->ErrorMessage();
            m_refusingDatabase = base;
            databaseutils::dbclose(db);
            return Load::Refused;
        }
        if (!rs->atEOF())
            data = std::make_shared<DataManager::KorvaneRecordSet>(*rs);
        // Rows that stopped coming part way are not listed as though they
        // were all.
        const QString stopped = own ? rs->Failure() : QString();
        rs->Close();
        databaseutils::dbclose(db);
        if (!stopped.isEmpty()) {
            ui::msgbox(QStringLiteral("The records of the layout \"%1\" could not all be read (%2), so nothing was "
                                      "printed. Make the layout's query lighter and print again.")
                           .arg(QFileInfo(doc.file.labellayoutname).fileName(), stopped));
            return Load::Stopped;
        }
    }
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
    // The columns are the fields the layout's body prints, in the body's
    // order: a report's heading k belongs to its body element k, whatever
    // the field's place in the table, so each heading stands over the
    // values it names. A field without a heading (a label's) is headed by
    // the personality's caption of it. A body that prints no field lists the data's own
    // columns in order, under the layout's headings or else their captions,
    // so that the rows can be seen and chosen.
    const QStringList names = data->Values && !data->Values->empty() ? data->Values->front().Keys() : QStringList();
    QStringList fields;
    m_headings.clear();
    for (const auto &[field, e] : bodyFields(doc, names)) {
        const QString heading = model->headings.value(e).trimmed();
        fields << field;
        m_headings << (heading.isEmpty() ? fieldCaption(field) : heading);
    }
    if (fields.isEmpty()) {
        // The new-layout wizard writes a label's headings as a row of empty
        // ones; a column whose heading is blank is headed by its caption, so
        // no column stands under an empty heading.
        m_headings.clear();
        for (int c = 0; c < std::max(int(model->headings.size()), int(names.size())); ++c) {
            const QString heading = model->headings.value(c).trimmed();
            m_headings << (heading.isEmpty() && c < names.size() ? fieldCaption(names.at(c)) : model->headings.value(c));
        }
        for (int c = int(m_headings.size()); c < data->FieldCount; ++c)
            m_headings << QString::number(c + 1);
    }
    const int columns = int(m_headings.size());
    data->MoveFirst();
    Yield yield;
    for (qint32 i = 0; i < data->Count(); ++i) {
        data->MoveTo(i + 1); // rows counted from 1
        if (numbering(*data))
            continue;
        beginRow();
        for (int c = 0; c < columns; ++c)
            addCell(valueText(fields.isEmpty() ? data->idxField(c) : data->Field(fields.at(c))));
        endRow(i, false);
        yield();
    }
    m_columns = columns;
    return Load::Ok;
}

QString layoutColumnField(const label::Document &doc, const QStringList &names, int column)
{
    const QList<std::pair<QString, int>> fields = bodyFields(doc, names);
    return column >= 1 && column <= fields.size() ? fields.at(column - 1).first : QString();
}

void RecordSelectionModel::setSearch(const QString &text)
{
    beginResetModel();
    m_shown.clear();
    const bool all = text.trimmed().isEmpty();
    // A row's span is its cells joined with nothing between them, so a
    // text can match across two neighbouring cells.
    const QStringMatcher matcher(text, Qt::CaseInsensitive);
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (all || matcher.indexIn(joined(m_rows[size_t(i)])) >= 0)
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
    return cell(m_rows[size_t(m_shown[index.row()])], index.column()).toString();
}

QVariant RecordSelectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (m_doc && m_doc->source.iscsv == 1 && m_headings.isEmpty())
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
