/*
 * Applies a list box's settings one by one, each by its name, and lets its rows be dragged to a
 * new place. The applier answers false for an object that is not a list box and for a name it does
 * not know, so its caller can tell these from a setting taken. Settings that depend on one another
 * are kept as dynamic properties on the widget, so they may arrive in either order. A drop on the
 * rows is caught by an event filter and becomes a call of moveListRow().
 */
#include "uitable/listboxsettings.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QTableWidget>

#include "uitable/kinds.h"

namespace tablewin {

namespace {

// Dragging a row drops the whole row before the row under the pointer (or
// after the last). Qt's own internal move of a table moves single cells.
class RowReorder : public QObject {
public:
    explicit RowReorder(QTableWidget *list) : QObject(list), m_list(list) {}

    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::Drop)
            return false;
        auto *drop = static_cast<QDropEvent *>(e);
        // The dragged row is taken to be the current one. With no current row this is -1, which
        // moveListRow() turns down.
        const int from = m_list->currentRow();
        int to = m_list->rowAt(drop->position().toPoint().y());
        if (to < 0)
            to = m_list->rowCount();
        // The drag must not end as a move: the item view clears the cells it dragged when its drag
        // returns Qt::MoveAction, and by then moveListRow() has already placed them.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        moveListRow(m_list, from, to);
        // True keeps the drop from the table's own handler, which would write the dragged cells a
        // second time.
        return true;
    }

private:
    QTableWidget *m_list;
};

void setRowDragging(QTableWidget *l, bool on)
{
    auto *filter = l->viewport()->findChild<RowReorder *>(QString(), Qt::FindDirectChildrenOnly);
    l->setDragEnabled(on);
    l->setAcceptDrops(on);
    l->viewport()->setAcceptDrops(on);
    l->setDropIndicatorShown(on);
    l->setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    l->setDefaultDropAction(Qt::MoveAction);
    if (on && !filter) {
        auto *f = new RowReorder(l);
        f->setParent(l->viewport());
        l->viewport()->installEventFilter(f);
    } else if (!on && filter) {
        delete filter;
    }
    l->setProperty("EnableDragReorder", on);
}

// Auto-hide matters just for a bar that is shown. Until it is set, the missing property reads as
// false and a shown bar stays always on.
Qt::ScrollBarPolicy policy(QTableWidget *l, bool shown)
{
    if (!shown)
        return Qt::ScrollBarAlwaysOff;
    return l->property("hxAutoHide").toBool() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
}

} // namespace

void moveListRow(QTableWidget *list, int from, int to)
{
    // Dropping a row before itself or before its follower changes nothing, so both are turned away
    // here.
    if (from < 0 || from >= list->rowCount() || to == from || to == from + 1)
        return;
    to = qBound(0, to, list->rowCount());
    QList<QTableWidgetItem *> cells;
    // takeItem() hands the items over to this function. Items left in the row would be deleted by
    // removeRow(). An empty cell gives null and stays empty in the new row.
    for (int c = 0; c < list->columnCount(); ++c)
        cells << list->takeItem(from, c);
    list->removeRow(from);
    // Removing the row moves the later ones up by one. From 1 to 4, the row that was at 4 is now
    // at 3, so the new row goes in at 3; from 3 to 0 needs no correction.
    const int at = to > from ? to - 1 : to;
    list->insertRow(at);
    for (int c = 0; c < cells.size(); ++c)
        list->setItem(at, c, cells.at(c));
    list->setCurrentCell(at, 0);
}

PropertyApplier listboxSettingsApplier()
{
    return [](QObject *o, const QString &name, const QVariant &v) -> bool {
        auto *l = qobject_cast<kinds::Listbox *>(o);
        if (!l)
            return false;
        if (name == QLatin1String("Border")) {
            l->setFrameShape(v.toBool() ? QFrame::StyledPanel : QFrame::NoFrame);
        } else if (name == QLatin1String("ScrollbarHorizontal")) {
            // The wanted state is kept beside the policy so that a later AutoHideScrollbars can
            // work the policy out again.
            l->setProperty("hxScrollH", v.toBool());
            l->setHorizontalScrollBarPolicy(policy(l, v.toBool()));
        } else if (name == QLatin1String("ScrollBarVertical")) {
            l->setProperty("hxScrollV", v.toBool());
            l->setVerticalScrollBarPolicy(policy(l, v.toBool()));
        } else if (name == QLatin1String("AutoHideScrollbars")) {
            l->setProperty("hxAutoHide", v.toBool());
            l->setHorizontalScrollBarPolicy(policy(l, l->property("hxScrollH").toBool()));
            l->setVerticalScrollBarPolicy(policy(l, l->property("hxScrollV").toBool()));
        } else if (name == QLatin1String("GridLinesHorizontal") || name == QLatin1String("GridLinesVertical")) {
            // 0 and 1 are the platform's style, which draws none.
            l->setProperty(name.toLatin1().constData(), v.toInt());
            // Qt has one grid switch for both directions, so 2 for horizontal and 0 for vertical
            // still draws both.
            l->setShowGrid(l->property("GridLinesHorizontal").toInt() > 1 ||
                           l->property("GridLinesVertical").toInt() > 1);
        } else if (name == QLatin1String("SelectionType")) {
            l->setSelectionBehavior(QAbstractItemView::SelectRows);
            l->setSelectionMode(v.toInt() == 1 ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
        } else if (name == QLatin1String("ColumnsResizable")) {
            l->horizontalHeader()->setSectionResizeMode(v.toBool() ? QHeaderView::Interactive : QHeaderView::Fixed);
        } else if (name == QLatin1String("EnableDragReorder")) {
            setRowDragging(l, v.toBool());
        } else if (name == QLatin1String("RequiresSelection") || name == QLatin1String("HeadingIndex") ||
                   name == QLatin1String("Hierarchical") || name == QLatin1String("EnableDrag")) {
            // Read by the list's owner; kept as set.
            l->setProperty(name.toLatin1().constData(), v);
        } else {
            return false;
        }
        return true;
    };
}

} // namespace tablewin
