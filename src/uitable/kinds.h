#pragma once
// The toolkit's plain control kinds as the window layouts use them: label,
// text field, text area, rectangles, list box, pop-up menu, pop-up arrow,
// check box, scroll bar, page panel, segmented control, separator and an
// embedded container, plus the non-visual timer, sockets and serial port.
//
// Each kind keeps the design property names of the layouts as Qt properties
// (so a layout record can set them by name) and raises its events as Qt
// signals named after the event. The program's own drawn controls
// (ButtonBox, Canvas, popmenu, ...) live in uicommon.
#include <functional>
#include <optional>
#include <vector>
#include <QCheckBox>
#include <QRadioButton>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QScrollBar>
#include <QSerialPort>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include "state/wiring.h"
#include "uicommon/Canvas.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace kinds {

// Text style shared by the label and text kinds: font name ("System",
// "Arial", "Helvetica", ...), size (0 = the toolkit's default), bold, italic,
// underline.
struct TextStyle {
    QString font = QStringLiteral("System");
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QFont toFont() const;
    // Sets the member of that design name ("TextFont", "TextSize", "Bold",
    // "Italic", "Underline"); false for any other name.
    bool set(const QString &name, const QVariant &value);
};

// The text-style design properties of the kinds that show text. The layouts
// set them by name through the one design-property applier
// (mainwin::applyDesignProperty, which calls setTextStyleProperty); code sets
// them through the setters. Each change is shown by applyTextStyle(), which
// by default gives the widget the style's font.
class TextStyled {
public:
    explicit TextStyled(QWidget *self) : m_self(self) {}
    virtual ~TextStyled() = default;

    const TextStyle &textStyle() const { return m_style; }
    QString textFont() const { return m_style.font; }
    void setTextFont(const QString &f) { m_style.font = f; applyTextStyle(); }
    double textSize() const { return m_style.size; }
    void setTextSize(double s) { m_style.size = s; applyTextStyle(); }
    bool bold() const { return m_style.bold; }
    void setBold(bool b) { m_style.bold = b; applyTextStyle(); }
    bool italic() const { return m_style.italic; }
    void setItalic(bool b) { m_style.italic = b; applyTextStyle(); }
    bool underline() const { return m_style.underline; }
    void setUnderline(bool b) { m_style.underline = b; applyTextStyle(); }
    // One of the group by its design name; false for any other name.
    bool setTextStyleProperty(const QString &name, const QVariant &value);

    // While one is alive, the style changes of the text kinds are held and
    // each changed control is restyled once, when the last one ends: a
    // layout record sets a control's design properties one by one (face,
    // size, bold, colours, alignment), and each restyle would resolve the
    // font and the palette again.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };

protected:
    virtual void applyTextStyle();
    // True when a Batch holds the restyle (the control is noted, and its
    // applyTextStyle() runs at the batch's end): the caller then leaves it.
    bool restyleHeld();
    TextStyle m_style;

private:
    QWidget *m_self;
    bool m_held = false;
};

// The horizontal alignment of a layout's alignment code: 2 centre, 3 right,
// any other (0 default, 1 left) left.
Qt::Alignment horizontalAlignment(int code);

// ---- Label --------------------------------------------------------------
class Label : public QLabel, public TextStyled {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QColor TextColor READ textColor WRITE setTextColor)
    Q_PROPERTY(int TextAlign READ textAlignCode WRITE setTextAlignCode)
    Q_PROPERTY(bool Multiline READ multiline WRITE setMultiline)
    Q_PROPERTY(bool Selectable READ selectable WRITE setSelectable)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(bool HasBackColor READ hasBackColor WRITE setHasBackColor)
public:
    explicit Label(QWidget *parent = nullptr);

    // The text reads back as set; on screen a CR (or CR LF) breaks the line.
    // (Text set through QLabel itself reads back as QLabel holds it.)
    QString text() const { return QLabel::text() == m_shown ? m_text : QLabel::text(); }
    void setText(const QString &t);
    // The text reads back as set; the screen shows the given lines in
    // columns side by side, each from the top (a text with more lines than
    // the label has height for), its letters scale times their size.
    void setTextInColumns(const QString &t, const QList<QStringList> &columns, double scale = 1.0);
    // The rich text those columns are drawn from.
    static QString columnsText(const QList<QStringList> &columns, const QFont &font, double scale);
    void clear() { setText(QString()); }

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &c);
    // 0 default (left), 1 left, 2 centre, 3 right.
    int textAlignCode() const { return m_align; }
    void setTextAlignCode(int code);
    bool multiline() const { return wordWrap(); }
    void setMultiline(bool m);
    bool selectable() const;
    void setSelectable(bool s);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool t);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &c);
    bool hasBackColor() const { return m_hasBackColor; }
    void setHasBackColor(bool b);

