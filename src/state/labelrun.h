#pragma once
// The label engine's run: the values one print, export, list or screen run
// lives with (its output, counters, totals, serial number, fault list and
// list-walk collections), and the few choices that outlive a run.
//
// A run opens a RunScope on the state it starts from (a layout's own, or an
// outer run's); the scope's state is a copy of it, changed by the front that
// starts the run (the output kind, the scale, the thermal mode) and handed
// down by that front, so no caller sets a value beforehand that another run
// could find. Between runs a layout keeps its own state (OpenLayout::run):
// the editor's canvas draws its layout at that state's scale, and the record
// list and the tools that evaluate a data text outside a run read and write
// the state of the layout they work on. It lives in the lowest library
// because the barcode drawing and the thermal output read the run's scale
// and mode too.
#include <QPointer>
#include <QString>
#include <QStringList>

namespace parselabels {

struct EditorState;
class RecordSource;
class CommandOutput;

// What a walk of the label editor's canvas measured of the editor's selected
// barcode: the drawn width in points, and a Data Matrix's or QR code's drawn
// height. The canvas writes it into the element's line after its walk.
struct BarMeasure {
    bool measured = false;
    double width = 0;
    bool hasHeight = false;
    double height = 0;
};

struct RunState {
    // ---- Output, as the front that starts the run decides it ----
    double scaler = 0.0; // output dots per point
    bool onscreen = false; // drawn for the screen (no serial moves on)
    // Thermal output: 0 none, 1 one bitmap per label, 2 the printer's own
    // command language.
    int thermalout = 0;
    // That language, while thermalout is 2: the walk's texts and barcodes
    // go out through the renderer it makes. The front that chose the mode
    // hands its printer's; null, the commands go nowhere.
    CommandOutput *commandOutput = nullptr;
    // Made by a RunScope: the state of a run under way, not a layout's own
    // state between runs.
    bool underWay = false;
    // 1 while the editor prints to a thermal printer through the page
    // printer driver, 2 while a run started from the thermal printer window
    // is under way.
    int gthermal = 0;
    // Copies of the next bitmap label; -1 when the run sets no count (the
    // bitmap output takes it for one label and sets it back to -1).
    int grepeats = -1;

    // ---- Serial numbers ----
    QString serialstring; // the serial number of the label being printed
    int hasupdated = 0;   // 1 once a serial number moved on in the layout text

    // ---- Pages ----
    int ipage = 1; // the page counter, from 1
    // The number of the page being laid out, from 1: the page number a
    // layout prints ("##"). ipage moves on before a page's footer is drawn
    // when the run ends on that page, so it cannot tell the page's own number.
    int pagenumber = 1;
    // The page range (from 1; epage 0 is no upper end for the drawers);
    // texts and barcodes go out as printer commands only on its pages.
    int spage = 1, epage = 0;
    int runCount = 0; // label walks of this run

    // ---- Data text evaluation ----
    QString gtyp;           // tag of the element being drawn ("<Bar", "<Tex", ...)
    bool databaseOn = false; // a field reference was evaluated outside edit mode
    // A serial number code of the layout was evaluated: the layout numbers
    // its labels, and its print asks how many.
    bool serialflag = false;
    QString globcount;      // the record count of the report run
    QStringList globtotal = QStringList(101); // the report's running totals
    int gcalc = 0;          // how many calculation results the run holds
    // One line per data text whose evaluation failed (element line, data
    // text and cause); the print run shows and clears it.
    QStringList datafaults;
    // Labels whose walk a fault in an element line ended; a run under way
    // tells it once when it is over, not once a label.
    int walkFaults = 0;

    // ---- A list layout's walk: the plain data texts of one record ----
    QStringList itemtext = QStringList(101);
    int linenumitems = 0;

    // ---- The record ----
    // The record the run is for, as the front that started it read it (the
    // details page's boxes, the print entries); null: the run answers from
    // what the page shows now. The front keeps it while the run lasts.
    const RecordSource *record = nullptr;

    // ---- The label editor's canvas ----
    // The editor whose canvas this walk draws (its mode, selection and the
    // selected element's kind); null on every other walk: prints, exports,
    // listings and the layouts other fronts hold. The drawers and the data
    // texts only read it.
    const EditorState *editor = nullptr;
    // What the walk measured for that editor (the canvas takes it).
    BarMeasure barMeasure;
};

// Whether a run is under way anywhere in the process (a RunScope is open):
// a run yields to the event loop while it prints, and the editor's canvas
// keeps its picture until the run is over.
bool runUnderWay();

// A run for the scope's lifetime: its state starts as a copy of the given
// one, with no faults noted yet (the run tells only its own). What a run
// learns about its layout outlives it: a field reference
// evaluated (databaseOn), a serial number code evaluated (serialflag) and a
// serial number moved on in the layout text (hasupdated) are handed back to
// the state the run was started from.
class RunScope {
public:
    explicit RunScope(RunState &from);
    ~RunScope();
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;
    RunState &state() { return m_state; }

private:
    RunState m_state;
    RunState *m_outer;
};

// ---- Choices that outlive a run ----

// The export field chooser's settings, kept for every later export of the
// label editor's session (labelSession().exportChoices, state/enginestate.h).
struct ExportChoices {
    QList<bool> exportColumns;
    bool exportHeadings = true;
};

// The record picker window is open.
extern bool listWinOpen;

} // namespace parselabels
