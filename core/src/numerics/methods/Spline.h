#pragma once
// A cubic interpolating spline through nodes with strictly ascending abscissae. Each end is
// natural (zero second derivative) when its slope is NaN, else clamped to the given slope.
// Built once, then only evaluated; safe to evaluate from several threads at once.

#include "numerics/geometry/Vector2.h"

#include <vector>

class Spline {
public:
    // Needs at least two nodes with strictly ascending x; otherwise every evaluation gives NaN.
    Spline(const std::vector<Vector2>& points, double startSlope, double endSlope);

    // The spline's value at x; outside the nodes the first or last cubic is extended.
    double Evaluate(double x) const;

private:
    std::vector<Vector2> fPoints;
    std::vector<double> fSecondDerivatives;
    std::vector<double> fScratch;
};
