/*
 * Records the layout path in shared state, then hands the loading to the engine installed last.
 */
#include "records/layoutloading.h"

#include "app/state/enginestate.h"

namespace datastore {

namespace {
// Not owned: install null before the engine is destroyed.
LayoutLoading *g_engine = nullptr;
}

void setLayoutLoading(LayoutLoading *engine) { g_engine = engine; }

LayoutLoading *layoutLoading() { return g_engine; }

void loadLayout(const QString &path)
{
    parselabels::labellayoutname = path;
    if (g_engine)
        g_engine->loadtemplate(parselabels::labellayoutname, false);
}

} // namespace datastore
