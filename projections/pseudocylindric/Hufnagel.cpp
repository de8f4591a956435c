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
    flatTop = std::fabs(SlopeOfS(psiMax)) < 1e-9;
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

double Hufnagel::SFromMaximum(double psi) const {
    // sin n psi - sin n psi_max = 2 cos(n (psi + psi_max) / 2) sin(n (psi - psi_max) / 2).
    const double sum = psi + psiMax, difference = psi - psiMax;
    return (a + 1 - b / 2) * 2 * lum::Cos(sum) * lum::Sin(difference) + 2 * difference +
           (a + b) * lum::Cos(2 * sum) * lum::Sin(2 * difference) + b * lum::Cos(3 * sum) * lum::Sin(3 * difference);
}

double Hufnagel::SlopeOfS(double psi) const {
    return (a + 1 - b / 2) * 2 * lum::Cos(2 * psi) + 2 + (a + b) * 2 * lum::Cos(4 * psi) + b * 3 * lum::Cos(6 * psi);
}

double Hufnagel::PolarAuxiliary(double target) const {
    // Where S' vanishes at psi_max, k^2/4 (S(psi) - S(psi_max)) is flat there to the third order
    // or beyond, and Newton's method gains only a fraction of the distance a step: psi is taken
    // instead by the bracketed search over [0, psi_max] (mapped onto the search's [-pi/2, pi/2]),
    // exact to the last bits.
    const double scale = k * 0.25 * k;
    const double u = kit::LatitudeAtOrdinate(target, [&](double v) { return SFromMaximum((v + kHalfPi) * kOneOverPi * psiMax) * scale; });
    return std::min((u + kHalfPi) * kOneOverPi * psiMax, psiMax);
}

double Hufnagel::AuxiliaryFromLatitude(double phi) const {
    const double sign = std::signbit(phi) ? -1.0 : 1.0;
    const double phiA = phi != phi ? phi : std::clamp(std::fabs(phi), 0.0, kHalfPi);
    const double w = kPi * lum::Sin(phiA);
    // Next to the pole the equation is met as k^2/4 (S(psi) - S(psi_max)) = -2 pi sin^2(gap / 2),
    // gap = pi/2 - |phi| (k^2/4 S(psi_max) = pi): with the differences of the sines taken as
    // products nothing cancels, where pi sin phi has lost the digits that place the point.
    const bool polar = phiA > 1.2;
    const double h = lum::Sin((kHalfPi - phiA) * 0.5);
    const double polarTarget = -2 * kPi * h * h;
    if (polar && flatTop) return sign * PolarAuxiliary(polarTarget);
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
        // Not stopped once |f| <= 1e-9: the corrections run on while they shrink, so that the
        // image is exact to the last bits and the inverse undoes it within 1e-12.
        const double f = polar ? SFromMaximum(psi) * scale - polarTarget
                               : ((a + b) / 2 * s4 + (b / 2) * s6 + (a + 1 - b / 2) * s2 + 2 * psi) * scale - w;
        if (f == 0) break;
        double d = f / (((a + 1 - b / 2) * 2 * c2 + 2 + (a + b) * 2 * c4 + b * 3 * c6) * scale);
        // Where the slope vanishes (at psi_max of a flat pole) psi is as good as it gets.
        if (!std::isfinite(d)) break;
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

Spherical Hufnagel::Inverse(const Vector2& p) const {
    if (cylindric) {
        if (std::fabs(p.x) > k * kPi || std::fabs(p.y) > oneOverK) return kit::kNoPoint;
        return {lum::Asin(k * p.y).ToScalar(), oneOverK * p.x, 0};
    }
    // The latitude whose image has height y, by the exact search over the forward's own y (the
    // Newton solve in psi from the ordinate table loses the last digits next to the poles, and
    // the point altogether where the table's top rounds below it); then the longitude from x.
    double phi = kit::LatitudeAtOrdinate(p.y, [this](double latitude) { return PlaneFromAuxiliary(AuxiliaryFromLatitude(latitude), 0).y; });
    if (phi != phi && flatTop) {
        // Next to a flat pole y stops moving (1e-7 degrees from it y is the pole's to the last
        // digit) and its rounding lands the ordinates up to a unit above the pole's own: those
        // are the pole's row.
        const double top = PlaneFromAuxiliary(psiMax, 0).y;
        if (std::fabs(std::fabs(p.y) - top) <= 8 * lum::kUnitRoundoff * top) phi = std::copysign(kHalfPi, p.y);
    }
    if (phi != phi) return kit::kNoPoint;
    const double psi = AuxiliaryFromLatitude(phi);
    // Next to a pole y places the latitude, and with it the width of the parallel, only as well
    // as its rounding leaves its distance from the pole's y: a longitude beyond the side meridian
    // there is taken on the widest parallel of that y (kit::AtParallelReaching).
    return {phi, LongitudeOf(p.x * kPi, k * v * Radius(psi) * lum::Cos(psi)), 0};
}

}  // namespace PseudocylindricFamily
