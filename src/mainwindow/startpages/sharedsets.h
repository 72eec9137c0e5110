#pragma once
// The wizards' buttons are members of control sets other pages of the main
// window share: a page registers its handler for its own members and hands
// the others' events on to whatever handler was registered before it.
#include "mainwindow/mainwindow.h"

namespace startpages {

// The member's mIndex, the code the page's buttons are told apart by; -1
// when the event carries no control.
inline int mIndexOf(const mainwin::ControlEvent &e)
{
    return e.control ? e.control->property("mIndex").toInt() : -1;
}

// Registers `handle` for the event of the set's members that `mine` picks;
// the other members' events go on to the handler registered before.
template <typename Mine, typename Handle>
void handleOwnMembers(mainwin::main &w, const QString &event, Mine mine, Handle handle)
{
    const mainwin::Handler before = w.handler(event);
    w.setHandler(event, [mine, handle, before](mainwin::ControlEvent &e) {
        if (mine(e))
            handle(e);
        else if (before)
            before(e);
    });
}

} // namespace startpages
