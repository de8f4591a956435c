#include "projections/isoperimetric/Isoperimetric.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/methods/NumericalMethods.h"
#include "projection/kit/Outline.h"
#include "runtime/angles/Angle.h"

namespace IsoperimetricFamily {

namespace {

using lum::kDegreesPerRadian;
// One degree of arc on the unit sphere.
constexpr double kStep = 0.005555555555555556 * kPi;

std::vector<Vector2> BuildNet() {
    std::vector<Vector2> net(Cordiform::kRows * Cordiform::kColumns, Vector2(0, 0));
    const auto at = [&net](int row, int column) -> Vector2& { return net[column * Cordiform::kRows + row]; };
    // The central meridian at its true length, and the pole a point.
    for (int a = 90; a >= 0; --a) at(a, 0) = {0, a * kStep};
    for (int s = 0; s <= 180; ++s) at(90, s) = {0, kHalfPi};
    // Each further point where the circle of the parallel's true step about its western neighbour
    // P1 meets the circle of the meridian's true step about its northern neighbour P2, on the
    // south-east side of P1P2.
    for (int column = 1; column <= 180; ++column) {
        for (int row = 89; row >= 0; --row) {
            const Vector2 p1 = at(row, column - 1), p2 = at(row + 1, column);
            const double d = std::hypot(p2.x - p1.x, p2.y - p1.y);
            const double ux = (p2.x - p1.x) / d, uy = (p2.y - p1.y) / d;
            const double lp = lum::Cos(row * kRadiansPerDegree) * kStep, lm = kStep;
            const double u = (lp * lp - lm * lm + d * d) / (2 * d);
            double w = lp * lp - u * u;
            if (!(w >= 0)) w = 0;
            const double h = lum::Sqrt(w);
            at(row, column) = {p1.x + u * ux + h * uy, p1.y + u * uy - h * ux};
        }
    }
    return net;
}

}  // namespace

const std::vector<Vector2>& Cordiform::Net() {
    static const std::vector<Vector2> net = BuildNet();
    return net;
}

Cordiform::Cordiform() noexcept : net(Net().data()) {}

Vector2 Cordiform::Forward(const Spherical& p) const noexcept {
    if (!InDomain(p)) return kit::kNoImage;
    // Wrapped into [-pi, pi) as lambda - 2 pi floor((lambda + pi)/2 pi): pi is the western edge.
    double lambda = p.longitude;
    Angle::NormalizeRadians(lambda);
    if (lambda >= kPi) lambda -= kTwoPi;
    const double m = std::fabs(p.latitude) * kDegreesPerRadian, e = std::fabs(lambda) * kDegreesPerRadian;
    const int t = std::clamp(static_cast<int>(m) - 2, 0, kRows - 5), v = std::clamp(static_cast<int>(e) - 2, 0, kColumns - 5);
    double latitudes[5], longitudes[5], xs[25], ys[25];
    for (int i = 0; i < 5; ++i) {
        latitudes[i] = t + i;
        longitudes[i] = v + i;
        for (int j = 0; j < 5; ++j) {
            const Vector2& q = net[(v + j) * kRows + (t + i)];
            xs[5 * i + j] = q.x;
            ys[5 * i + j] = q.y;
        }
    }
    Vector2 out = kit::kNoImage;
    NumericalMethods::InterpolateTable2D(latitudes, longitudes, xs, m, e, out.x);
    NumericalMethods::InterpolateTable2D(latitudes, longitudes, ys, m, e, out.y);
    if (lambda < 0) out.x = -out.x;
    if (p.latitude < 0) out.y = -out.y;
    return out;
}

IProjection::Boundary Cordiform::Outline(const ForwardTransformation& projection) {
    // Round the two hearts: the western edge of the south, along just south of the equator to the
    // centre and back just north of it, up the west of the north, down its east (at pi - delta: pi
    // itself wraps to the western edge), and the same way through the south's east.
    constexpr double d = 0x1p-51;
    using BoundingPlaneCurves::MakeMeridian;
    using BoundingPlaneCurves::MakeParallel;
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, -d), MakeParallel(projection, -d, -kPi, 0, 1),
                           MakeMeridian(projection, 0, -d, d), MakeParallel(projection, d, 0, -kPi, 0), MakeMeridian(projection, -kPi, d, kHalfPi),
                           MakeMeridian(projection, kPi - d, kHalfPi, d), MakeParallel(projection, d, kPi - d, 0, 0),
                           MakeMeridian(projection, 0, d, -d), MakeParallel(projection, -d, 0, kPi - d, 1),
                           MakeMeridian(projection, kPi - d, -d, -kHalfPi)});
}

}  // namespace IsoperimetricFamily
