#include "projections/cylindric/Cassini.h"

#include "evaluation/datum/Datum.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/elliptic/EllipticIntegrals.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/methods/NumericalMethods.h"
#include "projections/cylindric/CylindricFamily.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

using namespace CylindricFamily;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Below this latitude the integrals lose their digits and the forward interpolates.
constexpr double kNearEquator = 1e-6;
constexpr double kRootTolerance = 1e-12;

Spherical NaNPoint() { return {std::nan(""), std::nan(""), 0}; }

// The foot latitude of the perpendicular geodesic through (phi, lambda): a root of the longitude
// offset less the point's longitude.
class LambdaDifference final : public ScalarFunction {
public:
    LambdaDifference(const CassiniEllipsoid& ellipsoid, double sinPhi, double lambda) noexcept
        : fEllipsoid(ellipsoid), fSinPhi(sinPhi), fLambda(Angle::NormalizedRadians(lambda)) {}
    double Evaluate(double phi1) const override { return CassiniLongitudeOffset(fEllipsoid, phi1, fSinPhi) - fLambda; }

private:
    CassiniEllipsoid fEllipsoid;
    double fSinPhi;
    double fLambda;
};

// The latitude at a given distance along the perpendicular geodesic of foot latitude phi1.
class PhiDifference final : public ScalarFunction {
public:
    PhiDifference(const CassiniEllipsoid& ellipsoid, double phi1, double distance) noexcept
        : fEllipsoid(ellipsoid), fPhi1(phi1), fDistance(distance) {}
    double Evaluate(double phi) const override { return CassiniPerpendicularDistance(fEllipsoid, phi, fPhi1) - fDistance; }

private:
    CassiniEllipsoid fEllipsoid;
    double fPhi1;
    double fDistance;
};

}  // namespace

// ---- the geodesic integrals ----

double CassiniEquatorDistance(const CassiniEllipsoid& ellipsoid, double phi1) {
    const double t = ellipsoid.kPrime * lum::Tan(std::fabs(phi1));
    const double cosBeta1 = t == 0 ? 1 : (t == kInfinity ? 0 : 1 / lum::Sqrt(t * t + 1));
    const double q = 1 - ellipsoid.e2 * cosBeta1 * cosBeta1;
    const double c = (1 - ellipsoid.e2) / q;
    return lum::Sqrt(q) * EllipticIntegrals::Cel(lum::Sqrt(c), 1, 1, c);
}

double CassiniPerpendicularDistance(const CassiniEllipsoid& ellipsoid, double phi, double phi1) {
    const double e2 = ellipsoid.e2;
    double s1, c1, s, c;
    lum::SinCos(phi1, s1, c1);
    lum::SinCos(phi, s, c);
    const double w1 = lum::Sqrt(1 - e2 * s1 * s1), w = lum::Sqrt(1 - e2 * s * s);
    const double cosBeta1 = c1 / w1, cosBeta = c / w;
    // tan of the arc from the foot point on the auxiliary sphere.
    double tau = 0;
    if (cosBeta != cosBeta1) tau = lum::Sqrt(cosBeta * cosBeta - cosBeta1 * cosBeta1) / (ellipsoid.kPrime * s / w);
    const double r = lum::Sqrt(1 - e2 * cosBeta1 * cosBeta1);
    const double kc = ellipsoid.kPrime / r;
    const double integral = std::fabs(tau) != kInfinity ? EllipticIntegrals::El2(std::fabs(tau), kc, 1, kc * kc)
                                                        : EllipticIntegrals::Cel(kc, 1, 1, kc * kc);
    return integral * r;
}

