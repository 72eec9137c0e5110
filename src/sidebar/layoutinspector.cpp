#include "sidebar/layoutinspector.h"

#include "label/document.h"
#include "layout/rtf.h"
#include "sidebar/datapanels.h"
#include "sidebar/elementwriter.h"
#include "sidebar/inspectorrows.h"
#include "sidebar/panels.h"
#include "layout/inspector.h"
#include "records/openlayout.h"
#include "state/dictionary.h"
#include "state/exceptions.h"
#include "uicommon/Canvas.h"
#include "uicommon/GridDisplayListbox.h"
#include "uitable/kinds.h"

#include <QApplication>
#include <QPainter>
#include <QScopeGuard>
#include <QSlider>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace sidebar {

namespace {

using tablewin::control;
using tablewin::LayoutTable;
using tablewin::LockAll;
using tablewin::LockBottom;
using tablewin::LockLeft;
using tablewin::LockRight;
using tablewin::LockTop;

const QColor kLine(200, 200, 200);
const QColor kCellBack(247, 247, 247);

struct Tab {
    const char *help;
    const char *picture; // stem: "<stem>.png" plain, "<stem>_on.png" selected
};
const Tab kPageTabs[] = {{"Position & Size", "position_tab"}, {"Formatting", "text_tab"}, {"Data", "data_tab"}};
const Tab kDataTabs[] = {{"Print Time Fields", "print_time_tab"},
                         {"Database Fields", "data_tab"},
                         {"Contacts", "contacts_tab"},
                         {"CSV Fields", "csv_tab"},
                         {"Formulas", "formula_tab"}};

const char *const kContactFields[] = {"First Name",    "Middle Name", "Last Name",    "Address",
                                      "Company Name",  "Email Address", "Website",    "Phone Number",
                                      "Birthday",      "Job Title",   "Notes"};

tablewin::ControlRecord strip(const char *name)
{
    return control("GridDisplayListbox", name).set("CellWidth", 28).set("CellHeight", 28)
        .set("BackgroundColour", kCellBack).set("ScrollBarHorizontal", false).set("ScrollBarVertical", false)
        .set("RequiresSelection", false).set("itemCount", 0).set("selectedCell", 0);
}

// Places are the inspector's; the page panel's pages count from 1 here.
LayoutTable inspectorTable()
{
    return {
        control("PagePanel", "editingPanel").at(0, 29, 229, 443).lock(LockAll).set("PanelCount", 3).set("Value", 0),
        control("Canvas", "dataResizeHandle").in("editingPanel", 2).at(0, 279, 229, 28)
            .lock(LockLeft | LockTop | LockRight).set("AcceptFocus", false),
        strip("editingDataTabs").in("dataResizeHandle").at(45, 279, 140, 28).lock(LockLeft | LockBottom),
        control("Listbox", "dataSourceLst").in("editingPanel", 2).at(1, 307, 228, 165).lock(LockAll)
            .set("ColumnCount", 1).set("HasHeading", false).set("DefaultRowHeight", 30),
        control("TextArea", "dataField").in("editingPanel", 2).at(1, 29, 228, 250)
            .lock(LockLeft | LockTop | LockRight).set("Styled", true).set("ScrollbarVertical", true)
            .set("Border", false).set("BackColor", QColor(255, 255, 255)).set("TextColor", QColor(0, 0, 0)),
        control("ScrollBar", "mainScroller").in("editingPanel", 1).at(214, 29, 15, 443)
            .lock(LockTop | LockRight | LockBottom).set("Minimum", 0).set("Maximum", 100).set("Value", 0)
            .set("LineStep", 1).set("PageStep", 20).set("LiveScroll", false),
        control("Canvas", "scrollView").in("editingPanel", 1).at(0, 29, 214, 443).lock(LockAll)
            .set("AcceptFocus", false),
        strip("editingSidebarTabs").at(73, 1, 84, 28).lock(LockLeft | LockTop),
    };
}

bool sameName(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The whole number a property text begins with, fraction dropped; 0 when none.
int wholeNumber(const QString &text)
{
    const double v = Dictionary::leadingNumber(text);
    return v >= -2147483648.0 && v <= 2147483647.0 ? static_cast<int>(v) : 0;
}

// The font row shows the text it edits: its font, size, style words and
// alignment. With the row's own first state shown instead, a size typed
// that equals it (12) was no change and never reached the text, and a
// click on a style the text has turned it on rather than off. Shown, not
// edited: the row sends nothing meanwhile.
void showFont(FontSidebarContainer *row, const LabelManager::KorvaneLabelItem &text)
{
    const QString font = text.GetProperty(QStringLiteral("Font"));
    if (!font.isEmpty())
        row->setFontName(font);
    const int size = wholeNumber(text.GetProperty(QStringLiteral("Size")));
    if (size > 0)
        row->setFontSize(size);
    bool bold = false, italic = false, underline = false;
    for (const QString &word : text.GetProperty(QStringLiteral("Style")).split(QLatin1Char('^'))) {
        bold = bold || sameName(word.trimmed(), "Bold");
        italic = italic || sameName(word.trimmed(), "Italic");
        underline = underline || sameName(word.trimmed(), "Underline");
    }
    row->setBold(bold);
    row->setItalics(italic);
    row->setUnderline(underline);
    const QString align = text.GetProperty(QStringLiteral("Align"));
    for (int a = 0; a < 3; ++a)
        if (sameName(align, a == 0 ? "Left" : a == 1 ? "Centre" : "Right"))
            row->setAlignment(a);
}

// An element of the open layout keeps a shape's pen width, fill and corner
// in fields of its line at fixed places, which the print reads by place:
// the pen width the 6th field, the fill (red, green and blue with commas)
// the 7th, a rectangle's corner radius the 8th. The colour rows and the
// radius slider speak the inspector's own forms; stored by name, a fill
// picked orange printed black, a committed border emptied the pen, and a
// radius added to a line without one was printed as its fill. For such an
// element they are read and written in the line's form at the line's place.
constexpr int kPenField = 5, kFillField = 6, kCornerField = 7;

bool shapeLine(const LabelManager::KorvaneLabelItem &item, int kind)
{
    return item.viewedDocument() && (kind == RectangleKind || kind == CircleKind || kind == LineKind);
}

// The text of the line's field at a place (after its "="), empty when none.
QString shapeField(const LabelManager::KorvaneLabelItem &item, int at)
{
    const QStringList *f = item.viewedDocument()->lineFields(item.viewedLine());
    if (!f || at >= f->size())
        return {};
    QString field = f->at(at);
    if (at == f->size() - 1 && field.endsWith(QLatin1Char('>')))
        field.chop(1);
    const qsizetype eq = field.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : field.mid(eq + 1);
}

// The field at a place set to key=text, the key it has there kept; false
// when the line has no such place.
bool setShapeField(LabelManager::KorvaneLabelItem &item, int at, const QString &key, const QString &text)
{
    label::Document *doc = item.viewedDocument();
    const QStringList *now = doc->lineFields(item.viewedLine());
    if (!now || at >= now->size() || at < 1)
        return false;
    QStringList f = *now;
    const bool closes = at == f.size() - 1 && f[at].endsWith(QLatin1Char('>'));
    const qsizetype eq = f[at].indexOf(QLatin1Char('='));
    const QString kept = eq > 0 ? f[at].left(eq) : key;
    f[at] = kept + QLatin1Char('=') + text + (closes ? QStringLiteral(">") : QString());
    return doc->setLine(item.viewedLine(), f.join(QLatin1Char('|')));
}

// A colour row's value text for a shape line: the fill ticked with its
// colour, or not ticked when the line has none; the border ticked with its
// pen width, or not ticked at width 0. Empty: the row keeps its own state.
QString shapeColourText(const LabelManager::KorvaneLabelItem &item, int kind, const QString &name)
{
    if (sameName(name, "Fill") && kind != LineKind) {
        const QString fill = shapeField(item, kFillField).trimmed();
        if (fill.isEmpty())
            return QStringLiteral("False;0\\0\\0;");
        const QStringList rgb = fill.split(QLatin1Char(','));
        if (rgb.size() != 3)
            return {};
        return QStringLiteral("True;") + rgb.join(QLatin1Char('\\')) + QLatin1Char(';');
    }
    if (sameName(name, "Border")) {
        const QString pen = shapeField(item, kPenField).trimmed();
        return (Dictionary::leadingNumber(pen) > 0 ? QStringLiteral("True;0\\0\\0;") : QStringLiteral("False;0\\0\\0;")) +
               pen;
    }
    return {};
}

// A row's edit written into a shape line in the line's form; true when it
// was (the border's colour has no field: only its width is kept).
bool writeShapeField(LabelManager::KorvaneLabelItem &item, int kind, const QString &name, const QVariant &value)
{
    if (!shapeLine(item, kind))
        return false;
    const QString text = Dictionary::textOf(value);
    // The emptied older pen pair after a border: here that pair is the
    // border's width itself, just written.
    if (sameName(name, "WW") && text.isEmpty())
        return true;
    if (sameName(name, "Radius") && kind == RectangleKind)
        return setShapeField(item, kCornerField, QStringLiteral("Radius"), QString::number(Dictionary::intOf(value)));
    const bool fill = sameName(name, "Fill") && kind != LineKind;
    if (!fill && !sameName(name, "Border"))
        return false;
    const QStringList parts = text.split(QLatin1Char(';'));
    const QStringList rgb = parts.value(1).split(QLatin1Char('\\'));
    if (parts.size() < 2 || rgb.size() < 3)
        return false;
    const bool on = parts.at(0).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (fill) {
        auto part = [&](int i) { return QString::number(std::clamp(wholeNumber(rgb.at(i)), 0, 255)); };
        return setShapeField(item, kFillField, QStringLiteral("Fill"),
                             on ? part(0) + QLatin1Char(',') + part(1) + QLatin1Char(',') + part(2) : QString());
    }
    // A border ticked without a width keeps the width it has, or takes 1.
    double width = Dictionary::leadingNumber(text.section(QLatin1Char(';'), 2));
    if (!(width > 0))
        width = std::max(1.0, Dictionary::leadingNumber(shapeField(item, kPenField)));
    return setShapeField(item, kPenField, QStringLiteral("WW"), on ? QString::number(width) : QStringLiteral("0"));
}

// A styled text of the RTF codec as the text area's document.
void showStyled(QTextEdit *field, const rtf::Document &doc)
{
    field->clear();
    QTextCursor c(field->document());
    bool first = true;
    for (const rtf::Paragraph &p : doc.paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(kinds::horizontalAlignment(p.align));
        if (first)
            c.setBlockFormat(block);
        else
            c.insertBlock(block);
        first = false;
        for (const rtf::Run &r : p.runs) {
            QTextCharFormat f;
            if (!r.font.isEmpty())
                f.setFontFamilies({r.font});
            if (r.halfPoints > 0)
                f.setFontPointSize(r.halfPoints / 2.0);
            f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(r.italic);
            f.setFontUnderline(r.underline);
            if (r.hasColour)
                f.setForeground(QColor::fromRgb(r.colour));
            c.insertText(r.text, f);
        }
    }
}

} // namespace

KorvaneLabelEditorSidebar::KorvaneLabelEditorSidebar(QWidget *parent)
    : Tabled(QStringLiteral("KorvaneLabelEditorSidebar"), QSize(229, 472), parent)
{
    resize(designSize());
    setFocusPolicy(Qt::NoFocus);
    build(inspectorTable());
    m_panel = single<kinds::PagePanel>(QStringLiteral("editingPanel"));
    m_divider = single<Canvas>(QStringLiteral("dataResizeHandle"));
    m_dataTabs = single<GridDisplayListbox>(QStringLiteral("editingDataTabs"));
    m_dataList = single<kinds::Listbox>(QStringLiteral("dataSourceLst"));
    m_dataField = single<kinds::TextArea>(QStringLiteral("dataField"));
    m_scroller = single<kinds::ScrollBar>(QStringLiteral("mainScroller"));
    m_rowView = single<Canvas>(QStringLiteral("scrollView"));
    m_pageTabs = single<GridDisplayListbox>(QStringLiteral("editingSidebarTabs"));

    for (GridDisplayListbox *s : {m_pageTabs, m_dataTabs}) {
        s->setFrameShape(QFrame::NoFrame);
        s->setFocusPolicy(Qt::NoFocus);
    }
    m_dataList->setFrameShape(QFrame::NoFrame);
    m_dataList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dataList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_divider->setCursor(Qt::SizeVerCursor);

    // The page strip.
    connect(m_pageTabs, &GridDisplayListbox::Open, this, [this] { m_pageTabs->setItemCount(3); });
    connect(m_pageTabs, &GridDisplayListbox::CellHelpTag, this,
            [](int index, QString *tag) { *tag = pageTabHelpTag(index); });
    connect(m_pageTabs, &GridDisplayListbox::CellPaint, this,
            [this](QPainter *g, int index) { paintCell(m_pageTabs, g, index, false); });
    connect(m_pageTabs, &GridDisplayListbox::CellClick, this,
            [this](int index, int, int) { editingSidebarTabs_CellClick(index); });
    // The data strip.
    connect(m_dataTabs, &GridDisplayListbox::Open, this, [this] { m_dataTabs->setItemCount(5); });
    connect(m_dataTabs, &GridDisplayListbox::CellHelpTag, this,
            [](int index, QString *tag) { *tag = dataTabHelpTag(index); });
    connect(m_dataTabs, &GridDisplayListbox::CellPaint, this,
            [this](QPainter *g, int index) { paintCell(m_dataTabs, g, index, true); });
    connect(m_dataTabs, &GridDisplayListbox::CellClick, this,
            [this](int index, int, int) { editingDataTabs_CellClick(index); });
    // The divider.
    connect(m_divider, &Canvas::Paint, this, [this](QPainter *g) {
        g->setPen(kLine);
        g->drawLine(0, 0, m_divider->width(), 0);
        g->drawLine(0, m_divider->height() - 1, m_divider->width(), m_divider->height() - 1);
    });
    connect(m_divider, &Canvas::MouseDown, this,
            [this](int x, int y, bool *accept) { *accept = dataResizeHandle_MouseDown(x, y); });
    connect(m_divider, &Canvas::MouseDrag, this, [this](int x, int y) { dataResizeHandle_MouseDrag(x, y); });
    // The row view.
    connect(m_scroller, &QScrollBar::valueChanged, this, [this] { mainScroller_ValueChanged(); });
    m_rowView->installEventFilter(this);

    // Opening: both strips lay out their cells and take their help tags.
    m_pageTabs->open();
    m_dataTabs->open();
}

KorvaneLabelEditorSidebar::~KorvaneLabelEditorSidebar() = default;

QString KorvaneLabelEditorSidebar::pageTabHelpTag(int index)
{
    return index >= 0 && index < 3 ? QString::fromLatin1(kPageTabs[index].help) : QString();
}

QString KorvaneLabelEditorSidebar::dataTabHelpTag(int index)
{
    return index >= 0 && index < 5 ? QString::fromLatin1(kDataTabs[index].help) : QString();
}

// ---- Painting -----------------------------------------------------------------

void KorvaneLabelEditorSidebar::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.setPen(kLine);
    g.drawLine(0, 0, 0, height());
    g.drawLine(0, 0, width(), 0);
    g.drawLine(0, 28, width(), 28);
}

