#pragma once
// The composite maps: projection classes without formulas of their own, built from catalogue
// projections made by name when the composite is made (and again for a copy, which therefore
// shares no component with its source). Each reads one weight p, the first value of its
// parameters (a real value, else ProjectionFactoryError 3); a p outside [0, 1], NaN included,
// counts as 0. None is offered by the catalogue; all invert numerically. The registry's errors
// pass through when a component's name is not registered.
//
//   NGS1Polar        the polar orthographic and Lambert azimuthal equal-area maps of the northern
//                    hemisphere blended with weight p (0 orthographic, 1 equal-area)
//   NGS2Polar        the polar Lambert azimuthal equal-area map reaching down to latitude -90 p
//   NGS3Equatorial   the morph equatorial Lambert equal-area -> American polyconic -> Miller ->
//                    Mercator (cut at the latitude whose ordinate is 3 pi / 4) in three stages
//   NGS4Equatorial   the morph Mercator (cut likewise) -> Miller -> Mollweide in two stages
//   NGS5Equatorial,  Mollweide under a partial equatorial interruption whose lobes reach from the
//   NGS6Equatorial   poles down to latitude (1 - p) 90: p = 0 is Mollweide itself
//   MollweideOrtho   the doubled-width equatorial orthographic map of the whole globe
//                    (2 cos phi sin(lambda / 2), sin phi) blended with weight p with an
//                    NGS6Equatorial interrupted along the whole equator
//   NGS7Equatorial   a MollweideOrtho of the same p interrupted along the equator with the lobes of
//                    NGS6Equatorial
//
// Neighbouring maps of a morph are blended in polar coordinates about the plane origin: radius and
// angle each weighted, the angles taken the short way round (two images either side of the
// negative x axis blend into that side, not through the positive one).

#include "boundaries/transforms/CoordinateRotation.h"
#include "evaluation/full/IFullProjection.h"
#include "projection/kit/AspectKit.h"
#include "projections/composites/PartialEquatorial.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace Composites {

// The blend of the plane points a and b, weight w on b, in polar coordinates.
Vector2 PolarBlend(const Vector2& a, const Vector2& b, double w) noexcept;
// The Miller-to-Mercator map with m from 0 (Miller) to 1 (Mercator): x the longitude (wrapped
// into [-pi, pi) when outside [-pi, pi]), y = g ln tan(f phi + pi/4), f = 0.4 + 0.1 m,
// g = 1.25 - 0.25 m.
Vector2 MillerToMercator(const Spherical& p, double f, double g) noexcept;
// The latitude whose Mercator ordinate is 3 pi / 4: 2 (atan(exp(3 pi / 4)) - pi / 4).
double MercatorCutLatitude() noexcept;

struct Frame {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;
};

struct NGS1 : Frame {
    static constexpr std::int32_t kAspectKind = 0;
    static constexpr auto kHooks = kit::Provides<NGS1>(kit::Hook::kInDomain);
    explicit NGS1(const kit::Inputs& in);
    // NaN south of the equator.
    Vector2 Forward(const Spherical& p) const;
    // The northern hemisphere, the equator included.
    bool InDomain(const Spherical& p) const noexcept { return kit::InWorld(p) && p.latitude >= 0; }
    // The circle about the pole's image through the image of (1e-10, 90 E).
    IProjection::Boundary Outline(const ForwardTransformation& self) const;
    double p;
    std::shared_ptr<IProjection> orthographic, equalArea;
};

struct NGS2 : Frame {
    static constexpr std::int32_t kAspectKind = 0;
    static constexpr auto kHooks = kit::Provides<NGS2>(kit::Hook::kInDomain);
    explicit NGS2(const kit::Inputs& in);
    Vector2 Forward(const Spherical& q) const { return equalArea->Forward(q); }
    // Latitudes strictly above -90 p.
    bool InDomain(const Spherical& q) const noexcept { return kit::InWorld(q) && q.latitude > -lum::kHalfPi * p; }
    // The circle about the pole's image through the image of (-90 p, 90 E).
    IProjection::Boundary Outline(const ForwardTransformation& self) const;
    double p;
    std::shared_ptr<IProjection> equalArea;
};

struct NGS3 : Frame {
    static constexpr auto kHooks = kit::Provides<NGS3>(kit::Hook::kInDomain);
    explicit NGS3(const kit::Inputs& in);
    Vector2 Forward(const Spherical& q) const;
    // |latitude| <= lim (below pi/2 only in the Miller-to-Mercator stage).
    bool InDomain(const Spherical& q) const noexcept { return kit::InWorld(q) && std::fabs(q.latitude) <= lim; }
    // p = 0: the equal-area disc of radius 2; else meridians -pi + 1e-9 and pi - 1e-9 with the
    // parallels +-lim between them.
    IProjection::Boundary Outline(const ForwardTransformation& self) const;
    double p, b, f, g, lim;
    std::shared_ptr<IProjection> equalArea, polyconic, miller;
    std::shared_ptr<const CoordinateRotation> rotation;  // carries (0, 0) to the north pole
};

