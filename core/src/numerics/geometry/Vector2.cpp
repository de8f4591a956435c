/*
 * Finds the circle through three points and prints vectors with grouped digits. The stream
 * operator hands each component to WriteGroupedNumber, which splits off millions, then thousands,
 * and streams the rest as a double.
 */
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <ostream>

bool CircleThroughPoints(Vector2 p1, Vector2 p2, Vector2 p3, Vector2& centre, double& radiusSquared) noexcept {
    // Taking p1 as origin leaves two linear equations for the centre; f is the triangle's signed
    // area. For (0,0), (2,0), (0,2): f = 2, g = 1/8, centre (1,1), squared radius 2.
    const Vector2 u = p2 - p1;
    const Vector2 v = p3 - p1;
    const double f = (v.y * u.x - v.x * u.y) / 2;
    const double g = 1 / (4 * f);
    const double uu = u.LengthSquared();
    const double vv = v.LengthSquared();
    const double ox = (v.y * uu - u.y * vv) * g;
    const double oy = (u.x * vv - v.x * uu) * g;
    centre = p1 + Vector2(ox, oy);
    radiusSquared = ox * ox + oy * oy;
    // NaN != 0 is true, so f == f is needed to reject NaN.
    return f != 0 && f == f;
}

void WriteGroupedNumber(std::ostream& out, double value) {
    if (!(value <= 999999999 && value >= -999999999)) {
        out << value;
        return;
    }
    out << (value < 0 ? '-' : '+');
    double v = std::fabs(value);
    bool grouped = false;
    if (v >= 1000000) {
        const auto millions = static_cast<std::uint32_t>(v / 1000000);
        out << millions << ',';
        v -= millions * 1000000.0;
        // Replaces the thousands group skipped below: 1000005 gives +1,000,005.
        if (v < 1000) out << "000,";
        grouped = true;
    }
    if (v >= 1000) {
        if (grouped) {
            if (v < 100000) out << '0';
            if (v < 10000) out << '0';
        }
        const auto thousands = static_cast<std::uint32_t>(v / 1000);
        out << thousands << ',';
        v -= thousands * 1000.0;
        grouped = true;
    }
    if (grouped) {
        if (v < 100) out << '0';
        if (v < 10) out << '0';
    }
    out << v;
}

std::ostream& operator<<(std::ostream& out, Vector2 v) {
    out << '[';
    WriteGroupedNumber(out, v.x);
    out << ", ";
    WriteGroupedNumber(out, v.y);
    return out << ']';
}