double CassiniLongitudeOffset(const CassiniEllipsoid& ellipsoid, double phi1, double sinPhi) {
    const double e2 = ellipsoid.e2;
    double s1, c1;
    lum::SinCos(phi1, s1, c1);
    const double cosBeta1Squared = c1 * c1 / (1 - e2 * s1 * s1);
    const double f = (1 - cosBeta1Squared) / (1 - e2 * cosBeta1Squared);
    const double p = f - sinPhi * sinPhi > 0 ? sinPhi / lum::Sqrt(f - sinPhi * sinPhi) : kInfinity;
    const double g = f - s1 * s1 > 0 ? s1 / lum::Sqrt(f - s1 * s1) : kInfinity;
    const double h = lum::Sqrt(1 - f * e2), n = 1 - f;
    const double ig = g != kInfinity ? EllipticIntegrals::El3(g, h, n) : EllipticIntegrals::Cel(h, n, 1, 1);
    const double ip = p != kInfinity ? EllipticIntegrals::El3(p, h, n) : EllipticIntegrals::Cel(h, n, 1, 1);
    const double m = lum::Sqrt(cosBeta1Squared / (1 - e2 * cosBeta1Squared));
    return m * (1 - e2) * (ig - ip);
}

// ---- the projection ----

PlateCarreeCassini::PlateCarreeCassini(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                       const ProjectionCenter& center2,
                                       std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags),
      fModuli(GetDatum()->GetModuli()),
      fEllipsoid(fModuli),
      fRectifying(fModuli) {
    Setup();
}

PlateCarreeCassini::PlateCarreeCassini(const PlateCarreeCassini& source)
    : IProjection(source), Projection(source), fModuli(GetDatum()->GetModuli()), fEllipsoid(fModuli), fRectifying(fModuli) {
    Setup();
}

void PlateCarreeCassini::Setup() {
    fF0 = CassiniEquatorDistance(fEllipsoid, 0);
    BuildBoundary();
}

std::shared_ptr<IProjection> PlateCarreeCassini::Clone() const { return std::make_shared<PlateCarreeCassini>(*this); }

bool PlateCarreeCassini::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 PlateCarreeCassini::FoldedForward(double phi, double lambda) const {
    const double m = fRectifying.QuarterMeridian();
    // The foot point is the pole: the geodesic is the meridian lambda = pi/2.
    if (lambda == kHalfPi) return {-m, m - fRectifying.MeridianArc(phi)};
    if (phi > kNearEquator) {
        // The sphere's foot latitude starts the search: the great circle through the point and
        // the pole of the central meridian meets that meridian at acos |sin alpha|.
        const double alpha = Geodesics::Azimuth({0, kHalfPi - 4 * 0x1p-53, 0}, {phi, lambda, 0}, Moduli(0.0, 1.0));
        const double start = lum::Acos(std::fabs(lum::Sin(alpha))).ToScalar();
        const LambdaDifference difference(fEllipsoid, lum::Sin(phi), lambda);
        const double phi1 = NumericalMethods::FindRoot(phi, start, kHalfPi, kRootTolerance, difference);
        return {-fRectifying.MeridianArc(phi1), CassiniPerpendicularDistance(fEllipsoid, phi, phi1)};
    }
    // Next to the equator: through two rows above it and the equator's own image (0, lambda).
    const Vector2 row4 = FoldedForward(4e-6, lambda), row2 = FoldedForward(2e-6, lambda);
    const double rows[3] = {4e-6, 2e-6, 0};
    const double xs[3] = {row4.x, row2.x, 0};
    const double ys[3] = {row4.y, row2.y, lambda};
    Vector2 v;
    NumericalMethods::Interpolate(rows, xs, 3, phi, v.x);
    NumericalMethods::Interpolate(rows, ys, 3, phi, v.y);
    return v;
}

Vector2 PlateCarreeCassini::ForwardImpl(const Spherical& point) const {
    if (!InWorld(point)) return Vector2::NaN();
    const double m = fRectifying.QuarterMeridian();
    const double phi = point.latitude;
    const double lambda = Angle::NormalizedRadians(point.longitude);
    double g = std::fabs(lambda);
    const bool farSide = g > kHalfPi;
    // The equator beyond the quarter turns is the seam behind the poles, on both sides.
    if (phi == 0 && farSide) return {-2 * m, std::copysign(kPi - g, lambda)};
    if (farSide) g = kPi - g;
    Vector2 v = FoldedForward(std::fabs(phi), g);
    if (phi < 0) v.x = -v.x;
    if (lambda < 0) v.y = -v.y;
    if (farSide) v.x = std::copysign(2 * m - std::fabs(v.x), v.x);
    return v;
}

