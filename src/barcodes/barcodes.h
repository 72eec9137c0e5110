#pragma once
// The barcode module: symbology names to bar patterns (the encoder is zint)
// and the drawing of those patterns with a QPainter.
//
// A caller draws one element in two steps:
//
//   QByteArray p = barcodes::makecode(type, data, size, height, 0, humans, 0);
//   if (p.isEmpty() && !barcodes::lastfault().isEmpty()) note the fault;
//   if (!barcodes::isMatrixFamily(barcodes::codenum) && barcodes::codenum != 37)
//       p = barcodes::widthstring(p);   // the first line to bar widths
//   double w = barcodes::drawcode(painter, p, x, y, size, height, humans,
//                                 align, type, module, 0, 0, recordHeight);
//
// makecode leaves the family and variant codes in `codenum` and `variation`;
// drawcode reads them, so the pattern is drawn before the next makecode.
//
// Pattern text (bytes, lines separated by CR; the last line is the
// human-readable text):
//   - linear symbols: line 1 is one byte per bar or space; bars are the bytes
//     20, 130, 202, 150, 140 and spaces 32, 42, 44, 63, 129 for 1 to 5
//     modules (longer runs as several bytes). `widthstring` turns them into
//     the width codes drawcode reads: bytes 1 to 5 for bars, "1" to "5" for
//     spaces. Stacked linear symbols (PDF417, Micro PDF417) and the postal
//     four-state codes (Postnet, KIX, Royal Mail) carry one such line per
//     module row; drawcode converts the lines after the first itself.
//   - matrix symbols (families 38, 40, 43, 44, 45): one line per band of four
//     module rows, each byte 101 plus four bits (8 top row ... 1 bottom row)
//     for one column; every band ends with CR.
//   - DataBar (family 37): one line per module row of the symbol, separator
//     rows included; a byte 1 to 126 is a dark run of that many modules, a
//     byte 128 + n a light run of n modules.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QPainter;

namespace barcodes {

// Family and variant code of the last symbology makecode matched.
extern int codenum;
extern int variation;

// The symbology names makecode knows, in table order (72 names).
QStringList symbologyNames();

// The stored name an older or editor name stands for ("ITF 14" -> "ITF",
// "GS1 128" -> "EAN 128" ...); any other name comes back unchanged.
QString canonicalName(const QString &name);

// Encodes `data` in the named symbology (letter case ignored, aliases taken).
// `size`, `height` and `bwrs` do not change the pattern; `humans` is the
// element's "Humans" value: for the two-dimensional symbologies a size text
// ("24X24" for Data Matrix, "21X21" for a QR version). The last argument is
// not read. Returns "" for blank data, an unknown name, a symbology that
// cannot be drawn or data the encoder refuses; the last two leave their text
// in lastfault().
// The width code of one bar-font byte: "1" to "5" for spaces, 1 to 5 for
// bars, "o" for any other byte (the renderer's width table).
char widthCode(unsigned char b);

QByteArray makecode(const QString &codeType, const QString &data, int size, int height, int bwrs,
                    const QString &humans, int unused = 0);

// The fault of the last makecode call ("" when it encoded, or returned "" for
// blank data or an unknown name): the encoder's error text, or
// "Symbology not supported: " and the name.
QString lastfault();

// The pattern with its first line turned into width codes; the rest as it is.
QByteArray widthstring(const QByteArray &pattern);

// True for the families drawn as matrices (38, 40, 43, 44, 45).
bool isMatrixFamily(int family);

// Draws a pattern with its top-left corner at x, y in output units and
// returns the width drawn. `size` gives the text size (size / 10, or -size * 5
// when negative), `height` is the element height in mm times
// parselabels::scaler, `module` a percentage of the base module (one point
// times parselabels::scaler) or, when negative, dots per module. The text is
// drawn when `humans` reads as 1, aligned 0 left, 1 centre, 2 right.
double drawcode(QPainter &g, const QByteArray &pattern, int x, int y, double size, int height,
                const QString &humans, int align, const QString &codeType, int module, int unused1, int unused2,
                bool recordHeight);

// The matrix and DataBar drawings drawcode hands its patterns to. With
// recordHeight they set parselabels::gBarHei to -1; the matrix drawing also
// leaves the symbol height in parselabels::ghei.
double drawDatamatrix(QPainter &g, const QByteArray &pattern, int x, int y, double moduleWidth, bool recordHeight);
double drawDatabar(QPainter &g, const QByteArray &pattern, int x, int y, double moduleWidth, int rowsHeight,
                   bool recordHeight);

} // namespace barcodes
