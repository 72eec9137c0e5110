/*
 * Paints the program's built-in pictures and hands them out by name. get() tries its cache, then
 * the baked pictures, then draw(), and keeps what it found. draw() matches the name and calls the
 * function that paints it, or gives a null pixmap. A new picture in a family such as tool() or
 * sourceIcon() needs both its name in draw() and a branch in the family's function. The paper is
 * seeded with fixed numbers, so drawing it again gives the same pixels.
 */
#include "uitable/pictures.h"

#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStringList>
#include <cmath>

#include "uicommon/bakedpictures.h"
#include "uicommon/uicommon.h"

namespace tablewin::pictures {

namespace {

// Paper: a warm off-white with fine fibres and speckles. The generator is
// started from a fixed value so that every run draws the same sheet.
QImage paper(int w, int h, QColor base, quint32 start)
{
    // This format holds one 32-bit QRgb per pixel, which is what lets the loop below write through
    // a QRgb pointer. It has no transparency, so the sheet is opaque.
    QImage img(w, h, QImage::Format_RGB32);
    // The speckle: each pixel the base colour moved by -4 … 4. The nine
    // shades are made once, and a xorshift generator picks one per pixel:
    // the start-up draws these sheets, and a full random generator per
    // pixel cost more than the rest of the main window's pictures.
    QRgb shade[9];
    // Blue sits one step lower than red and green: a base blue of 228 gives shades from 223 to
    // 231. The clamp matters for light colours, as a base red of 252 would reach 256 at the top
    // step.
    for (int n = -4; n <= 4; ++n)
        shade[n + 4] = qRgb(qBound(0, base.red() + n, 255), qBound(0, base.green() + n, 255),
                            qBound(0, base.blue() + n - 1, 255));
    // A xorshift generator started at 0 stays at 0 for good and would give one flat shade. Setting
    // the lowest bit rules that out.
    quint32 state = start | 1u;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Scales the 32-bit state to 0 … 8 without a division: 0x80000000 times 9, shifted
            // down by 32, is 4, the base shade. The product needs 64 bits, and even the largest
            // state gives no more than 8, the last entry.
            line[x] = shade[(quint64(state) * 9) >> 32];
        }
    }
    // The fibres have a generator of their own. Each fibre takes its numbers in a fixed order (x,
    // y, length, angle, strength), so adding, dropping or moving one of these calls changes the
    // fibres that follow.
    QRandomGenerator rng(start);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    // One fibre for each 900 pixels: 291 on a sheet of 512 by 512, 40 on one of 600 by 60.
    for (int i = 0; i < (w * h) / 900; ++i) {
        const double x = rng.bounded(double(w)), y = rng.bounded(double(h));
        // A fibre is 4 to just under 18 pixels long and points anywhere in the full turn. Its
        // alpha runs from 22 to 41, so it stays faint against the speckle.
        const double len = 4 + rng.bounded(14.0);
        const double ang = rng.bounded(6.283);
        g.setPen(QPen(QColor(160, 140, 100, 22 + int(rng.bounded(20))), 0.6));
        g.drawLine(QPointF(x, y), QPointF(x + len * std::cos(ang), y + len * std::sin(ang)));
    }
    return img;
}

// A transparent picture of w by h pixels, drawn by draw with an
// antialiasing painter.
template <class Draw>
QPixmap drawn(int w, int h, Draw draw)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is painted with
    // antialiasing on top.
    img.fill(Qt::transparent);
    {
        // The block ends the painter before the image becomes a pixmap. What draw does to the pen,
        // brush or transform ends with it, so the drawing functions need not restore them.
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        draw(g);
    }
    return QPixmap::fromImage(img);
}

QPixmap backdrop() { return QPixmap::fromImage(paper(512, 512, QColor(246, 242, 228), 0x51A7u)); }

