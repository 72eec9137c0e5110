#pragma once
// The label editor's inspector as the engine feeds it: the element a click
// selected, its new place, size and turn after the canvas changed it, the
// end of the selection, a layout just read, and design or preview. The
// inspector itself (the sidebar beside the canvas) is built above; start-up
// installs the main window's. Until then nothing is shown, so the engine
// runs headless.
//
// Places and sizes travel as texts in the inspector's number form
// (numberForm below), so that what a field shows after a load reads back as
// the same number and a pass through the field changes nothing.
#include "state/wiring.h"

#include <QString>

namespace parselabels {

class Inspector {
public:
    virtual ~Inspector() = default;
    // Nothing selected: the no-selection view.
    virtual void Deselect() = 0;
    // The element of that layout line (a line of blanks: nothing selected).
    virtual void LoadItem(const QString &line) = 0;
    // Millimetres in the number form; a negative coordinate comes as "0".
    virtual void LoadPosition(const QString &x, const QString &y) = 0;
    virtual void LoadSize(const QString &width, const QString &height) = 0;
    // Degrees (above 3) or a quarter-turn index (0..3).
    virtual void LoadRotation(int value) = 0;
    // The layout just read became the open one: its print-time fields.
    virtual void TemplateLoaded() = 0;
    // A field being edited in the inspector commits to the element still
    // selected: the engine calls it before it changes the selection, so an
    // edit never lands in the next element.
    virtual void CommitPending() = 0;
    // Design (true) or preview (false).
    virtual void setEditMode(bool on) = 0;
    virtual bool editMode() const = 0;
};
wiring::Slot<Inspector> &inspector();

// A number as the inspector's fields show it: the locale's decimal
// separator, no grouping, at most eight decimals, no trailing zeros
// ("12,5" in German, "3", "-0.25"); NaN and infinity show "0".
QString numberForm(double value);
// A typed text in that form (or with "." or "," as the point): the number, or 0
// for a text that is none (the empty text, "-", "abc", NaN, infinity).
double numberFromForm(const QString &text);
// A length typed into a millimetre field: the number, converted to
// millimetres when "cm", "in" (or '"') or "pt" follows it; "mm", no unit or
// another word leaves the number as it is.
double millimetresFromForm(const QString &text);

} // namespace parselabels
