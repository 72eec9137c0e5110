// The data-on-demand list box (see lb_dataondemand.h).
#include "mainwindow/lb_dataondemand.h"

#include "state/exceptions.h"
#include "mainwindow/controlfactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace mainwin {

namespace {

// Marked noreturn so that a function with a result, such as LastIndex, can consist of this call
// alone without a return statement.
[[noreturn]] void fail(const char *message) { throw RuntimeException(message); }

// Byte order of the UTF-8 text: case-sensitive, a prefix first, the empty
// key before every other.
int compareKeys(const QByteArray &a, const QByteArray &b)
{
    // The result is brought to exactly -1, 0 or 1, because the sort check in pDoSortColumn tests
    // for equality with -1 and 1, while QByteArray::compare promises only the sign.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

// The table is a window onto the data: its rows are screen rows, refilled from the owner whenever
// the list scrolls, sorts or changes size. Selection, position and order are kept in this class by
// data row or display place, so the table's own state can be thrown away at each refresh.
LB_DataOnDemand::LB_DataOnDemand(QWidget *parent) : kinds::Listbox(parent)
{
    // The list scrolls by its own position; the table never holds more rows
    // than fit, so its own scroll bar has nothing to show.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The table's selection only mirrors zSelectionArray for the rows on screen. It has to accept
    // several marked rows at once, even where SelectionType lets the user pick just one.
    setSelectionMode(QAbstractItemView::MultiSelection);
    setFocusPolicy(Qt::StrongFocus);
    setRowCount(0);
    horizontalHeader()->setFixedHeight(kHeaderHeight);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    // Headings stand at their column's left, over the cells' texts. The
    // lists' last column is commonly given the whole width ("100%"), wider
    // than what is left of the view: a heading centred on it would stand
    // past the list's right edge and show nothing.
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Presses on the heading arrive through this signal; onMouseDown leaves points in the heading
    // alone, so a press there is not handled twice.
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int column) { onHeaderPressed(column); });
    connect(this, &kinds::Listbox::CellBackgroundPaint, this, &LB_DataOnDemand::onCellBackgroundPaint);
    connect(this, &kinds::Listbox::CellTextPaint, this, &LB_DataOnDemand::onCellTextPaint);
}

// The owner is still called here, so it has to be alive at this point or taken off earlier with
// setOwner(nullptr).
LB_DataOnDemand::~LB_DataOnDemand()
{
    if (m_owner)
        m_owner->Close();
}

// Changes the owner in a fixed order: the old one is closed, the scroll bar pointer is cleared,
// then the new owner opens and hands over its scroll bar. Passing nullptr just detaches. The list
// does not delete an owner, and setting the same one again does nothing, so Open and Close stay
// paired.
void LB_DataOnDemand::setOwner(Owner *owner)
{
    if (m_owner == owner)
        return;
    if (m_owner)
        m_owner->Close();
    m_owner = owner;
    // The bar came from the old owner; keeping the pointer would let a later pAdjustScrollbar
    // write to a bar that no longer belongs to this list.
    zMyScrollBar = nullptr;
    if (!m_owner)
        return;
    QScrollBar *bar = nullptr;
    m_owner->Open(bar);
    zMyScrollBar = bar;
    pAdjustScrollbar();
}

// Counts sixtieths of a second since the first call, on one clock shared by all lists: 500 ms give
// 500 * 60 / 1000 = 30. Only differences between two values are meaningful.
qint64 LB_DataOnDemand::Ticks() const
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() * 60 / 1000;
}

// ---- Rows on screen ---------------------------------------------------------

void LB_DataOnDemand::pCalculateVisibleRows()
{
    double h = height();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        h -= 16;
    if (hasHeading()) {
        const int rowHeight = defaultRowHeight();
        // The heading is charged at the taller of a row and kHeaderHeight.
        h -= rowHeight < kHeaderHeight ? kHeaderHeight : rowHeight;
    }
    const int rowHeight = defaultRowHeight();
    const double q = rowHeight > 0 ? h / rowHeight : 0;
    int rows = VisibleRowRoundingPref <= -1 ? static_cast<int>(std::floor(q))
               : VisibleRowRoundingPref == 0 ? static_cast<int>(std::lround(q))
                                             : static_cast<int>(std::ceil(q));
    // Remembered so that resizeEvent can tell a change of height, which alters the row count, from
    // a change of width, which does not.
    zLastHeight = height();
    zWholeVisibleRowCount = std::max(0, static_cast<int>(std::floor(q)));
    zAllVisibleRowCount = rows;
    rows = std::min(rows, zDataRowCount);
    zVisibleRowCount = rows > 0 ? rows : 0;
}

void LB_DataOnDemand::pAdjustRows()
{
    // Changing the row count can lead back here through the table's own events; the flag ends that
    // recursion and also keeps the paint handlers from drawing rows that are half rebuilt.
    if (zAdjustingRows)
        return;
    zAdjustingRows = true;
    pDisableChangeEvent(true);
    pCalculateVisibleRows();
    const bool changed = rowCount() != zVisibleRowCount;
    if (changed)
        setRowCount(zVisibleRowCount);
    if (changed)
        pAdjustScrollbar();
    pDisableChangeEvent(false);
    zAdjustingRows = false;
}

// Brings the owner's scroll bar in line with the list; the list's position is the master and the
// bar follows. When all data rows fit, the range is 0 to 0 and the bar is disabled. A page step is
// one row less than a screen, so one row stays in sight as a reference.
void LB_DataOnDemand::pAdjustScrollbar()
{
    QScrollBar *bar = zMyScrollBar;
    if (!bar)
        return;
    const int maximum = pLastScrollPosition();
    const bool scrolls = maximum > 0;
    // Range first: a scroll bar limits its value to the range it has.
    bar->setMinimum(0);
    bar->setMaximum(maximum);
    bar->setPageStep(scrolls ? std::max(0, zVisibleRowCount - 1) : 0);
    bar->setSingleStep(scrolls ? 1 : 0);
    bar->setEnabled(scrolls);
    // A first row of -1 means no position has been settled yet, as in an empty list or during a
    // Reset that will scroll to its selection; the bar is left alone then.
    if (bar->value() != zFirstVirtualRow && zFirstVirtualRow >= 0)
        bar->setValue(zFirstVirtualRow);
}

// The first row on screen of the last page. The part row at the bottom,
// cut off by the list's foot, is not where the last data row can be read:
// the last page ends with the last row that shows whole, and the part row
// below it stays empty.
int LB_DataOnDemand::pLastScrollPosition() const
{
    // With 100 data rows, 11 rows on screen and 10 of them whole, the last position is 100 - 10 =
    // 90: places 90 to 99 show whole and the eleventh row stays empty. If no row fits whole, the
    // rows on screen are counted instead.
    const int whole = zWholeVisibleRowCount > 0 ? std::min(zWholeVisibleRowCount, zVisibleRowCount) : zVisibleRowCount;
    return std::max(0, zDataRowCount - whole);
}

// Moves the first display place on screen and refreshes once. Values past the end are cut to the
// last page, so callers may pass zDataRowCount to mean the end, and negative values become 0.
// Inside an outer hold the refresh waits for the last release.
void LB_DataOnDemand::setScrollPosition(int p)
{
    if (p < 0)
        p = 0;
    if (p == zFirstVirtualRow)
        return;
    p = std::min(p, pLastScrollPosition());
    if (p < 0 && zDataRowCount > 0)
        p = 0;
    pDisableDataRefresh(true);
    // The position is stored before the bar is moved, so a call that comes back from the bar with
    // the same value ends at the equality test above.
    zFirstVirtualRow = p;
    if (zMyScrollBar && zMyScrollBar->value() != p)
        zMyScrollBar->setValue(p);
    pDisableDataRefresh(false);
}

