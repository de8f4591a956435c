#include "projections/pseudocylindric/Hufnagel.h"

#include "numerics/methods/NumericalMethods.h"
#include "projectionbase/ProjectionError.h"

namespace PseudocylindricFamily {

namespace {

constexpr double kFourPi = 12.566370614359172;
constexpr double kOneOverFourPi = 0.07957747154594767;
constexpr int kHufnagelNewtonLimit = 25;

}  // namespace

Hufnagel::Hufnagel(const kit::Inputs& in)
    : a(in.parameters.Real(kA)),
      b(in.parameters.Real(kB)),
      rho(in.parameters.Real(kRatio)),
      psiMax(in.parameters.Latitude(kPsiMax) * kRadiansPerDegree) {
    if (psiMax == 0) {
        cylindric = true;
        const double s = lum::Sqrt(rho * kPi);
        k = 1 / s;
        oneOverK = s;
        return;
    }
    k = lum::Sqrt(kFourPi / S(psiMax));
    oneOverK = 1 / k;
    const double t = lum::Sqrt((lum::Cos(2 * psiMax) * a + 1 + lum::Cos(4 * psiMax) * b) / (a + 1 + b));
    v = lum::Sqrt(t * lum::Sin(psiMax) / rho);
    latitudes.reserve(kTableSize);
    ordinates.reserve(kTableSize);
    auxiliaries.reserve(kTableSize);
    for (int i = 0; i < kTableSize; ++i) {
        const double psi = i * 0.01 * psiMax;
        double phi = lum::Asin(std::clamp(k * kOneOverFourPi * k * S(psi), -1.0, 1.0)).ToScalar();
        if (i == 0) phi = 0;
        if (i == kTableSize - 1) phi = kHalfPi;
        const double q = Radius(psi) * lum::Sin(psi);
        // The tables must rise strictly, but for a repeated pole at their top.
        if (i > 0 && (ordinates.back() >= q || latitudes.back() > phi || (phi == latitudes.back() && phi != kHalfPi)))
            throw ProjectionError(ProjectionError::kIncompatibleParameters);
        latitudes.push_back(phi);
        ordinates.push_back(q);
        auxiliaries.push_back(psi);
    }
}

double Hufnagel::AuxiliaryFromLatitude(double phi) const {
    const double sign = std::signbit(phi) ? -1.0 : 1.0;
    const double phiA = phi != phi ? phi : std::clamp(std::fabs(phi), 0.0, kHalfPi);
    const double w = kPi * lum::Sin(phiA);
    double psi = phiA;
    NumericalMethods::InterpolateTable(latitudes.data(), auxiliaries.data(), kTableSize, 2, phiA, psi);
    if (psi == psi) psi = std::clamp(psi, 0.0, psiMax);
    const double scale = k * 0.25 * k;
    double previous = std::numeric_limits<double>::infinity();
    for (int i = 0; i < kHufnagelNewtonLimit; ++i) {
        double s2, c2, s4, c4, s6, c6;
        lum::SinCos(2 * psi, s2, c2);
        lum::SinCos(4 * psi, s4, c4);
        lum::SinCos(6 * psi, s6, c6);
        const double f = ((a + b) / 2 * s4 + (b / 2) * s6 + (a + 1 - b / 2) * s2 + 2 * psi) * scale - w;
        if (std::fabs(f) <= 1e-9) break;
        double d = f / (((a + 1 - b / 2) * 2 * c2 + 2 + (a + b) * 2 * c4 + b * 3 * c6) * scale);
        if (std::fabs(d) >= previous) {
            if (std::fabs(d) < 1e-9) break;
            d = std::copysign(previous / 2, d < 0 ? -1.0 : 1.0);
        }
        psi -= d;
        previous = std::fabs(d);
    }
    if (psi > psiMax) psi = psiMax;
    return sign * psi;
}

double Hufnagel::AuxiliaryFromOrdinate(double q) const {
    if (q == 0) return 0;
    const double sign = q < 0 ? -1.0 : 1.0;
    const double qa = std::fabs(q);
    double psi;
    // Beyond the table the point lies above or below the map.
    if (!NumericalMethods::InterpolateTable(ordinates.data(), auxiliaries.data(), kTableSize, 2, qa, psi))
        return std::numeric_limits<double>::quiet_NaN();
    double previous = std::numeric_limits<double>::infinity();
    for (int i = 0; i < kHufnagelNewtonLimit; ++i) {
        double s, c, s2, c2, s4, c4;
        lum::SinCos(psi, s, c);
        lum::SinCos(2 * psi, s2, c2);
        lum::SinCos(4 * psi, s4, c4);
        const double shape = a * c2 + 1 + b * c4;
        const double g = s * s * shape - qa * qa;
        if (g == 0) break;
        const double d = g / (shape * s2 - s * s * (2 * a * s2 + 4 * b * s4));
        if (std::fabs(d) >= previous) break;
        psi -= d;
        previous = std::fabs(d);
    }
    return sign * psi;
}

Spherical Hufnagel::Inverse(const Vector2& p) const {
    if (cylindric) {
        if (std::fabs(p.x) > k * kPi || std::fabs(p.y) > oneOverK) return kit::kNoPoint;
        return {lum::Asin(k * p.y).ToScalar(), oneOverK * p.x, 0};
    }
    const double q = oneOverK * p.y * v;
    const double u = oneOverK * p.x * (1 / v) * kPi;
    const double psi = AuxiliaryFromOrdinate(q);
    if (psi != psi || std::fabs(psi) > psiMax) return kit::kNoPoint;
    const double sine = S(psi) * (kOneOverPi * 0.25 * k * k);
    if (std::fabs(sine) > 1) return kit::kNoPoint;
    const double lambda = u / (Radius(psi) * lum::Cos(psi));
    if (!(std::fabs(lambda) <= kPi)) return kit::kNoPoint;
    return {lum::Asin(sine).ToScalar(), lambda, 0};
}

}  // namespace PseudocylindricFamily
