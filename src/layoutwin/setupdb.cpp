/*
 * Leads the user through naming a database, renaming its fields and giving them pop-up values,
 * then writes the result as a personality. The pages are the values 0 to 3 of one PagePanel:
 * nextBtn_Action checks the page being left, PagePanel1_Change prepares the one arrived at, and
 * MakePersonality writes and moves to the last. Items carries the names from the second page to
 * the third, where the row number ties a field to its pop-up values and to the name of its value
 * list. The value list editor works on one row at a time and returns its values through the
 * EditingEnded signal.
 */
#include "layoutwin/setupdb.h"

#include "layoutwin/newlayoutwizard.h"
#include "personality/applypersonality.h"
#include "personality/fieldlists.h"
#include "prefs/prefs.h"
#include "state/dictionary.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "uitable/controlfactory.h"
#include "uitable/kinds.h"
#include "uitable/pictures.h"
#include "ui/uiservice.h"

#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;

namespace {

// The one shared window. A QPointer becomes null by itself when the window is deleted, so it never
// points at a dead one.
QPointer<LabelSetupDB> g_setup;

const QColor kLine(218, 218, 218);

QSize cellSize(const kinds::Listbox *list, int row, int column)
{
    return {list->columnWidth(column), list->rowHeight(row)};
}

// Judged by the item in the first column alone. A row without an item there, such as one past the
// last, counts as not selected.
bool rowSelected(const kinds::Listbox *list, int row)
{
    const QTableWidgetItem *item = list->item(row, 0);
    return item && item->isSelected();
}

// The field tables' cells: a row line along each cell's foot, the divider
// down the left of the second column, and on the value-list table the
// pop-up mark of every row's second column, white on the selected row. The
// selected row's highlight is the list's own colour, drawn first. Rows past
// the last (the empty rows the list's height leaves below it) get the lines
// only.
bool paintFieldCell(QPainter *g, const kinds::Listbox *list, int row, int column, QSize s, bool marks)
{
    // A table without rows is left to the list's own painting; false tells the caller that the
    // background was not handled.
    if (list->rowCount() == 0)
        return false;
    const int w = s.width(), h = s.height();
    // paintRowsBelow also passes rows past the last. They have no items, so neither the highlight
    // nor the pop-up mark may be drawn for them.
    const bool existing = row < list->rowCount();
    const bool selected = existing && rowSelected(list, row);
    if (selected)
        g->fillRect(QRect(0, 0, w, h), list->palette().color(QPalette::Highlight));
    g->setPen(kLine);
    g->drawLine(0, h - 1, w, h - 1);
    if (column == 1)
        g->drawLine(0, 0, 0, h - 1);
    if (marks && column == 1 && existing) {
        // The two triangles stand 4 to 10 points in from the right edge, above and below the
        // middle. In a cell 30 high m is 15: the lower one has its base at 17 and its tip at 21,
        // the upper one its base at 12 and its tip at 8.
        const int m = h / 2;
        const QColor ink = selected ? QColor(Qt::white) : QColor(Qt::black);
        g->setPen(Qt::NoPen);
        g->setBrush(ink);
        const QPoint down[] = {{w - 10, m + 2}, {w - 4, m + 2}, {w - 7, m + 6}};
        const QPoint up[] = {{w - 10, m - 3}, {w - 4, m - 3}, {w - 7, m - 7}};
        g->drawPolygon(down, 3);
        g->drawPolygon(up, 3);
    }
    return true;
}

// The empty rows below a field table's last row, in the table's row
// height, painted before the list paints its rows over the top.
void paintRowsBelow(kinds::Listbox *list, bool marks)
{
    const int count = list->rowCount();
    // Without a last row there is no position to start from.
    if (count == 0)
        return;
    const int h = list->verticalHeader()->defaultSectionSize();
    // The foot of the last row in viewport coordinates, so it moves with scrolling. Three rows of
    // 30, unscrolled, give 90; in a viewport 118 high one empty row is then drawn at 90, and the
    // loop ends at 120.
    int y = list->rowViewportPosition(count - 1) + list->rowHeight(count - 1);
    QWidget *port = list->viewport();
    // A row height of 0 would never move y on, and the loop below would not end.
    if (h <= 0 || y >= port->height())
        return;
    QPainter g(port);
    for (int row = count; y < port->height(); ++row, y += h) {
        for (int c = 0; c < list->columnCount(); ++c) {
            const QRect cell(list->columnViewportPosition(c), y, list->columnWidth(c), h);
            // paintFieldCell draws from 0, 0, so the painter is moved to each cell and clipped to
            // it. The restore undoes both before the next cell.
            g.save();
            g.translate(cell.topLeft());
            g.setClipRect(QRect(QPoint(0, 0), cell.size()));
            paintFieldCell(&g, list, row, c, cell.size(), marks);
            g.restore();
        }
    }
}

// The text white on the selected row, else black, where the style puts a
// cell's text; the "Popup Values" column's stands 5 points further right,
// clear of the divider. Drawn here, as the background is: the list would
// give a row whose background it did not paint the unselected colour.
bool paintFieldText(QPainter *g, const kinds::Listbox *list, int row, int column, bool shifted)
{
    g->setPen(rowSelected(list, row) ? QColor(Qt::white) : QColor(Qt::black));
    const QSize s = cellSize(list, row, column);
    // Where the style's item text starts: its focus-frame margin and one.
    int x = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    if (shifted && column == 1)
        x += 5;
    // The same margin is kept on both sides. If the style's margin is 2, x is 3, or 8 in the
    // shifted column, and a cell 294 wide then leaves 278 for the text. Longer text is cut with an
    // ellipsis at the right.
    const QRect box(x, 0, s.width() - 2 * x, s.height());
    g->setFont(list->font());
    g->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                g->fontMetrics().elidedText(list->Cell(row, column), Qt::ElideRight, box.width()));
    return true;
}

