#pragma once
// Foucaut's equal-area projection: between the cylindric equal-area projection (weight p = 0) and
// the sinusoidal (p = 1), y is the weighted mean of the latitude and its sine, and x keeps areas:
//   x = lambda cos phi / (q cos phi + p),  y = p phi + q sin phi,  q = 1 - p.
// At a pole of the cylindric case (cos phi = p = 0) x = lambda. The weight passes its own filter
// (FoucautFilter: 0 to 1, else 0.5). Poles are points for p > 0, lines for p = 0. Inverted
// numerically (by the exact latitude search); no domain test.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct FoucautEqualArea : Formulas {
    static constexpr auto kHooks = kit::Provides<FoucautEqualArea>(kit::Hook::kInDomain, kit::Hook::kSearch);
    static constexpr const char* kWeight = "Weight of sinusoidal 0.0 \u2264 \u00DF \u2264 1.0";

    explicit FoucautEqualArea(const kit::Inputs& in) : p(in.parameters.FilteredReal(kWeight)), q(1 - p) {}

    double Width(double phi) const {
        const double c = lum::Cos(phi);
        return c == 0 && p == 0 ? 1 : c / (q * c + p);
    }
    double Abscissa(double phi, double lambda) const { return Width(phi) * lambda; }
    double Ordinate(double phi) const { return p * phi + q * lum::Sin(phi); }
    double Longitude(double x, double phi) const { return LongitudeOf(x, Width(phi)); }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const {
        return p == 0 ? FlatPoles(projection) : PointedPoles(projection);
    }

    double p, q;
};

}  // namespace PseudocylindricFamily

class FoucautEqualAreaEquatorial final : public kit::Aspect<FoucautEqualAreaEquatorial, PseudocylindricFamily::FoucautEqualArea> {
public:
    using Aspect::Aspect;
};
