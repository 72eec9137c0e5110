#pragma once
// The print-time field rows a layout gives the engine's store when it is
// loaded (its document's printFields.customFldLst): one row per
// on-screen field of the layout object, {name, value, extra}, the value its
// default, the extra its pop-up entries (joined by "~") or the record field
// a look-up fetches. The inspector's list fills the store through this when
// a layout is loaded, and the development tools do the same.
#include "layout/labelmodel.h"

#include <QList>
#include <QStringList>

namespace parselabels {

// The rows of the layout; datasets (row i's data set, "kind" or
// "kind~query") takes the look-up rows' sets within its present size (the
// list of sets is never enlarged).
QList<QStringList> printTimeRows(const LabelManager::KorvaneLabelLayout &layout, QStringList &datasets);

// The document's store filled from its layout object, as loading it in the
// program fills it; the look-up rows' sets are left out.
void fillPrintTimeFields(label::Document &doc);

} // namespace parselabels
