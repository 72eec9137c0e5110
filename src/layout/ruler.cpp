#include "layout/ruler.h"

#include "uitable/pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace parselabels {

namespace {

const QColor kGrey(128, 128, 128);

// One graduation: the minor tick's pitch in pixels at scale 1, how many
// ticks make a numbered mark, which tick is the half mark, and what the
// k-th numbered mark reads (k times the step).
struct Graduation {
    double pitch;
    int perMark, half, step;
};

Graduation graduation(int unit)
{
    // 72 / 25.4 points a millimetre, cut after the seventh decimal.
    constexpr double kMm = 2.8346456;
    switch (unit) {
    case RulerCentimetres: return {kMm, 10, 5, 1};
    case RulerMillimetres: return {kMm, 10, 5, 10};
    case RulerPoints: return {9, 8, 4, 72};
    default: return {9, 8, 4, 1}; // inches, in eighths
    }
}

enum Tick { Minor, Half, Numbered };

// The common walk: from origin, a pitch at a time, while not past limit.
// The origin itself gets no tick; the last tick may lie a pitch past the
// limit (the surface clips it). Only ticks near the shown part are drawn,
// so a far-scrolled canvas walks quickly.
template <class Draw>
void walkTicks(const Graduation &gr, double scale, double origin, double limit, double shown0, Draw draw)
{
    const double pitch = gr.pitch * scale;
    int n = 0, k = 0;
    for (double p = origin; p <= limit;) {
        p += pitch;
        ++n;
        const bool visible = p >= shown0 - 200;
        if (n == gr.perMark) {
            ++k;
            if (visible)
                draw(p, Numbered, QString::number(qint64(k) * gr.step));
            n = 0;
        } else if (visible) {
            draw(p, n == gr.half ? Half : Minor, QString());
        }
    }
}

} // namespace

const char *rulerCaption(int meastype, bool floatingHorizontal)
{
    switch (meastype) {
    case RulerInches: return "in";
    case RulerCentimetres: return "cm";
    case RulerMillimetres: return "mm";
    case RulerPoints: return floatingHorizontal ? "pts" : "pt";
    default: return "";
    }
}

void Drawruler(QPainter *g, int orient, int meastype, double scale, int offsetX, int offsetY, bool floating)
{
    if (!g || !g->device())
        return;
    // Below half a pixel a point the ticks would merge; a scale past any
    // zoom the editor offers (or not a number) is held to the range.
    if (!(scale >= 0.5))
        scale = 0.5;
    scale = std::min(scale, 1000.0);
    const int W = g->device()->width(), H = g->device()->height();
    g->save();
    g->setRenderHint(QPainter::Antialiasing, false);
    g->setOpacity(1.0);
    g->fillRect(QRect(0, 0, W, H), Qt::white);
    g->setPen(kGrey);
    g->setBrush(Qt::NoBrush);
    g->drawRect(QRect(0, 0, W - 1, H - 1));
    g->setPen(Qt::white);
    g->drawLine(0, H, 0, 0);
    g->drawLine(0, 0, W, 0);
    g->setPen(kGrey);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    g->setFont(font);
    const QFontMetrics fm(font);
    const Graduation gr = graduation(meastype);
    auto px = [](double v) { return int(v); };
    auto text = [&](double x, double y, const QString &t) { g->drawText(px(x), px(y), t); };
    const int caption = meastype >= 0 && meastype <= 3;

    if (orient == 0 && floating) {
        g->drawPixmap(QRect(0, 0, 10, 10), tablewin::pictures::get(QStringLiteral("icRot")));
        g->drawLine(0, 10, W, 10);
        if (caption)
            text(3, 22, QString::fromLatin1(rulerCaption(meastype, true)));
        walkTicks(gr, scale, 0, W, 0, [&](double p, Tick t, const QString &number) {
            if (t == Numbered)
                text(p - fm.horizontalAdvance(number), 20, number);
            g->drawLine(px(p), H, px(p), t == Numbered ? 10 : t == Half ? 20 : 25);
        });
    } else if (orient == 1 && floating) {
        g->drawPixmap(QRect(0, 0, 10, 10), tablewin::pictures::get(QStringLiteral("icRot")));
        g->drawLine(10, 0, 10, H);
        if (caption)
            text(15, 10, QString::fromLatin1(rulerCaption(meastype, false)));
        walkTicks(gr, scale, 0, H, 0, [&](double p, Tick t, const QString &number) {
            if (t == Numbered)
                text(10, p - 2, number);
            g->drawLine(W, px(p), t == Numbered ? 10 : t == Half ? 20 : 25, px(p));
        });
    } else if (orient == 0) {
        const double off = offsetX;
        walkTicks(gr, scale, 23, W + off, off, [&](double p, Tick t, const QString &number) {
            if (t == Numbered) {
                g->setPen(Qt::black);
                text(p - (fm.horizontalAdvance(number) + 2) - off, 10, number);
            }
            g->setPen(kGrey);
            g->drawLine(px(p - off), H, px(p - off), t == Numbered ? 0 : t == Half ? 10 : 15);
        });
    } else if (orient == 1) {
        const double off = offsetY;
        walkTicks(gr, scale, 23, H + off, off, [&](double p, Tick t, const QString &number) {
            if (t == Numbered) {
                g->setPen(Qt::black);
                text(2, p - 2 - off, number);
            }
            g->setPen(kGrey);
            g->drawLine(W, px(p - off), t == Numbered ? 0 : t == Half ? 10 : 15, px(p - off));
        });
        // The corner box stays put while the canvas scrolls: the one place
        // the docked rulers name their unit.
        g->fillRect(QRect(0, 0, 24, 25), Qt::white);
        g->setPen(Qt::black);
        if (caption)
            text(5, 15, QString::fromLatin1(rulerCaption(meastype, false)));
        g->setPen(kGrey);
        g->drawLine(W, 24, 0, 24);
    }
    g->restore();
}

} // namespace parselabels