ControlRecord caption(const char *name, const QString &t, int x, int y, int w, int h)
{
    return control(QStringLiteral("Label"), QString::fromLatin1(name))
        .at(x, y, w, h)
        .set(QStringLiteral("Text"), t)
        .set(QStringLiteral("TextAlign"), 2)
        .set(QStringLiteral("Multiline"), true);
}

ControlRecord buttonRecord(const char *name, const QString &t, int x, int y, int w, int h)
{
    return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name)).at(x, y, w, h).set(QStringLiteral("text"), t);
}

// The values of a "Popup Values" text: split at commas, trimmed, blanks
// dropped.
QStringList valuesOf(const QString &text)
{
    // Reads back what ValueEditControl1_EditingEnded writes: "Red, Blue, " splits into "Red", "
    // Blue" and " ", and comes out as Red and Blue. The separator after the last value therefore
    // adds no empty value.
    QStringList out;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString v = piece.trimmed();
        if (!v.isEmpty())
            out << v;
    }
    return out;
}

// The control kinds of this window that the builder makes.
void registerKinds()
{
    // Registers both kinds once, however many windows are made. The constructor calls this before
    // build, since its control table names them.
    static const bool once = [] {
        tablewin::registerKind(
            QStringLiteral("popupString"), [](QWidget *parent, QObject *) -> QObject * { return new popupString(parent); },
            true, QStringLiteral("popupString"));
        tablewin::registerKind(
            QStringLiteral("ValueEditControl"),
            [](QWidget *parent, QObject *) -> QObject * { return new ValueEditControl(parent); }, true,
            QStringLiteral("ValueEditControl"));
        return true;
    }();
    (void)once;
}

} // namespace

// ---- The value list editor ----------------------------------------------------

