#pragma once
// Wagner I to VI (group "Wagner"), all with flat poles:
//   I   (equal-area) sin psi = (sqrt 3 / 2) sin phi, x = m lambda cos psi, y = r psi,
//       r = 3^(1/4), m = 2 / 3^(3/4); also Kavrayskiy VI;
//   II  psi = asin(0.88022 sin(0.8855 phi)), x = 0.92483 lambda cos psi, y = 1.38725 psi;
//   III x = f lambda cos(2 phi / 3), y = phi, f = cos phi_1 / cos(2 phi_1 / 3) of the standard
//       parallel phi_1;
//   IV  (equal-area) 2 theta + sin 2 theta = ((4 pi + 3 sqrt 3) / 6) sin phi, x = A lambda
//       cos theta, y = 1.56548 sin theta; also Putniṇš P2´ and Hufnagel VI;
//   V   2 theta + sin 2 theta = 3.00896 sin(0.8855 phi), x = 0.90977 lambda cos theta,
//       y = 1.65014 sin theta;
//   VI  x = lambda sqrt(1 - 3 (phi / pi)^2), y = phi.
// IV and V solve theta by the family's Newton iteration from phi / 2. I to IV and VI invert in
// closed form row by row (IV's theta from y, VI's latitude is y), V by the exact latitude search. No domain tests of
// their own.

#include "projections/pseudocylindric/Putnins.h"

namespace PseudocylindricFamily {

struct WagnerI : ByWidth<WagnerI>, WidthRows {
    static constexpr auto kHooks = kit::Provides<WagnerI>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr double kA = 0.8660254037844386;  // sqrt 3 / 2
    static constexpr double kR = 1.3160740129524924;  // 3^(1/4)
    static constexpr double kM = 0.8773826753016618;  // 2 / 3^(3/4)

