#pragma once
// The label editor a test case works on: the one installed as the label
// session (the harness makes one per test case, testutil::editorPerTest; a
// case may make its own over it), its layout and that layout's document.
// A benchmark or tool that makes no editor gets a layout of its own, kept
// for the whole run. This is the label editor page's own fallback
// (editorpage::editorsOwnLayout), kept here rather than called: the tests of
// the areas below the page that use it (label, layout, layout windows, side
// bar, pickers) do not link the page's library.
#include "records/openlayout.h"
#include "state/enginestate.h"

namespace testutil {

inline parselabels::OpenLayout &editorLayout()
{
    if (auto *editor = dynamic_cast<parselabels::LabelEditor *>(&parselabels::labelSession()))
        return editor->layout;
    // Never destroyed: its record set must not outlive the database layer.
    static parselabels::OpenLayout &idle = []() -> parselabels::OpenLayout & {
        auto *layout = new parselabels::OpenLayout;
        layout->editor = &parselabels::labelSession().editor;
        return *layout;
    }();
    return idle;
}

inline label::Document &editorDocument() { return editorLayout().doc; }

} // namespace testutil
