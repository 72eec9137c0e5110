#pragma once
// The wizards' buttons are members of control sets other pages of the main
// window share: a page registers its handler for its own members and hands
// the others' events on to whatever handler was registered before it.
#include <cstddef>

#include "mainwindow/mainwindow.h"
#include "uitable/kinds.h"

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

// What a wizard's step button does: leave the wizard, turn its step panel
// back or on, or finish (create or import).
enum class StepAction { Cancel, Back, Next, Finish };

// Registers a wizard's step buttons: the members of BevelButton1 from
// `first` on, whose actions `actions` lists in member order. `steps` gives
// the wizard's step panel.
template <std::size_t N, typename Steps, typename Cancel, typename Finish>
void handleStepButtons(mainwin::main &w, int first, const StepAction (&actions)[N], Steps steps, Cancel cancel,
                       Finish finish)
{
    const auto mine = [first](const mainwin::ControlEvent &e) { return e.index >= first && e.index < first + int(N); };
    handleOwnMembers(w, QStringLiteral("BevelButton1_Action"), mine, [=, &actions](mainwin::ControlEvent &e) {
        kinds::PagePanel *panel = steps();
        switch (actions[e.index - first]) {
        case StepAction::Cancel:
            cancel();
            break;
        case StepAction::Back:
            panel->setValue(panel->value() - 1);
            break;
        case StepAction::Next:
            panel->setValue(panel->value() + 1);
            break;
        case StepAction::Finish:
            finish();
            break;
        }
    });
}

} // namespace startpages
