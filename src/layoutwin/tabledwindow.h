#pragma once
// What every window of this area shares: it is its Qt window class and a
// window built from tables at once, so the content the tables fill and the
// owner of its non-visual controls are the window itself, named as the
// tables name it. Also the one shared instance some of them keep, and the
// filling of their lists (list boxes and popup menus alike).
#include "uicommon/ButtonBox.h"
#include "uitable/tablewindow.h"

#include <QPointer>
#include <QRect>
#include <QSignalBlocker>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <initializer_list>
#include <utility>

namespace layoutwin {

template <class Widget> class Tabled : public Widget, public tablewin::TableWindow {
public:
    Tabled(const QString &name, const QSize &designSize, QWidget *parent)
        : Widget(parent), TableWindow(name, designSize)
    {
        Widget::setObjectName(name);
    }
    QWidget *content() const override { return const_cast<Tabled *>(this); }
    QObject *windowObject() override { return this; }

protected:
    // The title, and the window held at its design size.
    void fixTitled(const QString &title)
    {
        Widget::setWindowTitle(title);
        Widget::setFixedSize(designSize());
    }
};

// The one window of a kind: the open one, or a new one (not shown, made with
// the arguments given) that goes when it is closed.
template <class W, class... Args> W *sharedInstance(QPointer<W> &slot, Args &&...args)
{
    if (!slot) {
        slot = new W(std::forward<Args>(args)...);
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    return slot;
}

// Each named button's Action runs the owner's handler of it.
template <class Owner>
void connectActions(Owner *owner, std::initializer_list<std::pair<const char *, void (Owner::*)()>> actions)
{
    for (const auto &[button, handler] : actions)
        QObject::connect(owner->template single<ButtonBox>(QString::fromLatin1(button)), &ButtonBox::Action, owner,
                         handler);
}

// The list's rows replaced, without raising its change events.
template <class List> void fillRows(List *list, const QStringList &rows)
{
    const QSignalBlocker quiet(list);
    list->DeleteAllRows();
    for (const QString &r : rows)
        list->AddRow(r);
}

// The list's first row selected (raising its change), when it has one.
template <class List> void selectFirst(List *list)
{
    if (list->ListCount() > 0)
        list->setListIndex(0);
}

} // namespace layoutwin
