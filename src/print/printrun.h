#pragma once
// The print run: one pass of the layout it is given over its records, copies, sheet positions and pages, each label handed to
// the label walk (parselabels::parselabel). Mode 2 prints on a page job (a
// printer queue or a PDF file), -1 draws one page on the screen, -2 and -4
// export the evaluated texts as comma- or tab-separated lines. List runs
// (mode -3) are the record layer's (records/listrun.h); the application
// calls this run itself for every other mode.
//
// Lengths: the sheet geometry is in millimetres and becomes whole output
// units through parselabels::toPoints, so positions never gather fractions.
#include "label/printjob.h"
#include "state/csvtext.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;
class QPrinter;
class My_RecordSet;
namespace label {
class Document;
}
namespace parselabels {
class RecordSource;
struct RunState;
struct OpenLayout;
}

namespace printrun {

// ---- Sheet geometry ----

// The origin, in output units, of the label in column c and row r (from 1)
// of the layout's sheet (its lleft, ltop, lwidth, lheight, lmarg, tmarg):
// labels stand edge to edge, down each column first.
QPoint labelOrigin(const label::Document &doc, const parselabels::RunState &run, int column, int row);
// The labels across and down of the layout's sheet that lie on paperMm
// (a job's whole paper): a place counts when its label ends within the
// paper, or less than half a millimetre past its edge. A sheet set up with
// more places than its page holds so prints its records on as many pages
// as they take instead of off the page. At least one each way: a label
// larger than the paper prints cut, as it always has. An empty paperMm (no
// paper of its own, as a thermal roll's) keeps the sheet's own counts.
QSize placesOnPaper(const label::Document &doc, QSizeF paperMm);
// The paper a print of the layout takes when the layout gives its own page
// (PW, PH), in millimetres the way round it prints; empty when it gives
// none and the queue or Page SetUp chooses.
QSizeF layoutPaperMm(const label::Document &doc);
// Why a start position (column and row from 1) cannot be a print's first
// place on that paper, naming the sheet's last place; empty when it can.
QString startPastSheet(const label::Document &doc, QSizeF paperMm, int startAcross, int startDown);
// The top of a report's footer in millimetres: on a page job the bottom of
// the job's paper (paperPoints high), elsewhere the bottom of the layout's
// page.
double footerTopMm(const label::Document &doc, int mode, int paperPoints);
// A start field ("Start At Label Across:" / "Down:"): empty, 0, negative
// or letters read as 1.
int startPosition(const QString &field);
// Why a print of the layout can place no label, or empty when it can: a
// sheet with no label across or down (a count of 0, below 0 or not a
// number; a thermal run prints one row of the roll, so only its count
// across counts), or, on a page job whose paper is paperMm, a first label
// that lies wholly off that paper (margins past its right or bottom edge,
// or so far below zero that the label ends before the paper begins). An
// empty paperMm leaves the paper unchecked; a header that is not a label's
// is the run's to tell. A front asks before it opens its job: a job opened
// and ended with nothing drawn still hands a blank page to the queue or an
// empty PDF to the file.
QString noLabelPlace(const label::Document &doc, bool thermal, QSizeF paperMm = {});

// ---- Serial numbers (decimal digit texts, exact at any length) ----

// The digits a text starts with ("0" when it starts with none), without
// leading zeros.
QString leadingNumber(const QString &text);
// The number written with at least `digits` digits: leading zeros added,
// significant digits never cut (12345 with 3 digits stays 12345).
QString padSerial(const QString &number, int digits);
// The number plus one, then padded: "999" with 3 digits gives "1000".
QString nextSerial(const QString &text, int digits);
// Compares two digit texts as numbers (-1, 0, 1).
int compareNumbers(const QString &a, const QString &b);
// "labserialstart" moves on by one, padded to "labdigits" (preferences
// dictionary only; the caller saves the preferences).
void advanceLabelSerial();

// ---- Export lines ----

// Export lines are written by the one writer, csvtext::line (comma- or
// tab-separated, the chosen columns only); their heading line by
// parselabels::setheadings through the same writer.
using ExportKind = csvtext::Kind;
// Every line of an export file ends with this, the heading line too.
inline constexpr char kExportLineEnd = '\r';

// ---- Report calculations ----

// A number written "-#.00": two decimals, no group separators, no whole
// part when it is 0 (".50", "-3.00", "1234.50").
QString formatTwoDecimals(double value);
// A "<Count|query|database|>" line: the first value of its query becomes
// the report's count (the run's globcount). Its "%<…>" codes are bound as
// values; a failing query leaves the count as it was.
void readCountLine(parselabels::OpenLayout &layout, parselabels::RunState &run, const QString &line);
// A "<Total|query|database|>" line into slot `slot` of the report's values
// (the run's globtotal); the first total (slot 0) also fills 10 to 15.
void readTotalLine(parselabels::OpenLayout &layout, parselabels::RunState &run, const QString &line, int slot);
// The "<Calculations|…|…|e1|e2…" line for the record: expression k into
// slot k, left to right without precedence; "sum(…)" adds the record's
// value to its slot, only for the record's first copy.
void lineCalculations(parselabels::OpenLayout &layout, parselabels::RunState &run, const QString &line,
                      My_RecordSet *record, bool firstCopy);

// ---- The run ----

// Where a page job's pages go: the run asks it for the next sheet and reads
// its page range. The page-printer driver makes one per job.
class PageJob {
public:
    virtual ~PageJob() = default;
    // The painter of the current page.
    virtual QPainter *painter() = 0;
    // Ends the page and starts the next; false when the device refuses.
    virtual bool newPage() = 0;
    // The job's page range (0 for "all pages", as QPrinter gives it).
    virtual int fromPage() const = 0;
    virtual int toPage() const = 0;
    // The height of the job's paper in points, where a report's footer
    // goes (A4 where the device gives none).
    virtual int paperHeight() const { return 842; }
    // The job's whole paper in millimetres, the way round it prints; empty
    // where the job has no paper of its own (a thermal label's picture).
    virtual QSizeF paperMm() const { return {}; }
    // A page begins; printed is false for a page of the run laid out before
    // the job's first page (its records and counters advance, nothing is
    // drawn). A thermal job opens its label here.
    virtual void pageBegins(bool printed) { (void)printed; }
    // The job could not be opened on its device as its first page began:
    // the run stops there, and the front that made the job tells why.
    virtual bool failed() const { return false; }
    // The job takes no more pages from this run (it prints one page of its
    // range at a time): the run ends quietly where the next page began.
    virtual bool full() const { return false; }
};

// The dialogs of a run, which the front that starts it hands it (the
// program's are over the main window; tests hand their own): the save
// dialog of an export run and the print dialog of a page job.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The file an export run writes (mode -2 "CSV File (*.csv)", -4 "TAB
    // File (*.tab)"); empty when the user cancels.
    virtual QString exportFile(int mode) = 0;
    // The print dialog for the job's printer; false when cancelled.
    virtual bool printDialog(QPrinter &printer) = 0;
    // The page set-up dialog, started from the printer's page layout; false
    // when cancelled (the printer's layout is then not to be used).
    virtual bool pageSetup(QPrinter &printer)
    {
        (void)printer;
        return false;
    }
};
// No dialogs: an export run writes nothing and a page job opens without a
// dialog (the screen's runs, which ask nothing).
Dialogs &noDialogs();