Q_SIGNALS:
    void MouseDown(int x, int y, bool *accept);
    void MouseUp(int x, int y);
    void MouseEnter();
    void MouseExit();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool event(QEvent *e) override;

public:
    // True when a one-line caption is longer than its box holds even drawn
    // smaller: it is shown shortened, with the whole caption as its tip.
    bool captionCut() const;

private:
    QRect captionRoom() const;
    double fitScale(int room);
    void applyTextStyle() override { restyle(); }
    void restyle();
    // A caption changed while the label is shown is compared, once the work
    // that changed it is through, with the caption it had before: the label
    // is repainted only when they differ, so a caption set and put back
    // within one turn of the event loop paints nothing.
    void showChangedCaption();
    QString m_before;
    bool m_changeWaits = false;
    // The caption's fitting scales last worked out, for their font, text
    // and room: a few, as a status line changes between its words.
    struct Fit {
        QFont font;
        QString text;
        int room = 0;
        double scale = 1.0;
    };
    std::vector<Fit> m_fits;
    QColor m_textColor{0, 0, 0};
    QColor m_backColor{255, 255, 255};
    bool m_hasBackColor = false;
    bool m_transparent = true;
    int m_align = 0;
    bool m_tracking = false;
    QString m_text;
    QString m_shown;
};

// ---- Text field -----------------------------------------------------------
class TextField : public QLineEdit, public TextStyled {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QColor TextColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(bool Border READ border WRITE setBorder)
    Q_PROPERTY(int Alignment READ alignmentCode WRITE setAlignmentCode)
    Q_PROPERTY(int LimitText READ limitText WRITE setLimitText)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool Password READ password WRITE setPassword)
    Q_PROPERTY(QString CueText READ placeholderText WRITE setPlaceholderText)
    Q_PROPERTY(QString Mask READ inputMask WRITE setInputMask)
    Q_PROPERTY(bool UseFocusRing READ useFocusRing WRITE setUseFocusRing)
public:
    explicit TextField(QWidget *parent = nullptr);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &c);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &c);
    bool border() const { return hasFrame(); }
    void setBorder(bool b) { setFrame(b); }
    // 0 default (left), 1 left, 2 centre, 3 right.
    int alignmentCode() const { return m_align; }
    void setAlignmentCode(int code);
    // 0: no limit.
    int limitText() const { return m_limit; }
    void setLimitText(int n);
    bool password() const { return echoMode() == QLineEdit::Password; }
    void setPassword(bool p) { setEchoMode(p ? QLineEdit::Password : QLineEdit::Normal); }
    bool useFocusRing() const { return m_focusRing; }
    void setUseFocusRing(bool b);
    // The text shown, as QLineEdit::setText sets it. In a field that keeps
    // its look (below) and has not the focus, a text set and put back within
    // one turn of the event loop repaints nothing.
    void setText(const QString &text);
    // Whether a text set and put back within one turn repaints the field
    // (the default) or not: for a field whose look follows from its text
    // and nothing a handler of its text changes sets.
    void setKeepsLookForTextPutBack(bool keeps) { m_keepsLook = keeps; }

Q_SIGNALS:
    void GotFocus();
    void LostFocus();
    void TextChange();
    // A typed key (uicommon::keyString form); set *handled to keep it out.
    void KeyDown(const QString &key, bool *handled);
    void MouseDown(int x, int y, bool *handled);
    void MouseUp(int x, int y);