// The selected tab has no bottom line: it stays open towards its page.
void KorvaneLabelEditorSidebar::paintCell(GridDisplayListbox *strip, QPainter *g, int index, bool topLine)
{
    const bool pageStrip = strip == m_pageTabs;
    const int count = pageStrip ? 3 : 5;
    if (index < 0 || index >= count)
        return;
    const Tab &tab = pageStrip ? kPageTabs[index] : kDataTabs[index];
    const int w = strip->CellWidth, h = strip->CellHeight;
    const bool selected = strip->selectedCell() == index;
    g->setRenderHint(QPainter::Antialiasing, false);
    g->setPen(kLine);
    if (topLine)
        g->drawLine(0, 0, w, 0);
    if (index == 0)
        g->drawLine(0, 3, 0, h);
    const QString stem = QString::fromLatin1(tab.picture);
    const QPixmap picture = inspectorPicture(stem + (selected ? QStringLiteral("_on.png") : QStringLiteral(".png")));
    g->setRenderHint(QPainter::SmoothPixmapTransform);
    g->drawPixmap(QRect((w - 14) / 2, (h - 14) / 2, 14, 14), picture);
    g->setPen(kLine);
    if (!selected)
        g->drawLine(0, h - 1, w, h - 1);
    g->drawLine(w - 1, 3, w - 1, h);
}

