#pragma once
// The label data sources over what the engine reads records from: the
// built-in tables and an ODBC table (a query result), a CSV file, the loaded
// worksheet, and no records at all (serial numbers, print-time fields, a
// layout without data). Each moves onto a record and resolves there what
// the layout draws of it beyond its fields: the stored picture and the
// first row of each relationship its texts name, once a record, so that no
// drawer and no data text opens a database.
#include "label/datasource.h"
#include "db/databaseutils.h"
#include "layout/datatext.h"

#include <QStringList>
#include <memory>

class My_RecordSet;
class CSVRecordSet;
namespace datastore {
class LoanFines;
}

namespace parselabels {

struct OpenLayout;
struct RunState;

// What a layout asks of each record beyond its fields.
struct RecordNeeds {
    // The layout's relationship table and the slots its texts name.
    QStringList relationships;
    QList<int> relatedSlots;
    // A picture element that names no file draws the record's stored
    // picture, from the pictures table of its kind (0 items, 1 users,
    // 2 locations).
    bool storedPicture = false;
    int pictureKind = 0;
    // The layout whose source and print-time fields a relationship's query
    // codes read, and the run they are read for.
    OpenLayout *layout = nullptr;
    RunState *run = nullptr;
    // The other databases the relationships read, opened on the first
    // record and kept by the source for the job: shared by the copies of
    // these needs, closed when the last of them goes with its source.
    std::shared_ptr<RelatedDatabases> databases;
    // Given by a print run whose layout holds the fine code: the fine of
    // each record's item out is worked out on the move onto it, its loans
    // read on one connection for the job, shared as the databases are.
    std::shared_ptr<datastore::LoanFines> loanFines;
};
// Whether the layout lines items hold the fine code ("%/F").
bool holdsFineCode(const QStringList &items);
// The needs of the layout lines items, with its relationship table; source
// is the layout's data source (its header's), db the database its records
// come from (which tells the picture kind of an ODBC connection). The
// relationships' query codes read layout and run.
RecordNeeds recordNeeds(OpenLayout &layout, RunState &run, const QStringList &items, const QStringList &relationships,
                        const QString &source, const databaseutils::Database *db);

// A query result: the built-in tables' records or an ODBC table's. The
// numbering row ("*****" in idField) is stepped over wherever it stands.
class TableSource final : public label::DataSource {
public:
    TableSource(std::shared_ptr<My_RecordSet> rows, databaseutils::DbHandle db, QString idField, RecordNeeds needs);
    bool atEnd() const override;
    void next() override;
    void moveTo(int tag) override;
    int count() const override;
    const label::Record &record() const override { return m_record; }
    // The result standing on the record (the field codes read it).
    My_RecordSet *recordSet() const { return m_rows.get(); }
    databaseutils::Database *database() const { return m_db.get(); }

private:
    void arrive();
    std::shared_ptr<My_RecordSet> m_rows;
    databaseutils::DbHandle m_db;
    QString m_idField;
    RecordNeeds m_needs;
    label::Record m_record;
};

// A result that reads forward only cannot say ahead how many rows it holds
// (an ODBC driver's, a server's without a size): the rows are counted by
// the same statement inside a count, with the same values, on the same
// connection. -1 when that count cannot be had. fromOutside: the layout's
// own query, counted under the bounds of SQL from outside (layoutselect).
int countRows(const databaseutils::DbHandle &db, const QString &sql, const QVariantList &values,
              bool fromOutside = false);

// The rows of a CSV file, read forward; a row's columns are its record's
// fields, unnamed, by number from 1.
class CsvSource final : public label::DataSource {
public:
    CsvSource(const QString &path, RecordNeeds needs);
    ~CsvSource() override;
    bool atEnd() const override;
    void next() override;
    void moveTo(int tag) override;
    int count() const override;
    const label::Record &record() const override { return m_record; }

private:
    void arrive();
    std::unique_ptr<CSVRecordSet> m_csv;
    RecordNeeds m_needs;
    label::Record m_record;
};

// The loaded worksheet, row by row from 1; its cells are the fields, named
// by their column letters. The row it stands on is its own.
class WorkbookSource final : public label::DataSource {
public:
    explicit WorkbookSource(RecordNeeds needs);
    bool atEnd() const override;
    void next() override;
    void moveTo(int row) override;
    int count() const override;
    const label::Record &record() const override { return m_record; }
    int row() const;

private:
    void arrive();
    int m_row = 0;
    bool m_end = true;
    RecordNeeds m_needs;
    label::Record m_record;
};

// No records: serial numbers, print-time fields or nothing feed the labels.
// It is never used up; what ends such a run is its count or range.
class NoRecords final : public label::DataSource {
public:
    bool atEnd() const override { return false; }
    void next() override {}
    void moveTo(int) override {}
    int count() const override { return -1; }
    const label::Record &record() const override { return m_record; }

private:
    label::Record m_record;
};

// The record a result stands on, resolved as a source resolves it: for the
// walks that draw one record without a run (the label editor's canvas).
label::Record resolvedRecord(My_RecordSet *rows, databaseutils::Database *db, const RecordNeeds &needs);

} // namespace parselabels
