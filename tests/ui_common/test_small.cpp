/*
 * Paints small controls into images and compares single pixels with the colours expected at those
 * places, and sends them pointer and key events to see which state they keep and which signals
 * reach the owner. The sample points are chosen clear of text and on either side of an edge, so a
 * line shifted by one pixel is noticed. The colour helpers at the top serve the painting tests.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include "uicommon/Canvas.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"
#include "uitest.h"

namespace {
const QColor white(255, 255, 255);
// Black at 75 percent transparency over a colour.
QColor shaded(const QColor &c)
{
    // A quarter of the way to black, in whole numbers: (100, 100, 200) gives (75, 75, 150). The
    // division drops fractions, which is one reason to compare the result with near().
    return QColor(c.red() * 3 / 4, c.green() * 3 / 4, c.blue() * 3 / 4);
}
// Allows a difference of one per channel, because blending while painting may round differently
// from shaded(). Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1;
}
} // namespace

TEST(navInfoBar, FillEdgeLinesAndTitle)
{
    // The bar is 22 pixels high, so its edge lines are rows 0 and 21. The fill is read at x 195,
    // to the right of the title.
    navInfoBar bar;
    bar.resize(200, 22);
    bar.colour = QColor(100, 100, 200);
    bar.textColor = QColor(255, 255, 0);
    bar.title = "Label Editor";
    const QImage img = uitest::render(&bar);
    EXPECT_EQ(uitest::rgb(img, 195, 11), QColor(100, 100, 200));
    EXPECT_TRUE(near(uitest::rgb(img, 100, 0), shaded(bar.colour))) << uitest::rgb(img, 100, 0);
    EXPECT_TRUE(near(uitest::rgb(img, 100, 21), shaded(bar.colour))) << uitest::rgb(img, 100, 21);

    // The title starts 10 pixels in and sits between the edge lines, centred.
    EXPECT_FALSE(uitest::anyPixel(img, QRect(0, 0, 10, 22), bar.textColor, 30));
    EXPECT_TRUE(uitest::anyPixel(img, QRect(10, 1, 80, 20), bar.textColor, 30));
    // Finds the first and last row with title pixels: top is set once, bottom is overwritten by
    // each later match. If no title is drawn, top stays -1 and the check for at least 2 fails.
    int top = -1, bottom = -1;
    for (int y = 0; y < 22; ++y)
        if (uitest::anyPixel(img, QRect(10, y, 100, 1), bar.textColor, 60)) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    const QFontMetrics fm(uicommon::font("System", 12));
    // The space left over by the font is split evenly above and below. With a font 16 high and an
    // ascent of 12, for example, the baseline would be 12 + (22 - 16) / 2 = 15.
    EXPECT_EQ(bar.titleBaseline(), fm.ascent() + (22 - fm.height()) / 2);
    EXPECT_GE(top, 2);
    EXPECT_LE(bottom, 19);
}

TEST(RectBox, FrameAndHeadingByLineSize)
{
    const QColor c(0, 0, 200);
    const QColor back(90, 90, 90); // the parent's background
    struct Point {
        int x, y;
        QColor colour;
    };
    struct Case {
        const char *name;
        int linesize;
        QString title;
        std::vector<Point> points;
    };
    // Without a heading, line size 2 gives two rows of the colour (0 and 1), and line size 3 gives
    // dark, colour, dark in rows 0 to 2, with the parent showing from the next row. In the 60
    // pixel high box the lower edge is at rows 56 and 57, so row 58 is already the parent's. A
    // heading fills the strip down to row 19, and x 95 reads that fill beside the text.
    const std::vector<Case> cases = {
        {"thick outline only", 2, "",
         {{50, 0, c}, {50, 1, c}, {50, 2, back}, {50, 56, c}, {50, 57, c}, {50, 58, back}, {0, 30, c}}},
        {"with the thin dark outlines", 3, "",
         {{50, 0, shaded(c)}, {50, 1, c}, {50, 2, shaded(c)}, {50, 3, back}, {2, 30, shaded(c)}, {50, 10, back}}},
        {"plain heading strip", 2, "Items",
         {{50, 0, c}, {95, 10, c}, {50, 19, c}, {50, 20, back}}},
        {"heading strip with dark lines", 3, "Items",
         {{50, 0, shaded(c)}, {95, 10, c}, {50, 19, shaded(c)}, {1, 19, c}, {0, 10, shaded(c)}, {50, 20, back}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        RectBox box;
        box.resize(100, 60);
        box.colour = c;
        box.linesize = k.linesize;
        box.title = k.title;
        const QImage img = uitest::render(&box, back);
        for (const Point &p : k.points)
            EXPECT_TRUE(near(uitest::rgb(img, p.x, p.y), p.colour))
                << "(" << p.x << ", " << p.y << ") is " << uitest::rgb(img, p.x, p.y) << ", expected " << p.colour;
        // The heading is white, from x 16.
        EXPECT_EQ(uitest::anyPixel(img, QRect(16, 2, 60, 16), white, 20), !k.title.isEmpty());
        // Columns 3 to 14 lie between the frame and the heading and must hold no white. For an
        // empty title this passes whatever is painted, as the line above covers that case.
        EXPECT_FALSE(uitest::anyPixel(img, QRect(3, 3, 12, 15), white, 20) && !k.title.isEmpty());
    }
}

// A box keeps its frame's picture from one paint to the next: each change
// its owner makes (colour, line size, heading, size) shows at the next
// paint as a box made afresh with the same values shows it.
TEST(RectBox, EachChangeShowsAsInABoxMadeAfresh)
{
    const QColor back(90, 90, 90);
    struct Step {
        const char *what;
        QColor colour;
        int linesize;
        QString title;
        QSize size;
    };
    // The second step changes nothing, so it exercises the kept picture itself. The others change
    // one or two values against the step before. The see-through colour would expose an older
    // picture left underneath; its frame pixel mixes with the background, so the colour check at
    // the end of the loop skips it.
    const std::vector<Step> steps = {
        {"first", QColor(0, 0, 200), 3, "Items", QSize(100, 60)},
        {"painted again", QColor(0, 0, 200), 3, "Items", QSize(100, 60)},
        {"another colour", QColor(0, 153, 0), 3, "Items", QSize(100, 60)},
        {"a thinner line", QColor(0, 153, 0), 2, "Items", QSize(100, 60)},
        {"another heading", QColor(0, 153, 0), 2, "Loans", QSize(100, 60)},
        {"no heading", QColor(0, 153, 0), 2, "", QSize(100, 60)},
        {"larger", QColor(0, 153, 0), 2, "", QSize(140, 90)},
        {"the heading back", QColor(0, 153, 0), 3, "Items", QSize(140, 90)},
        {"a see-through colour", QColor(200, 0, 0, 128), 3, "Items", QSize(140, 90)},
        {"opaque again", QColor(200, 0, 0), 3, "Items", QSize(140, 90)},
    };
    // This one box lives through all the steps, while its counterpart is built anew in each. The
    // order of the steps therefore matters.
    RectBox box;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        box.colour = step.colour;
        box.linesize = step.linesize;
        box.title = step.title;
        box.resize(step.size);
        RectBox fresh;
        fresh.colour = step.colour;
        fresh.linesize = step.linesize;
        fresh.title = step.title;
        fresh.resize(step.size);
        const QImage kept = uitest::render(&box, back);
        const QImage made = uitest::render(&fresh, back);
        ASSERT_EQ(kept.size(), made.size());
        // Keeps the largest difference in a channel over the whole image. It must be exactly 0,
        // not merely near, since both boxes are painted with the same values on the same
        // background.
        int most = 0;
        for (int y = 0; y < kept.height(); ++y)
            for (int x = 0; x < kept.width(); ++x) {
                const QColor a = kept.pixelColor(x, y), b = made.pixelColor(x, y);
                most = std::max({most, qAbs(a.red() - b.red()), qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())});
            }
        EXPECT_EQ(most, 0);
        // The frame in the step's colour where its line runs.
        if (step.colour.alpha() == 255)
            EXPECT_TRUE(near(uitest::rgb(kept, step.size.width() / 2, 1), step.colour)) << uitest::rgb(kept, step.size.width() / 2, 1);
    }
}

// The size is worked out at the first paint, not when the text is set, and widHeiSet marks it as
// done. The starting size of 50 by 10 is replaced then.
TEST(popupString, SizesItselfOnceToItsText)
{
    popupString bubble;
    bubble.resize(50, 10);
    bubble.colour = QColor(200, 0, 0);
    bubble.Text = "Click to Edit";
    uitest::render(&bubble);
    const QFontMetrics fm(bubble.font());
    // The width is the text's own plus 20. The height is taken from the bubble itself, because
    // below it is only held to a minimum.
    const QSize first(fm.horizontalAdvance("Click to Edit") + 20, bubble.height());
    EXPECT_TRUE(bubble.widHeiSet);
    EXPECT_EQ(bubble.width(), first.width());
    EXPECT_GE(bubble.height(), fm.height() + 20);

    // This text would need more width, but the flag is already set, so the bubble must keep its
    // first size.
    bubble.Text = "A much longer hint than before";
    const QImage img = uitest::render(&bubble, QColor(0, 0, 255));
    EXPECT_EQ(bubble.size(), first);
    const int H = bubble.height();
    // On the middle row the outline is at x 0 and the fill has begun by x 4. The last row belongs
    // to the backdrop, so the bubble ends above the widget's lower edge.
    EXPECT_EQ(uitest::rgb(img, 4, H / 2), QColor(200, 0, 0));
    EXPECT_EQ(uitest::rgb(img, 0, H / 2), white); // the outline
    EXPECT_EQ(uitest::rgb(img, bubble.width() / 2, H - 1), QColor(0, 0, 255)); // below the bubble
    EXPECT_TRUE(uitest::anyPixel(img, QRect(10, 10, bubble.width() - 12, H - 20), bubble.textColour, 20));
}

// Entering saves FillColor and puts grey in its place; leaving writes the saved colour back.
TEST(crect, GreysUnderThePointerAndRestoresTheSavedFill)
{
    crect key;
    key.resize(60, 40);
    key.FillColor = QColor(10, 200, 10);
    EXPECT_EQ(uitest::rgb(uitest::render(&key), 30, 20), QColor(10, 200, 10));
    uitest::enter(&key);
    EXPECT_EQ(uitest::rgb(uitest::render(&key), 30, 20), QColor(128, 128, 128));
    // A colour set while the pointer is inside is lost: leaving restores the green saved on entry,
    // not this black.
    key.FillColor = QColor(0, 0, 0); // changed by the owner meanwhile
    uitest::leave(&key);
    EXPECT_EQ(key.FillColor, QColor(10, 200, 10));
    EXPECT_EQ(uitest::rgb(uitest::render(&key), 30, 20), QColor(10, 200, 10));
    // Leaving without having entered keeps the fill.
    crect other;
    // No colour has been saved here, so a restore without a check would overwrite the owner's
    // fill.
    other.FillColor = QColor(1, 2, 3);
    uitest::leave(&other);
    EXPECT_EQ(other.FillColor, QColor(1, 2, 3));

    // The owner handles its clicks.
    QStringList log;
    // The handler answers through the pointer. Setting it to true accepts the press, on which the
    // release signal depends, as the findbox test shows.
    QObject::connect(&key, &Canvas::MouseDown, [&](int x, int y, bool *accept) {
        log << QString("down %1,%2").arg(x).arg(y);
        *accept = true;
    });
    QObject::connect(&key, &Canvas::MouseUp, [&](int x, int y) { log << QString("up %1,%2").arg(x).arg(y); });
    uitest::click(&key, {5, 6});
    EXPECT_EQ(log, QStringList({"down 5,6", "up 5,6"}));
}

// The flag is read inside the textChanged handler, because it is true only while setText() runs
// and is false again once that returns.
TEST(CustomheiFld, ProgramChangesAreToldApartFromTyping)
{
    CustomheiFld f;
    QList<bool> seen;
    QObject::connect(&f, &QLineEdit::textChanged, [&](const QString &) { seen << f.settingText; });
    f.setText("12.5");
    EXPECT_EQ(seen, QList<bool>({true}));
    EXPECT_FALSE(f.settingText);
    seen.clear();
    // setText() left the cursor at the end of the text, so typing 7 turns 12.5 into 12.57.
    f.setFocus();
    QTest::keyClicks(&f, "7");
    EXPECT_EQ(seen, QList<bool>({false}));
    EXPECT_EQ(f.text(), QString("12.57"));
}

TEST(findbox, OwnerPaintsAndGetsTheReleaseOnlyForAnAcceptedPress)
{
    findbox box;
    box.resize(40, 20);
    QObject::connect(&box, &Canvas::Paint, [](QPainter *g) { g->fillRect(0, 0, 40, 20, QColor(9, 8, 7)); });
    EXPECT_EQ(uitest::rgb(uitest::render(&box), 20, 10), QColor(9, 8, 7));

    // The handler reads this variable at each press, so one connection serves both rounds. The
    // refused press logs just "down"; its drag and release are swallowed. The accepted one logs
    // "down", "drag", "up", which makes four entries in all.
    bool accept = false;
    QStringList log;
    QObject::connect(&box, &Canvas::MouseDown, [&](int, int, bool *a) {
        log << "down";
        *a = accept;
    });
    QObject::connect(&box, &Canvas::MouseDrag, [&](int, int) { log << "drag"; });
    QObject::connect(&box, &Canvas::MouseUp, [&](int, int) { log << "up"; });
    uitest::press(&box, {3, 3});
    uitest::drag(&box, {4, 4});
    uitest::release(&box, {3, 3});
    accept = true;
    uitest::press(&box, {3, 3});
    uitest::drag(&box, {4, 4});
    uitest::release(&box, {3, 3});
    EXPECT_EQ(log, QStringList({"down", "down", "drag", "up"}));
}
