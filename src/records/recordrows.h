#pragma once
// The record list's rows: one selection of a record table, counted with
// COUNT(*) and read in windows of rows as the list shows them, never walked
// whole. Data row n is the n-th record of the selection in its order; the
// hidden numbering record ("*****") is left out by the statement itself, so
// the rows listed, opened and counted are the same rows.
#include "db/database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

namespace listrun {

// " ORDER BY" the field (quoted for the server type), as a whole number when
// numeric (CAST AS SIGNED on MySQL, which refuses AS INTEGER; AS INTEGER
// elsewhere), descending when asked. Empty for an empty field name.
QString sortClause(const QString &field, bool numeric, bool descending, int serverType);

class RecordRows {
public:
    // select: a SELECT of one record table without ORDER BY; orderBy: a
    // sortClause (or empty). The table's id column is "<prefix>0". values:
    // the values bound to the selection's "?" places (a list layout's
    // criteria), bound again for the count and every window.
    RecordRows(databaseutils::DbHandle db, const QString &select, const QString &orderBy,
               const QVariantList &values = {});

    // The number of rows; -1 when the database refused the count.
    int count();
    // The row's columns as text (1 to columns, trimmed and unescaped); empty
    // for a row outside the selection.
    QStringList row(int dataRow);
    // The row's record id (its first column).
    QString id(int dataRow);
    QStringList columnNames();
    QString statement() const { return m_rows; }
    const databaseutils::DbHandle &database() const { return m_db; }
    // The selection as given (without the sort clause).
    const QString &selection() const { return m_select; }
    const QVariantList &values() const { return m_values; }
    // Rows read per window.
    static constexpr int kWindow = 100;

private:
    bool fetch(int first);
    databaseutils::DbHandle m_db;
    QString m_select;
    QVariantList m_values;
    QString m_rows;  // the selection without the numbering record, in order
    int m_count = -2;
    int m_first = -1;
    std::vector<QStringList> m_window;
    QStringList m_names;
};

// The id column prefix of the record table a statement reads: "itemfield",
// "userfield" or "locfield" (items when none is named).
QString idPrefixOf(const QString &select);

} // namespace listrun

namespace listrun {

// The export file of the record list: one line per row, each field written
// as "value" followed by the separator (the last field too), each line ended
// by a CR. A double quote inside a value is doubled, so that a CSV reader
// gets the value back. Columns whose entry in `columns` is false are left
// out (a missing entry counts as ticked); with `headingLine` the headings
// come first, written the same way. `fields` is the number of columns a line
// holds; a column the rows do not have is written empty.
QString exportText(RecordRows &rows, const QStringList &headings, int fields, QChar separator,
                   const QList<bool> &columns, bool headingLine);
// Writes the text as UTF-8 in one piece, replacing the file only when the
// whole text is written. On failure tells the user, naming the file, and
// answers false.
bool writeExport(const QString &path, const QString &text);

} // namespace listrun
