/*
 * Reads the present moment through a replaceable slot, which the century choice follows too.
 */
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

int yearOfTwoDigits(int twoDigits)
{
    const int today = now().date().year();
    // Starts in today's century, then shifts once: in 2026, 46 stays 2046 and 47 becomes 1947.
    int year = today - today % 100 + twoDigits % 100;
    if (year > today + 20)
        year -= 100;
    else if (year <= today - 80)
        year += 100;
    return year;
}

} // namespace label
