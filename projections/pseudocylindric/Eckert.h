#pragma once
// The Eckert projections I to VI and III+IV, the mean of III and IV. Group "Eckert".
//
// I   (no property): x = C lambda (1 - |phi| / pi), y = C phi, C = sqrt(8 / 3 pi). Straight
//     meridians broken at the equator (the six-edge outline).
// II  (equal-area): r = sqrt(4 - 3 sin|phi|), x = r lambda / sqrt(6 pi), y = sign(phi) (2 - r)
//     sqrt(2 pi / 3); also broken at the equator.
// III (no property): x = lambda A (1 + sqrt(1 - (2 phi / pi)^2)), y = 2 A phi, A = 2 / sqrt(pi (4 +
//     pi)), elliptical meridians.
// IV  (equal-area): theta + sin theta cos theta + 2 sin theta = (2 + pi/2) sin phi,
//     x = A lambda (1 + cos theta), y = B sin theta, B = 2 sqrt(pi / (4 + pi)). Within 4 sqrt(2^-53)
//     of a pole theta is the pole itself.
// V   (no property): x = lambda (1 + cos phi) / sqrt(2 + pi), y = 2 phi / sqrt(2 + pi).
// VI  (equal-area): theta + sin theta = (1 + pi/2) sin phi, x = lambda (1 + cos theta) /
//     sqrt(2 + pi), y = 2 theta / sqrt(2 + pi).
// III+IV: the mean of the III and IV images.
// I to VI invert in closed form row by row (III's latitude is y / 2A, the root of the search); none
// tests its domain. The poles are lines.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

// The outline of Eckert I and II: the flat-pole outline with its side meridians split at the
// equator, where they have corners.
IProjection::Boundary EckertCornerOutline(const ForwardTransformation& projection);

// The auxiliary angle of Eckert IV, theta + sin theta cos theta + 2 sin theta = k sin phi, with
// its sine and cosine. Newton's method with the family's stop rule, started from a fit of
// theta / phi in phi^2 within 8.5e-10 of the root (relative, under the tolerance), so that two
// passes always serve: the second's step is below 2^-52 theta, and the sine and cosine of the
// root follow from the second pass's own by the first-order turn through that step. Within
// kEckertIVPoleReach of a pole the equation is flat in theta, and k sin phi has lost the digits
// that say how far the pole is, which leaves cos theta (the width of the parallel) wrong by as
// much as itself: there it is solved in the distances from the pole (EckertIVPoleDistance).
struct EckertIVRoot {
    double theta, sine, cosine;
};
inline constexpr double kEckertIVK = 3.5707963267948966;  // 2 + pi/2
inline constexpr double kEckertIVPoleReach = 0.05;
// The left side's distance from its value at the pole, as a function of d = pi/2 - |theta|:
// (2d - sin 2d) / 2 + 4 sin^2(d/2), each term without cancellation.
inline double EckertIVPoleGap(double d) {
    const double h = lum::Sin(d * 0.5);
    return UMinusSinU(d + d) * 0.5 + 4 * (h * h);
}
// d = pi/2 - |theta| for a gap r = k (1 - sin|phi|) of the right side from its pole's value:
// Newton on EckertIVPoleGap(d) = r (slope 2 sin d (1 + sin d)) from d = sqrt(r), until a step
// no longer shrinks. d is about 1.336 (pi/2 - |phi|).
inline double EckertIVPoleDistance(double r) {
    double d = lum::Sqrt(r);
    for (double previous = std::numeric_limits<double>::infinity(); d != 0;) {
        const double s = lum::Sin(d);
        const double step = (EckertIVPoleGap(d) - r) / (2 * s * (1 + s));
        if (!(std::fabs(step) < previous)) break;
        d -= step;
        previous = std::fabs(step);
    }
    return d;
}
inline EckertIVRoot EckertIVAngleOf(double phi) {
    constexpr double k = kEckertIVK;
    const double fromPole = kHalfPi - std::fabs(phi);
    if (fromPole < kEckertIVPoleReach) {
        // 1 - sin|phi| = 2 sin^2((pi/2 - |phi|) / 2).
        const double h = lum::Sin(fromPole * 0.5);
        const double d = EckertIVPoleDistance(2 * k * (h * h));
        double s, c;
        lum::SinCos(d, s, c);
        return {std::copysign(kHalfPi - d, phi), std::copysign(c, phi), s};
    }
    const double target = k * lum::Sin(phi);
    // The fit, a polynomial of degree 10 in u = phi^2 (Chebyshev fit over [0, (pi/2)^2]), by
    // Estrin's scheme: its chain of dependent operations is half Horner's.
    const double u = phi * phi, u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
    const double q0 = (0.89269908209047805 + 0.029067356020150757 * u) + (0.0035532032836353177 + 0.00052594908121161433 * u) * u2;
    const double q1 = (0.00010014880881753214 - 5.8475557118181525e-6 * u) + (2.6750302925416927e-5 - 1.5851765746454609e-5 * u) * u2;
    const double q2 = (7.0545194831006871e-6 - 1.6467464740223246e-6 * u) + 1.8535393928371032e-7 * u2;
    double s = 0, c = 1, step = 0;
    const double theta = Newton(phi * ((q0 + q1 * u4) + q2 * u8), [target, &s, &c, &step](double t) {
        lum::SinCos(t, s, c);
        step = (c * s + t + s + s - target) / (2 * c * (c + 1));
        return step;
    });
    return {theta, s - c * step, c + s * step};
}