// Refills the rows on screen: the table's selection is cleared, the owner is asked for each data
// row shown, and the selection marks are put back from zSelectionArray. It does nothing while a
// refresh is held or running. Pass true when the height or the data count may have changed, so
// that the number of table rows is worked out first.
void LB_DataOnDemand::RefreshData(bool adjustRows)
{
    if (zRefreshingDataCount > 0)
        return;
    if (adjustRows)
        pAdjustRows();
    // Counts as a hold for the length of the refresh: an owner that scrolls or selects from its
    // callbacks raises the count to 2 and back to 1, which starts no second refresh inside this
    // one.
    zRefreshingDataCount = 1;
    pDisableChangeEvent(true);
    if (m_owner)
        m_owner->BeforeRefresh();
    clearFrameworkSelection();

    // The data rows on screen. A list scrolled past its last page moves
    // back until the last data row is in the last row that shows whole; a
    // part row below it shows no data row, and its cells are emptied of the
    // row it showed before.
    zFirstVirtualRow = std::min(zFirstVirtualRow, pLastScrollPosition());
    if (zFirstVirtualRow < 0 && zDataRowCount > 0)
        zFirstVirtualRow = 0;
    std::vector<int> rows;
    for (int v = 0; v < zVisibleRowCount; ++v) {
        if (const int d = VisibleRowToDataRow(v); d >= 0) {
            rows.push_back(d);
            continue;
        }
        // The base class's setCell takes a screen row. This class's own setCell takes a data row,
        // and this screen row has none.
        for (int c = 0; c < columnCount(); ++c)
            kinds::Listbox::setCell(v, c, QString());
    }
    pAdjustScrollbar();
    // Data is requested by data row number and not by place on screen. If the screen shows data
    // rows 7, 2, 5, the owner is asked for 2, 5, 7, and at the next refresh for 7, 5, 2, because
    // the direction turns each time unless ForwardRequestsOnly is set.
    std::sort(rows.begin(), rows.end());
    if (zRequestDataDescending && !ForwardRequestsOnly)
        std::reverse(rows.begin(), rows.end());
    for (int d : rows) {
        const int v = DataRowToVisibleRow(d);
        if (m_owner)
            m_owner->RequestRowData(d);
        showFrameworkSelection(v, zSelectionArray[static_cast<size_t>(d)]);
    }
    if (m_owner)
        m_owner->AfterRefresh();
    zRequestDataDescending = !zRequestDataDescending;
    // The table repaints a cell whose text changed; the owner's painting
    // of a cell also follows its data row (a stripe, the selection), which
    // a scroll changes under a text that stays: every row is painted again.
    viewport()->update();
    pDisableChangeEvent(false);
    zRefreshingDataCount = 0;
}

// Starts a new listing of n data rows with f as the first row on screen. The old order and
// selection are dropped, the table rows are fitted, the sorted column is sorted again unless
// noResort is set, and then the selection is set. Refreshes are held until everything agrees,
// since the owner would otherwise be asked for rows of a half-set list. A nested call is ignored.
void LB_DataOnDemand::Reset(int n, int f, bool noResort, const QList<int> &select)
{
    if (zResetting)
        return;
    zResetting = true;
    pDisableDataRefresh(true);
    if (n <= 0) {
        n = 0;
        f = -1;
    } else if (f < 0) {
        // Without a wanted first row the list starts at the top, or, when rows are to be selected,
        // keeps -1 so that setSelectedRows below scrolls to the topmost of them.
        f = select.isEmpty() ? 0 : -1;
    }
    f = std::min(f, n - 1);
    zDataRowCount = n;
    zFirstVirtualRow = f;
    // The mapping arrays still have the old size; dropping them makes data row and display place
    // the same number until Sort builds new ones.
    pResetDataArrays(false);
    zSelectionArray.assign(static_cast<size_t>(n), false);
    zSelCount = 0;
    pAdjustRows();
    pDisableChangeEvent(true);
    zAdjustingRows = true;
    pAdjustScrollbar();
    zAdjustingRows = false;
    pDisableChangeEvent(false);
    // A column that is sorted but has no direction yet gets ascending. The zSorting test covers an
    // owner that calls Reset while a sort is running.
    if (!noResort && m_sortedColumn >= 0 && !zSorting) {
        if (ColumnSortDirection(m_sortedColumn) == 0)
            setColumnSortDirection(m_sortedColumn, 1);
        Sort();
    }
    setListIndexDOD(false, -1);
    if (select.isEmpty()) {
        setListIndexDOD(false, -1);
        if (f >= 0)
            setScrollPosition(f);
    } else if (f == -1) {
        setSelectedRows(false, select);
    } else {
        // An explicit first row wins over the selection: the rows are marked without scrolling,
        // then the list goes to f.
        setSelectedRows(true, select);
        setScrollPosition(f);
    }
    pDisableDataRefresh(false);
    // Comes after the release, because pDoChange looks at the table's selection and that is only
    // rebuilt by the refresh.
    pDoChange();
    zResetting = false;
}

// ---- Row numberings ---------------------------------------------------------

int LB_DataOnDemand::DataRowToVirtualRow(int d) const
{
    if (d < 0 || d >= zDataRowCount)
        return -1;
    return zUseInternalSorting ? zData2VirtualRowArray[static_cast<size_t>(d)] : d;
}

int LB_DataOnDemand::VirtualRowToDataRow(int r) const
{
    if (r < 0 || r >= zDataRowCount)
        return -1;
    return zUseInternalSorting ? zVirtual2DataRowArray[static_cast<size_t>(r)] : r;
}

int LB_DataOnDemand::VisibleRowToVirtualRow(int v) const
{
    if (v < 0 || v >= zVisibleRowCount)
        return -1;
    return zFirstVirtualRow + v;
}

int LB_DataOnDemand::VirtualRowToVisibleRow(int r) const
{
    const int v = r - zFirstVirtualRow;
    // The table can briefly have fewer rows than zVisibleRowCount says, so both limits are checked
    // before the number is used as a table row.
    if (r < 0 || v < 0 || v >= zVisibleRowCount || v >= rowCount())
        return -1;
    return v;
}

// Turns the internal order on, starting with every row at its own place, or off. Both arrays must
// have zDataRowCount entries while zUseInternalSorting is set, since the row conversions index
// them without a further check.
void LB_DataOnDemand::pResetDataArrays(bool on)
{
    zVirtual2DataRowArray.clear();
    zData2VirtualRowArray.clear();
    zUseInternalSorting = on;
    if (!on)
        return;
    zVirtual2DataRowArray.resize(static_cast<size_t>(zDataRowCount));
    for (int i = 0; i < zDataRowCount; ++i)
        zVirtual2DataRowArray[static_cast<size_t>(i)] = i;
    zData2VirtualRowArray = zVirtual2DataRowArray;
}

// ---- Selection --------------------------------------------------------------

