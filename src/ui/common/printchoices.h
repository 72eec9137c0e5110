#pragma once
// The print run's choices that the export field chooser and the label count
// window hand to the layout engine. They live here until the layout engine
// keeps its own run-wide values; the engine reads and writes these.
#include <QList>
#include <QString>

namespace parselabels {
// The current layout text.
extern QString savetemplate;
// The export writes a heading line first (true at start).
extern bool exportHeadings;
// One flag per column of the current layout, in heading order: export it.
extern QList<bool> exportColumns;
// The print run's records and label counts: per record "id,count" and a
// carriage return; "*" is the default count.
extern QString globquant;
// Serial-number labels still to print.
extern int currentPrintSerial;
// The layout to print carries serial numbers.
extern bool serialflag;
} // namespace parselabels
