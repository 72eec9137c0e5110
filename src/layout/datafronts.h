#pragma once
// The editor's entries to the data-text translation (datatrans.h): each
// takes its text where its caller keeps it, translates it with the open
// layout's context and hands the result back. None holds a table of its own.
#include "layout/datatrans.h"
#include "state/functionref.h"

#include <QString>
#include <QStringList>

class QTextEdit;
class QWidget;
namespace parselabels {
struct EditorState;
}

namespace datafronts {

// The editor's text areas the entries read and write.
struct Areas {
    QTextEdit *lblFldDat = nullptr;  // the data text of the selected element
    QTextEdit *lblFldDat1 = nullptr; // the plain literal's page
    QTextEdit *lblFldDat2 = nullptr; // the current-data copy (always styled)
    // The field-data editor's text area when its window is open (none: the
    // editor is not shown, and nothing opens it).
    QTextEdit *fieldDataEdit = nullptr;
    // The editor the areas belong to: its selected element (and that
    // element's kind) is the one whose data text they show.
    const parselabels::EditorState *editor = nullptr;
};

// The data text of the element on line (the editor's selected element): its
// "Data=" field after the first "=".
QString gdataformat(const label::Document &doc, int line);

// The selected element's data text (modes 2 and 223), the literal page's
// text (112) or the data text area's (any other mode; a text element's as
// its styled text) in display form, written into the data text area (and
// in mode 0 the field-data editor first) as styled or plain text, the caret
// put back where it stood, and the area's styled text copied into the
// current-data copy. An empty source changes nothing.
void processBack(const label::Document &doc, int mode, const Areas &areas);

// A stored data text in display form, translated with the layout's context.
QString processBackTmp(const label::Document &doc, const QString &stored);

// A display text in stored form; an error leaves the caller's data as it is.
datatrans::Stored processTextTmp(const label::Document &doc, const QString &display);

// The data text area's text in stored form: a text element's styled text
// (unless it is a serial number, "§..."), any other element's plain text.
// When a styled text refers to item fields while the layout takes no
// records, askPrintAll (true: every item) decides the layout's record query,
// written into its header line.
datatrans::Stored processTextm(label::Document &doc, const Areas &areas, FunctionRef<bool()> askPrintAll);

// The print-all question: asked when a stored data text refers to item
// fields while the layout takes no records (its query ",", "*" or empty)
// and reads the asset database or names no source (a CSV, worksheet or
// ODBC layout that reaches items through a relationship stays what it is).
// The answer (ask: true for every item) sets the record query, and the
// header line's query, source and relationship fields. True when asked.
bool askPrintAllWhenNeeded(label::Document &doc, const QString &stored, FunctionRef<bool()> ask);
// The question itself, through the UI service, over parent.
bool askPrintAll(QWidget *parent);

// The layout's record query for the answer to the print-all question, and
// its header line with query, source and relationship fields set (a short
// line is filled with empty fields).
QString printAllQuery(bool all);
QString headerWithQuery(const QString &header, const QString &query);

// Where an element's data comes from, read off its data text in display
// form, and what the property panel's data-source controls show for it. A
// null text or caption leaves its control as it is.
struct SourceView {
    QString source;          // the "Get Data From" caption (rollovers(10))
    int page = 0;            // the data-entry page: 0 text, 1 choosers, 2 editor
    QString chooserCaption;  // Label1(11)
    QString chooserValue;    // rollovers(11)
    enum Row { Unchanged, Hidden, Shown } secondRow = Unchanged; // Label1(12), popuphere(12)
    QString secondValue;     // rollovers(12), under the caption "Field"
    QString editorCaption;   // the editor button Box4(37)
    bool rewriteData = false; // the data text area given shownData as plain text
    QString shownData;
    bool preview = false;    // the current-data copy shown
};

// What recogniseSource reads besides the text.
struct SourceContext {
    int itype = 0;           // the element's kind: 1 barcode, 2 text, else no data
    int sourceKind = 0;      // the layout's data-source kind (4: FileMaker)
    bool singleFieldChooser = false; // the label edition: a field from one chooser
    QStringList printNames;  // the print-time field list's names, by row
};

// Where a data text (display form) draws its data from: the one reading of
// it, which the property panel (recogniseSource) and the inspector's data
// source panel each show in captions of their own. Every test is on the
// text, letter case aside, and the first that holds decides (see
// recogniseSource); numbers are read as their leading digits.
struct DataSource {
    enum Kind {
        Text,            // literal text; quoted: one quoted literal, shown as literal
        Calculation,     // terms joined by "&" outside quotes
        DatabaseField,   // "[table.field]": table, field
        CsvColumn,       // "~CSV Column Item N~": column N (1-based; 0 none read), base its letters
        WorksheetColumn, // "ExcelCell(C)": base the column
        SourceField,     // "DBField(f)": base the ODBC or FileMaker field
        AddressBookField,// "AddressBook(f)": base the field
        PrintTimeField,  // "%fN" or "{name}": base the field's name (braced: as written)
        SerialNumbers,   // "\u00a7..."
    };
    Kind kind = Text;
    QString base;
    QString field;
    int column = 0;
    bool braced = false;
    bool quoted = false;
    QString literal; // a quoted literal without its quotes
};
DataSource readSource(const QString &text, const QStringList &printNames);

// The recognition itself: every test is on the text, in any letter case,
// the first that holds decides ("&" outside quotes: a calculation; "[": a
// field of our records; the CSV, worksheet, ODBC/FileMaker and address book
// tokens; "%f" or "{": a print-time field; "\u00a7": serial numbers; else
// text, a single quoted literal shown without its quotes).
SourceView recogniseSource(const QString &text, const SourceContext &ctx);

} // namespace datafronts