    static double Width(double phi) {
        const double s = lum::Sin(phi) * kA;
        return lum::Sqrt(1 - s * s) * kM;
    }
    static double Ordinate(double phi) { return kR * lum::Asin(lum::Sin(phi) * kA).ToScalar(); }
    // psi = y / r, sin phi = sin psi / a, and the width m cos psi; none where psi passes pi/2
    // (beyond the poles' pi/3 sin psi / a exceeds 1 until then).
    static IProjection::InverseRow RowAt(double y) {
        const double psi = y * (1 / kR);
        if (!(std::fabs(psi) <= kHalfPi)) return {};
        double s, c;
        lum::SinCos(psi, s, c);
        return WidthRow(RowArcSine(s * (1 / kA)), kM * c);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct WagnerII : ByWidth<WagnerII>, WidthRows {
    static constexpr auto kHooks = kit::Provides<WagnerII>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static double Psi(double phi) { return lum::Asin(0.88022 * lum::Sin(0.8855 * phi)).ToScalar(); }
    static double Width(double phi) { return lum::Cos(Psi(phi)) * 0.92483; }
    static double Ordinate(double phi) { return 1.38725 * Psi(phi); }
    // Abscissa and Ordinate from one arc sine: cos psi as the root of (1 - s)(1 + s), s = sin psi.
    static Vector2 Forward(double phi, double lambda) {
        const double s = 0.88022 * lum::Sin(0.8855 * phi);
        return {lambda * (lum::Sqrt((1 - s) * (1 + s)) * 0.92483), 1.38725 * lum::Asin(s).ToScalar()};
    }
    // psi = y / 1.38725, sin(0.8855 phi) = sin psi / 0.88022 (below 1 at the poles, so a y beyond
    // them gives a latitude beyond them or none, until psi passes pi/2), and the width 0.92483
    // cos psi.
    static IProjection::InverseRow RowAt(double y) {
        const double psi = y * (1 / 1.38725);
        if (!(std::fabs(psi) <= kHalfPi)) return {};
        double s, c;
        lum::SinCos(psi, s, c);
        const double u = s * (1 / 0.88022);
        return WidthRow(RowArcSine(u) * (1 / 0.8855), 0.92483 * c);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct WagnerIII : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<WagnerIII>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr const char* kParallel = "Standard parallel";

    explicit WagnerIII(const kit::Inputs& in) {
        const double phi1 = in.parameters.Latitude(kParallel) * kRadiansPerDegree;
        f = lum::Cos(phi1) / lum::Cos(phi1 * 0.6666666666666666);
    }
    double Width(double phi) const { return lum::Cos(phi * 0.6666666666666666) * f; }
    double Abscissa(double phi, double lambda) const { return lambda * Width(phi); }
    static double Ordinate(double phi) { return phi; }
    double Longitude(double x, double phi) const { return LongitudeOf(x, Width(phi)); }
    IProjection::InverseRow RowAt(double y) const { return StraightRow(y, 1, [this](double phi) { return Width(phi); }); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }

    double f;
};

// The auxiliary angle of Wagner IV and V, 2 theta + sin 2 theta = target, by the family's Newton
// iteration from `start`; `passes`, when given, receives the number of corrections.
inline double WagnerAngle(double target, double start, int* passes = nullptr) {
    return Newton(
        start,
        [target](double theta) {
            double s, c;
            lum::SinCos(theta + theta, s, c);
            return (2 * theta + s - target) / (c + 2 + c);
        },
        passes);
}

struct WagnerIV : Formulas {
    static constexpr auto kHooks = kit::Provides<WagnerIV>(kit::Hook::kInDomain, kit::Hook::kInverseRows);
    static constexpr double kD = 2.960420506177634;   // (3 sqrt 3 + 4 pi) / 6
    static constexpr double kA = 0.8630959205683145;  // 4 / (d 1.56548)
    static constexpr double kB = 1.56548;

    static Vector2 Forward(double phi, double lambda) {
        double s, c;
        // Started from a fit of theta / phi in phi^2 rather than from phi / 2: the same root in
        // fewer passes.
        const double p2 = phi * phi;
        lum::SinCos(WagnerAngle(kD * lum::Sin(phi), phi * (0.7369329171004149 + p2 * (0.03549587291447373 - p2 * 0.023826184626386908))), s,
                    c);
        return {c * (lambda * kA), s * kB};
    }
    // theta from y, sin phi from theta; none beyond the pole lines or the side meridians. cos
    // theta as the root of (1 - u)(1 + u), and theta as the angle of the unit vector (cos theta,
    // u), without a quotient (lum::Atan2Unit); the latitude's arc sine likewise (RowArcSine).
    static IProjection::InverseRow RowAt(double y) {
        const double u = y / kB;
        if (!(std::fabs(u) <= 1)) return {};
        const double c = lum::Sqrt((1 - u) * (1 + u));
        const double sine = (lum::Atan2Unit(u, c).ToScalar() + u * c) * (2 / kD);
        if (!(std::fabs(sine) <= 1 + 1e-12)) return {};
        return {RowArcSine(std::clamp(sine, -1.0, 1.0)), c * kA, 0};
    }
    static double LongitudeInRow(double x, const IProjection::InverseRow& row) { return RowLongitude(x, row); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct WagnerV : ByWidth<WagnerV> {
    static constexpr auto kHooks = kit::Provides<WagnerV>(kit::Hook::kInDomain, kit::Hook::kSearch);
    static double Angle(double phi) { return WagnerAngle(3.00896 * lum::Sin(0.8855 * phi), phi * 0.5); }
    static Vector2 Forward(double phi, double lambda) {
        double s, c;
        lum::SinCos(Angle(phi), s, c);
        return {c * (lambda * 0.90977), s * 1.65014};
    }
    static double Width(double phi) { return lum::Cos(Angle(phi)) * 0.90977; }
    static double Ordinate(double phi) { return lum::Sin(Angle(phi)) * 1.65014; }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct WagnerVI : ByWidth<WagnerVI>, WidthRows {
    static constexpr auto kHooks = kit::Provides<WagnerVI>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static double Width(double phi) { return lum::Sqrt(1 - phi * phi * 3 * kOneOverPiSquared); }
    static double Ordinate(double phi) { return phi; }
    static IProjection::InverseRow RowAt(double y) { return StraightRow(y, 1, Width); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

}  // namespace PseudocylindricFamily

class WagnerIEquatorial final : public kit::Aspect<WagnerIEquatorial, PseudocylindricFamily::WagnerI> {
public:
    using Aspect::Aspect;
};
class WagnerIIEquatorial final : public kit::Aspect<WagnerIIEquatorial, PseudocylindricFamily::WagnerII> {
public:
    using Aspect::Aspect;
};
class WagnerIIIEquatorial final : public kit::Aspect<WagnerIIIEquatorial, PseudocylindricFamily::WagnerIII> {
public:
    using Aspect::Aspect;
};
class WagnerIVEquatorial final : public kit::Aspect<WagnerIVEquatorial, PseudocylindricFamily::WagnerIV> {
public:
    using Aspect::Aspect;
};
class WagnerVEquatorial final : public kit::Aspect<WagnerVEquatorial, PseudocylindricFamily::WagnerV> {
public:
    using Aspect::Aspect;
};
class WagnerVIEquatorial final : public kit::Aspect<WagnerVIEquatorial, PseudocylindricFamily::WagnerVI> {
public:
    using Aspect::Aspect;
};
