#pragma once
// The one builder that turns a table of control records into a window's
// controls (any TableWindow). For each record, in order:
//   1. make the control of its kind (a set member with its index) in its
//      container: the window, a group, or a page of a page panel;
//   2. add it to the window under its name (and index);
//   3. look it up again, check it is of its kind, put the picture into
//      buttonImage when the record names one, then apply the record: place
//      (window coordinates turned into the container's), locks, visibility,
//      enabled state and the kind's design properties in record order;
//   4. declare its name and events in the window's catalogue and wire the
//      events, in order, to the window's handlers (TableWindow::eventsFor).
// A structural fault (unknown kind, missing container, a name or index used
// twice) throws std::logic_error and ends the window's construction; a design
// property or event the kind does not know is noted in the window's
// buildIssues().
#include <QRect>
#include <QSize>

#include "uitable/layoutrecord.h"

class QObject;
class QWidget;

namespace tablewin {

class TableWindow;

class LayoutBuilder {
public:
    explicit LayoutBuilder(TableWindow &window) : m_window(window) {}

    void build(const LayoutTable &table);
    QObject *build(const ControlRecord &record);

    // The control's place in window coordinates at the design size (an
    // invalid rectangle for non-visual controls).
    static QRect designRect(const QObject *control);
    // The design size of a container widget (the window content, a group or
    // a page of a page panel).
    static QSize designSizeOf(const QWidget *container);

private:
    QWidget *containerFor(const ControlRecord &r, QRect *containerDesignRect);
    TableWindow &m_window;
};

} // namespace tablewin