// ---- Strips ---------------------------------------------------------------------

void KorvaneLabelEditorSidebar::editingSidebarTabs_CellClick(int index)
{
    if (index == 2) {
        m_panel->setValue(1);
        return;
    }
    if (index != 0 && index != 1)
        return;
    m_panel->setValue(0);
    try {
        loadItems();
    } catch (const NilObjectException &) {
        errors::logCaught("loadItems");
    }
}

void KorvaneLabelEditorSidebar::editingDataTabs_CellClick(int index)
{
    m_dataList->DeleteAllRows();
    if (index == 2)
        for (const char *name : kContactFields)
            m_dataList->AddRow(QString::fromLatin1(name));
}

// ---- The divider ----------------------------------------------------------------

int KorvaneLabelEditorSidebar::topOf(const QWidget *w) const { return w->mapTo(this, QPoint(0, 0)).y(); }

void KorvaneLabelEditorSidebar::setTopOf(QWidget *w, int top) { w->move(w->x(), top - (topOf(w) - w->y())); }

bool KorvaneLabelEditorSidebar::dataResizeHandle_MouseDown(int, int y)
{
    m_resizeOffset = y;
    return true;
}

// The divider follows the pointer, held where it was grabbed; it keeps the
// data text at least 2 pixels high, and the list below never gets a negative
// height.
void KorvaneLabelEditorSidebar::dataResizeHandle_MouseDrag(int x, int y)
{
    const int pointer = m_divider->mapTo(this, QPoint(x, y)).y();
    const int newTop = pointer - m_resizeOffset;
    if (newTop <= 30)
        return;
    setTopOf(m_divider, newTop);
    m_dataField->resize(m_dataField->width(), newTop - topOf(m_dataField));
    const int listTop = newTop + m_divider->height();
    setTopOf(m_dataList, listTop);
    m_dataList->resize(m_dataList->width(), std::max(0, height() - listTop));
}

