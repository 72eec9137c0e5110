#pragma once
// The print run's choices that the export field chooser and the label count
// window hand to the layout engine (the layout's text, exportHeadings,
// exportColumns, globquant, currentPrintSerial, serialflag): the layout
// engine's run-wide values.
#include "state/enginestate.h"
