#pragma once
// The record list's rows: one selection of a record table, read in windows
// of rows as the list shows them and counted with COUNT(*), never walked
// whole. The first window can be read before the count: a list shows its
// first screen at once and learns how many rows follow afterwards. Data row n is the n-th record of the selection in its order; the
// hidden numbering record ("*****") is left out by the statement itself, so
// the rows listed, opened and counted are the same rows.
#include "db/database.h"
#include "db/querycodes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class My_RecordSet;

namespace listrun {

// " ORDER BY" the field (quoted for the server type), as a whole number when
// numeric (CAST AS SIGNED on MySQL, which refuses AS INTEGER; AS INTEGER
// elsewhere), descending when asked. Empty for an empty field name. On the
// program's own local file (db) texts sort in the user's language's order.
QString sortClause(const QString &field, bool numeric, bool descending, int serverType,
                   const databaseutils::DbHandle &db = {});

class RecordRows {
public:
    // select: a SELECT of one record table without ORDER BY, with the
    // values bound to its "?" places (every statement the rows run wraps it
    // whole, so the places keep their order and the values go with each);
    // orderBy: a sortClause (or empty). The table's id column is "<prefix>0".
    RecordRows(databaseutils::DbHandle db, const databaseutils::BoundQuery &select, const QString &orderBy);
    // The same selection in another order: the count, when known, is kept
    // (a sort does not change how many rows there are).
    RecordRows(const RecordRows &rows, const QString &orderBy);
    // Rows already made, each a row of cell texts under the names: a report
    // whose data is a file (the kit audit's result list), its cells
    // evaluated as it was listed. No database is read.
    RecordRows(const QStringList &names, const QList<QStringList> &rows);
    // True for rows already made: their cells are shown as they are.
    bool evaluated() const { return m_evaluated; }

    // The number of rows; -1 when the database refused the count. Counts
    // when the count is not known yet: a scan of the selection, which on a
    // large table takes a while.
    int count();
    // The rows known without counting: reads the first window. The exact
    // count when it is known or the selection fits in the first window,
    // otherwise the rows of the first window (more follow); -1 when the
    // database refused the selection.
    int rowsKnown();
    // Whether count() is known (answers without reading).
    bool counted() const { return m_count >= 0; }
    // Forgets the rows read and their count: the next reader reads the
    // selection again, as the database holds it now. Rows already made
    // have nothing to read again.
    void readAgain();
    // Takes a count made of the same selection in another order.
    void adoptCount(int count)
    {
        if (count >= 0)
            m_count = count;
    }
    // The row's columns as text (1 to columns, unescaped, not trimmed); empty
    // for a row outside the selection.
    QStringList row(int dataRow);
    // One column of the row (from 0) as its record's field gives it: the
    // value as text, neither trimmed nor unescaped. Empty for a row outside
    // the selection or a column it does not have.
    QString text(int dataRow, int column);
    // The column a record's field of that name is read from (letter case
    // ignored; of two columns of one name the later, as a record keeps
    // them); -1 when the selection has none or no rows.
    int columnOf(const QString &name);
    // The row's record id (its first column).
    QString id(int dataRow);
    // Every row of the selection, in order, as row() gives it, read in one
    // statement: each record once as the database holds it when the
    // statement runs, whatever another station adds or deletes meanwhile
    // (windows read one after another would skip or repeat the rows that
    // moved between them). The rows read are not kept. False when the
    // database refused the selection.
    bool eachRow(const std::function<void(const QStringList &)> &take);
    // The row's record, for data texts that read its fields by name: a
    // record set standing on it, good until the next call. Null for a row
    // outside the selection. Made from the window of rows already read, not
    // by reading the rows again.
    My_RecordSet *record(int dataRow);
    QStringList columnNames();
    QString statement() const { return m_rows; }
    const databaseutils::DbHandle &database() const { return m_db; }
    // The selection as given (without the sort clause), with its values.
    const databaseutils::BoundQuery &selection() const { return m_select; }
    // Rows read per window.
    static constexpr int kWindow = 100;

private:
    bool fetch(int first);
    // Reads the window that holds the row unless it is read already; its
    // place in the window, or -1 for a row outside the selection.
    int place(int dataRow);
    databaseutils::RecordSetPtr runWindow(int first);
    databaseutils::DbHandle m_db;
    databaseutils::BoundQuery m_select;
    QString m_rows;  // the selection without the numbering record, in order
    QString m_countSql;
    int m_count = -2; // -2 not counted yet, -1 refused
    bool m_evaluated = false;
    // The window read last: m_windowRows rows from data row m_first, each
    // row's columns' values as the database gave them, row after row. Every
    // reader (row, text, record) reads this one copy.
    int m_first = -1;
    int m_windowRows = 0;
    std::vector<QVariant> m_values;
    QStringList m_names;
    // The window's rows as records, made for record() from the same values.
    std::shared_ptr<My_RecordSet> m_records;
    int m_recordsFirst = -1;
};

// The id column prefix of the record table a statement reads: "itemfield",
// "userfield" or "locfield" (items when none is named).
QString idPrefixOf(const QString &select);
inline QString idPrefixOf(const databaseutils::BoundQuery &select) { return idPrefixOf(select.sql); }

} // namespace listrun

namespace listrun {

// The export file of the record list: one line per row, each field written
// as "value" followed by the separator (the last field too), each line ended
// by a CR. A double quote inside a value is doubled, so that a CSV reader
// gets the value back. Columns whose entry in `columns` is false are left
// out (a missing entry counts as ticked); with `headingLine` the headings
// come first, written the same way. `fields` is the number of columns a line
// holds; a column the rows do not have is written empty. With `order`, field
// j of a line is the rows' column order[j] (empty where there is none),
// else the rows' column j. The rows are read whole in one statement
// (RecordRows::eachRow); when the database refuses it, `refused` (if given)
// is set and the text holds no record.
QString exportText(RecordRows &rows, const QStringList &headings, int fields, QChar separator,
                   const QList<bool> &columns, bool headingLine, const QList<int> &order = {},
                   bool *refused = nullptr);
// Writes the text as UTF-8 in one piece, replacing the file only when the
// whole text is written. On failure tells the user, naming the file, and
// answers false.
bool writeExport(const QString &path, const QString &text);

} // namespace listrun