// ---- Scrolling --------------------------------------------------------------------

void KorvaneLabelEditorSidebar::setScrollbar()
{
    m_scroller->setMaximum(std::max(0, m_lastY - m_rowView->height()));
}

void KorvaneLabelEditorSidebar::mainScroller_ValueChanged()
{
    const int value = m_scroller->value();
    const int moved = value - m_shownOffset;
    m_shownOffset = value;
    if (moved == 0)
        return;
    for (const auto &[key, row] : std::as_const(m_rows))
        if (row)
            row->move(row->x(), row->y() - moved);
}

void KorvaneLabelEditorSidebar::scrollView_MouseWheel(int deltaY)
{
    m_scroller->setValue(m_scroller->value() + deltaY);
}

bool KorvaneLabelEditorSidebar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rowView && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // Lines, positive downwards, as the desktop scrolls them.
        const int lines = qRound(-wheel->angleDelta().y() / 120.0 * QApplication::wheelScrollLines());
        scrollView_MouseWheel(lines);
        // Not claimed: the wheel goes on to the inspector's host.
    }
    return Tabled::eventFilter(watched, event);
}

// ---- The column -------------------------------------------------------------------

QWidget *KorvaneLabelEditorSidebar::row(const QString &key) const
{
    for (const auto &[k, r] : m_rows)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return r;
    return nullptr;
}