ValueEditControl::ValueEditControl(QWidget *parent) : Tabled(QStringLiteral("ValueEditControl"), QSize(302, 126), parent)
{
    using namespace tablewin;
    resize(302, 126);
    // The strip at the foot has two pages in the same place: Done, minus and plus on the first,
    // the entry field with cross and check on the second. in() counts pages from 1 but the panel's
    // value counts from 0, so setValue(1) shows the controls placed with in(..., 2).
    LayoutTable t;
    t << control(QStringLiteral("Canvas"), QStringLiteral("BGCanv")).at(0, 0, 302, 126).lock(LockAll)
      << control(QStringLiteral("Listbox"), QStringLiteral("valsTbl"))
             .in(QStringLiteral("BGCanv"))
             .at(10, 20, 282, 68)
             .lock(LockAll)
             .set(QStringLiteral("DefaultRowHeight"), 25)
             .set(QStringLiteral("EnableDragReorder"), true)
      << control(QStringLiteral("Label"), QStringLiteral("noValLbl"))
             .in(QStringLiteral("BGCanv"))
             .at(10, 20, 282, 68)
             .lock(LockAll)
             .set(QStringLiteral("Text"), QStringLiteral("No Values"))
             .set(QStringLiteral("TextAlign"), 2)
             .set(QStringLiteral("TextColor"), QColor(175, 175, 175))
             .set(QStringLiteral("TextSize"), 18)
      << control(QStringLiteral("PagePanel"), QStringLiteral("PagePanel1"))
             .in(QStringLiteral("BGCanv"))
             .at(5, 89, 292, 32)
             .lock(LockLeft | LockRight | LockBottom)
             .set(QStringLiteral("PanelCount"), 2)
      << buttonRecord("doneBtn", QStringLiteral("Done"), 10, 94, 68, 22).in(QStringLiteral("PagePanel1"), 1).lock(LockLeft | LockBottom)
      << buttonRecord("remValBtn", QString(), 237, 94, 28, 22)
             .in(QStringLiteral("PagePanel1"), 1)
             .lock(LockRight | LockBottom)
             .image(QStringLiteral("minus"))
             .set(QStringLiteral("hasImage"), true)
             .disabled()
      << buttonRecord("addValBtn", QString(), 264, 94, 28, 22)
             .in(QStringLiteral("PagePanel1"), 1)
             .lock(LockRight | LockBottom)
             .image(QStringLiteral("plus"))
             .set(QStringLiteral("hasImage"), true)
      << control(QStringLiteral("TextField"), QStringLiteral("valTxt"))
             .in(QStringLiteral("PagePanel1"), 2)
             .at(10, 94, 229, 22)
             .lock(LockLeft | LockRight | LockBottom)
      << buttonRecord("cancelAddBtn", QString(), 237, 94, 28, 22)
             .in(QStringLiteral("PagePanel1"), 2)
             .lock(LockRight | LockBottom)
             .image(QStringLiteral("cross"))
             .set(QStringLiteral("hasImage"), true)
      << buttonRecord("addValBtn1", QString(), 264, 94, 28, 22)
             .in(QStringLiteral("PagePanel1"), 2)
             .lock(LockRight | LockBottom)
             .image(QStringLiteral("check"))
             .set(QStringLiteral("hasImage"), true);
    build(t);
    // The label covers exactly the list's area, so mouse events have to pass through it to the
    // list.
    noValLbl()->setAttribute(Qt::WA_TransparentForMouseEvents);
    kinds::Listbox *list = valsTbl();
    auto *bg = single<Canvas>(QStringLiteral("BGCanv"));
    connect(bg, &Canvas::Paint, this, [this, bg](QPainter *g) { paintBalloon(*g, bg->width(), bg->height()); });
    connect(bg, &Canvas::MouseDown, this, [](int, int, bool *accept) { *accept = true; });
    layoutwin::connectActions<ValueEditControl>(this, {{"addValBtn", &ValueEditControl::addValBtn_Action},
                                                       {"addValBtn1", &ValueEditControl::addValBtn1_Action},
                                                       {"cancelAddBtn", &ValueEditControl::cancelAddBtn_Action},
                                                       {"remValBtn", &ValueEditControl::remValBtn_Action},
                                                       {"doneBtn", &ValueEditControl::doneBtn_Action}});
    // The minus button starts disabled in the table above and follows the selection from here on.
    connect(list, &QTableWidget::itemSelectionChanged, this,
            [this] { button("remValBtn")->setEnabled(!valsTbl()->selectedItems().isEmpty()); });
    // A line along the foot of every row that holds a value; the list
    // paints its own background as well.
    connect(list, &kinds::Listbox::CellBackgroundPaint, this, [list](QPainter *g, int r, int c, bool *handled) {
        *handled = false;
        // Rows past the last hold no value and get no line.
        if (r >= list->rowCount())
            return;
        const QSize s = cellSize(list, r, c);
        g->setPen(kLine);
        g->drawLine(0, s.height() - 1, s.width(), s.height() - 1);
    });
    // Return and Escape press the check and cross buttons, so keyboard and mouse go through the
    // same handlers.
    connect(valTxt(), &kinds::TextField::KeyDown, this, [this](const QString &key, bool *handled) {
        if (key == QString(QChar(uicommon::key::Return))) {
            *handled = true;
            button("addValBtn1")->push();
        } else if (key == QString(QChar(uicommon::key::Escape))) {
            *handled = true;
            button("cancelAddBtn")->push();
        }
    });
    list->installEventFilter(this);
}

bool ValueEditControl::eventFilter(QObject *watched, QEvent *event)
{
    // Backspace in the list removes the selected value.
    if (watched == valsTbl() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace) {
        // Pressed through the button, so that Backspace and a click share remValBtn_Action.
        button("remValBtn")->push();
        return true;
    }
    return Tabled::eventFilter(watched, event);
}

kinds::Listbox *ValueEditControl::valsTbl() const { return single<kinds::Listbox>(QStringLiteral("valsTbl")); }
kinds::Label *ValueEditControl::noValLbl() const { return single<kinds::Label>(QStringLiteral("noValLbl")); }
kinds::TextField *ValueEditControl::valTxt() const { return single<kinds::TextField>(QStringLiteral("valTxt")); }
kinds::PagePanel *ValueEditControl::PagePanel1() const { return single<kinds::PagePanel>(QStringLiteral("PagePanel1")); }
ButtonBox *ValueEditControl::button(const char *name) const { return single<ButtonBox>(QString::fromLatin1(name)); }

// The rows come first, because showNoValues decides by the list's count.
void ValueEditControl::load(const QStringList &values)
{
    layoutwin::fillRows(valsTbl(), values);
    showNoValues();
}

// Gives the values in the list's row order, so an order the user made by dragging carries over
// into the stored text.
QStringList ValueEditControl::values() const
{
    QStringList out;
    for (int r = 0; r < valsTbl()->ListCount(); ++r)
        out << valsTbl()->Cell(r, 0);
    return out;
}

// Not tied to the list's own signals: code that adds or removes values has to call this
// afterwards, or the label would no longer match the list.
void ValueEditControl::showNoValues() { noValLbl()->setVisible(valsTbl()->ListCount() == 0); }

