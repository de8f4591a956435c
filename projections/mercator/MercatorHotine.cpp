#include "projections/mercator/MercatorHotine.h"

#include "earth/Datum.h"
#include "projections/mercator/LatitudePlane.h"
#include "numerics/curves/LineCurve.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

namespace Mercator {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
using lum::kPi;
using lum::kHalfPi;
using lum::kQuarterPi;
// Half of 85°: the band of the map reaches the isometric latitude of 85°.
constexpr double kHalf85Degrees = 42.5 * lum::kRadiansPerDegree;

double ClampUnit(double v) noexcept { return v < -1 ? -1 : v > 1 ? 1 : v; }

// +1 for a positive latitude and for +0, −1 otherwise.
double SignOf(double latitude) noexcept { return std::signbit(latitude) ? -1 : 1; }

}  // namespace

Hotine::Hotine(const kit::Inputs& in) {
    const Datum& datum = in.datum;
    const ProjectionCenter& center = in.center;
    const double phiC = center.GetLatitude();
    const double lambdaC = center.GetLongitude();
    const double alphaC = Angle::NormalizedRadians(center.GetRotation() + kHalfPi);
    k0 = in.parameters.Real(kScaleFactorLabel);

    const double e2 = datum.GetEccentricitySquared();
    e = datum.GetModuli().GetK();
    const double kPrime = datum.GetSemiMinorAxis().GetValue() / datum.GetSemiMajorAxis().GetValue();

    double sinPhiC, cosPhiC;
    lum::SinCos(phiC, sinPhiC, cosPhiC);
    const double w = 1 - e2 * sinPhiC * sinPhiC;
    b = std::sqrt(1 + e2 * (cosPhiC * cosPhiC) * (cosPhiC * cosPhiC) / (1 - e2));
    aOverB = k0 * kPrime / w;
    a = aOverB * b;
    const double t0 = lum::Tan(kQuarterPi - phiC / 2) / lum::Exp(-(e / 2) * lum::LnOnePlusOverOneMinus(e * sinPhiC));
    double D = b * kPrime / (cosPhiC * std::sqrt(w));
    if (D * D < 1) D = std::copysign(1.0, D);
    const double root = std::sqrt(D * D - 1);
    const double F = D + SignOf(phiC) * root;
    h = lum::Exp(b * lum::Ln(t0)) * F;
    const double G = (F - 1 / F) / 2;

    sinGamma0 = lum::Sin(alphaC) / D;
    gamma0 = lum::Asin(ClampUnit(sinGamma0)).ToScalar();
    if (std::fabs(alphaC) > kHalfPi) gamma0 = Angle::NormalizedRadians(kPi - gamma0);
    cosGamma0 = lum::Cos(gamma0);
    lambda0 = Angle::NormalizedRadians(lambdaC - lum::Asin(ClampUnit(G * sinGamma0 / cosGamma0)).ToScalar() / b);
    // The arc tangent keeps its own sign: only then does the centre map to u = 0 for central
    // lines running south-east as well as north-east.
    uC = SignOf(phiC) * aOverB * lum::Atan(root / lum::Cos(alphaC)).ToScalar();
    uMax = aOverB * kPi;
    vMax = lum::Ln(lum::Tan(kQuarterPi + kHalf85Degrees));
}

Vector2 Hotine::Forward(const Spherical& p) const {
    const double phi = p.latitude;
    const double sinPhi = lum::Sin(phi);
    const double lnT = lum::Ln(lum::Tan(kQuarterPi - phi / 2)) + (e / 2) * lum::LnOnePlusOverOneMinus(e * sinPhi);
    const double Q = h * lum::Exp(-b * lnT);
    const double S = (Q - 1 / Q) / 2;
    const double dLambda = Angle::NormalizedRadians(p.longitude - lambda0);
    // The aposphere turns B times as fast as the ellipsoid: beyond B·Δλ = ±π, in a sliver of
    // width 2π(1 − 1/B) about the meridian opposite λ0, the map covers again what the other side
    // of that meridian covers. Those points keep their images (the map is finite there); the
    // inverse answers with the preimage on the near side.
    double V, C;
    lum::SinCos(b * dLambda, V, C);
    const double U = (2 * Q / (Q * Q + 1)) * (S * sinGamma0 - V * cosGamma0);
    const bool pole = std::fabs(phi) == kHalfPi;

    double v;
    if (U == 1) v = -kInfinity;
    else if (U == -1) v = kInfinity;
    else if (!pole) v = aOverB * 0.5 * lum::Ln((1 - U) / (1 + U));
    else v = aOverB * lum::Ln(lum::Tan(kQuarterPi - (phi >= 0 ? 1 : -1) * gamma0 / 2));

    double u;
    if (C != 0) u = pole ? aOverB * phi : aOverB * lum::Atan2(S * cosGamma0 + V * sinGamma0, C).ToScalar();
    else u = a * b * dLambda;

    u -= uC;
    if (u > uMax) u -= 2 * uMax;
    else if (u < -uMax) u += 2 * uMax;
    if (!(std::fabs(v) <= vMax)) return {kNaN, kNaN};
    return {u, -v};
}

Spherical Hotine::Inverse(const Vector2& xy) const {
    const double v = -xy.y;
    if (!(std::fabs(v) <= vMax && std::fabs(xy.x) <= uMax)) return {kNaN, kNaN, 0};
    const double bOverA = 1 / aOverB;
    // The point on the aposphere, as a unit vector in the frame of the central line: its
    // isometric latitude −v B/A across the line (sinh S', cosh T') and its longitude u B/A
    // along it (sine V', cosine C'). Turned by γ0, its third component is U' = N / T' and the
    // other two are C' / T' and Y / T'.
    double S, T;
    lum::SinhCosh(-v * bOverA, S, T);
    double V, C;
    lum::SinCos((xy.x + uC) * bOverA, V, C);
    const double N = V * cosGamma0 + S * sinGamma0;
    const double Y = S * cosGamma0 - V * sinGamma0;
    const double dLambda = -lum::Atan2(Y, C).ToScalar() / b;
    // ln Q' = atanh U', taken as asinh(U' / √(1 − U'²)) with the root from the other two
    // components, not from 1 − U'², which loses all digits of the distance from the pole.
    const double lnQ = lum::Asinh(N / std::hypot(C, Y));
    // t = (H / Q')^(1/B), and the isometric latitude is ψ = −ln t; tan χ = sinh ψ.
    const double psi = (lnQ - lum::Ln(h)) / b;
    const double phi = lum::Atan(GeodeticTangent(lum::Sinh(psi), e)).ToScalar();
    return {phi, Angle::NormalizedRadians(lambda0 + dLambda), 0};
}

IProjection::Boundary Hotine::Outline(const ForwardTransformation&) const {
    const Vector2 p(-uMax, -vMax), q(-uMax, vMax), r(uMax, vMax), s(uMax, -vMax);
    return kit::OutlineOf({LineCurve::Create(p, q), LineCurve::Create(q, r), LineCurve::Create(r, s), LineCurve::Create(s, p)});
}

}  // namespace Mercator