QStringList KorvaneLabelEditorSidebar::rowKeys() const
{
    QStringList keys;
    for (const auto &[k, r] : m_rows)
        keys << k;
    return keys;
}

void KorvaneLabelEditorSidebar::removeAll()
{
    // A row may be the sender of the edit that led here: it goes when the
    // event loop comes back.
    for (const auto &[key, r] : std::as_const(m_rows))
        if (r) {
            r->hide();
            r->setParent(nullptr);
            r->deleteLater();
        }
    m_rows.clear();
    m_lastY = 0;
    setScrollbar();
}

void KorvaneLabelEditorSidebar::setData(const QString &rtfText) { showStyled(m_dataField, rtf::read(rtfText)); }

void KorvaneLabelEditorSidebar::embed(QWidget *r)
{
    r->setParent(m_rowView);
    r->setGeometry(0, m_lastY - m_shownOffset, m_rowView->width(), r->height());
    r->show();
}

void KorvaneLabelEditorSidebar::registerRow(const QString &key, QWidget *r)
{
    m_rows.append({key, r});
    m_lastY += r->height();
    setScrollbar();
}

void KorvaneLabelEditorSidebar::loadItems()
{
    removeAll();
    if (!selectedItems)
        throw NilObjectException("no selection to show");
    const QList<LabelManager::ItemPtr> items = *selectedItems;
    for (const LabelManager::ItemPtr &item : items) {
        if (!item)
            throw NilObjectException("a selected element that is missing");
        const QString kind = item->type();
        if (m_pageTabs->selectedCell() == 0) {
            if (sameName(kind, "Line"))
                addLine(item->Rect());
            else
                addRect(item->Rect(), item->rotation());
            addAlign();
            addGroup();
            continue;
        }
        const int shape = kindOfType(kind);
        const bool onLine = shapeLine(*item, shape);
        auto number = [&](const char *name) {
            if (onLine && sameName(QString::fromLatin1(name), "Radius"))
                return wholeNumber(shapeField(*item, kCornerField));
            return wholeNumber(item->GetProperty(QString::fromLatin1(name)));
        };
        auto colourText = [&](const QString &name) {
            return onLine ? shapeColourText(*item, shape, name) : item->GetProperty(name);
        };
        auto fill = [&] {
            addColour(QStringLiteral("Fill"), QStringLiteral("Fill"), colourText(QStringLiteral("Fill")),
                      QStringLiteral("Opacity"));
        };
        auto border = [&] {
            addColour(QStringLiteral("Border"), QStringLiteral("Border"), colourText(QStringLiteral("Border")),
                      QStringLiteral("Thickness"));
        };
        if (sameName(kind, "Text")) {
            const bool first = !row(QStringLiteral("Font"));
            addFont();
            if (first)
                showFont(static_cast<FontSidebarContainer *>(row(QStringLiteral("Font"))), *item);
        } else if (sameName(kind, "Rectangle")) {
            addSlider(QStringLiteral("Radius"), QStringLiteral("Radius"), number("Radius"), 0, 100, QString());
            fill();
            border();
        } else if (sameName(kind, "Circle")) {
            fill();
            border();
        } else if (sameName(kind, "Line")) {
            border();
        } else if (sameName(kind, "Picture")) {
            addImage(item->data(), item->GetProperty(QStringLiteral("ScalingMode")));
        } else if (sameName(kind, "Polygon")) {
            addSlider(QStringLiteral("Points"), QStringLiteral("Points"), number("Points"), 3, 20, QString());
            fill();
            border();
        } else if (sameName(kind, "Star")) {
            addSlider(QStringLiteral("InnerRad"), QStringLiteral("Radius"), number("InnerRad"), 1, 100,
                      QStringLiteral("%"));
            addSlider(QStringLiteral("Points"), QStringLiteral("Points"), number("Points"), 3, 50, QString());
            fill();
            border();
        }
    }
}

// ---- Builders ---------------------------------------------------------------------

// A field that met a different value shows the empty "Multiple" and stays so
// for the rest of the filling.
void KorvaneLabelEditorSidebar::merge(QWidget *w, int value)
{
    auto *field = static_cast<kinds::TextField *>(w);
    const QString v = QString::number(value);
    if (field->text() == v || (field->text().isEmpty() && field->placeholderText() != QLatin1String("Multiple"))) {
        field->setText(v);
    } else {
        field->setPlaceholderText(QStringLiteral("Multiple"));
        field->setText(QString());
    }
}

