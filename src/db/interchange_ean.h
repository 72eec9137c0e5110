#pragma once
// The EAN-13 part of the barcode encoder that the ISBN conversion of the
// interchange export needs. The barcodes area's full encoder takes its place.
#include <QString>

namespace barcodes {

// Encodes `data` in the symbology named. Only "EAN 13" is known here: the
// data is cut or filled with "0" on the right to thirteen characters, of
// which the first twelve must be digits; the result is two lines separated
// by CR, the bar pattern as "1" (bar) and "0" (space) modules, guards
// included, and the human-readable text "d;dddddd;dddddd" whose last digit is
// the check digit. `size`, `height`, `bwrs`, `hu` and `extra` only shape the
// drawing, which this encoder does not make. Blank data, an unknown symbology
// or data that is not digits give an empty text.
QString makecode(const QString &symbology, const QString &data, int size, int height, int bwrs, const QString &hu,
                 int extra);

} // namespace barcodes
