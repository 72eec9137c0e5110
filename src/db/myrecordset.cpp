#include "db/myrecordset.h"

#include "state/runstate.h"
#include "db/database.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/printrunstate.h"

#include <QMetaType>

// ---- My_DatabaseField ----

My_DatabaseField::My_DatabaseField(const databaseutils::DatabaseField *field)
{
    if (field) {
        zName = field->Name();
        zValue = field->Value();
    }
}

// The conversions are the database layer's own, so a value reads the same
// through the adapter as straight from the result.
QString My_DatabaseField::StringValue() const { return databaseutils::DatabaseField(zName, zValue).StringValue(); }

double My_DatabaseField::DoubleValue() const { return databaseutils::DatabaseField(zName, zValue).DoubleValue(); }

// ---- My_RecordSet ----

namespace {

My_FieldPtr emptyField() { return std::make_shared<My_DatabaseField>(); }

// Any server type but the local database file: such a result cannot be
// trusted to step backwards, so the print query is run again instead.
bool onServer() { return datastore::dbconn.server != 0; }

// A result that steps back by itself: any on the local file, and one read
// forward only anywhere (it runs its own statement again).
bool stepsBackItself(const My_RecordSet::RecordSetPtr &rs) { return !onServer() || (rs && rs->ForwardOnly()); }

} // namespace

int My_RecordSet::Row::find(QStringView name) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

My_RecordSet::My_RecordSet(const RecordSetPtr &source, bool supportsMovement, Rerun rerun) : zRerun(std::move(rerun))
{
    if (!source)
        return;
    zSupportsMovement = supportsMovement;
    attach(source);
}

My_RecordSet::~My_RecordSet() { Close(); }


void My_RecordSet::RecSet(const RecordSetPtr &rs) { attach(rs); }

void My_RecordSet::renew()
{
    // Only ever counted up, on the one thread that reads records.
    static quint64 generations = 0;
    zGeneration = ++generations;
}

void My_RecordSet::attach(const RecordSetPtr &rs)
{
    zMyRecordSet = rs;
    renew();
    zFieldCount = rs ? rs->FieldCount() : 0;
    zSlots.clear();
    zSlotCount = 0;
    zRecCount = rs ? rs->RecordCount() : 0;
    zHighestIndex = zRecCount - 1;
    if (!zSupportsMovement) {
        zData.clear();
        zData.resize(std::max(zRecCount, 0));
        zReadRow = (rs && !rs->atBOF() && !rs->atEOF()) ? 0 : -1;
    }
    if (zRecCount <= 0) {
        zCurrentIndex = -1;
        return;
    }
    zCurrentIndex = 0;
    if (zSupportsMovement)
        MoveFirst();
    else
        cacheCurrentRow();
}

void My_RecordSet::setRecordCount(int count)
{
    zRecCount = count;
    zHighestIndex = count - 1;
    if (!zSupportsMovement && zMyRecordSet)
        zData.resize(std::max(count, 0));
}

bool My_RecordSet::atEOF() const
{
    if (!zMyRecordSet)
        return true;
    if (zSupportsMovement)
        return zMyRecordSet->atEOF();
    // A result without rows is at its end at once, so a sequential reader reads nothing.
    return zCurrentIndex >= zRecCount || zRecCount <= 0;
}

bool My_RecordSet::atBOF() const
{
    if (!zMyRecordSet)
        return true;
    if (zSupportsMovement)
        return zMyRecordSet->atBOF();
    return zCurrentIndex < 0;
}

// ---- Moving ----

void My_RecordSet::MoveFirst()
{
    if (!zMyRecordSet || zRecCount <= 0)
        return;
    if (zSupportsMovement) {
        if (stepsBackItself(zMyRecordSet)) {
            zMyRecordSet->MoveFirst();
        } else if (zRerun.db && !zRerun.sql.isEmpty()) {
            RecordSetPtr rs = databaseutils::datasqlselect(zRerun.db, zRerun.sql, zRerun.values);
            // The record list shows this new run too.
            databaseutils::mainRecordSet = rs;
            zMyRecordSet = rs;
            renew();
        }
        zCurrentIndex = 0;
    } else {
        zCurrentIndex = 0;
        cacheCurrentRow();
    }
}

void My_RecordSet::MoveNext()
{
    if (!zMyRecordSet || zCurrentIndex > zHighestIndex)
        return;
    const int from = zCurrentIndex++;
    if (zSupportsMovement) {
        // Before the first row the wrapped result may already stand on its
        // first row (a server re-run, a result that cannot step back): that
        // row becomes current as it is.
        if (from == -1 && !zMyRecordSet->atBOF())
            return;
        zMyRecordSet->MoveNext();
    } else if (zCurrentIndex <= zHighestIndex) {
        cacheCurrentRow();
    }
}