void ValueEditControl::addValBtn_Action()
{
    PagePanel1()->setValue(1);
    valTxt()->setFocus();
}

void ValueEditControl::addValBtn1_Action()
{
    const QString v = valTxt()->text().trimmed();
    // The field's values are kept as one text, each followed by ", ", and
    // read back split at every comma: a value holding a comma would come
    // back as two. It is refused, and stays in the box to be retyped.
    if (v.contains(QLatin1Char(','))) {
        ui::msgbox(QStringLiteral("A pop-up value cannot hold a comma, since commas separate the values. Please type "
                                  "the value without one."));
        return;
    }
    // A blank entry adds nothing and leaves the entry page open. An accepted value goes to the end
    // of the list, and the panel returns to the page with Done.
    if (!v.isEmpty()) {
        valsTbl()->AddRow(v);
        PagePanel1()->setValue(0);
    }
    showNoValues();
}

void ValueEditControl::cancelAddBtn_Action()
{
    PagePanel1()->setValue(0);
    showNoValues();
}

void ValueEditControl::remValBtn_Action()
{
    // Removes the first selected row and does nothing when none is selected.
    const QList<QTableWidgetItem *> chosen = valsTbl()->selectedItems();
    if (!chosen.isEmpty())
        valsTbl()->removeRow(chosen.first()->row());
    showNoValues();
}

void ValueEditControl::doneBtn_Action()
{
    // The values are read before anything else, because the rows are deleted at the end. The
    // signal's receiver stores them and hides this control; emptying the list then leaves nothing
    // of this field for the next one.
    const QStringList v = values();
    Q_EMIT EditingEnded(v);
    valsTbl()->DeleteAllRows();
}

// Draws a soft shadow, then the light body with its outline, then the arrow at the top centre. The
// order matters, since each step covers part of the one before.
void ValueEditControl::paintBalloon(QPainter &g, int W, int H)
{
    const int m = W / 2;
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    g.setOpacity(uicommon::opacityFor(98));
    // Five shapes, each one point smaller on every side, are laid over each other, so the shade
    // builds up from the rim inwards. At 302 by 126 the first is 300 by 114 at 1, 11 and the last
    // 292 by 106 at 5, 15, the same rectangle as the body.
    for (int i = 1; i <= 5; ++i) {
        g.drawRoundedRect(QRect(i, i + 10, W - 2 * i, H - 10 - 2 * i), 6, 6);
        g.drawPolygon(QPolygon{QPoint(m, i), QPoint(m + 16 - i, 16 - i), QPoint(m - (16 - i), 16 - i)});
    }
    const QRect body(5, 15, W - 10, H - 20);
    g.setOpacity(1.0);
    g.setBrush(QColor(245, 245, 245));
    g.drawRoundedRect(body, 5, 5);
    g.setOpacity(uicommon::opacityFor(80));
    g.setPen(Qt::black);
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(body, 5, 5);
    g.setOpacity(1.0);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(245, 245, 245));
    // The filled arrow reaches one point below the body's top edge and so wipes out the outline at
    // its foot. Only its two slanted sides are drawn afterwards, which makes arrow and body one
    // shape.
    g.drawPolygon(QPolygon{QPoint(m, 5), QPoint(m + 11, 16), QPoint(m - 11, 16)});
    g.setOpacity(uicommon::opacityFor(80));
    g.setPen(Qt::black);
    g.drawLine(m, 5, m + 10, 15);
    g.drawLine(m, 5, m - 10, 15);
}

// ---- The set-up window ----------------------------------------------------------

