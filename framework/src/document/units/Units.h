#pragma once
// Units of measure for showing page lengths (kept in points, 1/72 inch) and raster resolutions
// (kept in pixels per point) in the unit the user chose: the preference "defaultUnitOfMeasure",
// a uint32 code: 0 millimetre (the default), 1 centimetre, 2 inch, 3 point. Every other code
// counts as millimetres. Unit-choice lists in the dialogs begin with the four in this order, so a
// list's selected index is a code.

#include "runtime/encoding/UTFString.h"

#include <cstdint>

namespace Units {

constexpr std::uint32_t kMillimetre = 0;
constexpr std::uint32_t kCentimetre = 1;
constexpr std::uint32_t kInch = 2;
constexpr std::uint32_t kPoint = 3;

// Points in one unit of `code`: 72 / 25.4, 72 / 2.54, 72 or 1.
double PointsPerUnit(std::uint32_t code) noexcept;

}  // namespace Units

namespace CoreUI {

// The preference "defaultUnitOfMeasure", read on every call; 0 when absent.
std::uint32_t DefaultUnitOfMeasure();

}  // namespace CoreUI

namespace Formatting {

// The number as a standard text stream writes a double by default: six significant digits, the
// shorter of fixed and exponent notation, no trailing zeros ("1", "2.5", "0.352778", "1e+06").
UTF8String UnitValue(double value);
// A length in points in the user's unit: the value, a space and the unit word, singular only when
// the value's text is exactly "1" ("1 inch", "0.5 inches", "25.4 mm").
UTF8String Length(double points);
// A resolution in pixels per point likewise ("300 pixels/inch", "1 pixel/point").
UTF8String Resolution(double pixelsPerPoint);

}  // namespace Formatting

// One entry of a unit list handed to a size field: an identifier, the unit's name ("pages") and
// the number of points in one unit.
struct UnitEntry {
    UnitEntry(std::int32_t identifier, UTF8String unitName, double pointsPerUnit)
        : id(identifier), name(std::move(unitName)), factor(pointsPerUnit) {}
    std::int32_t id;
    UTF8String name;
    double factor;
};
