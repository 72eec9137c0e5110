#pragma once
// LB_DataOnDemand: a list box whose own rows are only the rows on screen,
// however many rows the list has. The rows (data rows) belong to the owner;
// whenever the rows on screen change (reset, scroll, resize, sort, key,
// wheel) the list asks the owner for each data row now on screen, once and in
// ascending data-row order, and the owner writes it with setCell. The list
// keeps its own selection and display order over all data rows and its own
// scroll position, shown on a scroll bar the owner hands over; the table's
// own vertical scroll bar never shows.
//
// Three row numberings: data row (the owner's), virtual row (position in the
// display order; equals the data row until the list sorts itself) and
// visible row (the table's own row on screen). -1 is no row in all three.
// Every public operation speaks of data rows unless its name says otherwise.
#include "mainwindow/kinds.h"

#include <QList>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace mainwin {

class LB_DataOnDemand : public kinds::Listbox {
    Q_OBJECT
public:
    // A row band on screen, in viewport pixels: row is a data row, or with
    // blankRow a visible row below the data (only while
    // UseBlankCellBkgdPaint is set). Rows come top to bottom.
    struct PaintedRow {
        int top = 0;
        int height = 0;
        int row = -1;
        bool blankRow = false;
    };
    // A column on screen, left to right, without the hidden or empty ones.
    struct PaintedColumn {
        int left = 0;
        int width = 0;
        int column = -1;
    };

    // The window that places the list and fills its rows. Every event has a
    // default that does nothing (a Boolean answer counts as false).
    class Owner {
    public:
        virtual ~Owner() = default;
        // The owner hands over its vertical scroll bar (in and out).
        virtual void Open(QScrollBar *&scrollBar) { (void)scrollBar; }
        virtual void BeforeRefresh() {}
        // The rows on screen have all been asked for.
        virtual void AfterRefresh() {}
        // Write every column of the data row with setCell.
        virtual void RequestRowData(int dataRow) { (void)dataRow; }
        virtual void Change() {}
        virtual bool CellClick(int row, int column, int x, int y) { return (void)row, (void)column, (void)x, (void)y, false; }
        virtual bool HeaderPressed(int column) { return (void)column, false; }
        // True: the owner sorts (it re-fills the list in its own order).
        virtual bool SortColumn(int column) { return (void)column, false; }
        virtual void RequestSortData(int row, int column, QString &key) { (void)row, (void)column, (void)key; }
        virtual void AfterSortColumn(int column) { (void)column; }
        virtual bool KeyDown(const QString &key) { return (void)key, false; }
        virtual bool MouseDown(int x, int y) { return (void)x, (void)y, false; }
        virtual void MouseUp(int x, int y) { (void)x, (void)y; }
        virtual void MouseDrag(int x, int y) { (void)x, (void)y; }
        virtual void DoubleClick(int x, int y) { (void)x, (void)y; }
        virtual bool MouseWheel(int x, int y, int dx, int dy) { return (void)x, (void)y, (void)dx, (void)dy, false; }
        virtual void GotFocus() {}
        virtual void LostFocus() {}
        virtual void Close() {}
        // A cell's background, g's origin at the cell's top left and clipped
        // to it: row is a data row, or with blankRow a visible row below the
        // data (only while UseBlankCellBkgdPaint is set). True: the owner
        // painted all of it, the list adds no selection of its own.
        virtual bool CellBackgroundPaint(QPainter &g, const QSize &cell, int row, int column, bool blankRow)
        {
            return (void)g, (void)cell, (void)row, (void)column, (void)blankRow, false;
        }
        // A cell's text; (x, y) is where the list would draw it (left edge,
        // baseline). True: the owner drew it and the list draws none.
        virtual bool CellTextPaint(QPainter &g, const QSize &cell, int dataRow, int column, int x, int y)
        {
            return (void)g, (void)cell, (void)dataRow, (void)column, (void)x, (void)y, false;
        }
        // An owner that draws every cell's background and text itself
        // answers true here: the list then hands it the rows and columns on
        // screen at once (RowsPaint) instead of the two cell events for
        // each cell, and draws nothing of its own in them. Asked before each
        // painting.
        virtual bool PaintsRows() { return false; }
        // g is the list's viewport painter, clipped to what is repainted.
        virtual void RowsPaint(QPainter &g, const std::vector<PaintedRow> &rows,
                               const std::vector<PaintedColumn> &columns)
        {
            (void)g, (void)rows, (void)columns;
        }
    };

    explicit LB_DataOnDemand(QWidget *parent = nullptr);
    ~LB_DataOnDemand() override;

