// The painter renderer: each element kind drawn through it onto a picture
// comes out as the same element drawn straight onto a QPainter; the command
// renderer sends texts and barcodes, draws styled texts on its surface and
// leaves the rest out.
#include "label/renderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Every element that is expected to show lies within this canvas; ink past its edge would be cut
// from both images and so escape the comparison.
constexpr int kW = 320, kH = 220;

// An opaque white page. QImage leaves new pixels uninitialised, so the fill is what makes two
// pages comparable, and white is the colour that inked() takes as nothing drawn.
QImage blank()
{
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Runs the drawing with a new painter on a new page, so a clip, brush origin or render hint set by
// one drawing cannot carry over into the next.
QImage drawn(const std::function<void(QPainter &)> &draw)
{
    QImage img = blank();
    QPainter p(&img);
    draw(p);
    // The painter lets go of the image before the image is handed out.
    p.end();
    return img;
}

// Counts the pixels that are not opaque white. Faint antialiased edges count too, while white
// drawn on white does not.
int inked(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

// The size is in pixels, as faceOf() applies it. Bold keeps the default of TextRun.
label::TextRun run(const QString &text, int size, int align = label::AlignLeft)
{
    label::TextRun r;
    r.Text = text;
    r.TextFont = QStringLiteral("Arial");
    r.TextSize = size;
    r.Alignment = align;
    return r;
}

// The face a run draws in, as a text drawn straight would take it.
QFont faceOf(const label::TextRun &r)
{
    QFont f(label::fontFamily(r.TextFont));
    f.setPixelSize(r.TextSize);
    f.setBold(r.Bold);
    // Kerning changes both the advance and the place of each letter, so a face that kerns would no
    // longer match the renderer pixel for pixel.
    f.setKerning(false);
    return f;
}

// One line drawn straight: its top at y, at the alignment within w.
void straightLine(QPainter &p, const label::TextRun &r, int x, qreal y, int w)
{
    const QFont f = faceOf(r);
    const QFontMetricsF fm(f, p.device());
    // The width is cut to whole pixels before it is used for aligning. With x 10, w 280 and an
    // advance of 85.6, width is 85: centred text starts at 10 + trunc(97.5) = 107, right-aligned
    // text at 10 + 280 - 85 = 205.
    const qreal width = std::trunc(fm.horizontalAdvance(r.Text));
    qreal left = x;
    if (r.Alignment == label::AlignCentre)
        left = x + std::trunc((w - width) / 2.0);
    else if (r.Alignment == label::AlignRight)
        left = x + w - width;
    p.setFont(f);
    p.setPen(Qt::black);
    // drawText() takes the baseline, so the ascent is added to bring the top of the line to y.
    p.drawText(QPointF(left, y + fm.ascent()), r.Text);
}

barcodes::Symbol code128(const char *data) { return barcodes::makecode(QStringLiteral("Code 128"), QString::fromLatin1(data), QStringLiteral("1")); }

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// One element described twice: through the renderer and as plain QPainter calls that spell out the
// expected geometry. The name labels failures and also picks the ink check: a name containing "no
// width" must leave the page blank.
struct Case {
    const char *name;
    std::function<void(label::Renderer &)> through;
    std::function<void(QPainter &)> straight;
};

} // namespace

// Each case draws its two versions on separate pages, which must be equal pixel for pixel.
// Equality alone would also hold for two blank pages, so the ink is counted as well. To add an
// element, add a case with both drawings.
TEST(PainterRenderer, EveryElementKindDrawsAsTheSameDrawingStraightOntoThePainter)
{
    const barcodes::Symbol symbol = code128("RENDER-42");
    // The barcode cases share this symbol, so the test stops here if it could not be made.
    ASSERT_FALSE(symbol.isEmpty());
    const barcodes::Placement at{.x = 20, .y = 30, .size = 100, .height = 40, .showText = true, .module = 100};
    // Two black pixels on the diagonal of a 4 by 4 tile make a wrong starting point visible: a
    // shift by one pixel in either direction changes the picture.
    const QImage tile = [] {
        QImage t(4, 4, QImage::Format_ARGB32);
        t.fill(Qt::white);
        t.setPixel(0, 0, qRgb(0, 0, 0));
        t.setPixel(1, 1, qRgb(0, 0, 0));
        return t;
    }();

    const Case cases[] = {
        {"line",
         [](label::Renderer &r) { r.line({.from = {10, 10}, .to = {200, 90}, .pen = 3}); },
         [](QPainter &p) {
             // Square caps carry the stroke half the pen width past both end points; flat caps
             // would give a shorter line.
             QPen pen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
             p.setPen(pen);
             p.drawLine(10, 10, 200, 90);
         }},
        {"line of no width", [](label::Renderer &r) { r.line({.from = {10, 10}, .to = {200, 90}, .pen = 0}); },
         [](QPainter &) {}},
        {"square box, filled and framed inside",
         [](label::Renderer &r) { r.box({.box = {20, 20, 120, 60}, .pen = 4, .fill = Qt::red}); },
         [](QPainter &p) {
             // The frame is expected inside the box: black over the whole box, then red inset by
             // the pen of 4 on each side, so 20 + 4 = 24, 120 - 8 = 112 and 60 - 8 = 52.
             p.fillRect(QRect(20, 20, 120, 60), Qt::black);
             p.fillRect(QRect(24, 24, 112, 52), Qt::red);
         }},
        {"square frame", [](label::Renderer &r) { r.box({.box = {20, 20, 120, 60}, .pen = 1}); },
         [](QPainter &p) {
             p.setPen(QPen(Qt::black, 1));
             // With a pen 1 wide, drawRect() covers one pixel more than the rectangle's width and
             // height, so 119 by 59 fills the 120 by 60 of the box.
             p.drawRect(QRect(20, 20, 119, 59));
         }},
        {"rounded box",
         [](label::Renderer &r) { r.box({.box = {20, 20, 160, 90}, .pen = 6, .corner = 30, .fill = Qt::blue}); },
         [](QPainter &p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::blue);
             // The corner of 30 is the full width of the rounding, which makes the radius 15.
             p.drawRoundedRect(QRect(20, 20, 160, 90), 15, 15);
             // The outline: the band from the fill's own edge 6 inwards.
             QPainterPath band, hole;
             band.addRoundedRect(QRectF(20, 20, 160, 90), 15, 15);
             // The inner edge is the outer one moved in by the pen of 6: 160 - 12 = 148, 90 - 12 =
             // 78, and the radius shrinks from 15 to 9 so the band stays equally thick round the
             // corners.
             hole.addRoundedRect(QRectF(26, 26, 148, 78), 9, 9);
             p.fillPath(band.subtracted(hole), Qt::black);
         }},
        {"ellipse",
         [](label::Renderer &r) { r.ellipse({.box = {30, 10, 200, 120}, .pen = 2, .fill = Qt::green}); },
         [](QPainter &p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::green);
             p.drawEllipse(QRect(30, 10, 200, 120));
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
             // A pen is centred on its path, so the path moves in by half the pen, 1 pixel on each
             // side, and the outline's outer edge meets the edge of the fill.
             p.drawEllipse(QRectF(31, 11, 198, 118));
         }},
        {"colour swatch", [](label::Renderer &r) { r.box({.box = {5, 5, 50, 40}, .fill = QColor(0, 160, 0), .swatch = true}); },
         [](QPainter &p) { p.fillRect(QRect(5, 5, 50, 40), QColor(0, 160, 0)); }},
        {"one line of text at each alignment",
         [](label::Renderer &r) {
             int y = 10;
             for (int align : {label::AlignLeft, label::AlignCentre, label::AlignRight}) {
                 r.text({.runs = {run(QStringLiteral("Aligned"), 24, align)}, .box = {10, y, 280, 40}});
                 // Steps of 50 keep the boxes of 40 apart. The straight drawing has to step by the
                 // same amount.
                 y += 50;
             }
         },
         [](QPainter &p) {
             int y = 10;
             for (int align : {label::AlignLeft, label::AlignCentre, label::AlignRight}) {
                 straightLine(p, run(QStringLiteral("Aligned"), 24, align), 10, y, 280);
                 y += 50;
             }
         }},
        {"text broken at a space, line under line",
         [](label::Renderer &r) {
             const label::TextRun a = run(QStringLiteral("Alpha Beta"), 30);
             // Wide enough for "Alpha " with 10 pixels to spare but not for "Beta" as well, which
             // forces the break at the space whatever font the machine supplies.
             const int w = int(QFontMetricsF(faceOf(a)).horizontalAdvance(QStringLiteral("Alpha "))) + 10;
             r.text({.runs = {a}, .box = {10, 10, w, 200}});
         },
         [](QPainter &p) {
             const label::TextRun a = run(QStringLiteral("Alpha "), 30);
             const QFontMetricsF fm(faceOf(a), p.device());
             // The width of 1000 has no effect here, because a left-aligned line starts at x
             // whatever the width.
             straightLine(p, a, 10, 10, 1000);
             // The next line lies one unrounded font height lower; rounding it could shift the
             // letters by a fraction of a pixel.
             straightLine(p, run(QStringLiteral("Beta"), 30), 10, 10 + fm.height(), 1000);
         }},
        {"wide letters a pixel wider than their box, broken at the space",
         [](label::Renderer &r) {
             const label::TextRun a = run(QStringLiteral("WWWW MMMM"), 30);
             // The box is as wide as the whole text with the fraction dropped, 230.6 giving 230
             // for instance, and the break at the space is still expected. This pins the edge
             // where text and box are equal in whole pixels.
             const int w = int(std::trunc(QFontMetricsF(faceOf(a)).horizontalAdvance(a.Text)));
             r.text({.runs = {a}, .box = {10, 10, w, 200}});
         },
         [](QPainter &p) {
             const label::TextRun a = run(QStringLiteral("WWWW "), 30);
             const QFontMetricsF fm(faceOf(a), p.device());
             straightLine(p, a, 10, 10, 1000);
             straightLine(p, run(QStringLiteral("MMMM"), 30), 10, 10 + fm.height(), 1000);
         }},
        {"text taller than its box, its first line cut off at the box",
         [](label::Renderer &r) { r.text({.runs = {run(QStringLiteral("Tall text"), 40)}, .box = {10, 10, 120, 20}}); },
         [](QPainter &p) {
             // Only the first line needs drawing: at 40 pixels high it already passes the bottom
             // of the 20 pixel box, so a second line would start outside the clip.
             p.setClipRect(QRect(10, 10, 120, 20));
             straightLine(p, run(QStringLiteral("Tall "), 40), 10, 10, 120);
         }},
        {"one line shortened to its box",
         [](label::Renderer &r) {
             r.text({.runs = {run(QStringLiteral("A marker line far wider than its box"), 18)}, .box = {10, 40, 120, 20}, .oneLine = true});
         },
         [](QPainter &p) {
             // This face is not taken from faceOf(): it keeps Qt's default kerning and does not
             // pass the name through fontFamily(). Using faceOf() here could change both the
             // shortening and the letters' places.
             QFont f(QStringLiteral("Arial"));
             f.setPixelSize(18);
             p.setFont(f);
             p.setPen(Qt::black);
             // The y of 40 is the top of the box, yet it is given to drawText() as the baseline,
             // so the letters stand above the box.
             p.drawText(QPoint(10, 40), QFontMetrics(f, p.device()).elidedText(QStringLiteral("A marker line far wider than its box"), Qt::ElideRight, 120));
         }},
        {"text turned a quarter",
         [](label::Renderer &r) {
             r.text({.runs = {run(QStringLiteral("Turned"), 20)}, .box = {150, 60, 120, 30}, .turn = 90, .lead = 20});
         },
         [](QPainter &p) {
             QImage box(120, 30, QImage::Format_ARGB32_Premultiplied);
             // Transparent, so that only the letters reach the page and not a rectangle round
             // them.
             box.fill(Qt::transparent);
             {
                 // The inner scope ends this painter before the image is read for turning.
                 QPainter b(&box);
                 straightLine(b, run(QStringLiteral("Turned"), 20), 0, 20, 120);
             }
             // The turn makes the 120 by 30 image 30 by 120. transformed() drops any offset, so
             // the point given is the top left corner of the turned image: x as in the box, y 20
             // above the box's 60.
             p.drawImage(QPoint(150, 40), box.transformed(QTransform().rotate(90)));
         }},
        {"barcode", [&](label::Renderer &r) { r.barcode({.symbol = symbol, .at = at}, nullptr); },
         [&](QPainter &p) { barcodes::drawcode(p, symbol, at); }},
        {"barcode turned a quarter",
         [&](label::Renderer &r) { r.barcode({.symbol = symbol, .at = at, .turn = 270, .left = 40}, nullptr); },
         [&](QPainter &p) {
             barcodes::Placement upright = at;
             // The code is drawn at the origin of an image of its own; its place on the page is
             // applied only when that image is drawn.
             upright.x = upright.y = 0;
             QImage probe = blank();
             QPainter measure(&probe);
             // The width is known only from what drawcode() returns, so the code is first drawn on
             // a throwaway page. Rounding up keeps a last partial pixel inside the image.
             const int w = int(std::ceil(barcodes::drawcode(measure, symbol, upright).width));
             measure.end();
             // For the height of 40 this gives int(113.384) = 113 pixels.
             QImage box(w, int(at.height * 2.8346), QImage::Format_ARGB32_Premultiplied);
             box.fill(Qt::transparent);
             {
                 QPainter b(&box);
                 barcodes::drawcode(b, symbol, upright);
             }
             // Across, the turned code stands at the element's left of 40 and not at the
             // placement's x of 20; down, it keeps the placement's y.
             p.drawImage(QPoint(40, at.y), box.transformed(QTransform().rotate(270)));
         }},
        {"picture fitted to its box, keeping its shape",
         [](label::Renderer &r) { r.picture({.image = solid(10, 5, Qt::red), .box = {5, 5, 40, 40}}); },
         [](QPainter &p) { p.fillRect(QRect(5, 5, 40, 20), Qt::red); }},
        {"picture stretched",
         [](label::Renderer &r) { r.picture({.image = solid(10, 5, Qt::red), .box = {5, 5, 40, 40}, .scaling = label::Scaling::Stretch}); },
         [](QPainter &p) { p.fillRect(QRect(5, 5, 40, 40), Qt::red); }},
        {"picture tiled",
         [&](label::Renderer &r) { r.picture({.image = tile, .box = {7, 9, 30, 22}, .scaling = label::Scaling::Tile}); },
         [&](QPainter &p) {
             // A texture brush repeats from the painter's origin unless told otherwise. From there
             // the pattern would start 3 pixels across and 1 down into a tile at (7, 9), as 7 % 4
             // = 3 and 9 % 4 = 1.
             p.setBrushOrigin(7, 9);
             p.fillRect(QRect(7, 9, 30, 22), QBrush(tile));
         }},
        {"picture tiled across, one row high",
         [&](label::Renderer &r) { r.picture({.image = tile, .box = {7, 9, 30, 22}, .scaling = label::Scaling::TileAcross}); },
         [&](QPainter &p) {
             p.setBrushOrigin(7, 9);
             // One tile high instead of the box's 22; across, seven tiles and half of an eighth
             // fill the 30.
             p.fillRect(QRect(7, 9, 30, 4), QBrush(tile));
         }},
        {"picture at its own size, turned a quarter",
         [](label::Renderer &r) {
             // Turned, the 20 by 10 picture becomes 10 by 20. It is expected whole, neither scaled
             // nor cut, although the box is only 10 high.
             QImage pic = solid(20, 10, Qt::blue);
             r.picture({.image = pic, .box = {50, 50, 30, 10}, .scaling = label::Scaling::None, .turn = 90});
         },
         [](QPainter &p) { p.fillRect(QRect(50, 50, 10, 20), Qt::blue); }},
    };
    for (const Case &c : cases) {
        const QImage through = drawn([&](QPainter &p) {
            label::PainterRenderer r(&p);
            c.through(r);
        });
        const QImage straight = drawn(c.straight);
        EXPECT_EQ(through, straight) << c.name;
        // Qt draws a pen of width 0 as a line one pixel wide, so this page stays blank only if the
        // renderer skips such a line itself. The threshold of 10 suits the sparsest case: the
        // single row of tiles has 16 black pixels.
        if (QByteArray(c.name).contains("no width"))
            EXPECT_EQ(inked(through), 0) << c.name;
        else
            EXPECT_GT(inked(through), 10) << c.name;
    }
}

