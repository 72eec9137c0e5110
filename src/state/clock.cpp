#include "state/clock.h"

namespace label {
namespace {
class SystemClock : public Clock {
public:
    QDateTime now() override { return QDateTime::currentDateTime(); }
};
} // namespace

wiring::Slot<Clock> &clock() { return wiring::slotOf<Clock, SystemClock, "label::Clock">(); }

QDateTime now() { return clock()->now(); }

} // namespace label
