#include "state/wiring.h"

namespace wiring {

namespace {
std::vector<SlotBase *> &registry()
{
    static std::vector<SlotBase *> all;
    return all;
}
} // namespace

SlotBase::SlotBase(const char *name) : m_name(name) { registry().push_back(this); }

const std::vector<SlotBase *> &allSlots() { return registry(); }

void uninstallAll()
{
    for (SlotBase *slot : registry())
        slot->uninstall();
}

} // namespace wiring
