#pragma once
// The Putniņš series (group "Putniṇš"), k = 1 / pi^2:
//   P1  x = 1.8949 lambda (sqrt(1 - 3 k phi^2) - 1/2), y = 0.94745 phi (pointed poles);
//   P1´ x = 0.94745 lambda sqrt(1 - 3 k phi^2), y = 0.94745 phi (flat poles);
//   P2  theta + sin theta (cos theta - 1) = ((4 pi - 3 sqrt 3) / 12) sin phi by one Newton step
//       from a fit (next to the poles in pi/3 - |theta|), x = 1.8949 lambda (cos theta - 1/2),
//       y = 1.71848 sin theta (equal-area);
//   P3  x = s lambda (1 - 4 k phi^2), y = s phi, s = sqrt(3 / pi) (pointed poles);
//   P3´ x = s lambda (1 - 2 k phi^2), y = s phi (flat poles);
//   P4´ sin theta = (5 sqrt 2 / 8) sin phi, x = 2 sqrt(0.6 / pi) lambda cos theta / cos(theta / 3),
//       y = 2 sqrt(1.2 pi) sin(theta / 3) (equal-area, flat poles);
//   P5  x = 1.01346 lambda (2 - sqrt(1 + 12 k phi^2)), y = 1.01346 phi (pointed poles);
//   P5´ x = 1.01346 lambda (1.5 - 0.5 sqrt(1 + 12 k phi^2)), y = 1.01346 phi (flat poles);
//   P6  (4 - h) p - asinh p = 2.14714 sin|phi|, h = sqrt(p^2 + 1), x = 1.01346 lambda (2 - h),
//       y = 0.9191005 p sign(phi) (equal-area, pointed poles);
//   P6´ (6 - h) p - asinh p = 5.61125 sin|phi|, x = 0.44329 lambda (3 - h), y = 0.804049 p
//       sign(phi) (equal-area, flat poles).
// P6 and P6´ find p with the root finder on [0, sqrt 3] (so their forwards can end with the
// thread's cancel_exception) and test their domain; within 0.074 degrees of its poles P6´'s
// equation has no root below sqrt 3 and those points land on the pole line. P2, P4´, P6 and P6´
// invert in closed form (their y gives the auxiliary value, which gives sin phi), P1, P3, P3´, P5
// and P5´ row by row (y is a multiple of the latitude), P1´ by the exact latitude search.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

inline constexpr double kOneOverPiSquared = 0.10132118364233778;

// A map whose x is lambda times Width(phi) and whose y is Ordinate(phi): the search's halves.
template <class Self>
struct ByWidth : Formulas {
    static double Abscissa(double phi, double lambda) { return lambda * Self::Width(phi); }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Self::Width(phi)); }
};