void LB_DataOnDemand::showFrameworkSelection(int v, bool value)
{
    if (v < 0 || v >= rowCount() || columnCount() == 0)
        return;
    const QModelIndex i = model()->index(v, 0);
    selectionModel()->select(i, (value ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                    QItemSelectionModel::Rows);
}

void LB_DataOnDemand::clearFrameworkSelection()
{
    if (selectionModel())
        selectionModel()->clearSelection();
}

bool LB_DataOnDemand::Selected(int d) const
{
    return d >= 0 && d < zDataRowCount && zSelectionArray[static_cast<size_t>(d)];
}

// Changes one row and keeps the cached count and the top and bottom rows in step. Setting a row to
// the state it has, or naming a row that does not exist, raises nothing. Each real change ends in
// pDoChange, so callers that change several rows hold change events around the calls.
void LB_DataOnDemand::setSelected(int d, bool value)
{
    if (d < 0 || d >= zDataRowCount || zSelectionArray[static_cast<size_t>(d)] == value)
        return;
    zSelectionArray[static_cast<size_t>(d)] = value;
    if (const int v = DataRowToVisibleRow(d); v >= 0) {
        pDisableChangeEvent(true);
        showFrameworkSelection(v, value);
        pDisableChangeEvent(false);
    }
    zSelCount += value ? 1 : -1;
    if (zSelCount == 0) {
        zLastSelectedDataRow = zTopSelectedDataRow = zBottomSelectedDataRow = zSelectionAnchorDataRow = -1;
        zUpdateSelectedProperties = false;
    } else if (zSelCount == 1 && value) {
        zLastSelectedDataRow = zTopSelectedDataRow = zBottomSelectedDataRow = d;
        zUpdateSelectedProperties = false;
    } else if (value) {
        // Top and bottom are data rows compared by display place. With the order 7, 2, 5,
        // selecting 5 and then 7 makes 7 the top and 5 the bottom, although 5 is the smaller
        // number.
        zLastSelectedDataRow = d;
        if (!zUpdateSelectedProperties) {
            const int r = DataRowToVirtualRow(d);
            if (zTopSelectedDataRow == -1 || r < DataRowToVirtualRow(zTopSelectedDataRow))
                zTopSelectedDataRow = d;
            if (zBottomSelectedDataRow == -1 || r > DataRowToVirtualRow(zBottomSelectedDataRow))
                zBottomSelectedDataRow = d;
        }
    } else {
        // Removing a row may take away the top or the bottom one, and finding its successor needs
        // a pass over all rows. That pass is put off until someone asks, so removing many rows
        // costs one pass.
        zUpdateSelectedProperties = true;
    }
    pDoChange();
}

// Makes the pass that setSelected put off: recounts the selection and finds its top and bottom by
// display place. Code that reads the top or bottom row after a removal must call this first, as
// ListIndexDOD and the arrow keys do.
void LB_DataOnDemand::pUpdateSelectedProperties()
{
    if (!zUpdateSelectedProperties)
        return;
    zSelCount = 0;
    zTopSelectedDataRow = zBottomSelectedDataRow = -1;
    int top = -1;
    int bottom = -1;
    for (int d = 0; d < zDataRowCount; ++d) {
        if (!zSelectionArray[static_cast<size_t>(d)])
            continue;
        ++zSelCount;
        const int r = DataRowToVirtualRow(d);
        if (top == -1 || r < top) {
            top = r;
            zTopSelectedDataRow = d;
        }
        if (bottom == -1 || r > bottom) {
            bottom = r;
            zBottomSelectedDataRow = d;
        }
    }
    if (zSelCount == 0)
        zLastSelectedDataRow = zSelectionAnchorDataRow = -1;
    else if (zLastSelectedDataRow == -1)
        zLastSelectedDataRow = zTopSelectedDataRow;
    zUpdateSelectedProperties = false;
}

int LB_DataOnDemand::ListIndexDOD()
{
    pUpdateSelectedProperties();
    return zDataRowCount == 0 ? -1 : zTopSelectedDataRow;
}

int LB_DataOnDemand::SelCountDOD()
{
    pUpdateSelectedProperties();
    return zSelCount;
}

// Makes d the only selected row and the anchor; -1 just clears the selection. Clearing raises no
// change by itself, while selecting d goes through setSelected, which does unless change events
// are held. Unless noScroll is set, a row off screen is scrolled to the top.
void LB_DataOnDemand::setListIndexDOD(bool noScroll, int d)
{
    std::fill(zSelectionArray.begin(), zSelectionArray.end(), false);
    zLastSelectedDataRow = zTopSelectedDataRow = zBottomSelectedDataRow = zSelectionAnchorDataRow = -1;
    zThisClickedVisibleRow = -1;
    zSelCount = 0;
    zUpdateSelectedProperties = false;
    pDisableChangeEvent(true);
    clearFrameworkSelection();
    pDisableChangeEvent(false);
    if (d < 0)
        return;
    zSelectionAnchorDataRow = d;
    setSelected(d, true);
    if (!noScroll && DataRowToVisibleRow(d) < 0)
        setScrollPosition(DataRowToVirtualRow(d));
}

// Returns the selected data rows in display order. The search ends as soon as zSelCount rows are
// found, and the cached count, top and bottom are then set from the result.
QList<int> LB_DataOnDemand::SelectedRows()
{
    QList<int> rows;
    if (zSelCount == 0)
        return rows;
    for (int d = 0; d < zDataRowCount && rows.size() < zSelCount; ++d)
        if (zSelectionArray[static_cast<size_t>(d)])
            rows << d;
    std::sort(rows.begin(), rows.end(),
              [this](int a, int b) { return DataRowToVirtualRow(a) < DataRowToVirtualRow(b); });
    zSelCount = static_cast<int>(rows.size());
    if (rows.isEmpty()) {
        zTopSelectedDataRow = zBottomSelectedDataRow = zLastSelectedDataRow = zSelectionAnchorDataRow = -1;
    } else {
        zTopSelectedDataRow = rows.first();
        zBottomSelectedDataRow = rows.last();
    }
    return rows;
}

// Replaces the selection by the given data rows. Numbers out of range and repeats are skipped, so
// {3, 3, 99} in a list of 10 selects one row. The array is written directly and not through
// setSelected, so the owner gets no Change for each row; a caller that wants one raises it, as
// Reset does.
void LB_DataOnDemand::setSelectedRows(bool noScroll, const QList<int> &rows)
{
    setListIndexDOD(false, -1);
    if (rows.isEmpty()) {
        if (noScroll)
            RefreshData(false);
        else
            setScrollPosition(0);
        return;
    }
    int count = 0;
    for (int d : rows) {
        if (d < 0 || d >= zDataRowCount || zSelectionArray[static_cast<size_t>(d)])
            continue;
        zSelectionArray[static_cast<size_t>(d)] = true;
        ++count;
        const int r = DataRowToVirtualRow(d);
        if (zTopSelectedDataRow == -1 || r < DataRowToVirtualRow(zTopSelectedDataRow))
            zTopSelectedDataRow = d;
        if (zBottomSelectedDataRow == -1 || r > DataRowToVirtualRow(zBottomSelectedDataRow))
            zBottomSelectedDataRow = d;
    }
    zSelCount = count;
    zUpdateSelectedProperties = false;
    zLastSelectedDataRow = zSelectionAnchorDataRow = zTopSelectedDataRow;
    if (noScroll)
        RefreshData(false);
    else
        setScrollPosition(DataRowToVirtualRow(zTopSelectedDataRow));
}

// Selects all data rows, on screen or not: the table's selectAll reaches only its own rows, the
// array fill reaches the rest. The owner gets one Change, and none if everything was selected
// already.
void LB_DataOnDemand::SelectAll()
{
    if (zDataRowCount == 0 || zSelCount == zDataRowCount)
        return;
    pDisableChangeEvent(true);
    selectAll();
    std::fill(zSelectionArray.begin(), zSelectionArray.end(), true);
    zTopSelectedDataRow = VirtualRowToDataRow(0);
    zBottomSelectedDataRow = VirtualRowToDataRow(zDataRowCount - 1);
    zLastSelectedDataRow = zDataRowCount - 1;
    zSelCount = zDataRowCount;
    zSelectionAnchorDataRow = -1;
    zUpdateSelectedProperties = false;
    pDisableChangeEvent(false);
    raiseChange();
}

// Sets every row between two data rows as they stand on screen, ends included, in either order.
// With the display order 7, 2, 5, a range from 5 to 7 includes 2 as well.
void LB_DataOnDemand::setSelectedRange(int first, int second, bool value)
{
    pDisableDataRefresh(true);
    pDisableChangeEvent(true);
    int a = DataRowToVirtualRow(first);
    int b = DataRowToVirtualRow(second);
    if (a > b)
        std::swap(a, b);
    // An end that is not in the list has place -1; the range then starts at the first row.
    for (int v = std::max(a, 0); v <= b; ++v)
        setSelected(VirtualRowToDataRow(v), value);
    pDisableChangeEvent(false);
    // raiseChange does not look at the hold counter, so the owner hears of the range once even
    // when the caller is holding change events.
    raiseChange();
    pDisableDataRefresh(false);
}

// ---- Hold counters and the change translation -------------------------------

void LB_DataOnDemand::pDisableChangeEvent(bool hold)
{
    zDisableChangeEventCount = hold ? zDisableChangeEventCount + 1 : std::max(0, zDisableChangeEventCount - 1);
}

// Holds nest here too, and only the outermost release refreshes. A method that scrolls and selects
// inside a hold thus asks the owner for the rows once and not at every step.
void LB_DataOnDemand::pDisableDataRefresh(bool hold)
{
    if (hold) {
        ++zRefreshingDataCount;
        return;
    }
    if (--zRefreshingDataCount <= 0) {
        zRefreshingDataCount = 0;
        RefreshData(false);
    }
}

void LB_DataOnDemand::raiseChange()
{
    if (m_owner)
        m_owner->Change();
}

// Turns a change of selection into one Change call for the owner. Its own steps call setSelected,
// which leads back here, so change events are held while it works; without that it would recurse.
void LB_DataOnDemand::pDoChange()
{
    if (!pChangeEventDisabled()) {
        pDisableChangeEvent(true);
        const bool frameworkEmpty = !selectionModel() || !selectionModel()->hasSelection();
        // The owner took the click on this row through CellClick; the row is made the selection
        // and the anchor here.
        if (zThisClickedVisibleRow >= 0) {
            const int d = VisibleRowToDataRow(zThisClickedVisibleRow);
            setListIndexDOD(false, d);
            zSelectionAnchorDataRow = d;
        } else if (zVisibleRowCount == zDataRowCount && frameworkEmpty) {
            setListIndexDOD(false, -1);
        } else {
            RefreshData(false);
        }
        pDisableChangeEvent(false);
        raiseChange();
    }
    zThisClickedVisibleRow = -1;
}

// ---- Cells ------------------------------------------------------------------

QString LB_DataOnDemand::Cell(int d, int column) const
{
    const int v = DataRowToVisibleRow(d);
    if (v < 0)
        fail("You are attempting to access Cell of a DataRow that is not currently visible.");
    return kinds::Listbox::Cell(v, column);
}

void LB_DataOnDemand::setCell(int d, int column, const QString &text)
{
    if (const int v = DataRowToVisibleRow(d); v >= 0)
        kinds::Listbox::setCell(v, column, text);
}

void LB_DataOnDemand::AssignToCells(int d, int firstColumn, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i)
        setCell(d, firstColumn + i, texts.at(i));
}

