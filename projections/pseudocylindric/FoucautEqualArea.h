#pragma once
// Foucaut's equal-area projection: between the cylindric equal-area projection (weight p = 0) and
// the sinusoidal (p = 1), y is the weighted mean of the latitude and its sine, and x keeps areas:
//   x = lambda cos phi / (q cos phi + p),  y = p phi + q sin phi,  q = 1 - p.
// At a pole of the cylindric case (cos phi = p = 0) x = lambda. The weight passes its own filter
// (FoucautFilter: 0 to 1, else 0.5). Poles are points for p > 0, lines for p = 0. Inverted
// row by row, the latitude by Newton's method from a table of roots the map makes (the arc sine
// for p = 0); no domain test.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

#include <array>

namespace PseudocylindricFamily {

struct FoucautEqualArea : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<FoucautEqualArea>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr const char* kWeight = "Weight of sinusoidal 0.0 \u2264 \u00DF \u2264 1.0";

    explicit FoucautEqualArea(const kit::Inputs& in) : p(in.parameters.FilteredReal(kWeight)), q(1 - p), south(Ordinate(-kHalfPi)), north(Ordinate(kHalfPi)) {
        if (p == 0) return;
        for (int k = 0; k <= kStartCells; ++k) {
            const double y = north * k / kStartCells;
            const double phi = k == kStartCells ? kHalfPi : Latitude(y, y + q * (y * y * y) * (1.0 / 6), nullptr);
            startLatitudes[k] = phi;
            startSlopes[k] = (north / kStartCells) / (p + q * lum::Cos(phi));
        }
    }

    double Width(double phi) const {
        const double c = lum::Cos(phi);
        return c == 0 && p == 0 ? 1 : c / (q * c + p);
    }
    double Abscissa(double phi, double lambda) const { return Width(phi) * lambda; }
    double Ordinate(double phi) const { return p * phi + q * lum::Sin(phi); }
    double Longitude(double x, double phi) const { return LongitudeOf(x, Width(phi)); }
    // The latitude of y: Newton's method on p phi + q sin phi = y, whose slope p + q cos phi is p at
    // least, from the cubic Hermite interpolant of the roots and their slopes at 128 ordinates
    // between the equator and the pole, which the map takes once (made from y + q y^3 / 6, the
    // root of the cubic that y is to third order, since p + q = 1): within some 1e-9 of the root
    // for the weight 1/2, so that one step serves where three from y + q y^3 / 6 did (nearer 0
    // the slope at the pole is smaller and the steps go on as they must); the cylindric case
    // (p = 0) is the arc sine. None beyond the poles' ordinates, as the search.
    IProjection::InverseRow RowAt(double y) const {
        if (!(y >= south && y <= north)) return {};
        if (p == 0) {
            const double phi = RowArcSine(y / q);
            return WidthRow(phi, Width(phi));
        }
        const double a = std::fabs(y) * (kStartCells / north);
        const int k = std::min(static_cast<int>(a), kStartCells - 1);
        const double t = a - k, u = 1 - t;
        // Hermite's basis in t: the nodes' values and their slopes (per cell) weighted.
        const double start = (startLatitudes[k] * (1 + 2 * t) + startSlopes[k] * t) * (u * u) +
                             (startLatitudes[k + 1] * (3 - 2 * t) - startSlopes[k + 1] * u) * (t * t);
        double cosine;
        const double phi = std::clamp(Latitude(y, std::copysign(start, y), &cosine), -kHalfPi, kHalfPi);
        return WidthRow(phi, std::fabs(phi) == kHalfPi ? 0 : cosine / (q * cosine + p));
    }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const {
        return p == 0 ? FlatPoles(projection) : PointedPoles(projection);
    }

    // Newton's method on p phi + q sin phi = y from `start`, to the family's tolerance. Once a step
    // is below it the next is, to third order in it, the curvature's -q sin phi step^2 / 2 over
    // the slope: that closes the iteration without a further sine, and the cosine is carried
    // along the step to first order (into `cosine` where given).
    double Latitude(double y, double start, double* cosine) const {
        // The bar is floored as kit::NewtonRoot's, for roots next to 0.
        constexpr double kFloor = kNewtonTolerance * std::numeric_limits<double>::min();
        double v = std::clamp(start, -kHalfPi, kHalfPi), c1 = 0;
        for (int pass = 0; pass < 100; ++pass) {
            double s, c;
            lum::SinCos(v, s, c);
            const double slope = p + q * c;
            const double step = (p * v + q * s - y) / slope;
            v -= step;
            c1 = c + s * step;
            if (!(std::fabs(step) > std::fmax(kNewtonTolerance * std::fabs(v), kFloor))) {
                v += q * s * (step * step) / (slope + slope);
                break;
            }
        }
        if (cosine) *cosine = c1;
        return v;
    }

    static constexpr int kStartCells = 128;
    double p, q;
    double south, north;  // the poles' ordinates
    // The roots at y = north k / kStartCells and their slopes d phi / dy times the cell's height.
    std::array<double, kStartCells + 1> startLatitudes{}, startSlopes{};
};

}  // namespace PseudocylindricFamily

class FoucautEqualAreaEquatorial final : public kit::Aspect<FoucautEqualAreaEquatorial, PseudocylindricFamily::FoucautEqualArea> {
public:
    using Aspect::Aspect;
};