    // Attaches the owner and raises its Open (the scroll bar hand-over);
    // nullptr detaches (raising Close).
    void setOwner(Owner *owner);
    Owner *owner() const { return m_owner; }

    // Public switches.
    bool ForwardRequestsOnly = false;
    bool UseBlankCellBkgdPaint = false;
    // A part row at the bottom: -1 or less whole rows only, 0 rounded, 1 or
    // more a part row counts.
    int VisibleRowRoundingPref = -1;
    bool UseAltCaseInsensitiveSort = false;
    // Selection type: 0 single, 1 multiple.
    int SelectionType = 1;

    // Replaces the contents: n rows, first virtual row f on top, rows to select.
    void Reset(int rows, int firstVirtualRow, bool noResort, const QList<int> &select);
    void Reset(int rows, int firstVirtualRow, bool noResort) { Reset(rows, firstVirtualRow, noResort, {}); }
    int ScrollPosition() const { return zFirstVirtualRow; }
    void setScrollPosition(int virtualRow);
    int ScrollPositionDataRow() const { return VirtualRowToDataRow(ScrollPosition()); }
    void setScrollPositionDataRow(int dataRow) { setScrollPosition(DataRowToVirtualRow(dataRow)); }
    void RefreshData(bool adjustRows);

    int ListCountDOD() const { return zDataRowCount; }
    // True while Reset rebuilds the rows; a Reset asked meanwhile is ignored.
    bool isResetting() const { return zResetting; }
    int ListIndexDOD();
    void setListIndexDOD(bool noScroll, int dataRow);
    int SelCountDOD();
    bool Selected(int dataRow) const;
    void setSelected(int dataRow, bool value);
    // The selected data rows in display order.
    QList<int> SelectedRows();
    void setSelectedRows(bool noScroll, const QList<int> &rows);
    void SelectAll();
    void setSelectedRange(int first, int second, bool value);

    int DataRowToVirtualRow(int d) const;
    int VirtualRowToDataRow(int r) const;
    int VisibleRowToVirtualRow(int v) const;
    int VirtualRowToVisibleRow(int r) const;
    int DataRowToVisibleRow(int d) const { return VirtualRowToVisibleRow(DataRowToVirtualRow(d)); }
    int VisibleRowToDataRow(int v) const { return VirtualRowToDataRow(VisibleRowToVirtualRow(v)); }
    bool DataRowIsVisible(int d) const { return DataRowToVisibleRow(d) >= 0; }
    bool VirtualRowIsVisible(int r) const { return VirtualRowToVisibleRow(r) >= 0; }
    int VisibleRowCount() const { return zVisibleRowCount; }

    // Cells of a data row on screen. Reading a row off screen is an error;
    // writing one is ignored.
    QString Cell(int dataRow, int column) const;
    void setCell(int dataRow, int column, const QString &text);
    QString List(int dataRow) const { return Cell(dataRow, 0); }
    void setList(int dataRow, const QString &text) { setCell(dataRow, 0, text); }
    void AssignToCells(int dataRow, int firstColumn, const QStringList &texts);
    QVariant CellTag(int dataRow, int column) const;
    void setCellTag(int dataRow, int column, const QVariant &tag);

    // The row count is set only by Reset: these refuse.
    [[deprecated("something that is supported by Data-On-Demand ListBox")]] void AddRow(const QString &text);
    [[deprecated("something that is supported by Data-On-Demand ListBox")]] void InsertRow(int row, const QString &text);
    [[deprecated("something that is supported by Data-On-Demand ListBox")]] void RemoveRow(int row);
    [[deprecated("something that is supported by Data-On-Demand ListBox")]] void AddFolder(const QString &text);
    [[deprecated("something that is supported by Data-On-Demand ListBox")]] void InsertFolder(int row, const QString &text);
    [[deprecated("something that is supported by Data-On-Demand ListBox")]] int LastIndex() const;
    void DeleteAllRows() { Reset(0, 0, false); }

    int CoordinatesToVisibleRow(int x, int y) const;
    int CoordinatesToVirtualRow(int x, int y) const { return VisibleRowToVirtualRow(CoordinatesToVisibleRow(x, y)); }
    int CoordinatesToDataRow(int x, int y) const { return VisibleRowToDataRow(CoordinatesToVisibleRow(x, y)); }
    int CoordinatesToHeader(int x, int y) const;
    int CoordinatesToColumn(int x, int y) const;
    bool HasFocus() const { return zHasFocus; }
    double Version() const { return 2.42; }

