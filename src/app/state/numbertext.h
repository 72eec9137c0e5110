#pragma once
// Numbers as the layouts and the label printers write them.
#include <QString>

namespace numbertext {

// The number with two decimals and no 0 before the point ("#.00": ".50",
// "-.25", "1234.57").
inline QString twoDecimals(double value)
{
    QString s = QString::number(value, 'f', 2);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

} // namespace numbertext