LabelSetupDB::LabelSetupDB(QWidget *parent) : Tabled(QStringLiteral("LabelSetupDB"), QSize(628, 326), parent)
{
    registerKinds();
    fixTitled(QStringLiteral("Setup Database"));
    LayoutTable t;
    // Both field tables share one place and shape on different pages. The height of 148 is written
    // again in ValueEditControl1_EditingEnded, which restores it after an edit, so the two must
    // stay equal.
    auto table = [](const char *name, int page) {
        return control(QStringLiteral("Listbox"), QString::fromLatin1(name))
            .in(QStringLiteral("PagePanel1"), page)
            .at(20, 131, 588, 148)
            .set(QStringLiteral("ColumnCount"), 2)
            .set(QStringLiteral("HasHeading"), true)
            .set(QStringLiteral("ColumnWidths"), QStringLiteral("50%,50%"))
            .set(QStringLiteral("DefaultRowHeight"), 30);
    };
    // The hint and the value list editor belong to no page: they stand directly in the window,
    // start hidden and are raised over the page when shown.
    t << buttonRecord("nextBtn", QStringLiteral("Next"), 535, 289, 82, 28)
      << buttonRecord("prevBtn", QStringLiteral("Previous"), 441, 289, 82, 28)
      << control(QStringLiteral("navInfoBar"), QStringLiteral("titleBar"))
             .at(0, 0, 628, 42)
             .set(QStringLiteral("title"), QStringLiteral("Setup Database"))
             .set(QStringLiteral("colour"), QColor(23, 116, 214))
             .set(QStringLiteral("textColor"), QColor(Qt::white))
             .set(QStringLiteral("textSize"), 18)
             .set(QStringLiteral("Font"), QStringLiteral("System"))
      << control(QStringLiteral("PagePanel"), QStringLiteral("PagePanel1")).at(0, 41, 628, 238).set(QStringLiteral("PanelCount"), 4)
      << caption("DBNameLbl",
               QStringLiteral("Enter a name for your database.\r\r(This can be a description of the contents of your "
                              "database.\re.g. Books, Items, Students, etc.)"),
               20, 55, 588, 79)
             .in(QStringLiteral("PagePanel1"), 1)
      << control(QStringLiteral("TextField"), QStringLiteral("DBNameFld"))
             .in(QStringLiteral("PagePanel1"), 1)
             .at(173, 158, 281, 28)
             .set(QStringLiteral("CueText"), QStringLiteral("Items"))
      << caption("FieldNamesLbl",
               QStringLiteral("Enter names for database fields, the current names are shown in the New Name list. To "
                              "remove fields delete the name from the New Name list.\rThis is a descriptive name for "
                              "the contents of each field in the Database.\rBlank unnamed fields will be hidden when "
                              "editing your database."),
               20, 55, 588, 73)
             .in(QStringLiteral("PagePanel1"), 2)
      << table("fldTbl", 2)
      << caption("PopupsLbl",
               QStringLiteral("Field Popups\r\rAdd popup menus to allow selection of pre-defined values when editing "
                              "an item\rOr click the next button if you do not need popups."),
               20, 55, 588, 74)
             .in(QStringLiteral("PagePanel1"), 3)
      << table("fldTbl1", 3)
      << caption("Label1", QStringLiteral("Database Setup Complete.\r\rYou may now close this window."), 20, 88, 588, 67)
             .in(QStringLiteral("PagePanel1"), 4)
             .set(QStringLiteral("TextSize"), 16)
      << control(QStringLiteral("Canvas"), QStringLiteral("tickCanv")).in(QStringLiteral("PagePanel1"), 4).at(281, 164, 66, 68)
      << control(QStringLiteral("popupString"), QStringLiteral("popupString1")).at(-220, 290, 185, 40).hidden()
      << control(QStringLiteral("ValueEditControl"), QStringLiteral("ValueEditControl1")).at(35, 171, 559, 130).hidden();
    build(t);
    const QPair<const char *, QStringList> headings[] = {
        {"fldTbl", {QStringLiteral("Default Name"), QStringLiteral("New Name")}},
        {"fldTbl1", {QStringLiteral("Field Name"), QStringLiteral("Popup Values")}}};
    for (const auto &[name, labels] : headings) {
        kinds::Listbox *l = single<kinds::Listbox>(QString::fromLatin1(name));
        l->setHorizontalHeaderLabels(labels);
        l->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        // The list starts no edit by itself; fldTbl_CellClick opens the editor with editItem, and
        // only in the second column.
        l->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Without tracking, mouse moves arrive only while a button is held, and the "Click to
        // Edit" hint could not follow the pointer.
        l->setMouseTracking(true);
        l->viewport()->setMouseTracking(true);
    }
    popupString *hint = popupString1();
    hint->Text = QStringLiteral("Click to Edit");
    hint->textColour = Qt::white;
    hint->colour = Qt::black;
    hint->transparency = 30;
    m_values = single<ValueEditControl>(QStringLiteral("ValueEditControl1"));
    m_values->raise();
    hint->raise();
    Canvas *tick = single<Canvas>(QStringLiteral("tickCanv"));
    connect(tick, &Canvas::Paint, tick, [](QPainter *g) { g->drawPixmap(0, 0, tablewin::pictures::get(QStringLiteral("authTick"))); });

    connect(nextBtn(), &ButtonBox::Action, this, [this] { nextBtn_Action(); });
    connect(prevBtn(), &ButtonBox::Action, this, [this] { prevBtn_Action(); });
    connect(PagePanel1(), &kinds::PagePanel::Change, this, [this] { PagePanel1_Change(); });
    connect(fldTbl(), &QTableWidget::cellClicked, this, [this](int r, int c) { fldTbl_CellClick(r, c); });
    // Takes a finished edit of the new name over into Items, which the pop-ups page and
    // definition() read. The row is then no longer the edited one, so the hint may show over it
    // again.
    connect(fldTbl(), &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (m_filling || c != 1 || r < 0 || r >= Items.size())
            return;
        Items[r] = {fldTbl()->Cell(r, 0), fldTbl()->Cell(r, 1)};
        currentlyEditingRow = -1;
    });
    connect(fldTbl1(), &QTableWidget::cellClicked, this, [this](int r, int c) { fldTbl1_CellClick(r, c); });
    for (kinds::Listbox *table : {fldTbl(), fldTbl1()}) {
        // True for the value-list table alone; it brings both the pop-up marks and the text set
        // further right.
        const bool marks = table == fldTbl1();
        connect(table, &kinds::Listbox::CellBackgroundPaint, this,
                [table, marks](QPainter *g, int r, int c, bool *handled) {
                    *handled = paintFieldCell(g, table, r, c, cellSize(table, r, c), marks);
                });
        connect(table, &kinds::Listbox::CellTextPaint, this,
                [table, marks](QPainter *g, int r, int c, bool *handled) {
                    *handled = paintFieldText(g, table, r, c, marks);
                });
        // Mouse and paint events of a table go to its viewport, not to the list itself, so the
        // filter has to sit there.
        table->viewport()->installEventFilter(this);
    }
    connect(m_values, &ValueEditControl::EditingEnded, this,
            [this](const QStringList &v) { ValueEditControl1_EditingEnded(v); });

    // The open event: the current personality's fields into the name table.
    loadDefaults();
    // Adding a row and changing an item's flags both raise cellChanged, which would write to Items
    // while the loop below is still reading it.
    m_filling = true;
    for (const personality::Pair &p : std::as_const(Items)) {
        // A field without a new name starts with its default name in both columns.
        fldTbl()->AddRow(QStringList{p.Left, p.Right.isEmpty() ? p.Left : p.Right});
        const int r = fldTbl()->ListCount() - 1;
        // The default name in the first column cannot be edited; the new name in the second can.
        for (int c = 0; c < 2; ++c)
            if (QTableWidgetItem *item = fldTbl()->item(r, c))
                item->setFlags(c == 1 ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    }
    m_filling = false;
    PagePanel1()->setValue(0);
}