// The edits of the panels taken from the label editor's inspector come
// back here under their own names, as the inspector's receiver takes them.
void KorvaneLabelEditorSidebar::listen(Container *panel, const QString &key)
{
    connect(panel, &Container::Changed, this,
            [this, key](const QString &name, const QVariant &value) { panelChanged(key, name, value); });
}

void KorvaneLabelEditorSidebar::addRect(const QRect &rect, int rotation)
{
    auto *r = static_cast<TransformSidebarContainer *>(row(QStringLiteral("Rect")));
    const bool made = !r;
    if (made) {
        r = new TransformSidebarContainer;
        embed(r);
        listen(r, QStringLiteral("Rect"));
    }
    // Shown, not edited: the panel sends nothing back meanwhile.
    r->changing = true;
    merge(r->posXFld(), rect.x());
    merge(r->posYFld(), rect.y());
    merge(r->sizWFld(), rect.width());
    merge(r->sizHFld(), rect.height());
    r->changing = false;
    // The turn segment shows the first element's turn; marked 0 for a
    // turned element, a click on 0 would be no change and never turn it
    // back. Shown while not changing, so nothing is sent.
    if (made && rotation % 90 == 0 && rotation >= 0 && rotation < 360)
        r->setItemRotation(rotation / 90);
    if (made)
        registerRow(QStringLiteral("Rect"), r);
}

void KorvaneLabelEditorSidebar::addLine(const QRect &rect)
{
    if (row(QStringLiteral("Line")))
        return;
    auto *r = new TransformSidebarContainer;
    embed(r);
    listen(r, QStringLiteral("Line"));
    r->posLbl()->setText(QStringLiteral("From"));
    r->posXLbl()->setText(QStringLiteral("X1"));
    r->posYLbl()->setText(QStringLiteral("Y1"));
    r->sizLbl()->setText(QStringLiteral("To"));
    r->sizWLbl()->setText(QStringLiteral("X2"));
    r->sizHLbl()->setText(QStringLiteral("Y2"));
    r->transLbl()->setText(QString());
    r->changing = true;
    r->posXFld()->setText(QString::number(rect.x()));
    r->posYFld()->setText(QString::number(rect.y()));
    r->sizWFld()->setText(QString::number(rect.x() + rect.width()));
    r->sizHFld()->setText(QString::number(rect.y() + rect.height()));
    r->changing = false;
    registerRow(QStringLiteral("Line"), r);
}

void KorvaneLabelEditorSidebar::addAlign()
{
    if (row(QStringLiteral("Align")))
        return;
    auto *r = new AlignmentSidebarContainer;
    embed(r);
    // The selection is counted at the press: what the editor holds now.
    connect(r->AlignButton(), &ButtonBox::MouseDown, r, [this, r] {
        r->AlignButton_MouseDown(selectedItems ? int(selectedItems->size()) : 0);
    });
    registerRow(QStringLiteral("Align"), r);
}

// A second element asking for the row switches its group button on.
void KorvaneLabelEditorSidebar::addGroup()
{
    if (auto *existing = static_cast<GroupSidebarContainer *>(row(QStringLiteral("Group")))) {
        existing->groupButton()->setEnabled(true);
        return;
    }
    auto *r = new GroupSidebarContainer;
    embed(r);
    r->itemValueName = QStringLiteral("Group");
    r->parentControl = this;
    registerRow(QStringLiteral("Group"), r);
}

void KorvaneLabelEditorSidebar::addFont()
{
    if (row(QStringLiteral("Font")))
        return;
    auto *r = new FontSidebarContainer;
    embed(r);
    listen(r, QStringLiteral("Font"));
    registerRow(QStringLiteral("Font"), r);
}

void KorvaneLabelEditorSidebar::addImage(const QString &source, const QString &)
{
    if (row(QStringLiteral("Image")))
        return;
    auto *r = new ImageSidebarContainer;
    embed(r);
    listen(r, QStringLiteral("Image"));
    // Shown from outside: the panel picks the source's choice (its height
    // follows: 115, or 213 for a file with its path) and sends nothing.
    r->setImagePath(source);
    registerRow(QStringLiteral("Image"), r);
}

void KorvaneLabelEditorSidebar::addColour(const QString &name, const QString &caption, const QString &value,
                                          const QString &label)
{
    if (row(caption))
        return;
    auto *r = new ColorSidebarContainer;
    if (!value.isEmpty())
        r->loadValue(value);
    r->fillChk()->setText(caption);
    r->opacityLbl()->setText(label);
    r->itemValueName = name;
    embed(r);
    r->parentControl = this;
    registerRow(caption, r);
}