// The run of layout (parselabels::printlabel for every mode but -3). job is the
// page job of a mode-2 run (null for other surfaces: no next sheet is asked
// for). run is the state the run is started from: a run a front opened
// (a RunScope), in which it then works, or the layout's own state between
// runs (OpenLayout::run), from which it starts a run of its own; its
// messages are shown as that state says (onscreen: once, after the paint).
// An export run asks dialogs for its file.
void run(parselabels::OpenLayout &layout, parselabels::RunState &run, QPainter *g, QString &query, int mode,
         int pageLeft, int pageTop, PageJob *job = nullptr, Dialogs &dialogs = noDialogs());

// The run as a job: it asks nothing and shows nothing, and takes the
// records chosen, the copies, the start position on the sheet, the label
// count and the serial start from spec alone. What it has to say is added
// to outcome.faults in order, and the pages it laid out to outcome.pages;
// an export run (mode -2, -4) writes spec.target.path, which the front
// asked for (empty: nothing is written). serialLeft carries the labels a
// numbering layout has left from pass to pass of one job (null: the
// pass starts from spec.serialCount). run is the run a front opened and
// keeps over its passes (a page job, the thermal window), which the pass
// then works in, or the layout's own state between runs, from which the
// pass starts a run of its own.
void runAsJob(parselabels::OpenLayout &layout, parselabels::RunState &run, QPainter *g, QString &query, int mode,
              int pageLeft, int pageTop, PageJob *job, const label::PrintJob &spec, label::JobOutcome &outcome,
              int *serialLeft = nullptr);