QVariant LB_DataOnDemand::CellTag(int d, int column) const
{
    const int v = DataRowToVisibleRow(d);
    if (v < 0)
        fail("You cannot retrieve CellTag data from a row that isn't visible.");
    const QTableWidgetItem *it = item(v, column);
    return it ? it->data(Qt::UserRole) : QVariant();
}

// The tag is stored in the item of the screen row, and a refresh does not move it along with its
// data row. An owner that uses tags sets them again while it supplies the row.
void LB_DataOnDemand::setCellTag(int d, int column, const QVariant &tag)
{
    const int v = DataRowToVisibleRow(d);
    if (v < 0)
        fail("You cannot assign CellTag data to a row that isn't visible.");
    QTableWidgetItem *it = item(v, column);
    if (!it) {
        it = new QTableWidgetItem;
        // The table takes ownership of the item.
        setItem(v, column, it);
    }
    it->setData(Qt::UserRole, tag);
}

void LB_DataOnDemand::AddRow(const QString &)
{
    fail("You cannot use AddRow with a Data-On-Demand ListBox. Use Reset instead.");
}
void LB_DataOnDemand::InsertRow(int, const QString &)
{
    fail("You cannot use InsertRow with a Data-On-Demand ListBox. Use Reset instead.");
}
void LB_DataOnDemand::RemoveRow(int)
{
    fail("You cannot use RemoveRow with a Data-On-Demand ListBox. Use Reset instead.");
}
void LB_DataOnDemand::AddFolder(const QString &) { fail("AddFolder is not supported by the Data-On-Demand ListBox."); }
void LB_DataOnDemand::InsertFolder(int, const QString &)
{
    fail("InsertFolder is not supported by the Data-On-Demand ListBox.");
}
int LB_DataOnDemand::LastIndex() const { fail("You cannot use LastIndex with a Data-On-Demand ListBox."); }

// ---- Coordinates ------------------------------------------------------------

int LB_DataOnDemand::CoordinatesToVisibleRow(int x, int y) const
{
    if (x < 0 || x > width())
        return -1;
    const int header = hasHeading() ? kHeaderHeight : 0;
    if (y < header || y > height())
        return -1;
    const int rowHeight = defaultRowHeight();
    const int row = rowHeight > 0 ? (y - header) / rowHeight : 0;
    return row > zVisibleRowCount - 1 ? -1 : row;
}

int LB_DataOnDemand::CoordinatesToHeader(int x, int y) const
{
    if (!hasHeading() || y < 0 || y > kHeaderHeight - 1)
        return -1;
    return CoordinatesToColumn(x, y);
}

// With columns of 50 and 100 pixels, x = 50 is still column 0, x = 51 is column 1 and x = 200
// gives 2, the column count, meaning right of the last column. Outside the control the result is
// -1, so callers have two special values to handle.
int LB_DataOnDemand::CoordinatesToColumn(int x, int y) const
{
    if (x < 0 || x > width() || y < 0 || y > height())
        return -1;
    int right = 0;
    for (int c = 0; c < columnCount(); ++c) {
        right += columnWidth(c);
        if (right >= x)
            return c;
    }
    return columnCount();
}

// Mouse events come in viewport coordinates, which begin below the heading, while the hit tests
// count from the control's top left corner.
QPoint LB_DataOnDemand::toControl(const QPoint &p) const { return p + viewport()->geometry().topLeft(); }

// ---- Mouse ------------------------------------------------------------------

