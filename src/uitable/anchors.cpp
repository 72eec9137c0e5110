#include "uitable/anchors.h"

#include <QEvent>
#include <QList>
#include <QVariant>
#include <QPointer>
#include <QWidget>

#include "uitable/layoutrecord.h"

namespace tablewin::anchors {

namespace {

class AnchorManager;
AnchorManager *managerOf(const QWidget *container);

class AnchorManager : public QObject {
public:
    AnchorManager(QWidget *container, const QSize &designSize)
        : QObject(container), m_design(designSize), m_last(designSize)
    {
        container->installEventFilter(this);
    }

    // A control made after its container has left its design size (the
    // label editor's panels are made when the page is first shown) is given
    // at its design place: it is put where its locks would have taken it,
    // as if it had been there from the start, so that the container's next
    // resize moves it from there.
    void add(QWidget *child, int locks)
    {
        m_children.append({child, locks});
        shift(child, locks, m_last.width() - m_design.width(), m_last.height() - m_design.height());
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Resize && watched == parent())
            follow(static_cast<QWidget *>(watched)->size());
        return false;
    }

    void follow(const QSize &now)
    {
        const int dx = now.width() - m_last.width();
        const int dy = now.height() - m_last.height();
        m_last = now;
        if (dx == 0 && dy == 0)
            return;
        m_children.removeIf([](const Entry &e) { return e.control.isNull(); });
        for (const Entry &entry : std::as_const(m_children))
            shift(entry.control, entry.locks, dx, dy);
    }

private:
    static void shift(QWidget *c, int locks, int dx, int dy)
    {
        if (dx == 0 && dy == 0)
            return;
        QRect g = c->geometry();
        if ((locks & LockLeft) && (locks & LockRight))
            g.setWidth(qMax(0, g.width() + dx));
        else if (locks & LockRight)
            g.moveLeft(g.left() + dx);
        if ((locks & LockTop) && (locks & LockBottom))
            g.setHeight(qMax(0, g.height() + dy));
        else if (locks & LockBottom)
            g.moveTop(g.top() + dy);
        if (g != c->geometry()) {
            c->setGeometry(g);
            // A hidden container gets its resize event only when shown;
            // its controls follow now all the same.
            followNow(c);
        }
    }

    struct Entry {
        QPointer<QWidget> control;
        int locks;
    };
    QSize m_design;
    QSize m_last;
    QList<Entry> m_children;
};

AnchorManager *managerOf(const QWidget *container)
{
    return static_cast<AnchorManager *>(container->property("hxAnchors").value<QObject *>());
}

} // namespace

void followNow(QWidget *container)
{
    if (AnchorManager *m = container ? managerOf(container) : nullptr)
        m->follow(container->size());
}

void attach(QWidget *control, int locks, const QSize &containerDesignSize)
{
    control->setProperty("hxLocks", locks);
    QWidget *container = control->parentWidget();
    if (!container || locks == 0)
        return;
    auto *m = managerOf(container);
    if (!m) {
        m = new AnchorManager(container, containerDesignSize);
        container->setProperty("hxAnchors", QVariant::fromValue<QObject *>(m));
    }
    m->add(control, locks);
}

int locksOf(const QWidget *control) { return control->property("hxLocks").toInt(); }

} // namespace tablewin::anchors
