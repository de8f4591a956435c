#include "projections/mercator/TransverseMercatorCore.h"

#include "numerics/elliptic/EllipticIntegrals.h"
#include "projections/mercator/EllipticAmplitude.h"
#include "projections/mercator/OctantFold.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

namespace Mercator {

namespace {

using C = Complex::Value;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;
using lum::kHalfPi;
using lum::kTwoOverPi;

// The series serve ellipsoids flatter than this eccentricity; the exact form everything else.
constexpr double kSeriesEccentricity = 0.1;
// The forward series runs while sin(λ/2)·cos φ stays below this, where it is within 1e-13 of the
// exact form on the Earth (2e-12 at 0.5, 8e-11 at 0.55) ...
constexpr double kSeriesForwardLimit = 0.45;
// ... and the inverse while |y|/k0 stays below 1.3, within 4e-14 rad (1.2e-13 at 1.4), so that
// a round trip through the two returns the point to 1e-12 rad everywhere.
constexpr double kSeriesInverseLimit = 1.3;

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
      fConformal(AuxiliarySeries::Latitude::kConformal, thirdFlattening),
      fE2(moduli.GetK() * moduli.GetK()),
      fN(thirdFlattening),
      // The largest easting below is measured on the unscaled map.
      fK0(1),
      fInverseK0(1),
      fQuarterMeridian(EllipticIntegrals::E(moduli, kHalfPi)),
      fTwoE(2 * fQuarterMeridian),
      fPiOverTwoE(kHalfPi / fQuarterMeridian),
      fTwoEOverPi(fQuarterMeridian * kTwoOverPi),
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
    if (fE == 0 && NearSphereTransversePole(p)) return false;
    return p.latitude != 0 || std::fabs(Angle::NormalizedRadians(p.longitude)) <= fBranchLongitude;
}

Vector2 TransverseMercatorCore::Forward(const Spherical& p) const noexcept {
    if (!IsInDomain(p)) return {};
    const SphericalFold f = FoldSpherical(p);
    const double phi = f.point.latitude, lambda = f.point.longitude;
    // The sines and cosines of φ and λ/2 serve both the choice of the method and the series.
    double sinPhi, cosPhi, sinHalf, cosHalf;
    lum::SinCos(phi, sinPhi, cosPhi);
    lum::SinCos(lambda / 2, sinHalf, cosHalf);
    Vector2 xy;
    if (fE < kSeriesEccentricity && phi < kHalfPi && sinHalf * cosPhi < kSeriesForwardLimit) {
        const Vector2 en = SeriesForward(sinPhi, cosPhi, sinHalf, cosHalf);
        xy = {-en.y, en.x};
    } else {
        xy = ExactForward(phi, lambda);
    }
    xy = UnfoldPlane(xy, fQuarterMeridian, f.flags);
    return {fK0 * xy.x, fK0 * xy.y};
}

namespace {

// On the equator (|z| = 1) the amplitude is θ = π/2 + iη, and with sinh η = (k'/e)·cos γ the
// amplitude equation becomes real: λ = L − (atan(e·tan γ) − e·γ), L = (1 − e)·π/2, the right
// side rising from 0 at γ = π/2 to L at γ = 0, the branch point. There L − λ grows as e·k'²·γ³/3:
// the complex Newton iteration meets a root of third order and settles slowly, and on a nearly
// round ellipsoid not at all, where this one-dimensional equation is solved to the last bits by
// Newton's steps kept inside a bracket. γ of the gap L − λ ≥ 0.
double EquatorAmplitudeAngle(double gap, double e, double kPrime) noexcept {
    if (!(gap > 0)) return 0;  // the branch point
    const auto q = [e](double g) { return lum::Atan(e * lum::Tan(g)).ToScalar() - e * g; };
    double lo = 0, hi = kHalfPi;
    // The cubic's root, where it lies well inside the bracket.
    double g = std::cbrt(3 * gap / (e * kPrime * kPrime));
    if (!(g > 0 && g < 1)) g = 0.5 * kHalfPi;
    for (int i = 0; i < 100; ++i) {
        const double r = q(g) - gap;
        if (r == 0) return g;
        if (r > 0) hi = g;
        else lo = g;
        const double t = lum::Tan(g), t2 = t * t;
        const double slope = e * kPrime * kPrime * t2 / (1 + e * e * t2);
        double next = g - r / slope;
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::fabs(next - g) <= 2 * std::numeric_limits<double>::epsilon() * g || next == lo || next == hi) return next;
        g = next;
    }
    return g;
}

}  // namespace

