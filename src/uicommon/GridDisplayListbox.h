#pragma once
// A list box turned into a grid of equal cells addressed by one index, row
// by row. The owner paints each cell (CellPaint) and may give each a help
// tag; the control keeps a selected and a hovered cell and reports clicks,
// double-clicks, hover and selection changes with the cell index.
//
// How many rows and columns the cells take follows from the control's size
// and the cell size, computed by arrange() (a plain function).
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QAbstractScrollArea>

class GridDisplayListbox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit GridDisplayListbox(QWidget *parent = nullptr);

    // ---- Plain computations ----
    static int cellIndex(int column, int row, int columns) { return column + row * columns; }
    static int cellColumn(int index, int columns);
    static int cellRow(int index, int columns);

    struct Arrangement {
        int maxRowCount = -1;
        int maxColumnCount = -1;
        int columnCount = 0;   // after the rows are loaded
        int rowCount = 0;
        bool scrollbarNeeded = false;
        QList<int> columnWidths; // one entry more than the columns first set
        QString columnWidthsText() const;
    };
    // The arrangement of n cells of cellW by cellH in a W by H control, with
    // the list's horizontal and vertical scroll bars on or off. A control
    // lower (or, with the vertical scroll bar, narrower) than one cell is
    // treated as holding one row (column).
    static Arrangement arrange(int W, int H, int cellW, int cellH, int n, bool hScroll, bool vScroll);

    // ---- Properties ----
    QColor BackgroundColour{255, 255, 255};
    int CellHeight = 28;
    int CellWidth = 28;
    bool RequiresSelection = true;
    bool ScrollBarHorizontal = false;
    bool ScrollBarVertical = false;
    // Raised by an owner just before it sets selectedCell from code; cleared
    // by the setter after SelectionChanged.
    bool setting = false;

    int itemCount() const { return mitemCount; }
    void setItemCount(int n);
    int selectedCell() const { return mselectedCell; }
    void setSelectedCell(int index);
    int hovering() const { return m_hovering; }
    bool scrollbarVisible() const { return m_scrollbarVisible; }
    int maxColumnCount() const { return m_arr.maxColumnCount; }
    int maxRowCount() const { return m_arr.maxRowCount; }
    // The list's current columns and rows, and its column widths as text
    // ("108,108,108,108").
    int columnCount() const { return m_columnCount; }
    int rowCount() const { return m_rowCount; }
    QString columnWidths() const { return m_arr.columnWidthsText(); }

    // Help tag of a cell; set only for a cell inside the rows and columns.
    void setCellHelpTag(int index, const QString &text);
    QString cellHelpTag(int index) const;

    // Redraws one cell (any index is accepted).
    void RefreshCell(int index);
    void RecalculateRowsAndColumns();
    void ReloadItems();
    // RecalculateRowsAndColumns, then ReloadItems.
    void Resize();

    // Opening: row height, arrangement, Open for the owner, help tags. Runs
    // once, at the first show or when called.
    void open();

    // Hit test in control coordinates (scrolling taken into account): the
    // row and column under a point, each -1 outside the rows or columns.
    int rowAt(int y) const;
    int columnAt(int x) const;
    // The cell's rectangle in control coordinates.
    QRect cellRect(int row, int column) const;

Q_SIGNALS:
    void CellClick(int index, int x, int y);
    void CellDoubleClick(int index);
    // Set *tag to the cell's help tag.
    void CellHelpTag(int index, QString *tag);
    void CellHoverChanged(int index);
    // g's origin is the cell's top-left corner and it is clipped to the cell.
    void CellPaint(QPainter *g, int index);
    void MouseExit();
    void Open();
    void ScrollbarVisibilityChanged(bool visible);
    void SelectionChanged(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void clickAt(const QPoint &p);
    bool cellValid(int index) const; // row and column both >= 0
    bool columnMatches(int column) const;
    int columnLeft(int column) const;
    void updateScrollBars();

    Arrangement m_arr;
    int mitemCount = 0;
    int mselectedCell = -1;
    int m_hovering = -1;
    bool m_scrollbarVisible = false;
    int m_columnCount = 0;
    int m_rowCount = 0;
    int m_rowHeight = 28;
    bool m_opened = false;
    QHash<quint64, QString> m_helpTags;
};
