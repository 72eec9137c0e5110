#pragma once
// The editor's entries to the data-text translation (datatrans.h): each
// takes its text where its caller keeps it, translates it with the open
// layout's context and hands the result back. None holds a table of its own.
#include "layout/datatrans.h"

#include <QString>
#include <functional>

class QTextEdit;
class QWidget;

namespace datafronts {

// The editor's text areas the entries read and write.
struct Areas {
    QTextEdit *lblFldDat = nullptr;  // the data text of the selected element
    QTextEdit *lblFldDat1 = nullptr; // the plain literal's page
    QTextEdit *lblFldDat2 = nullptr; // the current-data copy (always styled)
    // The field-data editor's text area, its window made when asked.
    std::function<QTextEdit *()> fieldDataEdit;
};

// The selected element's data text: its "Data=" field after the first "=".
QString gdataformat();

// The selected element's data text (modes 2 and 223), the literal page's
// text (112) or the data text area's (any other mode; a text element's as
// its styled text) in display form, written into the data text area (and
// in mode 0 the field-data editor first) as styled or plain text, the caret
// put back where it stood, and the area's styled text copied into the
// current-data copy. An empty source changes nothing.
void processBack(int mode, const Areas &areas);

// A stored data text in display form.
QString processBackTmp(const QString &stored);

// A display text in stored form; an error leaves the caller's data as it is.
datatrans::Stored processTextTmp(const QString &display);

// The data text area's text in stored form: a text element's styled text
// (unless it is a serial number, "§..."), any other element's plain text.
// When a styled text refers to item fields while the layout takes no
// records, askPrintAll (true: every item) decides the layout's record query,
// written into its header line.
datatrans::Stored processTextm(const Areas &areas, const std::function<bool()> &askPrintAll);

// The print-all question: asked when a stored data text refers to item
// fields while the layout takes no records (its query ",", "*" or empty)
// and reads the asset database or names no source (a CSV, worksheet or
// ODBC layout that reaches items through a relationship stays what it is).
// The answer (ask: true for every item) sets the record query, and the
// header line's query, source and relationship fields. True when asked.
bool askPrintAllWhenNeeded(const QString &stored, const std::function<bool()> &ask);
// The question itself, through the UI service, over parent.
bool askPrintAll(QWidget *parent);

// The layout's record query for the answer to the print-all question, and
// its header line with query, source and relationship fields set (a short
// line is filled with empty fields).
QString printAllQuery(bool all);
QString headerWithQuery(const QString &header, const QString &query);

} // namespace datafronts
