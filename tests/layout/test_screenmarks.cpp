// What the label editor draws over and beside a layout, read back by
// pixels: the selection frame and handles of the selected element (and the
// faint outline of the others), the rulers in both looks and four units, and
// the canvas pixels that scroll ranges are counted in.
#include "state/enginestate.h"
#include "state/lengthscanvas.h"
#include "layout/render.h"
#include "layout/ruler.h"
#include "support/cleanstate.h"
#include "support/testutil.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

using namespace parselabels;

namespace {

const QRgb kBlue = qRgb(54, 149, 250), kWhite = qRgb(255, 255, 255), kBack = qRgb(200, 200, 200),
           kGrey = qRgb(128, 128, 128), kBlack = qRgb(0, 0, 0);

struct Marks : ::testing::Test {
    testutil::CleanState clean;
    QImage img{80, 80, QImage::Format_RGB32};
    RunState run; // the canvas's screen run
    void SetUp() override
    {
        img.fill(kBack);
        // The editor's canvas drawing while the layout is edited.
        testutil::editorState().editmode = true;
        run.onscreen = true;
        run.editor = &testutil::editorState();
        testutil::editorState().selecteditem = 3;
        testutil::editorState().itype = 4;
    }
    bool box(int l, int t, int w, int h, double rotation, int line = 3, int flag = 0)
    {
        QPainter g(&img);
        return hiliteselection(run, &g, l, t, w, h, line, 0, rotation, flag);
    }
    // A handle whose outline's top-left pixel is (x, y): blue border, white inside.
    bool handleAt(int x, int y) const
    {
        return img.pixel(x, y) == kBlue && img.pixel(x + 5, y + 5) == kBlue && img.pixel(x + 2, y + 2) == kWhite;
    }
};

TEST_F(Marks, TheSelectedElementShowsItsFrameAndTheHandlesOfItsKind)
{
    // The box at 20, 20; 40 x 30 as drawn (exchanged at 90 and 270).
    struct Case {
        int itype;
        double rotation;
        bool corners, acrossMiddles, alongMiddles;
    } cases[] = {
        {4, 0, true, true, true},   // a rectangle: eight handles
        {4, 90, true, true, true},  // turned: eight on the exchanged box
        {1, 0, false, true, false}, // a barcode: top and bottom middles
        {1, 270, false, false, true},
        {1, 45, false, false, false}, // frame only
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "itype " << c.itype << " at " << c.rotation);
        img.fill(kBack);
        testutil::editorState().itype = c.itype;
        EXPECT_TRUE(box(20, 20, 40, 30, c.rotation));
        const bool turned = c.rotation == 90 || c.rotation == 270;
        const int w = turned ? 30 : 40, h = turned ? 40 : 30, r = 20 + w, b = 20 + h;
        const int mx = int(20 + w / 2.0 - 3), my = int(20 + h / 2.0 - 3);
        // The frame, w x h pixels, where no handle lies over it.
        EXPECT_EQ(img.pixel(28, 20), kBlue);
        EXPECT_EQ(img.pixel(20, 28), kBlue);
        EXPECT_EQ(img.pixel(r - 1, 28), kBlue);
        EXPECT_EQ(img.pixel(r, 28), kBack);
        EXPECT_EQ(img.pixel(28, b - 1), kBlue);
        EXPECT_EQ(img.pixel(28, b), kBack);
        for (const QPoint p : {QPoint(17, 17), QPoint(r - 3, 17), QPoint(17, b - 3), QPoint(r - 3, b - 3)})
            EXPECT_EQ(handleAt(p.x(), p.y()), c.corners) << p.x() << "," << p.y();
        EXPECT_EQ(handleAt(mx, 17), c.acrossMiddles);
        EXPECT_EQ(handleAt(mx, b - 3), c.acrossMiddles);
        EXPECT_EQ(handleAt(17, my), c.alongMiddles);
        EXPECT_EQ(handleAt(r - 3, my), c.alongMiddles);
    }
}

TEST_F(Marks, AHandleCentresOnItsPointWithTheFractionDropped)
{
    // A barcode 7 pixels wide at 10, 20: the top middle handle's outline at
    // 10, 17, its white inside over the frame.
    testutil::editorState().itype = 1;
    EXPECT_TRUE(box(10, 20, 7, 12, 0));
    EXPECT_TRUE(handleAt(10, 17));
    EXPECT_EQ(img.pixel(12, 20), kWhite);
    EXPECT_EQ(img.pixel(9, 17), kBack);
}

