// The drawing, window and text utilities: the picture fit, the gradient
// fit, the list rows' background and the substring test.
#include "appfixture.h"

#include "uicommon/drawutils.h"

#include <QPainter>

using namespace apptest;

namespace {
QImage canvas(QSize size)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(QColor(1, 2, 3));
    return img;
}
QColor at(const QImage &img, int x, int y) { return img.pixelColor(x, y); }
} // namespace

TEST(DrawUtils, ResizeToFitShrinksCentresAndNeverEnlarges)
{
    struct Case {
        QSize source, box;
        QRect drawn;
    };
    const QList<Case> cases{
        {{400, 200}, {100, 100}, {0, 25, 100, 50}},  {{120, 50}, {100, 100}, {0, 29, 100, 41}},
        {{300, 300}, {100, 60}, {20, 0, 60, 60}},    {{50, 40}, {100, 100}, {25, 30, 50, 40}},
        {{51, 40}, {100, 100}, {24, 30, 51, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 into %3x%4")
                         .arg(c.source.width()).arg(c.source.height()).arg(c.box.width()).arg(c.box.height())
                         .toStdString());
        QImage src(c.source, QImage::Format_RGB32);
        src.fill(Qt::blue);
        const QImage out = MainMod::ResizeToFit(src, c.box.width(), c.box.height());
        ASSERT_EQ(out.size(), c.box);
        // The painted rectangle is exactly the drawn area; the margins stay
        // transparent.
        QRect painted;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                if (out.pixelColor(x, y).alpha() > 0)
                    painted |= QRect(x, y, 1, 1);
        EXPECT_EQ(painted, c.drawn);
    }
    EXPECT_TRUE(MainMod::ResizeToFit(QImage(), 10, 10).isNull());
}

TEST(DrawUtils, AGradientOfAGivenWidthFitsThatWidth)
{
    const QColor c(50, 60, 70);
    // Width 20 at x 0 on an area 200 wide covers 20 columns, not 220.
    QImage img = canvas({200, 10});
    {
        QPainter g(&img);
        MainMod::gradient(g, img.size(), c, c, 0, 0, 0, 20, 0);
    }
    EXPECT_EQ(at(img, 19, 5), c);
    EXPECT_EQ(at(img, 20, 5), QColor(1, 2, 3));
    // Height 19 on an area 20 high leaves the last row.
    img = canvas({10, 20});
    {
        QPainter g(&img);
        MainMod::gradient(g, img.size(), c, c, 0, 0, 0, 0, 19);
    }
    EXPECT_EQ(at(img, 5, 0), c);
    EXPECT_NE(at(img, 5, 18), QColor(1, 2, 3));
    EXPECT_EQ(at(img, 5, 19), QColor(1, 2, 3));
    // 0 stands for the whole area; drawn at 180 a 20-wide gradient ends at the edge.
    img = canvas({200, 10});
    {
        QPainter g(&img);
        MainMod::gradient(g, img.size(), c, c, 0, 180, 0, 20, 0);
    }
    EXPECT_EQ(at(img, 179, 5), QColor(1, 2, 3));
    EXPECT_EQ(at(img, 199, 5), c);
}

TEST(DrawUtils, ListRowsBackground)
{
    struct Case {
        int row;
        bool selected;
        QColor fill;
    };
    const QList<Case> cases{{0, false, QColor(232, 235, 255)},
                            {1, false, QColor(120, 120, 120)},
                            {1, true, QColor(66, 82, 255)},
                            {2, true, QColor(66, 82, 255)}};
    for (const Case &c : cases) {
        QImage img = canvas({40, 16});
        img.fill(QColor(120, 120, 120));
        {
            QPainter g(&img);
            init::drawcellline(g, img.size(), c.row, c.selected);
        }
        EXPECT_EQ(at(img, 20, 8), c.fill) << c.row << c.selected;
        // Faint lines on both edges.
        EXPECT_NE(at(img, 39, 8), c.fill);
        EXPECT_NE(at(img, 0, 8), c.fill);
        EXPECT_LT(at(img, 39, 8).red(), c.fill.red() + 1);
    }
}

TEST(DrawUtils, ContainsIgnoresLetterCase)
{
    EXPECT_TRUE(init::contains(QStringLiteral("Hello"), QStringLiteral("ELL")));
    EXPECT_FALSE(init::contains(QStringLiteral("Hello"), QStringLiteral("xyz")));
}
