#include "projections/mercator/MercatorHotine.h"

#include "earth/Datum.h"
#include "numerics/curves/LineCurve.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/mercator/MercatorOutline.h"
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
constexpr double kHalf85Degrees = 0.7417649320975901;

double ClampUnit(double v) noexcept { return v < -1 ? -1 : v > 1 ? 1 : v; }

// +1 for a positive latitude and for +0, −1 otherwise.
double SignOf(double latitude) noexcept { return std::signbit(latitude) ? -1 : 1; }

// k0 of parameter 0 when it is a real value, else 1.
double ScaleFactorOf(const ProjectionParameterArray& parameters) {
    if (parameters.Count() == 0) return 1;
    const auto* real = dynamic_cast<const RealParameterValue*>(parameters.Value(0).get());
    return real ? real->GetValue() : 1;
}

}  // namespace

MercatorHotine::MercatorHotine(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                               const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                               std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags), fGamma0(kNaN), fLambda0(kNaN), fUC(kNaN) {
    Setup();
}

MercatorHotine::MercatorHotine(const MercatorHotine& source)
    : IProjection(source), Projection(source), fGamma0(kNaN), fLambda0(kNaN), fUC(kNaN) {
    Setup();
}

std::shared_ptr<IProjection> MercatorHotine::Clone() const { return std::make_shared<MercatorHotine>(*this); }

void MercatorHotine::Setup() {
    const Datum& datum = *GetDatum();
    const ProjectionCenter& center = GetCenter();
    const double phiC = center.GetLatitude();
    const double lambdaC = center.GetLongitude();
    const double alphaC = Angle::NormalizedRadians(center.GetRotation() + kHalfPi);
    fK0 = ScaleFactorOf(*GetParameters());

    const double e2 = datum.GetEccentricitySquared();
    fE = datum.GetModuli().GetK();
    const double kPrime = datum.GetSemiMinorAxis().GetValue() / datum.GetSemiMajorAxis().GetValue();

    double sinPhiC, cosPhiC;
    lum::SinCos(phiC, sinPhiC, cosPhiC);
    const double w = 1 - e2 * sinPhiC * sinPhiC;
    fB = std::sqrt(1 + e2 * (cosPhiC * cosPhiC) * (cosPhiC * cosPhiC) / (1 - e2));
    fAOverB = fK0 * kPrime / w;
    fA = fAOverB * fB;
    const double t0 = lum::Tan(kQuarterPi - phiC / 2) / lum::Exp(-(fE / 2) * lum::LnOnePlusOverOneMinus(fE * sinPhiC));
    double D = fB * kPrime / (cosPhiC * std::sqrt(w));
    if (D * D < 1) D = std::copysign(1.0, D);
    const double root = std::sqrt(D * D - 1);
    const double F = D + SignOf(phiC) * root;
    fH = lum::Exp(fB * lum::Ln(t0)) * F;
    const double G = (F - 1 / F) / 2;

    fSinGamma0 = lum::Sin(alphaC) / D;
    fGamma0 = lum::Asin(ClampUnit(fSinGamma0)).ToScalar();
    if (std::fabs(alphaC) > kHalfPi) fGamma0 = Angle::NormalizedRadians(kPi - fGamma0);
    fCosGamma0 = lum::Cos(fGamma0);
    fLambda0 = Angle::NormalizedRadians(lambdaC - lum::Asin(ClampUnit(G * fSinGamma0 / fCosGamma0)).ToScalar() / fB);
    // The arc tangent keeps its own sign: only then does the centre map to u = 0 for central
    // lines running south-east as well as north-east.
    fUC = SignOf(phiC) * fAOverB * lum::Atan(root / lum::Cos(alphaC)).ToScalar();
    fUMax = fAOverB * kPi;
    fVMax = lum::Ln(lum::Tan(kQuarterPi + kHalf85Degrees));

    BuildBoundary();
}

Vector2 MercatorHotine::ForwardImpl(const Spherical& p) const {
    const double phi = p.latitude;
    const double sinPhi = lum::Sin(phi);
    const double lnT = lum::Ln(lum::Tan(kQuarterPi - phi / 2)) + (fE / 2) * lum::LnOnePlusOverOneMinus(fE * sinPhi);
    const double Q = fH * lum::Exp(-fB * lnT);
    const double S = (Q - 1 / Q) / 2;
    const double dLambda = Angle::NormalizedRadians(p.longitude - fLambda0);
    double V, C;
    lum::SinCos(fB * dLambda, V, C);
    const double U = (2 * Q / (Q * Q + 1)) * (S * fSinGamma0 - V * fCosGamma0);
    const bool pole = std::fabs(phi) == kHalfPi;

    double v;
    if (U == 1) v = -kInfinity;
    else if (U == -1) v = kInfinity;
    else if (!pole) v = fAOverB * 0.5 * lum::Ln((1 - U) / (1 + U));
    else v = fAOverB * lum::Ln(lum::Tan(kQuarterPi - (phi >= 0 ? 1 : -1) * fGamma0 / 2));

    double u;
    if (C != 0) u = pole ? fAOverB * phi : fAOverB * lum::Atan2(S * fCosGamma0 + V * fSinGamma0, C).ToScalar();
    else u = fA * fB * dLambda;

    u -= fUC;
    if (u > fUMax) u -= 2 * fUMax;
    else if (u < -fUMax) u += 2 * fUMax;
    if (!(std::fabs(v) <= fVMax)) return {kNaN, kNaN};
    return {u, -v};
}

void MercatorHotine::BuildBoundary() {
    const Vector2 a(-fUMax, -fVMax), b(-fUMax, fVMax), c(fUMax, fVMax), d(fUMax, -fVMax);
    StoreBoundary(OutlineOf({LineCurve::Create(a, b), LineCurve::Create(b, c), LineCurve::Create(c, d), LineCurve::Create(d, a)}));
}

}  // namespace Mercator