QPixmap strip()
{
    QImage img = paper(600, 60, QColor(252, 248, 214), 0x7E11u);
    QPainter g(&img);
    // The gradient is translucent, lighter at the top and darker at the bottom, so the paper shows
    // through. Its end at 60 is the strip's height; the two have to change together.
    QLinearGradient shade(0, 0, 0, 60);
    shade.setColorAt(0, QColor(255, 255, 255, 70));
    shade.setColorAt(1, QColor(160, 150, 100, 45));
    g.fillRect(img.rect(), shade);
    return QPixmap::fromImage(img);
}

// The maker's mark: a small badge that fits the band's right end beside
// the find field (the band leaves 74 pixels there at the design width).
QPixmap logo()
{
    return drawn(64, 44, [](QPainter &g) {
        QPainterPath badge;
        // The badge is set in by 1 so that its outline, 1.2 wide and centred on the edge, is not
        // cut off by the picture's border.
        badge.addRoundedRect(QRectF(1, 1, 62, 42), 8, 8);
        QLinearGradient fill(0, 0, 0, 44);
        fill.setColorAt(0, QColor(38, 96, 170));
        fill.setColorAt(1, QColor(18, 58, 118));
        g.fillPath(badge, fill);
        g.setPen(QPen(QColor(255, 255, 255, 140), 1.2));
        g.drawPath(badge);
        g.setPen(Qt::white);
        g.setFont(uicommon::font(QStringLiteral("Arial"), 22, true));
        // The two text boxes overlap between 27 and 32, but each word is centred in its own: the
        // large one around 16, the small one around 34.
        g.drawText(QRectF(0, 0, 64, 32), Qt::AlignCenter, QStringLiteral("HX"));
        g.setFont(uicommon::font(QStringLiteral("Arial"), 9, true));
        g.drawText(QRectF(0, 27, 64, 14), Qt::AlignCenter, QStringLiteral("HALVEX"));
    });
}

QPixmap glass()
{
    return drawn(16, 16, [](QPainter &g) {
        g.setPen(QPen(QColor(60, 60, 60), 2));
        g.drawEllipse(QRectF(2, 2, 8.5, 8.5));
        g.setPen(QPen(QColor(60, 60, 60), 2.6, Qt::SolidLine, Qt::RoundCap));
        // The handle starts just outside the ring: the ring's centre is 6.25 and its radius 4.25,
        // so its lower right point lies near 9.26. The round cap closes the small gap.
        g.drawLine(QPointF(9.6, 9.6), QPointF(14, 14));
    });
}

// The label editor's empty selection: a dashed frame with a pointer over
// it, in light grey, for the words "No" and "Selection" below.
QPixmap noSelection()
{
    return drawn(96, 96, [](QPainter &g) {
        const QColor ink(170, 170, 170);
        g.setPen(QPen(ink, 3, Qt::DashLine));
        g.drawRoundedRect(QRectF(8, 8, 64, 52), 6, 6);
        QPolygonF pointer;
        pointer << QPointF(52, 40) << QPointF(52, 86) << QPointF(63, 75) << QPointF(71, 92) << QPointF(78, 89)
                << QPointF(70, 72) << QPointF(86, 72);
        g.setPen(QPen(QColor(120, 120, 120), 2));
        g.setBrush(QColor(235, 235, 235));
        // The pointer is filled and comes after the frame, so it hides the dashes it crosses. The
        // frame has no brush and stays see-through.
        g.drawPolygon(pointer);
    });
}

QPixmap arrow()
{
    return drawn(16, 16, [](QPainter &g) {
        QPolygonF head;
        head << QPointF(2, 8) << QPointF(8, 2.5) << QPointF(8, 13.5);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(50, 50, 50));
        g.drawPolygon(head);
        // The shaft starts at 7, one pixel inside the head that ends at 8, so that no seam shows
        // between them.
        g.fillRect(QRectF(7, 6, 7, 4), QColor(50, 50, 50));
    });
}