bool LB_DataOnDemand::onMouseDown(int x, int y, bool contextual)
{
    // A release can be missed; the old press is finished first so that its Change or MouseUp is
    // not lost.
    if (zExpectingMouseUp)
        pDoMouseUp(x, y);
    zUserHandlingMouseEvents = m_owner && m_owner->MouseDown(x, y);
    if (zUserHandlingMouseEvents) {
        zHandleMouseEvents = zExpectingMouseUp = true;
        return true;
    }
    if (contextual)
        return false;
    if (CoordinatesToHeader(x, y) >= 0) {
        zThisClickedVisibleRow = -1;
        zHandleMouseEvents = false;
        return false;
    }
    int d = CoordinatesToDataRow(x, y);
    // A press up to one row height below the last data row still counts as that row. Further down,
    // the press clears the selection.
    if (d < 0)
        d = CoordinatesToDataRow(x, y - defaultRowHeight());
    if (d < 0) {
        zThisClickedVisibleRow = -1;
        zHandleMouseEvents = true;
        setListIndexDOD(false, -1);
        return true;
    }
    const int v = DataRowToVisibleRow(d);
    int column = CoordinatesToColumn(x, y);
    if (column == -1 && columnCount() > 0)
        column = 0;
    else if (column == columnCount())
        column = columnCount() - 1;
    setFocus();
    if (m_owner && m_owner->CellClick(d, column, x, y)) {
        // The owner handled the click, so nothing is selected here and drag and release do no
        // selecting. The row is kept for pDoChange.
        zThisClickedVisibleRow = v;
        zHandleMouseEvents = false;
    } else {
        // Change events are held for the press; pDoMouseUp reports the final selection once the
        // button is released.
        pDisableChangeEvent(true);
        const bool shift = pShiftKeyDown();
        const bool command = pCommandKeyDown();
        if (SelectionType == 0) {
            zSelectDuringMouseEvent = true;
            setListIndexDOD(true, -1);
            setSelected(d, true);
            zSelectionAnchorDataRow = d;
        } else if (shift) {
            // The clicked row's new state decides for the whole gesture: shift on an unselected
            // row selects everything from the anchor to it, on a selected row it unselects them. A
            // drag that follows applies the same state.
            zSelectDuringMouseEvent = !Selected(d);
            if (zSelectionAnchorDataRow >= 0)
                setSelectedRange(zSelectionAnchorDataRow, d, zSelectDuringMouseEvent);
            else
                setSelected(d, zSelectDuringMouseEvent);
            if (zSelectDuringMouseEvent)
                zSelectionAnchorDataRow = d;
        } else if (command) {
            zSelectDuringMouseEvent = !Selected(d);
            setSelected(d, zSelectDuringMouseEvent);
            if (zSelectDuringMouseEvent)
                zSelectionAnchorDataRow = d;
        } else {
            setListIndexDOD(true, d);
            zSelectDuringMouseEvent = true;
            zSelectionAnchorDataRow = d;
        }
        pDisableChangeEvent(false);
        zHandleMouseEvents = true;
    }
    zExpectingMouseUp = true;
    return true;
}

void LB_DataOnDemand::onMouseDrag(int x, int y)
{
    if (zUserHandlingMouseEvents) {
        if (m_owner)
            m_owner->MouseDrag(x, y);
        return;
    }
    if (!zHandleMouseEvents)
        return;
    auto step = [this](int distance) {
        // The further the pointer is outside the list, the more rows one move scrolls: 5 pixels
        // give 1 row, 15 give 2, 25 give 3, and from 30 on it is a screen less one row.
        return distance < 10 ? 1 : distance < 20 ? 2 : distance < 30 ? 3 : std::max(1, zVisibleRowCount - 1);
    };
    int target;
    if (y < 0) {
        setScrollPosition(ScrollPosition() - step(-y));
        target = VirtualRowToDataRow(zFirstVirtualRow);
    } else if (y > height()) {
        setScrollPosition(ScrollPosition() + step(y - height()));
        // The last data row on screen, leaving out an empty part row: with first row 90, 11 rows
        // on screen and 100 data rows, min(101, 100) - 1 = 99.
        target = VirtualRowToDataRow(std::min(zFirstVirtualRow + zVisibleRowCount, zDataRowCount) - 1);
    } else {
        target = CoordinatesToDataRow(x, y);
    }
    // Most moves stay within one row; a row that already has the gesture's state needs no work.
    if (target < 0 || Selected(target) == zSelectDuringMouseEvent)
        return;
    pDisableChangeEvent(true);
    // Inside the list, the command key marks just the rows the pointer touches. Otherwise the
    // range from the last target is set, so rows passed over by a fast move or by scrolling are
    // not left out.
    if (SelectionType == 1 && pCommandKeyDown() && !pShiftKeyDown() && y >= 0 && y <= height())
        setSelected(target, zSelectDuringMouseEvent);
    else if (SelectionType == 1)
        setSelectedRange(zSelectionAnchorDataRow, target, zSelectDuringMouseEvent);
    else
        setListIndexDOD(true, target);
    // The anchor follows the pointer, so the next move continues from here.
    zSelectionAnchorDataRow = target;
    pDisableChangeEvent(false);
}

// Ends a press. A release counts as a double-click if it falls on the same data row as the last
// one, within 30 ticks (half a second) and 10 pixels each way, with neither command nor shift
// down. Any other release the list handles itself raises the Change that was held back during the
// press and drag.
void LB_DataOnDemand::pDoMouseUp(int x, int y)
{
    zExpectingMouseUp = false;
    const qint64 now = Ticks();
    if (zUserHandlingMouseEvents) {
        if (m_owner)
            m_owner->MouseUp(x, y);
        zUserHandlingMouseEvents = zHandleMouseEvents = false;
    }
    if (!zHandleMouseEvents)
        return;
    const int d = CoordinatesToDataRow(x, y);
    const bool doubleClick = d == zLastMouseUpDataRow && now - zLastMouseUpTicks < 30 &&
                             std::abs(x - zLastMouseUpX) < 10 && std::abs(y - zLastMouseUpY) < 10 &&
                             !pCommandKeyDown() && !pShiftKeyDown();
    if (doubleClick) {
        if (m_owner)
            m_owner->DoubleClick(x, y);
        // The next release is then compared with tick 0 and not with this one, so a third quick
        // click does not pair with the second.
        zLastMouseUpTicks = 0;
    } else {
        raiseChange();
        zLastMouseUpTicks = Ticks();
    }
    zLastMouseUpX = x;
    zLastMouseUpY = y;
    zLastMouseUpDataRow = d;
    zHandleMouseEvents = false;
}

void LB_DataOnDemand::mousePressEvent(QMouseEvent *e)
{
    // The modifiers are taken from the event before it is handled, so the key tests refer to the
    // moment of the press.
    m_modifiers = e->modifiers();
    const QPoint p = toControl(e->position().toPoint());
    // Goes to QWidget and not to the table class, whose own press handling would change the
    // table's selection behind zSelectionArray. The key and focus handlers pass over the table
    // class in the same way.
    if (!onMouseDown(p.x(), p.y(), e->button() == Qt::RightButton))
        QWidget::mousePressEvent(e);
}

// Qt sends the second press of a quick pair as this event in place of a press. Treated as a press,
// it gets its release handled, and pDoMouseUp can compare the two.
void LB_DataOnDemand::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The list tells a double-click from two releases itself.
    mousePressEvent(e);
}

void LB_DataOnDemand::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    m_modifiers = e->modifiers();
    const QPoint p = toControl(e->position().toPoint());
    onMouseDrag(p.x(), p.y());
}

