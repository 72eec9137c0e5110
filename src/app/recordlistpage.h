#pragma once
// The record list page's owner of its list box (ListBox1, the data-on-demand
// list box): it shows the list print's rows, fills the rows on screen from
// the windows the rows read, hands over the page's scroll bar (ScrollBar4),
// sorts by re-reading the rows in the pressed column's order, and opens the
// record of the selected row on Return or a double-click.
namespace mainwin {
class main;
}

#include <QString>

namespace app {

// Makes the page the list print's record list page. Safe to call more than once.
void installRecordListPage();
// The page's buttons: "Export File" offers the CSV and TSV exports.
void installRecordListHandlers(mainwin::main &w);
// Exports the listed records: "," a CSV file, any other separator a TSV
// file. Asks which columns (and whether a heading line) through the export
// field chooser, then for the file; shows the item list again afterwards.
void exportCSV(const QString &separator);

} // namespace app
