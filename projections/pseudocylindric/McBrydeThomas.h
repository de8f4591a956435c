#pragma once
// The McBryde-Thomas equal-area maps. Group "McBryde-Thomas".
//
// I (pointed poles): sin psi = sin(m phi), m = 0.732552432440352, x = 0.9169370277078085 lambda
//   cos phi / cos(m phi), y = 1.48875 sin(m phi).
// II (flat poles): 0.45503 sin(d b) + sin b = 1.41546 sin phi, d = 0.732552432440352,
//   x = 0.22248 lambda (1 + 3 cos b / cos(d b)), y = 1.444946 sin(d b); closed-form inverse,
//   whose longitude must lie in [-pi, pi).
// flat-pole sinusoidal: b + 2 sin b = (2 + pi/2) sin phi, x = (2/3) k lambda (cos b + 1/2),
//   y = k b, k = sqrt(6 / (4 + pi)).
// flat-pole parabolic: sin theta = (7 / 3 sqrt 6) sin phi, x = sqrt(6/7) lambda (2 cos(2 theta / 3)
//   - 1), y = (9 / sqrt 7) sin(theta / 3), sin(theta / 3) by Newton's method on the triple angle's
//   cubic.
// flat-pole quartic: sin(b/2) + sin b = (1 + sqrt 2 / 2) sin phi, x = lambda (1 + 2 cos b /
//   cos(b/2)) / sqrt(6 + 3 sqrt 2), y = 2 sqrt(3 / (2 + sqrt 2)) sin(b/2).
// None tests its domain. All invert in closed form: II and the flat-pole sinusoidal point by point
// (the latter's b is y / k), I, the flat-pole parabolic and the flat-pole quartic row by row.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

inline constexpr double kMcBrydeM = 0.732552432440352;

