#pragma once
// The print run's choices that the export field chooser and the label count
// window hand to the layout engine: parselabels::exportChoices (the columns
// and their headings) and parselabels::labelCount (the counts per record,
// the count of a serial print, whether the layout numbers its labels).
#include "state/enginestate.h"
