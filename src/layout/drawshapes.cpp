// Lines, rectangles, circles and indicators; and the editor's marks over
// the elements with the write-back of one field of the selected element.
#include "state/enginestate.h"
#include "layout/drawers.h"
#include "layout/loader.h"
#include "layout/render.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

namespace parselabels {

namespace {

const QColor kSelection(54, 149, 250);

int scaledPen(const QString &points, double scaler)
{
    const double v = cdblg(points) * scaler;
    if (!std::isfinite(v))
        return 0;
    return int(std::trunc(std::clamp(v, 0.0, 10000.0)));
}

// The leading whole number of a text, 0 when there is none.
int leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int n = 0;
    qsizetype i = 0;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        i = 1;
    for (; i < t.size() && t.at(i).isDigit() && n < 100000; ++i)
        n = n * 10 + t.at(i).digitValue();
    return negative ? -n : n;
}

QColor colourOf(const QString &rgb)
{
    const QStringList parts = rgb.split(QLatin1Char(','));
    auto part = [&](int i) { return qBound(0, leadingNumber(parts.value(i)), 255); };
    return QColor(part(0), part(1), part(2));
}

// A rectangle outline of w x h pixels whose top-left pixel is (x, y): the
// pen's one-pixel line covers exactly the box's own pixels.
void outline(QPainter &g, int x, int y, int w, int h)
{
    if (w <= 1 || h <= 1)
        g.drawLine(x, y, x + qMax(w - 1, 0), y + qMax(h - 1, 0));
    else
        g.drawRect(QRect(x, y, w - 1, h - 1));
}

// The marks keep their size at every zoom: a handle is 6 x 6 around its
// point with a 4 x 4 white inside.
constexpr int kHandle = 6;

bool rightAngle(double rotation) { return rotation == 90 || rotation == 270; }

} // namespace

bool hiliteselection(const RunState &run, QPainter *g, int left, int top, int width, int height, int lineindex,
                     int sectioncode, double rotation, int flag)
{
    Q_UNUSED(sectioncode);
    if (!editingOnScreen(run) || !g)
        return false;
    if (rightAngle(rotation))
        std::swap(width, height);
    const int right = left + width, bottom = top + height;
    g->save();
    g->setOpacity(1.0);
    g->setBrush(Qt::NoBrush);
    if (lineindex != run.editor->selecteditem) {
        // Every other element shows its box faintly, so empty texts and
        // white shapes can still be found and pressed: black at a fifth,
        // laid as four edges of a pixel that do not overlap (a stroked
        // outline under an opacity costs the walk more than the element).
        const QColor faint(0, 0, 0, 51);
        if (width <= 1 || height <= 1) {
            g->setOpacity(0.2);
            g->setPen(QPen(Qt::black, 1));
            outline(*g, left, top, width, height);
        } else {
            g->fillRect(QRect(left, top, width, 1), faint);
            g->fillRect(QRect(left, top + height - 1, width, 1), faint);
            if (height > 2) {
                g->fillRect(QRect(left, top + 1, 1, height - 2), faint);
                g->fillRect(QRect(left + width - 1, top + 1, 1, height - 2), faint);
            }
        }
        g->restore();
        return false;
    }
    if (flag != 1) {
        const bool barcode = run.editor->itype == 1;
        // A barcode's width follows its data, so only the handles across
        // its bars show: top and bottom when upright, left and right when
        // turned a quarter.
        const bool across = !barcode || rotation == 0 || rotation == 180;
        const bool along = !barcode || rightAngle(rotation);
        const int mx = int(left + width / 2.0 - 3), my = int(top + height / 2.0 - 3);
        QList<QPoint> corners, middles;
        if (!barcode)
            corners = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
        if (across)
            middles << QPoint(mx, top - 3) << QPoint(mx, bottom - 3);
        if (along)
            middles << QPoint(left - 3, my) << QPoint(right - 3, my);
        g->setPen(QPen(kSelection, 1));
        outline(*g, left, top, width, height);
        for (const QPoint &c : corners)
            g->fillRect(QRect(c.x() - 2, c.y() - 2, kHandle - 2, kHandle - 2), Qt::white);
        for (const QPoint &m : middles)
            g->fillRect(QRect(m.x(), m.y(), kHandle, kHandle), Qt::white);
        for (const QPoint &c : corners)
            outline(*g, c.x() - 3, c.y() - 3, kHandle, kHandle);
        for (const QPoint &m : middles)
            outline(*g, m.x(), m.y(), kHandle, kHandle);
    }
    g->restore();
    return true;
}

