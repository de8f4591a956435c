#pragma once
// Foucaut's equal-area projection: between the cylindric equal-area projection (weight p = 0) and
// the sinusoidal (p = 1), y is the weighted mean of the latitude and its sine, and x keeps areas:
//   x = lambda cos phi / (q cos phi + p),  y = p phi + q sin phi,  q = 1 - p.
// At a pole of the cylindric case (cos phi = p = 0) x = lambda. The weight passes its own filter
// (FoucautFilter: 0 to 1, else 0.5). Poles are points for p > 0, lines for p = 0. Inverted
// row by row, the latitude by Newton's method (the arc sine for p = 0); no domain test.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct FoucautEqualArea : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<FoucautEqualArea>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr const char* kWeight = "Weight of sinusoidal 0.0 \u2264 \u00DF \u2264 1.0";

    explicit FoucautEqualArea(const kit::Inputs& in) : p(in.parameters.FilteredReal(kWeight)), q(1 - p), south(Ordinate(-kHalfPi)), north(Ordinate(kHalfPi)) {}

    double Width(double phi) const {
        const double c = lum::Cos(phi);
        return c == 0 && p == 0 ? 1 : c / (q * c + p);
    }
    double Abscissa(double phi, double lambda) const { return Width(phi) * lambda; }
    double Ordinate(double phi) const { return p * phi + q * lum::Sin(phi); }
    double Longitude(double x, double phi) const { return LongitudeOf(x, Width(phi)); }
    // The latitude of y: Newton's method on p phi + q sin phi = y, whose slope p + q cos phi is p at
    // least, from y (the root's own value where p = 1); the cylindric case (p = 0) is the arc sine.
    // None beyond the poles' ordinates, as the search.
    IProjection::InverseRow RowAt(double y) const {
        if (!(y >= south && y <= north)) return {};
        if (p == 0) {
            const double phi = RowArcSine(y / q);
            return WidthRow(phi, Width(phi));
        }
        const double phi = Newton(y, [this, y](double v) {
            double s, c;
            lum::SinCos(v, s, c);
            return (p * v + q * s - y) / (p + q * c);
        });
        return WidthRow(std::clamp(phi, -kHalfPi, kHalfPi), Width(std::clamp(phi, -kHalfPi, kHalfPi)));
    }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const {
        return p == 0 ? FlatPoles(projection) : PointedPoles(projection);
    }

    double p, q;
    double south, north;  // the poles' ordinates
};

}  // namespace PseudocylindricFamily

class FoucautEqualAreaEquatorial final : public kit::Aspect<FoucautEqualAreaEquatorial, PseudocylindricFamily::FoucautEqualArea> {
public:
    using Aspect::Aspect;
};