// What cannot be drawn says why and draws nothing; without a painter
// nothing is drawn and nothing fails.
TEST(PainterRenderer, WhatCannotBeDrawnSaysWhy)
{
    QImage img = blank();
    QPainter p(&img);
    label::PainterRenderer r(&p);
    // text() and picture() return the reason as a string, and an empty string means no fault. Both
    // sizes appear in the message, so the wording is part of what is checked.
    EXPECT_EQ(r.text({.runs = {run(QStringLiteral("x"), 10)}, .box = {0, 0, 20000, 10}, .turn = 90}),
              QStringLiteral("a turned text box of 20000 by 10 is too large to draw"));
    EXPECT_EQ(r.picture({.image = solid(4, 4, Qt::red), .box = {0, 0, 20000, 20000}}),
              QStringLiteral("no picture of 20000 by 20000 could be made for the element"));
    p.end();
    EXPECT_EQ(inked(img), 0);

    label::PainterRenderer none(nullptr);
    EXPECT_TRUE(none.text({.runs = {run(QStringLiteral("x"), 10)}, .box = {0, 0, 20, 10}}).isEmpty());
    EXPECT_EQ(none.barcode({.symbol = code128("A")}, nullptr).width, 0);
    // These return nothing to compare; they only have to come back without touching the null
    // painter.
    none.line({.from = {0, 0}, .to = {5, 5}, .pen = 1});
    none.box({.box = {0, 0, 5, 5}, .pen = 1});
}

