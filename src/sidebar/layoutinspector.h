#pragma once
// The older property inspector of the layout editor (229 x 472), built from
// its table: a page strip ("Position & Size", "Formatting", "Data") over a
// page panel. Page 0 stacks property rows (inspectorrows.h) for the selected
// elements in a scrolling column; page 1 holds the data text, a divider
// carrying the data tab strip, and the data list. A committed edit in a row
// is written into every selected element (PropertyChangedPush) and
// announced with PropertyChanged for the host to redraw and mark the layout.
//
// Its geometry, alignment, font and picture-source rows are the label
// editor inspector's own panels; their edits come back through
// panelChanged. No window of the program makes one yet: a layout window
// would embed it, keep `selectedItems` filled (elements viewing the open
// layout's lines, so each edit changes the line), attach `fontField`,
// handle PropertyChanged and call setData. Its tests reach it directly.
#include "layout/labelmodel.h"
#include "layoutwin/tabledwindow.h"
#include "sidebar/editorref.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>

class Canvas;
class GridDisplayListbox;
class QPainter;
namespace kinds {
class Listbox;
class PagePanel;
class ScrollBar;
class TextArea;
} // namespace kinds

namespace sidebar {

class Container;

class KorvaneLabelEditorSidebar : public layoutwin::Tabled<QWidget> {
    Q_OBJECT
public:
    explicit KorvaneLabelEditorSidebar(QWidget *parent = nullptr);
    ~KorvaneLabelEditorSidebar() override;

    // The elements being edited, in order; unset (nullopt) until a host
    // gives a selection.
    std::optional<QList<LabelManager::ItemPtr>> selectedItems;
    // The text area whose selected text takes the text-style edits; none
    // until a host attaches one (the style edits then change nothing).
    QPointer<kinds::TextArea> fontField;
    // The label editor's layout the selected elements belong to: a data
    // text is stored in that layout's form. A host hands it with the
    // selection.
    void setEditor(parselabels::OpenLayout &layout) { m_editorLayout.set(layout); }

    // ---- Controls ----
    kinds::PagePanel *editingPanel() const { return m_panel; }
    Canvas *dataResizeHandle() const { return m_divider; }
    GridDisplayListbox *editingDataTabs() const { return m_dataTabs; }
    kinds::Listbox *dataSourceLst() const { return m_dataList; }
    kinds::TextArea *dataField() const { return m_dataField; }
    kinds::ScrollBar *mainScroller() const { return m_scroller; }
    Canvas *scrollView() const { return m_rowView; }
    GridDisplayListbox *editingSidebarTabs() const { return m_pageTabs; }

    // ---- The row column ----
    // The top of the next row in the column (the column's height so far).
    int lastY() const { return m_lastY; }
    // The rows by key, in the order they were made (keys ignore case).
    QWidget *row(const QString &key) const;
    QStringList rowKeys() const;

    // Empties the column: every row closed, lastY 0, the scroll range 0.
    void removeAll();
    // The data text from Rich Text Format.
    void setData(const QString &rtf);
    // The scroll range from the column's height.
    void setScrollbar();
    // Builds the column for the selection and the page strip's page; throws
    // NilObjectException (after emptying the column) when there is no
    // selection, or at an element that is missing.
    void loadItems();

    void addRect(const QRect &rect, int rotation);
    void addLine(const QRect &rect);
    void addAlign();
    void addGroup();
    void addFont();
    void addImage(const QString &source, const QString &scalingMode);
    void addColour(const QString &name, const QString &caption, const QString &value, const QString &label);
    void addSlider(const QString &name, const QString &caption, int value, int minimum, int maximum,
                   const QString &unit);
    void addValue(const QString &name, const QString &caption, const QString &value, const QString &unit);

    // One committed edit, written into every selected element: besides
    // the rows' own names the inspector's font names ("FontName",
    // "FontBold" ...: a text's fields, its style a set of words) and
    // "ImageData" (a picture's source). A text with "|" or a line break is
    // refused and said; a data text is written in its stored form.
    void PropertyChangedPush(const QString &name, const QVariant &value);
    // An edit of a panel row (the geometry, line-end, font and
    // picture-source rows, the label editor inspector's own panels) under
    // the panel's name, as PropertyChangedPush's names.
    void panelChanged(const QString &key, const QString &name, const QVariant &value);

    // ---- Handlers ----
    void editingSidebarTabs_CellClick(int index);
    void editingDataTabs_CellClick(int index);
    bool dataResizeHandle_MouseDown(int x, int y);
    void dataResizeHandle_MouseDrag(int x, int y);
    void mainScroller_ValueChanged();
    // deltaY: lines, positive downwards.
    void scrollView_MouseWheel(int deltaY);

    // The help tags of the strips' cells, empty for any other cell.
    static QString pageTabHelpTag(int index);
    static QString dataTabHelpTag(int index);

Q_SIGNALS:
    void PropertyChanged();

protected:
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    sidebar::EditorRef m_editorLayout;
    void listen(Container *panel, const QString &key);
    void paintCell(GridDisplayListbox *strip, QPainter *g, int index, bool topLine);
    // Places a new row at the foot of the column and counts it.
    void embed(QWidget *row);
    void registerRow(const QString &key, QWidget *row);
    void merge(QWidget *field, int value);
    // A control's top or height in the inspector's coordinates.
    int topOf(const QWidget *w) const;
    void setTopOf(QWidget *w, int top);

    kinds::PagePanel *m_panel = nullptr;
    Canvas *m_divider = nullptr;
    GridDisplayListbox *m_dataTabs = nullptr;
    kinds::Listbox *m_dataList = nullptr;
    kinds::TextArea *m_dataField = nullptr;
    kinds::ScrollBar *m_scroller = nullptr;
    Canvas *m_rowView = nullptr;
    GridDisplayListbox *m_pageTabs = nullptr;

    int m_lastY = 0;
    int m_resizeOffset = 0;
    // The scroller's value the rows are shown at.
    int m_shownOffset = 0;
    QList<QPair<QString, QPointer<QWidget>>> m_rows;
};

} // namespace sidebar
