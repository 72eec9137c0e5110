// The layout engine's run-wide values (state/enginestate.h), kept in the
// lowest library so that every area links the same ones.
#include "state/enginestate.h"

namespace parselabels {

QString labelfolder, lpath2;
int endedbatch = 0;

EditorState &editor()
{
    static EditorState state;
    return state;
}

void resetEngineState()
{
    labelfolder.clear(), lpath2.clear();
    // The open layout's file, source, records and print-time fields with its
    // lines; the layout object stays (setCurrentLabelLayout(nullptr) drops it).
    document().clear();
    endedbatch = 0;
    resetRunState();
    editor() = EditorState();
}

} // namespace parselabels
