#pragma once
// What the label walk draws, element by element, as values in output units,
// and the one interface it draws them through. A painter renderer puts them
// on any QPainter (the editor's screen, a PDF, a page printer, a PNG); a
// thermal printer in its own language takes the texts and barcodes as its
// commands instead (CommandRenderer). The walk works out every place and
// size; a renderer only draws.
#include "barcodes/barcodes.h"
#include "barcodes/labelcommands.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>


class QPainter;

namespace label {

// A paragraph's alignment, as styled texts number it.
enum TextAlign : int { AlignDefault = 0, AlignLeft = 1, AlignCentre = 2, AlignRight = 3 };

// One stretch of text in one format, carrying its paragraph's alignment and
// at most one line end, at its end.
struct TextRun {
    int Alignment = 0; // TextAlign
    bool Bold = false;
    bool Italic = false;
    QString Text;
    QRgb TextColor = 0xFF000000;
    QString TextFont;
    int TextSize = 0; // pixels (already scaled); 0 the default size
    bool Underline = false;
    // The distance between tab stops, in output units; 0 leaves tabs to the
    // target's own stops (a fixed count of its pixels, so as long on a
    // 96-dpi picture as a third of that on a 300-dpi one).
    qreal TabStop = 0;
};

// A text element: its runs word-wrapped into the box top down, or turned.
struct Text {
    QList<TextRun> runs;
    // The box; the first line's top at box.top(). A turned text is laid out
    // in an upright box of this size starting `lead` below its top, turned
    // clockwise by `turn` degrees and placed with its top-left corner at
    // (box.left(), box.top() - lead).
    QRect box;
    int turn = 0;
    int lead = 0;
    // Styled (RTF) text rather than the element's one font. A turned plain
    // text takes the target's text antialiasing; a turned styled one the
    // painter's default.
    bool styled = false;
    // One line with its baseline at box.top(), shortened with an ellipsis to
    // the box's width, in the first run's face (its TextSize unscaled), in
    // black.
    bool oneLine = false;
    // The text as a printer's own text command takes it.
    labelcommands::Text command;
};

// A barcode element: the symbol at its placement, upright or turned.
struct Barcode {
    barcodes::Symbol symbol;
    barcodes::Placement at;
    // A turned symbol is drawn upright into a picture as wide as the symbol
    // (`width` when that is more), turned by `turn` degrees clockwise and
    // placed with its top-left corner at (left, at.y).
    int turn = 0;
    int left = 0;
    int width = 0;
    // The barcode as a printer's own barcode command takes it.
    labelcommands::Barcode command;
};

// How a picture fills its box.
enum class Scaling { AspectFit, Tile, TileAcross, TileDown, Stretch, None };

struct Picture {
    QImage image; // already decoded
    QRect box;    // the picture's box, placed at its top-left corner
    Scaling scaling = Scaling::AspectFit;
    int turn = 0; // degrees clockwise
    // Output units a pixel of the picture takes where it is drawn at its
    // natural size (tiled or unscaled): the walk makes a pixel one dot of
    // the editor's start scale on every target, so a tile is as long on a
    // page printer's finer dots as on the canvas.
    double unitsPerPixel = 1.0;
};

// A straight line from `from` to `to`, `pen` units wide with square ends.
struct Line {
    QPoint from, to;
    int pen = 0;
    QColor colour = Qt::black;
};

// A rectangle (rounded when corner > 0: the corner's diameter) or an
// ellipse in its box: filled when `fill` is valid, then outlined `pen` wide
// inside the box.
struct Box {
    QRect box;
    int pen = 0;
    int corner = 0;
    QColor fill;            // invalid: no fill
    QColor colour = Qt::black;
    // Square corners are drawn unsmoothed, exact to the pixel, and curves
    // smoothed; a swatch (a flat patch or frame of colour) is drawn with the
    // target's own settings.
    bool swatch = false;
};
using Ellipse = Box;

// A renderer's drawing of an element that can fail says why; empty: drawn.
using Fault = QString;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual Fault text(const Text &t) = 0;
    // What was drawn (nothing drawn: zeros).
    virtual barcodes::Drawn barcode(const Barcode &b, Fault *fault) = 0;
    virtual Fault picture(const Picture &p) = 0;
    virtual void line(const Line &l) = 0;
    virtual void box(const Box &b) = 0;
    virtual void ellipse(const Ellipse &e) = 0;
};

// Draws onto a painter (null: draws nothing). `pace` (a plain function, the
// layout walk's sliced yield; none: no pause) runs after each line of text
// drawn, so a long text lets the event loop turn.
class PainterRenderer : public Renderer {
public:
    explicit PainterRenderer(QPainter *painter, void (*pace)() = nullptr);
    Fault text(const Text &t) override;
    barcodes::Drawn barcode(const Barcode &b, Fault *fault) override;
    Fault picture(const Picture &p) override;
    void line(const Line &l) override;
    void box(const Box &b) override;
    void ellipse(const Ellipse &e) override;

    QPainter *painter() const { return m_painter; }

private:
    QPainter *m_painter;
    void (*m_pace)();
};

// A thermal printer driven by its own commands: plain texts and barcodes go
// out as commands (when `send`, else nowhere), a styled text is drawn on the
// surface, lines, boxes, ellipses and pictures are left out. The printer's
// language layer implements the two sends.
class CommandRenderer : public Renderer {
public:
    CommandRenderer(Renderer &surface, bool send);
    Fault text(const Text &t) override;
    barcodes::Drawn barcode(const Barcode &b, Fault *fault) override;
    Fault picture(const Picture &) override { return {}; }
    void line(const Line &) override {}
    void box(const Box &) override {}
    void ellipse(const Ellipse &) override {}

protected:
    virtual void sendText(const labelcommands::Text &) {}
    // A barcode the printer cannot draw as the element asks (wider than its
    // frame at the printer's narrowest bar) is not sent, and says why.
    virtual Fault sendBarcode(const labelcommands::Barcode &) { return {}; }

private:
    Renderer &m_surface;
    bool m_send;
};

// ---- The painter renderer's pieces, for the parts that draw them alone ----

// The face a layout's font name draws with ("System" the platform's own,
// an empty name Arial's).
QString fontFamily(const QString &name);

// Draws the runs word-wrapped into the box, top down, each line at its
// paragraph's alignment; stops before the first line whose bottom passes
// y + h. A word wider than the box is broken at the box's edge. Returns what
// did not fit (nothing when everything was drawn). The painter's settings
// are as they were afterwards.
QList<TextRun> drawRuns(QPainter &g, QList<TextRun> runs, int x, int y, int w, int h,
                        void (*pace)() = nullptr);

// The picture turned clockwise by the angle (degrees). Quarter turns move
// every pixel exactly; 90 and 270 swap width and height; any other angle
// keeps the size and holds the middle of the turned picture. depth 1 gives a
// black-and-white picture, any other depth 32 bits; what nothing covers is
// transparent. A null image when the result cannot be made.
QImage rotatePicture(int angle, const QImage &source, int depth);

// The largest picture a renderer makes, per side, in pixels.
inline constexpr int kMaxPictureSide = 16384;

} // namespace label