LabelSetupDB *LabelSetupDB::instance()
{
    // A closed window may still exist for a while. Letting go of it here makes sharedInstance
    // start from an empty pointer instead of that window.
    if (g_setup && g_setup->isClosed())
        g_setup.clear();
    return layoutwin::sharedInstance(g_setup);
}

// A window that was deleted and one that is merely closed both count as not open.
bool LabelSetupDB::isOpen() { return !g_setup.isNull() && !g_setup->isClosed(); }

ButtonBox *LabelSetupDB::nextBtn() const { return single<ButtonBox>(QStringLiteral("nextBtn")); }
ButtonBox *LabelSetupDB::prevBtn() const { return single<ButtonBox>(QStringLiteral("prevBtn")); }
kinds::PagePanel *LabelSetupDB::PagePanel1() const { return single<kinds::PagePanel>(QStringLiteral("PagePanel1")); }
kinds::TextField *LabelSetupDB::DBNameFld() const { return single<kinds::TextField>(QStringLiteral("DBNameFld")); }
kinds::Listbox *LabelSetupDB::fldTbl() const { return single<kinds::Listbox>(QStringLiteral("fldTbl")); }
kinds::Listbox *LabelSetupDB::fldTbl1() const { return single<kinds::Listbox>(QStringLiteral("fldTbl1")); }
popupString *LabelSetupDB::popupString1() const { return single<popupString>(QStringLiteral("popupString1")); }

// The three arrays run in step, so k picks the same record kind in each. The left name is the
// default and the right the new one; both start out equal.
void LabelSetupDB::loadDefaults()
{
    const char *kinds[] = {"Item", "User", "Location"};
    personality::Pairs *pairs[] = {&Items, &Users, &Locations};
    QStringList *types[] = {&ItemTypes, &UserTypes, &LocationTypes};
    for (int k = 0; k < 3; ++k) {
        pairs[k]->clear();
        const QStringList names = importstuff::fieldNamesFromPersonality(QString::fromLatin1(kinds[k]));
        for (const QString &n : names)
            pairs[k]->push_back({n, n});
        *types[k] = importstuff::fieldTypesFromPersonality(QString::fromLatin1(kinds[k]));
        // Without stored types each field gets "Any", so that there are as many types as names:
        // five names give five entries.
        if (types[k]->isEmpty())
            for (qsizetype i = 0; i < names.size(); ++i)
                *types[k] << QStringLiteral("Any");
    }
}

void LabelSetupDB::nextBtn_Action()
{
    switch (PagePanel1()->value()) {
    case 0:
        // A name of spaces only counts as empty, as definition() trims it as well.
        if (DBNameFld()->text().trimmed().isEmpty())
            ui::msgbox(QStringLiteral("You must enter a name for your database."));
        else
            PagePanel1()->setValue(1);
        return;
    case 1: {
        // One new name that is not blank is enough, so the loop leaves at the first it finds.
        // Blank ones are allowed, being the way to remove a field.
        for (int r = 0; r < fldTbl()->ListCount(); ++r)
            if (!fldTbl()->Cell(r, 1).trimmed().isEmpty()) {
                PagePanel1()->setValue(2);
                return;
            }
        ui::msgbox(QStringLiteral("You must have at least one visible named field."));
        return;
    }
    case 2:
        // The page is not changed here: MakePersonality moves on itself, and only after the
        // personality was written.
        MakePersonality();
        return;
    case 3:
        // The new layout wizard may not be open. If it is, it is moved to its own page before this
        // window closes.
        if (LabelCreateNew1 *wizard = LabelCreateNew1::current())
            wizard->PagePanel1()->setValue(3);
        closeWindow();
        return;
    default:
        return;
    }
}