// Painted without antialiasing on whole pixels, which keeps the bars crisp. Each is 8 by 2 and
// centred in the 12 pixels; the plus is the minus with an upright bar across it.
QPixmap sign(bool plus)
{
    QImage img(12, 12, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.fillRect(QRect(2, 5, 8, 2), QColor(40, 40, 40));
    if (plus)
        g.fillRect(QRect(5, 2, 2, 8), QColor(40, 40, 40));
    return QPixmap::fromImage(img);
}

// The layout library's small buttons: a tick, a cross, two sheets (a copy)
// and a bin.
QPixmap mark(const QString &name)
{
    return drawn(16, 16, [name](QPainter &g) {
        const QColor ink(50, 50, 50);
        if (name == QLatin1String("check")) {
            g.setPen(QPen(QColor(30, 120, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            g.drawPolyline(QPolygonF{QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)});
        } else if (name == QLatin1String("cross")) {
            g.setPen(QPen(QColor(170, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
            g.drawLine(QPointF(4, 4), QPointF(12, 12));
            g.drawLine(QPointF(12, 4), QPointF(4, 12));
        } else if (name == QLatin1String("duplicate")) {
            g.setPen(QPen(ink, 1.2));
            g.setBrush(Qt::white);
            g.drawRect(QRectF(2.5, 2.5, 8, 9));
            // The white brush makes the second sheet cover the corner of the first.
            g.drawRect(QRectF(5.5, 5.5, 8, 9));
        } else {
            // The bin is what is left over: a name other than the three above ends here. draw()
            // sends "delete" this way.
            g.setPen(QPen(ink, 1.2));
            g.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
            g.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
            g.drawRect(QRectF(4.5, 4.5, 7, 9));
            g.drawLine(QPointF(7, 7), QPointF(7, 11.5));
            g.drawLine(QPointF(9, 7), QPointF(9, 11.5));
        }
    });
}

// A quarter-turn arrow clockwise: "turn by 90 degrees".
QPixmap turn()
{
    return drawn(16, 16, [](QPainter &g) {
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(50, 50, 50), 2));
        g.setBrush(Qt::NoBrush);
        // drawArc() counts in sixteenths of a degree from three o'clock. These two angles leave
        // just the lower left quarter of the circle open.
        g.drawArc(QRectF(3, 3, 10, 10), 180 * 16, -270 * 16);
        QPolygonF head;
        head << QPointF(1, 5) << QPointF(8, 5) << QPointF(4.5, 10);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(50, 50, 50));
        g.drawPolygon(head.translated(0, 1));
    });
}

// The label editor's tool pictures, 20 x 20 in dark grey: what each button
// makes or does (its duplicate and delete buttons show the library's).
QPixmap tool(const QString &name)
{
    // A name without a branch below gives an empty transparent picture, not a null one, so get()
    // would keep it like a real picture. The list in draw() is what holds such names off.
    const QColor ink(50, 50, 50), fill(70, 130, 220);
    return drawn(20, 20, [&](QPainter &g) {
        g.setPen(QPen(ink, 1.5));
        g.setBrush(Qt::NoBrush);
        // Five ticks cut the width into six parts; with a width of 18 they stand 3 apart. Odd
        // ticks are 3 long and even ones 5, so the ruler must be higher than 5.
        auto ruler = [&](const QRectF &r) {
            g.drawRect(r);
            for (int i = 1; i < 6; ++i)
                g.drawLine(QPointF(r.left() + i * r.width() / 6, r.top()),
                           QPointF(r.left() + i * r.width() / 6, r.top() + (i % 2 ? 3 : 5)));
        };
        if (name == QLatin1String("icbarcode")) {
            // Without a pen the bars keep their exact widths. The pen set above is 1.5 wide and
            // would close the gaps, some of which are just 1.
            g.setPen(Qt::NoPen);
            g.setBrush(ink);
            const double bars[][2] = {{3, 1.5}, {6, 1}, {8, 2}, {11.5, 1}, {13.5, 2}, {16.5, 1}};
            for (const auto &b : bars)
                g.drawRect(QRectF(b[0], 3, b[1], 14));
        } else if (name == QLatin1String("icletter")) {
            QFont f = uicommon::font(QStringLiteral("Arial"), 17, true);
            g.setFont(f);
            g.setPen(ink);
            g.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
        } else if (name == QLatin1String("icpict")) {
            g.drawRect(QRectF(2, 3, 16, 14));
            QPolygonF hill;
            hill << QPointF(3, 16) << QPointF(8, 9) << QPointF(11, 13) << QPointF(13, 11) << QPointF(17, 16);
            g.setBrush(fill);
            g.drawPolygon(hill);
            g.drawEllipse(QPointF(14, 7), 1.5, 1.5);
        } else if (name == QLatin1String("icfrect")) {
            g.setBrush(fill);
            g.drawRect(QRectF(3, 5, 14, 10));
        } else if (name == QLatin1String("icfcirc")) {
            g.setBrush(fill);
            g.drawEllipse(QRectF(3, 3, 14, 14));
        } else if (name == QLatin1String("icline")) {
            g.setPen(QPen(ink, 2));
            g.drawLine(QPointF(3, 17), QPointF(17, 3));
        } else if (name == QLatin1String("align") || name == QLatin1String("alignv")) {
            const bool across = name == QLatin1String("align");
            // The dashed axis is drawn first, so that the filled box, centred on it at 10, covers
            // its middle.
            g.setPen(QPen(ink, 1, Qt::DashLine));
            if (across)
                g.drawLine(QPointF(10, 1), QPointF(10, 19));
            else
                g.drawLine(QPointF(1, 10), QPointF(19, 10));
            g.setPen(QPen(ink, 1.5));
            g.setBrush(fill);
            g.drawRect(across ? QRectF(5, 6, 10, 8) : QRectF(6, 5, 8, 10));
        } else if (name == QLatin1String("toFront") || name == QLatin1String("toBack")) {
            const bool front = name == QLatin1String("toFront");
            const QRectF back(2, 2, 11, 11), top(7, 7, 11, 11);
            g.setBrush(front ? Qt::white : fill);
            g.drawRect(back);
            g.setBrush(front ? fill : Qt::white);
            g.drawRect(top);
            // When the coloured sheet is the lower one, its outline is dotted over the white sheet
            // to show the part that is hidden.
            if (!front) {
                g.setBrush(Qt::NoBrush);
                g.setPen(QPen(ink, 1.5, Qt::DotLine));
                g.drawRect(back);
            }
        } else if (name == QLatin1String("ruler1")) {
            ruler(QRectF(1, 2, 18, 6));
            g.save();
            // After the shift and the turn, x runs up from the bottom edge and y to the right. The
            // ruler of 11 by 6 lands at 2 to 8 across and 8 to 19 down, right under the level one.
            g.translate(0, 20);
            g.rotate(-90);
            ruler(QRectF(1, 2, 11, 6));
            g.restore();
        } else if (name == QLatin1String("rulerWin")) {
            g.drawRect(QRectF(1, 3, 18, 14));
            g.fillRect(QRectF(1, 3, 18, 3), ink);
            ruler(QRectF(3, 9, 14, 6));
        }
    });
}

// The set-up window's completion mark: a green disc with a white tick.
QPixmap authTick()
{
    return drawn(66, 68, [](QPainter &g) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(46, 160, 67));
        g.drawEllipse(QRectF(3, 4, 60, 60));
        g.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF{QPointF(18, 35), QPointF(29, 46), QPointF(49, 23)});
    });
}