struct McBrydeThomasI : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<McBrydeThomasI>(kit::Hook::kInDomain, kit::Hook::kInverseRows);

    static Vector2 Forward(double phi, double lambda) {
        double s, c;
        lum::SinCos(kMcBrydeM * phi, s, c);
        return {lum::Cos(phi) * (lambda * 0.9169370277078085) / c, 1.48875 * s};
    }
    // m phi = asin(y / 1.48875) (m pi/2 is short of pi/2, so a y beyond the poles gives a
    // latitude beyond them or none). cos(m phi) is the root of (1 - s)(1 + s) of that sine
    // itself, m phi their angle: no sine or cosine of m phi again.
    static IProjection::InverseRow RowAt(double y) {
        const double s = PoleSine(y * (1 / 1.48875)), c = lum::Sqrt((1 - s) * (1 + s));
        const double phi = lum::Atan2Unit(s, c).ToScalar() * (1 / kMcBrydeM);
        return WidthRow(phi, lum::Cos(phi) * 0.9169370277078085 / c);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct McBrydeThomasII : Formulas {
    static constexpr auto kHooks = kit::Provides<McBrydeThomasII>(kit::Hook::kInDomain, kit::Hook::kInverse);

    static double Angle(double phi) {
        const double target = 1.41546 * lum::Sin(phi);
        return Newton(phi, [target](double b) {
            double s, c, sd, cd;
            lum::SinCos(b, s, c);
            lum::SinCos(kMcBrydeM * b, sd, cd);
            return (0.45503 * sd + s - target) / (kMcBrydeM * 0.45503 * cd + c);
        });
    }
    // Two Newton steps from a fit of b / phi in phi^2 (make_newton_starts.py in the tests' data;
    // within 5.9e-6: the left side's maximum lies just beyond the pole's value, so the root bends
    // there and no short fit comes closer) leave b within the rounding the slope, 0.136 at the
    // poles, magnifies. The widths are taken at the root itself, not carried along the last step:
    // the inverse takes b from y its own way, and its side meridians must meet this one's images
    // (Inverse). Five sines and cosines and a cosine besides the latitude's.
    static Vector2 Forward(double phi, double lambda) {
        const double target = 1.41546 * lum::Sin(phi), w = phi * phi;
        double b = phi * (1.0615970145836 + w * (-0.0009065000259577598 + w * (0.005459119798577839 + w * (-0.053891923118555514 +
            w * (0.23897038553823774 + w * (-0.6254874873961968 + w * (1.0316861412107075 + w * (-1.115141408595556 +
            w * (0.8007645828165556 + w * (-0.3783994261314309 + w * (0.11299806279840628 + w * (-0.019316265667501283 +
            w * (0.0014386986161963652)))))))))))));
        double s, c, sd, cd, step = 0;
        for (int pass = 0; pass < 2; ++pass) {
            b -= step;
            lum::SinCos(b, s, c);
            lum::SinCos(kMcBrydeM * b, sd, cd);
            step = (0.45503 * sd + s - target) / (kMcBrydeM * 0.45503 * cd + c);
        }
        b -= step;
        lum::SinCos(kMcBrydeM * b, sd, cd);
        return {lambda * 0.22248 * (1 + 3 * lum::Cos(b) / cd), 1.444946 * sd};
    }
    static Spherical Inverse(const Vector2& p) {
        const double s = p.y / 1.444946;
        if (std::fabs(s) > 1) return kit::kNoPoint;
        // d b is the arc sine of s (1.36509 d is 1 within 1.2e-16): its sine is s and its cosine
        // the root of (1 - s)(1 + s), as long as b is not set onto the pole line below.
        double cd = lum::Sqrt((1 - s) * (1 + s)), sd = s;
        double b = lum::Atan2Unit(s, cd).ToScalar() * 1.36509;
        // Above the flat pole line the angle runs past the pole's, where the latitude's equation
        // still has roots: those plane points are off the map. Within rounding they are the line.
        static const double kPoleAngle = Angle(kHalfPi);
        if (std::fabs(b) > kPoleAngle) {
            if (std::fabs(b) > kPoleAngle * (1 + 0x1p-40)) return kit::kNoPoint;
            b = std::copysign(kPoleAngle, b);
            lum::SinCos(kMcBrydeM * b, sd, cd);
        }
        double sb, cb;
        lum::SinCos(b, sb, cb);
        const double e = (sd * 0.45503 + sb) * 0.7064841111723398;
        if (std::fabs(e) > 1) return kit::kNoPoint;
        // The side meridians' images, within the rounding of the quotient and of the angle b that
        // the forward solves for and this takes from y (a few units of 2^-53 either way), are on
        // them.
        const double lambda = p.x / ((3 * cb / cd + 1) * 0.22248);
        const bool side = std::fabs(std::fabs(lambda) - kPi) <= 8 * lum::kUnitRoundoff * kPi;
        return OnMap(RowArcSine(e), side ? std::copysign(kPi, lambda) : lambda, 0);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct McBrydeThomasFPS : Formulas {
    static constexpr auto kHooks = kit::Provides<McBrydeThomasFPS>(kit::Hook::kInDomain, kit::Hook::kInverse);
    static constexpr double kK = 0.9165962744127515;  // sqrt(6 / (4 + pi))

    static double Angle(double phi) {
        const double target = 2 * 1.7853981633974483 * lum::Sin(phi);
        // Started from a fit of b / phi in phi^2 rather than from phi: a pass fewer on average.
        const double p2 = phi * phi;
        return Newton(phi * (1.1868367631144474 + p2 * (0.015672496144556798 - p2 * 0.035031271877202605)), [target](double b) {
            double s, c;
            lum::SinCos(b, s, c);
            return (b + 2 * s - target) / (1 + 2 * c);
        });
    }
    static Vector2 Forward(double phi, double lambda) {
        const double b = Angle(phi);
        return {((lambda * kK) * (lum::Cos(b) + 0.5)) * 0.6666666666666666, kK * b};
    }
    // b = y / k, then sin phi and lambda in closed form; none off the map. A sine within the
    // rounding of a pole's image beyond +-1 is the pole's (PoleSine): the pole line as another
    // program rounds it comes back onto the pole.
    static Spherical Inverse(const Vector2& p) {
        const double b = p.y / kK;
        if (!(std::fabs(b) <= kHalfPi * (1 + 4 * lum::kUnitRoundoff))) return kit::kNoPoint;
        double s, c;
        lum::SinCos(b, s, c);
        const double sine = PoleSine((b + 2 * s) / (2 * 1.7853981633974483));
        if (sine != sine) return kit::kNoPoint;
        const double lambda = LongitudeOf(p.x, kK * (c + 0.5) * 0.6666666666666666);
        return OnMap(RowArcSine(sine), lambda, 0);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct McBrydeThomasFPP : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<McBrydeThomasFPP>(kit::Hook::kInDomain, kit::Hook::kInverseRows);
    static constexpr double kSine = 0.9525793444156805;   // 7 / (3 sqrt 6)
    static constexpr double kX = 0.9258200997725514;      // sqrt(6 / 7)
    static constexpr double kY = 3.401680257083045;       // 9 / sqrt 7

    // v = sin(theta / 3) is the root in [-0.41, 0.41] of the triple angle's cubic 4 v^3 - 3 v +
    // sin theta = 0, whose slope there stays below -1: two Newton steps from a fit of v / phi in
    // phi^2 (degree 6, Chebyshev over [0, (pi/2)^2], within 4e-5) reach it to the last bits, and
    // cos(2 theta / 3) = 1 - 2 v^2. No arc sine, no sine or cosine of theta / 3.
    static Vector2 Forward(double phi, double lambda) {
        const double s = kSine * lum::Sin(phi);
        const double w = phi * phi;
        double v = phi * (0.31753452761956263 + w * (-0.01054532849220793 + w * (0.0003992845283382258 + w * (-0.004675034989700667 +
                                w * (0.003941594030416988 + w * (-0.0019277528963934445 + w * 0.00029415845618738896))))));
        for (int step = 0; step < 2; ++step) {
            const double v2 = v * v;
            v -= ((4 * v2 - 3) * v + s) / (12 * v2 - 3);
        }
        return {(1 - 4 * (v * v)) * (lambda * kX), kY * v};
    }
    // v = sin(theta / 3) = y / kY, sin theta = v (3 - 4 v^2), sin phi = sin theta / kSine and the
    // width kX (1 - 4 v^2); none where theta passes pi/2 (|v| > 1/2: beyond the poles' v = 0.41
    // sin theta / kSine exceeds 1 until then).
    static IProjection::InverseRow RowAt(double y) {
        const double v = y * (1 / kY);
        if (!(std::fabs(v) <= 0.5)) return {};
        const double v2 = v * v;
        return WidthRow(RowArcSine(v * (3 - 4 * v2) * (1 / kSine)), kX * (1 - 4 * v2));
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct McBrydeThomasFPQ : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<McBrydeThomasFPQ>(kit::Hook::kInDomain, kit::Hook::kInverseRows);
    static constexpr double kX = 0.3124597141037825;  // 1 / sqrt(6 + 3 sqrt 2)
    static constexpr double kY = 1.8747582846226951;  // 2 sqrt(3 / (2 + sqrt 2))

    // v = sin(b/2) solves v + 2 v sqrt(1 - v^2) = (1 + sqrt 2 / 2) sin phi, whose slope 1 + 2 c -
    // 2 v^2 / c (c = cos(b/2)) stays above 1 up to the poles' v = sqrt 2 / 2: two Newton steps from
    // a fit of v / phi in phi^2 (degree 7, Chebyshev over [0, (pi/2)^2], within 2e-5) reach it to
    // the last bits, and cos b = 1 - 2 v^2. No sine or cosine of b.
    static Vector2 Forward(double phi, double lambda) {
        const double target = lum::Sin(phi) * (kSqrt2 * 0.5 + 1);
        const double w = phi * phi;
        double v = phi * (0.5690295407418745 + w * (-0.03311597598153078 + w * (-0.003557886426082647 + w * (0.006819496134449716 +
                              w * (-0.010504995339710064 + w * (0.007404313842487048 + w * (-0.002675703219429536 + w * 0.000355701677516434)))))));
        for (int step = 0; step < 2; ++step) {
            const double c = lum::Sqrt((1 - v) * (1 + v));
            v -= (v + 2 * v * c - target) / (1 + 2 * c - 2 * v * v / c);
        }
        const double c = lum::Sqrt((1 - v) * (1 + v));
        return {lambda * kX * (2 * (1 - 2 * v * v) / c + 1), v * kY};
    }
    // sin(b/2) = y / kY, sin phi = (sin(b/2) + sin b) / (1 + sqrt 2 / 2); the poles' b is pi/2,
    // beyond which the sum falls again: none further out than rounding, which is set onto it.
    // cos(b/2) is the root of (1 - sin)(1 + sin), sin b and cos b by the double angle: no angle.
    static IProjection::InverseRow RowAt(double y) {
        constexpr double kPoleSine = 0.7071067811865476;  // sin(pi/4)
        double sh = y * (1 / kY);
        if (!(std::fabs(sh) <= kPoleSine * (1 + 8 * lum::kUnitRoundoff))) return {};
        sh = std::clamp(sh, -kPoleSine, kPoleSine);
        const double ch = lum::Sqrt((1 - sh) * (1 + sh));
        return WidthRow(RowArcSine((sh + 2 * sh * ch) * (1 / (kSqrt2 * 0.5 + 1))), kX * (2 * (1 - 2 * sh * sh) / ch + 1));
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

}  // namespace PseudocylindricFamily

class McBrydeThomasIEquatorial final : public kit::Aspect<McBrydeThomasIEquatorial, PseudocylindricFamily::McBrydeThomasI> {
public:
    using Aspect::Aspect;
};
class McBrydeThomasIIEquatorial final : public kit::Aspect<McBrydeThomasIIEquatorial, PseudocylindricFamily::McBrydeThomasII> {
public:
    using Aspect::Aspect;
};
class McBrydeThomasFPSEquatorial final : public kit::Aspect<McBrydeThomasFPSEquatorial, PseudocylindricFamily::McBrydeThomasFPS> {
public:
    using Aspect::Aspect;
};
class McBrydeThomasFPPEquatorial final : public kit::Aspect<McBrydeThomasFPPEquatorial, PseudocylindricFamily::McBrydeThomasFPP> {
public:
    using Aspect::Aspect;
};
class McBrydeThomasFPQEquatorial final : public kit::Aspect<McBrydeThomasFPQEquatorial, PseudocylindricFamily::McBrydeThomasFPQ> {
public:
    using Aspect::Aspect;
};