protected:
    // Tab reaches KeyDown before it moves the focus; a handler that keeps
    // it keeps the focus where it is.
    bool event(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void applyTextStyle() override { restyle(); }
    void restyle();
    // What the field's pixels follow from of what setText changes: the text
    // shown, the cursor's place and the selection.
    struct TextLook {
        QString shown;
        int cursor = 0;
        int selectionStart = -1;
        qsizetype selected = 0;
        bool operator==(const TextLook &) const = default;
    };
    TextLook textLook() const;
    // A text set while the field is shown is compared, once the work that
    // set it is through, with the look it had before: the field is
    // repainted only when they differ.
    void showChangedText();
    QColor m_textColor{0, 0, 0};
    QColor m_backColor{255, 255, 255};
    int m_align = 0;
    int m_limit = 0;
    bool m_focusRing = true;
    bool m_keepsLook = false;
    bool m_textChangeWaits = false;
    TextLook m_lookBefore;
};

// ---- Text area ------------------------------------------------------------
class TextArea : public QTextEdit, public TextStyled {
    Q_OBJECT
    Q_PROPERTY(QString Text READ toPlainText WRITE setPlainText)
    Q_PROPERTY(QColor TextColor READ textColor WRITE setTextColorProp)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(bool Border READ border WRITE setBorder)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool Styled READ isStyled WRITE setStyled)
    Q_PROPERTY(bool ScrollbarVertical READ scrollbarVertical WRITE setScrollbarVertical)
    Q_PROPERTY(bool AcceptTabs READ acceptTabs WRITE setAcceptTabs)
