#pragma once
// The label editor's canvas (canvas6, kind "labelcanvas"): on the grey
// backdrop of the drawing area it draws the current layout's sheet (the page,
// or the label of a one-label layout) with its shadow, moved by the editor's
// scroll bars, and through the label walk in screen mode the header, one
// label and the footer at the editor's scale; in edit mode the section tabs
// too. With no layout it says so. The walk asks it to draw again after it
// wrote into the layout.
#include "uicommon/Canvas.h"

#include <QList>
#include <QPoint>

namespace app {

class LabelCanvas : public Canvas {
public:
    explicit LabelCanvas(QWidget *parent = nullptr);
    // Output units per point on the screen (1: one pixel a point).
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

private:
    void paintLayout(QPainter *g);
    void drawNoLayout(QPainter *g);
    QPoint scrollValues();
    QList<QObject *> m_watched; // scroll bars already redrawing the canvas
    double m_zoom = 1.0;
};

// Registers the canvas class for the kind and the walk's redraw link to the
// main window's canvas. Safe to call more than once.
void installLabelCanvas();

} // namespace app
