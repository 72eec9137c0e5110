/*
 * Owns a QMenu and turns a choice in it into a text signal. The owner fills in the rows, then open
 * waits for the menu to close, looks the chosen text up in items and emits Action. The two free
 * functions translate between row text and tag by position in the parallel lists.
 */
#include "uicommon/popmenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <stdexcept>

#include "uicommon/uicommon.h"
#include "state/yield.h"

// The menu has no parent widget, so Qt does not delete it along with this one; the destructor has
// to.
popmenu::popmenu(QWidget *parent) : QWidget(parent), m_popster(new QMenu)
{
    resize(32, 32);
}

popmenu::~popmenu()
{
    delete m_popster;
}

void popmenu::Append(const QString &text)
{
    uicommon::addMenuRow(m_popster, text);
}

void popmenu::Addrow(const QString &text)
{
    Append(text);
    items.append(text);
    RowTag.append(QString());
    ++Count;
}

void popmenu::Insert(int index, const QString &text)
{
    if (index < 0 || index > m_popster->actions().size())
        throw std::out_of_range("popmenu::Insert: index out of range");
    uicommon::insertMenuRow(m_popster, index, text);
    ++Count;
}

void popmenu::Remove(int index)
{
    const QList<QAction *> rows = m_popster->actions();
    if (index < 0 || index >= rows.size())
        throw std::out_of_range("popmenu::Remove: index out of range");
    QAction *a = rows.at(index);
    m_popster->removeAction(a);
    // removeAction only takes the action out of the menu and does not free it.
    delete a;
    --Count;
}

void popmenu::DeleteAll(int)
{
    delete m_popster;
    // A pointer obtained from popster() before this is dangling now; callers must ask for the menu
    // again.
    m_popster = new QMenu;
    Count = 0;
}

void popmenu::DeleteAllRows()
{
    DeleteAll(Count);
    items.clear();
    RowTag.clear();
    Count = 0;
}

void popmenu::open(QWidget *, std::optional<QPoint> position)
{
    // A menu of no rows offers nothing to choose: popped up, it would show
    // nothing yet hold the mouse, and the user's next click anywhere (the
    // thermal window's Print after the install prompt) would only close it.
    if (m_popster->actions().isEmpty())
        return;
    const QPoint at = position.value_or(QCursor::pos());
    QAction *chosen = uicommon::runPopupMenu(m_popster, at);
    if (!chosen)
        return;
    const QString text = uicommon::menuRowText(chosen);
    // Settled before Action is emitted, so that a receiver can read it. With items "Open" and
    // "open", choosing "open" gives 0, while the signal still carries "open".
    listIndex = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).compare(text, Qt::CaseInsensitive) == 0) {
            listIndex = i;
            break;
        }
    }
    Q_EMIT Action(text);
}

void popmenu::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    uicommon::drawRect(g, rect(), g.pen().color());
}

QString getrowtag(popmenu *menu, const QString &name)
{
    if (!menu)
        return {};
    for (int i = 0; i < menu->items.size(); ++i) {
        if (menu->items.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i < menu->RowTag.size() ? menu->RowTag.at(i) : QString();
        yielding::yield();
    }
    return {};
}

QString getRowNameFromTag(popmenu *menu, const QString &tag)
{
    if (!menu)
        return {};
    // Stops at the end of the shorter list. An empty tag matches the first row whose tag was never
    // filled in.
    for (int i = 0; i < menu->items.size() && i < menu->RowTag.size(); ++i) {
        if (menu->RowTag.at(i) == tag)
            return menu->items.at(i);
        yielding::yield();
    }
    return {};
}
