#include "numerics/curves/EllipseCurve.h"

#include "numerics/curves/ArcCrossing.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>

namespace {
constexpr double kFullTurn = lum::kTwoPi;
}

std::shared_ptr<IParametricCurvePlus> EllipseCurve::Create(const Vector2& start, double a, double b,
                                                           double rotation, double startAngle, double sweep) {
    return std::make_shared<EllipseCurve>(start, a, b, rotation, startAngle, sweep);
}

EllipseCurve::EllipseCurve(const Vector2& start, double a, double b, double rotation, double startAngle,
                           double sweep)
    : fStartAngle(startAngle), fSweep(sweep) {
    if (sweep > kFullTurn || sweep < -kFullTurn)
        throw ParametricCurveError(ParametricCurveError::kConstructionParameterOutOfRange);
    double sr, cr;
    lum::SinCos(rotation, sr, cr);
    fA1 = a * sr;
    fB1 = b * sr;
    fA2 = a * cr;
    fB2 = b * cr;
    double s, c;
    lum::SinCos(startAngle, s, c);
    fCenter = {start.x - (fA2 * c - fB1 * s), start.y - (fA1 * c + fB2 * s)};
}

Vector2 EllipseCurve::Evaluate(UnitInterval t) const {
    double s, c;
    lum::SinCos(fStartAngle + t * fSweep, s, c);
    return {fCenter.x + fA2 * c - fB1 * s, fCenter.y + fA1 * c + fB2 * s};
}

void EllipseCurve::Crossings(double A, double B, double w, int coordinate, std::vector<double>& out) const {
    out.clear();
    const auto add = [&](double theta) {
        double t;
        if (curves_detail::ArcParameter(theta, fStartAngle, fSweep, t)) out.push_back(Evaluate(t)[coordinate]);
    };
    if (B == 0) {
        // A·cos θ = w: both θ0 and −θ0 solve it, which the squared equation below cannot tell
        // apart (its double root would give the same point twice).
        const double u = w / A;
        if (!(u >= -1 && u <= 1)) return;
        const double theta0 = lum::Acos(u).ToScalar();
        add(theta0);
        add(-theta0);
        return;
    }
    // u = cos θ solves (A² + B²)·u² − 2·A·w·u + (w² − B²) = 0.
    double roots[2];
    lum::SolveQuadratic(A * A + B * B, -2 * A * w, w * w - B * B, roots[0], roots[1]);
    for (const double u : roots) {
        if (!(u >= -1 && u <= 1)) continue;
        const double theta0 = lum::Acos(u).ToScalar();
        const double sigma = lum::Sin(theta0);
        // acos gives θ in [0, pi]; the point may be the mirror one, −θ: keep the better fit.
        add(std::fabs(A * u + B * sigma - w) > std::fabs(A * u - B * sigma - w) ? -theta0 : theta0);
    }
}

void EllipseCurve::XValuesAtY(double y, std::vector<double>& xs) const {
    Crossings(fA1, fB2, y - fCenter.y, 0, xs);
}

void EllipseCurve::YValuesAtX(double x, std::vector<double>& ys) const {
    Crossings(fA2, -fB1, x - fCenter.x, 1, ys);
}
