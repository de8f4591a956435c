#pragma once
// Winkel I and II (group "Winkel", flat poles): the mean of two x-scales at y = phi, the
// equidistant cylindric's at the standard parallel phi_1 (cos phi_1) and
//   I   the sinusoidal's, cos phi;
//   II  the elliptical sqrt(1 - (2 phi / pi)^2), its radicand clamped into [0, 1].
// Both invert in closed form row by row (y is the latitude); no domain tests of their own.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

template <bool kElliptical>
struct WinkelForm : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<WinkelForm>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr const char* kParallel = "Standard parallel";

    explicit WinkelForm(const kit::Inputs& in) : c1(lum::Cos(in.parameters.Latitude(kParallel) * kRadiansPerDegree)) {}

    double Width(double phi) const {
        if constexpr (kElliptical) {
            const double r = std::clamp(1 - 0.10132118364233778 * 4 * phi * phi, 0.0, 1.0);
            return 0.5 * (lum::Sqrt(r) + c1);
        } else {
            return 0.5 * (lum::Cos(phi) + c1);
        }
    }
    double Abscissa(double phi, double lambda) const { return lambda * Width(phi); }
    static double Ordinate(double phi) { return phi; }
    double Longitude(double x, double phi) const { return LongitudeOf(x, Width(phi)); }
    IProjection::InverseRow RowAt(double y) const { return StraightRow(y, 1, [this](double phi) { return Width(phi); }); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }

    double c1;
};

}  // namespace PseudocylindricFamily

class WinkelIEquatorial final : public kit::Aspect<WinkelIEquatorial, PseudocylindricFamily::WinkelForm<false>> {
public:
    using Aspect::Aspect;
};
class WinkelIIEquatorial final : public kit::Aspect<WinkelIIEquatorial, PseudocylindricFamily::WinkelForm<true>> {
public:
    using Aspect::Aspect;
};
