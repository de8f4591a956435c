#include "projections/isoperimetric/Isoperimetric.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/methods/NumericalMethods.h"
#include "projection/object/Outline.h"
#include "runtime/angles/Angle.h"

#include <algorithm>
#include <limits>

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

Vector2 Cordiform::Quarter(double m, double e) const noexcept {
    if (m < 1) {
        // Within a degree of the equator the net's outer cells are thin (the meridians there run
        // almost along the equator), and the fourth-degree curve across rows 0 to 4 bends back:
        // east of about 120 degrees the band below 0.2 degrees folded over its neighbour, two
        // places at one point. Straight across the first row of cells it cannot fold; this moves
        // no node and no point by more than 1.7e-4, and meets the curved rows at one degree.
        const Vector2 equator = Patch(0, e), first = Patch(1, e);
        return {equator.x + m * (first.x - equator.x), equator.y + m * (first.y - equator.y)};
    }
    if (m > 89) {
        // Within a degree of the pole the curve overshoots too: the meridians next to 180
        // degrees crossed the central line just below the pole onto the mirrored quarter's.
        // Straight from the pole to the last row of nodes (every point within 1.1e-6 of the curve).
        const Vector2 last = Patch(89, e);
        const double t = 90 - m;
        return {t * last.x, kHalfPi + t * (last.y - kHalfPi)};
    }
    return Patch(m, e);
}

Vector2 Cordiform::Patch(double m, double e) const noexcept {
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
    return out;
}

Vector2 Cordiform::Forward(const Spherical& p) const noexcept {
    if (!InDomain(p)) return kit::kNoImage;
    // Wrapped into [-pi, pi) as lambda - 2 pi floor((lambda + pi)/2 pi): pi is the western edge.
    double lambda = p.longitude;
    Angle::NormalizeRadians(lambda);
    if (lambda >= kPi) lambda -= kTwoPi;
    Vector2 out = Quarter(std::fabs(p.latitude) * kDegreesPerRadian, std::fabs(lambda) * kDegreesPerRadian);
    if (lambda < 0) out.x = -out.x;
    if (p.latitude < 0) out.y = -out.y;
    return out;
}

namespace {

// (m, e) in degrees solving Quarter(m, e) = target by Newton's method from (m, e), the Jacobian
// by differences across 2e-5 degrees (the map is a polynomial patch per degree; a step that does not lower
// the residual is halved). Returns the residual left.
template <class Map>
double Solve(const Map& map, const Vector2& target, double& m, double& e) noexcept {
    const auto residualAt = [&](double mm, double ee) {
        const Vector2 v = map(mm, ee);
        return Vector2(v.x - target.x, v.y - target.y);
    };
    Vector2 r = residualAt(m, e);
    double size = std::hypot(r.x, r.y);
    constexpr double h = 1e-5;
    for (int i = 0; i < 40 && size > 0; ++i) {
        // Within the quarter: the net is not continued past its edges.
        const double m0 = std::fmax(m - h, 0.0), m1 = std::fmin(m + h, 90.0);
        const double e0 = std::fmax(e - h, 0.0), e1 = std::fmin(e + h, 180.0);
        const Vector2 mp = map(m1, e), mm = map(m0, e), ep = map(m, e1), em = map(m, e0);
        const double a = (mp.x - mm.x) / (m1 - m0), b = (ep.x - em.x) / (e1 - e0);
        const double c = (mp.y - mm.y) / (m1 - m0), d = (ep.y - em.y) / (e1 - e0);
        const double det = a * d - b * c;
        if (!(std::fabs(det) > 0)) break;
        double dm = (d * r.x - b * r.y) / det, de = (a * r.y - c * r.x) / det;
        bool lowered = false;
        for (int halvings = 0; halvings < 40; ++halvings, dm *= 0.5, de *= 0.5) {
            const double nm = std::clamp(m - dm, 0.0, 90.0), ne = std::clamp(e - de, 0.0, 180.0);
            const Vector2 nr = residualAt(nm, ne);
            const double nsize = std::hypot(nr.x, nr.y);
            if (nsize < size) {
                lowered = true;
                const double moved = std::fabs(nm - m) + std::fabs(ne - e);
                m = nm;
                e = ne;
                r = nr;
                size = nsize;
                if (moved <= 1e-15 * (m + e)) return size;
                break;
            }
        }
        if (!lowered) break;
    }
    return size;
}

}  // namespace

Spherical Cordiform::Refine(const Vector2& p, const Spherical& guess) const noexcept {
    // The quarter by the signs: west of the central meridian x < 0, the southern heart y < 0.
    const Vector2 target(std::fabs(p.x), std::fabs(p.y));
    const auto map = [this](double m, double e) { return Quarter(m, e); };
    // Off the hearts by more than rounding: nothing inverts there.
    constexpr double kMissed = 1e-11;
    double m = std::fabs(guess.latitude) * kDegreesPerRadian, e = std::fabs(guess.longitude) * kDegreesPerRadian;
    double left = std::numeric_limits<double>::infinity();
    if (m == m && e == e) left = Solve(map, target, m, e);
    if (!(left <= kMissed)) {
        // Without a usable guess: from the nearest node of the net.
        double best = std::numeric_limits<double>::infinity();
        for (int column = 0; column < kColumns; ++column) {
            for (int row = 0; row < kRows; ++row) {
                const Vector2& q = net[column * kRows + row];
                const double d = std::hypot(q.x - target.x, q.y - target.y);
                if (d < best) {
                    best = d;
                    m = row;
                    e = column;
                }
            }
        }
        left = Solve(map, target, m, e);
    }
    if (!(left <= kMissed)) return kit::kNoPoint;
    const double phi = m * kRadiansPerDegree, lambda = e * kRadiansPerDegree;
    return {std::signbit(p.y) ? -phi : phi, std::signbit(p.x) ? -lambda : lambda, 0};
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
