#pragma once
// The label editor's canvas (canvas6, kind "labelcanvas"): it draws the
// current layout's label through the label walk in screen mode at the
// editor's scale, on the grey backdrop of the drawing area; the walk asks it
// to draw again after it wrote into the layout.
#include "ui/common/Canvas.h"

namespace app {

class LabelCanvas : public Canvas {
public:
    explicit LabelCanvas(QWidget *parent = nullptr);
    // Output units per point on the screen (1: one pixel a point).
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The label's top-left corner on the canvas.
    static constexpr int kMargin = 10;

private:
    void paintLayout(QPainter *g);
    double m_zoom = 1.0;
};

// Registers the canvas class for the kind and the walk's redraw link to the
// main window's canvas. Safe to call more than once.
void installLabelCanvas();

} // namespace app
