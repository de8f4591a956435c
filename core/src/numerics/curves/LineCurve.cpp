/*
 * A straight segment as start plus t times a delta; crossings solve that for t.
 */
#include "numerics/curves/LineCurve.h"

std::shared_ptr<IParametricCurvePlus> LineCurve::Create(const Vector2& start, const Vector2& end) {
    return std::make_shared<LineCurve>(start, end);
}

Vector2 LineCurve::Evaluate(UnitInterval t) const {
    return {fStart.x + t * fDelta.x, fStart.y + t * fDelta.y};
}

void LineCurve::XValuesAtY(double y, std::vector<double>& xs) const {
    xs.clear();
    // A horizontal segment divides by zero, and the infinity or NaN fails the range test, so
    // nothing is reported.
    const double t = (y - fStart.y) / fDelta.y;
    if (t >= 0 && t <= 1) xs.push_back(fStart.x + t * fDelta.x);
}

void LineCurve::YValuesAtX(double x, std::vector<double>& ys) const {
    ys.clear();
    const double t = (x - fStart.x) / fDelta.x;
    if (t >= 0 && t <= 1) ys.push_back(fStart.y + t * fDelta.y);
}
