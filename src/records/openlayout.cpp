// The open layout with its records (records/openlayout.h).
#include "records/openlayout.h"

#include "db/myrecordset.h"
#include "state/enginestate.h"

namespace parselabels {

namespace {

OpenLayout &editors()
{
    // Never destroyed: record sets and databases must not be let go after
    // the database layer's own values at the end of the run.
    static OpenLayout &open = *new OpenLayout;
    return open;
}

OpenLayout *bound = nullptr;

} // namespace

OpenLayout &editorLayout() { return editors(); }

bool editorsLayout() { return !bound || bound == &editors(); }

LayoutScope::LayoutScope(OpenLayout &layout) : m_before(bound) { bound = &layout; }

LayoutScope::~LayoutScope() { bound = m_before; }

namespace {
// The editor's layout only: the record list's own layout is emptied by the
// listing that opens it (listrun::freshRecordListLayout), so no listing
// finds what the one before it left.
void clearOpenLayout()
{
    OpenLayout &open = editors();
    open.records = {};
    open.doc.clear();
    open.run = {};
}
const bool installed = (openLayoutReset = clearOpenLayout, true);
} // namespace

} // namespace parselabels
