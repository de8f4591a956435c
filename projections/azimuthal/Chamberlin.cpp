#include "projections/azimuthal/Chamberlin.h"

#include "numerics/ellipsoid/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/inversion/TransformationInverter.h"
#include "projection/kit/Outline.h"
#include "projection/parameters/PointParameterValues.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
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
};

bool SameAnchors(const Derived& d, const SphericalDegrees* a, double e2) noexcept {
    for (int k = 0; k < 3; ++k)
        if (!(d.anchors[k].latitude == a[k].latitude && d.anchors[k].longitude == a[k].longitude && d.anchors[k].height == a[k].height))
            return false;
    return d.e2 == e2;
}

// The transform of the anchors with its centre derived. The search costs milliseconds and a map
// makes several objects for one set of anchors (the factory's centre, the projection, its
// copies), so the last few results are kept for the process.
ChamberlinTrimetricBase Trimetric(const SphericalDegrees* a, double e2) {
    static std::mutex lock;
    static std::vector<Derived> kept;
    ChamberlinTrimetricBase base(a[0], a[1], a[2]);
    {
        const std::lock_guard<std::mutex> guard(lock);
        for (const Derived& d : kept) {
            if (!SameAnchors(d, a, e2)) continue;
            base.centre = d.centre, base.rotation = d.rotation, base.offset = d.offset;
            base.m00 = d.m00, base.m01 = d.m01, base.m10 = d.m10, base.m11 = d.m11;
            return base;
        }
    }
    base.DeriveCentre(e2);
    const std::lock_guard<std::mutex> guard(lock);
    if (kept.size() >= 8) kept.erase(kept.begin());
    kept.push_back({{a[0], a[1], a[2]}, e2, base.centre, base.rotation, base.offset, base.m00, base.m01, base.m10, base.m11});
    return base;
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
// 0 to 1 once round, clockwise on the globe, ending exactly where it starts.
class ChSmallCircle final : public IParametricCurve {
public:
    ChSmallCircle(std::shared_ptr<const IGeodesicsFromOrigin> fromCentre, double radius, const ForwardTransformation& projection) noexcept
        : fFromCentre(std::move(fromCentre)), fRadius(radius), fProjection(&projection) {}
    Vector2 Evaluate(UnitInterval t) const override {
        const double u = t.Value();
        return fProjection->Forward(fFromCentre->Destination(fRadius, u >= 1 ? 0 : lum::kTwoPi * u));
    }

private:
    std::shared_ptr<const IGeodesicsFromOrigin> fFromCentre;
    double fRadius;
    const ForwardTransformation* fProjection;
};

}  // namespace

ChamberlinFormulas::ChamberlinFormulas(const kit::Inputs& in)
    : ChamberlinFormulas(*in.projection.GetParameters(), in.datum.GetEccentricitySquared()) {}

ChamberlinFormulas::ChamberlinFormulas(const ProjectionParameterArray& parameters, double e2) : base(Trimetric(parameters, e2)) {
    const double widest = std::fmax(std::fmax(base.d31, base.d23), base.d12);
    radius = 0.9 * std::fmax(widest, std::fmin(2 * widest, 2.0943951023931953));
    fromCentre = IGeodesicsFromOrigin::Create(Spherical(base.centre.latitude, base.centre.longitude, 0), kSphere);
    centreUnit = Unit(base.centre);
    // The fallback's net: rings every tenth of the radius, 24 directions on each.
    auto nodes = std::make_shared<std::vector<std::pair<Spherical, Vector2>>>();
    if (std::isfinite(base.centre.latitude) && std::isfinite(base.centre.longitude)) {
        for (int ring = 0; ring <= 10; ++ring) {
            for (int j = 0; j < (ring == 0 ? 1 : 24); ++j) {
                const Spherical p = fromCentre->Destination(radius * ring * 0.1, lum::kTwoPi * j / 24);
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
    return InSphere(p) && FromCentre(Unit(p)) <= radius + 1e-9;
}

double ChamberlinFormulas::FromCentre(const Vector3& v) const noexcept {
    return lum::Atan2(Cross(centreUnit, v).Length(), Dot(centreUnit, v)).ToScalar();
}

Vector2 ChamberlinFormulas::Forward(const Spherical& p) const {
    if (!InSphere(p)) return kit::kNoImage;
    const Vector3 v = Unit(p);
    if (!(FromCentre(v) <= radius + 1e-9)) return kit::kNoImage;
    return base.Forward(p, v);
}

Spherical ChamberlinFormulas::Solve(const Vector2& target, const Spherical& start, double& miss) const {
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
    const Spherical guess = rho > 0 ? fromCentre->Destination(std::fmin(rho, radius), lum::Atan2(p.x, p.y).ToScalar()) : base.centre;
    double miss = lum::kNaN;
    Spherical q = Solve(p, guess, miss);
    if (!(miss <= enough)) {
        const std::pair<Spherical, Vector2>* nearest = nullptr;
        double best = std::numeric_limits<double>::infinity();
        for (const auto& node : *net) {
            const double d = std::hypot(node.second.x - p.x, node.second.y - p.y);
            if (d < best) best = d, nearest = &node;
        }
        if (!nearest) return kit::kNoPoint;
        q = Solve(p, nearest->first, miss);
    }
    if (!(miss <= enough) || !InDomain(q)) return kit::kNoPoint;
    return q;
}

IProjection::Boundary ChamberlinFormulas::Outline(const ForwardTransformation& projection) const {
    return kit::OutlineOf({std::make_shared<ChSmallCircle>(fromCentre, radius, projection)});
}

}  // namespace AzimuthalFamily
