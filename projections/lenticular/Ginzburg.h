#pragma once
// Ginzburg's lenticular maps: the central meridian straight, every parallel a circular arc centred
// on it, the points of a parallel spread along its arc in proportion to longitude. Three
// polynomials of the latitude fix the parallel of latitude phi (a = |phi|, s = a^2):
//   A = A0 + A2 s + A4 s^2 + A6 s^3        the x of its end at longitude +-pi,
//   B = (B1 + B3 s + B5 s^2) a             the y of that end,
//   C = (1 + C3 s) a                       the y where it crosses the central meridian.
// With h = lambda / pi (lambda wrapped into [-pi, pi]) and D = B - C, the arc through (0, C) and
// (A, B) has its centre at (0, l), l = (A^2 + B^2 - C^2) / (2 D):
//   theta = h atan2(A, l - B),  x = (l - C) sin theta,  y = l - (l - C) cos theta.
// Where D^4 < 1e-13 (the parallel nearly straight, the equator itself) the expansion in D serves.
// y is negated south of the equator. The poles are lines; no closed-form inverse.
//
// The four variants differ in their coefficients alone.

#include "projections/lenticular/LenticularFamily.h"
#include "runtime/angles/Angle.h"

namespace LenticularFamily {

struct GinzburgCoefficients {
    double a0, a2, a4, a6, b1, b3, b5, c3;
};

// BSE (Ginzburg VI): A0 = 5 pi / 6.
inline constexpr GinzburgCoefficients kGinzburgBSE{2.6179938779914944, -0.62636, -0.0344, 0, 1.3493, -0.05524, 0, 0.045};
inline constexpr GinzburgCoefficients kGinzburgIV{2.8284, -1.6988, 0.75432, -0.18071, 1.76003, -0.38914, 0.042555, 0};
inline constexpr GinzburgCoefficients kGinzburgV{2.5838, -0.83584, 0.17037, -0.038097, 1.54331, -0.41143, 0.082742, 0};
inline constexpr GinzburgCoefficients kGinzburg1966{2.6516, -0.76534, 0.19123, -0.047094, 1.36289, -0.13965, 0.031762, 0};

inline Vector2 GinzburgImage(const GinzburgCoefficients& k, double phi, double lambda) noexcept {
    const double a = std::fabs(phi), s = a * a;
    const double A = ((k.a6 * s + k.a4) * s + k.a2) * s + k.a0;
    const double B = ((k.b5 * s + k.b3) * s + k.b1) * a;
    const double C = (k.c3 * s + 1) * a;
    const double h = Angle::NormalizedRadians(lambda) * kOneOverPi;
    const double D = B - C, g = D * D;
    double x, y;
    if (g * g < 1e-13) {
        // The nearly straight parallel: the arc's expansion in D (2/15 to the last unit, and one
        // unit below it, as the published series has them).
        const double o = h * h, r = 1 / A;
        x = (h * 0.13333333333333333 * o * o - h * 0.1333333333333333) * (g * g * r * r * r) + ((h - o * h) * (g * r * 0.6666666666666666) + h * A);
        y = (r * r * o - (2 * o + o * o) * (r * r * 0.3333333333333333)) * D * g + (o * D + C);
    } else {
        const double l = (A * A + B * B - C * C) / (2 * D);
        double sTheta, cTheta;
        lum::SinCos(h * lum::Atan2(A, l - B).ToScalar(), sTheta, cTheta);
        x = sTheta * (l - C);
        y = l - cTheta * (l - C);
    }
    return {x, phi < 0 ? -y : y};
}

template <const GinzburgCoefficients& K>
struct Ginzburg : Formulas {
    static constexpr auto kHooks = kit::Provides<Ginzburg>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The generic numeric inverse, polished by Newton's method on the forward.
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    static Vector2 Forward(const Spherical& p) noexcept { return GinzburgImage(K, p.latitude, p.longitude); }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }
};

}  // namespace LenticularFamily

class GinzburgBSEEquatorial final : public kit::Aspect<GinzburgBSEEquatorial, LenticularFamily::Ginzburg<LenticularFamily::kGinzburgBSE>> {
public:
    using Aspect::Aspect;
};
class GinzburgIVEquatorial final : public kit::Aspect<GinzburgIVEquatorial, LenticularFamily::Ginzburg<LenticularFamily::kGinzburgIV>> {
public:
    using Aspect::Aspect;
};
class GinzburgVEquatorial final : public kit::Aspect<GinzburgVEquatorial, LenticularFamily::Ginzburg<LenticularFamily::kGinzburgV>> {
public:
    using Aspect::Aspect;
};
class Ginzburg1966Equatorial final : public kit::Aspect<Ginzburg1966Equatorial, LenticularFamily::Ginzburg<LenticularFamily::kGinzburg1966>> {
public:
    using Aspect::Aspect;
};
