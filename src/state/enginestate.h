#pragma once
// The layout engine's run-wide values (module parselabels): the current
// layout's identity and data source and the editor's selection (the open
// layout itself is the document, state/layoutdocument.h; what one print,
// export or list run lives with is its RunState, state/labelrun.h). One set per
// process; every part that handles a layout reads and writes them directly.
// They are defined in the lowest library (hx_state, enginestate.cpp), so the
// database layer, the common windows and the record layer read the same
// values as the layout engine. resetEngineState() restores the start values.
#include "state/labelrun.h"
#include "state/layoutdocument.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace databaseutils {
class Database;
class RecordSet;
} // namespace databaseutils
class My_RecordSet;

namespace parselabels {

// ---- The current layout: identity, file and text ----
extern QString labellayoutname; // full path of the current layout's file
extern QString labelfolder;     // current group; "" and "Main" are the templates folder
extern QString lpath2;          // folder of the current group, ending with "/"
extern QString savename;        // the path the loaders last read
extern QString filePath;        // folder of the layout in the classic setup window, ending with "/"
extern QString filePass;        // header field 0's password entry
extern bool passExists;
// The open layout's text, lines, sections and heights: document()
// (state/layoutdocument.h).

// ---- Data source ----
extern QString lsqlstr;      // the record query with its codes' values bound
extern QVariantList lsqlvalues; // the values bound to lsqlstr's "?" places, in order
extern QString currentdbstr;
extern QString cdbstr;
extern QString gdbstr;
extern QList<int> label_type; // 3 slots: 0 the source kind, 1 the data editor's table
extern int iscsv;
extern int csvopen;
extern QList<int> csvRows;
extern int csvrepeat;
extern QStringList relationships;
extern std::shared_ptr<My_RecordSet> dataSet;
extern std::shared_ptr<databaseutils::Database> globd;
extern QString globsql;
extern QVariantList globvalues; // the values bound to globsql
extern int serialnumbermode;
extern int labelno;
extern bool isWhere;
extern QString zOrderBy;
extern int endedbatch;
extern bool showingOpenCSV;

// ---- Data text evaluation (the run's own values: state/labelrun.h) ----
// The print-time fields of the current layout as the editor's sidebar lists
// them: one row per field, {name, value typed}.
extern QList<QStringList> customFldLst;
// ---- Editor: mode, selection, drag ----
extern int indraw;
extern bool editmode;
extern bool changes;
extern int inmove;
extern int selecteditem, cfield, cfield2, selection;
// -1 asks for the selected barcode's drawn width; the drawer writes the width
// back into its line and sets it to 0.
extern double gbarmeas;
extern int inheader, itype;

// Restores every value above to its start value.
void resetEngineState();

} // namespace parselabels
