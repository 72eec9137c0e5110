#pragma once
// The label editor sidebar's print-time field list as the record picker
// reads and writes it: one row per print-time entry field of the layout the
// editor edits, the value entered for each. The picker keeps every row's
// value when it is created and, when a print-time field row opened it,
// writes the values back with the pick in that row.
//
// The label editor hands its layout to the picker it opens, and the picker
// reads and writes that layout's list (LayoutPrintTimeFields); a picker
// opened without an editor's layout (the booking page, the till) has no
// such list. Tests hand their own.
#include <QString>

namespace parselabels {
struct OpenLayout;
}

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

// A layout's list of print-time fields (printFields.customFldLst, {name,
// value} per row), the values a print of it reads; its redraw draws the
// sidebar's list control and the label canvas again from it.
class LayoutPrintTimeFields final : public PrintTimeFieldList {
public:
    explicit LayoutPrintTimeFields(parselabels::OpenLayout &layout) : m_layout(layout) {}
    int lastIndex() override;
    QString value(int row) override;
    void setValue(int row, const QString &value) override;
    void redraw() override;

private:
    parselabels::OpenLayout &m_layout;
};

} // namespace pickers
