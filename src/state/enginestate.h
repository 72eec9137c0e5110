#pragma once
// The layout engine's run-wide values (module parselabels): the library's
// current group, the booking batch flag and the label editor's state
// (editor()). The open layout's own values are its document's
// (records/openlayout.h); what one print, export or list run lives with is
// its RunState (state/labelrun.h). One set per process; every part that
// handles a layout reads and writes them directly.
// They are defined in the lowest library (hx_state, enginestate.cpp), so the
// database layer, the common windows and the record layer read the same
// values as the layout engine. resetEngineState() restores the start values.
#include "state/labelrun.h"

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

// ---- The library's current group ----
// The group the library, the hot keys and the print commands last chose; a
// layout opened from it is named lpath2 + its name. Neither belongs to the
// open layout: a group is chosen before any layout of it is open, and the
// group stays when the open layout changes.
extern QString labelfolder; // current group; "" and "Main" are the templates folder
extern QString lpath2;      // folder of the current group, ending with "/"
// The open layout's file, data source, records and print-time fields, its
// text, lines, sections and heights: document() (records/openlayout.h).

// 1 once a book-out run reached its stock check; the end of a multi-item
// batch sets it back to 0. The booking page's value, not a layout's: the
// page reads it after the run's layout is gone.
extern int endedbatch;

// ---- The label editor ----
// The one label editor's state: whether it is open for editing, what is
// selected, what is being drawn or dragged. One editor edits the open
// layout at a time; the walk reads these values to draw the selection and
// to leave out what only the editor shows.
struct EditorState {
    int indraw = 0;        // a print or list run is drawing: the canvas waits
    bool editmode = false; // the editor is open on the layout
    bool changes = false;  // the layout was changed since it was saved
    int inmove = 0;        // the drag state; opening or leaving the editor ends it
    int selecteditem = -1, cfield = -1, cfield2 = -1, selection = -1;
    // -1 asks for the selected barcode's drawn width; the drawer writes the
    // width back into its line and sets it to 0.
    double gbarmeas = 0.0;
    int inheader = 0, itype = 0;
    // The property controls are being filled from the selected element:
    // their change handlers write nothing back meanwhile.
    int inproperties = 0;
};
EditorState &editor();

// Restores every value above to its start value, and the open layout's
// through openLayoutReset, which the record layer sets where it keeps it.
void resetEngineState();
extern void (*openLayoutReset)();

} // namespace parselabels
