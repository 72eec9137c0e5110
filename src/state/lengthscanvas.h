#pragma once
// A length on the label editor's canvas: points times the editor's scale
// (pixels per point), in whole pixels. Scroll values, the canvas's offsets
// and its scroll maxima are canvas pixels; the fraction is dropped where a
// length becomes one, never on the way there.
#include "state/lengths.h"

namespace lengths {

struct CanvasPixels {
    int value = 0;
    constexpr CanvasPixels() = default;
    constexpr explicit CanvasPixels(int v) : value(v) {}
    constexpr auto operator<=>(const CanvasPixels &) const = default;
    // points x scale, truncated towards zero; beyond the 32-bit range the
    // nearest end, not a number 0.
    static CanvasPixels fromPoints(double points, double scale);
    // mm / 25.4 x 72 points, then as fromPoints.
    static CanvasPixels fromMillimetres(Millimetres mm, double scale);
};

} // namespace lengths
