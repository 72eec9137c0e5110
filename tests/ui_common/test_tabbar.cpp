/*
 * Checks the tab bar from four sides: the carriage-return text that holds the tab names, the
 * arithmetic that places the tabs, selection by mouse or by call, and the painted pixels. Most
 * mouse and pixel tests use Bar, which fills and paints a bar before it copies the geometry,
 * because the geometry has no usable values until the first paint. Selections are followed through
 * the list that record() ties to the TabChanged signal. A test has to attach that list before the
 * action it wants to see.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "uicommon/Tabbar.h"
#include "uicommon/uicommon.h"
#include "uitest.h"

namespace {

// The list belongs to the bar: the destroyed handler deletes it, so a test must neither delete it
// nor read it once the bar is gone.
QList<int> *record(Tabbar *t)
{
    auto *log = new QList<int>;
    QObject::connect(t, &Tabbar::TabChanged, [log](int i) { *log << i; });
    QObject::connect(t, &QObject::destroyed, [log] { delete log; });
    return log;
}

// A painted bar of four tabs, 400 x 24.
struct Bar {
    Tabbar t;
    QList<int> *log;
    Tabbar::Geometry g;
    Bar(const QString &tabs = "Screens\rBooking\rReceipts\rExtras")
    {
        t.resize(400, 24);
        t.setTabs(tabs);
        // Painting fills in the geometry copied on the next line. That copy is a snapshot and goes
        // stale if the tabs or the size change later.
        uitest::render(&t);
        g = t.geometry();
        // Attached last, so a signal raised while the bar is being set up would not reach the log.
        log = record(&t);
    }
    // With tabMinX 20 and tabWidth 90, tab 2 gives 20 + 180 + 45 = 245.
    int mid(int tab) const { return g.tabMinX + tab * g.tabWidth + g.tabWidth / 2; }
};

} // namespace

TEST(Tabbar, TabsTextEndsEveryNameWithACarriageReturn)
{
    Tabbar t;
    t.setTabs("Organisation\rExtras");
    EXPECT_EQ(t.tabs(), QString("Organisation\rExtras\r"));
    // Writing that text back makes a third, empty tab.
    t.setTabs(t.tabs());
    // Splitting keeps the empty piece after the final return, so text read from tabs() is not
    // neutral when it is written back.
    EXPECT_EQ(t.tabNames(), QStringList({"Organisation", "Extras", ""}));

    t.removeAllTabs();
    EXPECT_EQ(t.tabs(), QString());
    t.addTab("Size");
    t.addTab("Database");
    t.insertTab("Fields", 1);
    // Index 3 equals the number of tabs at this point, and inserting there appends.
    t.insertTab("End", 3);
    EXPECT_EQ(t.tabs(), QString("Size\rFields\rDatabase\rEnd\r"));
    t.removeTab(3);
    // Three tabs are left: inserting is possible up to index 3, removing only up to index 2.
    EXPECT_THROW(t.insertTab("X", 5), std::out_of_range);
    EXPECT_THROW(t.removeTab(3), std::out_of_range);
    EXPECT_THROW(t.removeTab(-1), std::out_of_range);
    // The three rejected calls have left the list untouched.
    EXPECT_EQ(t.tabNames(), QStringList({"Size", "Fields", "Database"}));
}

TEST(Tabbar, GeometryIsTheWidestNamePlusTwentyCentred)
{
    // First row: the widest name is 70, so a tab is 70 + 20 = 90 and four take 360; (400 - 360) /
    // 2 = 20 is the left end and 20 + 360 = 380 the right. In a 300 wide bar the row overflows
    // evenly, from -30 to 330. Without names the width is the bare 20 and both ends meet in the
    // middle.
    struct Case {
        QList<int> widths;
        int W, tabWidth, minX, maxX;
    } cases[] = {
        {{50, 60, 70, 40}, 400, 90, 20, 380},
        {{50, 60, 70, 40}, 401, 90, 20, 380}, // odd remainder truncated
        {{50, 60, 70, 40}, 300, 90, -30, 330},
        {{}, 300, 20, 150, 150},
    };
    for (const Case &c : cases) {
        const Tabbar::Geometry g = Tabbar::geometryFor(c.widths, c.W);
        EXPECT_EQ(g.tabWidth, c.tabWidth);
        EXPECT_EQ(g.tabMinX, c.minX);
        EXPECT_EQ(g.tabMaxX, c.maxX);
    }
    const Tabbar::Geometry g = Tabbar::geometryFor({50, 60, 70, 40}, 400);
    struct Hit {
        // Both ends of the row are outside it: 20 and 380 hit nothing. Tab 0 therefore covers 21
        // to 109, and 110 already belongs to tab 1.
        int x, tab;
    } hits[] = {{20, -1}, {21, 0}, {109, 0}, {110, 1}, {379, 3}, {380, -1}, {0, -1}};
    for (const Hit &h : hits)
        EXPECT_EQ(g.tabAt(h.x), h.tab) << "x " << h.x;

    // The painted bar uses the names' widths in its font.
    Bar bar;
    QList<int> widths;
    for (const QString &n : {"Screens", "Booking", "Receipts", "Extras"})
        widths << Tabbar::nameWidth(n);
    const Tabbar::Geometry expected = Tabbar::geometryFor(widths, 400);
    EXPECT_EQ(bar.g.tabWidth, expected.tabWidth);
    EXPECT_EQ(bar.g.tabMinX, expected.tabMinX);
    // 20 is the width a bar without names gets, so anything above it shows that the names were
    // measured.
    EXPECT_GT(bar.g.tabWidth, 20);
}

TEST(Tabbar, AReleaseSelectsTheTabWhereThePressBegan)
{
    struct Step {
        enum Kind { Press, Drag, Release, Move, Leave } kind;
        int x; // -1000: the left end of the row; -2000: outside the control
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        int selected;
        QList<int> events;
    };
    // The cases need pixel positions before they can be written down, so a spare bar with the same
    // default tabs supplies them.
    Bar probe;
    const int minX = probe.g.tabMinX, maxX = probe.g.tabMaxX;
    // A press on a tab fixes the choice, so dragging from tab 2 to tab 0 still selects 2. Going
    // outside drops it, and the tab under the returning pointer counts instead. A press in the
    // margin picks nothing, so a tab hovered before it still counts unless the pointer left in
    // between. With no tab to go by, the release selects tab 0, and it raises the signal then too.
    const std::vector<Case> cases = {
        {"click on a tab", {{Step::Press, probe.mid(1)}, {Step::Release, probe.mid(1)}}, 1, {1}},
        {"press third, release over first",
         {{Step::Press, probe.mid(2)}, {Step::Drag, probe.mid(0)}, {Step::Release, probe.mid(0)}}, 2, {2}},
        {"release in the margin", {{Step::Press, probe.mid(3)}, {Step::Release, minX - 3}}, 0, {0}},
        {"release outside the control", {{Step::Press, probe.mid(3)}, {Step::Release, 900}}, 0, {0}},
        {"press on the row's left end", {{Step::Press, minX}, {Step::Release, minX}}, 0, {0}},
        {"press on the row's right end", {{Step::Press, maxX}, {Step::Release, maxX}}, 0, {0}},
        {"leave during the drag and come back",
         {{Step::Press, probe.mid(2)}, {Step::Drag, 900}, {Step::Drag, probe.mid(1)}, {Step::Release, probe.mid(1)}},
         1, {1}},
        {"pointer left the control before the release",
         {{Step::Move, probe.mid(3)}, {Step::Leave, 0}, {Step::Press, minX - 3}, {Step::Release, probe.mid(3)}}, 0,
         {0}},
        {"hover then press in the margin",
         {{Step::Move, probe.mid(3)}, {Step::Press, minX - 3}, {Step::Release, probe.mid(1)}}, 3, {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new bar for each case, as the hovered or pressed tab of one case would influence the
        // next.
        Bar bar;
        for (const Step &s : c.steps) {
            // 12 is half the bar's height; the cases differ in x alone.
            const QPoint p(s.x, 12);
            switch (s.kind) {
            case Step::Press: uitest::press(&bar.t, p); break;
            case Step::Drag: uitest::drag(&bar.t, p); break;
            case Step::Release: uitest::release(&bar.t, p); break;
            case Step::Move: uitest::move(&bar.t, p); break;
            // Leaving has no position, so the x of such a step is not used.
            case Step::Leave: uitest::leave(&bar.t); break;
            }
        }
        EXPECT_EQ(bar.t.selectedTab(), c.selected);
        EXPECT_EQ(*bar.log, c.events);
    }
}

TEST(Tabbar, NothingIsHitBeforeTheFirstPaintOrWithoutTabs)
{
    Tabbar t;
    t.resize(400, 24);
    t.setTabs("Size\rFields\rDatabase");
    QList<int> *log = record(&t);
    // The bar has tabs and a size, but -1 stays in place until something paints it.
    EXPECT_EQ(t.geometry().tabWidth, -1);
    uitest::click(&t, {200, 12});
    EXPECT_EQ(t.selectedTab(), 0);

    t.removeAllTabs();
    uitest::render(&t);
    uitest::click(&t, {200, 12});
    EXPECT_EQ(t.selectedTab(), 0);
    // Neither click finds a tab, yet both raise the signal with 0.
    EXPECT_EQ(*log, QList<int>({0, 0}));
}

TEST(Tabbar, SelectedTabAcceptsUpToTheLastIndex)
{
    Tabbar t;
    t.setTabs("Screens\rBooking\rReceipts\rExtras");
    QList<int> *log = record(&t);
    t.setSelectedTab(3);
    // 4 equals the number of tabs and is ignored: the selection stays at 3 and no signal is
    // raised.
    t.setSelectedTab(4);
    EXPECT_EQ(t.selectedTab(), 3);
    t.setSelectedTab(3); // the same value is raised again
    EXPECT_EQ(*log, QList<int>({3, 3}));

    // Opening raises the initial tab when it exists.
    Tabbar shown;
    shown.setTabs("Organisation\rExtras");
    // Attached between setting the tabs and showing, so the single 0 in the log comes from the
    // opening.
    QList<int> *openLog = record(&shown);
    shown.show();
    EXPECT_EQ(*openLog, QList<int>({0}));
    Tabbar empty;
    QList<int> *emptyLog = record(&empty);
    empty.show();
    EXPECT_TRUE(emptyLog->isEmpty());
}

TEST(Tabbar, PaintsTheSelectedTabBlueAndTheOthersLight)
{
    Bar bar;
    // With tab 1 selected there is a tab before it, one directly after it and a pair of unselected
    // neighbours, which covers the different kinds of edge.
    bar.t.setSelectedTab(1);
    const QImage img = uitest::render(&bar.t);
    const int tw = bar.g.tabWidth;
    const int t0 = bar.g.tabMinX, t1 = t0 + tw, t2 = t1 + tw, t3 = t2 + tw;
    // Edges lie one pixel left of the tab they open: the selected tab is outlined at t1 - 1 and
    // again at its own last pixel, t1 + tw - 1. The tab after it has no grey edge of its own on
    // the left, so its light fill starts right at t2.
    struct Point {
        const char *what;
        int x, y;
        QColor colour;
    } points[] = {
        {"frame", 0, 12, {200, 200, 200}},
        {"frame top", 5, 0, {200, 200, 200}},
        {"background", t0 - 4, 12, {240, 239, 240}},
        {"selected tab, middle row", t1 + 3, 12, {49, 157, 249}},
        {"selected tab, top row", t1 + 3, 1, {54, 166, 249}},
        {"selected tab outline, left", t1 - 1, 12, {14, 140, 233}},
        {"selected tab outline, right", t1 + tw - 1, 12, {14, 140, 233}},
        {"selected tab outline, top", t1 + 5, 0, {14, 140, 233}},
        {"first tab", t0 + 3, 12, {249, 249, 249}},
        {"first tab, left edge", t0 - 1, 12, {189, 189, 189}},
        {"tab after the selected one, left strip", t2, 12, {249, 249, 249}},
        {"tab after the selected one, left strip 2", t2 + 1, 12, {249, 249, 249}},
        {"tab after the selected one, top", t2, 0, {189, 189, 189}},
        {"shared edge of the last two tabs", t3 - 1, 12, {189, 189, 189}},
        {"last tab, right edge", t3 + tw - 1, 12, {189, 189, 189}},
    };
    for (const Point &p : points)
        EXPECT_EQ(uitest::rgb(img, p.x, p.y), p.colour) << p.what;

    // Names: white on the selected tab, dark grey on the others.
    EXPECT_TRUE(uitest::anyPixel(img, QRect(t1, 2, tw, 20), QColor(255, 255, 255), 8));
    EXPECT_TRUE(uitest::anyPixel(img, QRect(t0, 2, tw, 20), QColor(66, 62, 62), 8));
    // One column narrower than the white check, which keeps the tab's last column, its right
    // outline, out of the search.
    EXPECT_FALSE(uitest::anyPixel(img, QRect(t1, 2, tw - 1, 20), QColor(66, 62, 62), 8));

    // Without the top lines only the frame's corner pixels remain at the top.
    bar.t.showTopLines = false;
    const QImage noTop = uitest::render(&bar.t);
    // The same pixel was the frame's grey in the first picture; with the lines off the background
    // shows through.
    EXPECT_EQ(uitest::rgb(noTop, 5, 0), QColor(240, 239, 240));
    EXPECT_EQ(uitest::rgb(noTop, 0, 0), QColor(200, 200, 200));
    EXPECT_EQ(uitest::rgb(noTop, 399, 0), QColor(200, 200, 200));
}
