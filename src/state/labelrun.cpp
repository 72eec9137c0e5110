// The label engine's run and the choices that outlive it (state/labelrun.h).
#include "state/labelrun.h"

namespace parselabels {

namespace {
int g_runsUnderWay = 0;
}

bool runUnderWay() { return g_runsUnderWay > 0; }

RunScope::RunScope(RunState &from) : m_state(from), m_outer(&from)
{
    // A run tells the faults of its own walks only. The editor's canvas
    // walks the layout's state outside any run, with stand-ins for the
    // data (sample digits a symbology may refuse): what it noted there was
    // never printed and is not this run's to tell.
    m_state.datafaults.clear();
    m_state.underWay = true;
    ++g_runsUnderWay;
}

RunScope::~RunScope()
{
    if (m_state.databaseOn)
        m_outer->databaseOn = true;
    if (m_state.serialflag)
        m_outer->serialflag = true;
    if (m_state.hasupdated)
        m_outer->hasupdated = m_state.hasupdated;
    --g_runsUnderWay;
}

bool listWinOpen = false;

} // namespace parselabels
