#pragma once
// The record list page's owner of its list box (ListBox1, the data-on-demand
// list box): it shows the list print's rows, fills the rows on screen from
// the windows the rows read, hands over the page's scroll bar (ScrollBar4),
// sorts by re-reading the rows in the pressed column's order, and opens the
// record of the selected row on Return or a double-click.
namespace app {

// Makes the page the list print's record list page. Safe to call more than once.
void installRecordListPage();

} // namespace app
