// The data-on-demand list box: rows that fit, scrolling, the refresh's row
// requests, cell access by data row, the refused list operations, its own
// sort and the double-click it tells from two releases.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <functional>
#include <QTest>

#include "state/exceptions.h"
#include "mainwindow/lb_dataondemand.h"

using mainwin::LB_DataOnDemand;

namespace {

// An owner that records its requests and answers sort keys from a table.
struct RecordingOwner : LB_DataOnDemand::Owner {
    // Data rows in the order in which the list asked for them; both the order and repeated
    // requests matter to the tests.
    QList<int> requested;
    // Sort keys by data row, so key 0 belongs to data row 0 wherever that row is displayed.
    QStringList keys;
    int doubleClicks = 0;
    int changes = 0;
    // Points back to the list so that requests can be answered. It has to be set before the first
    // Reset, which already asks for rows.
    LB_DataOnDemand *list = nullptr;
    void RequestRowData(int row) override
    {
        requested << row;
        // The answer is given inside the request, while the row is on screen; setCell ignores rows
        // that are not.
        list->setCell(row, 0, QStringLiteral("row %1").arg(row));
    }
    // A row beyond the table gets an empty key, because value() does not fail on an index out of
    // range.
    void RequestSortData(int row, int, QString &key) override { key = keys.value(row); }
    void DoubleClick(int, int) override { ++doubleClicks; }
    void Change() override { ++changes; }
};

// The tick count is the test's.
class ClockedList : public LB_DataOnDemand {
public:
    // Tests move this by hand, so the double-click interval does not depend on how fast the
    // machine runs.
    qint64 now = 1000;

protected:
    qint64 Ticks() const override { return now; }
};

struct ListFixture : ::testing::Test {
    ClockedList list;
    RecordingOwner owner;
    void SetUp() override
    {
        list.setHasHeading(true);
        list.setDefaultRowHeight(22);
        list.setColumnCount(3);
        // Makes a refresh ask from the top row down each time. With false the direction
        // alternates, as the refresh test shows.
        list.ForwardRequestsOnly = true;
        // Set before the owner is handed over, so that no request can find a null list.
        owner.list = &list;
        list.setOwner(&owner);
    }
    // Height for exactly n whole rows below the heading.
    void fitRows(int n) { list.resize(400, 22 + 22 * n); }
    // Walks the display rows from the top and notes the data row behind each, which makes the
    // effect of a sort visible without reading cells.
    QList<int> displayOrder()
    {
        QList<int> order;
        for (int r = 0; r < list.ListCountDOD(); ++r)
            order << list.VirtualRowToDataRow(r);
        return order;
    }
};

TEST_F(ListFixture, RowsThatFitFollowTheRoundingSetting)
{
    // 424 pixels less a 22-pixel heading leave 402, 18.27 rows of 22.
    const struct {
        int pref;
        int rows;
    } cases[] = {{-1, 18}, {0, 18}, {1, 19}};
    for (const auto &c : cases) {
        // The setting decides what happens to the cut-off row: with 1 it counts as a row, giving
        // 19, and with -1 or 0 it does not, giving 18.
        list.VisibleRowRoundingPref = c.pref;
        list.resize(967, 424);
        list.Reset(1000, 0, true);
        EXPECT_EQ(list.VisibleRowCount(), c.rows) << "rounding " << c.pref;
        EXPECT_EQ(list.rowCount(), c.rows) << "the table holds only the rows on screen";
    }
}

TEST_F(ListFixture, EndShowsTheLastPageAndTheScrollBarFollows)
{
    QScrollBar bar(Qt::Vertical);
    // Hands its scroll bar to the list through the reference parameter of Open, which is how the
    // list learns which bar to keep in step.
    struct BarOwner : RecordingOwner {
        QScrollBar *bar = nullptr;
        void Open(QScrollBar *&b) override { b = bar; }
    } withBar;
    withBar.bar = &bar;
    withBar.list = &list;
    // Carries movements of the bar to the list. The opposite direction, from list to bar, is the
    // list's own work and is checked after the End key.
    QObject::connect(&bar, &QScrollBar::valueChanged, &list, [this](int v) { list.setScrollPosition(v); });
    list.setOwner(&withBar);
    fitRows(20);
    list.Reset(1000, 0, true);
    QTest::keyClick(&list, Qt::Key_End);
    // The last page starts at 1000 - 20 = 980, so that row 999 is the bottom row and no empty
    // space follows it. The bar's maximum is the same number.
    EXPECT_EQ(list.ScrollPosition(), 980);
    EXPECT_EQ(list.ScrollPositionDataRow(), 980);
    EXPECT_EQ(bar.maximum(), 980);
    EXPECT_EQ(bar.value(), 980);
    EXPECT_EQ(list.Cell(999, 0), QStringLiteral("row 999"));
    QTest::keyClick(&list, Qt::Key_PageUp);
    // A page moves by one row less than fits: 980 - 19 = 961. The old top row stays in view at the
    // bottom.
    EXPECT_EQ(list.ScrollPosition(), 961);
    bar.setValue(5);
    EXPECT_EQ(list.ScrollPosition(), 5);
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(list.ScrollPosition(), 0);
    // This owner is a local and ends before the list does, so it is detached to keep the list from
    // calling an object that is gone.
    list.setOwner(nullptr);
}

TEST_F(ListFixture, ARefreshRequestsEachRowOnScreenOnceAscending)
{
    fitRows(18);
    // With 18 rows on screen and row 50 at the top, the list shows data rows 50 to 67.
    list.Reset(100, 50, true);
    for (bool forward : {true, false}) {
        list.ForwardRequestsOnly = forward;
        // Two rounds are needed to see both directions when the refreshes take turns.
        for (int round = 0; round < 2; ++round) {
            // Drops the requests made by the reset or by the round before, so that each row must
            // appear exactly once.
            owner.requested.clear();
            list.RefreshData(false);
            QList<int> expected;
            for (int d = 50; d < 68; ++d)
                expected << d;
            // Without forward-only requests the refreshes take turns.
            if (!forward && owner.requested.first() > owner.requested.last())
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(owner.requested, expected) << "forward " << forward << " round " << round;
        }
    }
    // A list whose rows all fit is asked once per row by its reset.
    list.ForwardRequestsOnly = true;
    owner.requested.clear();
    list.Reset(5, 0, true);
    // There is room for 18 rows but data for 5, so the empty places must not cause requests.
    EXPECT_EQ(owner.requested, (QList<int>{0, 1, 2, 3, 4}));
    // Scrolling to where the list is asks for nothing.
    owner.requested.clear();
    list.setScrollPosition(0);
    EXPECT_TRUE(owner.requested.isEmpty());
}

// The refused operations are called on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST_F(ListFixture, CellsAreReachedByDataRowAndTheRowCountOnlyByReset)
{
    fitRows(10);
    // Data rows 20 to 29 are on screen. Row 3 is therefore a valid row out of view, and row 50 is
    // one past the end.
    list.Reset(50, 20, true);
    EXPECT_EQ(list.Cell(25, 0), QStringLiteral("row 25"));
    list.setCell(3, 0, QStringLiteral("off screen")); // ignored
    // Each entry pairs a call with the exact text of its exception. Reading a cell out of view
    // throws, whereas writing one, as just above, is ignored.
    const struct {
        std::function<void()> call;
        const char *message;
    } refused[] = {
        {[&] { (void)list.Cell(3, 0); },
         "You are attempting to access Cell of a DataRow that is not currently visible."},
        {[&] { (void)list.Cell(50, 0); },
         "You are attempting to access Cell of a DataRow that is not currently visible."},
        {[&] { list.AddRow(QStringLiteral("x")); },
         "You cannot use AddRow with a Data-On-Demand ListBox. Use Reset instead."},
        {[&] { list.InsertRow(0, QStringLiteral("x")); },
         "You cannot use InsertRow with a Data-On-Demand ListBox. Use Reset instead."},
        {[&] { list.RemoveRow(0); }, "You cannot use RemoveRow with a Data-On-Demand ListBox. Use Reset instead."},
        {[&] { list.AddFolder(QStringLiteral("x")); }, "AddFolder is not supported by the Data-On-Demand ListBox."},
        {[&] { (void)list.LastIndex(); }, "You cannot use LastIndex with a Data-On-Demand ListBox."},
        {[&] { (void)list.CellTag(0, 0); }, "You cannot retrieve CellTag data from a row that isn't visible."},
    };
    for (const auto &r : refused) {
        try {
            r.call();
            // Reached when the call returns normally, so an operation that quietly succeeds is
            // reported as well.
            ADD_FAILURE() << "no error for: " << r.message;
        } catch (const RuntimeException &e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    // The refused calls must have left both the data count and the rows of the table as they were.
    EXPECT_EQ(list.ListCountDOD(), 50);
    EXPECT_EQ(list.rowCount(), 10);
    // Unlike the other row operations this one is allowed. It empties the list and leaves no row
    // selected.
    list.DeleteAllRows();
    EXPECT_EQ(list.ListCountDOD(), 0);
    EXPECT_EQ(list.ListIndexDOD(), -1);
}
#pragma GCC diagnostic pop

TEST_F(ListFixture, SelectionStaysWithTheDataRowWhileScrolled)
{
    fitRows(10);
    list.Reset(200, 0, true);
    list.setListIndexDOD(false, 150);
    EXPECT_TRUE(list.DataRowIsVisible(150)) << "a selected row off screen is brought on screen";
    list.setScrollPosition(0);
    EXPECT_FALSE(list.DataRowIsVisible(150));
    EXPECT_EQ(list.ListIndexDOD(), 150) << "the selection is the list's, not the screen's";
    // Qt's selection model knows the rows on screen, so it is empty while the selected data row
    // 150 is scrolled away. Code that needs the selection has to ask the list.
    EXPECT_TRUE(list.selectionModel()->selectedRows().isEmpty());
    // The repeated 7 counts once and 999 is dropped because the list has 200 rows. What remains is
    // 3 and 7, reported in ascending order.
    list.setSelectedRows(true, {7, 7, 3, 999});
    EXPECT_EQ(list.SelCountDOD(), 2);
    EXPECT_EQ(list.SelectedRows(), (QList<int>{3, 7}));
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), 2);
    list.setSelected(3, false);
    // With row 3 deselected, the index moves to the row that is still selected.
    EXPECT_EQ(list.ListIndexDOD(), 7);
}

TEST_F(ListFixture, ItsOwnSortOrdersBytesAndKeepsSortedOrders)
{
    fitRows(10);
    // Keys are compared as text by their byte values: "B" comes before "a", and "100" before "9".
    // Descending is the ascending order turned round, equal keys included.
    const struct {
        QStringList keys;
        int direction;
        QList<int> order; // data rows in display order
    } cases[] = {
        {{"b", "a", "B", ""}, 1, {3, 2, 1, 0}},   // "", B, a, b
        {{"b", "a", "B", ""}, -1, {0, 1, 2, 3}},  // b, a, B, ""
        {{"10", "9", "100"}, 1, {0, 2, 1}},       // 10, 100, 9
        {{"x", "x"}, 1, {0, 1}},                  // equal keys stay
        {{"x", "x"}, -1, {1, 0}},                 // and turn round descending
        {{"a", "b", "c"}, -1, {2, 1, 0}},         // a sorted order is reversed
        {{"b", "", "a"}, 1, {1, 2, 0}},
    };
    for (const auto &c : cases) {
        // The keys have to be in place before Sort, which gets them from the owner row by row.
        owner.keys = c.keys;
        list.Reset(static_cast<int>(c.keys.size()), 0, true);
        list.setColumnSortDirection(0, c.direction);
        list.setSortedColumn(0);
        list.Sort();
        EXPECT_EQ(displayOrder(), c.order) << c.keys.join(',').toStdString() << " " << c.direction;
        // Leaves no column sorted, so that the next case starts from the same state.
        list.setSortedColumn(-1);
    }
    // Column -1 restores the data order.
    owner.keys = {"b", "a"};
    list.Reset(2, 0, true);
    list.setColumnSortDirection(0, 1);
    list.setSortedColumn(0);
    list.Sort();
    list.setSortedColumn(-1);
    list.Sort();
    EXPECT_EQ(displayOrder(), (QList<int>{0, 1}));
}

TEST_F(ListFixture, TwoReleasesWithinThirtyTicksAreADoubleClick)
{
    fitRows(10);
    list.show();
    list.Reset(40, 0, true);
    // The viewport begins below the heading, so row 2 covers 44 to 65 and the click lands at 49.
    const QPoint row2(30, 22 * 2 + 5); // viewport coordinates
    // The limit itself does not count: 29 ticks make a double-click, 30 make two single ones.
    for (const auto &[gap, doubles] : {std::pair{29, 1}, std::pair{30, 0}}) {
        owner.doubleClicks = 0;
        // Moves well past the limit, so the first click of this case cannot pair with the last
        // click of the previous one.
        list.now += 100;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row2);
        list.now += gap;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row2);
        EXPECT_EQ(owner.doubleClicks, doubles) << gap << " ticks apart";
    }
    EXPECT_EQ(list.ListIndexDOD(), 2);
    // A contextual click leaves the selection alone; Control adds a row.
    list.setListIndexDOD(false, -1);
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, row2);
    EXPECT_EQ(list.SelCountDOD(), 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    // Keeps the Control click from being taken as the second half of a double-click.
    list.now += 100;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, row2);
    EXPECT_EQ(list.SelectedRows(), (QList<int>{0, 2}));
}

} // namespace