public:
    explicit TextArea(QWidget *parent = nullptr);

    QColor textColor() const { return m_textColor; }
    void setTextColorProp(const QColor &c);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &c);
    bool border() const { return frameShape() != QFrame::NoFrame; }
    void setBorder(bool b) { setFrameShape(b ? QFrame::StyledPanel : QFrame::NoFrame); }
    bool isStyled() const { return acceptRichText(); }
    void setStyled(bool s) { setAcceptRichText(s); }
    bool scrollbarVertical() const { return verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff; }
    void setScrollbarVertical(bool b)
    {
        setVerticalScrollBarPolicy(b ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    // Whether Tab types a tab character (the default) or moves the focus on.
    bool acceptTabs() const { return !tabChangesFocus(); }
    void setAcceptTabs(bool b) { setTabChangesFocus(!b); }

Q_SIGNALS:
    void GotFocus();
    void LostFocus();
    void TextChange();
    void KeyDown(const QString &key, bool *handled);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void applyTextStyle() override { restyle(); }
    void restyle();
    QColor m_textColor{0, 0, 0};
    QColor m_backColor{255, 255, 255};
};

// ---- Rectangles -----------------------------------------------------------
// A filled rectangle with a border; the border's top and left edges take
// TopLeftColor, the bottom and right edges BottomRightColor (both the
// BorderColor unless set apart).
class Rectangle : public Canvas {
    Q_OBJECT
    Q_PROPERTY(QColor FillColor MEMBER FillColor)
    Q_PROPERTY(QColor BorderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor TopLeftColor MEMBER TopLeftColor)
    Q_PROPERTY(QColor BottomRightColor MEMBER BottomRightColor)
    Q_PROPERTY(int BorderWidth MEMBER BorderWidth)
public:
    explicit Rectangle(QWidget *parent = nullptr);

    QColor FillColor{255, 255, 255};
    QColor TopLeftColor{0, 0, 0};
    QColor BottomRightColor{0, 0, 0};
    int BorderWidth = 1;
    QColor borderColor() const { return TopLeftColor; }
    void setBorderColor(const QColor &c)
    {
        TopLeftColor = c;
        BottomRightColor = c;
    }

protected:
    void paintEvent(QPaintEvent *e) override;
};

class RoundRectangle : public Rectangle {
    Q_OBJECT
    Q_PROPERTY(int OvalWidth MEMBER OvalWidth)
    Q_PROPERTY(int OvalHeight MEMBER OvalHeight)
public:
    explicit RoundRectangle(QWidget *parent = nullptr);
    int OvalWidth = 10;
    int OvalHeight = 10;

protected:
    void paintEvent(QPaintEvent *e) override;
};

// ---- Pop-up arrow -----------------------------------------------------------
// A small triangle pointing in Facing (0 right, 1 left, 2 up, 3 down);
// raises the canvas events.
class PopupArrow : public Canvas {
    Q_OBJECT
    Q_PROPERTY(int Facing MEMBER Facing)
    Q_PROPERTY(QColor ArrowColor MEMBER ArrowColor)
public:
    explicit PopupArrow(QWidget *parent = nullptr);
    int Facing = 3;
    QColor ArrowColor{0, 0, 0};

protected:
    void paintEvent(QPaintEvent *e) override;
};

// ---- Page panel -----------------------------------------------------------
// Pages are plain child widgets; controls placed on page n (counted from 1
// in the layouts) are children of page(n - 1). Value is the page shown;
// setting it raises Change, also when it is set to the page already shown.
class PagePanel : public QStackedWidget {
    Q_OBJECT
    Q_PROPERTY(int PanelCount READ panelCount WRITE setPanelCount)
    Q_PROPERTY(int Value READ value WRITE setValue)
public:
    explicit PagePanel(QWidget *parent = nullptr);

    int panelCount() const { return count(); }
    // Adds or removes pages at the end until there are n.
    void setPanelCount(int n);
    int value() const { return currentIndex(); }
    // Out of range is ignored.
    void setValue(int v);
    QWidget *page(int v) const { return widget(v); }

Q_SIGNALS:
    // Raised by setValue before the page is shown (a window that makes a
    // page's controls on first need makes them here), then Change after.
    void Showing(int value);
    void Change();

protected:
    void resizeEvent(QResizeEvent *e) override;
};

// ---- List box ---------------------------------------------------------------
class Listbox : public QTableWidget, public TextStyled {
    Q_OBJECT
    Q_PROPERTY(int ColumnCount READ columnCount WRITE setColumnCount)
    Q_PROPERTY(bool HasHeading READ hasHeading WRITE setHasHeading)
    Q_PROPERTY(QString InitialValue READ initialValue WRITE setInitialValue)
    Q_PROPERTY(QString ColumnWidths READ columnWidths WRITE setColumnWidths)
    Q_PROPERTY(int DefaultRowHeight READ defaultRowHeight WRITE setDefaultRowHeight)
    Q_PROPERTY(int ListIndex READ listIndex WRITE setListIndex)
public:
    explicit Listbox(QWidget *parent = nullptr);

    bool hasHeading() const;
    void setHasHeading(bool b);
    // Rows separated by line ends, cells by tabs; the first row is the
    // heading when HasHeading is on.
    QString initialValue() const { return m_initial; }
    void setInitialValue(const QString &v);
    // Comma-separated widths in pixels or percent ("40, 60%", "*" = rest).
    QString columnWidths() const { return m_widths; }
    void setColumnWidths(const QString &w);
    // Widens a column (never narrows it) so that a cell holding `widest`
    // shows whole in the list's font, with the margins the cells keep.
    void widenColumnFor(int column, const QString &widest);
    int defaultRowHeight() const;
    void setDefaultRowHeight(int h);
    // Sets the rows' height near the one they have so that the list's height
    // holds whole rows (never below what its font's text needs), so that no
    // row shows cut at the bottom of a list that scrolls by whole rows.
    void fitWholeRows();
    int listIndex() const { return currentRow(); }
    void setListIndex(int row);
    int ListCount() const { return rowCount(); }

    // Appends a row with the cells' texts (the first cell when one).
    void AddRow(const QStringList &cells);
    void AddRow(const QString &first) { AddRow(QStringList{first}); }
    void DeleteAllRows();
    // The cells of rows (a row's cells past its list's end are empty) and
    // each row's tag (a row past the tags' end has none).
    struct RowBlock {
        QList<QStringList> cells;
        QList<QVariant> tags;
    };
    // Replaces every row at once: one row per rows.cells, of the given
    // columns. For long lists: the view is told of the new cells once, not
    // per cell.
    void SetRows(int columns, const RowBlock &rows);
    // The cells of the rows from to to - 1 (fewer when the source has fewer)
    // and each row's tag (none: no tag).
    using RowSource = std::function<RowBlock(int from, int to)>;
    // Replaces every row at once, as SetRows, but makes a row's cells only
    // when the row is first shown or read (Cell, RowTag, a sort, a change of
    // the rows): the source is asked for the rows in view a few at a time.
    // For a long list whose rows cost a read: a look-up reads and lays out
    // what the user sees, not every row. A row the source no longer has
    // stays empty. A list on top with nothing chosen that shows these rows
    // already (as many, each row made so far the same) keeps them and is
    // not repainted.
    void SetRowsOnDemand(int count, int columns, RowSource source);
    QString Cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    // Per-row tag.
    QVariant RowTag(int row) const;
    void setRowTag(int row, const QVariant &tag);
    // The tag of a row that closes the list (a note under its rows, such as
    // one saying rows were left out): a heading's sort leaves it last.
    static QVariant footTag();
    // Whether each cell is drawn once and copied from its picture after:
    // for a list whose owner's cell drawing (CellBackgroundPaint,
    // CellTextPaint) follows from the cell's row, column and text, the
    // row's tag and selection, the cell's size and the list's font, palette
    // and state alone. A list repainted with the rows it showed before
    // (emptied after each booking, filled again at the next look-up) then
    // copies its cells rather than drawing their glyphs again, and a view
    // painted whole in a look it had before is copied whole. Off unless
    // set.
    bool cellPicturesKept() const { return m_cellPictures; }
    void setCellPicturesKept(bool kept)
    {
        m_cellPictures = kept;
        if (!kept)
            m_viewPictures.clear();
        viewport()->update();
    }
    // Ends the edit of the cell being edited as Return would: its text goes
    // into the cell (raising the cell's change) and the editor closes.
    // False when no cell was being edited.
    bool commitOpenEdit();

Q_SIGNALS:
    void Change();
    void DoubleClick();
    // A key pressed in the list (uicommon::keyString form); set *handled to
    // keep it from the list (Tab included, before it moves the focus).
    void KeyDown(const QString &key, bool *handled);
    // A press on a heading. Set *handled to keep the list from sorting by
    // that column.
    void HeaderPressed(int column, bool *handled);
    // Each cell as it is drawn; g is the cell's, origin at its top left and
    // clipped to it. Set *handled when the owner drew the background (the
    // list then adds no background or selection of its own) or the text.
    // An owner that only sets g's pen colour in CellTextPaint and leaves
    // *handled false has the list draw the text in that colour.
    void CellBackgroundPaint(QPainter *g, int row, int column, bool *handled);
    void CellTextPaint(QPainter *g, int row, int column, bool *handled);

protected:
    // A press on a heading sorts the rows by that column (each press turns
    // the order), unless the list keeps its rows in an order of its own.
    virtual bool sortsByHeading() const { return true; }
    // Keeps the cell whose editor opens, for commitOpenEdit.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void applyWidths();
    void headingPressed(int column);
    // The heading's arrow from the order the rows were sorted in (none
    // when they are in the order they were given).
    void showSortIndicator();
    // The rows given anew: they are no longer in a heading's order.
    void forgetSort();
    // Makes the rows from to to - 1 that the source has not handed over yet
    // (ahead: on to the ends of their blocks of rows); makeShown the rows in
    // view; makeAll makes every row and forgets the source, before the rows
    // are changed or sorted.
    void makeRows(int from, int to, bool ahead = true) const;
    void makeShown() const;
    void makeAll();
    void dropSource();
    // Whether the list shows the rows source gives already (count rows of
    // columns cells, each made row's texts and tag the same): the refill
    // then keeps them. Reads the made rows from source.
    bool keepsSameRows(int count, int columns, const RowSource &source) const;
    void layOutNow();
    // What the view's pixels follow from when its cells' pictures are kept:
    // its size and scroll, the places and sizes of the cells in view, their
    // texts and rows' tags, the list's font, palettes, style and state.
    struct ViewLook {
        QSize size;
        QList<int> places;
        QStringList texts;
        QVariantList tags;
        qint64 palette = 0, viewPalette = 0;
        QFont font;
        const QStyle *style = nullptr;
        int flags = 0;
        bool operator==(const ViewLook &o) const
        {
            return size == o.size && flags == o.flags && palette == o.palette && viewPalette == o.viewPalette &&
                   style == o.style && places == o.places && texts == o.texts && tags == o.tags && font == o.font;
        }
    };
    // What the scroll area's layout of its bars, view and corner follows
    // from and what it gave: its size, frame, margins, style and direction,
    // each bar's policy, range, size and style, and the places and shown
    // states of the bars, the view, the headings and the corner.
    struct BarsLayout {
        QList<int> numbers;
        QList<QRect> places;
        QList<const void *> objects;
        bool operator==(const BarsLayout &o) const
        {
            return numbers == o.numbers && places == o.places && objects == o.objects;
        }
    };
    BarsLayout barsLayout() const;
    // The bars' layout as a layout of them left it (none: not known).
    std::optional<BarsLayout> m_barsLaidOut;
    // False when the view cannot be drawn from a picture of it: a row chosen
    // or current, a cell being edited, the pointer over it, a widget in it, a
    // cell with a look of its own (a colour, font, icon or check box).
    bool viewLook(ViewLook &look) const;
    // The looks the view was last painted whole in (a few), each with its
    // picture once it came back (none: seen once).
    std::vector<std::pair<ViewLook, QImage>> m_viewPictures;
    // The emptied list's cells that a source made (row by row, of
    // m_emptiedColumns each; none where a row was not made), kept unshown
    // until the next fill shows whether they come back; and the one of a
    // row and column when it holds the text and tag the source gives now
    // and nothing else of its own.
    mutable std::vector<std::unique_ptr<QTableWidgetItem>> m_emptied;
    int m_emptiedColumns = 0;
    QTableWidgetItem *emptiedCell(int row, int column, const QString &text, const QVariant &tag) const;
    RowSource m_source;
    int m_sourceColumns = 0;
    mutable std::vector<bool> m_made;
    QString m_initial;
    QString m_widths;
    QPersistentModelIndex m_edited;
    bool m_cellPictures = false;
    // The column the rows were last sorted by (-1: none) and its order.
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// ---- Pop-up menu ------------------------------------------------------------
// ListIndex -1 means no row. Setting ListIndex raises Change every time, also
// for the row already selected.
class PopupMenu : public QComboBox, public TextStyled {
    Q_OBJECT
    Q_PROPERTY(int ListIndex READ listIndex WRITE setListIndex)
    Q_PROPERTY(QString InitialValue READ initialValue WRITE setInitialValue)
public:
    explicit PopupMenu(QWidget *parent = nullptr);

    int listIndex() const { return currentIndex(); }
    void setListIndex(int i);
    int ListCount() const { return count(); }
    QString Text() const { return currentText(); }
    QString List(int i) const { return itemText(i); }
    void AddRow(const QString &text) { addItem(text); }
    void DeleteAllRows() { clear(); }
    QVariant RowTag(int i) const { return itemData(i); }
    void setRowTag(int i, const QVariant &tag) { setItemData(i, tag); }
    // Rows separated by line ends.
    QString initialValue() const { return m_initial; }
    void setInitialValue(const QString &v);

Q_SIGNALS:
    void Change();

private:
    QString m_initial;
    bool m_setting = false;
};

// ---- Check box --------------------------------------------------------------
class CheckBox : public QCheckBox, public TextStyled {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Value READ isChecked WRITE setChecked)
public:
    explicit CheckBox(QWidget *parent = nullptr);

Q_SIGNALS:
    // A change of Value, by the user or by code.
    void Action();

private:
};

// ---- Radio button -----------------------------------------------------------
// The radio buttons of one container form one group: choosing one clears
// the others.
class RadioButton : public QRadioButton, public TextStyled {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Value READ isChecked WRITE setChecked)
public:
    explicit RadioButton(QWidget *parent = nullptr);

Q_SIGNALS:
    // The button chosen, by the user or by code.
    void Action();
};

