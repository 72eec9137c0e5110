#pragma once
// The label editor sidebar's print-time field list as the record picker
// reads and writes it: one row per print-time entry field of the current
// layout, the value entered for each. The picker keeps every row's value
// when it is created and, when a print-time field row opened it, writes the
// values back with the pick in that row.
//
// Its own default is the label editor's layout's list of print-time fields
// (printFields.customFldLst, {name, value} per row), the values a print
// reads, followed by a redraw of the sidebar's list control and the label
// canvas. Tests install their own.
#include "state/wiring.h"

#include <QString>

namespace pickers {

class PrintTimeFieldList {
public:
    virtual ~PrintTimeFieldList() = default;
    // The row last added; -1 when the list has none.
    virtual int lastIndex() = 0;
    // The value entered in a row (the list's column 1).
    virtual QString value(int row) = 0;
    virtual void setValue(int row, const QString &value) = 0;
    // Redraws the list, erasing its background, then the label canvas.
    virtual void redraw() = 0;
};

wiring::Slot<PrintTimeFieldList> &printtimefields();

} // namespace pickers
