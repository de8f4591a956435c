#pragma once
// The loximuthal projection: straight rhumb lines from the central point at the latitude of origin
// phi_1 keep their true lengths and azimuths. y = phi (the equator at y = 0) and
//   x = lambda (phi - phi_1) / ln(tan(pi/4 + phi/2) / tan(pi/4 + phi_1/2)),
// a quotient that is 0/0 at phi_1 and falls to zero only logarithmically at the poles: within
// 1e-6 of phi_1 x comes from its Taylor series (lambda cos phi_1 at phi_1 itself), within 0.001 of
// a pole from the asymptotic series. No property; no domain test. The
// outline joins the images of the side meridians 0.001 short of the poles to the poles' points
// (0, +-pi/2) by straight segments. Inverted in closed form row by row (y is the latitude).

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct Loximuthal : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<Loximuthal>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr const char* kOrigin = "Latitude of origin";

    explicit Loximuthal(const kit::Inputs& in);

    // The factor e of x = e lambda.
    double Factor(double phi) const {
        const double c = phi - phi1;
        if (std::fabs(c) < 1e-6) return ((T - 1) * A - 4 * t * B) * t * g * g * c * c + C - (4 * A * T / ((T + 1) * (T + 1))) * c;
        if (kHalfPi - std::fabs(phi) < 0.001) {
            const double s = std::copysign(1.0, phi);
            const double d = (lum::kLn2 - lum::Ln(kHalfPi - phi * s)) * s - lnT;
            return (s * 0.08333333333333333 * (1 / d) * (kHalfPi * s - phi) * (kHalfPi * s - phi) + 1) * c * (1 / d);
        }
        // ln(tan a / tan b), a = pi/4 + phi/2, b = pi/4 + phi_1/2, as log1p(sin(a - b) /
        // (cos a sin b)): the same number without the cancellation of a quotient near 1.
        const double a = phi * 0.5 + kHalfPi * 0.5;
        return c / lum::Log1p(lum::Sin(c * 0.5) / (lum::Cos(a) * sinB));
    }
    double Abscissa(double phi, double lambda) const { return Factor(phi) * lambda; }
    static double Ordinate(double phi) { return phi; }
    double Longitude(double x, double phi) const { return LongitudeOf(x, Factor(phi)); }
    IProjection::InverseRow RowAt(double y) const { return StraightRow(y, 1, [this](double phi) { return Factor(phi); }); }
    Vector2 Image(double phi, double lambda) const { return {Abscissa(phi, lambda), phi}; }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    double phi1;
    double t, lnT, T, it, g, C, A, B;
    double sinB;  // sin(pi/4 + phi_1/2)
};

}  // namespace PseudocylindricFamily

class LoximuthalEquatorial final : public kit::Aspect<LoximuthalEquatorial, PseudocylindricFamily::Loximuthal> {
public:
    using Aspect::Aspect;
};