inline constexpr double kEckertA = 0.42223820031577125;  // 2 / sqrt(pi (4 + pi))
inline constexpr double kEckertB = 1.3265004281770023;   // 2 sqrt(pi / (4 + pi))

struct EckertI : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<EckertI>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr double kC = 0.9213177319235613;  // sqrt(8 / 3 pi)

    static double Width(double phi) { return kC * (1 - std::fabs(phi) / kPi); }
    static double Abscissa(double phi, double lambda) { return (lambda * kC) * (1 - std::fabs(phi) / kPi); }
    static double Ordinate(double phi) { return phi * kC; }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Width(phi)); }
    static IProjection::InverseRow RowAt(double y) { return StraightRow(y, kC, Width); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return EckertCornerOutline(p); }
};

struct EckertII : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<EckertII>(kit::Hook::kInDomain, kit::Hook::kInverseRows);
    static constexpr double kA = 0.4606588659617807;  // 2 / sqrt(6 pi)
    static constexpr double kB = 1.4472025091165353;  // sqrt(2 pi / 3)

    static Vector2 Forward(double phi, double lambda) {
        const double r = lum::Sqrt(4 - 3 * lum::Sin(std::fabs(phi)));
        return {r * (lambda * kA), (2 - r) * ((phi < 0 ? -1.0 : 1.0) * kB)};
    }
    // r = 2 - |y| / B and sin|phi| = (4 - r^2) / 3, taken as (2 - r)(2 + r) / 3; none where
    // 2 - r passes 2 (beyond the poles' 1 the sine exceeds 1 until then, and falls after).
    static IProjection::InverseRow RowAt(double y) {
        const double d = std::fabs(y) * (1 / kB), r = 2 - d;
        if (!(d <= 2)) return {};
        return WidthRow(std::copysign(RowArcSine(d * (2 + r) * (1.0 / 3)), y), r * kA);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return EckertCornerOutline(p); }
};

