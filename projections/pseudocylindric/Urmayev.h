#pragma once
// Urmayev I and II (group "Urmayev", flat poles), k = 2 / 27^(1/4), of the pole-line stretch
// beta in [0, 1] (each parameter passed through its own filter, so a value outside its range
// arrives as the filter's fallback):
//   I   (equal-area) sin psi = beta sin phi, x = k lambda cos psi, y = psi / (k beta);
//   II  the same x, y = (psi / (k beta)) (1 + (s / 3) psi^2) with the area scale s;
//   both with beta = 0: x = k lambda, y = sin phi / k.
// Both invert row by row in closed form (II's psi by Newton's method on its cubic); no domain
// tests.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

template <bool kCubic>
struct UrmayevForm : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<UrmayevForm>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr const char* kStretch = "Pole-line stretch 0.0 \u2264 \u03B2 \u2264 1.0";
    static constexpr const char* kArea = "Area scale 0.0 \u2264 s \u2264 1.0";
    static constexpr double kK = 0.8773826753016617;  // 2 / 27^(1/4)

    explicit UrmayevForm(const kit::Inputs& in)
        : beta(in.parameters.FilteredReal(kStretch)), q(kCubic ? in.parameters.FilteredReal(kArea) * 0.3333333333333333 : 0),
          c(1 / (kK * beta)) {}

    double Psi(double phi) const { return lum::Asin(beta * lum::Sin(phi)).ToScalar(); }
    double Width(double phi) const { return beta == 0 ? kK : lum::Cos(Psi(phi)) * kK; }
    double Abscissa(double phi, double lambda) const { return lambda * Width(phi); }
    double Ordinate(double phi) const {
        if (beta == 0) return lum::Sin(phi) / kK;
        const double psi = Psi(phi);
        return kCubic ? (psi * psi * q + 1) * (psi * c) : psi * c;
    }
    double Longitude(double x, double phi) const { return LongitudeOf(x, Width(phi)); }
    // Abscissa and Ordinate from one arc sine: cos psi as the root of (1 - s)(1 + s), s = sin psi.
    Vector2 Forward(double phi, double lambda) const {
        if (beta == 0) return {lambda * kK, lum::Sin(phi) / kK};
        const double s = beta * lum::Sin(phi), psi = lum::Asin(s).ToScalar();
        return {lambda * (lum::Sqrt((1 - s) * (1 + s)) * kK), kCubic ? (psi * psi * q + 1) * (psi * c) : psi * c};
    }
    // psi from y (II: the root of q psi^3 + psi = y / c by Newton's method, the cubic rising
    // everywhere), sin phi = sin psi / beta, and the width k cos psi; none where psi passes pi/2
    // (beyond the poles' asin beta sin psi / beta exceeds 1 until then).
    IProjection::InverseRow RowAt(double y) const {
        if (beta == 0) return WidthRow(RowArcSine(y * kK), kK);
        const double u = y * (kK * beta);
        if (!(std::fabs(u) <= kPi)) return {};  // psi beyond pi/2 in either form
        const double psi = kCubic && q != 0 ? Newton(u, [this, u](double t) { return ((q * t * t + 1) * t - u) / (3 * q * t * t + 1); }) : u;
        if (!(std::fabs(psi) <= kHalfPi)) return {};
        double s, c;
        lum::SinCos(psi, s, c);
        return WidthRow(RowArcSine(s / beta), c * kK);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }

    double beta, q, c;
};

}  // namespace PseudocylindricFamily

class UrmayevIEquatorial final : public kit::Aspect<UrmayevIEquatorial, PseudocylindricFamily::UrmayevForm<false>> {
public:
    using Aspect::Aspect;
};
class UrmayevIIEquatorial final : public kit::Aspect<UrmayevIIEquatorial, PseudocylindricFamily::UrmayevForm<true>> {
public:
    using Aspect::Aspect;
};
