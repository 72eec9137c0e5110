// The label editor's session (state/enginestate.h), kept in the lowest
// library so that every area reads the same one.
#include "state/enginestate.h"

namespace parselabels {

namespace {
LabelSession *g_installed = nullptr;
std::unique_ptr<LabelSession> plainSession() { return std::make_unique<LabelSession>(); }
} // namespace

LabelSession::LabelSession() : m_before(g_installed), m_installed(true) { g_installed = this; }

LabelSession::LabelSession(Idle) {}

LabelSession::~LabelSession()
{
    // Sessions go in the reverse order they were made (a test's inside the
    // program's).
    if (m_installed && g_installed == this)
        g_installed = m_before;
}

LabelSession &labelSession()
{
    if (g_installed)
        return *g_installed;
    // Never destroyed: a tool's values outlive every object that reads them.
    static LabelSession &idle = *new LabelSession(LabelSession::Idle{});
    return idle;
}

std::unique_ptr<LabelSession> (*makeLabelEditor)() = plainSession;

} // namespace parselabels