// The new-layout wizard's data-source pictures, drawn at twice the size they
// are shown: a sheet, a cylinder, a label and so on, each with its mark.
QPixmap sourceIcon(const QString &name)
{
    const QColor ink(23, 116, 214), pale(225, 236, 250);
    const int side = name == QLatin1String("none_icon.png")                                            ? 140
                     : name == QLatin1String("onscreen_icon.png") || name == QLatin1String("serial_icon.png") ? 160
                                                                                                               : 200;
    return drawn(side, side, [&](QPainter &g) {
        // The measures below are shares of the side, so the same drawing fits 140, 160 and 200
        // pixels. The pen, a fortieth of the side, comes out at 3.5, 4 and 5.
        const double s = side;
        g.setPen(QPen(ink, s / 40));
        g.setBrush(pale);
        // Draws a page with its upper right corner cut off and the mark across its middle. It uses
        // the pen and brush as they stand, so call it before changing them.
        auto sheet = [&](const QString &mark) {
            QPainterPath p;
            p.moveTo(s * 0.2, s * 0.08);
            p.lineTo(s * 0.62, s * 0.08);
            p.lineTo(s * 0.8, s * 0.26);
            p.lineTo(s * 0.8, s * 0.92);
            p.lineTo(s * 0.2, s * 0.92);
            p.closeSubpath();
            g.drawPath(p);
            QFont f = uicommon::font(QStringLiteral("Arial"), int(s * 0.17), true);
            g.setFont(f);
            g.drawText(QRectF(0, s * 0.4, s, s * 0.3), Qt::AlignCenter, mark);
        };
        if (name == QLatin1String("xlsx_icon.png")) {
            sheet(QStringLiteral("XLS"));
            // Three lines at 0.75, 0.80 and 0.85 of the side, between the mark's box, which ends
            // at 0.70, and the page's lower edge at 0.92.
            for (int i = 1; i < 4; ++i)
                g.drawLine(QPointF(s * 0.28, s * (0.7 + i * 0.05)), QPointF(s * 0.72, s * (0.7 + i * 0.05)));
        } else if (name == QLatin1String("csv_icon.png")) {
            sheet(QStringLiteral("CSV"));
        } else if (name == QLatin1String("db_icon.png") || name == QLatin1String("fmdb_icon.png") ||
                   name == QLatin1String("lb_icon.png")) {
            const QRectF body(s * 0.22, s * 0.18, s * 0.56, s * 0.64);
            const double cap = s * 0.16;
            g.drawRect(QRectF(body.left(), body.top() + cap / 2, body.width(), body.height() - cap));
            g.drawEllipse(QRectF(body.left(), body.bottom() - cap, body.width(), cap));
            g.drawEllipse(QRectF(body.left(), body.top(), body.width(), cap));
            g.setPen(Qt::NoPen);
            // Paints over the lines that the box and the ellipses left inside the body. The inset
            // of s / 80 is half the pen's width, so the side lines stay whole.
            g.drawRect(QRectF(body.left() + s / 80, body.top() + cap / 2, body.width() - s / 40, body.height() - cap));
            g.setPen(QPen(ink, s / 40));
            g.setBrush(Qt::NoBrush);
            // Starting at 180 degrees and running for 180 draws the lower half of an ellipse: the
            // front of the base, then two bands around the body.
            g.drawArc(QRectF(body.left(), body.bottom() - cap, body.width(), cap), 180 * 16, 180 * 16);
            g.drawArc(QRectF(body.left(), body.top() + body.height() * 0.3, body.width(), cap), 180 * 16, 180 * 16);
            g.drawArc(QRectF(body.left(), body.top() + body.height() * 0.55, body.width(), cap), 180 * 16, 180 * 16);
            const QString mark = name == QLatin1String("fmdb_icon.png") ? QStringLiteral("FM")
                                 : name == QLatin1String("lb_icon.png") ? QStringLiteral("HX")
                                                                        : QString();
            // "db_icon.png" has an empty mark and stays a plain cylinder.
            if (!mark.isEmpty()) {
                QFont f = uicommon::font(QStringLiteral("Arial"), int(s * 0.14), true);
                g.setFont(f);
                g.drawText(QRectF(0, s * 0.38, s, s * 0.2), Qt::AlignCenter, mark);
            }
        } else if (name == QLatin1String("none_icon.png")) {
            g.drawRoundedRect(QRectF(s * 0.1, s * 0.25, s * 0.8, s * 0.5), s * 0.08, s * 0.08);
            g.setPen(QPen(ink, s / 30, Qt::SolidLine, Qt::RoundCap));
            g.drawLine(QPointF(s * 0.22, s * 0.42), QPointF(s * 0.7, s * 0.42));
            g.drawLine(QPointF(s * 0.22, s * 0.56), QPointF(s * 0.55, s * 0.56));
        } else if (name == QLatin1String("onscreen_icon.png")) {
            g.drawRoundedRect(QRectF(s * 0.1, s * 0.15, s * 0.8, s * 0.6), s * 0.05, s * 0.05);
            g.setBrush(Qt::white);
            // The three fields start at 0.24, 0.40 and 0.56 of the side; the last ends at 0.66,
            // inside the screen, whose edge is at 0.75.
            for (int i = 0; i < 3; ++i)
                g.drawRect(QRectF(s * 0.2, s * (0.24 + i * 0.16), s * 0.6, s * 0.1));
            g.setBrush(ink);
            g.drawRect(QRectF(s * 0.42, s * 0.75, s * 0.16, s * 0.1));
        } else if (name == QLatin1String("serial_icon.png")) {
            g.drawRoundedRect(QRectF(s * 0.08, s * 0.3, s * 0.84, s * 0.4), s * 0.06, s * 0.06);
            QFont f = uicommon::font(QStringLiteral("Arial"), int(s * 0.2), true);
            g.setFont(f);
            g.drawText(QRectF(0, s * 0.3, s, s * 0.4), Qt::AlignCenter, QStringLiteral("0123"));
        }
    });
}

} // namespace

