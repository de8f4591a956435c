#pragma once
// Aitoff's projection and the two maps made from it.
//
// Aitoff: the equatorial azimuthal equidistant map of the point with its longitude halved,
// stretched to twice its width. With alpha = acos(cos phi cos(lambda/2)), the angular distance
// from the centre:
//   x = 2 alpha cos phi sin(lambda/2) / sin alpha,  y = alpha sin phi / sin alpha   (the centre: (0, 0))
// (x is often written 2 alpha sqrt(1 - r^2) sgn(lambda), r = sin phi / sin alpha, which is the
// same number but loses half its digits next to the central meridian, where 1 - r^2 cancels.)
// An ellipse of semi-axes pi and pi/2; the poles are points.
//
// Aitoff-Wagner (Wagner IX): the same of (7/9 phi, 5/18 lambda), x scaled by 3.6 and y by 1.28571
// (the published decimal, not 9/7), so that the equator keeps its length and the poles are lines;
// its angle and x in the same stable forms.
//
// Winkel tripel: the mean of the Aitoff and the equirectangular map of standard parallel phi1,
// x = (lambda cos phi1 + xA) / 2, y = (phi + yA) / 2, with Winkel's cos phi1 = 2/pi or
// Bartholomew's phi1 = 40 degrees (parameter "Usage"). The poles are lines.
//
// The Aitoff inverts in closed form, as the azimuthal equidistant map's inverse of (x/2, y) with
// the longitude doubled: alpha = hypot(x/2, y) (no point beyond alpha = pi; beyond pi/2 the
// longitude comes out beyond +-pi, off the map), and the point at distance alpha from the centre
// in the direction of (x/2, y), (cos alpha, sin alpha x/2 / alpha, sin alpha y / alpha), each
// component taken times alpha so that the centre needs no quotient. Neither of the others has a
// closed form: the Winkel tripel inverts by Newton's method on its own partial derivatives, the
// Aitoff-Wagner through the framework's numeric inverse polished by Newton's method.
// lambda = -0 gives x = -0, and back.

#include "projections/lenticular/LenticularFamily.h"

namespace LenticularFamily {

// The Aitoff image of (phi, lambda).
// alpha is taken as atan2(sin alpha, cos alpha), sin^2 alpha = sin^2 phi + cos^2 phi sin^2(lambda/2),
// which keeps its digits next to the centre, where acos(cos alpha) gives 0 for every alpha below
// about 1e-8.
inline Vector2 AitoffImage(double phi, double lambda) noexcept {
    double sPhi, cPhi, sHalf, cHalf;
    lum::SinCos(phi, sPhi, cPhi);
    lum::SinCos(lambda * 0.5, sHalf, cHalf);
    const double across = cPhi * sHalf;
    const double sAlpha = lum::Sqrt(sPhi * sPhi + across * across);
    if (sAlpha == 0) return {0, 0};
    const double ratio = lum::Atan2(sAlpha, cPhi * cHalf).ToScalar() / sAlpha;
    return {2 * ratio * across, ratio * sPhi};
}

// The point whose Aitoff image is (x, y) (header); the centre's own zeros keep their signs.
inline Spherical AitoffPoint(double x, double y) noexcept {
    const double u = x * 0.5;
    const double alpha = lum::Sqrt(u * u + y * y);
    if (!(alpha <= kPi)) return kNoPoint;
    if (alpha == 0) return {y, x, 0};
    double s, c;
    lum::SinCos(alpha, s, c);
    const double toward = alpha * c, east = s * u;
    double phi, halfLambda;
    lum::Atan2Pair(s * y, lum::Sqrt(toward * toward + east * east), east, toward, phi, halfLambda);
    return {phi, 2 * halfLambda, 0};
}

struct Aitoff : Formulas {
    static constexpr auto kHooks = kit::Provides<Aitoff>(kit::Hook::kInverse, kit::Hook::kInDomain);
    static Vector2 Forward(const Spherical& p) noexcept { return AitoffImage(p.latitude, p.longitude); }
    static Spherical Inverse(const Vector2& p) noexcept { return AitoffPoint(p.x, p.y); }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return PointedPoles(projection); }
};

struct AitoffWagner : Formulas {
    static constexpr auto kHooks = kit::Provides<AitoffWagner>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The generic numeric inverse, polished by Newton's method on the forward.
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    static constexpr double kYScale = 1.28571;
    static constexpr double kXScale = 3.6;
    static constexpr double kLongitudeFactor = 5.0 / 18;
    static constexpr double kLatitudeFactor = 7.0 / 9;

    static Vector2 Forward(const Spherical& p) noexcept {
        const double phi = p.latitude, lambda = p.longitude;
        double s, c, sL, cL;
        lum::SinCos(phi * kLatitudeFactor, s, c);
        lum::SinCos(lambda * kLongitudeFactor, sL, cL);
        const double across = c * sL;
        const double sDelta = lum::Sqrt(s * s + across * across);
        if (sDelta == 0) return {0, 0};
        const double ratio = lum::Atan2(sDelta, c * cL).ToScalar() / sDelta;
        return {kXScale * ratio * across, ratio * kYScale * s};
    }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }
};

// The label and choices of the Winkel tripel's standard parallel.
inline constexpr const char* kUsage = "Usage";

struct WinkelTripel : Formulas {
    static constexpr auto kHooks = kit::Provides<WinkelTripel>(kit::Hook::kInverse, kit::Hook::kInDomain);
    // Bartholomew's standard parallel, 40 degrees.
    static constexpr double kBartholomewParallel = 0.6981317007977318;

    explicit WinkelTripel(const kit::Inputs& in)
        : cosPhi1(in.parameters.Choice(kUsage) == 1 ? lum::Cos(kBartholomewParallel) : lum::kTwoOverPi) {}

    Vector2 Forward(const Spherical& p) const noexcept {
        const Vector2 a = AitoffImage(p.latitude, p.longitude);
        return {(cosPhi1 * p.longitude + a.x) * 0.5, (a.y + p.latitude) * 0.5};
    }
    // Newton's method with the map's own partial derivatives, from the point whose equirectangular
    // half alone would give the image; no point where it does not settle onto the image (a plane
    // point off the map).
    Spherical Inverse(const Vector2& p) const noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }

    double cosPhi1;
};

}  // namespace LenticularFamily

class AitoffEquatorial final : public kit::Aspect<AitoffEquatorial, LenticularFamily::Aitoff> {
public:
    using Aspect::Aspect;
};

class AitoffWagnerEquatorial final : public kit::Aspect<AitoffWagnerEquatorial, LenticularFamily::AitoffWagner> {
public:
    using Aspect::Aspect;
};

class WinkelTripelEquatorial final : public kit::Aspect<WinkelTripelEquatorial, LenticularFamily::WinkelTripel> {
public:
    using Aspect::Aspect;
};