void KorvaneLabelEditorSidebar::addSlider(const QString &name, const QString &caption, int value, int minimum,
                                          int maximum, const QString &unit)
{
    if (row(name))
        return;
    auto *r = new SliderSidebarContainer;
    r->setting = true;
    embed(r);
    r->itemValueName = name;
    r->parentControl = this;
    r->titleLbl()->setText(caption);
    r->valueSlider()->setMinimum(minimum);
    r->valueSlider()->setMaximum(maximum);
    r->valueSlider()->setValue(value);
    // The unit after the value: what the row shows while loading has none.
    r->postfix = unit;
    r->setting = false;
    registerRow(name, r);
}

void KorvaneLabelEditorSidebar::addValue(const QString &name, const QString &caption, const QString &value,
                                         const QString &unit)
{
    if (row(name))
        return;
    auto *r = new ValueSidebarContainer;
    embed(r);
    r->itemValueName = name;
    r->parentControl = this;
    r->titleLbl()->setText(caption);
    r->valueFld()->setText(value + unit);
    r->postfix = unit;
    registerRow(name, r);
}

// ---- Applying an edit ---------------------------------------------------------------

void KorvaneLabelEditorSidebar::PropertyChangedPush(const QString &name, const QVariant &value)
{
    if (!selectedItems)
        return;
    enum Branch {
        X, Y, W, H, Data, Rotation, TextFont, TextSize, TextBold, TextItalic, TextUnderline, TextAlign,
        FontName, FontSize, FontBold, FontItalic, FontUnderline, FontAlign, ImageData, General
    };
    static const char *const names[] = {"X",        "Y",          "W",             "H",         "Data",
                                        "Rotation", "TextFont",   "TextSize",      "TextBold",  "TextItalic",
                                        "TextUnderline", "TextAlign", "FontName",  "FontSize",  "FontBold",
                                        "FontItalic", "FontUnderline", "FontAlign", "ImageData"};
    int branch = General;
    for (int i = 0; i < General; ++i)
        if (sameName(name, names[i])) {
            branch = i;
            break;
        }
    // A text that would split an element's line is refused, said once,
    // and nothing changes.
    const bool textual = branch == Data || branch == TextFont || branch == FontName || branch == ImageData ||
                         branch == General;
    if (textual && refusedText(Dictionary::textOf(value)))
        return;
    using lengths::Pixels;
    static const char *const alignWords[] = {"Left", "Centre", "Right"};
    const QList<LabelManager::ItemPtr> items = *selectedItems;
    for (const LabelManager::ItemPtr &item : items) {
        if (!item)
            throw NilObjectException("a selected element that is missing");
        const int kind = kindOfType(item->type());
        switch (branch) {
        case X: item->setXPx(Pixels(Dictionary::intOf(value))); break;
        case Y: item->setYPx(Pixels(Dictionary::intOf(value))); break;
        case W: item->setWidthPx(Pixels(Dictionary::intOf(value))); break;
        case H: item->setHeightPx(Pixels(Dictionary::intOf(value))); break;
        case Data: {
            // A text's and a barcode's data in its stored form.
            QString data = Dictionary::textOf(value);
            if (kind == TextKind || kind == BarcodeKind) {
                bool ok = false;
                data = storedData(m_editorLayout.doc(), data, kind, &ok);
                if (!ok)
                    return;
            }
            item->setData(data);
            // A picture given a new source forgets the picture it kept.
            if (kind == PictureKind)
                item->removeProperty(QStringLiteral("Image"));
            break;
        }
        case ImageData: {
            bool ok = false;
            const QString data = pictureData(Dictionary::textOf(value), &ok);
            if (kind != PictureKind || !ok)
                break;
            item->setData(data);
            item->removeProperty(QStringLiteral("Image"));
            break;
        }
        case Rotation: item->setRotation(Dictionary::intOf(value)); break;
        case General:
            if (!writeShapeField(*item, kind, name, value))
                item->setProperty(name, Dictionary::textOf(value));
            break;
        default: {
            if (kind != TextKind)
                break;
            // The inspector's font names write the text's own fields, its
            // style kept as a set of words.
            switch (branch) {
            case FontName: item->setProperty(QStringLiteral("Font"), Dictionary::textOf(value)); break;
            case FontSize: item->setProperty(QStringLiteral("Size"), QString::number(Dictionary::intOf(value))); break;
            case FontBold:
            case FontItalic:
            case FontUnderline: {
                const char *word = branch == FontBold ? "Bold" : branch == FontItalic ? "Italic" : "Underline";
                const QString style = styleWith(QStringLiteral("Style=") + item->GetProperty(QStringLiteral("Style")),
                                                QLatin1String(word), Dictionary::boolOf(value));
                item->setProperty(QStringLiteral("Style"), style.mid(6));
                break;
            }
            case FontAlign: {
                const int a = Dictionary::intOf(value);
                if (a >= 0 && a <= 2)
                    item->setProperty(QStringLiteral("Align"), QLatin1String(alignWords[a]));
                break;
            }
            default: break;
            }
            // The text styles go to the selected text of the attached text
            // area, once per selected text element; with none attached
            // there is nothing to style.
            if (!fontField)
                break;
            QTextCharFormat f;
            switch (branch) {
            case TextFont:
            case FontName: f.setFontFamilies({Dictionary::textOf(value)}); break;
            case TextSize:
            case FontSize: f.setFontPointSize(static_cast<float>(Dictionary::doubleOf(value))); break;
            case TextBold:
            case FontBold: f.setFontWeight(Dictionary::boolOf(value) ? QFont::Bold : QFont::Normal); break;
            case TextItalic:
            case FontItalic: f.setFontItalic(Dictionary::boolOf(value)); break;
            case TextUnderline:
            case FontUnderline: f.setFontUnderline(Dictionary::boolOf(value)); break;
            case TextAlign: fontField->setAlignment(kinds::horizontalAlignment(Dictionary::intOf(value))); break;
            case FontAlign: fontField->setAlignment(kinds::horizontalAlignment(Dictionary::intOf(value) + 1)); break;
            default: break;
            }
            if (branch != TextAlign && branch != FontAlign)
                fontField->mergeCurrentCharFormat(f);
            break;
        }
        }
    }
    Q_EMIT PropertyChanged();
}