// ---- Scroll bar -------------------------------------------------------------
class ScrollBar : public QScrollBar {
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)
    Q_PROPERTY(int Minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int Maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int LineStep READ singleStep WRITE setSingleStep)
    Q_PROPERTY(int PageStep READ pageStep WRITE setPageStep)
    // Off: the value changes when the thumb is let go, not while it moves.
    Q_PROPERTY(bool LiveScroll READ hasTracking WRITE setTracking)
public:
    explicit ScrollBar(QWidget *parent = nullptr);
    // Horizontal when wider than high, as the layouts place them.
    void orientFromSize();

Q_SIGNALS:
    void ValueChanged();

protected:
    void resizeEvent(QResizeEvent *e) override;
};

// ---- Segmented control -----------------------------------------------------
// A row of segments, one of which may be selected (or, with SelectionType
// 1, each on or off by itself); Items are separated by line ends.
class SegmentedControl : public Canvas {
    Q_OBJECT
    Q_PROPERTY(QString Items READ items WRITE setItems)
    Q_PROPERTY(int Selected READ selected WRITE setSelected)
    // 0: one segment on at a time; 1: each segment on or off by itself.
    Q_PROPERTY(int SelectionType READ selectionType WRITE setSelectionType)
public:
    explicit SegmentedControl(QWidget *parent = nullptr);
    QString items() const { return m_items.join(QLatin1Char('\n')); }
    void setItems(const QString &items);
    int selected() const { return m_selected; }
    void setSelected(int i);
    int selectionType() const { return m_many ? 1 : 0; }
    void setSelectionType(int type);
    // Whether segment i is on (with one at a time: whether it is the one).
    bool segmentSelected(int i) const;
    void setSegmentSelected(int i, bool on);
    int segmentAt(int x) const;

Q_SIGNALS:
    void Action(int segment);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QStringList m_items;
    int m_selected = -1;
    bool m_many = false;
    QList<bool> m_on;
};