struct NGS4 : Frame {
    static constexpr auto kHooks = kit::Provides<NGS4>(kit::Hook::kInDomain);
    explicit NGS4(const kit::Inputs& in);
    Vector2 Forward(const Spherical& q) const;
    bool InDomain(const Spherical& q) const noexcept { return kit::InWorld(q) && std::fabs(q.latitude) <= lim; }
    IProjection::Boundary Outline(const ForwardTransformation& self) const;
    double p, b, c, f, g, lim;
    std::shared_ptr<IProjection> mollweide, miller;
};

// NGS5 and NGS6: Mollweide through a full projection that carries the scheme's interceptor.
struct InterruptedMollweide : Frame {
    static constexpr auto kHooks = kit::Provides<InterruptedMollweide>(kit::Hook::kInDomain);
    InterruptedMollweide(const kit::Inputs& in, IInterruption::LongitudePairs north, IInterruption::LongitudePairs south,
                         double centerLongitude);
    Vector2 Forward(const Spherical& q) const { return full->Forward(q); }
    bool InDomain(const Spherical& q) const noexcept { return kit::InWorld(q); }
    IProjection::Boundary Outline(const ForwardTransformation&) const { return interruption->BuildBoundary(*full); }
    std::shared_ptr<IFullProjection> full;
    std::shared_ptr<IInterruption::PartialEquatorial> interruption;
    std::shared_ptr<const ForwardInterceptor> interceptor;
};

struct NGS5 : InterruptedMollweide {
    static constexpr auto kHooks = kit::Provides<NGS5>(kit::Hook::kInDomain);
    explicit NGS5(const kit::Inputs& in);
};
struct NGS6 : InterruptedMollweide {
    static constexpr auto kHooks = kit::Provides<NGS6>(kit::Hook::kInDomain);
    explicit NGS6(const kit::Inputs& in);
    // The lobes of NGS6 and NGS7, and their centre longitude.
    static IInterruption::LongitudePairs North();
    static IInterruption::LongitudePairs South();
    static constexpr double kCenterLongitude = -160;
};

struct MollweideOrthoBlend : Frame {
    static constexpr auto kHooks = kit::Provides<MollweideOrthoBlend>(kit::Hook::kInDomain);
    explicit MollweideOrthoBlend(const kit::Inputs& in);
    Vector2 Forward(const Spherical& q) const;
    bool InDomain(const Spherical& q) const noexcept { return kit::InWorld(q); }
    // The world outline with pole lines, through this map.
    static IProjection::Boundary Outline(const ForwardTransformation& self);
    double w;
    std::shared_ptr<IProjection> component;  // an NGS6Equatorial with p = 1
};

struct NGS7 : Frame {
    static constexpr auto kHooks = kit::Provides<NGS7>(kit::Hook::kInDomain);
    explicit NGS7(const kit::Inputs& in);
    Vector2 Forward(const Spherical& q) const { return outer->Forward(q); }
    bool InDomain(const Spherical& q) const noexcept { return kit::InWorld(q); }
    // The scheme's outline traced through the interrupted map, so that it encloses the lobes as
    // they are drawn.
    IProjection::Boundary Outline(const ForwardTransformation&) const { return interruption->BuildBoundary(*outer); }
    std::shared_ptr<IFullProjection> inner, outer;
    std::shared_ptr<IInterruption::PartialEquatorial> interruption;
    std::shared_ptr<const ForwardInterceptor> interceptor;
};

}  // namespace Composites

class NGS1Polar final : public kit::Aspect<NGS1Polar, Composites::NGS1> { public: using Aspect::Aspect; };
class NGS2Polar final : public kit::Aspect<NGS2Polar, Composites::NGS2> { public: using Aspect::Aspect; };
class NGS3Equatorial final : public kit::Aspect<NGS3Equatorial, Composites::NGS3> { public: using Aspect::Aspect; };
class NGS4Equatorial final : public kit::Aspect<NGS4Equatorial, Composites::NGS4> { public: using Aspect::Aspect; };
class NGS5Equatorial final : public kit::Aspect<NGS5Equatorial, Composites::NGS5> { public: using Aspect::Aspect; };
class NGS6Equatorial final : public kit::Aspect<NGS6Equatorial, Composites::NGS6> { public: using Aspect::Aspect; };
class MollweideOrtho final : public kit::Aspect<MollweideOrtho, Composites::MollweideOrthoBlend> { public: using Aspect::Aspect; };
class NGS7Equatorial final : public kit::Aspect<NGS7Equatorial, Composites::NGS7> { public: using Aspect::Aspect; };
