// The conversions of the length types (state/lengths.h).
#include "state/lengths.h"
#include "state/lengthscanvas.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <limits>

namespace DrawingManager {

namespace {
// Drops the fraction; the range is tested first because casting a double that does not fit an int
// is undefined.
int toInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}
} // namespace

lengths::Pixels mmToPx(lengths::Millimetres mm)
{
    // Floor goes downward for negatives too: 10 mm is 28.35 and gives 28, -10 mm gives -29.
    return lengths::Pixels(toInt32(std::floor(mm.value / 25.4 * double(currentDPI))));
}

lengths::Millimetres pxToMm(lengths::Pixels px)
{
    // 28 pixels give about 9.88 mm, so 10 mm does not survive the round trip.
    return lengths::Millimetres(double(px.value) / double(currentDPI) * 25.4);
}

} // namespace DrawingManager

namespace lengths {

namespace {
Pixels saturated(qint64 v)
{
    return Pixels(int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}
} // namespace

Pixels Pixels::operator+(Pixels o) const
{
    // One operand is widened first, so the sum cannot overflow before it is clamped.
    return saturated(qint64(value) + o.value);
}

Pixels Pixels::operator-(Pixels o) const
{
    return saturated(qint64(value) - o.value);
}

} // namespace lengths

namespace lengths {

CanvasPixels CanvasPixels::fromPoints(double points, double scale)
{
    // Unlike mmToPx, negatives move towards zero: -1.5 gives -1.
    return CanvasPixels(DrawingManager::toInt32(std::trunc(points * scale)));
}

CanvasPixels CanvasPixels::fromMillimetres(Millimetres mm, double scale)
{
    return fromPoints(mm.value / 25.4 * 72, scale);
}

} // namespace lengths
