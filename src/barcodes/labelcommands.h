#pragma once
// A label's texts and barcodes as a thermal printer's own commands take
// them: the label walk fills these values and the thermal output writes them
// in the printer's language. They live beside the barcode module, the
// lowest library both sides see. Nothing here is escaped or joined: each
// language makes the values safe once, where it writes its command.
#include "barcodes/barcodes.h"

#include <QString>

namespace labelcommands {

struct Text {
    int x = 0, y = 0;      // printer dots
    int size = 0;          // points
    bool reverse = false;  // white on black
    QString text;          // lines separated by CR, as the record holds them
    int rotation = 0;      // degrees
    QString dplFont;       // "0" to "8": a DPL bitmap font; "" the scalable one
    int spacing = 0;       // extra line step, dots
    double scaler = 0;     // the run's dots per point (a text's lift above its line)
};

struct Barcode {
    int x = 0, y = 0;      // printer dots
    double height = 0;     // millimetres
    int narrow = 0;        // the narrow bar, dots
    int frame = 0;         // the element's frame, dots across; 0: none (the editor's own drawing)
    // The symbology as the layout names it, and what the table makes of it
    // (unknown: family -1; the printer may still know the name).
    QString type;
    barcodes::Symbology symbology;
    QString humans;        // the element's "Humans" value ("1": the text is printed)
    QString data;
    int rotation = 0;      // degrees
};

} // namespace labelcommands
