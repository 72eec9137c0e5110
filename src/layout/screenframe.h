#pragma once
// What the label editor's canvas draws around the labels: the sheet (the
// page, or the label of a one-label layout) with its shadow, the edit-mode
// margin line and label outline, and the section tabs. Positions follow the
// editor's scroll bars through the document's lmarg and tmarg (minus the
// horizontal and vertical scroll values), so a scrolled sheet moves up and
// left by exactly the scroll.
#include <QRect>
#include <QString>

class QPainter;
namespace label {
class Document;
}

namespace parselabels {

struct RunState;

// The sheet on the canvas for a run of that mode: on screen (mode -1) the
// label when the layout holds one label a sheet, else the page; no sheet
// (0, 0, 0, 0) in any other mode. The document's sheet, at the run's scale.
QRect screenFrame(const label::Document &doc, const RunState &run, int mode);
// The sheet's light translucent shadow (six rectangles, each one unit
// larger) and the white sheet over it.
void drawScreenSheet(QPainter *g, const QRect &frame);
// In edit mode: a grey line at the layout's left margin and the grey
// outline of one label when the layout is a sheet of several, at the
// canvas's zoom (dots per point); edit mode on the run's screen only.
void drawEditMarks(const label::Document &doc, const RunState &run, QPainter *g, double scale);
// One section tab: a small rounded tab holding the name at the left edge
// of the visible canvas, opened at its bottom onto a blue line across the
// whole surface at y. width is not used; answers y.
int drawtabline(const label::Document &doc, QPainter *g, int y, int width, const QString &name);

} // namespace parselabels
