#pragma once
// The layout engine's run-wide values (module parselabels): the current
// layout's text and line arrays, its sheet geometry and data source, the
// current print or list run, and the editor's selection. One set per
// process; every part that handles a layout reads and writes them directly.
// They are defined in the lowest library (hx_state, enginestate.cpp), so the
// database layer, the common windows and the record layer read the same
// values as the layout engine. resetEngineState() restores the start values.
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

// ---- Output scale (the sheet's geometry is the document's) ----
extern double scaler; // output dots per point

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
extern bool onscreen;
// Thermal output of the run: 0 none, 1 one bitmap per label, 2 the printer's
// own command language.
extern int thermalout;
// Copies of the next bitmap label; -1 when the run sets no count (the
// bitmap output takes it for one label and sets it back to -1).
extern int grepeats;
// 1 while the editor prints to a thermal printer through the page printer
// driver, 2 while a run started from the thermal printer window is under way.
extern int gthermal;
extern bool serialflag;
extern int currentPrintSerial;
extern QString globquant; // per record "id,count" and CR; "*" keeps the run's count
extern bool isWhere;
extern QString zOrderBy;
extern int endedbatch;
extern bool showingOpenCSV;

// ---- Data text evaluation ----
extern QString gtyp;        // tag of the element being drawn ("<Bar", "<Tex", ...)
extern bool databaseOn;     // a field reference was evaluated outside edit mode
extern int hasupdated;      // 1 once a serial number moved on in the layout text
extern QString serialstring; // the serial number of the label being printed
extern QString globcount;   // the record count of the report run
extern QStringList globtotal; // the report's running totals, 101 slots
extern int gcalc;           // how many calculation results the run holds
extern int ipage;           // the print run's page counter, from 1
// The number of the page being laid out, from 1: the page number a layout
// prints ("##"). ipage moves on before a page's footer is drawn when the
// run ends on that page, so it cannot tell the page's own number.
extern int pagenumber;
// The page range of the run (from 1; epage 0 is no upper end for the
// drawers); texts and barcodes go out as printer commands only on its pages.
extern int spage, epage;
extern int runCount;        // label walks since the page printer run began
// The print-time fields of the current layout as the editor's sidebar lists
// them: one row per field, {name, value typed}.
extern QList<QStringList> customFldLst;
// The run's fault list: one line per data text whose evaluation failed
// (element line, data text and cause); the print run shows and clears it.
extern QStringList datafaults;

// ---- List layouts in a list control ----
extern QPointer<QObject> templist; // the list control (a kinds::Listbox) the list print fills
extern QStringList itemtext; // 101 slots
extern int linenumitems;
extern bool listWinOpen;

// ---- Export settings ----
extern QList<bool> exportColumns;
extern bool exportHeadings;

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
