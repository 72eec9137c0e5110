#pragma once
// Check digits and small number texts of the barcode module. They live with
// the run-wide values so that the database layer (ISBN conversion), the
// record search and the settings windows reach them without linking the
// barcode encoder.
#include <QString>

namespace barcodes {

// The text followed by its GS1 modulo-10 check digit. Digits count their
// value, every other character 0; the text is neither checked nor trimmed.
QString calcheck(const QString &text);

// The ISBN-10 of an ISBN-13 of the 978 range: characters 4 to 12 and the
// modulo-11 check character ("X" for 10).
QString isbncheck(const QString &text);

// The WHS PreMark check digit over the text less its first two characters
// (blanks and parentheses dropped). Mode 0: the cleaned text and the digit;
// any other mode: the text as given, a blank and the digit.
QString WHSCheckDigit(const QString &text, int mode);

// Human-readable text: ";" and ":" dropped, "<" and ">" exchanged.
QString btrim(const QString &text);

// The text cut to its last `count` characters or padded with "0" in front.
QString setlen(const QString &text, int count);

} // namespace barcodes
