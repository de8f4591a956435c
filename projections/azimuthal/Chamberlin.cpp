#include "projections/azimuthal/Chamberlin.h"

#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/inversion/TransformationInverter.h"
#include "projection/object/Outline.h"
#include "projection/parameters/PointParameterValues.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The unit sphere of the geodesic services.
const Moduli kSphere(0, 1);
constexpr double kOneThird = 1.0 / 3;

Vector3 Unit(const Spherical& p) noexcept {
    double sPhi, cPhi, sLambda, cLambda;
    lum::SinCos(p.latitude, sPhi, cPhi);
    lum::SinCos(p.longitude, sLambda, cLambda);
    return {cPhi * cLambda, cPhi * sLambda, sPhi};
}

}  // namespace

CircleCrossings CrossCircles(const Vector2& c1, double r1, const Vector2& c2, double r2) noexcept {
    const double x1 = c1.x, y1 = c1.y, x2 = c2.x, y2 = c2.y;
    if (x1 == x2 && y1 == y2) return {Vector2::NaN(), Vector2::NaN()};
    if (x1 == x2) {
        const double y = (r2 * r2 - r1 * r1 + y1 * y1 - y2 * y2) / (2 * (y1 - y2));
        const double h = lum::Sqrt(std::fmax(0.0, (r1 - (y - y1)) * (r1 + (y - y1))));
        return {{x1 + h, y}, {x1 - h, y}};
    }
    if (y1 == y2) {
        const double x = (r2 * r2 - r1 * r1 + x1 * x1 - x2 * x2) / (2 * (x1 - x2));
        const double h = lum::Sqrt(std::fmax(0.0, (r1 - (x - x1)) * (r1 + (x - x1))));
        return {{x, y1 + h}, {x, y1 - h}};
    }
    // The foot of the crossings on the line of centres at distance s from c1 and their offset h
    // from it, h^2 = (r1 - s)(r1 + s): no quadratic whose coefficients grow as the centres line
    // up with an axis, so a point near the great circle of two anchors (nearly touching circles)
    // keeps what its distances carry. Which crossing comes first is immaterial to the callers.
    const double D = x2 - x1, E = y2 - y1, d = std::hypot(D, E);
    const double s = ((r1 - r2) * (r1 + r2) + d * d) / (2 * d);
    const double h2 = (r1 - s) * (r1 + s);
    if (h2 >= 0) {
        const double h = std::sqrt(h2), ex = D / d, ey = E / d;
        return {{x1 + s * ex - h * ey, y1 + s * ey + h * ex}, {x1 + s * ex + h * ey, y1 + s * ey - h * ex}};
    }
    const double xa = lum::kNaN, ya = lum::kNaN, xb = lum::kNaN, yb = lum::kNaN;
    // Circles that touch (a point at an anchor: radius 0 there) miss by rounding; within rounding
    // of touching, both crossings are the touching point.
    const double slack = 1e-12 * (r1 + r2 + d);
    if (!(d <= r1 + r2 + slack && d >= std::fabs(r1 - r2) - slack)) return {{xa, ya}, {xb, yb}};
    const Vector2 touching(x1 + s * D / d, y1 + s * E / d);
    return {touching, touching};
}

ChamberlinTrimetricBase::ChamberlinTrimetricBase(const SphericalDegrees& a1, const SphericalDegrees& a2,
                                                 const SphericalDegrees& a3) noexcept {
    const SphericalDegrees* given[3] = {&a1, &a2, &a3};
    Vector3 sum(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        anchors[i] = Spherical(given[i]->latitude * lum::kRadiansPerDegree, given[i]->longitude * lum::kRadiansPerDegree, given[i]->height);
        const Vector3 v = ToCartesian(Spherical(anchors[i].latitude, anchors[i].longitude, 0));
        sum = Vector3(sum.x + v.x, sum.y + v.y, sum.z + v.z);
    }
    const Vector3 mean(sum.x * kOneThird, sum.y * kOneThird, sum.z * kOneThird);
    const double length = std::sqrt(mean.x * mean.x + mean.y * mean.y + mean.z * mean.z);
    centroid = ToSpherical(Vector3(mean.x / length, mean.y / length, mean.z / length));
    d12 = Geodesics::Distance(anchors[0], anchors[1], kSphere);
    d23 = Geodesics::Distance(anchors[1], anchors[2], kSphere);
    d31 = Geodesics::Distance(anchors[2], anchors[0], kSphere);
    az12 = Geodesics::Azimuth(anchors[0], anchors[1], kSphere);
    az23 = Geodesics::Azimuth(anchors[1], anchors[2], kSphere);
    az31 = Geodesics::Azimuth(anchors[2], anchors[0], kSphere);
    const double az13 = Geodesics::Azimuth(anchors[0], anchors[2], kSphere);
    plane[0] = {0, 0};
    plane[1] = {std::copysign(1.0, az12) * d12, 0};
    const CircleCrossings third = CrossCircles(plane[0], d31, plane[1], d23);
    const Vector2 upper = third.second.y > third.first.y ? third.second : third.first;
    const Vector2 lower = third.second.y > third.first.y ? third.first : third.second;
    double delta = az12 - az13;
    while (delta < -lum::kPi) delta += lum::kTwoPi;
    while (delta >= lum::kPi) delta -= lum::kTwoPi;
    // A3 on the side of the line A1A2 that P3 lies on seen from P1.
    plane[2] = (plane[1].x < 0) != (delta >= 0) ? upper : lower;
    b12 = lum::Atan2(plane[1].x - plane[0].x, plane[1].y - plane[0].y).ToScalar();
    b23 = lum::Atan2(plane[2].x - plane[1].x, plane[2].y - plane[1].y).ToScalar();
    b31 = lum::Atan2(plane[0].x - plane[2].x, plane[0].y - plane[2].y).ToScalar();
    for (int k = 0; k < 3; ++k) units[k] = Unit(anchors[k]);
    for (int k = 0; k < 3; ++k) {
        pairs[k] = AzimuthalFamily::TwoPointEquidistantFormulas(units[k], units[(k + 1) % 3]);
        const Vector2& a = plane[k];
        const Vector2& b = plane[(k + 1) % 3];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        axes[k] = {(b.x - a.x) / length, (b.y - a.y) / length};
    }
}

