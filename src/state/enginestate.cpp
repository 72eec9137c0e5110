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

void (*openLayoutReset)() = nullptr;

void resetEngineState()
{
    labelfolder.clear(), lpath2.clear();
    // The open layout with its records, held by the record layer; the
    // layout object stays (setCurrentLabelLayout(nullptr) drops it).
    if (openLayoutReset)
        openLayoutReset();
    endedbatch = 0;
    resetRunState();
    editor() = EditorState();
}

} // namespace parselabels
