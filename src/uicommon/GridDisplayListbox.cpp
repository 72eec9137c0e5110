/*
 * Lays numbered items out in a scrolling grid of equal cells and lets the owner paint each one
 * through a signal. RecalculateRowsAndColumns works out the arrangement and ReloadItems then
 * applies it, so they run in that order; painting, hit testing and help tags rely on the resulting
 * m_columnCount and m_rowCount. Indices run along the rows, left to right and then down, and -1
 * stands for no cell. Mouse events are mapped through rowAt and columnAt to an index, which
 * updates the selection or hover state and raises the matching signal.
 */
#include "uicommon/GridDisplayListbox.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <cmath>

namespace {
// Packs a cell into one hash key, row in the upper 32 bits and column in the lower. The quint32
// casts keep a negative column from spreading its sign bits into the row half.
quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}
// Rounds up, so 10 items at 4 a row need 3 rows; a zero divisor gives 0.
int ceilDiv(int a, int b)
{
    return b == 0 ? 0 : int(std::ceil(double(a) / double(b)));
}
} // namespace

// The remainder keeps the sign of the index, so -1 in 4 columns gives column -1, which cellValid
// rejects.
int GridDisplayListbox::cellColumn(int index, int columns)
{
    return columns == 0 ? index : index % columns;
}

// Index 7 in 3 columns is in column 1, and (7 - 1) / 3 gives row 2.
int GridDisplayListbox::cellRow(int index, int columns)
{
    if (columns == 0)
        return 0;
    const int column = cellColumn(index, columns);
    return int(double(index - column) / double(columns));
}

QString GridDisplayListbox::Arrangement::columnWidthsText() const
{
    QStringList parts;
    for (int w : columnWidths)
        parts << QString::number(w);
    return parts.join(QLatin1Char(','));
}

// Works from its arguments alone. With vScroll, a 200 x 100 area, 60 x 30 cells and 10 items, 3
// columns and 3 rows fit; the items need 4 rows, so scrollbarNeeded is set and rowCount is 4. With
// 2 items it stays false, and the grid keeps all 3 columns that fit instead of shrinking to 2.
GridDisplayListbox::Arrangement GridDisplayListbox::arrange(int W, int H, int cellW, int cellH, int n, bool hScroll,
                                                            bool vScroll)
{
    Arrangement a;
    cellW = qMax(1, cellW);
    cellH = qMax(1, cellH);
    // A control lower than one cell still holds one row.
    a.maxRowCount = qMax(1, H / cellH);
    int columns = 0;
    if (!vScroll) {
        // A partly visible column counts as available.
        a.maxColumnCount = ceilDiv(W, cellW);
        columns = (a.maxColumnCount < n && !hScroll) ? a.maxColumnCount : n;
        a.scrollbarNeeded = ceilDiv(n, a.maxRowCount) >= a.maxColumnCount;
    } else {
        a.maxColumnCount = qMax(1, W / cellW);
        columns = a.maxColumnCount < n ? a.maxColumnCount : n;
        a.scrollbarNeeded = ceilDiv(n, a.maxColumnCount) >= a.maxRowCount;
        if (!a.scrollbarNeeded)
            columns = a.maxColumnCount;
    }
    // Adds one width more than there are columns; RecalculateRowsAndColumns subtracts it again
    // when it takes the column count from this list.
    for (int c = 0; c <= columns; ++c)
        a.columnWidths << cellW;
    // Loading the rows.
    a.columnCount = columns;
    a.rowCount = 0;
    if (n > 0) {
        if (!vScroll) {
            // Without vertical scrolling the rows that fit are fixed and the columns follow from
            // them: 10 items in 3 rows need 4 columns, leaving 2 cells without an item.
            a.columnCount = ceilDiv(n, a.maxRowCount);
            a.rowCount = a.maxRowCount;
        } else {
            a.rowCount = ceilDiv(n, qMax(1, columns));
        }
    }
    return a;
}

