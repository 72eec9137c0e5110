/*
 * Gives the inspector's panels their common start and teaches the table builder to create them by
 * name. A panel's constructor passes its size to Container, then calls buildTable, which registers
 * the kinds before any row is built. A panel holding other panels then looks up the built children
 * and passes them to relay, so an edit deep inside climbs to the outermost panel as one Changed
 * signal.
 */
#include "sidebar/container.h"

#include "sidebar/barcodepanel.h"
#include "sidebar/datapanels.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/panels.h"
#include "sidebar/printtimelist.h"
#include "sidebar/segments.h"
#include "sidebar/sidebarcontainer.h"
#include "uitable/controlfactory.h"

#include <QRadioButton>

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

// The factory ignores its second argument and makes the control a child of the container, which
// therefore owns it. The class name comes from the meta object, so C needs Q_OBJECT; without it
// the base class's name would be registered.
template <class C> void kind(const char *name)
{
    tablewin::registerKind(
        QString::fromLatin1(name), [](QWidget *container, QObject *) -> QObject * { return new C(container); }, true,
        QString::fromLatin1(C::staticMetaObject.className()));
}

} // namespace

void registerKinds()
{
    // The static's initialiser runs on the first call only, so each panel constructor can call
    // this freely. RadioButton is a general name, so it is added only when the builder doesn't
    // know it yet.
    static const bool done = [] {
        kind<SidebarContainer>("SidebarContainer");
        kind<EditModeSidebarContainer>("EditModeSidebarContainer");
        kind<ItemSpecificSidebarContainer>("ItemSpecificSidebarContainer");
        kind<TransformSidebarContainer>("TransformSidebarContainer");
        kind<LineSizeSidebar>("LineSizeSidebar");
        kind<FontSidebarContainer>("FontSidebarContainer");
        kind<TextSidebar>("TextSidebar");
        kind<ImageScalingSidebarContainer>("ImageScalingSidebarContainer");
        kind<ImageSidebar>("ImageSidebar");
        kind<AlignmentSidebarContainer>("AlignmentSidebarContainer");
        kind<BarcodeSidebar>("BarcodeSidebar");
        kind<DataSidebar>("DataSidebar");
        kind<DataSidebarContainer>("DataSidebarContainer");
        kind<ImageSidebarContainer>("ImageSidebarContainer");
        kind<Segments>("Segments");
        kind<PrintTimeList>("PrintTimeList");
        if (!tablewin::isKnownKind(QStringLiteral("RadioButton")))
            tablewin::registerKind(
                QStringLiteral("RadioButton"),
                [](QWidget *container, QObject *) -> QObject * { return new QRadioButton(container); }, true,
                QStringLiteral("QRadioButton"));
        return true;
    }();
    (void)done;
}

} // namespace sidebar
