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

int scaledPen(const QString &points)
{
    const double v = cdblg(points) * currentRun().scaler;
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

// The pen of a shape: p output units wide, square ends; 0 is the thinnest.
QPen shapePen(const QColor &c, int p)
{
    QPen pen(c);
    pen.setWidth(p);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// A square-cornered frame p wide inside the box, exact to the pixel.
void frame(QPainter &g, const QRect &r, const QColor &c, int p)
{
    if (p <= 0 || r.width() <= 0 || r.height() <= 0)
        return;
    const int pw = qMin(p, r.width()), ph = qMin(p, r.height());
    g.fillRect(QRect(r.x(), r.y(), r.width(), ph), c);
    g.fillRect(QRect(r.x(), r.bottom() - ph + 1, r.width(), ph), c);
    g.fillRect(QRect(r.x(), r.y(), pw, r.height()), c);
    g.fillRect(QRect(r.right() - pw + 1, r.y(), pw, r.height()), c);
}

void handle(QPainter &g, int cx, int cy)
{
    g.fillRect(QRect(cx - 3, cy - 3, 7, 7), kSelection);
}

} // namespace

bool hiliteselection(QPainter *g, int left, int top, int width, int height, int lineindex, int sectioncode,
                     double rotation, int flag)
{
    Q_UNUSED(sectioncode);
    if (!editor().editmode)
        return false;
    if (int(rotation) % 180 != 0 && int(rotation) % 90 == 0)
        std::swap(width, height);
    if (lineindex == editor().selecteditem) {
        if (flag != 1 && g) {
            g->save();
            g->setOpacity(1.0);
            g->setPen(QPen(kSelection, 1));
            g->setBrush(Qt::NoBrush);
            g->drawRect(QRect(left, top, width, height));
            for (int cx : {left, left + width / 2, left + width})
                for (int cy : {top, top + height / 2, top + height})
                    if (cx != left + width / 2 || cy != top + height / 2)
                        handle(*g, cx, cy);
            g->restore();
        }
        editor().gbarmeas = -1;
        return true;
    }
    if (g) {
        g->save();
        g->setOpacity(0.2);
        g->setPen(QPen(Qt::black, 1));
        g->setBrush(Qt::NoBrush);
        g->drawRect(QRect(left, top, width, height));
        g->restore();
    }
    return false;
}

bool hiliteselectionline(QPainter *g, int left, int top, int dx, int dy, int lineindex, int sectioncode,
                         double rotation)
{
    Q_UNUSED(sectioncode);
    Q_UNUSED(rotation);
    if (!editor().editmode || lineindex != editor().cfield || !g)
        return false;
    g->save();
    g->setPen(QPen(kSelection, 1));
    g->drawLine(left, top, left + dx, top + dy);
    handle(*g, left, top);
    handle(*g, left + dx, top + dy);
    g->restore();
    return true;
}

namespace walk {

void drawLine(const Element &e)
{
    need(e.fields, 6, "line");
    const int dx = toPoints(cdblg(value(e.fields, 3)) - 1);
    const int dy = toPoints(cdblg(value(e.fields, 4)) - 1);
    const int p = scaledPen(value(e.fields, 5));
    if (e.run->thermalout != 2 && p > 0) {
        e.g->save();
        e.g->setPen(shapePen(Qt::black, p));
        e.g->drawLine(e.x, e.y, e.x + dx, e.y + dy);
        e.g->restore();
    }
    hiliteselectionline(e.g, e.x, e.y, dx, dy, e.lineindex, e.sectioncode, e.rotation);
}

// The outline of a box drawn inside it, p wide, as a pen of that size
// traces it from the top-left corner.
void outline(QPainter &g, const QRect &r, int p, int corner, bool oval)
{
    if (p <= 0 || r.width() <= 0 || r.height() <= 0)
        return;
    if (!oval && corner <= 0) {
        frame(g, r, Qt::black, p);
        return;
    }
    g.setBrush(Qt::NoBrush);
    g.setPen(shapePen(Qt::black, p));
    const QRectF inner = QRectF(r).adjusted(p / 2.0, p / 2.0, -p / 2.0, -p / 2.0);
    if (oval)
        g.drawEllipse(inner);
    else if (corner > 0)
        g.drawRoundedRect(inner, corner / 2.0, corner / 2.0);
}

void fillShape(QPainter &g, const QRect &r, const QColor &c, int corner, bool oval)
{
    g.setPen(Qt::NoPen);
    g.setBrush(c);
    if (oval)
        g.drawEllipse(r);
    else if (corner > 0)
        g.drawRoundedRect(r, corner / 2.0, corner / 2.0);
    else
        g.fillRect(r, c);
}

void drawRectangle(const Element &e)
{
    need(e.fields, 8, "rectangle");
    const QRect r(e.x, e.y, toPoints(cdblg(value(e.fields, 3))), toPoints(cdblg(value(e.fields, 4))));
    const int p = scaledPen(value(e.fields, 5));
    const int corner = scaledPen(value(e.fields, 7));
    if (e.run->thermalout != 2) {
        e.g->save();
        e.g->setRenderHint(QPainter::Antialiasing, corner > 0);
        const QString fill = value(e.fields, 6).trimmed();
        if (!fill.isEmpty())
            fillShape(*e.g, r, colourOf(fill), corner, false);
        outline(*e.g, r, p, corner, false);
        e.g->restore();
    }
    hiliteselection(e.g, r.x(), r.y(), r.width(), r.height(), e.lineindex, e.sectioncode, e.rotation, 0);
}

void drawCircle(const Element &e)
{
    need(e.fields, 7, "circle");
    const QRect r(e.x, e.y, toPoints(cdblg(value(e.fields, 3))), toPoints(cdblg(value(e.fields, 4))));
    const int p = scaledPen(value(e.fields, 5));
    if (e.run->thermalout != 2) {
        e.g->save();
        e.g->setRenderHint(QPainter::Antialiasing, true);
        const QString fill = value(e.fields, 6).trimmed();
        if (!fill.isEmpty())
            fillShape(*e.g, r, colourOf(fill), 0, true);
        outline(*e.g, r, p, 0, true);
        e.g->restore();
    }
    hiliteselection(e.g, r.x(), r.y(), r.width(), r.height(), e.lineindex, e.sectioncode, e.rotation, 0);
}

void drawIndicator(const Element &e)
{
    need(e.fields, 8, "indicator");
    const QRect r(e.x, e.y, toPoints(cdblg(value(e.fields, 3))), toPoints(cdblg(value(e.fields, 4))));
    const QString list = value(e.fields, 6);
    const QString outlineText = value(e.fields, 7);
    const qsizetype at = e.value.isEmpty() ? -1 : list.indexOf(e.value, 0, Qt::CaseInsensitive);
    const qsizetype end = at < 0 ? -1 : list.indexOf(QLatin1Char('~'), at);
    if (e.run->thermalout != 2 && at >= 0 && end >= 0) {
        const QString entry = list.mid(at, end - at);
        const QColor c = colourOf(entry.section(QLatin1Char('-'), 1, 1));
        e.g->save();
        if (!outlineText.isEmpty()) {
            frame(*e.g, r, c, scaledPen(outlineText));
        } else {
            e.g->fillRect(r, c);
        }
        e.g->restore();
    }
    hiliteselection(e.g, r.x(), r.y(), r.width(), r.height(), e.lineindex, e.sectioncode, e.rotation, 0);
}

} // namespace walk

} // namespace parselabels