bool hiliteselectionline(const RunState &run, QPainter *g, int left, int top, int dx, int dy, int lineindex,
                         int sectioncode, double rotation)
{
    Q_UNUSED(sectioncode);
    if (!editingOnScreen(run) || !g)
        return false;
    if (rightAngle(rotation))
        std::swap(dx, dy);
    if (lineindex != run.editor->selecteditem)
        return false;
    const QPoint ends[] = {{left, top}, {left + dx, top + dy}};
    g->save();
    g->setOpacity(1.0);
    g->setBrush(Qt::NoBrush);
    g->setPen(QPen(kSelection, 1));
    g->drawLine(ends[0], ends[1]);
    for (const QPoint &e : ends)
        g->fillRect(QRect(e.x() - 2, e.y() - 2, kHandle - 2, kHandle - 2), Qt::white);
    for (const QPoint &e : ends)
        outline(*g, e.x() - 3, e.y() - 3, kHandle, kHandle);
    g->restore();
    return true;
}

namespace walk {

void drawLine(const Element &e)
{
    need(e.fields, 6, "line");
    const int dx = toPoints(cdblg(value(e.fields, 3)) - 1, e.run->scaler);
    const int dy = toPoints(cdblg(value(e.fields, 4)) - 1, e.run->scaler);
    const int p = scaledPen(value(e.fields, 5), e.run->scaler);
    if (e.run->thermalout != 2)
        e.r->line({.from = QPoint(e.x, e.y), .to = QPoint(e.x + dx, e.y + dy), .pen = p});
    hiliteselectionline(*e.run, e.g, e.x, e.y, dx, dy, e.lineindex, e.sectioncode, e.rotation);
}

namespace {

// A shape's fill colour, when its field names one.
QColor fillOf(const QString &field)
{
    const QString fill = field.trimmed();
    return fill.isEmpty() ? QColor() : colourOf(fill);
}

} // namespace

void drawRectangle(const Element &e)
{
    need(e.fields, 8, "rectangle");
    const QRect r(e.x, e.y, toPoints(cdblg(value(e.fields, 3)), e.run->scaler), toPoints(cdblg(value(e.fields, 4)), e.run->scaler));
    if (e.run->thermalout != 2)
        e.r->box({.box = r, .pen = scaledPen(value(e.fields, 5), e.run->scaler), .corner = scaledPen(value(e.fields, 7), e.run->scaler),
                  .fill = fillOf(value(e.fields, 6))});
    hiliteselection(*e.run, e.g, r.x(), r.y(), r.width(), r.height(), e.lineindex, e.sectioncode, e.rotation, 0);
}

void drawCircle(const Element &e)
{
    need(e.fields, 7, "circle");
    const QRect r(e.x, e.y, toPoints(cdblg(value(e.fields, 3)), e.run->scaler), toPoints(cdblg(value(e.fields, 4)), e.run->scaler));
    if (e.run->thermalout != 2)
        e.r->ellipse({.box = r, .pen = scaledPen(value(e.fields, 5), e.run->scaler), .fill = fillOf(value(e.fields, 6))});
    hiliteselection(*e.run, e.g, r.x(), r.y(), r.width(), r.height(), e.lineindex, e.sectioncode, e.rotation, 0);
}

void drawIndicator(const Element &e)
{
    need(e.fields, 8, "indicator");
    const QRect r(e.x, e.y, toPoints(cdblg(value(e.fields, 3)), e.run->scaler), toPoints(cdblg(value(e.fields, 4)), e.run->scaler));
    const QString list = value(e.fields, 6);
    const QString outlineText = value(e.fields, 7);
    const qsizetype at = e.value.isEmpty() ? -1 : list.indexOf(e.value, 0, Qt::CaseInsensitive);
    const qsizetype end = at < 0 ? -1 : list.indexOf(QLatin1Char('~'), at);
    if (e.run->thermalout != 2 && at >= 0 && end >= 0) {
        // The entry's colour, as a frame when the element has an outline
        // width, else filling the box.
        const QString entry = list.mid(at, end - at);
        const QColor c = colourOf(entry.section(QLatin1Char('-'), 1, 1));
        if (!outlineText.isEmpty())
            e.r->box({.box = r, .pen = scaledPen(outlineText, e.run->scaler), .colour = c, .swatch = true});
        else
            e.r->box({.box = r, .fill = c, .swatch = true});
    }
    hiliteselection(*e.run, e.g, r.x(), r.y(), r.width(), r.height(), e.lineindex, e.sectioncode, e.rotation, 0);
}

} // namespace walk

} // namespace parselabels