// ---- Separator ---------------------------------------------------------------
class Separator : public QFrame {
    Q_OBJECT
public:
    explicit Separator(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *e) override;
};

// ---- Embedded container -----------------------------------------------------
class ContainerControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(bool HasBackColor READ hasBackColor WRITE setHasBackColor)
public:
    explicit ContainerControl(QWidget *parent = nullptr);
    QColor backColor() const { return m_back; }
    void setBackColor(const QColor &c);
    bool hasBackColor() const { return m_hasBack; }
    void setHasBackColor(bool b);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_back{255, 255, 255};
    bool m_hasBack = false;
};

// ---- Timer ------------------------------------------------------------------
// Mode 0 off, 1 fires once, 2 fires repeatedly; Period in milliseconds.
// Setting Mode or Period (re)starts the count while the timer is on.
class Timer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Mode READ mode WRITE setMode)
    Q_PROPERTY(int Period READ period WRITE setPeriod)
public:
    explicit Timer(QObject *parent = nullptr);
    int mode() const { return m_mode; }
    void setMode(int m);
    int period() const { return m_period; }
    void setPeriod(int ms);
    bool isRunning() const { return m_timer.isActive(); }

Q_SIGNALS:
    void Action();

private:
    void restart();
    QTimer m_timer;
    int m_mode = 0;
    int m_period = 1000;
};

