#pragma once
// Kavrayskiy V and VII. Group "Kavrayskiy".
//
// V (equal-area, pointed poles): psi = m phi with cos(35 m degrees) = 0.9, so that the parallels
//   +-35 degrees keep their lengths: x = 0.9 lambda cos phi / cos psi, y = K sin psi,
//   K = 1 / (0.9 m).
// VII (flat poles, elliptical meridians): x = (3 / 2pi) lambda sqrt(pi^2 / 3 - phi^2), y = phi.
// V inverts numerically, VII in closed form (y is the latitude); neither tests its domain.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct KavrayskiyV : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<KavrayskiyV>(kit::Hook::kInDomain, kit::Hook::kInverseRows);

    KavrayskiyV() : m(lum::Acos(0.9).ToScalar() * 180 / 109.95574287564276), k(1 / (m * 0.9)), mInverse(1 / m), kInverse(1 / k) {}

    Vector2 Forward(double phi, double lambda) const {
        double s, c;
        lum::SinCos(m * phi, s, c);
        return {(lum::Cos(phi) * lambda) / (m * c * k), k * s};
    }
    // m phi = asin(y / k) (m pi/2 is short of pi/2, so a y beyond the poles gives a latitude
    // beyond them or none); cos(m phi) is the cosine the arc sine takes.
    IProjection::InverseRow RowAt(double y) const {
        double c;
        const double phi = RowArcSine(y * kInverse, c) * mInverse;
        return WidthRow(phi, lum::Cos(phi) / (m * c * k));
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }

    double m, k;
    double mInverse, kInverse;  // 1 / m and 1 / k, for the inverse's chain
};

struct KavrayskiyVII : Formulas {
    static constexpr auto kHooks = kit::Provides<KavrayskiyVII>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverse);
    static constexpr double kPiSquaredOverThree = 3.289868133696453;

    static double Width(double phi) { return lum::Sqrt(kPiSquaredOverThree - phi * phi) * (1.5 * kOneOverPi); }
    static double Abscissa(double phi, double lambda) { return lum::Sqrt(kPiSquaredOverThree - phi * phi) * (lambda * 1.5 * kOneOverPi); }
    static double Ordinate(double phi) { return phi; }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Width(phi)); }
    // y is the latitude: the inverse in closed form; none above the poles or beyond the side
    // meridians.
    static Spherical Inverse(const Vector2& p) {
        if (!(std::fabs(p.y) <= kHalfPi)) return kit::kNoPoint;
        return OnMap(p.y, Longitude(p.x, p.y), 0);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

}  // namespace PseudocylindricFamily

class KavrayskiyVEquatorial final : public kit::Aspect<KavrayskiyVEquatorial, PseudocylindricFamily::KavrayskiyV> {
public:
    using Aspect::Aspect;
};
class KavrayskiyVIIEquatorial final : public kit::Aspect<KavrayskiyVIIEquatorial, PseudocylindricFamily::KavrayskiyVII> {
public:
    using Aspect::Aspect;
};
