#include "layout/labelsources.h"

#include "state/enginestate.h"
#include "db/csvrecordset.h"
#include "db/database.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "layout/datatext.h"
#include "layout/excelimport.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "records/openlayout.h"
#include "records/fines.h"
#include "records/picturestore.h"
#include "state/labelrun.h"

#include <QRegularExpression>

namespace parselabels {

namespace du = databaseutils;

RecordNeeds recordNeeds(OpenLayout &layout, RunState &run, const QStringList &items, const QStringList &relationships,
                        const QString &source, const du::Database *db)
{
    RecordNeeds needs;
    needs.layout = &layout;
    needs.run = &run;
    needs.relationships = relationships;
    // A related field is written "<" relationship "." field ">" wherever a
    // data text holds it (a part of its own, a field code, a query code).
    static const QRegularExpression reference(QStringLiteral("<([^<>.|^]+)\\."));
    for (QString line : items) {
        if (line.startsWith(QLatin1Char('\n')))
            line.remove(0, 1);
        if (line.startsWith(QLatin1String("<Pic"), Qt::CaseInsensitive)) {
            const QStringList fields = line.split(QLatin1Char('|'));
            const QString data = fields.value(5);
            if (data.section(QLatin1Char('='), 1).trimmed().isEmpty())
                needs.storedPicture = true;
        }
        if (line.startsWith(QLatin1String("<Relationship"), Qt::CaseInsensitive))
            continue;
        for (auto m = reference.globalMatch(line); m.hasNext();) {
            const QString name = m.next().captured(1);
            if (name.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0)
                continue;
            const int slot = relationshipSlot(name, relationships);
            if (slot >= 0 && !needs.relatedSlots.contains(slot))
                needs.relatedSlots << slot;
        }
    }
    if (!needs.relatedSlots.isEmpty())
        needs.databases = std::make_shared<RelatedDatabases>();

    // The picture's kind is the layout's data source (items, users or
    // locations): on an ODBC source the three kinds share one connection,
    // whose name tells none of them, and their pictures lie in tables of
    // their own.
    if (source.compare(QLatin1String("halvxusers"), Qt::CaseInsensitive) == 0)
        needs.pictureKind = 1;
    else if (source.compare(QLatin1String("halvxloc"), Qt::CaseInsensitive) == 0)
        needs.pictureKind = 2;
    else if (source.compare(QLatin1String("halvxitems"), Qt::CaseInsensitive) == 0)
        needs.pictureKind = 0;
    else if (db && !db->DatabaseName.isEmpty() && db->DatabaseName == init::dbNames.userbase)
        needs.pictureKind = 1;
    else if (db && !db->DatabaseName.isEmpty() && db->DatabaseName == init::dbNames.locbase)
        needs.pictureKind = 2;
    return needs;
}

bool holdsFineCode(const QStringList &items)
{
    // A field code that begins with "/F" is the item's fine.
    static const QRegularExpression fineCode(QStringLiteral("%/F"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &line : items)
        if (!line.trimmed().startsWith(QLatin1String("<Relationship"), Qt::CaseInsensitive) && line.contains(fineCode))
            return true;
    return false;
}

namespace {

// The stored picture of the record rows stands on, read by the one bounded
// reader of stored pictures (decoded once for the run whatever the number
// of labels); a refusal names the record.
label::StoredPicture storedPicture(My_RecordSet *rows, du::Database *db, int kind)
{
    label::StoredPicture picture;
    if (!rows || !db || rows->atEOF())
        return picture;
    const QString id = rows->IdxField(1)->StringValue();
    if (id.isEmpty())
        return picture;
    const datastore::StoredPicture read = datastore::readRecordPicture(*db, kind, id);
    picture.image = read.image;
    if (!read.refusal.isEmpty()) {
        static const char *const kinds[] = {"item", "user", "location"};
        picture.refusal =
            QStringLiteral("the picture of %1 \"%2\" is refused: %3").arg(QLatin1String(kinds[kind]), id, read.refusal);
    }
    return picture;
}

// The fine an item out owes on its loans, as the fine code prints it; an
// item in owes none, and a record that is no item's is fined by its date
// (the fine code's own reading).
// A user's record (no due-back date of its own) owes the fines of the
// user's current loans.
label::LoanFine loanFine(const label::Record &record, datastore::LoanFines &loans)
{
    label::LoanFine fine;
    const int status = record.position(QStringLiteral("itemfield7"));
    const int id = record.position(QStringLiteral("itemfield0"));
    const int user = record.position(QStringLiteral("userfield0"));
    const bool userRecord = user > 0 && record.position(QStringLiteral("itemfield9")) <= 0;
    if (!userRecord &&
        (status <= 0 || id <= 0 ||
         du::DatabaseField::textOf(record.value(status)).trimmed().compare(QLatin1String("OUT"), Qt::CaseInsensitive) != 0))
        return fine;
    fine.resolved = true;
    try {
        const std::optional<double> owed =
            userRecord ? std::optional<double>(loans.ofUser(du::DatabaseField::textOf(record.value(user))))
                       : loans.of(du::DatabaseField::textOf(record.value(id)));
        fine.onFile = owed.has_value();
        fine.owed = owed.value_or(0);
    } catch (const std::exception &e) {
        fine.fault = QString::fromUtf8(e.what());
    }
    return fine;
}

void resolve(label::Record &record, My_RecordSet *rows, du::Database *db, const RecordNeeds &needs)
{
    if (needs.storedPicture)
        record.setPicture(storedPicture(rows, db, needs.pictureKind));
    if (needs.loanFines)
        record.setLoanFine(loanFine(record, *needs.loanFines));
    if (needs.relatedSlots.isEmpty())
        return;
    for (const int slot : needs.relatedSlots)
        record.setRelated(slot, resolveRelationship(*needs.layout, *needs.run, needs.relationships.value(slot), rows,
                                                       needs.databases.get()));
}

} // namespace

label::Record resolvedRecord(My_RecordSet *rows, du::Database *db, const RecordNeeds &needs)
{
    label::Record record;
    if (!rows || rows->atEOF())
        return record;
    for (int f = 1; f <= rows->FieldCount(); ++f) {
        const My_FieldPtr field = rows->IdxField(f);
        record.addField(field->Name(), field->Value());
    }
    resolve(record, rows, db, needs);
    return record;
}

// ---- Query results ----

TableSource::TableSource(std::shared_ptr<My_RecordSet> rows, du::DbHandle db, QString idField, RecordNeeds needs)
    : m_rows(std::move(rows)), m_db(std::move(db)), m_idField(std::move(idField)), m_needs(std::move(needs))
{
    arrive();
}

bool TableSource::atEnd() const { return !m_rows || m_rows->atEOF(); }

void TableSource::next()
{
    if (!m_rows)
        return;
    m_rows->MoveNext();
    arrive();
}

void TableSource::moveTo(int tag)
{
    if (!m_rows)
        return;
    m_rows->MoveToRecord(tag);
    arrive();
}

int TableSource::count() const { return m_rows ? m_rows->RecordCount() : 0; }

void TableSource::arrive()
{
    // The numbering row is never placed: the source steps over it wherever
    // the sort has put it.
    if (m_rows && !m_idField.isEmpty()) {
        while (!m_rows->atEOF()) {
            const My_FieldPtr f = m_rows->Field(m_idField);
            if (!f || f->StringValue() != QLatin1String("*****"))
                break;
            m_rows->MoveNext();
        }
    }
    m_record = resolvedRecord(m_rows.get(), m_db.get(), m_needs);
}

int countRows(const du::DbHandle &db, const QString &sql, const QVariantList &values, bool fromOutside)
{
    QString inner = sql.trimmed();
    while (inner.endsWith(QLatin1Char(';')))
        inner.chop(1);
    if (!db || inner.isEmpty())
        return -1;
    const QString counted = QStringLiteral("SELECT count(*) FROM (") + inner + QStringLiteral("\n) hx_rows");
    const du::RecordSetPtr count =
        fromOutside ? du::layoutselect(db, counted, values) : du::selectreadonly(db, counted, values);
    if (!count || count->atEOF())
        return -1;
    const du::FieldPtr n = count->IdxField(1);
    const int rows = n ? n->IntegerValue() : -1;
    count->Close();
    return rows;
}

// ---- CSV files ----

// A label's data file is as often as not one a spreadsheet saved as "CSV
// UTF-8": its byte order mark is no text of the first label's first cell.
CsvSource::CsvSource(const QString &path, RecordNeeds needs)
    : m_csv(std::make_unique<CSVRecordSet>(path, CSVRecordSet::Counting::All, 0, CSVRecordSet::Mark::Dropped)),
      m_needs(std::move(needs))
{
    m_record.setKind(label::Record::Kind::CsvRow);
    arrive();
}

CsvSource::~CsvSource() { m_csv->Close(); }

bool CsvSource::atEnd() const { return m_csv->atEOF(); }

void CsvSource::next()
{
    m_csv->MoveNext();
    arrive();
}

void CsvSource::moveTo(int tag)
{
    // A file is read forward: a row behind the one read is not gone back to.
    while (!m_csv->atEOF() && m_csv->RecordIndex < tag) {
        m_csv->MoveNext();
        yieldSliced();
    }
    arrive();
}

int CsvSource::count() const { return m_csv->RecordCount(); }

void CsvSource::arrive()
{
    m_record.clear();
    if (m_csv->atEOF())
        return;
    // A CSV file's columns have no names: they are reached by number.
    for (int f = 1; f <= m_csv->FieldCount(); ++f) {
        const CSVFieldPtr &field = m_csv->IdxField(f);
        m_record.addField(QString(), field ? field->StringValue() : QString());
    }
    // Relationships read their codes from the print-time fields here.
    resolve(m_record, nullptr, nullptr, m_needs);
}

// ---- Worksheets ----

WorkbookSource::WorkbookSource(RecordNeeds needs) : m_needs(std::move(needs))
{
    m_record.setKind(label::Record::Kind::SheetRow);
    moveTo(1);
}

bool WorkbookSource::atEnd() const { return m_end; }

void WorkbookSource::next() { moveTo(m_row + 1); }

void WorkbookSource::moveTo(int row)
{
    // The sheet's cells are read by their row: past its last row the source
    // is used up. The row is the source's own: the record it hands carries
    // the cells, so no reader follows a row kept beside it.
    m_row = row;
    m_end = row < 1 || row > excelimport::excelmaxlines();
    arrive();
}

int WorkbookSource::count() const { return std::max(excelimport::excelmaxlines(), 0); }

int WorkbookSource::row() const { return m_row; }

void WorkbookSource::arrive()
{
    m_record.clear();
    if (m_end)
        return;
    // Each cell of the row is a field named by its column letters, as the
    // worksheet's cells are keyed ("B" of row 3 is cell B3): the cell code
    // names its column by those letters, and the sheet has no row of
    // column names of its own (its first row is data).
    const QString row = QString::number(m_row);
    for (int c = 1; c <= excelimport::excelColCount(); ++c) {
        const QString letters = colNumToString(c);
        m_record.addField(letters, excelimport::getcell(letters, row));
    }
    resolve(m_record, nullptr, nullptr, m_needs);
}

} // namespace parselabels
