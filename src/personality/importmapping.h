#pragma once
// The import wizard's field mapping: the list of target fields, the preview
// of one record of the chosen file beside it, and the conversion of a
// tab-separated file into the comma-separated "tempcsv.csv" of the support
// folder that the preview and the import run read in its place.
#include <QString>
#include <QStringList>

class QTableWidget;

namespace importstuff {

// Empties the list and fills it with one row per field of the table
// ("items", "users" or "locations"): column 0 the caption the details pages
// show, column 1 the field's number. The report wizard's field list (the
// main window's "ListBox6") gets the record's own column numbers and, for
// items, a "Status" row; every other list gets the import numbers. For items
// it also refills the name-reversal choice ("PopupMenu10").
void fillimportlist(QTableWidget *list, const QString &table);

// Shows record recnum (from 1) of the import file in the preview list: one
// row per value (a single space for an empty value) with its column number
// in column 1, then 40 "-Blank Line-" rows numbered "B". With "Tab Seperated"
// chosen the file is "tempcsv.csv" of the support folder. A number past the
// last record lowers the record number label and shows the record before.
// The scroll positions of the page go back to the top.
void loadfirstlineimport(QTableWidget *list, const QString &path, int recnum);

// Writes "tempcsv.csv" in the support folder from a tab-separated file: one
// record per line, every field in double quotes (a double quote inside
// doubled), joined by commas, each record ended by CR. A field is taken as
// it stands, quotes and all, except a field in quotes as spreadsheets and
// this program's own export write it: a field that begins with a quote and
// closes its quote before a tab, a line end or the end of the file is one
// field, its inner doubled quotes made one and its line ends kept. A file
// in UTF-16 with its byte order mark is written as UTF-8. False, after a
// message, when the file cannot be written.
bool tabconvert(const QString &source);

// The file begins with a UTF-16 byte order mark (the zero bytes of its
// text are no sign of a binary file).
bool utf16Text(const QString &path);

// The comma-separated form of one tab-separated line.
QString csvLineFromTabs(const QString &line);

// The path of "tempcsv.csv" in the support folder.
QString tempCsvPath();

} // namespace importstuff
