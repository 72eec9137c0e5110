#include "sidebar/container.h"

#include "sidebar/editmodecontainer.h"
#include "sidebar/sidebarcontainer.h"
#include "uitable/controlfactory.h"

namespace sidebar {

Container::Container(const QString &name, const QSize &designSize, QWidget *parent)
    : Tabled(name, designSize, parent)
{
    resize(designSize);
    setFocusPolicy(Qt::NoFocus);
}

void Container::buildTable(const tablewin::LayoutTable &table)
{
    registerKinds();
    build(table);
}

void Container::relay(Container *child)
{
    if (child)
        connect(child, &Container::Changed, this, &Container::Changed);
}

namespace {

template <class C> void kind(const char *name)
{
    tablewin::registerKind(
        QString::fromLatin1(name), [](QWidget *container, QObject *) -> QObject * { return new C(container); }, true,
        QString::fromLatin1(C::staticMetaObject.className()));
}

} // namespace

void registerKinds()
{
    static const bool done = [] {
        kind<SidebarContainer>("SidebarContainer");
        kind<EditModeSidebarContainer>("EditModeSidebarContainer");
        return true;
    }();
    (void)done;
}

} // namespace sidebar
