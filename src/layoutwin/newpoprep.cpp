/*
 * Lets the user pick fields for a report from one of three record kinds and give each chosen field
 * a width from 0 to 100. Moving a field into the report list also appends a width row to a
 * scrolled strip; removing one rebuilds the strip from the list. A dragged slider reports to the
 * window, which rebalances the other rows, while a typed number stays within its own row. The
 * setting flag on a row separates the two: while it is true, slider changes update the number but
 * go no further. Event_Open fills the kind menu and the first field list.
 */
#include "layoutwin/newpoprep.h"

#include "state/runstate.h"
#include "state/wordforms.h"
#include "layoutwin/reportcolumns.h"
#include "personality/fieldlists.h"
#include "uicommon/ButtonBox.h"
#include "uitable/controlfactory.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QKeyEvent>
#include <algorithm>
#include <QSlider>

namespace {

using tablewin::control;
using tablewin::LayoutTable;
using tablewin::LockAll;
using tablewin::LockBottom;
using tablewin::LockLeft;
using tablewin::LockRight;
using tablewin::LockTop;

// Used as the height of a width row, as the step from one row to the next and in the scroll range,
// so the three stay in agreement.
constexpr int kRowHeight = 40;

QObject *makeSlider(QWidget *container, QObject *)
{
    auto *s = new QSlider(Qt::Horizontal, container);
    s->setRange(0, 100);
    s->setSingleStep(1);
    s->setPageStep(20);
    // With tracking on, valueChanged arrives during the drag, so the other columns rebalance while
    // the handle moves and not just on release.
    s->setTracking(true);
    return s;
}

// The static initialiser runs once per process, however many rows are built. It has to run before
// a row's table is built, because that table names the "Slider" kind.
void registerSlider()
{
    static const bool done = [] {
        tablewin::registerKind(QStringLiteral("Slider"), makeSlider, true, QStringLiteral("QSlider"));
        return true;
    }();
    (void)done;
}

LayoutTable widthRowTable(const QString &title)
{
    return {
        control("Label", "titleLbl").at(20, 10, 222, 20).set("Text", title).set("TextAlign", 3),
        control("Rectangle", "Rectangle1").at(0, 38, 545, 1).lock(LockLeft | LockTop | LockRight)
            .set("FillColor", QColor(201, 201, 201)).set("BorderWidth", 0),
        control("Slider", "widSlider").at(254, 9, 224, 22),
        control("TextField", "widLbl").at(490, 9, 35, 22).set("Text", QStringLiteral("0")),
        control("Label", "Label1").at(528, 10, 15, 20).set("Text", QStringLiteral("%")),
    };
}

// The chooser in window coordinates: it fills the window but the buttons'
// strip, so its lists and the width strip grow with the window.
LayoutTable chooserTable()
{
    // The container's own origin, added to the positions of the controls inside it: availLst, at
    // 0, 57 within the container, is written as 20, 66. Moving the container means changing only
    // these two numbers.
    const int x = 20, y = 9;
    auto button = [](const char *name, const char *text, const char *tag, int left, int top) {
        return control("ButtonBox", name).in("reportColumnsContainer1").at(left, top, 30, 20)
            .set("text", QString::fromLatin1(text)).set("HelpTag", QString::fromLatin1(tag));
    };
    return {
        control("ContainerControl", "reportColumnsContainer1").at(x, y, 560, 370).lock(LockAll),
        control("Rectangle", "Rectangle1").in("reportColumnsContainer1").at(x, y + 294, 560, 76).lock(LockAll)
            .set("FillColor", QColor(Qt::white)).set("BorderWidth", 0),
        control("Label", "Label3").in("reportColumnsContainer1").at(x + 80, y + 10, 105, 20)
            .set("Text", QStringLiteral("Database:")).set("TextAlign", 3),
        control("PopupMenu", "dbSelPop").in("reportColumnsContainer1").at(x + 192, y + 9, 255, 22),
        control("Label", "Label1").in("reportColumnsContainer1").at(x, y + 37, 253, 20)
            .set("Text", QStringLiteral("Available Fields")),
        control("Label", "Label2").in("reportColumnsContainer1").at(x + 307, y + 37, 120, 20)
            .set("Text", QStringLiteral("Report Fields")),
        control("Label", "Label4").in("reportColumnsContainer1").at(x + 430, y + 37, 130, 20)
            .lock(LockTop | LockRight).set("Text", QStringLiteral("Drag rows to reorder")).set("TextAlign", 3)
            .set("TextSize", 12),
        control("Listbox", "availLst").in("reportColumnsContainer1").at(x, y + 57, 253, 200),
        button("addToRepBtn", ">", "Add Selected", x + 265, y + 64),
        button("remFromRepBtn", "<", "Remove Selected", x + 265, y + 96),
        button("addAllToRepBtn", ">>", "Add All", x + 265, y + 195),
        button("remAllFromRepBtn", "<<", "Remove all", x + 265, y + 227),
        control("Listbox", "repLst").in("reportColumnsContainer1").at(x + 307, y + 57, 253, 200)
            .lock(LockLeft | LockTop | LockRight).set("EnableDragReorder", true),
        control("Rectangle", "Rectangle2").in("reportColumnsContainer1").at(x, y + 267, 560, 1)
            .lock(LockLeft | LockTop | LockRight).set("FillColor", QColor(203, 203, 203)).set("BorderWidth", 0),
        control("Label", "Label5").in("reportColumnsContainer1").at(x, y + 272, 120, 20)
            .set("Text", QStringLiteral("Column Widths")),
        control("Label", "testLbl").in("reportColumnsContainer1").at(x + 307, y + 272, 200, 20)
            .set("Text", QStringLiteral("Untitled")),
        control("Canvas", "colWidthsCanv").in("reportColumnsContainer1").at(x, y + 294, 545, 76).lock(LockAll),
        control("ScrollBar", "colWidScroll").in("reportColumnsContainer1").at(x + 545, y + 294, 15, 76)
            .lock(LockTop | LockRight | LockBottom).set("Minimum", 0).set("Maximum", 0).set("LineStep", 1)
            .set("PageStep", 20).set("LiveScroll", false),
        control("ButtonBox", "cancelBtn").at(410, 395, 80, 20).lock(LockRight | LockBottom)
            .set("text", QStringLiteral("Cancel")),
        control("ButtonBox", "okBtn").at(500, 395, 80, 20).lock(LockRight | LockBottom).set("text", QStringLiteral("OK")),
    };
}

} // namespace

