// The label engine's run and the choices that outlive it (state/labelrun.h).
#include "state/labelrun.h"

namespace parselabels {

namespace {
RunState g_idle;
}

namespace detail {
RunState *g_run = &g_idle;
}

bool runUnderWay() { return detail::g_run != &g_idle; }

RunScope::RunScope() : m_state(*detail::g_run), m_outer(detail::g_run) { detail::g_run = &m_state; }

RunScope::~RunScope()
{
    if (m_state.databaseOn)
        m_outer->databaseOn = true;
    if (m_state.hasupdated)
        m_outer->hasupdated = m_state.hasupdated;
    detail::g_run = m_outer;
}

LabelCount labelCount;
ExportChoices exportChoices;
QPointer<QObject> templist;
bool listWinOpen = false;

void resetRunState()
{
    g_idle = RunState{};
    labelCount = LabelCount{};
    exportChoices = ExportChoices{};
    templist.clear();
    // listWinOpen is the record picker window's: it is set while the window
    // lives, so a run that opens none finds it clear.
}

} // namespace parselabels