// In command mode a plain text and a barcode become commands (only on the
// pages the run prints), a styled text is drawn on the surface, shapes and
// pictures are left out.
TEST(CommandRenderer, TextsAndBarcodesBecomeCommandsStyledTextIsDrawn)
{
    // Stands in for the device: the two send functions note what they are given, in call order,
    // and the inherited constructors take the surface and the send flag.
    struct Recording : label::CommandRenderer {
        using label::CommandRenderer::CommandRenderer;
        QStringList sent;
        void sendText(const labelcommands::Text &c) override { sent << QStringLiteral("text %1,%2 %3").arg(c.x).arg(c.y).arg(c.text); }
        label::Fault sendBarcode(const labelcommands::Barcode &c) override
        {
            sent << QStringLiteral("barcode %1 %2").arg(c.type, c.data);
            // An empty fault reports the barcode as sent.
            return {};
        }
    };
    // The runs and box describe the drawing, the command what is sent. The recorded line is built
    // from the command alone.
    const label::Text plain{.runs = {run(QStringLiteral("Plain"), 20)}, .box = {10, 10, 200, 30},
                            .command = {.x = 10, .y = 10, .size = 10, .text = QStringLiteral("Plain")}};
    const label::Text styled{.runs = {run(QStringLiteral("Styled"), 20)}, .box = {10, 60, 200, 30}, .styled = true};
    const label::Barcode code{.symbol = code128("C-1"), .at = {.x = 10, .y = 100, .height = 30},
                              .command = {.type = QStringLiteral("Code 128"), .data = QStringLiteral("C-1")}};
    // With send off nothing may be recorded, and the plain text and the barcode must not turn up
    // on the surface instead.
    for (const bool send : {true, false}) {
        QImage img = blank();
        QPainter p(&img);
        label::PainterRenderer surface(&p);
        Recording r(surface, send);
        r.text(plain);
        r.text(styled);
        r.barcode(code, nullptr);
        r.line({.from = {0, 0}, .to = {300, 200}, .pen = 5});
        // The red shapes and the stretched picture all cover the area of the styled text, so any
        // one getting through would spoil the comparison below.
        r.box({.box = {0, 0, 300, 200}, .fill = Qt::red});
        r.ellipse({.box = {0, 0, 300, 200}, .fill = Qt::red});
        r.picture({.image = solid(8, 8, Qt::red), .box = {0, 0, 300, 200}, .scaling = label::Scaling::Stretch});
        p.end();
        EXPECT_EQ(r.sent, send ? QStringList({QStringLiteral("text 10,10 Plain"), QStringLiteral("barcode Code 128 C-1")})
                               : QStringList())
            << send;
        // The painter renderer itself supplies the expected page, so this checks only that the
        // styled text is passed on unchanged; how text is drawn is covered by the painter test.
        const QImage expected = drawn([&](QPainter &q) { label::PainterRenderer(&q).text(styled); });
        EXPECT_EQ(img, expected) << "only the styled text is drawn";
    }
}
