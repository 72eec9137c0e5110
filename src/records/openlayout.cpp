// The open layout with its records (records/openlayout.h).
#include "records/openlayout.h"

#include "db/myrecordset.h"
#include "records/listrun.h"
#include "state/enginestate.h"

namespace parselabels {

namespace {

LabelEditor *g_editor = nullptr;

OpenLayout *bound = nullptr;

std::unique_ptr<LabelSession> wholeEditor() { return std::make_unique<LabelEditor>(); }
const bool installed = (makeLabelEditor = wholeEditor, true);

} // namespace

LabelEditor::LabelEditor() : m_before(g_editor)
{
    layout.editor = &editor;
    g_editor = this;
}

LabelEditor::~LabelEditor()
{
    listrun::forgetListed(layout);
    if (g_editor == this)
        g_editor = m_before;
}

std::unique_ptr<EditorPart> &editorPartSlot(EditorPartSlot slot)
{
    if (g_editor)
        return g_editor->parts[int(slot)];
    // A tool's that makes no editor. Never destroyed: what a part holds
    // (a workbook, a connection) must not be let go after the database
    // layer's own values at the end of the run.
    static auto *idle = new std::unique_ptr<EditorPart>[int(EditorPartSlot::Count)];
    return idle[int(slot)];
}

bool editorsLayout() { return !bound || (g_editor && bound == &g_editor->layout); }

LayoutScope::LayoutScope(OpenLayout &layout) : m_before(bound) { bound = &layout; }

LayoutScope::~LayoutScope() { bound = m_before; }

} // namespace parselabels
