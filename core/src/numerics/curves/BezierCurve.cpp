#include "numerics/curves/BezierCurve.h"

#include "runtime/math/Elementary.h"

#include <limits>

namespace {

// Roots of p3·t³ + p2·t² + p1·t + p0 = 0, NaN for the missing ones. The cubic solver divides by
// the leading coefficient, so a polynomial of lower degree is solved as what it is: a quadratic,
// or a linear equation with its one root (a constant has none).
void SolvePolynomial(double p3, double p2, double p1, double p0, double (&roots)[3]) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    if (p3 != 0) {
        lum::SolveCubic(p3, p2, p1, p0, roots[0], roots[1], roots[2]);
    } else if (p2 != 0) {
        lum::SolveQuadratic(p2, p1, p0, roots[0], roots[1]);
        roots[2] = kNone;
    } else {
        roots[0] = p1 != 0 ? -p0 / p1 : kNone;
        roots[1] = roots[2] = kNone;
    }
}

}  // namespace

Vector2 BezierCurve::Evaluate(UnitInterval t) const {
    const double u = t;
    return {((fX3 * u + fX2) * u + fX1) * u + fX0, ((fY3 * u + fY2) * u + fY1) * u + fY0};
}

void BezierCurve::XValuesAtY(double y, std::vector<double>& xs) const {
    xs.clear();
    xs.reserve(3);
    double roots[3];
    SolvePolynomial(fY3, fY2, fY1, fY0 - y, roots);
    for (const double t : roots)
        if (t >= 0 && t <= 1) xs.push_back(Evaluate(t).x);
}

void BezierCurve::YValuesAtX(double x, std::vector<double>& ys) const {
    ys.clear();
    ys.reserve(3);
    double roots[3];
    SolvePolynomial(fX3, fX2, fX1, fX0 - x, roots);
    for (const double t : roots)
        if (t >= 0 && t <= 1) ys.push_back(Evaluate(t).y);
}
