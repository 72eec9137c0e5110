/*
 * Shows a row of equal cells and turns a mouse release into a segment number. setItems splits one
 * newline-separated string into captions and gives each a flag in m_on, so both lists keep the
 * same length and share one index. A release passes through segmentAt to click, which raises
 * Action for a valid segment. Painting only reads the flags.
 */
#include "sidebar/segments.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace sidebar {

Segments::Segments(QWidget *parent) : Canvas(parent) { setFocusPolicy(Qt::NoFocus); }

void Segments::setItems(const QString &items)
{
    m_items = items.split(QLatin1Char('\n'));
    // Every mark is dropped here, so a caller that wants one kept has to set it again after
    // changing the items.
    m_on = QList<bool>(m_items.size(), false);
    // Sized to fit its segments.
    resize(SegmentWidth * int(m_items.size()) + 1, height());
    update();
}

void Segments::setOn(int segment, bool on)
{
    if (segment >= 0 && segment < m_on.size())
        m_on[segment] = on;
    update();
}

void Segments::markOnly(int segment)
{
    for (int i = 0; i < m_on.size(); ++i)
        m_on[i] = i == segment;
    update();
}

int Segments::segmentAt(int x) const
{
    if (m_items.isEmpty() || x < 0)
        return -1;
    // With three items 63 wide the control is 190 wide and the divisor is 63, so x = 130 gives 2,
    // while x = 189 gives 3 and is answered with -1. The qMax keeps the divisor from being 0 when
    // there are more items than pixels.
    const int i = x / qMax(1, width() / int(m_items.size()));
    return i < m_items.size() ? i : -1;
}

void Segments::click(int segment)
{
    if (segment < 0 || segment >= m_items.size())
        return;
    // The flag is turned before the signal goes out, so a slot that asks isOn gets the new state.
    if (Toggles)
        setOn(segment, !isOn(segment));
    Q_EMIT Action(segment);
}

void Segments::mouseReleaseEvent(QMouseEvent *e) { click(segmentAt(int(e->position().x()))); }

void Segments::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const int n = qMax(1, int(m_items.size()));
    const double w = double(width() - 1) / n;
    const int h = height() - 1;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.5, 0.5, width() - 1, h), 5, 5);
    // The cells are square, so the clip keeps their fill out of the rounded corners.
    g.setClipPath(outline);
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF cell(i * w, 0, w, h + 1);
        QLinearGradient grad(cell.topLeft(), cell.bottomLeft());
        if (isOn(i)) {
            grad.setColorAt(0, QColor(55, 167, 250));
            grad.setColorAt(1, QColor(44, 147, 248));
        } else {
            grad.setColorAt(0, QColor(253, 253, 254));
            grad.setColorAt(1, QColor(238, 238, 238));
        }
        g.fillRect(cell, grad);
        const QColor ink = isOn(i) ? QColor(255, 255, 255) : QColor(46, 46, 46);
        const QString item = m_items[i];
        if (item.startsWith(QLatin1Char('<'))) {
            // An alignment picture: four lines set left, centred or right.
            g.setPen(QPen(ink, 1.6));
            const double left = cell.center().x() - 9, right = cell.center().x() + 9;
            const double lengths[] = {18, 12, 18, 10};
            for (int k = 0; k < 4; ++k) {
                const double y = cell.center().y() - 6 + k * 4;
                const double len = lengths[k];
                double x0 = left;
                if (item == QLatin1String("<centre>"))
                    x0 = cell.center().x() - len / 2;
                else if (item == QLatin1String("<right>"))
                    x0 = right - len;
                g.drawLine(QPointF(x0, y), QPointF(x0 + len, y));
            }
        } else {
            QFont f = font();
            f.setPixelSize(12);
            f.setBold(item == QLatin1String("B"));
            f.setItalic(item == QLatin1String("I"));
            f.setUnderline(item == QLatin1String("U"));
            g.setFont(f);
            g.setPen(ink);
            g.drawText(cell, Qt::AlignCenter, item);
        }
        if (i > 0) {
            g.setPen(QColor(0, 0, 0, 60));
            g.drawLine(QPointF(i * w, 0), QPointF(i * w, h));
        }
    }
    // The clip ends before the border is drawn, otherwise it would cut off the outer half of the
    // line.
    g.setClipping(false);
    g.setPen(QColor(125, 125, 125));
    g.setBrush(Qt::NoBrush);
    g.drawPath(outline);
}

} // namespace sidebar