// The job as the user left the answers on the main window and in the print
// windows: the copies and start position of the page's entries (record),
// the first print-time value as the serial start, the rows chosen in the
// record choice window, the count the label count window took and the
// record picker's quantity list. A front that asked a question itself puts
// its own answer over these.
label::PrintJob jobFromEntries(const label::Document &doc, const parselabels::RecordSource &record);
// Whether a run of the layout can start now: a layout is open and no run or
// data-source dialog is under way. A layout whose header is not a label's
// is not runnable, with the run's message in fault. A front asks its
// questions (the export file) only of a runnable layout.
bool runnable(const label::Document &doc, QString *fault = nullptr);
// The outcome's faults, each in a box of its own, in order.
void showFaults(const label::JobOutcome &outcome);
// The same for a print of the layout: a fault the editor's Preview of that
// layout has just said in a box of its own (or is about to) is not said a
// second time.
void showFaults(const label::Document &printed, const label::JobOutcome &outcome);

// A job without dialog: the layout printed to the job's target (a PDF file,
// PNG files or a print queue; a comma or tab export file), the shown record
// handed to it. Shows nothing; a target that cannot be opened or written is
// the outcome's fault.
label::JobOutcome printJob(parselabels::OpenLayout &layout, const label::PrintJob &job);

// The page-printer job of the layout (parselabels::printerprintlabel):
// the label serial start advanced, the job opened on the queue named by
// "defaultprinter" (the print dialog unless "hideprintdialog"), the run made
// once or once per quantity line, the layout written back when a serial
// number moved on in it. Reports its own failures. job holds what the
// front asked before (its target is the page printer's); record is the
// record the front that starts the print read from its page. Without them
// the page's record is read once as the job starts and the job is that of
// its entries (jobFromEntries). run is the state the job is started from
// (the layout's own, or a run the front opened to set the thermal mode);
// it comes back from the job at the editor's start scale. The print
// dialog is that of dialogs.
void printerprintlabel(parselabels::OpenLayout &layout, parselabels::RunState &run, const label::PrintJob &job,
                       const parselabels::RecordSource &record, Dialogs &dialogs);
// The same with the record the page shows and the job of the page's
// entries (jobFromEntries).
void printerprintlabel(parselabels::OpenLayout &layout, parselabels::RunState &run, Dialogs &dialogs);

// A job without dialog, for tools: prints the layout to a PDF file
// (target ending ".pdf"), to PNG images (".png": one file per page, the
// second page "name-2.png" and so on) or, with queue set, to that print queue.
// dpi 0 keeps the device's own resolution. Answers false, with the reason,
// when the job could not be opened or written.
bool printCurrentLayout(parselabels::OpenLayout &layout, const QString &target, const QString &queue, int dpi,
                        QString *error);

// The page set-up of the page printer's jobs, as pageSetupText writes it;
// empty (the printer's default set-up) until the page set-up dialog is
// confirmed once. Kept for the session only.
extern QString printsettings;
// The page set-up dialog (parselabels::doprintersetup), started from
// printsettings (or from the layout's own page where the page is its
// label), the one of dialogs; OK stores the new set-up, Cancel leaves it
// as it was.
void doprintersetup(const label::Document &doc, Dialogs &dialogs);
// A page layout as text ("size=A4;orientation=1;margins=0,0,0,0" with
// millimetre margins, and ";custom=100,150", its width and height in
// millimetres, for a paper no standard size names) and back;
// applyPageSetup answers false, leaving the printer alone, for a text it
// cannot read.
QString pageSetupText(const QPrinter &printer);
bool applyPageSetup(QPrinter &printer, const QString &text);

// A serial number moved on in the layout's text during a job (the run's
// hasupdated), outside the record list page and not on the screen: the
// layout file is written again with its mark, whole or not at all; a
// failure is shown.
void writeBackLayout(const label::Document &doc, parselabels::RunState &run);
// The same for a job: the fault goes to the outcome.
void writeBackLayout(const label::Document &doc, parselabels::RunState &run, label::JobOutcome &outcome);

// Pages the last run made (laid out, in range or not).
int lastRunPages();

} // namespace printrun
