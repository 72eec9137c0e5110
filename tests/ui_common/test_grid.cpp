/*
 * Checks GridDisplayListbox, which lays out equal-sized cells in rows and columns: how the
 * arrangement is computed, which signals clicks, pointer moves and the selection setter raise, and
 * what is painted. makeGrid builds and opens a widget whose CellPaint handler draws a coloured
 * square, and Log turns the widget's signals into text in order of arrival. The event tests send
 * mouse input to the viewport and compare take() with the expected list. As take() empties the
 * list, the next comparison sees only later events, and a Log made after the set-up calls leaves
 * their signals out.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>

#include "uicommon/GridDisplayListbox.h"
#include "uitest.h"

namespace {

struct Log {
    QStringList events;
    // Must stay declared after events: members are destroyed in reverse order, so the slots are
    // disconnected while the list they write to still exists. The lambdas hold this, so a Log has
    // to stay where it was built.
    QObject ctx; // the connections end with the log
    explicit Log(GridDisplayListbox *g)
    {
        QObject::connect(g, &GridDisplayListbox::CellClick, &ctx,
                         [this](int i, int x, int y) { events << QString("click %1 %2,%3").arg(i).arg(x).arg(y); });
        QObject::connect(g, &GridDisplayListbox::CellDoubleClick, &ctx,
                         [this](int i) { events << QString("double %1").arg(i); });
        QObject::connect(g, &GridDisplayListbox::SelectionChanged, &ctx,
                         [this](int i) { events << QString("selection %1").arg(i); });
        QObject::connect(g, &GridDisplayListbox::CellHoverChanged, &ctx,
                         [this](int i) { events << QString("hover %1").arg(i); });
        QObject::connect(g, &GridDisplayListbox::MouseExit, &ctx, [this] { events << "exit"; });
        QObject::connect(g, &GridDisplayListbox::ScrollbarVisibilityChanged, &ctx,
                         [this](bool v) { events << QString("scrollbar %1").arg(v); });
    }
    QStringList take()
    {
        QStringList out = events;
        events.clear();
        return out;
    }
};

// A cell colour that tells cells apart.
QColor cellColour(int index)
{
    // Neighbouring indexes differ by 20 in red and in green. The components stay within 0 to 255
    // for indexes 0 to 12; index 13 would ask for a red of 260.
    return QColor(20 * index, 255 - 20 * index, 100);
}

std::unique_ptr<GridDisplayListbox> makeGrid(int n, int cellW, int cellH, int W, int H, bool hScroll = false)
{
    auto g = std::make_unique<GridDisplayListbox>();
    g->resize(W, H);
    g->CellWidth = cellW;
    g->CellHeight = cellH;
    g->ScrollBarHorizontal = hScroll;
    g->BackgroundColour = QColor(247, 247, 247);
    // The painter's origin is the cell's own corner, so the square covers 4 to 13 in both
    // directions of whichever cell is drawn and leaves the rest to the background.
    QObject::connect(g.get(), &GridDisplayListbox::CellPaint,
                     [](QPainter *p, int i) { p->fillRect(4, 4, 10, 10, cellColour(i)); });
    g->setItemCount(n);
    g->open();
    return g;
}

QPoint centre(const GridDisplayListbox &g, int row, int col)
{
    return g.cellRect(row, col).center();
}

} // namespace

// Without vScroll, maxCols is W / cellW rounded up (326 / 108 gives 4) and the columns are n /
// maxRows rounded up, so 5 cells in 2 rows take 3 columns. With vScroll, maxCols is rounded down
// (120 / 50 gives 2) and the rows grow instead, 5 cells taking 3. maxRows is H / cellH rounded
// down but at least 1, as the 20 high list with 40 high cells shows.
TEST(GridDisplayListbox, ArrangementOfTheInstances)
{
    struct Case {
        const char *name;
        int n, cellW, cellH, W, H;
        bool hScroll, vScroll;
        int maxRows, maxCols, columns, rows;
        // True as soon as the columns reach maxCols, an exact fit included: 2 columns of 152 in
        // 304 count, 3 columns against a maxCols of 4 do not. In the vertical case 3 rows stand
        // against a maxRows of 2.
        bool scrollbar;
        // One width more than there are columns: 3 columns give four entries, and the empty list
        // still gives one.
        QString widths;
    } cases[] = {
        {"edit and preview tabs", 2, 152, 28, 304, 28, false, false, 1, 2, 2, 1, true, "152,152,152"},
        {"format tabs", 3, 108, 28, 326, 28, false, false, 1, 4, 3, 1, false, "108,108,108,108"},
        {"option tabs", 4, 82, 22, 328, 38, false, false, 1, 4, 4, 1, true, "82,82,82,82,82"},
        {"data source pictures", 8, 141, 180, 635, 195, true, false, 1, 5, 8, 1, true,
         "141,141,141,141,141,141,141,141,141"},
        {"database pictures", 3, 233, 340, 706, 340, false, false, 1, 4, 3, 1, false, "233,233,233,233"},
        {"printer tabs", 2, 214, 40, 428, 40, false, false, 1, 2, 2, 1, true, "214,214,214"},
        {"editing data tabs", 5, 28, 28, 140, 28, false, false, 1, 5, 5, 1, true, "28,28,28,28,28,28"},
        {"two rows", 5, 50, 20, 100, 40, false, false, 2, 2, 3, 2, true, "50,50,50"},
        {"lower than a cell", 3, 30, 40, 100, 20, false, false, 1, 4, 3, 1, false, "30,30,30,30"},
        {"vertical scrolling", 5, 50, 20, 120, 40, false, true, 2, 2, 2, 3, true, "50,50,50"},
        {"empty", 0, 108, 28, 326, 28, false, false, 1, 4, 0, 0, false, "108"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = GridDisplayListbox::arrange(c.W, c.H, c.cellW, c.cellH, c.n, c.hScroll, c.vScroll);
        EXPECT_EQ(a.maxRowCount, c.maxRows);
        EXPECT_EQ(a.maxColumnCount, c.maxCols);
        EXPECT_EQ(a.columnCount, c.columns);
        EXPECT_EQ(a.rowCount, c.rows);
        EXPECT_EQ(a.scrollbarNeeded, c.scrollbar);
        EXPECT_EQ(a.columnWidthsText(), c.widths);
    }
}

TEST(GridDisplayListbox, IndexRowAndColumn)
{
    // With 0 columns the index itself is the column and the row is 0, so nothing is divided by
    // zero. Negative indexes follow C++ division, which truncates towards zero: with 3 columns, -1
    // is column -1 of row 0 and -4 is column -1 of row -1.
    struct Case {
        int index, columns, column, row;
    } cases[] = {{5, 3, 2, 1}, {7, 4, 3, 1}, {0, 3, 0, 0}, {2, 0, 2, 0}, {-1, 3, -1, 0}, {-4, 3, -1, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(GridDisplayListbox::cellColumn(c.index, c.columns), c.column) << c.index << "/" << c.columns;
        EXPECT_EQ(GridDisplayListbox::cellRow(c.index, c.columns), c.row) << c.index << "/" << c.columns;
        // The way back needs a real column: index 7 with 4 columns is 1 * 4 + 3.
        if (c.columns > 0 && c.column >= 0)
            EXPECT_EQ(GridDisplayListbox::cellIndex(c.column, c.row, c.columns), c.index);
    }
}

TEST(GridDisplayListbox, ScrollbarStateIsReportedWhenItFlips)
{
    GridDisplayListbox g;
    g.resize(304, 28);
    g.CellWidth = 152;
    g.CellHeight = 28;
    Log log(&g);
    g.open();
    // Two columns of 152 fill the 304 exactly, which counts as needing the scrollbar. The second
    // call leaves that state as it was, so the signal is raised once for both.
    g.setItemCount(2);
    g.setItemCount(2);
    EXPECT_EQ(log.take(), QStringList({"scrollbar 1"}));
    EXPECT_TRUE(g.scrollbarVisible());
    EXPECT_EQ(g.columnWidths(), QString("152,152,152"));
    g.setItemCount(1);
    EXPECT_EQ(log.take(), QStringList({"scrollbar 0"}));
}

TEST(GridDisplayListbox, ClicksSelectCells)
{
    auto g = makeGrid(3, 108, 28, 326, 28);
    g->setSelectedCell(0);
    Log log(g.get());
    // x is 221, 5 into the cell that starts at 216, hence the cell-relative 5,7 in the click. The
    // selection changes before the click is raised.
    uitest::click(g->viewport(), {2 * 108 + 5, 7});
    EXPECT_EQ(log.take(), QStringList({"selection 2", "click 2 5,7"}));
    // The same cell again raises both again.
    uitest::click(g->viewport(), {2 * 108 + 6, 8});
    EXPECT_EQ(log.take(), QStringList({"selection 2", "click 2 6,8"}));
    // Right of the last column there is no cell of the list.
    uitest::click(g->viewport(), {325, 8});
    // The three columns end at 324, so x 325 falls into a fourth. Neither signal is raised and the
    // selection stays.
    EXPECT_TRUE(log.take().isEmpty());
    EXPECT_EQ(g->selectedCell(), 2);
    // A double click raises the click and then the double click.
    uitest::doubleClick(g->viewport(), {20, 8});
    EXPECT_EQ(log.take(), QStringList({"selection 0", "click 0 20,8", "double 0"}));
}

TEST(GridDisplayListbox, ClickPastTheLastCell)
{
    struct Case {
        const char *name;
        bool requiresSelection;
        QStringList events;
        int selected;
    } cases[] = {
        {"selection required", true, {"click 1 10,10"}, 1},
        {"selection optional", false, {"selection -1", "click -1 10,10"}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // 5 cells in 2 rows of 3: the second row's last cell is past the end.
        auto g = makeGrid(5, 50, 20, 100, 40);
        ASSERT_EQ(g->columnCount(), 3);
        g->RequiresSelection = c.requiresSelection;
        g->setSelectedCell(1);
        Log log(g.get());
        // Column 2 of row 1 gives index 1 * 3 + 2 = 5, one past the last cell. With
        // RequiresSelection the old selection stays and the click reports it, with no
        // SelectionChanged; otherwise the selection becomes -1 and both signals carry that.
        uitest::click(g->viewport(), {2 * 50 + 10, 20 + 10});
        EXPECT_EQ(log.take(), c.events);
        EXPECT_EQ(g->selectedCell(), c.selected);
    }
}

TEST(GridDisplayListbox, SelectedCellSetterRaisesEveryTimeAndClearsSetting)
{
    auto g = makeGrid(3, 108, 28, 326, 28);
    Log log(g.get());
    QList<bool> settingSeen;
    // The flag is read inside the signal because the setter clears it only after raising: the
    // first change sees true, the later ones false.
    QObject::connect(g.get(), &GridDisplayListbox::SelectionChanged, [&](int) { settingSeen << g->setting; });
    g->setting = true;
    g->setSelectedCell(1);
    g->setSelectedCell(1);
    g->setSelectedCell(-1);
    g->setSelectedCell(42); // any value is taken
    EXPECT_EQ(log.take(), QStringList({"selection 1", "selection 1", "selection -1", "selection 42"}));
    EXPECT_EQ(settingSeen, QList<bool>({true, false, false, false}));
    EXPECT_FALSE(g->setting);
}

TEST(GridDisplayListbox, HoverFollowsThePointer)
{
    auto g = makeGrid(3, 28, 28, 84, 28);
    Log log(g.get());
    // Cells are 28 wide, so x 30 and 40 are both in cell 1 and raise one hover, while 60 is in
    // cell 2. Leaving is not filtered that way: the second leave reports -1 and the exit again.
    uitest::move(g->viewport(), {30, 5});
    uitest::move(g->viewport(), {40, 6});
    uitest::move(g->viewport(), {60, 6});
    uitest::leave(g->viewport());
    uitest::leave(g->viewport());
    EXPECT_EQ(log.take(), QStringList({"hover 1", "hover 2", "hover -1", "exit", "hover -1", "exit"}));
    EXPECT_EQ(g->hovering(), -1);
}

TEST(GridDisplayListbox, CellsArePaintedOnTheirBackground)
{
    // 160 / 50 allows 4 columns, but 5 cells in 2 rows take only 3, so the cells end at x 150.
    // Offset 8 lies inside the painted square, 40,2 beside it. Index 5, in row 1 and column 2,
    // gets the background colour but no square.
    auto g = makeGrid(5, 50, 20, 160, 40);
    const QImage img = uitest::render(g.get());
    struct Point {
        const char *what;
        QPoint p;
        QColor colour;
    } points[] = {
        {"cell 0", {8, 8}, cellColour(0)},
        {"cell 2", {100 + 8, 8}, cellColour(2)},
        {"cell 4 (row 1, column 1)", {50 + 8, 20 + 8}, cellColour(4)},
        {"cell background", {40, 2}, {247, 247, 247}},
        {"past the last cell: background only", {100 + 8, 20 + 8}, {247, 247, 247}},
        {"right of the columns: the list's base", {155, 8}, g->palette().color(QPalette::Base)},
    };
    for (const Point &p : points)
        EXPECT_EQ(uitest::rgb(img, p.p.x(), p.p.y()), p.colour) << p.what;
}

TEST(GridDisplayListbox, ScrollingMovesTheCellsAndTheHitTest)
{
    // The data source pictures: 8 cells of 141 in a 635-wide control that
    // scrolls sideways through all of them.
    auto g = makeGrid(8, 141, 180, 635, 195, true);
    EXPECT_EQ(g->columnCount(), 8);
    // The row is 1128 wide, so the range ends at 493, where the last cell's right edge meets the
    // control's.
    EXPECT_EQ(g->horizontalScrollBar()->maximum(), 8 * 141 - 635);
    struct Case {
        int scroll, x, column;
    } cases[] = {{0, 10, 0}, {0, 600, 4}, {300, 10, 2}, {493, 634, 7}, {493, 100, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scroll);
        g->horizontalScrollBar()->setValue(c.scroll);
        // columnAt takes a viewport position and allows for the scrolling: 300 + 10 = 310, and 310
        // / 141 gives column 2.
        EXPECT_EQ(g->columnAt(c.x), c.column);
        EXPECT_EQ(g->rowAt(50), 0);
        Log log(g.get());
        uitest::click(g->viewport(), {c.x, 50});
        // Negative when the cell is partly scrolled out: column 2 at scroll 300 starts at -18, so
        // a click at x 10 is 28 into it.
        const int left = c.column * 141 - c.scroll;
        EXPECT_EQ(log.take(), QStringList({QString("selection %1").arg(c.column),
                                           QString("click %1 %2,50").arg(c.column).arg(c.x - left)}));
        const QImage img = uitest::render(g.get());
        for (int col = 0; col < 8; ++col) {
            // Columns whose sample point is outside the control are skipped; at scroll 300 that of
            // column 2 would be at -10.
            const int x = col * 141 - c.scroll + 8;
            if (x >= 0 && x < 635)
                EXPECT_EQ(uitest::rgb(img, x, 8), cellColour(col)) << "column " << col;
        }
    }
    // The control is 195 high but its single row only 180, so y 185 is below the cells.
    EXPECT_EQ(g->rowAt(185), -1);
}

TEST(GridDisplayListbox, HelpTagsComeFromTheOwnerWhenTheControlOpens)
{
    GridDisplayListbox g;
    g.resize(140, 28);
    g.CellWidth = 28;
    g.CellHeight = 28;
    // The owner sets the count from within Open, and the tags are asked for after that, so cells 0
    // to 4 have one although the list was empty when open() was called.
    QObject::connect(&g, &GridDisplayListbox::Open, [&] { g.setItemCount(5); });
    QObject::connect(&g, &GridDisplayListbox::CellHelpTag,
                     [](int i, QString *tag) { *tag = QString("Tab %1").arg(i); });
    g.open();
    EXPECT_EQ(g.itemCount(), 5);
    EXPECT_EQ(g.cellHelpTag(0), QString("Tab 0"));
    EXPECT_EQ(g.cellHelpTag(4), QString("Tab 4"));
    g.setCellHelpTag(2, "Arrange");
    g.setCellHelpTag(9, "nowhere"); // row 1 does not exist
    EXPECT_EQ(g.cellHelpTag(2), QString("Arrange"));
    EXPECT_EQ(g.cellHelpTag(9), QString());
    // Re-arranging drops them.
    g.setItemCount(4);
    // The CellHelpTag handler is still connected, but a new count does not ask it again; an owner
    // that changes the count has to set the tags anew.
    EXPECT_EQ(g.cellHelpTag(0), QString());

    GridDisplayListbox silent;
    silent.resize(84, 28);
    silent.CellWidth = 28;
    silent.setItemCount(3);
    silent.open();
    EXPECT_EQ(silent.cellHelpTag(1), QString());
}
