#include <gtest/gtest.h>

#include "uicommon/CalBlock.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "uitest.h"

namespace {

// Runs the calendar with a fixed "now".
struct FixedClock {
    explicit FixedClock(const QDateTime &t)
    {
        testutil::setClock([t] { return t; });
    }
    ~FixedClock() { testutil::setClock({}); }
};

const QDateTime kNow(QDate(2024, 2, 14), QTime(9, 30));

// Where day numbers are drawn: column c, row r.
QRect dayCell(int c, int r)
{
    return QRect(20 * (c + 1), 32 + 20 * r - 10, 14, 11);
}
bool hasInk(const QImage &img, const QRect &r, const QColor &ink)
{
    return uitest::anyPixel(img, r, ink, 90);
}

struct Calendar {
    QWidget parent;
    CalBlock *cal;
    int dateMade = 0;
    explicit Calendar(const QDate &month, int W = 170, int H = 140)
    {
        cal = new CalBlock(&parent);
        cal->resize(W, H);
        cal->setIddate(month);
        QObject::connect(cal, &CalBlock::DateMade, [this] { ++dateMade; });
    }
};

} // namespace

TEST(CalBlock, DaysInMonth)
{
    struct Case {
        int month, year, days;
    } cases[] = {{2, 2024, 29}, {2, 2100, 28}, {2, 2000, 29}, {2, 2023, 28}, {1, 2023, 31}, {4, 2023, 30},
                 {7, 2023, 31}, {8, 2023, 31}, {9, 2023, 30}, {10, 2023, 31}, {11, 2023, 30}, {12, 2023, 31}};
    for (const Case &c : cases)
        EXPECT_EQ(CalBlock::daysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

TEST(CalBlock, MonthGrid)
{
    struct Cell {
        int column, row, day;
    };
    struct Case {
        const char *name;
        int month, year, count;
        std::vector<Cell> cells;
    } cases[] = {
        {"February 2024 (starts Thursday)", 2, 2024, 29, {{3, 0, 0}, {4, 0, 1}, {6, 0, 3}, {0, 1, 4}, {4, 4, 29}, {5, 4, 0}}},
        {"February 2100 (not a leap year)", 2, 2100, 28, {{0, 0, 0}, {1, 0, 1}, {0, 4, 28}, {1, 4, 0}}},
        {"February 2000 (leap year)", 2, 2000, 29, {{2, 0, 1}, {2, 4, 29}}},
        {"March 2025 (Saturday, six rows)", 3, 2025, 31, {{6, 0, 1}, {0, 5, 30}, {1, 5, 31}, {2, 5, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CalBlock::DayMatrix m = CalBlock::monthGrid(c.month, c.year);
        int count = 0, last = 0;
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 7; ++col)
                if (m[col][row]) {
                    ++count;
                    EXPECT_EQ(m[col][row], last + 1) << "days run row by row";
                    last = m[col][row];
                }
        EXPECT_EQ(count, c.count);
        for (const Cell &cell : c.cells)
            EXPECT_EQ(m[cell.column][cell.row], cell.day) << cell.column << "," << cell.row;
    }
}

TEST(CalBlock, HitTest)
{
    using H = CalBlock::Hit;
    struct Case {
        int x, y;
        H::Kind kind;
        int column, row;
    } cases[] = {
        {14, 10, H::PreviousMonth, -1, -1}, {0, 20, H::PreviousMonth, -1, -1}, {15, 10, H::None, -1, -1},
        {16, 10, H::Title, -1, -1},         {154, 20, H::Title, -1, -1},       {155, 10, H::None, -1, -1},
        {156, 10, H::NextMonth, -1, -1},    {170, 5, H::NextMonth, -1, -1},    {35, 21, H::Day, 0, 0},
        {36, 21, H::Day, 1, 0},             {55, 39, H::Day, 1, 0},            {56, 40, H::Day, 2, 1},
        {95, 60, H::Day, 3, 2},             {116, 100, H::Day, 5, 4},          {136, 139, H::Day, 6, 5},
        {170, 139, H::Day, 6, 5},
        // Outside the drawn calendar: right of the grid and below the last row.
        {171, 50, H::None, -1, -1},         {250, 50, H::None, -1, -1},        {200, 10, H::None, -1, -1},
        {50, 140, H::None, -1, -1},         {50, 153, H::None, -1, -1},
    };
    for (const Case &c : cases) {
        const H h = CalBlock::hitTest(c.x, c.y);
        EXPECT_EQ(h.kind, c.kind) << c.x << "," << c.y;
        EXPECT_EQ(h.column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(h.row, c.row) << c.x << "," << c.y;
    }
}

TEST(CalBlock, OpensOnTheCurrentMonth)
{
    FixedClock clock(kNow);
    CalBlock cal;
    EXPECT_EQ(cal.iddate(), QDate(2024, 2, 1));
    EXPECT_EQ(cal.iddate2, kNow);
    EXPECT_EQ(cal.Monthnames.size(), 12);
    EXPECT_EQ(cal.Monthnames.first(), QString("January"));
    EXPECT_EQ(cal.Monthnames.last(), QString("December"));
    EXPECT_EQ(cal.bottomback, QColor(238, 238, 204));
    EXPECT_EQ(cal.DatesMtx()[4][4], 29);
}

TEST(CalBlock, ClicksPickDaysStepMonthsAndHide)
{
    FixedClock clock(kNow);
    struct Case {
        const char *name;
        QDate month;
        QSize size;
        QPoint at;
        QDate picked; // the date part of iddate2 afterwards
        int dateMade;
        QDate shown;
        bool hidden;
    };
    const QDate before = kNow.date();
    const std::vector<Case> cases = {
        {"the 29th of February 2024", {2024, 2, 1}, {170, 140}, {105, 105}, {2024, 2, 29}, 1, {2024, 2, 1}, false},
        {"February 2100 has no 29th", {2100, 2, 1}, {170, 140}, {105, 105}, before, 1, {2100, 2, 1}, false},
        {"the 28th of February 2100", {2100, 2, 1}, {170, 140}, {25, 105}, {2100, 2, 28}, 1, {2100, 2, 1}, false},
        {"blank before the 1st", {2024, 2, 1}, {170, 140}, {25, 25}, before, 1, {2024, 2, 1}, false},
        {"the 31st in row 5", {2025, 3, 1}, {170, 154}, {45, 135}, {2025, 3, 31}, 1, {2025, 3, 1}, false},
        {"right of the grid on a wide calendar", {2024, 2, 1}, {271, 154}, {200, 105}, before, 0, {2024, 2, 1},
         false},
        {"below the last row on a tall calendar", {2025, 3, 1}, {170, 154}, {45, 147}, before, 0, {2025, 3, 1},
         false},
        {"left arrow in January", {2024, 1, 1}, {170, 140}, {8, 10}, before, 0, {2023, 12, 1}, false},
        {"right arrow in December", {2023, 12, 1}, {170, 140}, {162, 10}, before, 0, {2024, 1, 1}, false},
        {"the title", {2024, 2, 1}, {170, 140}, {80, 10}, before, 0, {2024, 2, 1}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Calendar cal(c.month, c.size.width(), c.size.height());
        uitest::render(cal.cal);
        uitest::press(cal.cal, c.at);
        EXPECT_EQ(cal.cal->iddate2.date(), c.picked);
        EXPECT_EQ(cal.cal->iddate2.time(), kNow.time());
        EXPECT_EQ(cal.dateMade, c.dateMade);
        EXPECT_EQ(cal.cal->iddate(), c.shown);
        EXPECT_EQ(cal.cal->isHidden(), c.hidden);
    }
}

TEST(CalBlock, AShorterMonthAfterASixRowMonthPicksNothingInTheLastRow)
{
    FixedClock clock(kNow);
    Calendar cal({2025, 3, 1});
    uitest::render(cal.cal);
    uitest::press(cal.cal, {162, 10}); // to April 2025, five rows
    EXPECT_EQ(cal.cal->iddate(), QDate(2025, 4, 1));
    uitest::press(cal.cal, {45, 135});
    EXPECT_EQ(cal.cal->iddate2, kNow);
    EXPECT_EQ(cal.dateMade, 1);
}

TEST(CalBlock, PaintsTheColoursAtTheirPlaces)
{
    FixedClock clock(kNow);
    struct Case {
        const char *name;
        CalBlock::Colours colours;
        int radius;
    } cases[] = {
        {"default colours", CalBlock::defaultColours(), 5},
        {"due-back calendar", CalBlock::dueBackColours(), 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Calendar cal({2024, 3, 1}, 170, 154);
        cal.cal->setColours(c.colours);
        cal.cal->cornerRadius = c.radius;
        const QImage img = uitest::render(cal.cal, QColor(1, 2, 3));
        const CalBlock::Colours &k = c.colours;
        struct Point {
            const char *what;
            int x, y;
            QColor colour;
        } points[] = {
            {"body", 100, 37, k.bottomback},         {"body, left of the right band", 134, 37, k.bottomback},
            {"Sunday band", 5, 37, k.wendcolor},     {"Sunday band, inner edge", 34, 137, k.wendcolor},
            {"Saturday band", 150, 37, k.wendcolor}, {"Saturday band, inner edge", 135, 137, k.wendcolor},
            {"week line", 90, 39, k.breaklines},     {"week line over a band", 5, 119, k.breaklines},
            {"title bar", 100, 5, k.topbar},         {"title bar, square lower corner", 1, 19, k.topbar},
            {"title underline", 90, 20, k.borderlines}, {"outer border", 90, 139, k.borderlines},
            {"outer border, left", 0, 70, k.borderlines}, {"left arrow", 9, 10, k.axarrows},
            {"right arrow", 161, 10, k.axarrows},    {"nothing below the calendar", 90, 145, QColor(1, 2, 3)},
        };
        for (const Point &p : points)
            EXPECT_EQ(uitest::rgb(img, p.x, p.y), p.colour) << p.what;
        EXPECT_TRUE(hasInk(img, QRect(20, 3, 60, 12), k.titlecolor)) << "month name";
        EXPECT_TRUE(hasInk(img, QRect(125, 3, 30, 12), k.titlecolor)) << "year";
    }
}

TEST(CalBlock, DrawsTheDaysOfTheMonth)
{
    FixedClock clock(kNow);
    struct Case {
        const char *name;
        QDate month;
        std::vector<std::pair<QRect, bool>> cells; // cell, has a number
    } cases[] = {
        {"February 2024", {2024, 2, 1}, {{dayCell(4, 4), true}, {dayCell(5, 4), false}, {dayCell(3, 0), false}}},
        {"February 2100", {2100, 2, 1}, {{dayCell(0, 4), true}, {dayCell(1, 4), false}, {dayCell(4, 4), false}}},
        {"March 2025", {2025, 3, 1}, {{dayCell(1, 5), true}, {dayCell(2, 5), false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Calendar cal(c.month);
        const QImage img = uitest::render(cal.cal);
        for (const auto &[rect, ink] : c.cells)
            EXPECT_EQ(hasInk(img, rect, QColor(0, 0, 0)), ink) << rect.x() << "," << rect.y();
    }
}

TEST(CalBlock, UnderlinesTodayOnlyInTheCurrentMonth)
{
    FixedClock clock(kNow); // Wednesday 14 February 2024: column 3, row 2
    struct Case {
        QDate month;
        bool marked;
    } cases[] = {{{2024, 2, 1}, true}, {{2023, 2, 1}, false}, {{2024, 3, 1}, false}};
    for (const Case &c : cases) {
        Calendar cal(c.month);
        const QImage img = uitest::render(cal.cal);
        EXPECT_EQ(uitest::rgb(img, 85, 75) == QColor(0, 0, 0), c.marked) << c.month.toString().toStdString();
    }
}