Vector2 ChamberlinTrimetricBase::Forward(const Spherical& p) const { return Forward(p, Unit(p)); }

Vector2 ChamberlinTrimetricBase::Forward(const Spherical& p, const Vector3& v) const {
    using AzimuthalFamily::Cross;
    using AzimuthalFamily::Dot;
    double z[3];
    for (int k = 0; k < 3; ++k) z[k] = lum::Atan2(Cross(units[k], v).Length(), Dot(units[k], v)).ToScalar();
    // Of the two crossings of each pair's circles the one on the side of the pair's line that the
    // point lies on seen on the globe (left of the way from the first anchor to the second when
    // its azimuth from the first is the smaller): the two-point equidistant point of the pair,
    // laid along the pair's plane anchors. Its offset from the line is Heron's, straight from the
    // distances where every factor is large; next to the pair's great circle a factor is a
    // small difference, and the pair's own careful form takes over.
    constexpr double kLarge = 0.03;
    double X = 0, Y = 0;
    for (int k = 0; k < 3; ++k) {
        const AzimuthalFamily::TwoPointEquidistantFormulas& pair = pairs[k];
        const double zi = z[k], zj = z[(k + 1) % 3], d = pair.d;
        const double f2 = zi + zj - d, f3 = zi - zj + d, f4 = zj - zi + d;
        Vector2 t;
        if (f2 > kLarge && f3 > kLarge && f4 > kLarge) {
            const double half = 0.5 / d;
            t = {(zi - zj) * (zi + zj) * half, std::copysign(half * std::sqrt((zi + zj + d) * f2 * f3 * f4), Dot(pair.normal, v))};
        } else {
            t = pair.Forward(p);
        }
        const Vector2& a = plane[k];
        const Vector2& b = plane[(k + 1) % 3];
        X += (a.x + b.x) * 0.5 + t.x * axes[k].x - t.y * axes[k].y;
        Y += (a.y + b.y) * 0.5 + t.x * axes[k].y + t.y * axes[k].x;
    }
    X = X * kOneThird + offset.x;
    Y = Y * kOneThird + offset.y;
    return {X * m00 + Y * m10, X * m01 + Y * m11};
}

template <class Measure>
void ChamberlinTrimetricBase::Search(Spherical& p, const Measure& measure, double target, double firstStep) {
    const double close = std::ldexp(firstStep, -8);
    if (std::fabs(measure(p) - target) <= close) return;
    double step = firstStep, heading = 0, best = 0;
    bool firstScan = true;
    for (int moves = 0;;) {
        double span = lum::kTwoPi;
        bool done = false;
        for (;;) {
            double least = std::numeric_limits<double>::infinity();
            for (int j = -4; j <= 4; ++j) {
                const double azimuth = j * span * 0.125 + heading;
                const double miss = std::fabs(measure(Geodesics::Destination(p, step, azimuth, kSphere)) - target);
                if (least > miss) least = miss, best = azimuth;
            }
            bool halved = false;
            if (!firstScan && lum::Cos(heading - best) < 0) step *= 0.5, halved = true;
            span *= 0.125;
            firstScan = false;
            heading = best;
            done = close > step;
            if (done || !halved) break;
        }
        p = Geodesics::Destination(p, step, best, kSphere);
        if (done || ++moves > 100) return;
    }
}

