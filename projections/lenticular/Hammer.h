#pragma once
// The Hammer family: equal-area lenticular maps made from the equatorial Lambert azimuthal
// equal-area map of a sphere whose longitudes are first multiplied by the parallel curvature W.
//
// Hammer (Hammer-Aitoff), W in [0, 1] (0.5 the classic map, an ellipse of semi-axes 2 sqrt 2 and
// sqrt 2; 1 the Lambert azimuthal itself, a disc of radius 2):
//   k = sqrt(2 / (1 + cos phi cos(W lambda))),  x = k cos phi sin(W lambda) / W,  y = k sin phi
//   inverse: u = W x / 2, v = y / 2, s = u^2 + v^2 (no point beyond s = 1), c = sqrt(1 - s),
//            phi = asin(y c) (as atan2(y c, hypot(c W x, 2 c^2 - 1))), lambda = atan2(c W x, 2 c^2 - 1) / W
// The inverse takes every point of the ellipse s <= 1, larger than the map for W < 1: points off
// the map come back with |lambda| > pi. At W = 0 (which the curvature's filter admits) x and the
// longitude take their limits, x = k cos phi lambda and lambda = x c / cos phi, where the
// quotients by W would give NaN.
//
// Briesemeister: the Hammer of W = 1/2 with x scaled by sqrt(7/8) and y by sqrt(8/7), always about
// the centre 45 N, 10 E. Eckert-Greifendorff: the Hammer preset of W = 1/4.
//
// Hamusoidal: the Hammer-W map followed by area-keeping steps that undo the equator's chord
// (horizontal: x becomes the arc acos(1 - (W x)^2 / 2) / W and y shrinks by sqrt(4 - (W x)^2) / 2)
// and the central meridian's (vertical: the same for y with no W), in the order the choice
// "Undistorted axis" gives (each arc taken as 2 asin of the half chord, which keeps its digits
// where the chord is short). Below W = 0.0001 both the map and the horizontal step take their power
// series in W, so that W = 0 is exact (with the vertical step: the sinusoidal map).
// Kiss: two hamusoidal lips with the horizontal step, W = 0.85 north of the equator and the chosen
// W south of it; both keep the equator's length, so the lips meet along it.

#include "projections/lenticular/LenticularFamily.h"

namespace LenticularFamily {

// The Hammer image of (phi, lambda) for curvature w (invW = 1/w, unused at w = 0).
inline Vector2 HammerImage(double phi, double lambda, double w, double invW) noexcept {
    double sPhi, cPhi, sW, cW;
    lum::SinCos(phi, sPhi, cPhi);
    lum::SinCos(lambda * w, sW, cW);
    const double k = lum::Sqrt(2 / (cW * cPhi + 1));
    return {k * (w == 0 ? lambda : invW * sW) * cPhi, k * sPhi};
}

struct Hammer : Formulas {
    static constexpr auto kHooks = kit::Provides<Hammer>(kit::Hook::kInverse, kit::Hook::kInDomain);

    explicit Hammer(const kit::Inputs& in) : w(in.parameters.Real(kHammerCurvature)), invW(1 / w) {}

    Vector2 Forward(const Spherical& p) const noexcept { return HammerImage(p.latitude, p.longitude, w, invW); }
    Spherical Inverse(const Vector2& p) const noexcept;
    // The circle of radius 2 for W above 0.999999, else poles that are points.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const {
        return w > 0.999999 ? RadiusTwoCircle() : PointedPoles(projection);
    }

    double w, invW;
};

struct Briesemeister : Hammer {
    static constexpr auto kHooks = kit::Provides<Briesemeister>(kit::Hook::kInverse, kit::Hook::kInDomain);
    // sqrt(7/8) and sqrt(8/7).
    static constexpr double kXScale = 0.9354143466934853;
    static constexpr double kYScale = 1.0690449676496976;

    using Hammer::Hammer;

    Vector2 Forward(const Spherical& p) const noexcept {
        const Vector2 h = Hammer::Forward(p);
        return {h.x * kXScale, h.y * kYScale};
    }
    Spherical Inverse(const Vector2& p) const noexcept { return Hammer::Inverse({p.x * kYScale, p.y * kXScale}); }
};

// The choices of the hamusoidal's undistorted axis.
inline constexpr const char* kUndistortedAxis = "Undistorted axis";
enum class Undistorted : std::uint16_t { kHorizontal = 0, kVertical = 1, kBothHorizontalFirst = 2, kBothVerticalFirst = 3 };

struct Hamusoidal : Formulas {
    static constexpr auto kHooks = kit::Provides<Hamusoidal>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The generic numeric inverse, polished by Newton's method on the forward.
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    // Below this W the series serve.
    static constexpr double kSeriesLimit = 0.0001;

    explicit Hamusoidal(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const {
        return w > 0.999999 ? RadiusTwoCircle() : PointedPoles(projection);
    }

    double w, w2, invW;
    bool horizontal, vertical, verticalFirst;
};

struct Kiss : Formulas {
    static constexpr auto kHooks = kit::Provides<Kiss>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The generic numeric inverse, polished by Newton's method on the forward.
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    static constexpr double kNorthernCurvature = 0.85;

    // Throws ProjectionManagerError 1 when no "hamusoidal" is registered.
    explicit Kiss(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const { return p.latitude > 0 ? northLip->Forward(p) : southLip->Forward(p); }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return PointedPoles(projection); }

    double w;
    std::shared_ptr<IProjection> northLip, southLip;
};

}  // namespace LenticularFamily

class HammerEquatorial final : public kit::Aspect<HammerEquatorial, LenticularFamily::Hammer> {
public:
    using Aspect::Aspect;
};

class BriesemeisterEquatorial final : public kit::Aspect<BriesemeisterEquatorial, LenticularFamily::Briesemeister> {
public:
    using Aspect::Aspect;
};

class HamusoidalEquatorial final : public kit::Aspect<HamusoidalEquatorial, LenticularFamily::Hamusoidal> {
public:
    using Aspect::Aspect;
};

class KissEquatorial final : public kit::Aspect<KissEquatorial, LenticularFamily::Kiss> {
public:
    using Aspect::Aspect;
};