void LB_DataOnDemand::mouseReleaseEvent(QMouseEvent *e)
{
    m_modifiers = e->modifiers();
    const QPoint p = toControl(e->position().toPoint());
    if (zExpectingMouseUp)
        pDoMouseUp(p.x(), p.y());
}

void LB_DataOnDemand::wheelEvent(QWheelEvent *e)
{
    const QPoint p = toControl(e->position().toPoint());
    // One wheel notch is 120 units, positive when turned away from the user. The sign is turned so
    // that positive means down: a delta of -240 scrolls two rows towards the end.
    const int dy = -e->angleDelta().y() / 120;
    const int dx = -e->angleDelta().x() / 120;
    if (!(m_owner && m_owner->MouseWheel(p.x(), p.y(), dx, dy)))
        setScrollPosition(ScrollPosition() + dy);
    e->accept();
}

void LB_DataOnDemand::focusInEvent(QFocusEvent *e)
{
    focusChanged(true);
    // The table's own focus handling would make a row current.
    QWidget::focusInEvent(e);
    viewport()->update();
}

void LB_DataOnDemand::focusOutEvent(QFocusEvent *e)
{
    focusChanged(false);
    QWidget::focusOutEvent(e);
    viewport()->update();
}

void LB_DataOnDemand::focusChanged(bool in)
{
    zHasFocus = in;
    if (!m_owner)
        return;
    if (in)
        m_owner->GotFocus();
    else
        m_owner->LostFocus();
}

// Sets column widths from percentages of the list's width. A final entry of "100%" and columns
// without an entry share what is left. For 600 pixels and "10%", "30%", "100%", the three columns
// get 60, 180 and 360. An unusable entry falls back to the default for its place, if there is one.
void LB_DataOnDemand::setLayoutColumnWidths(const QStringList &layoutEntries)
{
    static const QStringList fallback{QStringLiteral("10%"), QStringLiteral("30%"), QStringLiteral("30%"),
                                      QStringLiteral("30%"), QStringLiteral("100%")};
    const QStringList &entries = layoutEntries.isEmpty() ? fallback : layoutEntries;
    const int columns = columnCount();
    if (columns <= 0)
        return;
    // The width the list has now, shown or not: a list on a page not shown
    // (a find from another page) learns its viewport's size only once shown.
    int total = maximumViewportSize().width();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        total -= verticalScrollBar()->sizeHint().width();
    total = std::max(total, 0);
    // Accepts "30%", "30 %" and "30". Text, negative numbers and values above 100 give no value,
    // which sends the caller to the fallback.
    const auto perCent = [](QString text) -> std::optional<double> {
        text = text.trimmed();
        if (text.endsWith(QLatin1Char('%')))
            text.chop(1);
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < 0 || v > 100)
            return std::nullopt;
        return v;
    };
    // "100%" means the rest only as the last entry of its list; anywhere else it is a real width
    // of the whole list.
    const auto isRest = [](const QStringList &list, int c) {
        return c == list.size() - 1 && list.at(c).trimmed() == QLatin1String("100%");
    };
    // A column's width in pixels, or -1 for one that shares the rest.
    std::vector<double> px(static_cast<size_t>(columns), -1.0);
    double fixed = 0;
    int sharing = 0;
    for (int c = 0; c < columns; ++c) {
        std::optional<double> share;
        if (c < entries.size() && !isRest(entries, c)) {
            share = perCent(entries.at(c));
            if (!share && c < fallback.size() && !isRest(fallback, c))
                share = perCent(fallback.at(c));
        }
        if (share) {
            px[size_t(c)] = total * *share / 100.0;
            fixed += px[size_t(c)];
        } else {
            ++sharing;
        }
    }
    // A column that shares the rest keeps at least a usable width.
    const int least = sharing ? std::min(horizontalHeader()->defaultSectionSize(), total / columns) : 0;
    // Shrinks the fixed columns so that the sharing ones keep their least width. With 600 pixels,
    // two columns of 60% (360 each), one sharing column and a least width of 100, the scale is 500
    // / 720, giving 250, 250 and 100.
    if (fixed > 0 && fixed + sharing * least > total) {
        const double scale = std::max(0.0, double(total - sharing * least)) / fixed;
        for (double &w : px)
            if (w > 0)
                w *= scale;
        fixed *= scale;
    }
    int used = 0;
    std::vector<int> widths(static_cast<size_t>(columns), 0);
    for (int c = 0; c < columns; ++c)
        if (px[size_t(c)] >= 0)
            used += widths[size_t(c)] = static_cast<int>(std::lround(px[size_t(c)]));
    // The sharing columns divide what is left, the last of them taking what
    // the division leaves over.
    int left = std::max(total - used, sharing * least);
    for (int c = 0, n = sharing; c < columns; ++c) {
        if (px[size_t(c)] >= 0)
            continue;
        // Dividing 100 pixels among three columns gives 33, 33 and 34: each takes its part of what
        // remains, and the last takes the remainder, so no gap is left by rounding.
        const int w = n == 1 ? left : std::max(left / n, least);
        widths[size_t(c)] = w;
        left -= w;
        --n;
    }
    // The header would widen a narrower column to its own minimum: a column
    // given 0 (a hidden number beside a caption) would show.
    const int narrowest = *std::min_element(widths.begin(), widths.end());
    if (narrowest < horizontalHeader()->minimumSectionSize())
        horizontalHeader()->setMinimumSectionSize(std::max(narrowest, 0));
    for (int c = 0; c < columns; ++c)
        setColumnWidth(c, widths[size_t(c)]);
}

void LB_DataOnDemand::resizeEvent(QResizeEvent *e)
{
    kinds::Listbox::resizeEvent(e);
    // Only the height decides how many rows fit; a change of width asks the owner for nothing.
    if (m_owner && height() != zLastHeight)
        RefreshData(true);
}

// ---- Painting ---------------------------------------------------------------
// The list draws nothing of its own while its rows are rebuilt, and hands
// every other cell to the owner by data row.

void LB_DataOnDemand::onCellBackgroundPaint(QPainter *g, int v, int column, bool *handled)
{
    if (zAdjustingRows) {
        *handled = true;
        return;
    }
    const int d = VisibleRowToDataRow(v);
    if (!m_owner || !g)
        return;
    // A row past the last data row (the part row under the last page) is
    // an empty row: the owner paints it as the rows below the data, by its
    // place in the display order so that its stripe follows the rows above.
    if (d < 0) {
        if (UseBlankCellBkgdPaint && v < zAllVisibleRowCount)
            *handled = m_owner->CellBackgroundPaint(*g, QSize(columnWidth(column), rowHeight(v)), zFirstVirtualRow + v,
                                                    column, true);
        return;
    }
    *handled = m_owner->CellBackgroundPaint(*g, QSize(columnWidth(column), rowHeight(v)), d, column, false);
}

void LB_DataOnDemand::onCellTextPaint(QPainter *g, int v, int column, bool *handled)
{
    if (zAdjustingRows) {
        *handled = true;
        return;
    }
    if (!m_owner || !g)
        return;
    const QSize cell(columnWidth(column), rowHeight(v));
    const QFontMetrics metrics(font());
    const int x = 2;
    // The text's baseline, centring the ascent in the cell: an ascent of 12 in a cell of 20 gives
    // 12 + 8 / 2 = 16.
    const int y = metrics.ascent() + (cell.height() - metrics.ascent()) / 2;
    *handled = m_owner->CellTextPaint(*g, cell, VisibleRowToDataRow(v), column, x, y);
}

