#pragma once
// What every panel of the inspector is: a container control built from its
// own table by the one builder, raising one Changed (name, value) for the
// edits made in its own controls. An assignment from outside (a load)
// raises nothing. A container that holds others relays their Changed.
#include "layoutwin/tabledwindow.h"
#include "uitable/kinds.h"

#include <QSize>
#include <QString>
#include <QVariant>

namespace sidebar {

class Container : public layoutwin::Tabled<kinds::ContainerControl> {
    Q_OBJECT
public:
    Container(const QString &name, const QSize &designSize, QWidget *parent);

Q_SIGNALS:
    void Changed(const QString &name, const QVariant &value);

protected:
    // Builds the table, after the inspector's own kinds are known to the
    // builder.
    void buildTable(const tablewin::LayoutTable &table);
    // The child container's Changed raises this one's, unchanged.
    void relay(Container *child);
};

// The inspector's container kinds, registered with the builder (once).
void registerKinds();

} // namespace sidebar