TEST_F(Marks, OtherElementsShowAFaintOutlineAndLinesNothing)
{
    EXPECT_FALSE(box(20, 20, 20, 10, 0, 5));
    const QRgb faint = img.pixel(30, 20);
    EXPECT_LT(qRed(faint), qRed(kBack));
    EXPECT_GT(qRed(faint), 120); // black at 80 per cent transparency
    EXPECT_EQ(img.pixel(30, 25), kBack);
    // Measure-only still outlines another element, and draws nothing for
    // the selected one while it asks for the barcode's width.
    img.fill(kBack);
    EXPECT_TRUE(box(20, 20, 20, 10, 0, 3, 1));
    EXPECT_EQ(img.pixel(20, 20), kBack);
    EXPECT_FALSE(box(20, 20, 20, 10, 0, 5, 1));
    EXPECT_NE(img.pixel(30, 20), kBack);

    QImage before = img;
    {
        QPainter g(&img);
        EXPECT_FALSE(hiliteselectionline(run, &g, 10, 10, 30, 0, 5, 0, 0));
    }
    EXPECT_EQ(img, before);
    {
        QPainter g(&img);
        EXPECT_TRUE(hiliteselectionline(run, &g, 10, 60, 30, 0, 3, 0, 0));
    }
    EXPECT_EQ(img.pixel(25, 60), kBlue);
    EXPECT_TRUE(handleAt(7, 57));
    EXPECT_TRUE(handleAt(37, 57));
}

// The marks read the editor's state and cannot change it: the walk holds it
// read-only.
static_assert(std::is_const_v<std::remove_pointer_t<decltype(RunState::editor)>>);

TEST_F(Marks, OutsideEditModeNothingIsDrawnOrAsked)
{
    const QImage before = img;
    // A print made while the editor edits (no screen drawing) has no marks.
    run.onscreen = false;
    EXPECT_FALSE(box(20, 20, 20, 10, 0));
    {
        QPainter g(&img);
        EXPECT_FALSE(hiliteselectionline(run, &g, 10, 10, 30, 0, 3, 0, 0));
    }
    EXPECT_TRUE(img == before);
    EXPECT_FALSE(run.barMeasure.measured);
    run.onscreen = true;
    testutil::editorState().editmode = false;
    EXPECT_FALSE(box(20, 20, 20, 10, 0));
    {
        QPainter g(&img);
        EXPECT_FALSE(hiliteselectionline(run, &g, 10, 10, 30, 0, 3, 0, 0));
    }
    EXPECT_EQ(img, before);
    EXPECT_FALSE(run.barMeasure.measured);
    // Nor on a screen walk that is not the editor's canvas.
    testutil::editorState().editmode = true;
    run.editor = nullptr;
    EXPECT_FALSE(box(20, 20, 20, 10, 0));
    EXPECT_EQ(img, before);
}

// ---- Rulers ----

QImage ruler(int w, int h, int orient, int unit, double scale, int offX = 0, int offY = 0, bool floating = false)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QPainter g(&img);
    Drawruler(&g, orient, unit, scale, offX, offY, floating);
    return img;
}

// The columns of a horizontal strip holding a grey tick pixel at row y.
QList<int> ticksAt(const QImage &img, int y, int from, int to)
{
    QList<int> xs;
    for (int x = from; x < to; ++x)
        if (img.pixel(x, y) == kGrey)
            xs << x;
    return xs;
}

// Pixels of that colour; for black and grey, text drawn smooth: black
// counts what is darker than 100, grey what lies between 100 and 200.
int inkIn(const QImage &img, const QRect &r, QRgb colour)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int grey = qGray(p);
            if (colour == kBlack)
                n += grey < 100;
            else if (colour == kGrey)
                n += grey >= 100 && grey < 200;
            else
                n += p == colour;
        }
    return n;
}

TEST(Rulers, TheDockedInchRulerTicksEveryEighthFrom23)
{
    const QImage img = ruler(200, 25, 0, RulerInches, 1);
    // Minor ticks (15 down), every 9 pixels from 23; the half mark (from 10)
    // at 36; the numbered one (full height) at 72.
    EXPECT_EQ(ticksAt(img, 20, 24, 96), QList<int>({32, 41, 50, 59, 68, 77, 86, 95}));
    EXPECT_EQ(ticksAt(img, 12, 24, 96), QList<int>({59, 95}));
    EXPECT_EQ(ticksAt(img, 1, 24, 96), QList<int>({95}));
    EXPECT_GT(inkIn(img, QRect(80, 0, 14, 11), kBlack), 3); // "1" ends 2 left of its tick
    EXPECT_EQ(inkIn(img, QRect(94, 0, 5, 11), kBlack), 0);
    // Scrolled 10 across: every tick 10 to the left.
    const QImage scrolled = ruler(200, 25, 0, RulerInches, 1, 10);
    EXPECT_EQ(ticksAt(scrolled, 1, 24, 96), QList<int>({85}));
}