    // The columns' widths from a list layout's "<Colwidths" entries, in per
    // cent of the list's width ("25%"), a last "100%" taking the width the
    // others leave; without entries "10%,30%,30%,30%,100%". An entry that
    // is no per cent takes that default's entry for its column; a column
    // without an entry shares what is left with the last "100%". Columns
    // that would not fit beside each other are narrowed in proportion, so
    // that every column shows within the list (it has no horizontal scroll
    // bar) and the user can widen the one they read.
    void setLayoutColumnWidths(const QStringList &entries);

    // Column sort direction: 1 ascending, -1 descending, 0 none.
    int ColumnSortDirection(int column) const;
    void setColumnSortDirection(int column, int direction);
    int SortedColumn() const { return m_sortedColumn; }
    void setSortedColumn(int column);
    // Runs the sort by the sorted column (the owner may take it over).
    bool Sort();

    // The heading row's height: 18 pixels.
    static constexpr int kHeaderHeight = 18;

protected:
    // The rows come sorted from the database (SortColumn), not from the list.
    bool sortsByHeading() const override { return false; }
    // The tick count (1/60 second); tests give their own clock.
    virtual qint64 Ticks() const;
    // Whether the Command key (Control here) is held.
    bool pCommandKeyDown() const { return m_modifiers.testFlag(Qt::ControlModifier); }
    bool pShiftKeyDown() const { return m_modifiers.testFlag(Qt::ShiftModifier); }

    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    // The rows below the data, offered to the owner's background painting.
    void paintEvent(QPaintEvent *e) override;

private:
    // The rows on screen handed to an owner that paints them itself; false
    // when the list paints cell by cell.
    bool paintRowsAtOnce(QPaintEvent *e);
    void onCellBackgroundPaint(QPainter *g, int visibleRow, int column, bool *handled);
    void onCellTextPaint(QPainter *g, int visibleRow, int column, bool *handled);
    // Events of the table in the list's own coordinates.
    bool onMouseDown(int x, int y, bool contextual);
    void onMouseDrag(int x, int y);
    void pDoMouseUp(int x, int y);
    bool onKeyDown(const QString &key, int code);
    void onHeaderPressed(int column);
    bool pDoSortColumn(int column);

    void pCalculateVisibleRows();
    void pAdjustRows();
    void pAdjustScrollbar();
    int pLastScrollPosition() const;
    void pResetDataArrays(bool on);
    void pUpdateSelectedProperties();
    void pDisableChangeEvent(bool hold);
    bool pChangeEventDisabled() const { return zDisableChangeEventCount > 0; }
    void pDisableDataRefresh(bool hold);
    void pDoChange();
    void raiseChange();
    void showFrameworkSelection(int visibleRow, bool value);
    void clearFrameworkSelection();
    QPoint toControl(const QPoint &viewportPoint) const;
    // Keeps the focus flag and tells the owner.
    void focusChanged(bool in);

    Owner *m_owner = nullptr;
    Qt::KeyboardModifiers m_modifiers;
    int m_sortedColumn = -1;
    std::vector<int> m_sortDirections;

    int zDataRowCount = 0;
    int zFirstVirtualRow = 0;
    int zVisibleRowCount = 0;
    int zAllVisibleRowCount = 0;
    // The rows that fit whole: with a part row counted at the bottom, one
    // less than the rows that fit.
    int zWholeVisibleRowCount = 0;
    int zLastHeight = 0;
    QPointer<QScrollBar> zMyScrollBar;
    std::vector<bool> zSelectionArray;
    int zSelCount = 0;
    int zTopSelectedDataRow = -1;
    int zBottomSelectedDataRow = -1;
    int zLastSelectedDataRow = -1;
    int zSelectionAnchorDataRow = -1;
    bool zUpdateSelectedProperties = false;
    int zThisClickedVisibleRow = -1;
    int zDisableChangeEventCount = 0;
    int zRefreshingDataCount = 0;
    bool zAdjustingRows = false;
    bool zResetting = false;
    bool zSorting = false;
    bool zRequestDataDescending = false;
    bool zUseInternalSorting = false;
    std::vector<int> zVirtual2DataRowArray;
    std::vector<int> zData2VirtualRowArray;
    bool zHasFocus = false;
    bool zUserHandlingMouseEvents = false;
    bool zHandleMouseEvents = false;
    bool zSelectDuringMouseEvent = false;
    bool zExpectingMouseUp = false;
    qint64 zLastMouseUpTicks = 0;
    int zLastMouseUpX = 0;
    int zLastMouseUpY = 0;
    int zLastMouseUpDataRow = -1;
};

// Registers the class under its kind name, so the window's ListBox1 is made
// as it. Safe to call more than once.
void installDataOnDemandList();

} // namespace mainwin
