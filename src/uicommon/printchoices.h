#pragma once
// The print run's choices that the export field chooser hands to the layout
// engine: parselabels::exportChoices (the columns and their headings).
#include "state/enginestate.h"
