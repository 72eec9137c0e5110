#pragma once
// The record list page's owner of its list box (ListBox1, the data-on-demand
// list box): it shows the list print's rows through the list layout's
// columns (each Body element's data text evaluated for the row's record,
// under the layout's headings and title), fills the rows on screen from the
// windows the rows read, paints them (striped, the selection in its
// colour), hands over the page's scroll bar (ScrollBar4) and keeps the
// paging buttons' states, sorts by re-reading the rows in the pressed
// column's order, and opens the record of the selected row on Return or a
// double-click. A listing whose layout is missing or empty says so.
namespace mainwin {
class main;
}

#include <QString>

namespace app {

// Makes the page the list print's record list page. Safe to call more than once.
void installRecordListPage();
// The page's buttons and criteria: "New" starts a record of the listed
// kind, "Delete" deletes the selected rows' records, "Export File" offers
// the CSV and TSV exports; Return, Tab or Enter
// in a value field (labstart) commits it, a click on its caption or a double
// press in it edits it in the text dialog.
void installRecordListHandlers(mainwin::main &w);
// The page's "New": the first record kind whose word the list's title holds
// (items, users, locations) gets its details page and a new record.
void newFromList();
// A committed criterion: on the record list page the list layout runs again
// with its query bound to the values now typed; elsewhere the label editor's
// canvas is redrawn. Nothing while a label or list is being drawn.
void commitCriteria();
// Exports the listed records: "," a CSV file, any other separator a TSV
// file. Asks which columns (and whether a heading line) through the export
// field chooser, then for the file; shows the item list again afterwards.
void exportCSV(const QString &separator);
// Puts the record list's top edge at top (its scroll bar one pixel lower,
// the bar's backing level with it), keeping the list's bottom edge where
// the window's size puts it, above the page's buttons.
void placeRecordList(int top);
// A new listing starts without criteria rows: the captions and entries of
// the criteria are hidden and the list goes back to the top; the list
// layout then shows those it names.
void hideListCriteria();

} // namespace app