// Collects the rows and columns that touch the exposed area and hands them to the owner in one
// call. False means nothing was drawn, and paintEvent falls back to painting cell by cell, so
// every return of false has to come before the painter is opened.
bool LB_DataOnDemand::paintRowsAtOnce(QPaintEvent *e)
{
    // The grid and the current cell's focus frame are the table's own to
    // draw, over the owner's cells.
    if (!m_owner || zAdjustingRows || showGrid() || (hasFocus() && currentIndex().isValid()) ||
        !m_owner->PaintsRows())
        return false;
    const QRect area = e->rect();
    std::vector<PaintedColumn> columns;
    for (int c = 0; c < columnCount(); ++c) {
        const int width = columnWidth(c);
        if (isColumnHidden(c) || width <= 0)
            continue;
        const int left = columnViewportPosition(c);
        if (left <= area.right() && left + width > area.left())
            columns.push_back({left, width, c});
    }
    std::vector<PaintedRow> rows;
    int bottom = 0;
    for (int v = 0; v < rowCount(); ++v) {
        const int top = rowViewportPosition(v);
        const int height = rowHeight(v);
        // Updated before the row is skipped, because the empty rows further down start at the foot
        // of the last table row, drawn or not.
        bottom = top + height;
        if (isRowHidden(v) || height <= 0 || top > area.bottom() || bottom <= area.top())
            continue;
        const int d = VisibleRowToDataRow(v);
        if (d < 0) {
            // The part row under the last page, painted as an empty row;
            // without the owner's empty rows it is the table's to draw.
            if (!UseBlankCellBkgdPaint)
                return false;
            rows.push_back({top, height, zFirstVirtualRow + v, true});
            continue;
        }
        rows.push_back({top, height, d, false});
    }
    // The rows that would fit below the data, as the cell by cell painting
    // offers them.
    if (UseBlankCellBkgdPaint && rowCount() < zAllVisibleRowCount) {
        const int h = defaultRowHeight() > 0 ? defaultRowHeight() : 22;
        // Fewer table rows than fit means that all data rows are on screen from place 0 on, so v
        // is also the display place and the owner's stripes continue without a break.
        for (int v = rowCount(); v < zAllVisibleRowCount; ++v) {
            const int y = bottom + (v - rowCount()) * h;
            if (y >= viewport()->height())
                break;
            if (y <= area.bottom() && y + h > area.top())
                rows.push_back({y, h, v, true});
        }
    }
    QPainter g(viewport());
    if (!rows.empty() && !columns.empty())
        m_owner->RowsPaint(g, rows, columns);
    return true;
}

void LB_DataOnDemand::paintEvent(QPaintEvent *e)
{
    if (paintRowsAtOnce(e))
        return;
    kinds::Listbox::paintEvent(e);
    if (!UseBlankCellBkgdPaint || !m_owner || zAdjustingRows || rowCount() >= zAllVisibleRowCount)
        return;
    // The framework rows are the data rows on screen; the rows that would
    // fit below them are painted by the owner, so its stripes fill the list.
    const int last = rowCount() - 1;
    const int top = last >= 0 ? rowViewportPosition(last) + rowHeight(last) : 0;
    const int h = defaultRowHeight() > 0 ? defaultRowHeight() : 22;
    // Opened only after the base class has finished painting, since a widget can have just one
    // active painter at a time.
    QPainter g(viewport());
    for (int v = rowCount(); v < zAllVisibleRowCount; ++v) {
        const int y = top + (v - rowCount()) * h;
        if (y >= viewport()->height())
            break;
        for (int c = 0; c < columnCount(); ++c) {
            if (isColumnHidden(c) || columnWidth(c) <= 0)
                continue;
            const QRect cell(columnViewportPosition(c), y, columnWidth(c), h);
            if (!cell.intersects(e->rect()))
                continue;
            g.save();
            // The owner draws each cell from 0, 0 as its corner and is clipped to the cell's size;
            // save and restore keep one cell's settings from reaching the next.
            g.translate(cell.topLeft());
            g.setClipRect(QRect(QPoint(0, 0), cell.size()));
            m_owner->CellBackgroundPaint(g, cell.size(), v, c, true);
            g.restore();
        }
    }
}

// ---- Keys -------------------------------------------------------------------

void LB_DataOnDemand::keyPressEvent(QKeyEvent *e)
{
    m_modifiers = e->modifiers();
    // The platform's Select All key selects every data row, also those off
    // screen, as the Edit menu's Select All does for the focused list: the
    // table's own select-all would reach only the rows on screen, and
    // without it a long list could be selected whole only row by row.
    if (e->matches(QKeySequence::SelectAll)) {
        // A list for single selection still accepts the key, so that it does not travel on to
        // another handler.
        if (SelectionType == 1)
            SelectAll();
        e->accept();
        return;
    }
    // Key codes of the navigation keys; other keys by their text.
    int code = 0;
    switch (e->key()) {
    case Qt::Key_Home: code = 1; break;
    case Qt::Key_End: code = 4; break;
    case Qt::Key_PageUp: code = 11; break;
    case Qt::Key_PageDown: code = 12; break;
    case Qt::Key_Up: code = 30; break;
    case Qt::Key_Down: code = 31; break;
    case Qt::Key_Return: code = 13; break;
    case Qt::Key_Enter: code = 3; break;
    // Not every platform gives these two keys a text.
    case Qt::Key_Backspace: code = 8; break;
    case Qt::Key_Delete: code = 127; break;
    default: break;
    }
    const QString key = code ? QString(QChar(code)) : e->text();
    // Keys without a text, such as a modifier alone, and keys neither the owner nor the list uses
    // go to the plain widget handling.
    if (key.isEmpty() || !onKeyDown(key, code))
        QWidget::keyPressEvent(e);
}

// Offers the key to the owner first, then handles the navigation keys. Home, End and the page keys
// only scroll; the arrows move the selection, or add to it with command or shift. Scrolling and
// selecting happen inside one hold, so a key costs one refresh at its end.
bool LB_DataOnDemand::onKeyDown(const QString &key, int code)
{
    if (m_owner && m_owner->KeyDown(key))
        return true;
    if (zDataRowCount == 0)
        return false;
    const bool command = pCommandKeyDown();
    const bool extend = command || pShiftKeyDown();
    bool handled = true;
    pDisableDataRefresh(true);
    switch (code) {
    case 1: setScrollPosition(0); break;
    case 4: setScrollPosition(zDataRowCount); break;
    // Paging moves one row less than a screen, so with 11 rows on screen page down goes from 0 to
    // 10 and place 10 stays in view.
    case 11: setScrollPosition(ScrollPosition() - zVisibleRowCount + 1); break;
    case 12: setScrollPosition(ScrollPosition() + zVisibleRowCount - 1); break;
    case 30: {
        // The top row may be out of date after a row was unselected, and the arrow starts from it.
        pUpdateSelectedProperties();
        const int r = DataRowToVirtualRow(zTopSelectedDataRow);
        // Covers the first row and, with -1, an empty selection: there is nothing above to go to.
        if (r <= 0) {
            QApplication::beep();
            break;
        }
        const int target = r - 1;
        if (!VirtualRowIsVisible(target))
            setScrollPosition(ScrollPosition() - 1);
        const int d = VirtualRowToDataRow(target);
        if (extend) {
            setSelected(d, true);
            zSelectionAnchorDataRow = d;
        } else {
            setListIndexDOD(false, d);
        }
        break;
    }
    case 31: {
        pUpdateSelectedProperties();
        const int r = DataRowToVirtualRow(zBottomSelectedDataRow);
        if (r >= zDataRowCount - 1) {
            QApplication::beep();
            break;
        }
        const int target = r + 1;
        if (!VirtualRowIsVisible(target))
            setScrollPosition(ScrollPosition() + 2);
        else if (VirtualRowToVisibleRow(target) == zVisibleRowCount - 1)
            setScrollPosition(ScrollPosition() + 1);
        const int d = VirtualRowToDataRow(target);
        // With nothing selected the bottom place is -1 and the target is 0: the first row is then
        // selected afresh, with no selection to extend.
        if (extend && target > 0) {
            setSelected(d, true);
            zSelectionAnchorDataRow = d;
        } else {
            setListIndexDOD(false, d);
        }
        break;
    }
    default: handled = false; break;
    }
    pDisableDataRefresh(false);
    return handled;
}

