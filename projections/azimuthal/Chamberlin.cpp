#include "projections/azimuthal/Chamberlin.h"

#include "numerics/ellipsoid/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/inversion/TransformationInverter.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// The unit sphere of the geodesic services.
const Moduli kSphere(0, 1);
constexpr double kOneThird = 1.0 / 3;

double Wrap(double angle) noexcept {
    Angle::NormalizeRadians(angle);
    return angle;
}

}  // namespace

CircleCrossings CrossCircles(const Vector2& c1, double r1, const Vector2& c2, double r2) noexcept {
    const double x1 = c1.x, y1 = c1.y, x2 = c2.x, y2 = c2.y;
    if (x1 == x2 && y1 == y2) return {Vector2::NaN(), Vector2::NaN()};
    if (x1 == x2) {
        const double y = (r2 * r2 - r1 * r1 + y1 * y1 - y2 * y2) / (2 * (y1 - y2));
        const double h = lum::Sqrt(std::fmax(0.0, r1 * r1 - (y - y1) * (y - y1)));
        return {{x1 + h, y}, {x1 - h, y}};
    }
    if (y1 == y2) {
        const double x = (r2 * r2 - r1 * r1 + x1 * x1 - x2 * x2) / (2 * (x1 - x2));
        const double h = lum::Sqrt(std::fmax(0.0, r1 * r1 - (x - x1) * (x - x1)));
        return {{x, y1 + h}, {x, y1 - h}};
    }
    // Each coordinate from its own quadratic along the radical line, then paired by which x
    // lies on the first circle with the first y.
    const double D = x2 - x1, k = (y1 - y2) / D, u = (r1 * r1 - r2 * r2 - y1 * y1 + y2 * y2 - D * D) / (2 * D);
    double ya, yb;
    lum::SolveQuadratic(k * k + 1, 2 * (u * k - y2), u * u - r2 * r2 + y2 * y2, ya, yb);
    const double E = y2 - y1, t = (x1 - x2) / E, w = (r1 * r1 - r2 * r2 - x1 * x1 + x2 * x2 - E * E) / (2 * E);
    double xa, xb;
    lum::SolveQuadratic(t * t + 1, 2 * (w * t - x2), w * w - r2 * r2 + x2 * x2, xa, xb);
    const double ea = (xa - x1) * (xa - x1) + (ya - y1) * (ya - y1) - r1 * r1;
    const double eb = (xb - x1) * (xb - x1) + (ya - y1) * (ya - y1) - r1 * r1;
    if (ea * ea > eb * eb) std::swap(xa, xb);
    if (xa == xa && ya == ya && xb == xb && yb == yb) return {{xa, ya}, {xb, yb}};
    // Circles that touch (a point at an anchor: radius 0 there) miss by rounding in the
    // quadratics; within rounding of touching, both crossings are the touching point.
    const double d = std::hypot(D, E), slack = 1e-12 * (r1 + r2 + d);
    if (!(d <= r1 + r2 + slack && d >= std::fabs(r1 - r2) - slack)) return {{xa, ya}, {xb, yb}};
    const double s = (d * d + r1 * r1 - r2 * r2) / (2 * d);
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
}

Vector2 ChamberlinTrimetricBase::Forward(const Spherical& p) const {
    double r[3], alpha[3];
    for (int k = 0; k < 3; ++k) Geodesics::Inverse(anchors[k], p, r[k], alpha[k], kSphere);
    // Pairs 12, 23, 31: the anchors, the point's azimuth from the first, the pair's azimuth on the
    // globe and bearing in the plane.
    const struct {
        int i, j;
        double az, bearing;
    } pairs[3] = {{0, 1, az12, b12}, {1, 2, az23, b23}, {2, 0, az31, b31}};
    double X = 0, Y = 0;
    for (const auto& pair : pairs) {
        const CircleCrossings c = CrossCircles(plane[pair.i], r[pair.i], plane[pair.j], r[pair.j]);
        const Vector2& a = plane[pair.i];
        const double beta = lum::Atan2(c.first.x - a.x, c.first.y - a.y).ToScalar();
        const bool samePlaneSide = std::copysign(1.0, Wrap(beta - pair.bearing)) == std::copysign(1.0, Wrap(alpha[pair.i] - pair.az));
        const Vector2& kept = samePlaneSide ? c.first : c.second;
        X += kept.x;
        Y += kept.y;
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