void LabelSetupDB::prevBtn_Action()
{
    const int v = PagePanel1()->value();
    // On the first page there is nothing to go back to, so the button closes the window without
    // writing anything.
    if (v == 0)
        closeWindow();
    else
        PagePanel1()->setValue(v - 1);
}

// Runs on arrival at a page, from either direction, and sets up the buttons and, for the pop-ups
// page, the rows.
void LabelSetupDB::PagePanel1_Change()
{
    const int p = PagePanel1()->value();
    prevBtn()->setEnabled(true);
    if (p == 2) {
        // One row per item field, its values kept by row across visits.
        QStringList kept;
        // The names may have changed on the page before, so the rows are rebuilt, and the pop-up
        // values are set aside first. On the first visit the table is empty and kept.value(i)
        // gives an empty text for each row.
        for (int r = 0; r < fldTbl1()->ListCount(); ++r)
            kept << fldTbl1()->Cell(r, 1);
        fldTbl1()->DeleteAllRows();
        // Fields whose new name was removed get a row too. Row and field numbers thus stay the
        // same, which definition() needs to name the value lists.
        for (qsizetype i = 0; i < Items.size(); ++i)
            fldTbl1()->AddRow(QStringList{Items[i].Right, kept.value(i)});
        nextBtn()->setText(QStringLiteral("Create"));
    } else if (p == 3) {
        // Loads the personality just written, by the name in origDBName. That has to be set before
        // the panel changes to this page.
        init::loadPersonality(origDBName);
        init::prefsdictionary.setValue(QStringLiteral("dbInited"), true);
        init::saveprefs();
        // The personality is written by now, so there is no way back to the earlier pages.
        prevBtn()->setVisible(false);
        nextBtn()->setText(QStringLiteral("Close"));
    } else {
        nextBtn()->setText(QStringLiteral("Next"));
    }
    prevBtn()->update();
    nextBtn()->update();
}

// Collects the entries of all pages without changing anything. The item fields come from Items,
// the pop-up values straight from the third page's table.
personality::Definition LabelSetupDB::definition() const
{
    personality::Definition d;
    d.name = DBNameFld()->text().trimmed();
    // The word for a single record is the name without a final s in either case: "Books" gives
    // "Book", while "Staff" stays as it is.
    d.itemWord = d.name.endsWith(QLatin1Char('s'), Qt::CaseInsensitive) ? d.name.chopped(1) : d.name;
    d.userWord = QStringLiteral("user");
    d.locationWord = QStringLiteral("location");
    d.items = Items;
    d.users = Users;
    d.locations = Locations;
    d.itemTypes = ItemTypes;
    d.userTypes = UserTypes;
    d.locationTypes = LocationTypes;
    // The value lists are those of the pop-ups page, row by row, and no
    // others: neither a replaced personality's nor Default's.
    d.keepReplacedValueLists = false;
    d.onlyTheseValueLists = true;
    for (int r = 0; r < fldTbl1()->ListCount(); ++r) {
        const QString cellText = fldTbl1()->Cell(r, 1);
        if (cellText.trimmed().isEmpty())
            continue;
        // The values are joined with a carriage return after each, so "Red, Blue, " in row 2
        // becomes datalist2 with Red and Blue on a line each.
        QString file;
        for (const QString &v : valuesOf(cellText))
            file += v + QLatin1Char('\r');
        // The number is the row, counted from 0, not a running count of lists. If only rows 0 and
        // 3 hold values, the lists are datalist0 and datalist3.
        d.valueLists.insert(QStringLiteral("datalist") + QString::number(r), file);
    }
    return d;
}

bool LabelSetupDB::MakePersonality()
{
    const personality::Definition d = definition();
    if (personality::writePersonality(d, this) != personality::WriteOutcome::Written)
        return false; // nothing written: the window stays on its pop-ups page
    // Set before the page changes, because PagePanel1_Change loads the personality by this name.
    // It is taken from the definition, as the name field is given the item word on the next line.
    origDBName = d.name;
    DBNameFld()->setText(d.itemWord);
    PagePanel1()->setValue(3);
    return true;
}

void LabelSetupDB::fldTbl_CellClick(int row, int column)
{
    if (column == 1 && row >= 0 && row < fldTbl()->ListCount()) {
        // Remembered so that moving the mouse over this row does not bring the hint back on top of
        // the open editor. A click anywhere else in the table sets it to -1, meaning no row.
        currentlyEditingRow = row;
        popupString1()->hide();
        fldTbl()->editItem(fldTbl()->item(row, 1));
    } else {
        currentlyEditingRow = -1;
    }
}