void ChamberlinTrimetricBase::DeriveCentre(double e2) {
    offset = {0, 0};
    m00 = 1, m01 = 0, m10 = 0, m11 = 1;
    const Vector2 g((plane[0].x + plane[1].x + plane[2].x) * kOneThird, (plane[0].y + plane[1].y + plane[2].y) * kOneThird);
    centre = SimpleTransformationInverter::Create(*this, centroid)->Inverse(g);
    const auto analyzer = ProjectionAnalyzer::Create(*this, e2);
    Search(centre, [&](const Spherical& q) { return analyzer->ArealScale(q); }, 0, 0.01);
    Spherical q = centre;
    Search(q, [&](const Spherical& r) {
        const double a = analyzer->TissotA(r), b = analyzer->TissotB(r);
        return 2 * lum::Asin((a - b) / (a + b)).ToScalar();
    }, 0, 0.01);
    rotation = Geodesics::Azimuth(centre, q, kSphere);
    const Vector2 origin = Forward(centre);
    offset = {-origin.x, -origin.y};
    double north = centre.latitude + 1e-4;
    const bool flipped = north > lum::kHalfPi;
    if (flipped) north = centre.latitude - 1e-4;
    const Vector2 up = Forward(Spherical(north, centre.longitude, 0));
    const double theta = lum::kHalfPi - lum::Atan2(up.y, up.x).ToScalar() - (flipped ? lum::kPi : 0);
    double s, c;
    lum::SinCos(theta, s, c);
    m00 = c, m01 = s, m10 = -s, m11 = c;
}

// ---- the catalogue projection ----

