/*
 * Defines the print run's shared choices with their values at program start.
 */
#include "ui/common/printchoices.h"

namespace parselabels {
QString savetemplate;
bool exportHeadings = true;
QList<bool> exportColumns;
QString globquant;
int currentPrintSerial = 0;
bool serialflag = false;
} // namespace parselabels