// ---- A width row --------------------------------------------------------------

colWidthContainer::colWidthContainer(newPopRep *owner, int rowIndex, const QString &title, QWidget *parent)
    : Tabled(QStringLiteral("colWidthContainer"), QSize(545, kRowHeight), parent), index(rowIndex), m_owner(owner)
{
    // Must come before build, which needs the "Slider" kind to be known.
    registerSlider();
    resize(designSize());
    build(widthRowTable(title));
    m_slider = single<QSlider>(QStringLiteral("widSlider"));
    m_number = single<kinds::TextField>(QStringLiteral("widLbl"));
    m_title = single<kinds::Label>(QStringLiteral("titleLbl"));
    // The mask admits digits only, three at most, so the text may still be empty or as high as
    // 999; widLbl_Enter brings it into range.
    m_number->setInputMask(QStringLiteral("999"));
    connect(m_slider, &QSlider::valueChanged, this, [this] { widSlider_ValueChanged(); });
    m_number->installEventFilter(this);
}

void colWidthContainer::widSlider_ValueChanged()
{
    // The number follows the slider whoever moved it; only a change made with setting off goes on
    // to the owner for rebalancing.
    m_number->setText(QString::number(m_slider->value()));
    if (!setting)
        m_owner->valueChanged(index, m_slider->value());
}

// A typed width changes only its own column.
void colWidthContainer::widLbl_Enter()
{
    // Setting the slider emits valueChanged at once, so the flag has to be up before the call, or
    // the typed width would rebalance the other columns.
    setting = true;
    // An empty field converts to 0 and 250 is clamped to 100.
    m_slider->setValue(std::clamp(m_number->text().trimmed().toInt(), 0, 100));
    // Written back here as well because a slider that already holds the value emits nothing: with
    // the slider at 100, a typed 250 would otherwise stay on show.
    m_number->setText(QString::number(m_slider->value()));
    setting = false;
}

