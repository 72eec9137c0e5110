// The open layout with its records (records/openlayout.h).
#include "records/openlayout.h"

#include "db/myrecordset.h"
#include "records/listrun.h"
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

OpenLayout &openLayout() { return bound ? *bound : editors(); }

OpenLayout &editorLayout() { return editors(); }

bool editorsLayout() { return !bound || bound == &editors(); }

LayoutScope::LayoutScope(OpenLayout &layout) : m_before(bound) { bound = &layout; }

LayoutScope::~LayoutScope() { bound = m_before; }

namespace {
void clearOpenLayout()
{
    OpenLayout &open = editors();
    open.records = {};
    open.doc.clear();
    // The record list's own layout, its layout object too.
    listrun::freshRecordListLayout();
}
const bool installed = (openLayoutReset = clearOpenLayout, true);
} // namespace

} // namespace parselabels
