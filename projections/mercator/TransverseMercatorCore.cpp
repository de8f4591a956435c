#include "projections/mercator/TransverseMercatorCore.h"

#include "numerics/elliptic/EllipticIntegrals.h"
#include "projections/mercator/EllipticAmplitude.h"
#include "projections/mercator/OctantFold.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

namespace Mercator {

namespace {

using C = Complex::Value;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoOverPi = 0.6366197723675814;

// The series serve ellipsoids flatter than this eccentricity; the exact form everything else.
constexpr double kSeriesEccentricity = 0.1;
// The forward series runs while sin(λ/2)·cos φ stays below this ...
constexpr double kSeriesForwardLimit = 0.55;
// ... and the inverse while |y|/k0 stays below 20 × 4°, in radians.
constexpr double kSeriesInverseLimit = 20 * 0.06981317007977318;

// The point on which the largest easting is measured: just north of the equator, a quarter turn
// from the central meridian (the equator itself is outside the domain there).
constexpr double kEdgeLatitude = 1e-11;

}  // namespace

TransverseMercatorCore::TransverseMercatorCore(const Moduli& moduli, double thirdFlattening, double k0)
    : fE(moduli.GetK()),
      fKPrime(moduli.GetKPrime()),
      fBranchLongitude((1 - moduli.GetK()) * kHalfPi),
      fAlpha{},
      fBeta{},
      fE2(moduli.GetK() * moduli.GetK()),
      fN(thirdFlattening),
      // The largest easting below is measured on the unscaled map.
      fK0(1),
      fInverseK0(1),
      fQuarterMeridian(EllipticIntegrals::E(moduli, kHalfPi)),
      fTwoE(2 * fQuarterMeridian),
      fPiOverTwoE(kHalfPi / fQuarterMeridian),
      fTwoEOverPi(fQuarterMeridian * kTwoOverPi),
      fNewtonTolerance(0.1 * std::sqrt(0x1p-53)),
      fYMax(0),
      fCapWidth(kNaN),
      fCapStart(kNaN),
      fCapRadiusSquared(kNaN),
      fPlane(moduli),
      fModuli(moduli) {
    const double n = fN, n2 = n * n, n4 = n2 * n2;
    // Krüger's coefficients to sixth order in n, forward (α) and inverse (β).
    fAlpha[0] = n * (75600 + n * (-100800 + n * (47250 + n * (34440 + n * (-66675 + n * 31564))))) / 151200;
    fAlpha[1] = n2 * (524160 + n * (-1161216 + n * (748608 + n * (863232 + n * -1983433)))) / 1935360;
    fAlpha[2] = n2 * n * (184464 + n * (-533952 + n * (406647 + n * 670412))) / 725760;
    fAlpha[3] = n4 * (2230245 + n * (-7732800 + n * 6601661)) / 7257600;
    fAlpha[4] = n4 * n * (3438171 + n * -13675556) / 7983360;
    fAlpha[5] = n4 * n2 * 212378941 / 319334400;
    fBeta[0] = n * (1209600 + n * (-1612800 + n * (932400 + n * (-6720 + n * (-382725 + n * 384796))))) / 2419200;
    fBeta[1] = n2 * (80640 + n * (258048 + n * (-1174656 + n * (1695744 + n * -1118711)))) / 3870720;
    fBeta[2] = n2 * n * (12852 + n * (-15984 + n * (-16929 + n * 22276))) / 362880;
    fBeta[3] = n4 * (197865 + n * (-158400 + n * -830251)) / 7257600;
    fBeta[4] = n4 * n * (453717 + n * -435388) / 15966720;
    fBeta[5] = n4 * n2 * 20648693 / 638668800;

    fYMax = std::fabs(Forward(Spherical(kEdgeLatitude, kHalfPi, 0.0)).y);
    // Beyond the branch point the map's edge is rounded by an elliptic cap of half-axes E along
    // the central meridian and w across it, w reaching from the branch point's image to ymax.
    fCapWidth = fYMax - fKPrime * fKPrime * EllipticIntegrals::Cel(fE, 1, 0, 1);
    fCapRadiusSquared = fQuarterMeridian * fQuarterMeridian * fCapWidth * fCapWidth;
    fCapStart = fYMax - fCapWidth;

    fK0 = k0;
    fInverseK0 = 1 / k0;
}

double TransverseMercatorCore::ThirdFlattening(const Moduli& moduli) noexcept {
    return (1 - moduli.GetKPrime()) / (1 + moduli.GetKPrime());
}

double TransverseMercatorCore::GetFarBranchLongitude() const noexcept {
    return (1 + fE) * kHalfPi;
}

bool TransverseMercatorCore::IsInDomain(const Spherical& p) const noexcept {
    if (!Spherical::IsValid(p)) return false;
    return p.latitude != 0 || std::fabs(Angle::NormalizedRadians(p.longitude)) <= fBranchLongitude;
}

Vector2 TransverseMercatorCore::Forward(const Spherical& p) const noexcept {
    if (!IsInDomain(p)) return {};
    const SphericalFold f = FoldSpherical(p);
    const double phi = f.point.latitude, lambda = f.point.longitude;
    Vector2 xy;
    if (fE < kSeriesEccentricity && phi < kHalfPi && lum::Sin(lambda / 2) * lum::Cos(phi) < kSeriesForwardLimit) {
        const Vector2 en = SeriesForward(phi, lambda);
        xy = {-en.y, en.x};
    } else {
        xy = ExactForward(phi, lambda);
    }
    xy = UnfoldPlane(xy, fQuarterMeridian, f.flags);
    return {fK0 * xy.x, fK0 * xy.y};
}

Vector2 TransverseMercatorCore::ExactForward(double phi, double lambda) const noexcept {
    const AmplitudeSolution theta = fPlane.SolveAmplitude(fPlane.ToPlane(phi, lambda));
    // A folded point's amplitude has 0 ≤ Re θ ≤ π/2. On the equator Re θ = π/2, where cos θ may
    // come out a rounding error past it; the integral would fold such an amplitude of the real
    // axis to 0, the pole's image, so the stray sign is dropped.
    C cosine = theta.cosine;
    if (cosine.real() < 0) cosine.real(0);
    const C W = EllipticIntegrals::ComplexIncomplete(theta.sine, cosine, fModuli, 2);
    double x = W.real() - fQuarterMeridian;
    double y = W.imag();
    if (x > 0) x = 0;
    if (y < 0) y = 0;
    return {x, y};
}

Vector2 TransverseMercatorCore::KrugerSum(const double (&c)[6], double xi, double eta, double sinh2Eta,
                                          double cosh2Eta) noexcept {
    double sin2Xi, cos2Xi;
    lum::SinCos(2 * xi, sin2Xi, cos2Xi);
    const C a(2 * cos2Xi * cosh2Eta, -2 * sin2Xi * sinh2Eta);  // 2 cos 2ζ
    C y1(0, 0), y2(0, 0);
    for (int j = 5; j >= 0; --j) {
        const C y = a * y1 - y2 + c[j];
        y2 = y1;
        y1 = y;
    }
    const C sin2Zeta(sin2Xi * cosh2Eta, cos2Xi * sinh2Eta);
    const C zeta = C(xi, eta) + y1 * sin2Zeta;
    return {zeta.real(), zeta.imag()};
}

Vector2 TransverseMercatorCore::SeriesForward(double phi, double lambda) const noexcept {
    const Vector2 conformal = ConformalTransverse(phi, lambda, fE);
    const double X = 2 * conformal.y;
    const double eX = lum::Exp(X);
    const double cosh2Eta = (eX + 1 / eX) / 2;
    const double sinh2Eta = std::fabs(X) < 0.002 ? X * (1 + X * X * (1.0 / 6 + X * X * (1.0 / 120 + X * X / 5040)))
                                                 : (eX - 1 / eX) / 2;
    const Vector2 zeta = KrugerSum(fAlpha, conformal.x, conformal.y, sinh2Eta, cosh2Eta);
    return {zeta.y * fTwoEOverPi, zeta.x * fTwoEOverPi};
}

Spherical TransverseMercatorCore::SeriesInverse(double easting, double northing) const noexcept {
    double xi = northing * fPiOverTwoE;
    double eta = easting * fPiOverTwoE;
    const double signXi = xi < 0 ? -1 : 1;
    const double signEta = eta < 0 ? -1 : 1;
    xi = std::fabs(xi);
    eta = std::fabs(eta);
    const bool farSide = xi > kHalfPi;
    if (farSide) xi = kPi - xi;

    const double e2Eta = lum::Exp(2 * eta);
    const double cosh2Eta = (e2Eta + 1 / e2Eta) / 2;
    const double sinh2Eta = lum::Sinh(2 * eta);
    double minusBeta[6];
    for (int j = 0; j < 6; ++j) minusBeta[j] = -fBeta[j];
    const Vector2 zeta = KrugerSum(minusBeta, xi, eta, sinh2Eta, cosh2Eta);

    const double s = lum::Sinh(zeta.y);
    double c = lum::Cos(zeta.x);
    if (!(c >= 0)) c = 0;
    const double r = lum::Sqrt(c * c + s * s);
    double phi, lambda;
    if (r == 0) {
        phi = kHalfPi;
        lambda = 0;
    } else {
        lambda = lum::Atan2(s, c).ToScalar();
        // τ = tan φ from τ' = tan χ by Newton's method, started at τ'.
        const double tauPrime = lum::Sin(zeta.x) / r;
        const double size = std::fabs(tauPrime);
        const double limit = fNewtonTolerance * (std::isnan(size) || size < 1 ? 1 : size);
        const double e2m = 1 - fE2;
        double tau = tauPrime;
        for (int i = 0; i < 2; ++i) {
            const double q = lum::Sqrt(tau * tau + 1);
            const double sigma = lum::Sinh(fE * lum::Atanh(fE * tau / q));
            const double t = tau * lum::Sqrt(sigma * sigma + 1) - sigma * q;
            const double step = (1 + e2m * tau * tau) * (tauPrime - t) / (lum::Sqrt(1 + t * t) * e2m * q);
            tau += step;
            if (!(std::fabs(step) >= limit)) break;
        }
        phi = lum::Atan(tau).ToScalar();
    }
    if (farSide) lambda = kPi - lambda;
    return {signXi * phi, signEta * lambda, 0.0};
}

Spherical TransverseMercatorCore::Inverse(Vector2 xy) const noexcept {
    const double X = xy.x * fInverseK0, Y = xy.y * fInverseK0;
    const double ax = std::fabs(X), ay = std::fabs(Y);
    if (std::isnan(X) || std::isnan(Y) || ax > fTwoE || ay > fYMax) return {kNaN, kNaN, 0.0};
    if (ay > fCapStart) {
        const double across = (ay - fCapStart) * fQuarterMeridian;
        const double along = (ax - fQuarterMeridian) * fCapWidth;
        if (across * across + along * along > fCapRadiusSquared) return {kNaN, kNaN, 0.0};
    }
    const PlaneFold f = FoldPlane({-X, Y}, fQuarterMeridian);  // (northing, easting), folded
    Spherical result;
    if (fE < kSeriesEccentricity && ay < kSeriesInverseLimit) {
        result = SeriesInverse(f.point.y, f.point.x);
    } else {
        C tau = EllipticAmplitudeTangent(C(fQuarterMeridian - f.point.x, f.point.y), fModuli, 2);
        if (tau.real() < 0) tau.real(0);
        if (tau.imag() < 0) tau.imag(0);
        result = fPlane.FromPlane(PlaneFromAmplitudeTangent(tau, fModuli));
    }
    return UnfoldSpherical(result, f.flags);
}

double TransverseMercatorCore::ScaleSquared(const Spherical& p) const noexcept {
    return ScaleSquaredAt(fPlane, fE, fKPrime, fK0, p);
}

double TransverseMercatorCore::ScaleSquaredAt(const LatitudePlane& plane, double e, double kPrime, double k0,
                                              const Spherical& p) noexcept {
    const SphericalFold f = FoldSpherical(p);
    const C S = plane.SolveAmplitude(plane.ToPlane(f.point.latitude, f.point.longitude)).sine;
    const double c = lum::Cos(f.point.latitude);
    const double c2 = c * c;
    return Complex::Norm(S) * (kPrime * kPrime + e * e * c2) / c2 * (k0 * k0);
}

double TransverseMercatorCore::Scale(const Spherical& p) const noexcept {
    return lum::Sqrt(ScaleSquared(p));
}

PlanePartials TransverseMercatorCore::Partials(const Spherical& p) const noexcept {
    return PartialsAt(fPlane, fE, fKPrime, fK0, p);
}

PlanePartials TransverseMercatorCore::PartialsAt(const LatitudePlane& plane, double e, double kPrime, double k0,
                                                 const Spherical& p) noexcept {
    const SphericalFold f = FoldSpherical(p);
    const C S = plane.SolveAmplitude(plane.ToPlane(f.point.latitude, f.point.longitude)).sine;
    const double cosPhi = lum::Cos(f.point.latitude);
    // dψ/dφ of the isometric latitude ψ: the map is conformal in (ψ, λ).
    const double kPrime2 = kPrime * kPrime;
    const double c = kPrime2 / ((e * e * cosPhi * cosPhi + kPrime2) * cosPhi);
    PlanePartials d;
    d.yLambda = k0 * S.real();
    d.xLambda = -k0 * S.imag();
    d.xPhi = -c * d.yLambda;
    d.yPhi = c * d.xLambda;
    // The derivatives of the unfolded map: each mirror flips the two that cross it.
    if (f.flags & kFoldSouth) {
        d.xLambda = -d.xLambda;
        d.yPhi = -d.yPhi;
    }
    if (f.flags & kFoldWest) {
        d.xLambda = -d.xLambda;
        d.yPhi = -d.yPhi;
    }
    if (f.flags & kFoldFarSide) {
        d.xPhi = -d.xPhi;
        d.yLambda = -d.yLambda;
    }
    return d;
}

}  // namespace Mercator