void LabelSetupDB::fldTbl1_CellClick(int row, int column)
{
    if (column != 1 || row < 0 || row >= fldTbl1()->ListCount())
        return;
    const QString cellText = fldTbl1()->Cell(row, 1);
    QMenu menu(this);
    if (!cellText.isEmpty()) {
        // The present values are listed for reading only: choosing one matches neither of the two
        // actions compared below, so nothing changes.
        for (const QString &v : valuesOf(cellText))
            uicommon::addMenuRow(&menu, v);
        menu.addSeparator();
    }
    QAction *edit = uicommon::addMenuRow(&menu, QStringLiteral("Edit Popup Values"));
    QAction *remove = uicommon::addMenuRow(&menu, QStringLiteral("Remove Popup"));
    QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos());
    // Removing empties the cell. definition() skips blank cells, so the field then gets no value
    // list.
    if (chosen == remove)
        fldTbl1()->setCell(row, 1, QString());
    else if (chosen == edit)
        editPopupValues(row);
}

void LabelSetupDB::editPopupValues(int row)
{
    // Both buttons are off until the editor ends; otherwise the page could be left, or the
    // personality written, while the values are still only in the editor.
    nextBtn()->setEnabled(false);
    prevBtn()->setEnabled(false);
    kinds::Listbox *t = fldTbl1();
    // Shrinks the table so that the field being edited stays in view above the editor. Its foot is
    // then at 131 + 45 = 176, just where the tip of the balloon's arrow stands: the editor's top
    // at 171 plus 5.
    t->resize(t->width(), 45);
    // The list's index is also how ValueEditControl1_EditingEnded finds the row to write to, as
    // the signal carries only the values.
    t->setListIndex(row);
    t->scrollToItem(t->item(row, 0), QAbstractItemView::PositionAtTop);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The editor is filled before it is shown; a cell without values gives an empty list and the
    // "No Values" label.
    m_values->load(valuesOf(t->Cell(row, 1)));
    m_values->show();
    m_values->raise();
}

// Writes the values back to the row and undoes, step by step, what editPopupValues did to the
// window.
void LabelSetupDB::ValueEditControl1_EditingEnded(const QStringList &values)
{
    QString text;
    // Each value is followed by the separator, the last one too: Red and Blue give "Red, Blue, ".
    // An empty list gives an empty text, the same as a removed pop-up.
    for (const QString &v : values)
        text += v + QStringLiteral(", ");
    kinds::Listbox *t = fldTbl1();
    // Read before the selection and the current cell are cleared below, since afterwards the row
    // is no longer known.
    const int row = t->listIndex();
    if (row >= 0)
        t->setCell(row, 1, text);
    // Back to the height the table was designed with.
    t->resize(t->width(), 148);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->clearSelection();
    t->setCurrentCell(-1, -1);
    m_values->hide();
    nextBtn()->setEnabled(true);
    prevBtn()->setEnabled(true);
}

void LabelSetupDB::paintEvent(QPaintEvent *e)
{
    QPainter g(this);
    g.fillRect(rect(), Qt::white);
    g.setPen(QColor(200, 200, 200));
    // The dividing line above the buttons: at the design height of 326 it lies at 278, and the
    // buttons begin at 289.
    g.drawLine(0, height() - 48, width(), height() - 48);
    Tabled::paintEvent(e);
}

// Paints the empty rows and steers the hint, but passes the event on in each case. The list
// therefore still paints its own rows after the empty ones. paintRowsBelow may open its painter
// here because the viewport is being painted at that moment.
bool LabelSetupDB::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        if (watched == fldTbl()->viewport())
            paintRowsBelow(fldTbl(), false);
        else if (watched == fldTbl1()->viewport())
            paintRowsBelow(fldTbl1(), true);
    }
    if (watched == fldTbl()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            // The event's position is in viewport coordinates, as rowAt and columnAt expect. Both
            // give -1 where there is no cell, so the hint stays hidden below the last row.
            const int row = fldTbl()->rowAt(p.y()), column = fldTbl()->columnAt(p.x());
            // Mapped to the list, which adds the height of the heading above the viewport.
            const QPoint inList = fldTbl()->viewport()->mapTo(fldTbl(), p);
            if (row >= 0 && column == 1 && row != currentlyEditingRow) {
                // The height is carried on from the list to the window, the hint's parent, and 12
                // points are added so that the hint stands below the pointer.
                popupString1()->move(inList.x(), inList.y() + fldTbl()->mapTo(this, QPoint(0, 0)).y() + 12);
                popupString1()->show();
                popupString1()->raise();
                fldTbl()->viewport()->setCursor(Qt::IBeamCursor);
            } else {
                popupString1()->hide();
                fldTbl()->viewport()->setCursor(Qt::ArrowCursor);
            }
        } else if (event->type() == QEvent::Leave) {
            // No more moves arrive once the pointer is outside, so the hint has to be hidden here.
            popupString1()->hide();
        }
    }
    return Tabled::eventFilter(watched, event);
}