// Takes the typed width on Return, Enter or loss of focus. The event is passed on afterwards, so
// the field still handles it itself.
bool colWidthContainer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_number) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                widLbl_Enter();
        } else if (event->type() == QEvent::FocusOut && !setting) {
            widLbl_Enter();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The window ---------------------------------------------------------------

newPopRep::newPopRep(QWidget *parent) : Tabled(QStringLiteral("newPopRep"), QSize(600, 430), parent)
{
    setWindowTitle(QStringLiteral("Create Popular Report"));
    resize(designSize());
    build(chooserTable());
    m_kind = single<kinds::PopupMenu>(QStringLiteral("dbSelPop"));
    m_avail = single<kinds::Listbox>(QStringLiteral("availLst"));
    m_report = single<kinds::Listbox>(QStringLiteral("repLst"));
    m_scroll = single<kinds::ScrollBar>(QStringLiteral("colWidScroll"));
    m_strip = single<QWidget>(QStringLiteral("colWidthsCanv"));
    m_status = single<kinds::Label>(QStringLiteral("testLbl"));
    m_ok = single<ButtonBox>(QStringLiteral("okBtn"));
    m_cancel = single<ButtonBox>(QStringLiteral("cancelBtn"));
    m_strip->setAttribute(Qt::WA_NoSystemBackground);
    connect(m_kind, &kinds::PopupMenu::Change, this, [this] { dbSelPop_Change(); });
    layoutwin::connectActions(this, {
        {"addToRepBtn", &newPopRep::addToRepBtn_Action},
        {"remFromRepBtn", &newPopRep::remFromRepBtn_Action},
        {"addAllToRepBtn", &newPopRep::addAllToRepBtn_Action},
        {"remAllFromRepBtn", &newPopRep::remAllFromRepBtn_Action},
    });
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { colWidScroll_ValueChanged(); });
    connect(m_cancel, &ButtonBox::Action, this, [this] { reject(); });
    // OK has no action: nothing reads the choice yet.
}

// Slider values in row order, top to bottom. valueChanged uses the positions as row indexes, which
// relies on there being no null entry among the rows.
QList<int> newPopRep::widths() const
{
    QList<int> out;
    for (const auto &r : m_rows)
        if (r)
            out << r->widSlider()->value();
    return out;
}

QStringList newPopRep::sectionFields() const
{
    // Matched to the menu by position, not by its text, since the titles shown come from
    // variables. The order must stay that of the rows added in Event_Open.
    static const char *sections[] = {"Item", "User", "Location"};
    const int i = m_kind->listIndex();
    // No selection (a negative index) gives an empty list, so the callers simply add nothing.
    if (i < 0 || i > 2)
        return {};
    return importstuff::fieldNamesFromPersonality(QString::fromLatin1(sections[i]));
}

void newPopRep::Event_Open()
{
    for (const QString &n : importstuff::fieldNamesFromPersonality(QStringLiteral("Item")))
        m_avail->AddRow(n);
    m_kind->DeleteAllRows();
    for (const QString *w : {&init::data1title, &init::data2title, &init::data3title})
        m_kind->AddRow(wordforms::titleCase(*w));
    // Selected after the rows exist. Should this raise Change, offerAllFields clears the lists
    // before filling them, so the fields added above are not listed twice.
    m_kind->setListIndex(0);
}

void newPopRep::clearLists()
{
    m_avail->DeleteAllRows();
    m_report->DeleteAllRows();
    reloadColWidths();
}

void newPopRep::offerAllFields()
{
    clearLists();
    for (const QString &n : sectionFields())
        m_avail->AddRow(n);
}

void newPopRep::dbSelPop_Change() { offerAllFields(); }

void newPopRep::addToRepBtn_Action()
{
    const int row = m_avail->listIndex();
    if (row < 0 || row >= m_avail->ListCount()) {
        ui::msgbox(QStringLiteral("Please select a field name from the list to add."));
        return;
    }
    // The name is read before removeRow, after which the same index would mean the next field.
    // Moving the row instead of copying it keeps a field from being added twice.
    const QString name = m_avail->Cell(row, 0);
    m_report->AddRow(name);
    addColWid(name);
    m_avail->removeRow(row);
}