QPixmap get(const QString &name)
{
    // The cache is shared by all callers and has no lock, so call this from the GUI thread, where
    // pixmaps belong anyway.
    static QHash<QString, QPixmap> cache;
    const auto it = cache.constFind(name);
    if (it != cache.cend())
        return *it;
    QPixmap p = uicommon::bakedPicture(name);
    if (p.isNull())
        p = draw(name);
    // A miss is not kept: an unknown name goes through the baked pictures and draw() again on each
    // call.
    if (p.isNull())
        return {};
    cache.insert(name, p);
    return p;
}

QPixmap draw(const QString &name)
{
    // Stays null when no name matches. The comparisons are exact, upper and lower case included.
    QPixmap p;
    if (name == QLatin1String("paperBackdrop"))
        p = backdrop();
    else if (name == QLatin1String("paperStrip"))
        p = strip();
    else if (name == QLatin1String("korvaLogo"))
        p = logo();
    else if (name == QLatin1String("Viduriv"))
        p = glass();
    else if (name == QLatin1String("backArrow"))
        p = arrow();
    else if (name == QLatin1String("minus"))
        p = sign(false);
    else if (name == QLatin1String("plus"))
        p = sign(true);
    else if (name == QLatin1String("check") || name == QLatin1String("cross") || name == QLatin1String("duplicate") ||
             name == QLatin1String("delete"))
        p = mark(name);
    else if (name == QLatin1String("authTick"))
        p = authTick();
    else if (name.endsWith(QLatin1String("_icon.png")) &&
             QStringList{QStringLiteral("xlsx_icon.png"), QStringLiteral("db_icon.png"), QStringLiteral("fmdb_icon.png"),
                         QStringLiteral("lb_icon.png"), QStringLiteral("none_icon.png"), QStringLiteral("csv_icon.png"),
                         QStringLiteral("onscreen_icon.png"), QStringLiteral("serial_icon.png")}
                 .contains(name))
        p = sourceIcon(name);
    else if (name == QLatin1String("icRot"))
        p = turn();
    else if (name == QLatin1String("NoSelection"))
        p = noSelection();
    else if (QStringList{QStringLiteral("icbarcode"), QStringLiteral("icletter"), QStringLiteral("icpict"),
                         QStringLiteral("icfrect"), QStringLiteral("icfcirc"), QStringLiteral("icline"),
                         QStringLiteral("align"), QStringLiteral("alignv"), QStringLiteral("toFront"),
                         QStringLiteral("toBack"), QStringLiteral("ruler1"), QStringLiteral("rulerWin")}
                 .contains(name))
        p = tool(name);
    return p;
}

} // namespace tablewin::pictures
