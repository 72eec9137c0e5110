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

// The year a date written with two digits of it means: the one of the last
// 80 years or the next 20 that ends in those digits, counted from today.
// Dates typed into the program lie on both sides of today (a purchase or a
// birth long ago, a due date or warranty ahead): "87" is 1987, "26" 2026.
int yearOfTwoDigits(int twoDigits);

} // namespace label
