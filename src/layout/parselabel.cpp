// Stand-in for the label walk until the renderer lands: draws nothing and
// collects no texts.
#include "layout/parselabel.h"

#include "app/state/enginestate.h"

namespace parselabels {

void parselabel(QPainter *, My_RecordSet *&, double, double, const QString &, double, double, int, QTextStream *, int,
                databaseutils::Database *, CSVRecordSet *, int, int)
{
}

int toPoints(double mm) { return int(mm / 25.4 * 72 * scaler); }

} // namespace parselabels
