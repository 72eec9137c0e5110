#pragma once
// The inspector's changes written into the selected element's line: the
// one writer of element fields that the inspector's receiver, the older
// property panel and the tool strip share.
//
// Each change name has one row (name, the field it writes, the kinds it
// belongs to, how its value is written); applyChange finds the row, ignoring
// letter case, and writes the field through writeField. writeField checks
// what a bare field number cannot: that an element is selected, that the
// field belongs to its kind (a panel left from the element shown before
// must not write "WW=" over a barcode's data), and that the text cannot
// split the line ("|" or a line break are refused, naming the character).
// A data text is written in its stored form; a text whose translation
// fails is not written and the failure is shown.
#include <QString>
#include <QVariant>

namespace label {
class Document;
}
namespace parselabels {
struct OpenLayout;
}

namespace sidebar {

// The element kinds, as a set.
enum Kind {
    TextKind = 1,
    BarcodeKind = 2,
    PictureKind = 4,
    LineKind = 8,
    RectangleKind = 16,
    CircleKind = 32,
    ShapeKinds = LineKind | RectangleKind | CircleKind,
    AnyKind = 63
};
// The kind of an element line by its tag; 0 for a line that is no element.
int kindOfLine(const QString &line);
// The selected element's kind in the layout (the element its editor's
// state selects); 0 when none is selected. Each function below works on the
// layout it is given: the label editor's own, which its page hands down
// with its editor's state (a write repaints that editor's canvas when the
// layout is on screen).
int selectedKind(const parselabels::OpenLayout &layout);

enum class Written { Yes, NoSelection, OtherKind, Refused };

// Field n (from 1) of the selected element becomes text, when the element's
// kind is among kinds. A "|" or line break in the text: refused with a
// message naming it (nothing written).
Written writeField(parselabels::OpenLayout &layout, int field, const QString &text, int kinds);
// A data text in its display form written as "Data=" and its stored form
// (field 6 of texts and barcodes); a failed translation is shown, nothing
// written.
Written writeData(parselabels::OpenLayout &layout, const QString &display, int kinds = TextKind | BarcodeKind);

// The text style field with one word added or taken out: the words kept as
// a set in the order Bold, Italic, Underline, "^"-joined ("Style=" for
// none). Words of other letter case are read as the same word.
QString styleWith(const QString &styleField, const QString &word, bool on);
// The selected text's style field so changed.
Written writeStyle(parselabels::OpenLayout &layout, const QString &word, bool on);

// One inspector change: the receiver's table. Returns whether a row
// matched (the caller redraws the canvas in every case).
bool applyChange(parselabels::OpenLayout &layout, const QString &name, const QVariant &value);

// The same rules for an element given as a layout object (the older
// inspector's selection) rather than the editor's selected line.
// The kind of an element's kind name ("Text", "barcode" ...); 0 for others.
int kindOfType(const QString &type);
// True, after saying so, when a text would split an element's line ("|" or
// a line break).
bool refusedText(const QString &text);
// A picture source as its data text: "No Image" and "Current Item" the
// empty text, "Company Logo" the company logo's code, else an existing
// file's absolute path; ok false for anything else.
QString pictureData(const QString &source, bool *ok);
// A display text in its stored form for an element of that kind on the
// layout (a text's RTF kept, any other kind's plain); ok false, after
// saying why, when the translation fails.
QString storedData(const label::Document &doc, const QString &display, int kind, bool *ok);

// A number as a layout line writes it: shortest form, "." ("3", "2.5").
QString layoutNumber(double value);

} // namespace sidebar