GridDisplayListbox::GridDisplayListbox(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// ReloadItems clears the help tags, and open() asks for them just once, so after a later change of
// the count the owner supplies them again through setCellHelpTag.
void GridDisplayListbox::setItemCount(int n)
{
    mitemCount = n;
    RecalculateRowsAndColumns();
    ReloadItems();
}

// Raises SelectionChanged even when the index is the one already selected; -1 clears the
// selection.
void GridDisplayListbox::setSelectedCell(int index)
{
    mselectedCell = index;
    RefreshCell(index);
    Q_EMIT SelectionChanged(index);
    setting = false;
}

void GridDisplayListbox::RecalculateRowsAndColumns()
{
    const Arrangement a =
        arrange(width(), height(), CellWidth, CellHeight, mitemCount, ScrollBarHorizontal, ScrollBarVertical);
    // The arrangement is stored before ScrollbarVisibilityChanged is raised, so a slot sees the
    // new columns and row height.
    m_arr = a;
    m_rowHeight = qMax(1, CellHeight);
    // The columns as first set; loading the rows sets them again.
    m_columnCount = a.columnWidths.size() - 1;
    if (a.scrollbarNeeded != m_scrollbarVisible) {
        m_scrollbarVisible = a.scrollbarNeeded;
        Q_EMIT ScrollbarVisibilityChanged(m_scrollbarVisible);
    }
    setHorizontalScrollBarPolicy(ScrollBarHorizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(ScrollBarVertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void GridDisplayListbox::ReloadItems()
{
    // Deleting the rows drops their help tags.
    m_helpTags.clear();
    // With no items the row count stays 0, which makes rowAt and columnAt answer -1 and leaves
    // just the base colour to paint.
    m_rowCount = 0;
    if (mitemCount > 0) {
        m_columnCount = m_arr.columnCount;
        m_rowCount = m_arr.rowCount;
    }
    updateScrollBars();
    viewport()->update();
}

void GridDisplayListbox::Resize()
{
    RecalculateRowsAndColumns();
    ReloadItems();
}

void GridDisplayListbox::open()
{
    if (m_opened)
        return;
    // Set before any signal goes out, so a slot that leads back here returns at once.
    m_opened = true;
    Resize();
    // Raised ahead of the tag loop, so items the owner sets in its slot are counted when the tags
    // are asked for.
    Q_EMIT Open();
    for (int i = 0; i < mitemCount; ++i) {
        const int col = cellColumn(i, m_columnCount), row = cellRow(i, m_columnCount);
        if (row < 0 || row > m_rowCount - 1 || col < 0 || col > m_columnCount)
            continue;
        QString tag;
        Q_EMIT CellHelpTag(i, &tag);
        m_helpTags.insert(cellKey(row, col), tag);
    }
}

void GridDisplayListbox::setCellHelpTag(int index, const QString &text)
{
    const int col = cellColumn(index, m_columnCount), row = cellRow(index, m_columnCount);
    if (row < 0 || row > m_rowCount - 1 || col < 0 || col > m_columnCount)
        return;
    m_helpTags.insert(cellKey(row, col), text);
}

QString GridDisplayListbox::cellHelpTag(int index) const
{
    const int col = cellColumn(index, m_columnCount), row = cellRow(index, m_columnCount);
    return m_helpTags.value(cellKey(row, col));
}

// Rejects negative positions and does not test the upper end. For -1 in a single column the column
// is 0, but the row is -1, so both tests are needed.
bool GridDisplayListbox::cellValid(int index) const
{
    return cellRow(index, m_columnCount) >= 0 && cellColumn(index, m_columnCount) >= 0;
}

// The column must still have the current CellWidth. If CellWidth has changed since the last
// arrangement, cells are neither painted by the owner nor selectable until the next one.
bool GridDisplayListbox::columnMatches(int column) const
{
    return column >= 0 && column < m_arr.columnWidths.size() && m_arr.columnWidths.at(column) == CellWidth;
}

int GridDisplayListbox::columnLeft(int column) const
{
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += c < m_arr.columnWidths.size() ? m_arr.columnWidths.at(c) : CellWidth;
    return x;
}

QRect GridDisplayListbox::cellRect(int row, int column) const
{
    const int w = column >= 0 && column < m_arr.columnWidths.size() ? m_arr.columnWidths.at(column) : CellWidth;
    // Subtracting the scroll positions gives viewport coordinates: row 2 at a height of 30,
    // scrolled by 45, has its top at 15.
    return QRect(columnLeft(column) - horizontalScrollBar()->value(), row * m_rowHeight - verticalScrollBar()->value(),
                 w, m_rowHeight);
}

int GridDisplayListbox::rowAt(int y) const
{
    const int cy = y + verticalScrollBar()->value();
    if (cy < 0 || m_rowHeight <= 0)
        return -1;
    const int r = cy / m_rowHeight;
    return r < m_rowCount ? r : -1;
}

int GridDisplayListbox::columnAt(int x) const
{
    int cx = x + horizontalScrollBar()->value();
    if (cx < 0 || m_rowCount == 0)
        return -1;
    // Takes off one column width at a time: 130 with columns of 60 leaves 70, then 10, which lies
    // in column 2.
    for (int c = 0; c < m_columnCount; ++c) {
        const int w = c < m_arr.columnWidths.size() ? m_arr.columnWidths.at(c) : CellWidth;
        if (cx < w)
            return c;
        cx -= w;
    }
    return -1;
}

void GridDisplayListbox::RefreshCell(int index)
{
    // No cell selected (-1) has nothing on screen to repaint.
    if (!cellValid(index))
        return;
    const int col = cellColumn(index, m_columnCount), row = cellRow(index, m_columnCount);
    viewport()->update(cellRect(row, col));
}

void GridDisplayListbox::updateScrollBars()
{
    const int contentW = columnLeft(m_columnCount);
    const int contentH = m_rowCount * m_rowHeight;
    // The viewport's size follows from the control's own size (the viewport
    // widget is laid out only once the control is shown).
    QSize vp = maximumViewportSize();
    // Room for the horizontal bar is taken off first, so the vertical test below works with the
    // height that is left.
    if (ScrollBarHorizontal && contentW > vp.width())
        vp.setHeight(vp.height() - horizontalScrollBar()->sizeHint().height());
    if (ScrollBarVertical && contentH > vp.height())
        vp.setWidth(vp.width() - verticalScrollBar()->sizeHint().width());
    // QAbstractScrollArea does not know the content size, so the ranges are set here: content 240
    // wide in a viewport of 200 scrolls from 0 to 40.
    horizontalScrollBar()->setRange(0, qMax(0, contentW - vp.width()));
    horizontalScrollBar()->setPageStep(qMax(1, vp.width()));
    horizontalScrollBar()->setSingleStep(qMax(1, CellWidth / 4));
    verticalScrollBar()->setRange(0, qMax(0, contentH - vp.height()));
    verticalScrollBar()->setPageStep(qMax(1, vp.height()));
    verticalScrollBar()->setSingleStep(qMax(1, m_rowHeight / 4));
}

void GridDisplayListbox::paintEvent(QPaintEvent *e)
{
    QPainter g(viewport());
    g.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    for (int row = 0; row < m_rowCount; ++row) {
        for (int col = 0; col < m_columnCount; ++col) {
            const QRect r = cellRect(row, col);
            if (!r.intersects(e->rect()))
                continue;
            // The owner draws with (0, 0) at the cell's corner and clipped to the cell; save and
            // restore keep its pen, clip and offset from reaching the next cell.
            g.save();
            g.setClipRect(r);
            g.translate(r.topLeft());
            g.fillRect(QRect(0, 0, r.width(), r.height()), BackgroundColour);
            g.setPen(QColor(0, 0, 0));
            const int index = cellIndex(col, row, m_columnCount);
            // Cells after the last item get the background but no CellPaint.
            if (index < mitemCount && columnMatches(col))
                Q_EMIT CellPaint(&g, index);
            g.restore();
        }
    }
}

void GridDisplayListbox::clickAt(const QPoint &p)
{
    const int row = rowAt(p.y()), col = columnAt(p.x());
    if (row < 0 || col < 0)
        return; // not on a cell of the list
    const int index = cellIndex(col, row, m_columnCount);
    const int old = mselectedCell;
    if (index < mitemCount && columnMatches(col)) {
        mselectedCell = -1;
        if (cellValid(old))
            RefreshCell(old);
        setSelectedCell(index);
        RefreshCell(index);
    } else if (!RequiresSelection) {
        if (cellValid(old))
            RefreshCell(old);
        setSelectedCell(-1);
    }
    const QRect r = cellRect(row, col);
    // Reports the selection as it now stands, so with RequiresSelection a click on a cell without
    // an item carries the earlier index. The position is relative to the clicked cell: (130, 50)
    // in unscrolled 60 x 30 cells becomes (10, 20).
    Q_EMIT CellClick(mselectedCell, p.x() - r.x(), p.y() - r.y());
}

void GridDisplayListbox::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        clickAt(e->position().toPoint());
}

void GridDisplayListbox::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Qt sends a normal press before the double click, so SelectionChanged and CellClick can be
    // raised twice before CellDoubleClick.
    clickAt(e->position().toPoint());
    Q_EMIT CellDoubleClick(mselectedCell);
}

void GridDisplayListbox::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    const int old = m_hovering;
    const int row = rowAt(p.y()), col = columnAt(p.x());
    m_hovering = col + row * m_columnCount;
    if (row >= 0 && col >= 0)
        RefreshCell(m_hovering);
    if (cellValid(old))
        RefreshCell(old);
    // Raised when the index changes, not on each move within a cell.
    if (m_hovering != old)
        Q_EMIT CellHoverChanged(m_hovering);
}

void GridDisplayListbox::leaveEvent(QEvent *)
{
    const int old = m_hovering;
    m_hovering = -1;
    if (cellValid(old))
        RefreshCell(old);
    Q_EMIT CellHoverChanged(-1);
    Q_EMIT MouseExit();
}

bool GridDisplayListbox::viewportEvent(QEvent *e)
{
    // The viewport is a separate child widget, so its Leave event comes through here and is handed
    // to leaveEvent to clear the hover.
    if (e->type() == QEvent::Leave) {
        leaveEvent(e);
        return true;
    }
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const int row = rowAt(he->pos().y()), col = columnAt(he->pos().x());
        const QString tag = row >= 0 && col >= 0 ? m_helpTags.value(cellKey(row, col)) : QString();
        if (tag.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), tag, viewport(), cellRect(row, col));
        // The cell's rectangle passed with the tag makes Qt hide the tip once the pointer leaves
        // that cell.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void GridDisplayListbox::showEvent(QShowEvent *e)
{
    QAbstractScrollArea::showEvent(e);
    open();
}

void GridDisplayListbox::resizeEvent(QResizeEvent *e)
{
    // A new size takes effect at the next arrangement; the scroll range
    // follows the viewport at once.
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void GridDisplayListbox::scrollContentsBy(int, int)
{
    // cellRect reads the scroll positions at each paint, so a full repaint is enough and no pixels
    // need shifting.
    viewport()->update();
}
