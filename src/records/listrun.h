#pragma once
// The record list's print run, as far as the quick find needs it now: the
// layout engine's current layout name and target list box, loading a list
// layout by name, and the list print of mode -3 (run the list's selection,
// keep its records, fill the record list, set the count label). The layout
// files and the print issue grow this into the full engine; until then the
// list shows the selection's first columns under their column names.
#include "state/wiring.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;
class My_RecordSet;
class CSVRecordSet;

namespace kinds {
class Listbox;
}

#include "state/enginestate.h"
#include "db/querycodes.h"
#include "records/openlayout.h"

namespace parselabels {

// Makes the list the one list layouts are run into (templist).
void SetLabelListBox(kinds::Listbox *list);
// The list print. Mode -3 lists datastore::gsearch into templist from the
// given layout (the record list's own, or the editor's for "View As List"),
// keeps the records beside that layout (layout.records.dataSet) and writes
// the count of listed records (the numbering row of a whole-table list left
// out) into the record list's count label; query receives the statement
// run. The layout goes to the engine's link (listrun::LayoutEngine) with
// every load and cell; the editor's canvas holds its picture while another
// layout is listed (a LayoutScope over the run). The other modes are the print run's (print/printrun.h),
// which the application calls itself: here they do nothing.
void printlabel(OpenLayout &layout, QPainter *g, QString &query, int mode, int a, int b);
// The loaded layout's columns: the data texts of its text and barcode
// elements in line order (at most 100). A list layout without a header
// section holds them among the header lines the loader keeps.
QStringList layoutColumns(const label::Document &doc);

} // namespace parselabels

namespace listrun {

// The record list's own layout: the list layout its listings open (the
// item, user and location lists, a find's list, a report listed on the
// page) with the records their runs read. It is the page's, apart from the
// layout the label editor has open, so that listing, sorting, finding and
// exporting on the page leave the editor's layout, its selection and its
// canvas as they were. It starts empty, and each listing that opens a list
// layout empties it first (freshRecordListLayout).
parselabels::OpenLayout &recordListLayout();
// The record list's own layout emptied, for a listing that opens its list
// layout: nothing of the listing before (its sort, its data file, its
// values) stays with the layout opened.
parselabels::OpenLayout &freshRecordListLayout();

// The layout the record list's last listing was run from, which the page
// reads wherever it reads or runs that listing again (its cells, its sort,
// its criteria, its export): the page's own layout, or the editor's when the
// listing showed the editor's layout (the layout chooser's list, "View As
// List"), which is then the layout meant.
parselabels::OpenLayout &listedLayout();
// A layout that goes (the editor's, with its editor) is no longer the one
// listed: the page reads its own again.
void forgetListed(const parselabels::OpenLayout &layout);

// What the list run needs of the layout engine, which sits above the record
// layer: reading a layout file into the engine's line arrays and values
// (parselabels::loadtemplate), and one cell, a list column's stored data
// text evaluated for the record the list's record set stands on
// (parselabels::builddata). Start-up installs the engine; until then
// nothing is read, and the list shows the selection's first columns.
class LayoutEngine {
public:
    virtual ~LayoutEngine() = default;
    virtual void loadtemplate(parselabels::OpenLayout &layout, const QString &path, bool bodyOnly) = 0;
    virtual QString builddata(parselabels::OpenLayout &layout, My_RecordSet *record, const QString &dataText,
                              int column) = 0;
    // The same for a layout whose data is a CSV file, on its current record.
    virtual QString builddataCsv(parselabels::OpenLayout &layout, CSVRecordSet *record, const QString &dataText,
                                 int column) = 0;
};
wiring::Slot<LayoutEngine> &layoutengine();

// Names the given layout after the file at path (its file.labellayoutname)
// and reads that file into it through the link.
void openLayout(parselabels::OpenLayout &layout, const QString &path);
// True, after telling the user which, when the list layout file at path is
// missing or holds nothing: the listing then lists nothing.
bool missingListLayout(const QString &path);
class RecordRows;

// The record list page's side that shows the list print's rows: the one the
// main window was handed as the page was made on it (RecordScreen::
// recordListPage). Without one the list print fills the list box row by row.
class RecordListPage {
public:
    virtual ~RecordListPage() = default;
    // Shows the rows; false when the page cannot (its list is not there).
    virtual bool showRows(const std::shared_ptr<RecordRows> &rows) = 0;
    // The rows shown, which were shown before they were counted, are
    // counted now: the list takes their number, keeping its place.
    virtual void rowsCounted(const std::shared_ptr<RecordRows> &rows) { (void)rows; }
    // Nothing is listed any more: the list shows no rows.
    virtual void showNoRows() {}
    // The rows shown were read again (readListedRowsAgain): the list shows
    // them as they are now, in its order, keeping its place.
    virtual void rowsReadAgain(const std::shared_ptr<RecordRows> &rows) { (void)rows; }
    // The rows shown are about to be read again: what the list needs of them
    // as they were (the records its selected rows show) is read now.
    virtual void rowsToBeReadAgain(const std::shared_ptr<RecordRows> &rows) { (void)rows; }
    // The current listing's rows in the order the list shows them (a sort
    // of its columns reads them again in its own order); none when the page
    // shows another listing or none.
    virtual std::shared_ptr<RecordRows> shownRows() const { return nullptr; }
};

// The count line the list print writes once it has counted its rows: the
// count followed by " Listed", or while a CountLine lives, the count between
// the texts a listing asks for (the whole-table listings of items and
// locations: "Number of Assets: " and nothing).
class CountLine {
public:
    CountLine(const QString &before, const QString &after);
    ~CountLine();
    CountLine(const CountLine &) = delete;
    CountLine &operator=(const CountLine &) = delete;

private:
    QStringList m_before;
};
// The rows the record list shows now (none before the first list print).
std::shared_ptr<RecordRows> currentRows();
// The same rows in the order the list shows them, row n the record the list
// shows in its row n, however its columns were sorted: what a selected row
// names (to delete it, or to step from it to the next record).
std::shared_ptr<RecordRows> shownRows();
// Empties the record list: no rows shown and none kept (so nothing listed
// before is exported or opened).
void emptyRecordList();
// The listed records may have changed since the list read them (a record
// edited, added or deleted on its details page): the rows shown are read
// again from the same selection and counted again, and the count line says
// how many there are now. The listing itself (its layout, sort and place)
// stays. Nothing listed, or rows already made, nothing done.
void readListedRowsAgain();
// The databases in use changed: the record list's rows, read from the
// databases before, are listed again from the ones in use now (its last
// listing run again, under the count line it had); a listing they cannot
// give leaves the list and its count line empty. Nothing listed, nothing
// done.
void relistFromDatabasesInUse();

// The statement a print of the layout's own records reads, and the
// print record selection window lists, so that a chosen row is the row
// printed: the record lists' search when one is in force, else the layout's
// query with its sort clause (the record list's sort, when the list shows
// this layout); each with its bound values. Empty when
// there is neither (the layout prints print-time entries or serial numbers).
databaseutils::BoundQuery printSelection(const label::Document &doc);

// The record list's reset (main.pResetListBox): the layout's sort order
// cleared, the list box set to the row count (one less for a whole-table
// list of fewer than 18 rows, whose numbering row is left out), the records
// moved to the first.
void pResetListBox(label::Document &doc, int rows, int columns);
} // namespace listrun