// ---- TCP socket ----------------------------------------------------------------
class TCPSocket : public QTcpSocket {
    Q_OBJECT
    Q_PROPERTY(QString Address MEMBER Address)
    Q_PROPERTY(int Port MEMBER Port)
public:
    explicit TCPSocket(QObject *parent = nullptr);
    QString Address;
    int Port = 0;
    // Connects to Address:Port; nothing happens while Address is empty.
    void Connect();

Q_SIGNALS:
    void Connected();
    void DataAvailable();
    void SendComplete(bool userAborted);
    void Error(int code);
};

// ---- Socket server -----------------------------------------------------------
// Listens on Port (on Address, every interface when empty) once Listen is
// called; nothing listens before. For each connection it raises AddSocket:
// the handler sets *socket to a socket object of its own (a QTcpSocket or a
// QObject owning one) that takes the connection; without one, or beyond
// MaximumSocketsConnected connections, the connection is closed.
class ServerSocket : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Port MEMBER Port)
    Q_PROPERTY(QString Address MEMBER Address)
    Q_PROPERTY(int MinimumSocketsAvailable MEMBER MinimumSocketsAvailable)
    Q_PROPERTY(int MaximumSocketsConnected MEMBER MaximumSocketsConnected)
public:
    explicit ServerSocket(QObject *parent = nullptr);
    ~ServerSocket() override;

    int Port = 0;
    QString Address;
    int MinimumSocketsAvailable = 2;
    int MaximumSocketsConnected = 10;

    bool Listen();
    void StopListening();
    bool IsListening() const;
    int ActiveConnections() const;
    QString lastError() const { return m_error; }

Q_SIGNALS:
    void AddSocket(QTcpSocket **socket);
    void Error(int code);

private:
    void take(qintptr descriptor);
    QTcpServer *m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_connections;
    QString m_error;
};

// ---- HTTP client -------------------------------------------------------------
// Fetches pages with GET through an optional proxy. PageReceived carries the
// URL, the HTTP status, the headers (one "Name: value" per line) and the
// body; AuthenticationRequired asks for a user name and password (set
// *accept to true with them filled in); Error carries a code (negative for
// network faults, the HTTP status otherwise). Credentials are only used for
// the request that asked for them and are not kept.
class HTTPSocket : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Address MEMBER Address)
    Q_PROPERTY(int Port MEMBER Port)
    Q_PROPERTY(QString httpProxyAddress MEMBER httpProxyAddress)
    Q_PROPERTY(int httpProxyPort MEMBER httpProxyPort)
    Q_PROPERTY(bool yield MEMBER yield)