void My_RecordSet::MovePrevious()
{
    if (!zMyRecordSet || zCurrentIndex < 0)
        return;
    if (zSupportsMovement) {
        if (stepsBackItself(zMyRecordSet)) {
            zMyRecordSet->MovePrevious();
        } else if (zRerun.db && !zRerun.sql.isEmpty()) {
            // Not through the database layer: the record list keeps its own result.
            RecordSetPtr rs = zRerun.db->SQLSelect(zRerun.sql, zRerun.values);
            zMyRecordSet = rs;
            renew();
            if (rs)
                for (int i = 0; i < zCurrentIndex - 1 && !rs->atEOF(); ++i)
                    rs->MoveNext();
        }
    }
    --zCurrentIndex;
}

void My_RecordSet::MoveLast()
{
    if (!zMyRecordSet || zRecCount <= 0)
        return;
    if (zSupportsMovement && stepsBackItself(zMyRecordSet)) {
        zMyRecordSet->MoveLast();
        zCurrentIndex = zHighestIndex;
        return;
    }
    if (zSupportsMovement) {
        while (zMyRecordSet && zCurrentIndex < zHighestIndex)
            MoveNext();
        return;
    }
    while (zCurrentIndex < zHighestIndex && !zMyRecordSet->atEOF())
        MoveNext();
}

void My_RecordSet::MoveToRecord(int row)
{
    if (row == zCurrentIndex || row < 0 || row > zHighestIndex || !zMyRecordSet)
        return;
    if (!zSupportsMovement) {
        // Stepping back costs nothing; stepping forward reads rows not cached yet.
        while (zCurrentIndex < row)
            MoveNext();
        while (zCurrentIndex > row)
            MovePrevious();
        return;
    }
    if (row < zCurrentIndex) {
        // A result read forward only goes back by running again from its
        // first row: once, not once a step.
        if (onServer() || zMyRecordSet->ForwardOnly()) {
            MoveFirst();
        } else {
            while (row < zCurrentIndex && zMyRecordSet)
                MovePrevious();
        }
    }
    while (zMyRecordSet && !atEOF() && zCurrentIndex < row)
        MoveNext();
    zCurrentIndex = row;
}

// ---- Row caching ----

void My_RecordSet::cacheCurrentRow()
{
    if (!zMyRecordSet || zCurrentIndex < 0 || zCurrentIndex >= static_cast<int>(zData.size()) ||
        zData[zCurrentIndex])
        return;
    // Rows are cached in order, so the wrapped result only ever moves forward.
    while (zReadRow < zCurrentIndex && !zMyRecordSet->atEOF()) {
        zMyRecordSet->MoveNext();
        ++zReadRow;
    }
    if (zReadRow == zCurrentIndex)
        pRecToData();
}

void My_RecordSet::pRecToData()
{
    if (zMyRecordSet->atBOF() || zMyRecordSet->atEOF() || zData[zCurrentIndex])
        return;
    auto row = std::make_unique<Row>();
    const int n = zMyRecordSet->FieldCount();
    if (static_cast<int>(zSlots.size()) == n) {
        // The later rows: each column straight to its entry (matching the
        // names again for every row made copying a window quadratic in the
        // number of columns).
        row->fields.resize(static_cast<size_t>(zSlotCount));
        for (int i = 1; i <= n; ++i)
            row->fields[static_cast<size_t>(zSlots[static_cast<size_t>(i - 1)])] =
                std::make_shared<My_DatabaseField>(zMyRecordSet->IdxField(i).get());
        zData[zCurrentIndex] = std::move(row);
        return;
    }
    row->fields.reserve(n);
    std::vector<int> columnSlots;
    columnSlots.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        auto f = std::make_shared<My_DatabaseField>(zMyRecordSet->IdxField(i).get());
        // Two columns of one name keep one entry, in the first one's place, with the later value.
        const int same = row->find(f->Name());
        if (same >= 0) {
            columnSlots.push_back(same);
            row->fields[same] = std::move(f);
        } else {
            columnSlots.push_back(static_cast<int>(row->fields.size()));
            row->fields.push_back(std::move(f));
        }
    }
    zSlots = std::move(columnSlots);
    zSlotCount = static_cast<int>(row->fields.size());
    zData[zCurrentIndex] = std::move(row);
}

// ---- Lookups ----

bool My_RecordSet::hasCurrentRow() const
{
    if (!zMyRecordSet || zCurrentIndex < 0 || zCurrentIndex >= zRecCount)
        return false;
    if (zSupportsMovement)
        return !zMyRecordSet->atBOF() && !zMyRecordSet->atEOF();
    return zCurrentIndex < static_cast<int>(zData.size()) && zData[zCurrentIndex];
}

const My_RecordSet::Row *My_RecordSet::currentCachedRow() const
{
    return hasCurrentRow() ? zData[zCurrentIndex].get() : nullptr;
}

My_FieldPtr My_RecordSet::Field(const QString &name) const
{
    if (!hasCurrentRow())
        return emptyField();
    if (zSupportsMovement)
        return std::make_shared<My_DatabaseField>(zMyRecordSet->Field(name).get());
    const Row *row = currentCachedRow();
    const int i = row->find(name);
    return i >= 0 ? row->fields[i] : emptyField();
}