Vector2 TransverseMercatorCore::ExactForward(double phi, double lambda) const noexcept {
    AmplitudeSolution theta;
    if (phi == 0 && fE > 0) {
        const double u = fKPrime / fE * lum::Cos(EquatorAmplitudeAngle(std::fmax(0.0, fBranchLongitude - lambda), fE, fKPrime));
        theta.sine = C(std::hypot(1.0, u), 0.0);
        theta.cosine = C(0.0, -u);
        theta.residual = 0;
    } else {
        theta = fPlane.SolveAmplitude(fPlane.ToPlane(phi, lambda));
    }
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

Vector2 TransverseMercatorCore::KrugerSum(const double (&c)[6], double xi, double eta, double sin2Xi, double cos2Xi,
                                          double sinh2Eta, double cosh2Eta) noexcept {
    const Vector2 d = KrugerTerms(c, sin2Xi, cos2Xi, sinh2Eta, cosh2Eta);
    return {xi + d.x, eta + d.y};
}

Vector2 TransverseMercatorCore::KrugerTerms(const double (&c)[6], double sin2Xi, double cos2Xi, double sinh2Eta,
                                            double cosh2Eta) noexcept {
    // Complex arithmetic written out on real and imaginary parts: a = 2 cos 2ζ.
    const double ar = 2 * cos2Xi * cosh2Eta, ai = -2 * sin2Xi * sinh2Eta;
    double y1r = 0, y1i = 0, y2r = 0, y2i = 0;
    for (int j = 5; j >= 0; --j) {
        const double yr = ar * y1r - ai * y1i - y2r + c[j];
        const double yi = ar * y1i + ai * y1r - y2i;
        y2r = y1r;
        y2i = y1i;
        y1r = yr;
        y1i = yi;
    }
    // y1·sin 2ζ, sin 2ζ = (sin 2ξ cosh 2η, cos 2ξ sinh 2η).
    const double sr = sin2Xi * cosh2Eta, si = cos2Xi * sinh2Eta;
    return {y1r * sr - y1i * si, y1r * si + y1i * sr};
}

Vector2 TransverseMercatorCore::SeriesForward(double phi, double lambda) const noexcept {
    double sinPhi, cosPhi, sinHalf, cosHalf;
    lum::SinCos(phi, sinPhi, cosPhi);
    lum::SinCos(lambda / 2, sinHalf, cosHalf);
    return SeriesForward(sinPhi, cosPhi, sinHalf, cosHalf);
}

Vector2 TransverseMercatorCore::SeriesForward(double sinPhi, double cosPhi, double sinHalf, double cosHalf) const noexcept {
    // sin λ and cos λ from the half angle.
    const ConformalTransverseParts z = ConformalTransverseWithDoubleAngles(
        sinPhi / cosPhi, 2 * sinHalf * cosHalf, (cosHalf - sinHalf) * (cosHalf + sinHalf), fE);
    const Vector2 zeta = KrugerSum(fAlpha, z.xi, z.eta, z.sin2Xi, z.cos2Xi, z.sinh2Eta, z.cosh2Eta);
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

    // The double angles of ζ = ξ + iη from its single ones (one sine and cosine, one exponential,
    // the hyperbolic sine by its series next to 0).
    double sinXi0, cosXi0;
    lum::SinCos(xi, sinXi0, cosXi0);
    const double expEta = lum::Exp(eta);
    const double coshEta = (expEta + 1 / expEta) / 2;
    const double sinhEta = std::fabs(eta) < 0.002 ? lum::Sinh(eta) : (expEta - 1 / expEta) / 2;
    double minusBeta[6];
    for (int j = 0; j < 6; ++j) minusBeta[j] = -fBeta[j];
    const Vector2 d = KrugerTerms(minusBeta, 2 * sinXi0 * cosXi0, (cosXi0 - sinXi0) * (cosXi0 + sinXi0), 2 * sinhEta * coshEta,
                                  1 + 2 * sinhEta * sinhEta);

    // sin ξ', cos ξ' and sinh η' of ζ' = ζ + d. The terms d are small (below 0.012 for every
    // ellipsoid the series serves): the addition theorems with their sines and cosines by short
    // series spare evaluating the functions again.
    double sinXi, c, s;
    if (std::fabs(d.x) < 0.02 && std::fabs(d.y) < 0.02) {
        const double x2 = d.x * d.x, y2 = d.y * d.y;
        const double sinDx = d.x * (1 - x2 * (1.0 / 6 - x2 * (1.0 / 120 - x2 * (1.0 / 5040))));
        const double cosDx = 1 - x2 * (0.5 - x2 * (1.0 / 24 - x2 * (1.0 / 720)));
        const double sinhDy = d.y * (1 + y2 * (1.0 / 6 + y2 * (1.0 / 120 + y2 * (1.0 / 5040))));
        const double coshDy = 1 + y2 * (0.5 + y2 * (1.0 / 24 + y2 * (1.0 / 720)));
        sinXi = sinXi0 * cosDx + cosXi0 * sinDx;
        c = cosXi0 * cosDx - sinXi0 * sinDx;
        s = sinhEta * coshDy + coshEta * sinhDy;
    } else {
        s = lum::Sinh(eta + d.y);
        lum::SinCos(xi + d.x, sinXi, c);
    }
    if (!(c >= 0)) c = 0;
    const double r = lum::Sqrt(c * c + s * s);
    double phi, lambda;
    if (r == 0) {
        phi = kHalfPi;
        lambda = 0;
    } else {
        lambda = lum::Atan2(s, c).ToScalar();
        // The conformal latitude χ (sin χ : cos χ = sin ξ' : r, and sin² χ + cos² χ = cosh² η'),
        // then φ = χ + Σ c_j·sin(2jχ) by the conformal latitude's series.
        const double chi = lum::Atan2(sinXi, r).ToScalar();
        const double h2 = 1 + s * s;
        const double sin2Chi = 2 * sinXi * r / h2, cos2Chi = (r - sinXi) * (r + sinXi) / h2;
        phi = chi + fConformal.GeodeticOffset(sin2Chi, cos2Chi);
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
    return UnfoldAnswer(result, f.flags, fBranchLongitude);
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
