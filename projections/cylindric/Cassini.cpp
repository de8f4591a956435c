#include "projections/cylindric/Cassini.h"

#include "earth/Datum.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/elliptic/EllipticIntegrals.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/methods/NumericalMethods.h"
#include "projection/object/Outline.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

using namespace CylindricFamily;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Below this latitude the integrals lose their digits and the forward interpolates. (With the
// differences of the integrands taken as products of sines they keep them down to here; an
// interpolation from 1e-6 would miss by kilometres next to the branch longitude (1 - f) pi/2,
// where x changes fastest with the latitude.)
constexpr double kNearEquator = 1e-12;
// Below this longitude from the central meridian the foot latitude lies too close to the point's
// own latitude for their difference to carry y (it shrinks like lambda^2); a series in lambda
// takes over, whose first neglected terms are below 1e-19 there.
constexpr double kNearMeridian = 1e-3;
constexpr double kRootTolerance = 1e-12;

// The foot latitude of the perpendicular geodesic through (phi, lambda): a root of the longitude
// offset less the point's longitude.
class LambdaDifference final : public ScalarFunction {
public:
    LambdaDifference(const CassiniEllipsoid& ellipsoid, double phi, double lambda) noexcept
        : fEllipsoid(ellipsoid), fPhi(phi), fLambda(Angle::NormalizedRadians(lambda)) {}
    double Evaluate(double phi1) const override { return CassiniLongitudeOffset(fEllipsoid, phi1, fPhi) - fLambda; }

private:
    CassiniEllipsoid fEllipsoid;
    double fPhi;
    double fLambda;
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

double CassiniLongitudeOffset(const CassiniEllipsoid& ellipsoid, double phi1, double phi) {
    const double e2 = ellipsoid.e2;
    double s1, c1;
    lum::SinCos(phi1, s1, c1);
    // From the pole the perpendicular geodesic is the meridian pi/2, whatever the ellipsoid (the
    // integrals' limit, where they give 0 times infinity).
    if (c1 == 0) return phi < kHalfPi ? kHalfPi : 0.0;
    const double s = lum::Sin(phi);
    const double cosBeta1Squared = c1 * c1 / (1 - e2 * s1 * s1);
    // f = (1 - cos^2 beta1) / (1 - e^2 cos^2 beta1) is sin^2 phi1 itself, so the integral to the
    // equator crossing is always the complete one; f - sin^2 phi is taken as the product of the
    // sines of the difference and the sum, which keeps its digits where phi nears phi1.
    const double f = s1 * s1;
    const double gap = lum::Sin(phi1 - phi) * lum::Sin(phi1 + phi);
    const double p = gap > 0 ? s / lum::Sqrt(gap) : kInfinity;
    const double h = lum::Sqrt(1 - f * e2), n = c1 * c1;
    const double ig = EllipticIntegrals::Cel(h, n, 1, 1);
    const double ip = p != kInfinity ? EllipticIntegrals::El3(p, h, n) : ig;
    const double m = lum::Sqrt(cosBeta1Squared / (1 - e2 * cosBeta1Squared));
    return m * (1 - e2) * (ig - ip);
}

double CassiniPerpendicularDistance(const CassiniEllipsoid& ellipsoid, double phi, double phi1) {
    const double e2 = ellipsoid.e2, kPrime = ellipsoid.kPrime;
    double s1, c1, s, c;
    lum::SinCos(phi1, s1, c1);
    lum::SinCos(phi, s, c);
    const double w1 = lum::Sqrt(1 - e2 * s1 * s1), w = lum::Sqrt(1 - e2 * s * s);
    const double cosBeta1 = c1 / w1, cosBeta = c / w;
    // cos^2 beta - cos^2 beta1 = (cos beta - cos beta1)(cos beta + cos beta1), the difference of
    // the cosines as 2 sin((beta1 + beta)/2) sin((beta1 - beta)/2), and beta1 - beta from
    // phi1 - phi, exact in doubles: no digits are lost as the point nears its foot.
    const double beta1MinusBeta = lum::Atan2(kPrime * lum::Sin(phi1 - phi), c1 * c + kPrime * kPrime * s1 * s).ToScalar();
    const double beta1PlusBeta = lum::Atan2(kPrime * s1, c1).ToScalar() + lum::Atan2(kPrime * s, c).ToScalar();
    const double gap = 2 * lum::Sin(0.5 * beta1PlusBeta) * lum::Sin(0.5 * beta1MinusBeta) * (cosBeta + cosBeta1);
    // tan of the arc from the foot point on the auxiliary sphere.
    const double tau = gap > 0 ? lum::Sqrt(gap) / (kPrime * s / w) : 0.0;
    const double r = lum::Sqrt(1 - e2 * cosBeta1 * cosBeta1);
    const double kc = kPrime / r;
    const double integral = std::fabs(tau) != kInfinity ? EllipticIntegrals::El2(std::fabs(tau), kc, 1, kc * kc)
                                                        : EllipticIntegrals::Cel(kc, 1, 1, kc * kc);
    return integral * r;
}

// ---- the projection ----

Vector2 CylindricFamily::Cassini::FoldedForward(double phi, double lambda) const {
    const double m = rectifying.QuarterMeridian();
    // The foot point is the pole: the geodesic is the meridian lambda = pi/2, or the point is the
    // pole itself.
    if (lambda == kHalfPi) return {-m, m - rectifying.MeridianArc(phi)};
    if (phi == kHalfPi) return {-m, 0};
    if (phi > kNearEquator && lambda < kNearMeridian) return NearMeridian(phi, lambda);
    if (phi > kNearEquator) {
        // The geodesic from the point to its mirror image across the central meridian meets that
        // meridian at right angles, by symmetry, half way: its middle is the foot point and half
        // its length is y. Two geodesic solutions, where the search below evaluates integrals of
        // the third kind a dozen times.
        double length, azimuth;
        const Spherical mirror(phi, -lambda, 0);
        Geodesics::Inverse(mirror, Spherical(phi, lambda, 0), length, azimuth, moduli);
        const Spherical foot = Geodesics::Destination(mirror, length / 2, azimuth, moduli);
        if (std::isfinite(foot.latitude) && foot.latitude >= phi && std::fabs(foot.longitude) < 1e-9)
            return {-rectifying.MeridianArc(foot.latitude), length / 2};
        // The sphere's foot latitude starts the search: the great circle through the point and
        // the pole of the central meridian meets that meridian at atan(tan phi / cos lambda) (the
        // arc cosine of |sin| of the azimuth from that pole, which keeps no digits for small
        // latitudes). The root, to 1e-12 first, is then taken to the last digits of phi1, which y
        // depends on.
        const double start = std::fmax(phi, lum::Atan2(lum::Tan(phi), lum::Cos(lambda)).ToScalar());
        const LambdaDifference difference(ellipsoid, phi, lambda);
        double phi1 = NumericalMethods::FindRoot(phi, start, kHalfPi, kRootTolerance, difference);
        if (phi1 == phi1)
            phi1 = NumericalMethods::FindRoot(std::fmax(phi, phi1 - kRootTolerance), phi1, std::fmin(kHalfPi, phi1 + kRootTolerance),
                                              4.5e-16 * phi1, difference);
        return {-rectifying.MeridianArc(phi1), CassiniPerpendicularDistance(ellipsoid, phi, phi1)};
    }
    // Next to the equator: through two rows above it and the equator's own image (0, lambda).
    const Vector2 row4 = FoldedForward(4 * kNearEquator, lambda), row2 = FoldedForward(2 * kNearEquator, lambda);
    const double rows[3] = {4 * kNearEquator, 2 * kNearEquator, 0};
    const double xs[3] = {row4.x, row2.x, 0};
    const double ys[3] = {row4.y, row2.y, lambda};
    Vector2 v;
    NumericalMethods::Interpolate(rows, xs, 3, phi, v.x);
    NumericalMethods::Interpolate(rows, ys, 3, phi, v.y);
    return v;
}

Vector2 CylindricFamily::Cassini::NearMeridian(double phi, double lambda) const {
    // The classic expansion in A = lambda cos phi (T = tan^2 phi, C = e'^2 cos^2 phi, N the
    // transverse radius), written in sin and cos so that it holds up to the pole:
    //   easting  = N (A - T A^3/6 - (8 - T + 8C) T A^5/120)
    //   northing = m(phi) + N tan phi (A^2/2 + (5 - T + 6C) A^4/24)
    const double e2 = ellipsoid.e2, ePrime2 = e2 / (1 - e2);
    double s, c;
    lum::SinCos(phi, s, c);
    const double n = 1 / lum::Sqrt(1 - e2 * s * s);
    const double l2 = lambda * lambda, c2 = c * c, s2 = s * s;
    const double easting = n * lambda * c * (1 - s2 * l2 / 6 - (8 * c2 - s2 + 8 * ePrime2 * c2 * c2) * s2 * l2 * l2 / 120);
    const double northing = rectifying.MeridianArc(phi) + n * s * c * l2 * (0.5 + (5 * c2 - s2 + 6 * ePrime2 * c2 * c2) * l2 / 24);
    return {-northing, easting};
}

Vector2 CylindricFamily::Cassini::Forward(const Spherical& point) const {
    if (!InWorld(point)) return Vector2::NaN();
    const double m = rectifying.QuarterMeridian();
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

Spherical CylindricFamily::Cassini::Inverse(const Vector2& point) const {
    const double m = rectifying.QuarterMeridian();
    const double x = point.x, y = point.y;
    if (!(std::fabs(x) <= 2 * m) || y != y) return kit::kNoPoint;
    // The central meridian's own line holds the equator, where the integrals collapse; so does
    // the seam, which holds the equator beyond a quarter turn, where the forward puts it.
    if (x == 0) return std::fabs(y) < kHalfPi ? Spherical(0, y, 0) : kit::kNoPoint;
    if (std::fabs(x) == 2 * m) return std::fabs(y) < kHalfPi ? Spherical(0, std::copysign(kPi - std::fabs(y), y), 0) : kit::kNoPoint;
    double d = -std::fabs(x);
    const bool farSide = d < -m;
    if (farSide) d = -2 * m - d;
    const double phi1 = rectifying.Inverse(-d * (kHalfPi / m));
    const double t = std::fabs(y);
    double phi, lambda;
    if (phi1 == kHalfPi) {
        // The foot point is the pole: the point lies on the meridian pi/2.
        if (t > m) return kit::kNoPoint;
        phi = rectifying.LatitudeFromMeridianArc(m - t);
        lambda = kHalfPi;
    } else {
        // The perpendicular geodesic reaches the equator after f0 = k' pi/2 at the least (from a
        // foot on the equator; M from the pole): only a longer walk needs its own length to the
        // equator, an integral of the third kind.
        const double equator = t < f0 ? kInfinity : CassiniEquatorDistance(ellipsoid, phi1);
        if (t > equator) return kit::kNoPoint;
        // Along the perpendicular geodesic, due east from the foot point.
        const Spherical p = Geodesics::Destination({phi1, 0, 0}, t, kHalfPi, moduli);
        phi = t == equator ? 0 : p.latitude;
        lambda = p.longitude;
    }
    if (y < 0) lambda = -lambda;
    if (x > 0) phi = -phi;
    if (farSide) lambda = Angle::NormalizedRadians(kPi - lambda);
    return {phi, lambda, 0};
}

IProjection::Boundary CylindricFamily::Cassini::Outline(const ForwardTransformation&) const {
    const double m = rectifying.QuarterMeridian();
    return kit::OutlineOf({LineCurve::Create({-2 * m, -f0}, {-2 * m, f0}), std::make_shared<CassiniBound>(1, ellipsoid, rectifying),
                           LineCurve::Create({2 * m, f0}, {2 * m, -f0}), std::make_shared<CassiniBound>(-1, ellipsoid, rectifying)});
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
