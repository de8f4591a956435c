/*
 * The constructor solves a tridiagonal system for the second derivative at each node, by forward
 * elimination and back substitution. Evaluate then bisects for the interval and blends its two
 * ordinates and second derivatives. Refused nodes leave fPoints empty, which Evaluate answers with
 * NaN.
 */
#include "numerics/methods/Spline.h"

#include <cmath>
#include <limits>

Spline::Spline(const std::vector<Vector2>& points, double startSlope, double endSlope)
    : fPoints(points), fSecondDerivatives(points.size()), fScratch(points.size()) {
    const std::size_t n = fPoints.size();
    bool ascending = n >= 2;
    // Equal abscissae stop the scan, and so does a NaN, because its comparison is false.
    for (std::size_t i = 1; ascending && i < n; ++i) ascending = fPoints[i - 1].x < fPoints[i].x;
    if (!ascending) {
        // The decomposition divides by node spacings: refuse rather than produce garbage.
        fPoints.clear();
        return;
    }
    auto x = [this](std::size_t i) { return fPoints[i].x; };
    auto y = [this](std::size_t i) { return fPoints[i].y; };
    std::vector<double>& y2 = fSecondDerivatives;
    std::vector<double>& u = fScratch;
    if (std::isnan(startSlope)) {
        y2[0] = 0;
        u[0] = 0;
    } else {
        y2[0] = -0.5;
        u[0] = (3 / (x(1) - x(0))) * ((y(1) - y(0)) / (x(1) - x(0)) - startSlope);
    }
    // During this sweep y2[i] holds the factor of the next unknown and u[i] the constant part; y2
    // becomes second derivatives only in the back substitution.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double sig = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
        const double p = sig * y2[i - 1] + 2;
        y2[i] = (sig - 1) / p;
        const double d = (y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1));
        u[i] = (6 * d / (x(i + 1) - x(i - 1)) - sig * u[i - 1]) / p;
    }
    // Left at zero, these make y2[n - 1] zero, the natural end.
    double qn = 0, un = 0;
    if (!std::isnan(endSlope)) {
        qn = 0.5;
        un = (3 / (x(n - 1) - x(n - 2))) * (endSlope - (y(n - 1) - y(n - 2)) / (x(n - 1) - x(n - 2)));
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1);
    for (std::size_t k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
}

double Spline::Evaluate(double x) const {
    const std::size_t n = fPoints.size();
    if (n < 2) return std::numeric_limits<double>::quiet_NaN();
    std::size_t lo = 0, hi = n - 1;
    // An x outside the nodes ends in the first or last interval.
    while (hi - lo > 1) {
        const std::size_t mid = (hi + lo) / 2;
        if (x < fPoints[mid].x) hi = mid;
        else lo = mid;
    }
    const double h = fPoints[hi].x - fPoints[lo].x;
    const double A = (fPoints[hi].x - x) / h;
    const double B = (x - fPoints[lo].x) / h;
    // At a node one weight is 1 and the other 0, so both cubic terms vanish and the ordinate
    // remains.
    return A * fPoints[lo].y + B * fPoints[hi].y +
           ((A * A * A - A) * fSecondDerivatives[lo] + (B * B * B - B) * fSecondDerivatives[hi]) * h * h / 6;
}