struct EckertIII : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<EckertIII>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);

    static double Width(double phi) {
        const double u = phi * lum::kTwoOverPi;
        const double t = std::clamp(u * u, 0.0, 1.0);
        return kEckertA * (1 + lum::Sqrt(1 - t));
    }
    static double Abscissa(double phi, double lambda) { return lambda * Width(phi); }
    static double Ordinate(double phi) { return (kEckertA + kEckertA) * phi; }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Width(phi)); }
    // y is 2A times the latitude: the search's root without the search.
    static IProjection::InverseRow RowAt(double y) { return StraightRow(y, kEckertA + kEckertA, Width); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct EckertIV : Formulas {
    static constexpr auto kHooks = kit::Provides<EckertIV>(kit::Hook::kInDomain, kit::Hook::kInverseRows);
    static constexpr double kR = 0.7538633073600217;  // 1 / B
    static constexpr double kK = 0.2800495767557787;  // 1 / (2 + pi/2)

    static Vector2 Forward(double phi, double lambda) {
        const EckertIVRoot r = EckertIVAngleOf(phi);
        return {(r.cosine + 1) * (lambda * kEckertA), r.sine * kEckertB};
    }
    // Off the map (beyond the pole lines, or the side meridians by more than rounding): no point.
    static IProjection::InverseRow RowAt(double y) {
        const double s = kR * y;
        if (!(std::fabs(s) <= 1)) return {};
        if (1 - std::fabs(s) < 1e-3) {
            // Next to a pole by the distances from it, as the forward: d = pi/2 - |theta| from
            // 1 - |sin theta| = 2 sin^2(d/2), then 1 - sin|phi| = EckertIVPoleGap(d) / k. Within
            // 4 units of 2^-53 of the pole line (the rounding of its own image, scaled to an
            // ellipsoid's sphere and back) the pole itself: y resolves no latitude there, and the
            // pole's image comes back to the pole.
            if (1 - std::fabs(s) <= 4 * lum::kUnitRoundoff) return {std::copysign(kHalfPi, s), kEckertA, 0};
            const double d = 2 * lum::Asin(lum::Sqrt((1 - std::fabs(s)) * 0.5)).ToScalar();
            const double gap = EckertIVPoleGap(d) * (1 / kEckertIVK);
            const double phi = kHalfPi - 2 * lum::Asin(lum::Sqrt(gap * 0.5)).ToScalar();
            return {std::copysign(phi, s), (lum::Sin(d) + 1) * kEckertA, 0};
        }
        // cos theta as a root, not as a cosine after the arc sine, and the arc sine as the angle
        // of the unit vector (c, s), without a quotient (lum::Atan2Unit); the latitude's arc sine
        // likewise (RowArcSine).
        const double c = lum::Sqrt(1 - s * s);
        const double theta = lum::Atan2Unit(s, c).ToScalar();
        return {RowArcSine((c * s + theta + (s + s)) * kK), (c + 1) * kEckertA, 0};
    }
    static double LongitudeInRow(double x, const IProjection::InverseRow& row) {
        return OnMapLongitude(row.latitude, x / row.width, 0);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct EckertV : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<EckertV>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr double kA = 0.4410127717245515;  // 1 / sqrt(2 + pi)

    static double Width(double phi) { return (lum::Cos(phi) + 1) * kA; }
    static double Abscissa(double phi, double lambda) { return (lum::Cos(phi) + 1) * (lambda * kA); }
    static double Ordinate(double phi) { return (kA + kA) * phi; }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Width(phi)); }
    static IProjection::InverseRow RowAt(double y) { return StraightRow(y, kA + kA, Width); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct EckertVI : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<EckertVI>(kit::Hook::kInDomain, kit::Hook::kInverseRows);
    static constexpr double kA = 0.4410127717245515;  // 1 / sqrt(2 + pi)
    static constexpr double kK = 2.5707963267948966;  // 1 + pi/2

    // theta and cos theta by Newton's method with the family's stop rule, started from a fit of
    // theta / phi in phi^2 within 5.2e-10 of the root (relative, under the tolerance; degree 12,
    // Chebyshev over [0, (pi/2)^2], by Estrin's scheme) rather than from phi, so that two passes
    // always serve: the second's step is below 2^-52 theta, and the cosine of the root follows
    // from the second pass's own by the first-order turn through that step.
    static Vector2 Forward(double phi, double lambda) {
        const double target = kK * lum::Sin(phi);
        const double u = phi * phi, u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
        const double q0 = (1.2853981627594486 - 0.03724984584174722 * u) + (-0.0192979429906104 - 0.005067231150525658 * u) * u2;
        const double q1 = (-0.0008819850519674475 + 0.0002669145247586476 * u) + (-0.00035899752249466093 + 0.0005209340561226959 * u) * u2;
        const double q2 = (-0.0003812684190884536 + 0.00019800048965958354 * u) + (-6.422584653152626e-05 + 1.1079537788932632e-05 * u) * u2;
        const double q3 = -7.755814948247734e-07;
        double s = 0, c = 1, step = 0;
        const double theta = Newton(phi * ((q0 + q1 * u4) + (q2 + q3 * u4) * u8), [target, &s, &c, &step](double t) {
            lum::SinCos(t, s, c);
            step = (s + t - target) / (c + 1);
            return step;
        });
        return {(c + s * step + 1) * (lambda * kA), theta * (kA + kA)};
    }
    // theta = y / 2A, sin phi = (theta + sin theta) / (1 + pi/2).
    static IProjection::InverseRow RowAt(double y) {
        const double theta = y * (0.5 / kA);
        double s, c;
        lum::SinCos(theta, s, c);
        return WidthRow(RowArcSine((theta + s) * (1 / kK)), (c + 1) * kA);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct EckertIIIpIV : Formulas {
    static constexpr auto kHooks = kit::Provides<EckertIIIpIV>(kit::Hook::kInDomain, kit::Hook::kSearch);

    // y reads the latitude alone and x is the longitude times a width: the latitude search
    // inverts it, to the digits its forward keeps next to the poles too.
    static double Ordinate(double phi) { return 0.5 * (phi * (kEckertA * 2) + EckertIVAngleOf(phi).sine * kEckertB); }
    static double Longitude(double x, double phi) {
        const double g = (phi + phi) * kOneOverPi;
        return LongitudeOf(x, 0.5 * ((lum::Sqrt(1 - g * g) + 1) * kEckertA + (EckertIVAngleOf(phi).cosine + 1) * kEckertA));
    }

    static Vector2 Forward(double phi, double lambda) {
        const EckertIVRoot r = EckertIVAngleOf(phi);
        const double g = (phi + phi) * kOneOverPi;
        return {0.5 * ((lum::Sqrt(1 - g * g) + 1) * (lambda * kEckertA) + (r.cosine + 1) * (lambda * kEckertA)),
                0.5 * (phi * (kEckertA * 2) + r.sine * kEckertB)};
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

}  // namespace PseudocylindricFamily

class EckertIEquatorial final : public kit::Aspect<EckertIEquatorial, PseudocylindricFamily::EckertI> {
public:
    using Aspect::Aspect;
};
class EckertIIEquatorial final : public kit::Aspect<EckertIIEquatorial, PseudocylindricFamily::EckertII> {
public:
    using Aspect::Aspect;
};
class EckertIIIEquatorial final : public kit::Aspect<EckertIIIEquatorial, PseudocylindricFamily::EckertIII> {
public:
    using Aspect::Aspect;
};
class EckertIVEquatorial final : public kit::Aspect<EckertIVEquatorial, PseudocylindricFamily::EckertIV> {
public:
    using Aspect::Aspect;
};
class EckertVEquatorial final : public kit::Aspect<EckertVEquatorial, PseudocylindricFamily::EckertV> {
public:
    using Aspect::Aspect;
};
class EckertVIEquatorial final : public kit::Aspect<EckertVIEquatorial, PseudocylindricFamily::EckertVI> {
public:
    using Aspect::Aspect;
};
class EckertIIIpIVEquatorial final : public kit::Aspect<EckertIIIpIVEquatorial, PseudocylindricFamily::EckertIIIpIV> {
public:
    using Aspect::Aspect;
};