Spherical PlateCarreeCassini::InverseImpl(const Vector2& point) const {
    const double m = fRectifying.QuarterMeridian();
    const double x = point.x, y = point.y;
    if (!(std::fabs(x) < 2 * m) || y != y) return NaNPoint();
    // The central meridian's own line holds the equator, where the integrals collapse.
    if (x == 0) return std::fabs(y) < kHalfPi ? Spherical(0, y, 0) : NaNPoint();
    double d = -std::fabs(x);
    const bool farSide = d < -m;
    if (farSide) d = -2 * m - d;
    const double phi1 = fRectifying.Inverse(-d * (kHalfPi / m));
    const double t = std::fabs(y);
    double phi, lambda;
    if (phi1 == kHalfPi) {
        // The foot point is the pole: the point lies on the meridian pi/2.
        if (t > m) return NaNPoint();
        phi = fRectifying.LatitudeFromMeridianArc(m - t);
        lambda = kHalfPi;
    } else {
        const double equator = CassiniEquatorDistance(fEllipsoid, phi1);
        if (t > equator) return NaNPoint();
        if (t == equator) {
            phi = 0;
        } else {
            // Due east from the foot point on the sphere first.
            const double east = Geodesics::Destination({phi1, 0, 0}, t, kHalfPi, Moduli(0.0, 1.0)).latitude;
            const double start = east < phi1 ? east : 0.8 * phi1;
            phi = NumericalMethods::FindRoot(0, start, phi1, kRootTolerance, PhiDifference(fEllipsoid, phi1, t));
        }
        lambda = CassiniLongitudeOffset(fEllipsoid, phi1, lum::Sin(phi));
    }
    if (y < 0) lambda = -lambda;
    if (x > 0) phi = -phi;
    if (farSide) lambda = Angle::NormalizedRadians(kPi - lambda);
    return {phi, lambda, 0};
}

void PlateCarreeCassini::BuildBoundary() {
    const double m = fRectifying.QuarterMeridian();
    const std::shared_ptr<IPlanePath::IWritable> path = IPlanePath::NewWritable();
    path->AddCurve(LineCurve::Create({-2 * m, -fF0}, {-2 * m, fF0}));
    path->AddCurve(std::make_shared<CassiniBound>(1, fEllipsoid, fRectifying));
    path->AddCurve(LineCurve::Create({2 * m, fF0}, {2 * m, -fF0}));
    path->AddCurve(std::make_shared<CassiniBound>(-1, fEllipsoid, fRectifying));
    path->Finish();
    auto paths = std::make_shared<std::vector<std::shared_ptr<IPlanePath::IWritable>>>();
    paths->push_back(path);
    StoreBoundary(IPlanePath::ToReadable(paths));
}

// ---- the outline's long edges ----

Vector2 CassiniBound::Evaluate(UnitInterval t) const {
    const double m = fRectifying.QuarterMeridian();
    const double c = fSide > 0 ? t.Value() : 1 - t.Value();
    // The foot latitude runs once round the meridian: up to the north pole, down its far side to
    // the seam, then up from the south pole's far side back to the start.
    double g;
    if (c <= 0.25)
        g = 2 * kPi * c;
    else if (c <= 0.5)
        g = 2 * kPi * (0.5 - c);
    else if (c < 0.75)
        g = -2 * kPi * (c - 0.5);
    else
        g = -2 * kPi * (1 - c);
    const double arc = fRectifying.MeridianArc(std::fabs(g));
    const double h = (c > 0.25 && c < 0.75) ? arc : 2 * m - arc;
    return {c >= 0.5 ? h : -h, fSide * CassiniEquatorDistance(fEllipsoid, g)};
}
