#pragma once
// Opening a layout: reading a layout file once into the open layout's
// document (label/document.h) and its object, parsing it again from
// memory, converting older text elements to
// styled text, parsing the header line, and saving the line arrays.
#include "state/numbertext.h"
#include "db/querycodes.h"
#include "records/openlayout.h"

#include <QString>
#include <QStringList>
#include <optional>

class QObject;

namespace parselabels {

struct RunState;

// With no pop-up menu: makes the text the current layout's path.
void SetLabelLayoutName(label::Document &doc, QObject *popup, const QString &name);
// The list control (a kinds::Listbox) that list layouts fill.
void SetLabelListBox(QObject *list);

// Loads the file named by labellayoutname into the open layout's document
// (one read, one parse); name is kept in savename at the end. bodyOnly keeps only the body lines (also done on the record list page).
// forList: the layout is read for the record list, which reads its rows
// itself in windows, so the layout object is made without its records
// (as on the record list page) whatever page shows while it is read.
// A list layout read for the record list is read once while its file is
// unchanged (its path, size, times and file the same): later reads take
// that read's text and lines.
// The layout's document takes the file; only the editor's own layout shows
// in the editor's canvas, menus and inspector. The run's screen mode says
// whether the header sets up the record list page.
// Says whether the file was loaded, was not there or could not be opened
// (no message; the lines stay as they were), or was refused with a message:
// empty, not whole (it stops inside a line, or its read failed part-way;
// the message names the file), or no layout (its first line is no label
// header). A refused file changes nothing of
// the open layout; the caller, which named the file in the document, names
// the layout it had again.
enum class LoadOutcome { Loaded, Unopened, Refused };
LoadOutcome loadtemplate(OpenLayout &layout, RunState &run, const QString &name, bool bodyOnly, bool forList = false);
// Whether a layout file's bytes are all of it, not cut inside a line.
bool layoutBytesWhole(const QByteArray &bytes);
// The text a layout file's bytes give the document (decoded is the bytes
// decoded, UTF-8 or Mac Roman) and how the file was written: the mark kept
// apart, the blanks before the header kept apart, the header tag's start
// supplied when missing.
QString layoutTextOf(const QByteArray &bytes, const QString &decoded, label::LayoutSourceForm &form);
// Every layout file the program writes: the list layouts kept from earlier
// reads are read again.
void layoutFileWritten();
// The editor's layout read again from the document's text (after a save)
// instead of from its file, whole on every page.
void reloadtemplate(OpenLayout &layout, RunState &run);
// Splits the document's text into its lines again with every band kept,
// whatever page the main window shows: the classic setup window edits and
// writes back the whole layout.
void splitwholetemplate(label::Document &doc);
// One older text element line in its current form (styled data text).
QString convertTextElement(const QString &line);
// The header line into the sheet geometry, query and data source of the
// layout's document; the query's codes are bound as the run reads them, and
// the record list page is set up as the run's screen mode asks.
void parselabellayout(OpenLayout &layout, RunState &run, const QString &headerLine);
// The record list page's criteria rows of a header line, shown as a list
// run on screen shows them; for a list made before that page was showing.
void showCriteriaRows(RunState &run, const QString &headerLine);
// The header line's sheet geometry alone (the first label's place, labels
// across and down, the label's and the page's size) into a document: what
// placing a point on the page needs, without the query, data source or
// record list page the full parse also sets.
void parseSheet(label::Document &doc, const QString &headerLine);
// Binds the current layout's record query again (its header line in
// the document's text), so its codes take the values they have now: the record
// list's criteria after the user changed one. Nothing else of the header is
// read again.
void rebindlayoutquery(OpenLayout &layout, RunState &run);
// The number of the first print-time entry (2 for "f2") that the current
// layout's record query reads as a date ("d%<f2>") and whose text reads as
// no date in the user's order; none when each one is empty or a date. Read
// as no date, the entry would stand in the query as 1 January 1904 or as
// its own text, and the list would show rows the user did not ask for.
std::optional<int> unreadabledateentry(const OpenLayout &layout, const RunState &run);
// The same for a print: the record query's date codes, then those of the
// layout's elements ("%df2%") and of its relationships', counts' and
// totals' queries, then the keys of the records picked for the print
// (each goes into the first print-time value as its line prints).
std::optional<int> unreadabledateinprint(const OpenLayout &layout, const RunState &run);
// When the layout's print has such a field, the user is told which field
// takes a date, with an example, and true is answered: the print stops.
// Every way a layout goes to a printer (a page printer, a PDF, a label
// printer's window or its queue) asks this before anything is sent. The
// run given is the one the print reads its entries through (a front's
// record handed to it); without one, the layout's own.
bool refusesdateanswer(const OpenLayout &layout);
bool refusesdateanswer(const OpenLayout &layout, const RunState &run);
// What refusesdateanswer tells, without telling it: empty when the print
// may go on. A job that shows nothing itself (a tool's, to a PDF or a
// queue) ends with it as its fault.
QString dateanswerfault(const OpenLayout &layout, const RunState &run);
// A number written with "." whatever the locale; 0 when there is none.
double cdblg(const QString &text);
// That number as a whole number: truncated and held to int's range, 0 when
// there is none. Every count, column and size a layout file writes is read
// through this, so a huge or negative one cannot overflow the conversion.
inline int wholeNumberOf(const QString &text) { return numbertext::wholeNumber<int>(cdblg(text)); }
// The value into the first print-time entry (customFldLst[0], its second
// cell), the entry made first when there is none.
void setFirstPrintTimeValue(label::Document &doc, const QString &value);
// The number with two decimals and no 0 before the point ("#.00": ".50",
// "-.25", "1234.57").
using numbertext::twoDecimals;
// Where the header and footer sections stand among layout lines: the
// indexes of their opening and closing lines ("<Hea", "</He", "<Foo",
// "</Fo" after leading blanks, letter case ignored), the last one of each
// when repeated; 0 for a line there is none of.
struct SectionBounds {
    int headerStart = 0, headerEnd = 0, footerStart = 0, footerEnd = 0;
};
SectionBounds sectionBounds(const QStringList &lines);
// The logical database a layout's data-source name stands for
// ("halvxitems" → init::dbNames.itemsbase ...); a null text when it names none.
QString builtInDatabase(const QString &source);
// The value of a query code of a layout's record query.
databaseutils::CodeValue currentfieldformat(OpenLayout &layout, RunState &run, const QString &code);

// How a layout write ended.
enum class SaveOutcome { Written, Declined, Failed };

// The engine save: writes the byte-order mark and the document's header
// and element lines, each followed by CR, to the layout named in the classic windows'
// name field (flag 0: the setup window's folder, else the current group).
// Says whether the file was written, the user declined the overwrite, or
// the write failed (with its message shown).
SaveOutcome savetemplatenow(label::Document &doc, int flag, const QString &typedName);
// The same for lines the caller composed: they become the document's
// header and element lines only once the file holds them, so a declined or
// failed save leaves the open layout as it was.
SaveOutcome savetemplatelines(label::Document &doc, int flag, const QString &typedName, const QStringList &header,
                              const QStringList &items);
// The text a save writes, as bytes.
QByteArray layoutFileBytes(const label::Document &doc);
// The document as its file held it: the lines nobody changed as they were
// read (blank lines, line ends, older elements and all), in the file's
// encoding with its mark; changed and added lines in their current text.
// An unchanged document gives back the bytes it was read from.
QByteArray documentBytes(const label::Document &doc);
// True when a typed layout or group name can stand as a file name.
bool acceptableName(const QString &name);
// The same for a name that also stands in a layout's title line: none of
// "|", "<", ">" either, and no longer than a file name can be (255 bytes).
bool acceptableTitledName(const QString &name);

// Writes a layout file's bytes at path, whole or not at all. An existing
// file is replaced only after question (titled title) is answered Yes; a
// folder of that name is never replaced. A failure shows "The file could
// not be created". The engine save writes through this.
SaveOutcome writeLayoutFile(const QString &path, const QByteArray &bytes, const QString &question, const QString &title);

// The message shown when a header line is not a layout's.
inline constexpr const char *kInvalidLayout =
    "Invalid Report Format Format Please Check That The Layout Has Not Been Deleted";

} // namespace parselabels