TEST(Rulers, EachUnitNumbersItsMarks)
{
    // Millimetres: a tick a millimetre, numbered 10, 20 ... every 28.35 pixels.
    const QImage mm = ruler(200, 25, 0, RulerMillimetres, 1);
    EXPECT_EQ(ticksAt(mm, 1, 24, 110), QList<int>({51, 79, 108}));
    EXPECT_EQ(ticksAt(mm, 12, 24, 52).size(), 2); // the half centimetre and the mark
    // Points are numbered at 72 like inches, centimetres at 28.35 like millimetres.
    EXPECT_EQ(ruler(200, 25, 0, RulerPoints, 1).copy(24, 11, 176, 14),
              ruler(200, 25, 0, RulerInches, 1).copy(24, 11, 176, 14));
    EXPECT_EQ(ruler(200, 25, 0, RulerCentimetres, 1).copy(24, 11, 176, 14), mm.copy(24, 11, 176, 14));
    // The vertical strips mark the half inch as the horizontal ones do.
    const QImage v = ruler(25, 200, 1, RulerInches, 1);
    EXPECT_EQ(v.pixel(12, 59), kGrey);
    EXPECT_EQ(v.pixel(12, 68), kWhite);
    EXPECT_GT(inkIn(v, QRect(0, 0, 24, 24), kBlack), 5); // the corner's "in"
    EXPECT_EQ(v.pixel(12, 24), kGrey);                   // under the corner box
}

TEST(Rulers, SmallScalesDrawAsHalfAndOddOrientationsAsTheBareStrip)
{
    EXPECT_EQ(ruler(300, 25, 0, RulerMillimetres, 0.2), ruler(300, 25, 0, RulerMillimetres, 0.5));
    EXPECT_EQ(ruler(300, 25, 0, RulerMillimetres, std::nan("")), ruler(300, 25, 0, RulerMillimetres, 0.5));
    const QImage bare = ruler(60, 20, 7, RulerInches, 1);
    EXPECT_EQ(bare.pixel(30, 10), kWhite);
    EXPECT_EQ(bare.pixel(0, 10), kWhite);  // the left and top edges white
    EXPECT_EQ(bare.pixel(59, 10), kGrey); // the right and bottom grey
    EXPECT_EQ(bare.pixel(30, 19), kGrey);
    // A huge scale and offset finish (the walk skips what is out of sight).
    const QImage far = ruler(300, 25, 0, RulerMillimetres, 1e9, std::numeric_limits<int>::max() / 2);
    EXPECT_EQ(far.pixel(150, 20), kWhite);
}

TEST(Rulers, TheFloatingLookIsGreyWithItsTurnSymbolAndUnit)
{
    EXPECT_STREQ(rulerCaption(RulerPoints, true), "pts");
    EXPECT_STREQ(rulerCaption(RulerPoints, false), "pt");
    EXPECT_STREQ(rulerCaption(RulerInches, false), "in");
    const QImage h = ruler(575, 38, 0, RulerMillimetres, 1, 0, 0, true);
    EXPECT_EQ(inkIn(h, h.rect().adjusted(0, 11, 0, 0), kBlack), 0); // all grey below the symbol
    EXPECT_GT(inkIn(h, QRect(0, 0, 10, 10), kWhite), 0);
    EXPECT_LT(inkIn(h, QRect(0, 0, 10, 10), kWhite), 100); // the turn symbol
    EXPECT_EQ(h.pixel(300, 10), kGrey);                     // the strip's line
    EXPECT_GT(inkIn(h, QRect(2, 12, 20, 12), kGrey), 5);    // "mm"
    // Ticks from the edge: the tenth millimetre is numbered.
    EXPECT_EQ(h.pixel(28, 15), kGrey);
    EXPECT_EQ(h.pixel(28, 9), kWhite);
}

// ---- Canvas pixels ----

TEST(CanvasPixels, PointsTimesTheScaleTruncated)
{
    const double start = 203.0 / 72.0;
    using lengths::CanvasPixels;
    EXPECT_EQ(CanvasPixels::fromMillimetres(lengths::Millimetres(210), start).value, 1678); // A4
    EXPECT_EQ(CanvasPixels::fromMillimetres(lengths::Millimetres(297), start).value, 2373);
    EXPECT_EQ(CanvasPixels::fromPoints(-1.5, 1).value, -1);
    EXPECT_EQ(CanvasPixels::fromPoints(1e300, 8).value, std::numeric_limits<int>::max());
    EXPECT_EQ(CanvasPixels::fromPoints(std::nan(""), 1).value, 0);
}

} // namespace
