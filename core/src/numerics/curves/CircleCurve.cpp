/*
 * Evaluates a circular arc and finds where it meets horizontal and vertical lines. The constructor
 * fixes the centre, and both line queries reduce to Crossings, which turns a cosine into two
 * candidate angles, keeps those the arc passes and evaluates the points there.
 */
#include "numerics/curves/CircleCurve.h"

#include "numerics/curves/ArcCrossing.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

namespace {
constexpr double kFullTurn = lum::kTwoPi;
}

std::shared_ptr<IParametricCurvePlus> CircleCurve::Create(const Vector2& start, double radius, double startAngle,
                                                          double sweep) {
    return std::make_shared<CircleCurve>(start, radius, startAngle, sweep);
}

CircleCurve::CircleCurve(const Vector2& start, double radius, double startAngle, double sweep)
    : fStartAngle(startAngle), fSweep(sweep), fRadius(radius) {
    if (sweep > kFullTurn || sweep < -kFullTurn)
        throw ParametricCurveError(ParametricCurveError::kConstructionParameterOutOfRange);
    Angle::NormalizeRadians(fStartAngle);
    double s, c;
    // The centre is placed so that t = 0 gives back `start`, up to rounding.
    lum::SinCos(startAngle, s, c);
    fCenter = {start.x - radius * c, start.y - radius * s};
}

Vector2 CircleCurve::Evaluate(UnitInterval t) const {
    double s, c;
    lum::SinCos(fStartAngle + t * fSweep, s, c);
    return {fCenter.x + fRadius * c, fCenter.y + fRadius * s};
}

// The candidate angles are quarterTurn ± acos(c); each one the arc passes adds the coordinate
// (0 x, 1 y) of its point.
void CircleCurve::Crossings(double c, double quarterTurn, int coordinate, std::vector<double>& out) const {
    out.clear();
    // Written as a negation so that NaN is rejected too, as from 0/0 with radius 0.
    if (!(c >= -1 && c <= 1)) return;
    const double a = lum::Acos(c).ToScalar();
    for (const double theta : {quarterTurn + a, quarterTurn - a}) {
        double t;
        if (curves_detail::ArcParameter(theta, fStartAngle, fSweep, t)) out.push_back(Evaluate(t)[coordinate]);
    }
}

void CircleCurve::XValuesAtY(double y, std::vector<double>& xs) const {
    // The sine is a cosine shifted by a quarter turn: a ratio of 0.5 gives π/2 ± π/3, and both
    // angles have sine 0.5.
    Crossings((y - fCenter.y) / fRadius, lum::kHalfPi, 0, xs);
}

void CircleCurve::YValuesAtX(double x, std::vector<double>& ys) const {
    Crossings((x - fCenter.x) / fRadius, 0.0, 1, ys);
}
