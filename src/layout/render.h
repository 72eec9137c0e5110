#pragma once
// The pieces of the label walk (parselabel.h) that other parts use on their
// own: picture rotation, the styled text drawing, the element drawers'
// helpers, the editor's selection marks and line write-back, the thermal
// printer's command output and the link to the editor canvas.
#include "barcodes/labelcommands.h"
#include "label/renderer.h"
#include "layout/parselabel.h"
#include "layout/rtf.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
namespace label {
class Document;
}

namespace parselabels {

struct RunState;

// ---- Links up the library order ----

// The thermal printer's own command language (texts and barcodes while
// thermalout is 2): a walk in that mode draws through the renderer this
// makes over its painter's, sending commands when `send`. The commands are
// values: the record's text reaches the printer's writer whole, whatever
// characters it holds. The thermal run that asks for the mode hands its
// printer's in the run's state (RunState::commandOutput).
class CommandOutput {
public:
    virtual ~CommandOutput() = default;
    virtual std::unique_ptr<label::CommandRenderer> over(label::Renderer &surface, bool send) = 0;
};

// The label editor's canvas, asked to draw itself again after the walk wrote
// into the layout (a measured barcode width).
class CanvasRedraw {
public:
    virtual ~CanvasRedraw() = default;
    virtual void redraw() = 0;
};
CanvasRedraw *canvasRedraw();
void setCanvasRedraw(CanvasRedraw *canvas);

// ---- Numbers ----

// A millimetre value as layout text: three decimals at most, no leading or
// trailing zeros, the point always written ("12.5", ".25", "3.", ".").
QString strg(double mm);
// One event-loop turn at most every 15 ms, shared by the walk and its drawers.
void yieldSliced();

// ---- Pictures ----

// The picture turned clockwise by the angle (degrees): label::rotatePicture.
QImage RotatePicture(int angle, const QImage &source, int depth);

// The picture fitted into a box of w by h by the scaling mode ("0"/other
// Aspect Fit, "1" Tile, "2" Tile Horizontally, "3" Tile Vertically, "4"
// Stretch, "5" None), turned by the angle and drawn with its top-left corner
// at (left, top). False (nothing drawn) when the box picture cannot be made.
bool drawrotatedpicture(QPainter &g, int left, int top, int w, int h, double angle, const QString &scaling,
                        const QImage &picture);
// The scaling mode's value as a renderer takes it.
label::Scaling pictureScaling(const QString &scaling);

// The largest picture the walk reads or makes, per side, in pixels.
inline constexpr int kMaxPictureSide = label::kMaxPictureSide;

// ---- Styled text ----

// The face a layout's font name draws with ("System" the platform's own,
// an empty name Arial's).
QString fontFamily(const QString &name);

// One stretch of text in one format, carrying its paragraph's alignment
// (rtf::Align) and at most one line end, at its end.
using FormattedTextRun = label::TextRun;

struct FormattedText {
    FormattedText() = default;
    // Runs of the document, a line end after every paragraph but the last
    // and at every line break, sizes multiplied by scale and floored.
    FormattedText(const rtf::Document &doc, double scale);
    QList<FormattedTextRun> StyleRuns;
    // The runs as a document (paragraphs cut at the line ends).
    rtf::Document ToDocument() const;
};

// Draws the text word-wrapped into the box, top down, each line at its
// paragraph's alignment; stops before the first line whose bottom passes
// y + h. A word wider than the box is broken at the box's edge. Returns what
// did not fit (no runs when everything was drawn). The painter's settings are
// as they were afterwards.
FormattedText DrawStyledText(QPainter &g, FormattedText text, int x, int y, int w, int h);
// The document with every size multiplied by scale (floored; 12 points when
// it gives none) drawn as above.
void DrawScaledStyledText(QPainter &g, double scale, const rtf::Document &doc, int x, int y, int w, int h);
void DrawScaledStyledText(QPainter &g, double scale, const QString &rtfText, int x, int y, int w, int h);

// Plain text in the painter's current font family, size (points, unscaled),
// bold, italic and underline, drawn word-wrapped into the box at the
// alignment (0 left, 1 right, 2 centre).
void drawstringjustified(const RunState &run, const QString &text, int x, int y, int w, int h, int align, QPainter &g);

// ---- Barcodes ----

// The older bar-font text of a symbol: its first line in width codes (bytes
// 1 to 5 bars, "1" to "5" spaces, "o" nothing); from the first CR on the
// text is copied as it is. The drawing itself reads symbols (barcodes.h).
QByteArray createwidthstring2(const QByteArray &pattern);
char charToDots2(int byte);

// ---- Editor marks and write-back ----

// The selection marks are drawn in edit mode on the run's screen only.
bool hiliteselection(const RunState &run, QPainter *g, int left, int top, int width, int height, int lineindex,
                     int sectioncode, double rotation, int flag);
bool hiliteselectionline(const RunState &run, QPainter *g, int left, int top, int dx, int dy, int lineindex,
                         int sectioncode, double rotation);
// Replaces field n (from 1) of the element the editor's state selects
// (layout/editing.h) in the document given and rebuilds its text; on the
// run's screen the canvas is asked to redraw. A text holding "|", CR or LF,
// or a field the line lacks: a beep, no change.
void setitem(const EditorState &ed, label::Document &doc, const RunState &run, int field, const QString &text);
// What a walk of the editor's canvas measured of the selected barcode
// (run.barMeasure: its drawn width, a Data Matrix's or QR code's height)
// goes into the selected element's line, each field through setitem and
// only where it differs; the measure is cleared.
void keepBarMeasure(const EditorState &ed, label::Document &doc, RunState &run);

} // namespace parselabels
