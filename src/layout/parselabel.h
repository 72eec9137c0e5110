#pragma once
// The label walk: draws one label of the current layout (parselabels::
// labelitems) for one record, or one band of a report, on any QPainter
// (an image, a PDF writer, a printer, the editor canvas's buffer), or
// collects the texts of a list layout's columns, or writes one export row.
// Output units are device pixels: a length in millimetres becomes
// toPoints(mm) = mm / 25.4 * 72 * parselabels::scaler, truncated.
#include <QString>

class QPainter;
class QTextStream;
class My_RecordSet;
class CSVRecordSet;
namespace databaseutils {
class Database;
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

// Walks labelitems[firstline .. lastline] (inclusive; nothing when lastline
// < firstline). rs is the run's record set; a section query line may
// replace it. basex/basey and originx/originy are offsets in output units.
// g may be null in the modes that draw nothing. A fault in one element is
// recorded in parselabels::datafaults and the walk goes on; a walk asked for
// while another is under way returns at once.
void parselabel(QPainter *g, My_RecordSet *&rs, double basex, double basey, const QString &layouttext,
                double originx, double originy, int mode, QTextStream *exportfile, int sectioncode,
                databaseutils::Database *db, CSVRecordSet *csvrs, int firstline, int lastline);

// Millimetres to output units at the current scaler, the fraction dropped.
int toPoints(double mm);

} // namespace parselabels
