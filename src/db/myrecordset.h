#pragma once
// A query result reached by row number, for the record lists and the print
// run. Two forms:
//  - pass-through: moves the wrapped result itself and keeps it standing on
//    the current row, so callers may read that row straight from RecSet();
//    a result read forward only steps back by running its own statement
//    again; otherwise, on a database server (datastore::dbconn.server != 0), a step
//    backwards re-runs the query the set came from (setRerun) and reads
//    forward to the wanted row;
//  - cached: copies each row into memory the first time it is reached and
//    answers from that copy afterwards.
// Rows are numbered from 0 and columns from 1. A lookup that finds nothing
// (unknown name or position, no current row, closed) gives an empty field,
// never none.
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace databaseutils {
class Database;
class DatabaseField;
class RecordSet;
} // namespace databaseutils

// A copy of one column of one row: its name and value, with no link back to
// the result it came from.
class My_DatabaseField {
public:
    My_DatabaseField() = default;
    explicit My_DatabaseField(const databaseutils::DatabaseField *field);
    My_DatabaseField(const QString &name, const QVariant &value) : zName(name), zValue(value) {}

    QVariant Value() const { return zValue; }
    QString Name() const { return zName; }
    // The value as text; empty for none.
    QString StringValue() const;
    double DoubleValue() const;

private:
    QString zName;
    QVariant zValue;
};
using My_FieldPtr = std::shared_ptr<My_DatabaseField>;

class My_RecordSet {
public:
    using RecordSetPtr = std::shared_ptr<databaseutils::RecordSet>;

    // supportsMovement: true for the pass-through form, false for the cached
    // form. A none source leaves the adapter empty (RecordCount 0, atEOF()).
    // The query a pass-through set came from, run again on a database
    // server to step backwards (from the first row the result set behind
    // the record list, databaseutils::mainRecordSet, follows the new run).
    struct Rerun {
        std::shared_ptr<databaseutils::Database> db;
        QString sql;
        QVariantList values;
    };
    My_RecordSet(const RecordSetPtr &source, bool supportsMovement, Rerun rerun = {});
    ~My_RecordSet();
    My_RecordSet(const My_RecordSet &) = delete;
    My_RecordSet &operator=(const My_RecordSet &) = delete;

    // The wrapped result; none after Close.
    RecordSetPtr RecSet() const { return zMyRecordSet; }
    // Attaches another result and stands on its first row.
    void RecSet(const RecordSetPtr &rs);

    // Gives the real row count (from a count query) without moving.
    void setRecordCount(int count);

    int CurrentIndex() const { return zCurrentIndex; }
    int RecordCount() const { return zRecCount; }
    int FieldCount() const { return zFieldCount; }
    bool atEOF() const;
    bool atBOF() const;

    void MoveToRecord(int row);
    void MoveNext();
    void MovePrevious();
    void MoveFirst();
    void MoveLast();

    My_FieldPtr Field(const QString &name) const;
    My_FieldPtr IdxField(int index) const;
    // The value of the named column of the current row, as Field gives it
    // but without making a field; false when there is no such column.
    bool FieldValue(QStringView name, QVariant &value) const;
    // A column's place for ValueAt: the column FieldValue finds for the name
    // (from 1), 0 when it finds none, -1 when the place cannot be known yet
    // (the cached form before its first row, a result that finds names its
    // own way). A place holds while Generation stays the same.
    int ColumnOf(QStringView name) const;
    // The value at a place ColumnOf gave, of the current row, as FieldValue
    // gives it; false where FieldValue would be.
    bool ValueAt(int column, QVariant &value) const;
    // The value at that place as its text (DatabaseField::textOf).
    bool TextAt(int column, QString &text) const;
    // A number no other result of any set has had: it changes whenever the
    // result behind the set does (attached, run again, closed).
    quint64 Generation() const { return zGeneration; }
    // The column's type code as the wrapped result reports it (QMetaType id), 0 when unknown.
    int ColumnType(int column) const;

    void Close();
    void Edit();
    void Update();
    void DeleteRecord();
    // Writes one value of the current row back: UPDATE table SET column = ?
    // WHERE keyColumn = ?, with the current row's key and the value bound.
    // typeCode is a QMetaType id the value is converted to before binding
    // (0: bound as given). Nothing happens before the first row.
    void Update(const std::shared_ptr<databaseutils::Database> &db, const QString &table, const QString &column,
                const QString &keyColumn, const QString &value, int typeCode);

    // Removes single quotes, semicolons and spaces from a table or column name.
    static QString pSanitize(const QString &name);

private:
    // One cached row: columns in order of first appearance; a later column
    // of the same name (letter case ignored) replaces the earlier value.
    struct Row {
        std::vector<My_FieldPtr> fields;
        int find(QStringView name) const;  // position, -1 when missing
    };

    void attach(const RecordSetPtr &rs);
    // Another result stands behind the set: places found before no longer hold.
    void renew();
    bool hasCurrentRow() const;
    const Row *currentCachedRow() const;
    // Cached form: reads the wrapped result forward to row zCurrentIndex and caches it.
    void cacheCurrentRow();
    void pRecToData();

    RecordSetPtr zMyRecordSet;
    quint64 zGeneration = 0;
    bool zSupportsMovement = false;
    Rerun zRerun;
    int zCurrentIndex = -1;
    int zRecCount = 0;
    int zHighestIndex = -1;
    int zFieldCount = 0;
    std::vector<std::unique_ptr<Row>> zData;
    int zReadRow = -1;  // cached form: the row the wrapped result stands on
    // Cached form: the entry of a row each column of the result goes to
    // (two columns of one name share one); worked out from the first row
    // cached, as the names belong to the result, not to a row.
    std::vector<int> zSlots;
    int zSlotCount = 0;
};