bool My_RecordSet::FieldValue(QStringView name, QVariant &value) const
{
    if (!hasCurrentRow())
        return false;
    if (zSupportsMovement)
        return zMyRecordSet->FieldValue(name, value);
    const Row *row = currentCachedRow();
    const int i = row->find(name);
    if (i < 0 || row->fields[i]->Name().isEmpty())
        return false;
    value = row->fields[i]->Value();
    return true;
}

int My_RecordSet::ColumnOf(QStringView name) const
{
    if (!zMyRecordSet)
        return -1;
    if (zSupportsMovement)
        return zMyRecordSet->ColumnOf(name);
    // Every cached row has the same entries in the same places (zSlots), so
    // the place found in one row holds for all of them.
    const Row *row = currentCachedRow();
    if (!row)
        return -1;
    const int i = row->find(name);
    return i < 0 || row->fields[i]->Name().isEmpty() ? 0 : i + 1;
}

bool My_RecordSet::ValueAt(int column, QVariant &value) const
{
    if (!zMyRecordSet || zCurrentIndex < 0 || zCurrentIndex >= zRecCount)
        return false;
    // The wrapped result says itself whether it stands on a row (asking it
    // apart, as hasCurrentRow does, was a third of reading the value).
    if (zSupportsMovement)
        return zMyRecordSet->ValueAt(column, value);
    const Row *row = currentCachedRow();
    if (!row)
        return false;
    if (column < 1 || column > static_cast<int>(row->fields.size()))
        return false;
    value = row->fields[static_cast<size_t>(column - 1)]->Value();
    return true;
}

bool My_RecordSet::TextAt(int column, QString &text) const
{
    if (zSupportsMovement) {
        if (!zMyRecordSet || zCurrentIndex < 0 || zCurrentIndex >= zRecCount)
            return false;
        return zMyRecordSet->TextAt(column, text);
    }
    QVariant value;
    if (!ValueAt(column, value))
        return false;
    text = databaseutils::DatabaseField::textOf(value);
    return true;
}

My_FieldPtr My_RecordSet::IdxField(int index) const
{
    if (!hasCurrentRow())
        return emptyField();
    if (zSupportsMovement)
        return std::make_shared<My_DatabaseField>(zMyRecordSet->IdxField(index).get());
    const Row *row = currentCachedRow();
    if (index < 1 || index > static_cast<int>(row->fields.size()))
        return emptyField();
    return row->fields[index - 1];
}

int My_RecordSet::ColumnType(int column) const
{
    // A column's type belongs to the result, not to a row, so the cached form
    // asks the wrapped result too.
    return zMyRecordSet ? zMyRecordSet->ColumnType(column) : 0;
}

// ---- Closing and writing ----

void My_RecordSet::Close()
{
    if (zMyRecordSet) {
        zMyRecordSet->Close();
        zMyRecordSet.reset();
    }
    zData.clear();
    renew();
}

void My_RecordSet::Edit()
{
    if (zMyRecordSet)
        zMyRecordSet->Edit();
}

void My_RecordSet::Update()
{
    if (zMyRecordSet)
        zMyRecordSet->Update();
}

void My_RecordSet::DeleteRecord()
{
    if (zMyRecordSet)
        zMyRecordSet->DeleteRecord();
}

void My_RecordSet::Update(const std::shared_ptr<databaseutils::Database> &db, const QString &table,
                          const QString &column, const QString &keyColumn, const QString &value, int typeCode)
{
    if (zCurrentIndex == -1 || !db)
        return;
    // The key of the row this adapter stands on (in the cached form the
    // wrapped result may stand further on). Without one nothing is written,
    // rather than updating whatever row has key 0.
    const My_FieldPtr key = Field(pSanitize(keyColumn));
    if (key->Value().isNull() || !key->Value().isValid())
        return;
    const int type = databaseutils::sqlServerOf(db);
    const QString sql = QStringLiteral("UPDATE ") + databaseutils::quoteIdentifier(pSanitize(table), type) +
                        QStringLiteral(" SET ") + databaseutils::quoteIdentifier(pSanitize(column), type) +
                        QStringLiteral(" = ? WHERE ") + databaseutils::quoteIdentifier(pSanitize(keyColumn), type) +
                        QStringLiteral(" = ?");
    QVariant bound(value);
    if (typeCode > 0) {
        QVariant converted(value);
        if (converted.convert(QMetaType(typeCode)))
            bound = converted;
    }
    const qint64 keyValue = databaseutils::DatabaseField(key->Name(), key->Value()).Int64Value();
    db->SQLExecute(sql, {bound, keyValue});
}

QString My_RecordSet::pSanitize(const QString &name)
{
    QString s = name;
    s.remove(QLatin1Char('\''));
    s.remove(QLatin1Char(';'));
    s.remove(QLatin1Char(' '));
    return s;
}
