#pragma once
// The barcode module: symbology names to symbols (the encoder is zint) and
// the drawing of those symbols with a QPainter.
//
// A caller draws one element in two steps, and nothing is left behind
// between them:
//
//   const barcodes::Symbol s = barcodes::makecode(type, data, humans);
//   if (s.isEmpty() && !s.fault.isEmpty()) note the fault;
//   barcodes::Drawn d = barcodes::drawcode(painter, s, {.x = x, .y = y, ...});
//
// A symbol is a value: its symbology, its module rows as runs of dark and
// light modules, and its human-readable text with where it goes. The
// drawing turns modules into output units; the same symbol draws on the
// screen, into a PDF, a page printer or a thermal printer's picture.
#include <QList>
#include <QString>
#include <QStringList>

class QPainter;

namespace barcodes {

// True for the families drawn as matrices (38, 40, 43, 44, 45).
bool isMatrixFamily(int family);

// A symbology of the table: the name it is stored under and the family and
// variant codes that choose its drawing rules (guard bars, text groups,
// DataBar separators, matrices).
struct Symbology {
    QString name;    // the table's name; "" when no name matched
    int family = -1; // -1 when no name matched
    int variant = 0;

    bool known() const { return family >= 0; }
    bool isMatrix() const { return isMatrixFamily(family); }
    bool isDataBar() const { return family == 37; }
    bool isItf() const { return family == 4; }
    bool operator==(const Symbology &) const = default;
};

// The symbology a layout's name stands for (letter case ignored, blanks
// around it ignored, aliases taken); an unknown name gives family -1.
Symbology symbology(const QString &name);

// True for the symbologies whose data is a GS1 element string (EAN 128, the
// expanded DataBars, the GS1 matrices).
bool takesElementString(const Symbology &symbology);

// The symbology names makecode knows, in table order (72 names).
QStringList symbologyNames();

// The stored name an older or editor name stands for ("ITF 14" -> "ITF",
// "GS1 128" -> "EAN 128" ...); any other name comes back unchanged.
QString canonicalName(const QString &name);

// A run of modules of one colour along a module row.
struct Run {
    int modules = 0;
    bool dark = false;
    // A guard bar of EAN and UPC: it reaches down into the text line.
    bool guard = false;
    bool operator==(const Run &) const = default;
};
using ModuleRow = QList<Run>;

// Part of the human-readable text set digit by digit between the guard
// bars (EAN, UPC): `count` characters from `from`, the first one `gap`
// modules after the end of run `afterRun` of the first row (-1: the
// symbol's left edge), each next one `pitch` modules on.
struct TextGroup {
    int from = 0;
    int count = 0;
    int afterRun = -1;
    int gap = 0;
    int pitch = 7;
    bool operator==(const TextGroup &) const = default;
};

enum class Shape {
    Linear,  // one row of bars (the first row is drawn)
    Stacked, // every row drawn, sharing the bar height (PDF417, Micro PDF417, postal four-state)
    DataBar, // rows and one-module separator rows of GS1 DataBar
    Matrix,  // square modules, one row per module row
};

struct Symbol {
    Symbology symbology;
    Shape shape = Shape::Linear;
    // Module rows, top down. Linear rows carry the light room some
    // symbologies keep at their sides (the first EAN/UPC digit, the ITF
    // bearer box).
    QList<ModuleRow> rows;
    int columns = 0; // modules across the encoded symbol, side room not counted
    // The human-readable text as encoded (zint's text, or the data).
    QString text;
    // The text as printed: under the bars, or above them (WHS PreMark),
    // in one piece or in groups between the guard bars.
    QString caption;
    bool captionAbove = false;
    bool captionBold = false;
    QList<TextGroup> captionGroups;
    // A box drawn around the bars (ITF bearer bars).
    bool bearerBox = false;
    // Why nothing was encoded: the encoder's error text, or "Symbology not
    // supported: " and the name; "" for blank data or an unknown name.
    QString fault;

    bool isEmpty() const { return rows.isEmpty(); }
};

// Encodes `data` in the named symbology (letter case ignored, aliases taken).
// `humans` is the element's "Humans" value: for the two-dimensional
// symbologies a size text ("24X24" for Data Matrix, "21X21" for a QR
// version). An empty symbol for blank data, an unknown name, a symbology
// that cannot be drawn or data the encoder refuses; the last two say why in
// its fault.
Symbol makecode(const QString &codeType, const QString &data, const QString &humans);

// The digits an ITF symbol with its check digit ("ITF") carries before
// that digit: the data's hyphens and blanks dropped. Fourteen digits whose
// last one is already the check digit of the thirteen before it (a
// carton's GTIN-14 typed whole) lose it: the symbol puts the same digit
// back, and reads as the data typed, where a second check digit would have
// made a 16-digit code no carton scanner takes. Any other digits stay.
QString itfDigits(const QString &data);

// The width code of one bar-font byte: "1" to "5" for spaces, 1 to 5 for
// bars, "o" for any other byte (the older bar-font text's width table).
char widthCode(unsigned char b);

// True when an element's "Humans" value asks for the text (it reads as 1).
bool humansShown(const QString &humans);

// Where and how big a symbol is drawn.
struct Placement {
    int x = 0, y = 0; // top-left corner, output units
    // The text size: size / 10, or -size * 5 when negative.
    double size = 0;
    // The element height in mm times the output's dots per point.
    int height = 0;
    bool showText = false;
    int align = 0; // of a one-piece text: 0 left, 1 centre, 2 right
    // A percentage of the base module (one point times the output's dots per point)
    // or, when negative, dots per module.
    int module = 0;
    // Draw EAN and UPC digits in the font named "Barcode".
    bool barcodeFont = false;
    // The width of the element's frame in output units; a symbol wider than
    // it at its module size is drawn with the largest whole module that
    // fits (one unit at least). 0: no frame.
    int frame = 0;
    // The output the symbol is drawn for, as the run drawing it says: its
    // dots per point, whether it is the editor's screen (a module that
    // rounds to nothing stays nothing there; on paper it is one dot), and
    // whether it is a thermal printer's picture (four dots a module).
    double scaler = 0.0;
    bool onscreen = false;
    bool thermalPicture = false;
};

struct Drawn {
    double width = 0; // output units across what was drawn
    // A matrix symbol's height in output units (a last band of four module
    // rows whose lower rows are empty does not count them); 0 otherwise.
    int height = 0;
    // The narrowest module drawn, in output units, and whether it is
    // narrower than the element asked for, to keep the symbol within its
    // frame.
    int module = 0;
    bool narrowed = false;
};

Drawn drawcode(QPainter &g, const Symbol &symbol, const Placement &at);

} // namespace barcodes
