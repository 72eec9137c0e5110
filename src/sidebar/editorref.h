#pragma once
// The label editor's layout a panel or window of the inspector acts on. It
// is handed down by whoever builds the panel for the editor page (start-up's
// wiring, a test's fixture): the inspector reads the layout, its run state
// and the editor's session (OpenLayout::editor) through it, never the
// editor installed at the time, so a panel acts on the one editor it
// belongs to. A panel built from a table gets it after it is built; until
// then it acts on an empty layout of its own that shows nowhere.
#include "records/openlayout.h"

namespace sidebar {

// An empty layout with a session of its own, for a panel handed no editor.
parselabels::OpenLayout &unhandedLayout();

class EditorRef {
public:
    EditorRef() = default;
    explicit EditorRef(parselabels::OpenLayout &layout) : m_layout(&layout) {}
    void set(parselabels::OpenLayout &layout) { m_layout = &layout; }
    parselabels::OpenLayout &layout() const { return m_layout ? *m_layout : unhandedLayout(); }
    label::Document &doc() const { return layout().doc; }
    parselabels::EditorState &session() const { return *layout().editor; }

private:
    parselabels::OpenLayout *m_layout = nullptr;
};

} // namespace sidebar
