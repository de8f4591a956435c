#pragma once
// An axis-aligned rectangle given by two corners, (x0, y0) and (x1, y1), in either order on each
// axis. The order is the orientation of that axis and every operation keeps it. Unset
// coordinates are quiet NaN, the default.

#include "numerics/geometry/Vector2.h"

#include <algorithm>

struct Rect2 {
    double x0 = std::numeric_limits<double>::quiet_NaN();
    double y0 = std::numeric_limits<double>::quiet_NaN();
    double x1 = std::numeric_limits<double>::quiet_NaN();
    double y1 = std::numeric_limits<double>::quiet_NaN();

    constexpr Rect2() noexcept = default;
    constexpr Rect2(double x0_, double y0_, double x1_, double y1_) noexcept : x0(x0_), y0(y0_), x1(x1_), y1(y1_) {}
    constexpr Rect2(Vector2 corner0, Vector2 corner1) noexcept
        : x0(corner0.x), y0(corner0.y), x1(corner1.x), y1(corner1.y) {}

    constexpr Vector2 Corner0() const noexcept { return {x0, y0}; }
    constexpr Vector2 Corner1() const noexcept { return {x1, y1}; }

    // Grows each axis, in its own orientation, to take in p; a NaN coordinate of p changes
    // nothing on its axis.
    void IncludePoint(Vector2 p) noexcept {
        IncludeOnAxis(x0, x1, p.x);
        IncludeOnAxis(y0, y1, p.y);
    }
    void IncludeRect(const Rect2& r) noexcept {
        IncludePoint(r.Corner0());
        IncludePoint(r.Corner1());
    }

    // The closed intervals touch or overlap on both axes, whatever the orientations.
    bool Intersects(const Rect2& r) const noexcept {
        return AxisTouches(x0, x1, r.x0, r.x1) && AxisTouches(y0, y1, r.y0, r.y1);
    }

    // Clips this rectangle to r in place, axis by axis; an empty overlap collapses the axis to a
    // point on this rectangle's side. Each axis keeps its orientation.
    void Intersect(const Rect2& r) noexcept {
        ClipAxis(x0, x1, r.x0, r.x1);
        ClipAxis(y0, y1, r.y0, r.y1);
    }

private:
    static void IncludeOnAxis(double& first, double& second, double p) noexcept {
        if (p != p) return;
        if (first <= second) {
            first = std::min(first, p);
            second = std::max(second, p);
        } else {
            first = std::max(first, p);
            second = std::min(second, p);
        }
    }
    static bool AxisTouches(double a0, double a1, double b0, double b1) noexcept {
        return Between(a0, b0, a1) || Between(a0, b1, a1) || Between(b0, a0, b1) || Between(b0, a1, b1);
    }
    static void ClipAxis(double& first, double& second, double r0, double r1) noexcept {
        const double rmin = std::min(r0, r1);
        const double rmax = std::max(r0, r1);
        if (first <= second) {
            const double f = std::min(second, std::max(first, rmin));
            const double s = std::min(second, rmax);
            first = f;
            second = s > f ? s : f;
        } else {
            // The mirror image: first is the upper end, second the lower.
            const double f = std::max(second, std::min(first, rmax));
            const double s = std::max(second, rmin);
            first = f;
            second = s < f ? s : f;
        }
    }
};

// All four coordinates equal; NaN is never equal.
constexpr bool operator==(const Rect2& a, const Rect2& b) noexcept {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}
constexpr bool operator!=(const Rect2& a, const Rect2& b) noexcept { return !(a == b); }
