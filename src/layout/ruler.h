#pragma once
// The label editor's rulers: one strip graduated in inches, centimetres,
// millimetres or points at the editor's scale. The docked look runs along
// the top and left of the editing canvas and moves with its scroll; the
// floating look is the free ruler window's, with its turn symbol and unit.
class QPainter;

namespace parselabels {

enum RulerUnit { RulerInches = 0, RulerCentimetres = 1, RulerMillimetres = 2, RulerPoints = 3 };

// Paints the whole surface of g (its device's size): orient 0 horizontal,
// 1 vertical, anything else the background and frame only; scale in pixels
// per point, below 0.5 taken as 0.5; offsetX and offsetY are the canvas's
// scroll, read by the docked horizontal and vertical strip respectively.
void Drawruler(QPainter *g, int orient, int meastype, double scale, int offsetX, int offsetY, bool floating);

// The unit's abbreviation as the strip writes it ("pts" on the floating
// horizontal strip, "pt" on every vertical one).
const char *rulerCaption(int meastype, bool floatingHorizontal);

} // namespace parselabels
