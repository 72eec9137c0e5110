#include "sidebar/editorref.h"

namespace sidebar {

parselabels::OpenLayout &unhandedLayout()
{
    // Never destroyed, as the idle layout of a tool without an editor
    // (records/openlayout.cpp): no record set may be let go after the
    // database layer's own values at the end of the run.
    static parselabels::OpenLayout &layout = []() -> parselabels::OpenLayout & {
        static parselabels::EditorState session;
        auto *l = new parselabels::OpenLayout;
        l->editor = &session;
        return *l;
    }();
    return layout;
}

} // namespace sidebar