// ---- Sorting ----------------------------------------------------------------

int LB_DataOnDemand::ColumnSortDirection(int column) const
{
    return column >= 0 && column < static_cast<int>(m_sortDirections.size())
               ? m_sortDirections[static_cast<size_t>(column)]
               : 0;
}

// Directions are 1 for ascending, -1 for descending and 0 for none. Each column keeps its own,
// also while another column is sorted.
void LB_DataOnDemand::setColumnSortDirection(int column, int direction)
{
    if (column < 0)
        return;
    if (column >= static_cast<int>(m_sortDirections.size()))
        m_sortDirections.resize(static_cast<size_t>(column) + 1, 0);
    m_sortDirections[static_cast<size_t>(column)] = direction;
    if (column == m_sortedColumn && direction != 0)
        horizontalHeader()->setSortIndicator(column, direction < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void LB_DataOnDemand::setSortedColumn(int column)
{
    m_sortedColumn = column;
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        horizontalHeader()->setSortIndicator(
            column, ColumnSortDirection(column) < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void LB_DataOnDemand::onHeaderPressed(int column)
{
    // The header's signal carries no modifiers, and a press on the heading does not pass through
    // mousePressEvent, so they are read from the application.
    m_modifiers = QGuiApplication::keyboardModifiers();
    if (m_owner && m_owner->HeaderPressed(column))
        return;
    // Shift takes the sort off: with column -1, Sort puts the rows back into data order.
    if (pShiftKeyDown()) {
        setColumnSortDirection(m_sortedColumn, 0);
        column = -1;
    } else if (column >= 0) {
        // A column that was sorted before comes back in the direction it had then; only a press on
        // the column sorted now turns it.
        const int direction = ColumnSortDirection(column);
        // A second press on the sorted column turns its direction.
        if (direction == 0)
            setColumnSortDirection(column, 1);
        else if (column == m_sortedColumn)
            setColumnSortDirection(column, -direction);
    }
    setSortedColumn(column);
    pDisableDataRefresh(true);
    Sort();
    pDisableDataRefresh(false);
}

bool LB_DataOnDemand::Sort() { return pDoSortColumn(m_sortedColumn); }

// Sorts the display order by keys the owner supplies; the data rows keep their numbers. An owner
// that returns true from SortColumn has done the sorting itself, and neither the order nor the
// position is touched here. Column -1 restores data order. zSorting makes nested calls return at
// once, so each way out has to clear it.
bool LB_DataOnDemand::pDoSortColumn(int column)
{
    if (zSorting)
        return true;
    zSorting = true;
    if (m_owner && m_owner->SortColumn(column)) {
        zSorting = false;
        return true;
    }
    if (zDataRowCount == 0) {
        zSorting = false;
        return true;
    }
    const int remembered = ScrollPosition();
    if (!zUseInternalSorting)
        pResetDataArrays(true);
    auto &order = zVirtual2DataRowArray;
    if (column < 0) {
        for (int i = 0; i < zDataRowCount; ++i)
            order[static_cast<size_t>(i)] = i;
    } else {
        const bool descending = ColumnSortDirection(column) == -1;
        std::vector<QByteArray> keys(static_cast<size_t>(zDataRowCount));
        // All keys are fetched once before sorting, so the owner is asked n times and not at each
        // comparison.
        for (int d = 0; d < zDataRowCount; ++d) {
            QString key;
            if (m_owner)
                m_owner->RequestSortData(d, column, key);
            keys[static_cast<size_t>(d)] = key.toUtf8();
        }
        // An order already sorted either way costs no sort.
        bool ascending = true;
        bool descendingFound = true;
        QByteArray previous;
        for (int j = 0; j < zDataRowCount && (ascending || descendingFound); ++j) {
            const QByteArray &current = keys[static_cast<size_t>(order[static_cast<size_t>(j)])];
            // The first key is compared with an empty one, which sorts before all others, so it
            // cannot fail this test. The descending test has to skip it for the same reason.
            if (ascending && compareKeys(current, previous) == -1)
                ascending = false;
            if (descendingFound && j != 0 && compareKeys(current, previous) == 1)
                descendingFound = false;
            previous = current;
        }
        if (ascending)
            descendingFound = false;
        if (!ascending && !descendingFound) {
            if (UseAltCaseInsensitiveSort) {
                std::vector<QString> text(keys.size());
                for (size_t i = 0; i < keys.size(); ++i)
                    text[i] = QString::fromUtf8(keys[i]);
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    return text[static_cast<size_t>(a)].compare(text[static_cast<size_t>(b)], Qt::CaseInsensitive) < 0;
                });
            } else {
                std::sort(order.begin(), order.end(), [&](int a, int b) {
                    return compareKeys(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]) < 0;
                });
            }
            ascending = true;
        }
        // At this point the order runs one way or the other. If it is not the wanted way,
        // reversing is enough: keys found as c, b, a become a, b, c without a sort.
        if ((descending && ascending) || (!descending && descendingFound))
            std::reverse(order.begin(), order.end());
    }
    // Builds the reverse mapping: the order 2, 0, 1 gives places 1, 2, 0 for data rows 0, 1, 2. It
    // must be complete before the selection is recounted below, which compares places.
    for (int v = 0; v < zDataRowCount; ++v)
        zData2VirtualRowArray[static_cast<size_t>(order[static_cast<size_t>(v)])] = v;

    pDisableDataRefresh(true);
    // The same data rows stay selected, but sorting moved them, so the top and bottom have to be
    // found again.
    zUpdateSelectedProperties = true;
    pUpdateSelectedProperties();
    const int r = DataRowToVirtualRow(ListIndexDOD());
    if (r < 0)
        setScrollPosition(0);
    else if (r < remembered || r >= remembered + zVisibleRowCount)
        setScrollPosition(SelCountDOD() == 1 ? r - (zVisibleRowCount - 1) / 2 : r);
    else
        setScrollPosition(remembered);
    if (m_owner)
        m_owner->AfterSortColumn(column);
    pDisableDataRefresh(false);
    zSorting = false;
    return true;
}

void installDataOnDemandList()
{
    // Registers the maker under the kind's name; the new list is a child of its container, which
    // deletes it as Qt parents do.
    registerKind(QStringLiteral("LB_DataOnDemand"),
                 [](QWidget *container, QObject *) -> QObject * { return new LB_DataOnDemand(container); });
}

} // namespace mainwin
