#pragma once
// The record list's print run, as far as the quick find needs it now: the
// layout engine's current layout name and target list box, loading a list
// layout by name, and the list print of mode -3 (run the list's selection,
// keep its records, fill the record list, set the count label). The layout
// files and the print issue grow this into the full engine; until then the
// list shows the selection's first columns under their column names.
#include <QPointer>
#include <QString>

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
// The record list's reset (main.pResetListBox): sort order cleared, the list
// box set to the row count (one less for a whole-table list of fewer than 18
// rows, whose numbering row is left out), the records moved to the first.
void pResetListBox(int rows, int columns);
} // namespace listrun