void newPopRep::remFromRepBtn_Action()
{
    const int row = m_report->listIndex();
    if (row < 0 || row >= m_report->ListCount()) {
        ui::msgbox(QStringLiteral("Please select a field name from the list to remove."));
        return;
    }
    // The field returns at the end of the available list, not at its former place.
    m_avail->AddRow(m_report->Cell(row, 0));
    m_report->removeRow(row);
    // Each row keeps the index it was built with, so a removal would leave later rows misnumbered.
    // Dropping and rebuilding them all numbers them from 0 again; the new sliders also start at 0.
    reloadColWidths();
    loadWidthContainers();
}

void newPopRep::addAllToRepBtn_Action()
{
    // Starts from empty lists and takes the section's full field list, so fields already moved are
    // not doubled and the available list ends up empty.
    clearLists();
    for (const QString &n : sectionFields()) {
        addColWid(n);
        m_report->AddRow(n);
    }
}

void newPopRep::remAllFromRepBtn_Action() { offerAllFields(); }

void newPopRep::addColWid(const QString &name)
{
    // The index is the row count before this row is appended, hence its position in m_rows;
    // valueChanged depends on that match.
    auto *row = new colWidthContainer(this, int(m_rows.size()), name, m_strip);
    row->resize(m_strip->width(), kRowHeight);
    // Placed in content terms: below the rows already there, wherever the
    // strip is scrolled to.
    row->move(0, m_colWidYPos - m_scrollPrev);
    // A child created under a parent that is already visible stays hidden until shown.
    row->show();
    m_rows << row;
    m_colWidYPos += kRowHeight;
    // Lets the last row scroll up to the top of the strip: three rows give 40 * 2 = 80, and a
    // single row gives 0, no scrolling.
    m_scroll->setMaximum(kRowHeight * (int(m_rows.size()) - 1));
}

// Only appends, so reloadColWidths has to run first or the old rows would remain beside the new
// ones.
void newPopRep::loadWidthContainers()
{
    for (int r = 0; r < m_report->ListCount(); ++r)
        addColWid(m_report->Cell(r, 0));
}

// Empties the strip and resets its position; it adds no rows itself. deleteLater leaves the
// widgets alive until control returns to the event loop, so a row is not destroyed during its own
// signal.
void newPopRep::reloadColWidths()
{
    for (const auto &r : m_rows)
        if (r)
            r->deleteLater();
    // Cleared before the scroll bar is reset, so the handler that setValue may trigger finds no
    // rows to shift.
    m_rows.clear();
    m_colWidYPos = 0;
    m_scrollPrev = 0;
    m_scroll->setValue(0);
    m_scroll->setMaximum(0);
}

void newPopRep::colWidScroll_ValueChanged()
{
    // Rows move by the difference from the last position: scrolling from 20 to 60 gives -40,
    // moving each row up by 40. m_scrollPrev must therefore be updated every time, and addColWid
    // reads it too.
    const int dy = m_scrollPrev - m_scroll->value();
    for (const auto &r : m_rows)
        if (r)
            r->move(r->x(), r->y() + dy);
    m_scrollPrev = m_scroll->value();
}

void newPopRep::valueChanged(int index, int value)
{
    // The moved slider already holds its new value, so this list includes it at index.
    QList<int> current = widths();
    if (index >= 0 && index < current.size()) {
        const QList<int> balanced = reportcolumns::balance(current, index, value);
        for (int i = 0; i < m_rows.size(); ++i) {
            colWidthContainer *r = m_rows[i];
            if (!r || i == index)
                continue;
            // Without the flag each setValue would call back into this method and rebalance again
            // from half-updated widths. The row's number is still refreshed.
            r->setting = true;
            r->widSlider()->setValue(balanced[i]);
            r->setting = false;
        }
    }
    m_status->setText(QString::number(index) + QStringLiteral(": ") + QString::number(value));
}
