#pragma once
// An element's stored data text evaluated for one record: the parts between
// "^" each give one value (field references, field codes, print-time fields,
// related fields, CSV columns, substrings, serial numbers and the label
// numbers) and the values are joined. Evaluation never shows anything: a
// data text that fails gives the empty text and leaves a line in the run's
// fault list (RunState::datafaults).
#include "db/database.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class My_RecordSet;
class CSVRecordSet;
namespace label {
class Document;
class Record;
struct RelatedRow;
struct LoanFine;
}

namespace parselabels {

struct OpenLayout;
struct RunState;

// The evaluated text of a stored data text. record is the record set on the
// current record (may be null), csvRecord the CSV file on its current row
// (null unless the layout reads one), elementIndex the position of the
// element's line in the layout's document (a serial number that moves on is written
// back into that line), passText is not read (the callers still hand it), and
// mode 2 (printing) moves serial numbers on.
// row is the record as the run's data source resolved it (its related
// fields are read from it; null runs them as they are met); a CSV row's
// columns and a worksheet row's cells are read from a row of that kind, and
// only without one from csvRecord and the loaded worksheet's current row.
// The layout gives the print-time fields, relationships and the database
// its query opened; the run gives the counters, totals, serial number and
// screen mode the codes read, and takes the faults.
QString builddata(OpenLayout &layout, RunState &run, My_RecordSet *record, const QString &dataText,
                  CSVRecordSet *csvRecord, int elementIndex, const QString &passText, int mode,
                  const label::Record *row = nullptr);

// While one lives, evaluation does not turn the event loop. A list that
// fills the cells of its visible rows holds one, so queued work (the
// listing's own row count) runs after its first screen is painted, not in
// the middle of filling it.
class NoEventTurns {
public:
    NoEventTurns();
    ~NoEventTurns();
    NoEventTurns(const NoEventTurns &) = delete;
    NoEventTurns &operator=(const NoEventTurns &) = delete;
};

// Whether the evaluation of the data text meets a serial-number text (and
// so the layout numbers its labels), read from the text alone.
bool holdsSerialNumber(const QString &dataText);

// The entry typed for print-time field n ("f" n): the record list's
// criteria entry while that page is shown, else the label editor's
// print-time list row of that field.
QString printtimeentry(const label::Document &doc, const RunState &run, int n);

// The value of one field code (the text between its "%" marks, a print-time
// field's name or a quoted literal's text). literal 1 skips the field
// families, so a plain literal comes back as it is.
QString currentfieldformat(OpenLayout &layout, RunState &run, const QString &code, My_RecordSet *record, int literal,
                           const label::Record *row = nullptr);

// A field of a related table: relationship name, ".", field name and one
// closing character (">"). "main" reads the record itself; any other name
// runs the first relationship line that names it, with its query codes bound
// as values, and reads the field from its first row (empty when there is
// none). A query that is refused (anything but one read-only SELECT) or
// fails throws with the cause, which the data text's fault line carries.
// The same with the given relationship lines, which may be those of a layout
// other than the one whose source and print-time fields the query codes
// read (the record picker reads its list layout apart from the open layout).
// With resolved, the relationship's row is the one the data source read
// for the record (a record the source did not resolve it for runs it).
QString relatedfieldformat(OpenLayout &layout, RunState &run, const QString &reference, My_RecordSet *record,
                           const QStringList &relationships, const label::Record *resolved = nullptr);
// The slot (0 to 3) of the first relationship line that holds the name
// anywhere (letter case ignored); -1 for none.
int relationshipSlot(const QString &relation, const QStringList &relationships);
// One relationship line run for the record: its query codes bound from the
// record, the query checked as one read-only SELECT, run on the database
// the line names, and its first row kept whole; a refusal or failure is
// kept as the row's fault: its cause after ": " (or " names no database"),
// which the reading element's fault line puts after the relationship's name.
// The layout's own database (its source's name) is the one its query
// opened; any other is opened by its name, through databases when given
// (kept open there for the next record), else for this one query.
class RelatedDatabases;
label::RelatedRow resolveRelationship(OpenLayout &layout, RunState &run, const QString &line, My_RecordSet *record,
                                      RelatedDatabases *databases = nullptr);

// The databases a job's relationships read beside the layout's own, each
// opened once, on the first record that reads it, and closed when the last
// holder lets them go (the data source, at the job's end). A database that
// cannot be opened is not tried again in the job: every record reports it.
class RelatedDatabases {
public:
    RelatedDatabases() = default;
    RelatedDatabases(const RelatedDatabases &) = delete;
    RelatedDatabases &operator=(const RelatedDatabases &) = delete;
    ~RelatedDatabases();
    // The open database of that name (null when it could not be opened).
    databaseutils::DbHandle open(const QString &name);

private:
    QList<QPair<QString, databaseutils::DbHandle>> m_open;
};

// The relationship table of a layout text (28 slots): the report-key lines
// that follow the header line and the title line ("<Relationship",
// "<Colwidths", "<Repeat", "<Calculations", "<Count", "<Total"; a version
// line beside the title is no key) are counted from 0, and each
// "<Relationship" line is kept whole at its count. The first line that is no
// key ends them. Every other slot is empty, so nothing of a layout read
// earlier stays behind. The print run and the layout loader keep it in the
// open layout's source.relationships, where the related fields read it.
QStringList reportRelationships(const QString &layoutText);
// The column widths of a layout text's "<Colwidths" line among those same
// report-key lines: its entries between the first "|" and the closing ">",
// as written ("25%", a last "100%" for the rest; an entry left empty stays
// an empty entry in its place). Empty when the layout has no such line.
QStringList reportColumnWidths(const QString &layoutText);

// The record-independent codes of an evaluated value: line breaks ("/r",
// "/R"), the page number ("##"), date groups ("///" format "///", each with
// its own offset), the compact dates, "//DATEN", "//DATE", the time (a slash and a backslash),
// the count ("/c") and the calculations ("/v", "/VR", "/V%" 0 to 15), as
// the run holds them.
QString dospecialchars(const RunState &run, const QString &text);
// A compact date: "YY", "MM" and "DD" of the format taken from a colon date
// ("2024:03:07"); other characters copied.
QString datestring(const QString &format, const QString &colonDate);
// A date with every "-" and "/" removed.
QString datetonum(const QString &date);

// The file a chosen label data file is read from: a file whose first line
// holds a tab is copied to "tempcsv.csv" in the support folder (tabs become
// commas; a value holding a comma, a quote or a line end is quoted, so it
// stays one column) and the copy's path is returned; any other file, or a
// copy that cannot be written, gives the chosen path itself. A value the
// tab-separated file quotes (as spreadsheets save a value holding a quote,
// a tab or a line break) is its text without the quotes, line breaks and
// all; UTF-16 text with its byte order mark is copied as UTF-8.
QString csvDataFile(const QString &chosen);

// The editor's display form of the open layout's data texts turned into the
// stored form (mode 33, the only one): each "Data=" field through
// datatrans::toStored with the open layout's context (a field it refuses
// keeps its text); queries, passwords and other fields stay as they are.
// The converted text, each line ended by CR, becomes the document's text;
// on a failure the text is left alone, the user is told, and false returned.
bool processText(label::Document &doc, int mode);

// The first fault of a data text in the editor's display form, 0 for none:
// 1 "]" missing, 2 "}" missing, 3 closing quote missing, 4 "&" missing
// between items, 5 "." missing in a field, 6 no opening item, 7 closing "§"
// missing, 8 and 9 a Mid string without start or length, 10 closing "~"
// missing. checkMessage gives the text the user is shown for a code.
int checksyntax(const QString &text);
QString checkMessage(int code);
// 0 when a stored data text is one plain quoted literal (it can be edited
// in place), else 6.
int checkalltext(const QString &text);

// Spreadsheet column letters of a column number from 1 (27 is "AA").
QString colNumToString(int column);

// The item's depreciation table from the record's cost ("itemfield32",
// optionally led by one currency character), rates ("itemfield33": yearly
// percentages separated by ",", optionally led by a share in percent and
// ":") and purchase date ("itemfield34"): one line "Year Y Depreciation: "
// per year since purchase with a positive rate, then always "Current Value: "
// (the depreciating share of the cost less the years' amounts, not below 0),
// amounts in whole pence written "#########.00", every line ended by CR.
// Empty without a record, when the purchase date is no date or when the
// cost holds no number; a record without one of the
// fields throws, as a missing field does.
QString depreciationTable(My_RecordSet *record);
// The same from the three texts as the item page's boxes hold them.
QString depreciationTable(const QString &cost, const QString &rates, const QString &purchase);
// Line n of such a table after its first ":" (leading blank kept): 0 and
// any n past the lines give the last line (the current value), n < 0 the
// whole table.
QString depreciationLine(const QString &table, int n);
// The overdue fine of a loaned item due back then (its record's due-back
// date field as stored), written as a plain number ("7.5", "60"). With the
// item's id, the fines of its current loans, each by its own due date, when
// it has any on file: those the record's source worked out on the move onto
// it when it holds them (owed), else read for this one label.
QString overdueFine(const QString &dueBack, const std::optional<QString> &itemid = std::nullopt,
                    const label::LoanFine *owed = nullptr);
// What a user owes on their current loans, each by its own due date,
// written as the fine of an item is: those the record's source worked out
// (owed) when it holds them, else read for this one label.
QString usersFine(const QString &userid, const label::LoanFine *owed = nullptr);

// Waits ticks sixtieths of a second without spinning: the thread sleeps in
// slices of about 15 ms and between slices the window may redraw (user
// input waits until the end, so no handler runs in between). 0 or less
// returns at once.
void Delay(int ticks);

// Asks for the CSV or tab-separated data file of the current layout
// (LabelManager::CurrentLabelLayout): nothing while a source is chosen
// (csvopen), a choice is showing or no layout is open. A file remembered by
// the layout (its csvPath) is taken without asking; a new choice becomes the
// layout's csvPath, and a file whose first line holds a tab is read through
// its comma-separated copy (csvDataFile). gdbstr names the file read,
// csvopen becomes 1 and a worksheet chosen earlier is dropped. Cancelling
// changes nothing. The document is the layout's whose source reads the file.
void setcsvfile(label::Document &doc);

// The text a styled (RTF) data text needs for a plain value: "\", "{" and "}"
// escaped, characters beyond ASCII as "{\uc0\uN}" (a group that needs no
// fallback character whatever the text's \uc says); CR is kept.
QString rtfEscapeValue(const QString &value);

} // namespace parselabels