public:
    explicit HTTPSocket(QObject *parent = nullptr);
    ~HTTPSocket() override;

    QString Address;
    int Port = 80;
    QString httpProxyAddress;
    int httpProxyPort = 0;
    bool yield = false;

    // Starts a GET; the answer arrives with PageReceived or Error.
    void Get(const QString &url);
    // Waits for the answer (the event loop keeps running) at most timeoutSecs
    // seconds; returns the body, empty on failure or time-out.
    QByteArray Get(const QString &url, int timeoutSecs);
    int HTTPStatusCode() const { return m_status; }

Q_SIGNALS:
    void PageReceived(const QString &url, int httpStatus, const QString &headers, const QByteArray &content);
    void Error(int code);
    void AuthenticationRequired(const QString &realm, QString *name, QString *password, bool *accept);

private:
    QNetworkReply *start(const QString &url);
    QNetworkAccessManager *m_net = nullptr;
    int m_status = 0;
};

// ---- SMTP client ---------------------------------------------------------------
// The mail sender's connection settings and events. The e-mail routines set
// the server, port and credentials (the password only in memory, from the
// credential store) before sending.
class SMTPSocket : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Address MEMBER Address)
    Q_PROPERTY(int Port MEMBER Port)
    Q_PROPERTY(QString Username MEMBER Username)
public:
    explicit SMTPSocket(QObject *parent = nullptr);
    QString Address;
    int Port = 0;
    QString Username;
    // Not a design property: never stored anywhere but here, for one send.
    QString Password;

Q_SIGNALS:
    void ServerError(int code, const QString &message);
    void Error(int code);
    void MailSent();
};

// ---- Serial port -----------------------------------------------------------------
// The layouts' line settings are enumeration codes:
//   Baud:   0 300, 1 600, 2 1200, 3 1800, 4 2400, 5 3600, 6 4800, 7 7200,
//           8 9600, 9 14400, 10 19200, 11 28800, 12 38400, 13 57600,
//           14 115200, 15 230400
//   Bits:   0 5, 1 6, 2 7, 3 8 data bits
//   Parity: 0 none, 1 odd, 2 even
//   Stop:   0 one, 1 one and a half, 2 two stop bits
class Serial : public QSerialPort {
    Q_OBJECT
    Q_PROPERTY(int Baud READ baudCode WRITE setBaudCode)
    Q_PROPERTY(int Bits READ bitsCode WRITE setBitsCode)
    Q_PROPERTY(int Parity READ parityCode WRITE setParityCode)
    Q_PROPERTY(int Stop READ stopCode WRITE setStopCode)
    Q_PROPERTY(bool XON READ xon WRITE setXon)
    Q_PROPERTY(bool CTS READ cts WRITE setCts)
    Q_PROPERTY(bool DTR READ dtr WRITE setDtr)
public:
    explicit Serial(QObject *parent = nullptr);

    static int baudForCode(int code);
    int baudCode() const { return m_baud; }
    void setBaudCode(int c);
    int bitsCode() const { return m_bits; }
    void setBitsCode(int c);
    int parityCode() const { return m_parity; }
    void setParityCode(int c);
    int stopCode() const { return m_stop; }
    void setStopCode(int c);
    bool xon() const { return m_xon; }
    void setXon(bool b);
    bool cts() const { return m_cts; }
    void setCts(bool b);
    bool dtr() const { return m_dtr; }
    void setDtr(bool b);

Q_SIGNALS:
    void DataAvailable();

private:
    void applyFlow();
    int m_baud = 8, m_bits = 3, m_parity = 0, m_stop = 0;
    bool m_xon = false, m_cts = false, m_dtr = false;
};

// The serial ports the platform reports, by name, in its order (the
// settings windows' port lists and the handheld readers' line); tests
// install their own.
class SerialPorts {
public:
    virtual ~SerialPorts() = default;
    virtual QStringList portNames() = 0;
};
// By default the system's ports (QSerialPortInfo).
wiring::Slot<SerialPorts> &serialPorts();

} // namespace kinds

Q_DECLARE_METATYPE(kinds::TextStyle)
