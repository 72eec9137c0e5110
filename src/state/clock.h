#pragma once
// The one clock the program reads the present moment from: the bookings'
// times, the data texts' dates, the calendar's today and the backup
// schedule. The default is the system clock; tests install a fixed moment.
#include "state/wiring.h"

#include <QDateTime>

namespace label {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() = 0;
};
wiring::Slot<Clock> &clock();

// clock()->now().
QDateTime now();

} // namespace label