namespace AzimuthalFamily {

namespace {

// What DeriveCentre finds for one set of anchors and datum.
struct Derived {
    SphericalDegrees anchors[3];
    double e2;
    Spherical centre;
    double rotation;
    Vector2 offset;
    double m00, m01, m10, m11;
    // Where the map folds, once a catalogue projection has asked.
    bool reachFound = false;
    std::shared_ptr<const ChamberlinReach> reach;
};

bool SameAnchors(const Derived& d, const SphericalDegrees* a, double e2) noexcept {
    for (int k = 0; k < 3; ++k)
        if (!(d.anchors[k].latitude == a[k].latitude && d.anchors[k].longitude == a[k].longitude && d.anchors[k].height == a[k].height))
            return false;
    return d.e2 == e2;
}

// What is kept for the process, handed to `job` under its lock.
void WithKept(const std::function<void(std::vector<Derived>&)>& job) {
    static std::mutex lock;
    static std::vector<Derived> kept;
    const std::lock_guard<std::mutex> guard(lock);
    job(kept);
}

// The transform of the anchors with its centre derived. The search costs milliseconds and a map
// makes several objects for one set of anchors (the factory's centre, the projection, its
// copies), so the last few results are kept for the process.
ChamberlinTrimetricBase Trimetric(const SphericalDegrees* a, double e2) {
    ChamberlinTrimetricBase base(a[0], a[1], a[2]);
    bool found = false;
    WithKept([&](std::vector<Derived>& kept) {
        for (const Derived& d : kept) {
            if (!SameAnchors(d, a, e2)) continue;
            base.centre = d.centre, base.rotation = d.rotation, base.offset = d.offset;
            base.m00 = d.m00, base.m01 = d.m01, base.m10 = d.m10, base.m11 = d.m11;
            found = true;
            return;
        }
    });
    if (found) return base;
    base.DeriveCentre(e2);
    WithKept([&](std::vector<Derived>& kept) {
        if (kept.size() >= 8) kept.erase(kept.begin());
        kept.push_back({{a[0], a[1], a[2]}, e2, base.centre, base.rotation, base.offset, base.m00, base.m01, base.m10, base.m11, false, nullptr});
    });
    return base;
}

// The reach of the anchors' map, found once and kept with their centre (tens of milliseconds for
// a triangle whose map folds, a few for the rest).
std::shared_ptr<const ChamberlinReach> ReachOf(const SphericalDegrees* a, double e2, const ChamberlinTrimetricBase& base,
                                               const IGeodesicsFromOrigin& fromCentre, double radius) {
    std::shared_ptr<const ChamberlinReach> reach;
    bool found = false;
    WithKept([&](std::vector<Derived>& kept) {
        for (const Derived& d : kept)
            if (SameAnchors(d, a, e2) && d.reachFound) reach = d.reach, found = true;
    });
    if (found) return reach;
    reach = ChamberlinReach::Find(base, fromCentre, radius);
    WithKept([&](std::vector<Derived>& kept) {
        for (Derived& d : kept)
            if (SameAnchors(d, a, e2)) d.reach = reach, d.reachFound = true;
    });
    return reach;
}

void ReadAnchors(const ProjectionParameterArray& parameters, SphericalDegrees* a) {
    const kit::ParameterReader reader(parameters);
    for (int k = 0; k < 3; ++k)
        a[k] = reader.Find<SphericalPointParameterValue>(ProjectionParameterValue::kSphericalPoint, kTrimetricAnchors[k]).GetValue();
}

ChamberlinTrimetricBase Trimetric(const ProjectionParameterArray& parameters, double e2) {
    SphericalDegrees a[3];
    ReadAnchors(parameters, a);
    return Trimetric(a, e2);
}

Spherical PointOf(const Vector3& v) noexcept {
    return {lum::Atan2(v.z, std::hypot(v.x, v.y)).ToScalar(), lum::Atan2(v.y, v.x).ToScalar(), 0};
}

Vector3 Along(const Vector3& u, const Vector3& a, double s, const Vector3& b, double t) noexcept {
    const Vector3 w(u.x + a.x * s + b.x * t, u.y + a.y * s + b.y * t, u.z + a.z * s + b.z * t);
    const double n = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    return {w.x / n, w.y / n, w.z / n};
}

// The small circle about the centre at the outline's radius, seen through the projection; t from
// 0 to 1 once round, clockwise on the globe, ending exactly where it starts. Where the map folds,
// each point is drawn in to the reach along its azimuth.
class ChSmallCircle final : public IParametricCurve {
public:
    ChSmallCircle(std::shared_ptr<const IGeodesicsFromOrigin> fromCentre, double radius, std::shared_ptr<const ChamberlinReach> reach,
                  const ForwardTransformation& projection) noexcept
        : fFromCentre(std::move(fromCentre)), fRadius(radius), fReach(std::move(reach)), fProjection(&projection) {}
    Vector2 Evaluate(UnitInterval t) const override {
        const double u = t.Value();
        const double azimuth = u >= 1 ? 0 : lum::kTwoPi * u;
        return fProjection->Forward(fFromCentre->Destination(fReach ? fReach->At(azimuth) : fRadius, azimuth));
    }

private:
    std::shared_ptr<const IGeodesicsFromOrigin> fFromCentre;
    double fRadius;
    std::shared_ptr<const ChamberlinReach> fReach;
    const ForwardTransformation* fProjection;
};

// Lowers the values round a circle of nodes until neighbours differ by at most `rise`.
void Steepen(std::vector<double>& nodes, double rise) {
    const std::size_t n = nodes.size();
    for (int sweep = 0; sweep < 2; ++sweep) {
        for (std::size_t j = 0; j < 2 * n; ++j) nodes[(j + 1) % n] = std::fmin(nodes[(j + 1) % n], nodes[j % n] + rise);
        for (std::size_t j = 2 * n; j > 0; --j) nodes[(j - 1) % n] = std::fmin(nodes[(j - 1) % n], nodes[j % n] + rise);
    }
}

// The pairs (i, j), i < j, of pieces of the closed polygon whose pieces i (from point i to the
// next) and j cross properly; neighbouring pieces share a corner and are not compared. A sweep
// over the pieces in order of their least x.
std::vector<std::pair<int, int>> SelfCrossings(const std::vector<Vector2>& points) {
    const int n = static_cast<int>(points.size());
    const auto at = [&](int i) -> const Vector2& { return points[static_cast<std::size_t>(i % n)]; };
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    // NaN ends cross nothing; a piece with two sorts last.
    const auto least = [&](int i) {
        const double x = std::fmin(at(i).x, at(i + 1).x);
        return x == x ? x : std::numeric_limits<double>::infinity();
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return least(a) < least(b); });
    const auto side = [](const Vector2& p, const Vector2& q, const Vector2& r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    std::vector<std::pair<int, int>> found;
    for (std::size_t a = 0; a < order.size(); ++a) {
        const int i = order[a];
        const Vector2 &p = at(i), &q = at(i + 1);
        const double right = std::fmax(p.x, q.x), low = std::fmin(p.y, q.y), high = std::fmax(p.y, q.y);
        for (std::size_t b = a + 1; b < order.size() && least(order[b]) <= right; ++b) {
            const int j = order[b];
            const int gap = std::abs(i - j);
            if (gap <= 1 || gap >= n - 1) continue;
            const Vector2 &r = at(j), &s = at(j + 1);
            if (std::fmax(r.y, s.y) < low || std::fmin(r.y, s.y) > high) continue;
            const double d1 = side(p, q, r), d2 = side(p, q, s), d3 = side(r, s, p), d4 = side(r, s, q);
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
                found.push_back({std::min(i, j), std::max(i, j)});
        }
    }
    return found;
}

}  // namespace

double ChamberlinReach::ArealScale(const ChamberlinTrimetricBase& base, const IGeodesicsFromOrigin& fromCentre, double distance,
                                   double azimuth) {
    // Steps outward and clockwise: on a map that keeps the globe's sides (north up, east right)
    // the second image turns clockwise from the first, so their cross product is negative.
    constexpr double h = 1e-6;
    const Vector2 o = base.Forward(fromCentre.Destination(distance, azimuth));
    const Vector2 out = base.Forward(fromCentre.Destination(distance + h, azimuth));
    const Vector2 round = base.Forward(fromCentre.Destination(distance, azimuth + h));
    const double cross = (out.x - o.x) * (round.y - o.y) - (out.y - o.y) * (round.x - o.x);
    return -cross / (h * h * std::sin(distance));
}

std::shared_ptr<const ChamberlinReach> ChamberlinReach::Find(const ChamberlinTrimetricBase& base, const IGeodesicsFromOrigin& fromCentre,
                                                             double radius) {
    // The map tears along the sides of the anchors' antipodal triangle: there a point's distances
    // to two anchors and theirs to each other sum to a full turn, and the crossing on the point's
    // side of the pair's line jumps to the other crossing as the point passes. At the triangle's
    // corners (the anchors' antipodes) the map is not even differentiable. A ray stops a degree
    // short of the first side it meets.
    using AzimuthalFamily::Cross;
    using AzimuthalFamily::Dot;
    const Vector3 c = Unit(base.centre);
    double sPhi, cPhi, sLambda, cLambda;
    lum::SinCos(base.centre.latitude, sPhi, cPhi);
    lum::SinCos(base.centre.longitude, sLambda, cLambda);
    const Vector3 north(-sPhi * cLambda, -sPhi * sLambda, cPhi), east(-sLambda, cLambda, 0);
    const auto direction = [&](double azimuth) {
        double sA, cA;
        lum::SinCos(azimuth, sA, cA);
        return Vector3(north.x * cA + east.x * sA, north.y * cA + east.y * sA, north.z * cA + east.z * sA);
    };
    const auto tear = [&](const Vector3& t) {
        const Vector3 plane = Cross(c, t);
        double nearest = lum::kPi;
        for (int k = 0; k < 3; ++k) {
            const Vector3& a = base.units[k];
            const Vector3& b = base.units[(k + 1) % 3];
            const Vector3 normal = Cross(a, b);
            Vector3 x = Cross(plane, normal);
            double along = Dot(x, t);
            if (!(std::fabs(along) > 0)) continue;
            if (along < 0) x = Vector3(-x.x, -x.y, -x.z), along = -along;
            // On the side opposite the anchors' own: -x between a and b.
            const Vector3 y(-x.x, -x.y, -x.z);
            if (Dot(Cross(a, y), normal) < 0 || Dot(Cross(y, b), normal) < 0) continue;
            nearest = std::fmin(nearest, lum::Atan2(along, Dot(x, c)).ToScalar());
        }
        return nearest;
    };
    // About an antipode the map turns a whole turn of directions into half a turn and wrinkles;
    // a ray also stops where it comes within kCorner of one, and steps short within kNear of one.
    constexpr double kTearMargin = lum::kRadiansPerDegree, kCorner = 2 * lum::kRadiansPerDegree, kNear = 10 * lum::kRadiansPerDegree;
    const auto corner = [&](const Vector3& t) {
        // The ray's point at distance r is c cos r + t sin r; its angle to the antipode q has the
        // cosine A cos(r - psi).
        double nearest = lum::kPi;
        for (const Vector3& u : base.units) {
            const double cq = -Dot(c, u), tq = -Dot(t, u), amplitude = std::hypot(cq, tq);
            const double cosine = std::cos(kCorner);
            if (!(amplitude > cosine)) continue;
            const double psi = std::atan2(tq, cq), half = std::acos(cosine / amplitude);
            if (psi + half < 0) continue;
            nearest = std::fmin(nearest, std::fmax(0.0, psi - half));
        }
        return nearest;
    };
    const auto nearCorner = [&](const Vector3& t, double r) {
        const double sR = std::sin(r), cR = std::cos(r);
        const Vector3 point(c.x * cR + t.x * sR, c.y * cR + t.y * sR, c.z * cR + t.z * sR);
        for (const Vector3& u : base.units)
            if (-Dot(point, u) > std::cos(kNear)) return true;
        return false;
    };
    const auto end = [&](const Vector3& t) { return std::fmax(0.0, std::fmin(std::fmin(radius, tear(t) - kTearMargin), corner(t))); };
    // Along a ray, steps of 2 degrees while the scale is well clear of the floor and no antipode is
    // near, of half a degree otherwise (the scale of a wide triangle's map changes by up to about
    // 15 per radian next to a fold); the first step under the floor is bisected down to a few
    // microradians.
    constexpr double kLong = 2 * lum::kRadiansPerDegree, kShort = 0.5 * lum::kRadiansPerDegree, kClear = 0.3;
    double lowest = std::numeric_limits<double>::infinity();
    const auto shortfall = [&](double azimuth) {
        const Vector3 t = direction(azimuth);
        const double stop = end(t);
        double good = 0, r = std::fmin(kShort, stop);
        for (;;) {
            if (!(r > 0)) return 0.0;
            const double scale = ArealScale(base, fromCentre, r, azimuth);
            if (!(scale >= kLeastScale)) break;
            lowest = std::fmin(lowest, scale);
            good = r;
            if (r >= stop) return stop;
            r = std::fmin(stop, r + (scale - kLeastScale > kClear && !nearCorner(t, r) ? kLong : kShort));
        }
        for (int i = 0; i < 12; ++i) {
            const double middle = 0.5 * (good + r);
            (ArealScale(base, fromCentre, middle, azimuth) >= kLeastScale ? good : r) = middle;
        }
        return good;
    };
    const double spacing = lum::kTwoPi / kRays;
    // A first look: the tears on every ray (a few products each), the scale along every tenth. A
    // map that tears nowhere near the disc and stays well clear of the floor there (every triangle
    // narrower than about 120 degrees) does not fold.
    bool cut = false;
    for (int j = 0; j < kRays && !cut; ++j) cut = end(direction(j * spacing)) < radius;
    for (int j = 0; j < kRays && !cut; j += 10) cut = shortfall(j * spacing) < radius;
    if (!cut && lowest >= kLeastScale + kClear) return nullptr;
    std::vector<double> first(kRays);
    bool folds = false;
    for (int j = 0; j < kRays; ++j) folds |= (first[j] = shortfall(j * spacing)) < radius;
    if (!folds) return nullptr;
    // Each interval between rays holds the lesser reach of its ends, so each ray takes the least of
    // its own and its neighbours'; then the steepness bound.
    auto reach = std::make_shared<ChamberlinReach>();
    std::vector<double>& nodes = reach->fNodes;
    nodes.resize(kRays);
    for (int j = 0; j < kRays; ++j)
        nodes[j] = std::fmin(radius, std::fmin(first[j], std::fmin(first[(j + 1) % kRays], first[(j + kRays - 1) % kRays])));
    const double rise = kSteepness * spacing;
    Steepen(nodes, rise);
    // Next to the tip of a fold the map also lays the two sides of the fold over each other (a
    // pleat): there the edge's image crosses itself. Where it does, the edge is drawn in on the
    // shorter stretch between the crossing pieces, a quarter degree at a time, until it crosses
    // nowhere; then, its orientation kept throughout, the map covers its domain once.
    // The edge is looked at in quarters of the spacing, and in sixty-fourths next to each least
    // reach, where the tip of a fold makes loops too small for the quarters.
    constexpr int kPieces = 4, kFinePieces = 64;
    constexpr double kDrawIn = 0.25 * lum::kRadiansPerDegree;
    std::vector<double> at;  // the pieces' starts, in spacings from azimuth 0
    std::vector<Vector2> edge;
    bool tangled = true;
    for (int round = 0; round < 400 && tangled; ++round) {
        std::vector<bool> fine(kRays, false);
        for (int j = 0; j < kRays; ++j) {
            // A least reach: none of its neighbours lower, some of the next three either side higher.
            const double here = nodes[j];
            const auto node = [&](int k) { return nodes[static_cast<std::size_t>((j + k + kRays) % kRays)]; };
            if (!(here < radius && here <= node(1) && here <= node(-1))) continue;
            bool higher = false;
            for (int k = 1; k <= 3; ++k) higher |= node(k) > here || node(-k) > here;
            if (higher)
                for (int k = -2; k <= 1; ++k) fine[static_cast<std::size_t>((j + k + kRays) % kRays)] = true;
        }
        at.clear();
        edge.clear();
        for (int j = 0; j < kRays; ++j) {
            const int pieces = fine[j] ? kFinePieces : kPieces;
            for (int m = 0; m < pieces; ++m) {
                const double t = j + static_cast<double>(m) / pieces, azimuth = t * spacing;
                at.push_back(t);
                edge.push_back(base.Forward(fromCentre.Destination(reach->At(azimuth), azimuth)));
            }
        }
        const int count = static_cast<int>(edge.size());
        const std::vector<std::pair<int, int>> crossings = SelfCrossings(edge);
        tangled = !crossings.empty();
        std::vector<bool> draw(kRays, false);
        for (const auto& [i, j] : crossings) {
            // Pieces i and j, i < j: the stretch from i to the end of j, or the one from j round
            // to the end of i, whichever is shorter.
            const bool inner = at[static_cast<std::size_t>(j)] - at[static_cast<std::size_t>(i)] <= kRays / 2;
            const int from = inner ? i : j, to = inner ? j + 1 : i + 1 + count;
            for (int m = from; m <= to; ++m) {
                const double t = at[static_cast<std::size_t>(m % count)];
                draw[static_cast<int>(std::floor(t)) % kRays] = true;
                draw[static_cast<int>(std::ceil(t)) % kRays] = true;
            }
        }
        for (int j = 0; j < kRays; ++j)
            if (draw[j]) nodes[j] = std::fmax(0.0, nodes[j] - kDrawIn);
        Steepen(nodes, rise);
    }
    // Still tangled after 100 degrees of drawing in: the disc of the least reach.
    if (tangled) nodes.assign(kRays, *std::min_element(nodes.begin(), nodes.end()));
    reach->fLeast = *std::min_element(nodes.begin(), nodes.end());
    // The edge's image in quarters of the spacing, for telling plane points plainly off the map.
    std::vector<Vector2>& image = reach->fImage;
    image.resize(kRays * kPieces + 1);
    for (std::size_t m = 0; m + 1 < image.size(); ++m) {
        const double azimuth = static_cast<double>(m) * spacing / kPieces;
        image[m] = base.Forward(fromCentre.Destination(reach->At(azimuth), azimuth));
    }
    image.back() = image.front();
    reach->fLow = reach->fHigh = image.front();
    for (std::size_t m = 0; m + 1 < image.size(); ++m) {
        const Vector2 &a = image[m], &b = image[m + 1];
        reach->fSlack = std::fmax(reach->fSlack, std::hypot(b.x - a.x, b.y - a.y));
        reach->fLow = Vector2(std::fmin(reach->fLow.x, a.x), std::fmin(reach->fLow.y, a.y));
        reach->fHigh = Vector2(std::fmax(reach->fHigh.x, a.x), std::fmax(reach->fHigh.y, a.y));
    }
    if (!(reach->fSlack < std::numeric_limits<double>::infinity())) reach->fImage.clear();
    return reach;
}

bool ChamberlinReach::Beyond(const Vector2& v) const noexcept {
    if (fImage.empty()) return false;
    if (v.x < fLow.x - fSlack || v.x > fHigh.x + fSlack || v.y < fLow.y - fSlack || v.y > fHigh.y + fSlack) return true;
    bool inside = false;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t m = 0; m + 1 < fImage.size(); ++m) {
        const Vector2 &a = fImage[m], &b = fImage[m + 1];
        if ((a.y > v.y) != (b.y > v.y) && v.x < a.x + (v.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
        const double t = length > 0 ? std::clamp(((v.x - a.x) * dx + (v.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
        nearest = std::fmin(nearest, std::hypot(a.x + t * dx - v.x, a.y + t * dy - v.y));
    }
    return !inside && nearest > fSlack;
}

double ChamberlinReach::At(double azimuth) const noexcept {
    const double spacing = lum::kTwoPi / kRays;
    double t = std::fmod(azimuth, lum::kTwoPi) / spacing;
    if (t < 0) t += kRays;
    if (!(t >= 0)) return lum::kNaN;
    const int j = std::min(static_cast<int>(t), kRays - 1);
    const double f = t - j;
    return fNodes[j] + (fNodes[(j + 1) % kRays] - fNodes[j]) * f;
}

ChamberlinFormulas::ChamberlinFormulas(const kit::Inputs& in)
    : ChamberlinFormulas(*in.projection.GetParameters(), in.datum.GetEccentricitySquared()) {}

ChamberlinFormulas::ChamberlinFormulas(const ProjectionParameterArray& parameters, double e2) : base(Trimetric(parameters, e2)) {
    const double widest = std::fmax(std::fmax(base.d31, base.d23), base.d12);
    radius = 0.9 * std::fmax(widest, std::fmin(2 * widest, 2.0943951023931953));
    fromCentre = IGeodesicsFromOrigin::Create(Spherical(base.centre.latitude, base.centre.longitude, 0), kSphere);
    centreUnit = Unit(base.centre);
    // The fallback's net: rings every tenth of the way to the domain's edge, 24 directions on each.
    auto nodes = std::make_shared<std::vector<std::pair<Spherical, Vector2>>>();
    if (std::isfinite(base.centre.latitude) && std::isfinite(base.centre.longitude)) {
        SphericalDegrees a[3];
        ReadAnchors(parameters, a);
        reach = ReachOf(a, e2, base, *fromCentre, radius);
        for (int ring = 0; ring <= 10; ++ring) {
            for (int j = 0; j < (ring == 0 ? 1 : 24); ++j) {
                const double azimuth = lum::kTwoPi * j / 24;
                const Spherical p = fromCentre->Destination(Extent(azimuth) * ring * 0.1, azimuth);
                const Vector2 v = base.Forward(p);
                if (std::isfinite(v.x) && std::isfinite(v.y)) nodes->push_back({p, v});
            }
        }
    }
    net = std::move(nodes);
}

ProjectionCenter ChamberlinFormulas::ImposedCenter(const ProjectionParameterArray& parameters) {
    ProjectionCenter center;
    ChamberlinCenter().Compute(parameters, center);
    return center;
}

void ChamberlinCenter::Compute(const ProjectionParameterArray& parameters, ProjectionCenter& center) const {
    const ChamberlinTrimetricBase base = Trimetric(parameters, fE2);
    center = ProjectionCenter(base.centre.latitude, base.centre.longitude, base.rotation);
}

bool ChamberlinFormulas::InDomain(const Spherical& p) const {
    if (!InSphere(p)) return false;
    const double distance = FromCentre(Unit(p));
    return distance <= radius + 1e-9 && WithinReach(p, distance);
}

bool ChamberlinFormulas::WithinReach(const Spherical& p, double distance) const {
    return !reach || distance <= reach->Least() + 1e-9 || distance <= reach->At(fromCentre->Azimuth(p)) + 1e-9;
}

double ChamberlinFormulas::FromCentre(const Vector3& v) const noexcept {
    return lum::Atan2(Cross(centreUnit, v).Length(), Dot(centreUnit, v)).ToScalar();
}

Vector2 ChamberlinFormulas::Forward(const Spherical& p) const {
    if (!InSphere(p)) return kit::kNoImage;
    const Vector3 v = Unit(p);
    const double distance = FromCentre(v);
    if (!(distance <= radius + 1e-9) || !WithinReach(p, distance)) return kit::kNoImage;
    return base.Forward(p, v);
}

Spherical ChamberlinFormulas::Solve(const Vector2& target, const Spherical& start, double& miss, bool confined) const {
    Vector3 u = Unit(start);
    const auto residual = [&](const Vector3& v) {
        const Vector2 f = base.Forward(PointOf(v));
        return Vector2(f.x - target.x, f.y - target.y);
    };
    Vector2 r = residual(u);
    double size = std::hypot(r.x, r.y);
    if (!(size == size)) {
        miss = size;
        return kit::kNoPoint;
    }
    constexpr double h = 1e-7;
    // A miss within a few units of the target's last place is as near as the forward can tell.
    const double rounding = 4 * std::numeric_limits<double>::epsilon() * (1 + std::hypot(target.x, target.y));
    for (int iteration = 0; iteration < 40 && size > rounding; ++iteration) {
        // A tangent basis at u, from the coordinate axis least along it.
        const double ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
        const Vector3 axis = ax <= ay && ax <= az ? Vector3(1, 0, 0) : ay <= az ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
        const Vector3 c(axis.y * u.z - axis.z * u.y, axis.z * u.x - axis.x * u.z, axis.x * u.y - axis.y * u.x);
        const double cn = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        const Vector3 t1(c.x / cn, c.y / cn, c.z / cn);
        const Vector3 t2(u.y * t1.z - u.z * t1.y, u.z * t1.x - u.x * t1.z, u.x * t1.y - u.y * t1.x);
        const Vector2 r1 = residual(Along(u, t1, h, t2, 0)), r2 = residual(Along(u, t1, 0, t2, h));
        const double a = (r1.x - r.x) / h, b = (r2.x - r.x) / h, c2 = (r1.y - r.y) / h, d = (r2.y - r.y) / h;
        const double det = a * d - b * c2;
        if (!(std::fabs(det) > 0)) break;
        double s = -(d * r.x - b * r.y) / det, t = -(a * r.y - c2 * r.x) / det;
        // No step longer than a tenth of a radian: far from the answer the map is not linear.
        const double length = std::hypot(s, t);
        if (length > 0.1) s *= 0.1 / length, t *= 0.1 / length;
        if (!(length > 1e-17)) break;
        bool lowered = false;
        for (int halvings = 0; halvings < 30; ++halvings, s *= 0.5, t *= 0.5) {
            const Vector3 v = Along(u, t1, s, t2, t);
            if (confined && !InDomain(PointOf(v))) continue;
            const Vector2 rv = residual(v);
            const double sv = std::hypot(rv.x, rv.y);
            if (sv < size) {
                u = v, r = rv, size = sv, lowered = true;
                break;
            }
        }
        if (!lowered || std::hypot(s, t) < 1e-17) break;
    }
    miss = size;
    return PointOf(u);
}

Spherical ChamberlinFormulas::Inverse(const Vector2& p) const {
    if (!(std::isfinite(p.x) && std::isfinite(p.y))) return kit::kNoPoint;
    // The image of a point is within rounding of its target; off the image nothing comes nearer
    // than a good part of the step to the next point of the rim.
    const double enough = 1e-9 * (1 + std::hypot(p.x, p.y));
    const double rho = std::hypot(p.x, p.y);
    if (reach && reach->Beyond(p)) return kit::kNoPoint;
    const Spherical guess = rho > 0 ? fromCentre->Destination(std::fmin(rho, radius), lum::Atan2(p.x, p.y).ToScalar()) : base.centre;
    double miss = lum::kNaN;
    Spherical q = Solve(p, guess, miss);
    // Where the map folds, the guess may lead to the sheet beyond the fold: then the nearest nodes
    // of the net in turn, the search kept within the domain.
    if (!(miss <= enough) || (reach && !InDomain(q))) {
        std::vector<std::pair<double, std::size_t>> order;
        order.reserve(net->size());
        for (std::size_t i = 0; i < net->size(); ++i) {
            const Vector2& v = (*net)[i].second;
            order.push_back({std::hypot(v.x - p.x, v.y - p.y), i});
        }
        if (order.empty()) return kit::kNoPoint;
        const std::size_t tries = std::min<std::size_t>(reach ? 6 : 1, order.size());
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(tries), order.end());
        for (std::size_t k = 0; k < tries; ++k) {
            q = Solve(p, (*net)[order[k].second].first, miss, reach != nullptr);
            if (miss <= enough && InDomain(q)) break;
        }
    }
    if (!(miss <= enough) || !InDomain(q)) return kit::kNoPoint;
    return q;
}

IProjection::Boundary ChamberlinFormulas::Outline(const ForwardTransformation& projection) const {
    return kit::OutlineOf({std::make_shared<ChSmallCircle>(fromCentre, radius, reach, projection)});
}

}  // namespace AzimuthalFamily
