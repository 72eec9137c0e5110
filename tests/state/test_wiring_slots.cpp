// Slots made through slotOf are in the walk from the moment the program has
// loaded, whether or not anything has asked for them yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "state/wiring.h"

namespace {

class Probe {
public:
    virtual ~Probe() = default;
    virtual int answer() = 0;
};

class ProbeDefault : public Probe {
public:
    int answer() override { return 1; }
};

class ProbeInstalled : public Probe {
public:
    int answer() override { return 2; }
};

// Nothing in this program calls this before the test looks for the slot.
wiring::Slot<Probe> &probeSlot() { return wiring::slotOf<Probe, ProbeDefault, "test::Probe">(); }

bool walked(const char *name)
{
    const auto &all = wiring::allSlots();
    return std::any_of(all.begin(), all.end(),
                       [name](const wiring::SlotBase *s) { return std::strcmp(s->name(), name) == 0; });
}

TEST(WiringSlots, MadeAtLoadAndAnswerWithDefaultThenInstalled)
{
    // Before probeSlot() is called here: the slot is already in the walk.
    ASSERT_TRUE(walked("test::Probe"));
    wiring::Slot<Probe> &slot = probeSlot();
    EXPECT_TRUE(slot.atDefault());
    EXPECT_EQ(slot->answer(), 1);
    ProbeInstalled installed;
    {
        wiring::Installing<Probe> scope(slot, &installed);
        EXPECT_EQ(slot->answer(), 2);
        EXPECT_FALSE(slot.atDefault());
    }
    EXPECT_EQ(slot->answer(), 1);
    // One slot per accessor, however often it is asked for.
    EXPECT_EQ(&probeSlot(), &slot);
    EXPECT_EQ(std::count_if(wiring::allSlots().begin(), wiring::allSlots().end(),
                            [](const wiring::SlotBase *s) { return std::strcmp(s->name(), "test::Probe") == 0; }),
              1);
}

} // namespace
