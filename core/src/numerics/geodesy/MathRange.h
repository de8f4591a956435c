#pragma once
// Small range helpers used by the geodesics and by callers that clamp angles.

#include <cmath>

namespace Math {

// b clamped into the interval between a and c, given in either order: below it gives the lower
// end, above it the upper end; otherwise a NaN bound gives NaN; otherwise b.
inline double ClampToRange(double a, double b, double c) {
    const double lo = a < c ? a : c;
    const double hi = a < c ? c : a;
    if (b < lo) return lo;
    if (b > hi) return hi;
    if (std::isnan(a) || std::isnan(c)) return std::nan("");
    return b;
}
inline double Clamp(double a, double b, double c) { return ClampToRange(a, b, c); }

// The larger (smaller) of a and b; a NaN b yields a.
inline double MaxIgnoringNaN(double a, double b) { return std::isnan(b) || a >= b ? a : b; }
inline double MinIgnoringNaN(double a, double b) { return std::isnan(b) || a <= b ? a : b; }

// x within the closed (open) interval between a and b, given in either order.
inline bool IsBetween(double a, double x, double b) { return a <= b ? (a <= x && x <= b) : (b <= x && x <= a); }
inline bool IsBetweenExclusive(double a, double x, double b) { return a <= b ? (a < x && x < b) : (b < x && x < a); }

}  // namespace Math