struct PutninsP1 : ByWidth<PutninsP1>, WidthRows {
    static constexpr auto kHooks = kit::Provides<PutninsP1>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static double Width(double phi) { return (lum::Sqrt(1 - 3 * phi * phi * kOneOverPiSquared) - 0.5) * 1.8949; }
    static double Ordinate(double phi) { return 0.94745 * phi; }
    // y is a multiple of the latitude: the search's root without the search.
    static IProjection::InverseRow RowAt(double y) { return StraightRow(y, 0.94745, Width); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct PutninsP1P : ByWidth<PutninsP1P> {
    static constexpr auto kHooks = kit::Provides<PutninsP1P>(kit::Hook::kInDomain, kit::Hook::kSearch);
    static double Width(double phi) { return lum::Sqrt(1 - 3 * phi * phi * kOneOverPiSquared) * 0.94745; }
    static double Ordinate(double phi) { return 0.94745 * phi; }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

inline constexpr double kPutninsP3S = 0.9772050238058398;  // sqrt(3 / pi)

struct PutninsP3 : ByWidth<PutninsP3>, WidthRows {
    static constexpr auto kHooks = kit::Provides<PutninsP3>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static double Width(double phi) { return kPutninsP3S * (1 - 4 * phi * phi * kOneOverPiSquared); }
    static double Ordinate(double phi) { return kPutninsP3S * phi; }
    static IProjection::InverseRow RowAt(double y) { return StraightRow(y, kPutninsP3S, Width); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct PutninsP3P : ByWidth<PutninsP3P>, WidthRows {
    static constexpr auto kHooks = kit::Provides<PutninsP3P>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static double Width(double phi) { return kPutninsP3S * (1 - 2 * phi * phi * kOneOverPiSquared); }
    static double Ordinate(double phi) { return kPutninsP3S * phi; }
    static IProjection::InverseRow RowAt(double y) { return StraightRow(y, kPutninsP3S, Width); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

inline constexpr double kPutninsP5S = 1.01346;
inline constexpr double kPutninsP5K = 1.2158542037080533;  // 12 / pi^2

struct PutninsP5 : ByWidth<PutninsP5>, WidthRows {
    static constexpr auto kHooks = kit::Provides<PutninsP5>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static double Width(double phi) { return (2 - lum::Sqrt(1 + kPutninsP5K * phi * phi)) * kPutninsP5S; }
    static double Ordinate(double phi) { return kPutninsP5S * phi; }
    static IProjection::InverseRow RowAt(double y) { return StraightRow(y, kPutninsP5S, Width); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct PutninsP5P : ByWidth<PutninsP5P>, WidthRows {
    static constexpr auto kHooks = kit::Provides<PutninsP5P>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static double Width(double phi) { return (1.5 - 0.5 * lum::Sqrt(1 + kPutninsP5K * phi * phi)) * kPutninsP5S; }
    static double Ordinate(double phi) { return kPutninsP5S * phi; }
    static IProjection::InverseRow RowAt(double y) { return StraightRow(y, kPutninsP5S, Width); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct PutninsP2 : Formulas {
    static constexpr auto kHooks = kit::Provides<PutninsP2>(kit::Hook::kInDomain, kit::Hook::kInverseRows);
    static constexpr double kC = 1.2283696986087567;  // (4 pi - 3 sqrt 3) / 6
    static constexpr double kRoot3 = 1.7320508075688772;

    // The pole lines' theta = pi/3 is a double root of the equation (its slope cos theta (2 cos theta
    // - 1) vanishes there), where its two sides agree to d^2 at the distance d from the pole: within
    // kPoleSide of a pole theta is found as t = pi/3 - |theta| from the difference of the two sides
    // from their values at the pole, g(t) = f(pi/3) - f(pi/3 - t) = C sin^2(d/2), with
    // f(theta) = theta + sin theta (cos theta - 1) and f(pi/3) = C/2; g is a sum of positive terms,
    // sqrt 3 sin^2(t/2) cos t + (2t - sin 2t)/4 + (t - sin t)/2, so that t, the width
    // cos theta - 1/2 = 2 sin(pi/3 - t/2) sin(t/2) and back the distance d keep their digits next to
    // the pole (they kept some 1e-8 rad).
    static constexpr double kPoleSide = 1.0;
    static constexpr double kThird = lum::kPi / 3;
    static double PoleSide(double t) {
        const double h = lum::Sin(t * 0.5);
        return kRoot3 * h * h * lum::Cos(t) + UMinusSinU(2 * t) * 0.25 + UMinusSinU(t) * 0.5;
    }
    // cos theta - 1/2 at theta = pi/3 - t.
    static double HalfWidth(double t) { return 2 * lum::Sin(kThird - t * 0.5) * lum::Sin(t * 0.5); }

    // Both sides solve by one Newton step from a fit of the root (make_newton_starts.py in the
    // tests' data): theta / phi in phi^2 within 6.4e-13 up to |phi| = 1, t / d in d within 8.7e-11
    // from there to the pole, so that the step leaves the root within some 1e-20 and the sine and
    // cosine of the start, carried along the step to first order, are those of the root: one sine
    // and cosine besides the latitude's.
    static Vector2 Forward(double phi, double lambda) {
        if (std::fabs(phi) > kPoleSide) {
            const double d = kHalfPi - std::fabs(phi);
            const double half = lum::Sin(d * 0.5), target = kC * half * half;
            const double t = d * (0.8421398791215179 + d * (-0.3412137524625145 + d * (0.4847301326817965 + d * (-0.8018242970847439 +
                             d * (1.4783728916902592 + d * (-2.8781788736143787 + d * (5.598032182822426 + d * (-10.092630132214165 +
                             d * (15.46304424742115 + d * (-18.4303633815659 + d * (15.53804835954033 + d * (-8.101452338807572 +
                             d * 1.945065635227146))))))))))));
            double s, c;
            lum::SinCos(t, s, c);
            // 1 - cos t as s^2 / (1 + c), which keeps its digits where t is small; t < 0.45 here,
            // so t - sin t is the series' and 2t - sin 2t the series' below 0.5.
            const double vers = s * s / (1 + c);
            const double twice = 2 * t < 0.5 ? UMinusSinU(2 * t) : 2 * t - 2 * s * c;
            const double g = kRoot3 * 0.5 * vers * c + twice * 0.25 + UMinusSinU(t) * 0.5;
            const double rise = kRoot3 * s - vers;                // 2 cos theta - 1
            // (At the pole itself t = 0 is the root, where the slope vanishes.)
            const double step = d == 0 ? 0 : (g - target) / ((0.5 * c + kRoot3 * 0.5 * s) * rise);
            const double s1 = s - c * step, c1 = c + s * step;
            return {lambda * 1.8949 * 0.5 * (kRoot3 * s1 - s1 * s1 / (1 + c1)), std::copysign((kRoot3 * 0.5 * c1 - 0.5 * s1) * 1.71848, phi)};
        }
        const double target = lum::Sin(phi) * (kC * 0.5);
        const double w = phi * phi;
        const double theta = phi * (0.6141848493048648 + w * (0.013478193016172185 + w * (0.0018200373062451562 + w * (0.0002887241284767221 +
                             w * (5.169301129958516e-05 + w * (9.663983580733752e-06 + w * (2.5025856490887215e-06 + w * (-6.946074487230249e-10 +
                             w * 2.81718025720624e-07))))))));
        double s, c;
        lum::SinCos(theta, s, c);
        // theta + sin theta (cos theta - 1), its slope cos theta (2 cos theta - 1).
        const double step = (theta - s * (s * s / (1 + c)) - target) / (c * (2 * c - 1));
        const double s1 = s - c * step, c1 = c + s * step;
        return {lambda * 1.8949 * (c1 - 0.5), s1 * 1.71848};
    }
    // theta from y, sin phi from theta (next to a pole the distance from it, from t); none beyond
    // the pole lines or the side meridians.
    static IProjection::InverseRow RowAt(double y) {
        const double u = y / 1.71848;
        if (!(std::fabs(u) <= 1)) return {};
        // Beyond the pole lines' theta = pi/3 the equation's left side falls again: off the map.
        // sin theta is u and cos theta its root of (1 - u)(1 + u), theta their angle: no sine or
        // cosine again.
        const double c = lum::Sqrt((1 - u) * (1 + u));
        double theta = lum::Atan2Unit(u, c).ToScalar();
        if (!(std::fabs(theta) <= lum::kPi / 3 * (1 + 1e-12))) return {};
        theta = std::clamp(theta, -lum::kPi / 3, lum::kPi / 3);
        if (std::fabs(theta) > kPoleSide) {
            const double t = kThird - std::fabs(theta);
            const double d = 2 * lum::Asin(std::fmin(1.0, lum::Sqrt(PoleSide(t) / kC))).ToScalar();
            // The width goes as t, which theta, taken back from a rounded y through an arc sine
            // whose slope is 2 here, knows only to some units of 2^-53 of pi/3: a point the forward
            // put just inside a side meridian may come out beyond it by that much relative to t.
            return {std::copysign(kHalfPi - d, theta), 1.8949 * HalfWidth(t), 8 * lum::kUnitRoundoff / t};
        }
        double sine = (theta + u * (c - 1)) * (2 / kC);
        if (!(std::fabs(sine) <= 1 + 1e-8)) return {};
        sine = std::clamp(sine, -1.0, 1.0);
        // The width cos theta - 1/2 cancels towards the pole side: the roundings of cos theta here
        // and in the forward, some units of 2^-53 of it, are c / (c - 1/2) times as large in the
        // width, by which a point on a side meridian comes out beyond it.
        return {RowArcSine(sine), 1.8949 * (c - 0.5), 8 * lum::kUnitRoundoff * c / (c - 0.5)};
    }
    static double LongitudeInRow(double x, const IProjection::InverseRow& row) { return RowLongitude(x, row); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct PutninsP4P : Formulas {
    static constexpr auto kHooks = kit::Provides<PutninsP4P>(kit::Hook::kInDomain, kit::Hook::kInverseRows);
    static constexpr double kC = 0.8838834764831844;   // 5 sqrt 2 / 8
    static constexpr double kX = 0.8740387444736633;   // 2 sqrt(0.6 / pi)
    static constexpr double kY = 3.8832518251113983;   // 2 sqrt(1.2 pi)

    // u = sin(theta / 3) is the root in [-sqrt 2 / 4, sqrt 2 / 4] of the triple angle's cubic
    // 4 u^3 - 3 u + sin theta = 0, whose slope there stays below -1.5: two Newton steps from a fit
    // of u / phi in phi^2 (degree 5, Chebyshev over [0, (pi/2)^2], within 1e-5) reach it to the
    // last bits, and cos theta / cos(theta / 3) = 4 cos^2(theta / 3) - 3 = 1 - 4 u^2. No arc sine,
    // no sine or cosine of theta / 3, no division by it.
    static Vector2 Forward(double phi, double lambda) {
        const double s = kC * lum::Sin(phi);
        const double v = phi * phi, v2 = v * v;
        double u = phi * (((0.29462187426060569 - 0.014831008618950837 * v) + (-0.0035615209968558983 + 0.00059545762758701445 * v) * v2) +
                          (-0.0011236047574388461 + 0.00023438292370498684 * v) * (v2 * v2));
        for (int step = 0; step < 2; ++step) {
            const double u2 = u * u;
            u -= ((4 * u2 - 3) * u + s) / (12 * u2 - 3);
        }
        return {(1 - 4 * (u * u)) * (lambda * kX), kY * u};
    }
    // sin(theta / 3) from y, sin theta by the triple angle, sin phi = sin theta / c;
    // none beyond the pole lines (where sin theta would fall again) or the side meridians.
    static IProjection::InverseRow RowAt(double y) {
        constexpr double kPoleSine = 0.3535533905932738;   // sin(asin(5 sqrt 2 / 8) / 3) = sqrt 2 / 4
        double u = y / kY;
        if (!(std::fabs(u) <= kPoleSine * (1 + 1e-12))) return {};
        u = std::clamp(u, -kPoleSine, kPoleSine);
        const double s = u * (3 - 4 * u * u);
        const double sine = std::clamp(s / kC, -1.0, 1.0);
        // The width cos theta / cos(theta / 3) = 1 - 4 u^2 as the forward takes it, so that a point
        // on a side meridian comes back on it but for the roundings of y and of both products, some
        // 4 units of 2^-53 beside the quotient's (by 4 cos^2(theta / 3) - 3 it lost some 16 units
        // to the cancellation).
        return {RowArcSine(sine), (1 - 4 * (u * u)) * kX, 4 * lum::kUnitRoundoff};
    }
    static double LongitudeInRow(double x, const IProjection::InverseRow& row) { return RowLongitude(x, row); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

// P6 (a = 4, b = 2.14714, its x and y factors) and P6´ (6, 5.61125), with the fit of p / phi in
// phi^2 that starts p's Newton step up to |phi| = reach (make_newton_starts.py in the tests' data;
// P6 within 3.4e-13 up to 1.3, where its slope a - 2h is still 0.3; P6´ within 1.6e-10 up to where
// p reaches sqrt 3), lowest power first.
struct PutninsP6Constants {
    double a, b, x0, xScale, yScale;
    double reach;
    double fit[17];
};
inline constexpr PutninsP6Constants kPutninsP6{4, 2.14714, 2, 1.01346, 0.9191005, 1.3,
    {1.0735700000003479, 0.02729597251178962, -0.010976210107308391, 0.004004661995113466, -0.002024982707069565, 0.0012157838182493455,
        -0.0008005393950150191, 0.0005420247352088284, -0.000350983234452584, 0.0002010977128971813, -9.46605953579613e-05,
        3.408787883009768e-05, -8.653728083407614e-06, 1.3655453805093584e-06, -1.0024370719845425e-07, 0.0, 0.0}};
inline constexpr PutninsP6Constants kPutninsP6P{6, 5.61125, 3, 0.44329, 0.804049, 1.5695066294627635,
    {1.4028125001569012, -0.0037545583016581666, -0.058061521624612575, 0.019771110661522907, -0.022389658902976936, 0.022603673011141804,
        -0.023900118496183623, 0.023712190111175452, -0.020325861182462848, 0.014412780116856299, -0.008157921194091781,
        0.0035840723016574744, -0.0011867083730002085, 0.000284570985578358, -4.646056138858887e-05, 4.610372257882244e-06,
        -2.0964139505499356e-07}};

// p of latitude phi and h = sqrt(p^2 + 1): one Newton step from the fit within its reach, else the
// root finder's on [0, sqrt 3]; sqrt 3 itself at the poles.
double PutninsP6Value(const PutninsP6Constants& k, double phi, double& h);

template <const PutninsP6Constants& K, bool kPointed>
struct PutninsP6Form : Formulas {
    static constexpr auto kHooks = kit::Provides<PutninsP6Form>(kit::Hook::kInDomain, kit::Hook::kInverseRows);
    static constexpr double kRoot3 = 1.7320508075688772;

    static Vector2 Forward(const Spherical& point) {
        if (!InWorld(point)) return kit::kNoImage;
        const double phi = point.latitude;
        double h;
        const double p = PutninsP6Value(K, phi, h);
        return {(K.x0 - h) * (WrappedLongitude::Value(point) * K.xScale), std::copysign(K.yScale, phi) * p};
    }
    // p from y, sin phi from p; none beyond the poles or the side meridians. Points of P6´ on its
    // pole line come back at the latitude where its equation reaches sqrt 3 (89.926 degrees).
    // P6's b lies 3.7e-6 below its equation's top, 2 sqrt 3 - ln(2 + sqrt 3): every latitude
    // whose sine rounds to 1 (within 1.5e-8 rad of a pole) has the row p = 1.72997 of a short
    // line, and the pole alone p = sqrt 3, its point; between them lies no point of the map. The
    // row of that line takes the latitude next to the pole whose image it is.
    static IProjection::InverseRow RowAt(double y) {
        double p = std::fabs(y) / K.yScale;
        if (!(p <= kRoot3 * (1 + 1e-12))) return {};
        p = std::fmin(p, kRoot3);
        // asinh p = ln(h + p), with the root h the width needs anyway (p >= 0: no cancellation).
        const double h = lum::Sqrt(p * p + 1);
        const double width = (K.x0 - h) * K.xScale;
        // The width x0 - h cancels towards the poles, and the forward's p, the root of an equation
        // whose slope a - 2h falls there, is known only to the rounding of its sides over that
        // slope: the width is uncertain by some units of 2^-53 times h / (x0 - h) and, where the
        // slope falls, times p / (a - 2h) again, by which a point on a side meridian comes out
        // beyond it.
        const double slack = 4 * lum::kUnitRoundoff * h / (K.x0 - h) * (1 + p / (K.a - 2 * h));
        const double sine = ((K.a - h) * p - lum::Ln(h + p)) * (1 / K.b);
        if (!(sine < 1)) {
            if (p >= kRoot3 * (1 - 4 * lum::kUnitRoundoff)) return {std::copysign(kHalfPi, y), (K.x0 - 2) * K.xScale, 0};
            if (!(sine <= 1 + 16 * lum::kUnitRoundoff)) return {};
            return {std::copysign(std::nextafter(kHalfPi, 0.0), y), width, slack};
        }
        return {std::copysign(RowArcSine(sine), y), width, slack};
    }
    static double LongitudeInRow(double x, const IProjection::InverseRow& row) { return RowLongitude(x, row); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return kPointed ? PointedPoles(p) : FlatPoles(p); }
};

}  // namespace PseudocylindricFamily

class PutninsP1Equatorial final : public kit::Aspect<PutninsP1Equatorial, PseudocylindricFamily::PutninsP1> {
public:
    using Aspect::Aspect;
};
class PutninsP1PEquatorial final : public kit::Aspect<PutninsP1PEquatorial, PseudocylindricFamily::PutninsP1P> {
public:
    using Aspect::Aspect;
};
class PutninsP2Equatorial final : public kit::Aspect<PutninsP2Equatorial, PseudocylindricFamily::PutninsP2> {
public:
    using Aspect::Aspect;
};
class PutninsP3Equatorial final : public kit::Aspect<PutninsP3Equatorial, PseudocylindricFamily::PutninsP3> {
public:
    using Aspect::Aspect;
};
class PutninsP3PEquatorial final : public kit::Aspect<PutninsP3PEquatorial, PseudocylindricFamily::PutninsP3P> {
public:
    using Aspect::Aspect;
};
class PutninsP4PEquatorial final : public kit::Aspect<PutninsP4PEquatorial, PseudocylindricFamily::PutninsP4P> {
public:
    using Aspect::Aspect;
};
class PutninsP5Equatorial final : public kit::Aspect<PutninsP5Equatorial, PseudocylindricFamily::PutninsP5> {
public:
    using Aspect::Aspect;
};
class PutninsP5PEquatorial final : public kit::Aspect<PutninsP5PEquatorial, PseudocylindricFamily::PutninsP5P> {
public:
    using Aspect::Aspect;
};
class PutninsP6Equatorial final
    : public kit::Aspect<PutninsP6Equatorial, PseudocylindricFamily::PutninsP6Form<PseudocylindricFamily::kPutninsP6, true>> {
public:
    using Aspect::Aspect;
};
class PutninsP6PEquatorial final
    : public kit::Aspect<PutninsP6PEquatorial, PseudocylindricFamily::PutninsP6Form<PseudocylindricFamily::kPutninsP6P, false>> {
public:
    using Aspect::Aspect;
};
