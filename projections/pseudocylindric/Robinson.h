#pragma once
// Robinson's table-driven map (flat poles): for every 5 degrees of latitude the parallel's length
// X (the equator's 1) and its distance Y from the equator (the pole's 1); x = 0.8487 X lambda,
// y = 1.3523 Y. Three ways to read between the rows, the parameter "Computational style":
//   0 Interpolation: Neville's cubic through four rows about the latitude's band (from 55 degrees
//     on, one band further towards the equator than towards the pole);
//   1 Spline: the cubic spline through the rows with their stored second derivatives;
//   2 Polynomial: two fitted polynomials of degree six, X in cos|phi| and Y in |phi| (the equator
//     then lies 0.00023656 Y-units off y = 0).
// The interpolation style inverts by Newton's method on its own cubic, iterated until it stops
// moving; the other two by the exact latitude search of their y. No domain test of its own (the family's).

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

// The interpolation style's cubics per 5-degree band of |latitude| (band k from 5k to 5k + 5
// degrees, band 18 the pole and beyond): a column's value at t = (h - 5k) / 5 is
// c0 + t (c1 + t (c2 + t c3)), c0 the table's row itself.
struct RobinsonCubics {
    double x[19][4], y[19][4];
};
extern const RobinsonCubics kRobinsonCubics;

struct Robinson : Formulas {
    static constexpr auto kHooks = kit::Provides<Robinson>(kit::Hook::kInDomain, kit::Hook::kInverse);
    static constexpr const char* kStyle = "Computational style";
    static constexpr double kScaleX = 0.8487;
    static constexpr double kScaleY = 1.3523;

    explicit Robinson(const kit::Inputs& in);

    // X and Y of |phi| (radians) in the map's style.
    Vector2 Table(double a) const;
    // X and Y of h = |phi| in degrees by the interpolation style's bands; at or beyond 90 (and
    // for NaN) the pole's band answers. Here rather than behind Table's call and choice, since
    // every point of a Robinson map in that style comes through it.
    static Vector2 Cubic(double h) {
        const double band = h * 0.2;
        const int k = band < 18 ? static_cast<int>(band) : 18;  // NaN fails the test
        const double t = band - k;
        const double* x = kRobinsonCubics.x[k];
        const double* y = kRobinsonCubics.y[k];
        return {x[0] + t * (x[1] + t * (x[2] + t * x[3])), y[0] + t * (y[1] + t * (y[2] + t * y[3]))};
    }
    Vector2 Forward(double phi, double lambda) const {
        const Vector2 t = style == 0 ? Cubic(std::fabs(phi) * kDegreesPerRadian) : Table(std::fabs(phi));
        return {(t.x * kScaleX) * lambda, (phi < 0 ? -t.y : t.y) * kScaleY};
    }
    Spherical Inverse(const Vector2& p) const;
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }

    int style;
};

}  // namespace PseudocylindricFamily

class RobinsonEquatorial final : public kit::Aspect<RobinsonEquatorial, PseudocylindricFamily::Robinson> {
public:
    using Aspect::Aspect;
};
