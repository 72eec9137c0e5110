/*
 * Runs a small modal editor for a list of texts, one to a row. editListValues fills the window
 * through addRow, which also keeps each text in m_given, shows it and hands back Values once it is
 * hidden. Values is written on the way out: doneBtn_Action takes the rows as they stand,
 * closeRequested puts the m_given copy back. Editing in place starts in openRow, which a click,
 * the Tab key and the add button lead to.
 */
#include "layoutwin/listbuilder.h"

#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace layoutwin {

namespace {

using tablewin::control;
using tablewin::LockBottom;
using tablewin::LockLeft;
using tablewin::LockRight;
using tablewin::LockTop;

tablewin::LayoutTable listBuilderTable()
{
    auto small = [](const char *name, const char *text, int l, int t, int w, int h) {
        return control("ButtonBox", name).at(l, t, w, h).lock(LockRight | LockBottom).set("text", text)
            .set("cornerWidth", 5).set("cornerHeight", 5);
    };
    return {
        control("Listbox", "mainLst").at(8, 7, 313, 251).lock(LockLeft | LockTop | LockRight).set("ColumnCount", 1)
            .set("HasHeading", false).set("DefaultRowHeight", 30),
        small("addBtn", "+", 299, 257, 22, 22),
        small("remBtn", "-", 278, 257, 22, 22),
        small("doneBtn", "Done", 231, 293, 90, 22),
    };
}

} // namespace

ListBuilderWindow::ListBuilderWindow(QWidget *parent)
    : Tabled(QStringLiteral("ListBuilderWindow"), QSize(328, 328), parent)
{
    fixTitled(QStringLiteral("Edit Popup Menu"));
    build(listBuilderTable());
    m_list = single<kinds::Listbox>(QStringLiteral("mainLst"));
    m_add = single<ButtonBox>(QStringLiteral("addBtn"));
    m_rem = single<ButtonBox>(QStringLiteral("remBtn"));
    m_done = single<ButtonBox>(QStringLiteral("doneBtn"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // The filter sees the list's key presses before the list does, which lets Tab, Backspace and
    // Delete be taken over there.
    m_list->installEventFilter(this);
    connect(m_list, &QTableWidget::cellClicked, this, &ListBuilderWindow::mainLst_CellClick);
    // The faint rule under every row.
    connect(m_list, &kinds::Listbox::CellBackgroundPaint, this, [this](QPainter *g, int, int, bool *) {
        if (!g)
            return;
        g->save();
        // An alpha of 26 out of 255 is black at about a tenth of its strength.
        g->setPen(QColor(0, 0, 0, 26));
        const int h = m_list->verticalHeader()->defaultSectionSize();
        g->drawLine(0, h - 1, m_list->viewport()->width(), h - 1);
        g->restore();
    });
    connect(m_add, &ButtonBox::Action, this, &ListBuilderWindow::addBtn_Action);
    connect(m_rem, &ButtonBox::Action, this, &ListBuilderWindow::remBtn_Action);
    connect(m_done, &ButtonBox::Action, this, &ListBuilderWindow::doneBtn_Action);
}

void ListBuilderWindow::addRow(const QString &text)
{
    m_list->AddRow(text);
    m_given << text;
    LastIndex = m_list->ListCount() - 1;
}

void ListBuilderWindow::openRow(int row)
{
    QTableWidgetItem *item = m_list->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        m_list->setItem(row, 0, item);
    }
    // Qt opens no editor on an item without this flag, so it has to be set before editItem.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_list->setCurrentCell(row, 0);
    m_list->editItem(item);
}

bool ListBuilderWindow::mainLst_KeyDown(const QString &key)
{
    if (key.isEmpty())
        return false;
    // Character codes: 8 is Backspace, 127 Delete and 9 Tab. eventFilter makes these from the key
    // itself, so that the three reach this method as one character each.
    const ushort c = key.at(0).unicode();
    if (c == 8 || c == 127) {
        remBtn_Action();
        return true;
    }
    if (c == 9) {
        const int at = m_list->currentRow();
        if (at < LastIndex && at + 1 < m_list->ListCount())
            openRow(at + 1);
        // Taken even when there is no further row to open, so Tab does not move the focus out of
        // the list.
        return true;
    }
    return false;
}

void ListBuilderWindow::mainLst_CellClick(int row, int)
{
    if (row < LastIndex)
        openRow(row);
}

void ListBuilderWindow::addBtn_Action()
{
    m_list->AddRow(QStringLiteral("Untitled"));
    LastIndex = m_list->ListCount() - 1;
    openRow(LastIndex);
}

void ListBuilderWindow::remBtn_Action()
{
    const QList<QTableWidgetItem *> picked = m_list->selectedItems();
    if (picked.isEmpty())
        return;
    // Rows are picked whole, so the first selected item is enough to tell which row goes.
    m_list->removeRow(picked.first()->row());
}

void ListBuilderWindow::doneBtn_Action()
{
    // A row still being edited is in the list already: the button
    // committed it before this ran.
    for (int i = 0; i < m_list->ListCount(); ++i)
        Values << m_list->Cell(i, 0);
    hide();
}

void ListBuilderWindow::closeRequested()
{
    // Assigned, not appended: edits, additions and removals made in the rows are dropped.
    Values = m_given;
    hide();
}

bool ListBuilderWindow::eventFilter(QObject *watched, QEvent *event)
{
    // While a row is edited its keys go to the row's editor, not here.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        QString key = k->text();
        if (k->key() == Qt::Key_Backspace)
            key = QString(QChar(8));
        else if (k->key() == Qt::Key_Delete)
            key = QString(QChar(127));
        else if (k->key() == Qt::Key_Tab)
            key = QString(QChar(9));
        if (mainLst_KeyDown(key))
            return true;
    }
    return Tabled::eventFilter(watched, event);
}

QStringList editListValues(const QStringList &values, QWidget *parent)
{
    // The window lives on the stack, so showModalWithin has to last until it is hidden; Values is
    // read straight after.
    ListBuilderWindow w(parent);
    for (const QString &v : values)
        w.addRow(v);
    w.showModalWithin(parent);
    return w.Values;
}


} // namespace layoutwin