// ---- The panels' edits ------------------------------------------------------------

void KorvaneLabelEditorSidebar::panelChanged(const QString &key, const QString &name, const QVariant &value)
{
    auto px = [&value] { return int(std::lround(Dictionary::doubleOf(value))); };
    if (sameName(key, "Rect") || sameName(key, "Line")) {
        static const std::pair<const char *, const char *> lengths[] = {
            {"Left", "X"}, {"Top", "Y"}, {"Width", "W"}, {"Height", "H"}};
        if (sameName(name, "Rotation")) {
            PropertyChangedPush(QStringLiteral("Rotation"), Dictionary::intOf(value) * 90);
            // A quarter turn exchanges the drawn width and height: the row
            // shows the selection's sizes again, as drawn now.
            auto *r = static_cast<TransformSidebarContainer *>(row(key));
            if (sameName(key, "Rect") && r && selectedItems) {
                r->changing = true;
                for (kinds::TextField *f : {r->sizWFld(), r->sizHFld()}) {
                    f->setText(QString());
                    f->setPlaceholderText(QStringLiteral("10"));
                }
                for (const LabelManager::ItemPtr &item : std::as_const(*selectedItems))
                    if (item && !sameName(item->type(), "Line")) {
                        merge(r->sizWFld(), item->Rect().width());
                        merge(r->sizHFld(), item->Rect().height());
                    }
                r->changing = false;
            }
            return;
        }
        for (const auto &[panelName, pushed] : lengths) {
            if (!sameName(name, panelName))
                continue;
            int v = px();
            auto *r = static_cast<TransformSidebarContainer *>(row(key));
            if (sameName(key, "Line") && r) {
                auto shown = [](const kinds::TextField *f) {
                    return int(std::lround(parselabels::numberFromForm(f->text())));
                };
                // A line's second pair is its far end: the extent from its
                // first. A first end typed keeps the far end where the row
                // shows it, so the extent follows the new start.
                if (sameName(name, "Width")) {
                    v -= shown(r->posXFld());
                } else if (sameName(name, "Height")) {
                    v -= shown(r->posYFld());
                } else {
                    const bool across = sameName(name, "Left");
                    PropertyChangedPush(QString::fromLatin1(pushed), v);
                    PropertyChangedPush(across ? QStringLiteral("W") : QStringLiteral("H"),
                                        shown(across ? r->sizWFld() : r->sizHFld()) - v);
                    return;
                }
            }
            // The row shows the elements as drawn (Rect: a turned one's
            // width and height exchanged), so a size typed there is the drawn
            // one, for a turned element its other extent.
            const bool size = sameName(name, "Width") || sameName(name, "Height");
            if (sameName(key, "Rect") && size && selectedItems) {
                const QList<LabelManager::ItemPtr> all = *selectedItems;
                QList<LabelManager::ItemPtr> plain, turned;
                for (const LabelManager::ItemPtr &item : all)
                    (item && (item->rotation() == 90 || item->rotation() == 270) ? turned : plain) << item;
                if (!turned.isEmpty()) {
                    const auto restore = qScopeGuard([this, all] { selectedItems = all; });
                    if (!plain.isEmpty()) {
                        selectedItems = plain;
                        PropertyChangedPush(QString::fromLatin1(pushed), v);
                    }
                    selectedItems = turned;
                    PropertyChangedPush(sameName(name, "Width") ? QStringLiteral("H") : QStringLiteral("W"), v);
                    return;
                }
            }
            PropertyChangedPush(QString::fromLatin1(pushed), v);
        }
    } else if (sameName(key, "Font")) {
        PropertyChangedPush(name, value);
    } else if (sameName(key, "Image")) {
        PropertyChangedPush(QStringLiteral("ImageData"), value);
    }
}

} // namespace sidebar
