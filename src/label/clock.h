#pragma once
// The one clock the program reads the present moment from: the bookings'
// times, the data texts' dates, the calendar's today and the backup
// schedule. Tests set it to a fixed moment; an empty function gives the
// system clock back.
#include <QDateTime>
#include <functional>

namespace label {

QDateTime now();
void setClock(std::function<QDateTime()> clock);

} // namespace label
