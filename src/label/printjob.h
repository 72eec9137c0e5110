#pragma once
// A print job as a value: what to print, for which records, how many, from
// where on the sheet, and where the pages go. The front that starts a print
// asks the user everything first (the record choice, the serial count, the
// export file, the print dialog) and writes the answers here; the job then
// runs without asking or showing anything and answers with its outcome,
// which the front shows its own way.
#include <QList>
#include <QString>
#include <QStringList>

namespace label {

// Where the pages of a job go.
struct PrintTarget {
    enum class Kind {
        PdfFile,          // path: the PDF written
        PrinterQueue,     // queue: the print queue (empty: the queue the preferences name)
        PngFiles,         // path: the first page's picture, then "name-2.png"…
        CommaExport,      // path: the comma-separated export file
        TabExport,        // path: the tab-separated export file
        ThermalBitmap,    // queue: the label printer, each label sent as a picture
        ThermalCommands,  // queue: the label printer, each label in its own language
    };
    Kind kind = Kind::PrinterQueue;
    QString path;
    QString queue;
    int dpi = 0; // 0: the device's own resolution

    bool exporting() const { return kind == Kind::CommaExport || kind == Kind::TabExport; }
};

// One line of a quantity list: the label of that record printed that many
// times (0: as many as the job's own copies).
struct QuantityLine {
    QString record;
    int copies = 1;
};

struct PrintJob {
    // The layout, by its file (the document its opener holds is the one
    // the run prints).
    QString layoutFile;
    // The records: the query a front hands over (a search, the record
    // list's choice), and the rows the record choice window kept (empty:
    // every record the source gives).
    QString query;
    QList<int> selection;
    // Copies of each label, and the first label's place on the sheet
    // (column and row from 1).
    int copies = 1;
    int startAcross = 1;
    int startDown = 1;
    // The quantity list: one pass of the job a line, each on a new page.
    QList<QuantityLine> quantities;
    // The labels of a layout that numbers its labels, as the label count
    // window answered (0: as its records or its range give them).
    int serialCount = 0;
    // The first serial number of a serial-number layout ("" keeps the
    // layout's own).
    QString serialStart;
    // The last number of a serial range ("" keeps the layout's own second
    // print-time value; a layout without one numbers without end).
    QString serialEnd;
    // The transaction an invoice layout is printed for: each of its
    // quantity lines prints this number as its first print-time value ("":
    // a layout printed outside a transaction's documents, as from the
    // layout page with a picker's batch, prints the run's last book-out's).
    QString transaction;
    PrintTarget target;
};

struct JobOutcome {
    // Pages laid out (in the job's page range or not).
    int pages = 0;
    // What the job would have told the user, in the order it happened.
    QStringList faults;
    // A serial number moved on in the layout during the job.
    bool serialMovedOn = false;
    // The job was not run because the front's question was cancelled.
    bool cancelled = false;
    // The labels placed on the job's pages (each copy one), and whether the
    // user's Cancel in the progress window ended the job part-way: the
    // pages made until then are the job.
    qint64 labels = 0;
    bool stoppedByUser = false;

    bool ok() const { return faults.isEmpty(); }
};

} // namespace label
