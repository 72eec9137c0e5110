#pragma once
// The record list's print run, as far as the quick find needs it now: the
// layout engine's current layout name and target list box, loading a list
// layout by name, and the list print of mode -3 (run the list's selection,
// keep its records, fill the record list, set the count label). The layout
// files and the print issue grow this into the full engine; until then the
// list shows the selection's first columns under their column names.
#include <QPointer>
#include <QString>
#include <memory>

class QPainter;

namespace kinds {
class Listbox;
}

namespace parselabels {

// The name (a full path, or a bare name) of the current layout.
extern QString labellayoutname;
// The list box into which list layouts draw their rows.
extern QPointer<kinds::Listbox> templist;
// The layout editor's current element, second element and selection; -1 for none.
extern int cfield;
extern int cfield2;
extern int selection;
// The current sort order of the record list.
extern QString zOrderBy;
// The current layout's query; the list print runs it (with zOrderBy) when
// no find statement is in force.
extern QString lsqlstr;

// With no pop-up menu: makes the name the current layout's name.
void SetLabelLayoutName(QObject *popup, const QString &name);
void SetLabelListBox(kinds::Listbox *list);
// Makes the named layout current. The list layouts ("Item List", "User
// List", "Location List") keep the record list's title.
void loadtemplate(const QString &name, bool bodyOnly);
// The list print. Mode -3 lists datastore::gsearch into templist, keeps the
// records in parselabels::dataSet and writes the count of listed records
// (the numbering row of a whole-table list left out) into the record list's
// count label; query receives the statement run.
void printlabel(QPainter *g, QString &query, int mode, int a, int b);
// Prints the current layout on the page printer. Until page printing is
// built it tells the user so, never reporting a print that did not happen.
void printerprintlabel();

} // namespace parselabels

namespace listrun {

class RecordRows;

// The record list page that shows the list print's rows; installed at
// start-up by the area that owns the page's list box. Without one the list
// print fills the list box row by row.
class RecordListPage {
public:
    virtual ~RecordListPage() = default;
    // Shows the rows; false when the page cannot (its list is not there).
    virtual bool showRows(const std::shared_ptr<RecordRows> &rows) = 0;
};
void setRecordListPage(RecordListPage *page);
// The rows the record list shows now (none before the first list print).
std::shared_ptr<RecordRows> currentRows();

// The record list's reset (main.pResetListBox): sort order cleared, the list
// box set to the row count (one less for a whole-table list of fewer than 18
// rows, whose numbering row is left out), the records moved to the first.
void pResetListBox(int rows, int columns);
} // namespace listrun
