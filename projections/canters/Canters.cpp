#include "projections/canters/Canters.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projection/object/Outline.h"
#include "runtime/angles/Angle.h"

namespace CantersFamily {

namespace {

// The orders' coefficients, each list ended by the marker -999.
constexpr double kX1[] = {0.9991, -999};
constexpr double kY1[] = {1.0009, -999};
constexpr double kX2[] = {1.0004, -0.0053, -999};
constexpr double kY2[] = {1.001, 0.007, -999};
constexpr double kX3[] = {0.9937, -0.0066, -0.044, -999};
constexpr double kY3[] = {0.9939, 0.0043, -0.0137, -999};
constexpr double kX5[] = {1.0011, -0.0053, -0.0444, -0.0217, 0.0306, -999};
constexpr double kY5[] = {1.0012, 0.0028, -0.0135, 0.0175, 0.0036, -999};

struct Order {
    double latitude;  // of the centre, degrees
    double turn;      // of the plane, degrees
    const double* cx;
    const double* cy;
};

constexpr Order kOrders[] = {{50, 30.48, kX1, kY1}, {49, 2.21, kX2, kY2}, {49, -9.7, kX3, kY3}, {49, -9.09, kX5, kY5}};

std::uint32_t Count(const double* c) noexcept {
    std::uint32_t n = 0;
    while (n < 1000 && c[n] != -999) ++n;
    return n;
}

const Order& OrderOf(const kit::Inputs& in) { return kOrders[in.parameters.Choice(CantersEU::kOrder) % 4]; }

ProjectionCenter CentreOf(const Order& order) noexcept {
    return {order.latitude * kRadiansPerDegree, CantersEU::kCentreLongitude, 0};
}

ProjectionCenter PoleOf(const Order& order) noexcept { return {kHalfPi, 0, -order.turn * kRadiansPerDegree}; }

// The root t in [lo, hi] of f(t) = target for f growing there, with f' given: Newton's method from
// `start`, kept inside the bracket (a step that leaves it halves the bracket instead), at most 100
// steps.
template <class F, class DF>
double Solve(const F& f, const DF& df, double target, double start, double lo, double hi) noexcept {
    double t = start;
    for (int i = 0; i < 100; ++i) {
        const double g = f(t) - target;
        if (g == 0) return t;
        (g < 0 ? lo : hi) = t;
        double next = t - g / df(t);
        if (!(next > lo && next < hi)) next = lo + (hi - lo) * 0.5;
        if (next == t || !(hi > lo)) return t;
        t = next;
    }
    return t;
}

}  // namespace

CantersEU::CantersEU(const kit::Inputs& in)
    : terms(Count(OrderOf(in).cx) == Count(OrderOf(in).cy) ? Count(OrderOf(in).cx) : 0),
      cx(OrderOf(in).cx),
      cy(OrderOf(in).cy),
      rotation(PoleOf(OrderOf(in)), CentreOf(OrderOf(in))),
      back(PoleOf(OrderOf(in)), CentreOf(OrderOf(in))) {
    const double a = -OrderOf(in).turn * kRadiansPerDegree;
    lum::SinCos(a, sinA, cosA);
}

double CantersEU::P(const double* c, double t) const noexcept {
    double sum = 0;
    for (std::uint32_t k = terms; k-- > 0;) sum = sum * t + c[k];
    return sum;
}

double CantersEU::D(const double* c, double t) const noexcept {
    double sum = 0;
    for (std::uint32_t k = terms; k-- > 0;) sum = sum * t + (k + 1) * c[k];
    return sum;
}

bool CantersEU::InDomain(const Spherical& p) noexcept {
    if (!InSphere(p)) return false;
    if (!(p.latitude >= 0.3490658503988659 && p.latitude <= 1.3962634015954636)) return false;  // 20 N to 80 N
    double lambda = p.longitude;
    Angle::NormalizeRadians(lambda);
    return lambda >= -0.6981317007977318 && lambda <= kHalfPi;  // 40 W to 90 E
}

Vector2 CantersEU::Forward(const Spherical& p) const noexcept {
    if (!InDomain(p)) return kit::kNoImage;
    const Spherical t = rotation.Apply(p);
    const double s = lum::Sin(kQuarterPi - t.latitude * 0.5);
    double sl, cl;
    lum::SinCos(t.longitude, sl, cl);
    const double X = 2 * s * sl, Y = -2 * s * cl;
    const double u = X * P(cx, X), v = Y / D(cx, X);
    const double x2 = u / D(cy, v), y2 = v * P(cy, v);
    return {x2 * cosA - y2 * sinA, x2 * sinA + y2 * cosA};
}

Spherical CantersEU::Inverse(const Vector2& p) const noexcept {
    if (!(std::isfinite(p.x) && std::isfinite(p.y))) return kit::kNoPoint;
    const double x2 = p.x * cosA + p.y * sinA, y2 = -p.x * sinA + p.y * cosA;
    // Y2 = v Py(v) and u = X Px(X) grow with their unknowns across the map (the azimuthal plane
    // reaches no farther than 2 from the centre, and the box far less).
    const auto py = [this](double t) { return t * P(cy, t); };
    const auto dy = [this](double t) { return D(cy, t); };
    const double v = Solve(py, dy, y2, y2 / cy[0], -3, 3);
    const double u = x2 * D(cy, v);
    const auto px = [this](double t) { return t * P(cx, t); };
    const auto dx = [this](double t) { return D(cx, t); };
    const double X = Solve(px, dx, u, u / cx[0], -3, 3);
    const double Y = v * D(cx, X);
    // The polar azimuthal equal-area projection undone, then the turn of the sphere.
    const double rho = std::hypot(X, Y);
    if (!(rho <= 2)) return kit::kNoPoint;
    const Spherical turned(kHalfPi - 2 * lum::Asin(rho * 0.5).ToScalar(), lum::Atan2(X, -Y).ToScalar(), 0);
    const Spherical point = back.Apply(turned);
    return InDomain(point) ? point : kit::kNoPoint;
}

IProjection::Boundary CantersEU::Outline(const ForwardTransformation& projection) {
    constexpr double south = 0.3490658503988659, north = 1.3962634015954636, west = -0.6981317007977318, east = kHalfPi;
    using BoundingPlaneCurves::MakeMeridian;
    using BoundingPlaneCurves::MakeParallel;
    return kit::OutlineOf({MakeMeridian(projection, west, south, north), MakeParallel(projection, north, west, east, 1),
                           MakeMeridian(projection, east, north, south), MakeParallel(projection, south, east, west, 0)});
}

}  // namespace CantersFamily
