#pragma once
// Lengths of the label model and the open layout's sheet. A length is a
// value of a type that names its unit, so millimetres, pixels and output
// units never mix by accident: converting millimetres and pixels into each
// other is always a call of DrawingManager::mmToPx or pxToMm, millimetres
// into output units a call of the walk's toPoints at the device.
#include <compare>

namespace lengths {

struct Millimetres {
    double value = 0;
    constexpr Millimetres() = default;
    constexpr explicit Millimetres(double v) : value(v) {}
    constexpr auto operator<=>(const Millimetres &) const = default;
    constexpr Millimetres operator+(Millimetres o) const { return Millimetres(value + o.value); }
    constexpr Millimetres operator-(Millimetres o) const { return Millimetres(value - o.value); }
};

// Device pixels at DrawingManager::currentDPI (72 per inch).
struct Pixels {
    int value = 0;
    constexpr Pixels() = default;
    constexpr explicit Pixels(int v) : value(v) {}
    constexpr auto operator<=>(const Pixels &) const = default;
    // Sums and differences saturate at the ends of the 32-bit range.
    Pixels operator+(Pixels o) const;
    Pixels operator-(Pixels o) const;
};

// A length in the output units of the device a walk draws on: printer dots,
// or points times the walk's scale on a screen, page or picture.
struct Dots {
    double value = 0;
    constexpr Dots() = default;
    constexpr explicit Dots(double v) : value(v) {}
    constexpr auto operator<=>(const Dots &) const = default;
};

} // namespace lengths

namespace DrawingManager {

// Pixels per inch of both conversions; nothing changes it, so every pixel
// value of the label model is at 72 per inch.
inline constexpr int currentDPI = 72;

// floor(mm / 25.4 * currentDPI), computed in that order in double precision.
// A value beyond the 32-bit range gives the nearest end; one that is not a
// number gives 0.
lengths::Pixels mmToPx(lengths::Millimetres mm);
// px / currentDPI * 25.4, in that order, unrounded.
lengths::Millimetres pxToMm(lengths::Pixels px);

} // namespace DrawingManager

namespace lengths {

// A length in millimetres with its pixel twin: setting either unit stores the
// other through the conversions.
struct LengthPair {
    Millimetres mm;
    Pixels px;
    void set(Millimetres v)
    {
        mm = v;
        px = DrawingManager::mmToPx(v);
    }
    void set(Pixels p)
    {
        px = p;
        mm = DrawingManager::pxToMm(p);
    }
    // Adds each unit on its own, so the pixels of a sum are the sum of the
    // pixel twins, not the converted millimetre sum.
    LengthPair operator+(const LengthPair &o) const { return {mm + o.mm, px + o.px}; }
};

} // namespace lengths
