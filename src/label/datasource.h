#pragma once
// Records as the label pipeline reads them. A data source stands on one
// record at a time and moves forward (or to a chosen row); everything the
// drawing of that record needs beyond its fields is read when the source
// moves onto it: the record's stored picture, already decoded, the first
// row of each relationship the layout's texts name, and the fine its item
// owes when the texts hold the fine code. The drawers and
// the data-text evaluation read the record and open nothing.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace label {

// The record's stored picture: the image the bounded reader decoded, or why
// it refused the stored bytes (empty when nothing was stored or asked for).
struct StoredPicture {
    QImage image;
    QString refusal;
};

// One relationship of the layout resolved for the record: the first row its
// query gave (no names when it gave none), or why it could not run.
struct RelatedRow {
    bool resolved = false; // false: the layout's texts never name it
    QStringList names;
    QStringList values;
    QString fault;
    // The value of a column of the row, its name matched ignoring case;
    // found is false when the row has no such column (or no row).
    QString value(const QString &name, bool *found = nullptr) const;
};

// What the record's item owes on its current loans, each loan fined by its
// own due date, worked out on the move onto it when the layout's texts hold
// the fine code and the item is out.
struct LoanFine {
    bool resolved = false; // false: not worked out for this record
    bool onFile = false;   // false: no current loan of the item is on file
    double owed = 0;
    QString fault; // why the loans could not be read
};

class Record {
public:
    // What the record's fields are: a query result's named columns; a CSV
    // file's row, its columns unnamed and reached by number from 1; or a
    // worksheet's row, each cell named by its column letters ("A", "AB").
    // A data text's CSV column and worksheet cell codes read a record of
    // their own kind only.
    enum class Kind { Table, CsvRow, SheetRow };
    Kind kind() const { return m_kind; }
    void setKind(Kind kind) { m_kind = kind; }

    // The fields in their order, counted from 1.
    int fieldCount() const { return int(m_names.size()); }
    QString name(int position) const { return m_names.value(position - 1); }
    // Invalid past the last field.
    QVariant value(int position) const { return m_values.value(position - 1); }
    // The field of that name, ignoring case (the first of that name);
    // invalid when the record has none.
    QVariant value(const QString &name) const;
    // 0 when the record has no field of that name.
    int position(const QString &name) const;
    bool isEmpty() const { return m_names.isEmpty(); }

    // The record's stored picture (a layout with a picture element that
    // names no file asks for it).
    const StoredPicture &picture() const { return m_picture; }
    // The relationship of table slot slot (0 to 3), as resolved on the move
    // onto this record; null when the layout names none at that slot.
    const RelatedRow *related(int slot) const;
    const LoanFine &loanFine() const { return m_loanFine; }

    // The source fills these as it moves; a clear keeps the kind.
    void clear();
    void addField(const QString &name, const QVariant &value);
    void setPicture(StoredPicture picture) { m_picture = std::move(picture); }
    void setRelated(int slot, RelatedRow row);
    void setLoanFine(LoanFine fine) { m_loanFine = std::move(fine); }

private:
    Kind m_kind = Kind::Table;
    QStringList m_names;
    QList<QVariant> m_values;
    StoredPicture m_picture;
    QList<RelatedRow> m_related;
    LoanFine m_loanFine;
};

class DataSource {
public:
    virtual ~DataSource() = default;
    // True past the last record (a source of no records is at its end at once).
    virtual bool atEnd() const = 0;
    // The next record.
    virtual void next() = 0;
    // The record of that tag: its place in the source as the record choice
    // window lists it (a worksheet's row number, a table's row from 0, a
    // CSV file's line from 0).
    virtual void moveTo(int tag) = 0;
    // How many records the source holds, -1 when it cannot tell ahead.
    virtual int count() const { return -1; }
    // The record it stands on (an empty record at its end).
    virtual const Record &record() const = 0;
};

} // namespace label
