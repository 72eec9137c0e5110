#pragma once
// Small drawing, window and text utilities shared by the windows and
// controls: the two gradient painters, the picture fit, window centring, the
// list rows' background and the substring test.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

class QPainter;
class QWidget;

namespace MainMod {

// A vertical two-colour gradient clipped to a rounded rectangle (corner: the
// width and height of each corner's ellipse), width by height at (x, y). A
// width or height of 0 stands for the whole painted area's size.
void gradient(QPainter &g, const QSize &area, const QColor &top, const QColor &bottom, int corner, int x, int y,
              int width, int height);
// A vertical gradient over the whole area, shown only inside the rounded
// rectangle left by the insets.
void FillGradient(QPainter &g, const QSize &area, const QColor &top, const QColor &bottom, int corner, int insetTop,
                  int insetLeft, int insetBottom, int insetRight);
// A new transparent picture of exactly width by height holding the source
// centred, scaled down proportionally when it is larger in either direction
// and never enlarged. A null picture for a null source or an empty size.
QImage ResizeToFit(const QImage &source, int width, int height);
// The source made smaller to exactly that size by averaging its dots, as
// a photo many times larger than a well is made small without speckles.
QImage averagedDown(const QImage &source, const QSize &size);
// Centres a window on its screen.
void center(QWidget *window);
// The toolkit's text areas make no typographic quotes of their own, so
// there is nothing to switch; kept so that callers read as they should.
void setAutomaticQuoteSubstitutionEnabled(QWidget *textArea, bool enabled);

} // namespace MainMod

namespace init {

// The list rows' background: every other row tinted, a selected row in the
// selection colour, a faint dark line on the right edge and a faint light
// line on the left.
void drawcellline(QPainter &g, const QSize &cell, int row, bool selected);
// drawcellline's background for every cell of whole rows at once, the same
// pixels: a row's tint and selection one fill across the columns, a
// column's two edges one line down the rows that meet. Each row is a band
// (top, height) with its number and whether it is selected; each column is
// its left edge and width, left to right and side by side.
struct CellRow {
    int top = 0;
    int height = 0;
    int row = 0;
    bool selected = false;
};
void drawcellrows(QPainter &g, const std::vector<CellRow> &rows, const std::vector<std::pair<int, int>> &columns);
// True when part occurs in text, letter case ignored.
bool contains(const QString &text, const QString &part);

} // namespace init
