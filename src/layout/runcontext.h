#pragma once
// What one walk of the label engine is given, passed down instead of a long
// list of positional parameters and module values: the target, what the
// walk is for, where the page starts, the band, the records and the record
// source. The print run keeps one for the whole run and hands it to every
// walk; the editor's canvas and the tools make one per drawing. The record
// the walk is for is its run's (RunState::record).
#include <QString>
#include <QStringList>

class QPainter;
class QTextStream;
class My_RecordSet;
class CSVRecordSet;
namespace databaseutils {
class Database;
}
namespace label {
class Record;
}

namespace parselabels {

// What a walk is for.
enum WalkMode : int {
    WalkPrint = 2,        // page printer, PDF and thermal runs
    WalkScreen = -1,      // the editor canvas (selection marks in edit mode)
    WalkCommaExport = -2, // texts collected, one comma-separated row written
    WalkListColumns = -3, // the plain data texts collected into itemtext
    WalkTabExport = -4,   // as WalkCommaExport, tab-separated
};

struct RunContext {
    // The target: the painter (null in the modes that draw nothing) and the
    // stream an export row is written to.
    QPainter *painter = nullptr;
    QTextStream *exportfile = nullptr;
    // What the walk is for (WalkMode).
    int mode = WalkPrint;
    // The page's own offset on the device, in output units (a page job's
    // printable area), added to every position.
    double originx = 0, originy = 0;
    // The band being walked: 0 header, 1 body, 2 footer (the editor's
    // selection marks name it).
    int section = 1;
    // The records: the run's record set (a section query line does not
    // replace it), the database a stored picture is read from, the CSV rows
    // a walk without a CSV row of its own reads (the editor's canvas).
    My_RecordSet *records = nullptr;
    databaseutils::Database *db = nullptr;
    CSVRecordSet *csv = nullptr;
    // The record as the run's data source resolved it: its fields (a CSV
    // row's columns, a worksheet row's cells), stored picture and related
    // fields (null: the walk draws no stored picture and runs a related
    // field's relationship itself).
    const label::Record *row = nullptr;
    // The layout text in which a serial number moves on (null: none).
    const QString *layouttext = nullptr;
};

// Which lines of the layout one walk draws (inclusive, nothing when last <
// first) and where its origin lies, in output units.
struct WalkBand {
    double x = 0, y = 0;
    int firstline = 0, lastline = -1;
};

} // namespace parselabels
