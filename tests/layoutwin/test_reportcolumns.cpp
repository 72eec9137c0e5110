// The report column chooser's widths: the even share with its remainder on
// the last column, and the total kept at 100 when a column meets a limit.
#include "layoutwin/reportcolumns.h"

#include <gtest/gtest.h>
#include <numeric>

TEST(ReportColumns, WidthsStayAtAHundred)
{
    const struct {
        QList<int> widths;
        int index, value;
        QList<int> expected;
    } cases[] = {
        {{50, 50}, 0, 60, {60, 40}},
        {{25, 25, 25, 25}, 0, 35, {35, 22, 22, 21}},
        {{25, 25, 25, 25}, 3, 35, {22, 22, 21, 35}},
        {{90, 5, 5}, 1, 50, {50, 50, 0}},
        {{40, 30, 30}, 2, 100, {0, 0, 100}},
        {{100}, 0, 40, {40}},
        {{0, 0, 100}, 0, 10, {10, 0, 90}},
        {{10, 81, 9}, 1, 0, {50, 0, 50}},
    };
    for (const auto &c : cases) {
        const QList<int> got = reportcolumns::balance(c.widths, c.index, c.value);
        EXPECT_EQ(got, c.expected) << c.index << " to " << c.value;
        if (got.size() > 1)
            EXPECT_EQ(std::accumulate(got.cbegin(), got.cend(), 0), 100);
    }
}
