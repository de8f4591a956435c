#pragma once
// What the lenticular family's projections share, on the projection kit (projection/kit/AspectKit.h
// and catalogue/kit/FamilyKit.h).
//
// The family's maps show the whole world in the equatorial aspect, on the sphere alone; the
// framework turns the centre. Formulas take the longitude as stored, in [-pi, pi], and most test
// their domain themselves (the whole world, kit::InWorld), giving no image outside it. Plane
// coordinates are in units of the sphere's radius.
//
// An aspect's formulas derive from LenticularFamily::Formulas and state their own outline. The
// composites (Vessik's, the homotopies, the kiss) make their components by registered name through
// Component; a name not registered ends their construction with ProjectionManagerError 1.
//
// The family's descriptors are made and registered in LenticularCatalogue.cpp.

#include "catalogue/kit/FamilyKit.h"
#include "numerics/geodesy/MathRange.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/kit/AspectKit.h"
#include "projection/kit/NewtonRoot.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class ProjectionParameterArray;

namespace LenticularFamily {

using lum::kHalfPi;
using lum::kPi;
using lum::kQuarterPi;
using lum::kRadiansPerDegree;
using kit::InWorld;
using kit::kNoImage;
using kit::kNoPoint;

inline constexpr double kOneOverPi = 1 / kPi;
// The eastern meridian of the world outlines, eight units of 2^-53 inside pi.
inline constexpr double kE8 = kPi - 8 * 0x1p-53;
// The relative step below which the family's Newton loops take one more step and stop:
// sqrt(2^-53).
inline constexpr double kNewtonTolerance = 1.0536712127723509e-08;
inline constexpr double kSqrt2 = 1.4142135623730951;

// The labels of the Hammer curvature W: the Hammer's own, the Briesemeister's and the presets'.
inline constexpr const char* kHammerCurvature = "Parallel curvature 0 << W \u2264 1.0";
inline constexpr const char* kCurvatureW = "Parallel curvature W";

// Guarded Newton loop of the family: kit::NewtonRoot with the family's tolerance from v; `cap`
// bounds the number of steps (0: none).
template <class Step>
double GuardedNewton(double v, Step&& step, int cap = 0) noexcept {
    return kit::NewtonRoot(v, kNewtonTolerance, step, cap);
}

// The generic numeric inverse's answer `guess` for the plane point `target`, polished by Newton's
// method on the forward of `f` (Jacobian by central differences, steps kept on the globe): the
// guess itself where it is not a point, where the Jacobian is singular (a pole that is a point) or
// where no step brings the image nearer; next to a pole line, the point on it whose image is
// nearer, if one is.
template <class F>
Spherical PolishInverse(const F& f, const Vector2& target, Spherical guess) noexcept {
    if (!(guess.latitude == guess.latitude && guess.longitude == guess.longitude)) return guess;
    Vector2 image = f.Forward(guess);
    double miss = std::hypot(image.x - target.x, image.y - target.y);
    for (int step = 0; step < 8 && miss > 0; ++step) {
        constexpr double h = 1e-7;
        // Central differences, one-sided against the edges of the globe.
        const double up = std::fmin(guess.latitude + h, kHalfPi), down = std::fmax(guess.latitude - h, -kHalfPi);
        const double east = std::fmin(guess.longitude + h, kPi), west = std::fmax(guess.longitude - h, -kPi);
        const Vector2 dPhi = (f.Forward({up, guess.longitude, 0}) - f.Forward({down, guess.longitude, 0})) * (1 / (up - down));
        const Vector2 dLambda = (f.Forward({guess.latitude, east, 0}) - f.Forward({guess.latitude, west, 0})) * (1 / (east - west));
        const double det = dPhi.x * dLambda.y - dPhi.y * dLambda.x;
        if (!(std::fabs(det) > 1e-12)) break;
        const double rx = target.x - image.x, ry = target.y - image.y;
        const Spherical next{Math::Clamp(-kHalfPi, guess.latitude + (rx * dLambda.y - ry * dLambda.x) / det, kHalfPi),
                             Math::Clamp(-kPi, guess.longitude + (dPhi.x * ry - dPhi.y * rx) / det, kPi), 0};
        const Vector2 nextImage = f.Forward(next);
        const double nextMiss = std::hypot(nextImage.x - target.x, nextImage.y - target.y);
        if (!(nextMiss < miss)) break;
        guess = next, image = nextImage, miss = nextMiss;
    }
    // Next to a pole line the latitude's differences are one-sided and the steps stall short of
    // the line, where the map flattens so that points 1e-9 rad inside share the line's images to
    // the last digit (a point on it came back 1.5e-9 to 3e-8 rad inside): the pole with the
    // longitude that puts the image on the line nearest the target is taken where it misses no
    // more.
    if (kHalfPi - std::fabs(guess.latitude) < 1e-6) {
        Spherical pole{std::copysign(kHalfPi, guess.latitude), guess.longitude, 0};
        Vector2 poleImage = f.Forward(pole);
        double poleMiss = std::hypot(poleImage.x - target.x, poleImage.y - target.y);
        for (int step = 0; step < 8 && poleMiss > 0; ++step) {
            constexpr double h = 1e-7;
            const double east = std::fmin(pole.longitude + h, kPi), west = std::fmax(pole.longitude - h, -kPi);
            const Vector2 along = (f.Forward({pole.latitude, east, 0}) - f.Forward({pole.latitude, west, 0})) * (1 / (east - west));
            const double squared = along.x * along.x + along.y * along.y;
            if (!(squared > 1e-24)) break;  // a pole that is a point
            const double move = ((target.x - poleImage.x) * along.x + (target.y - poleImage.y) * along.y) / squared;
            const Spherical next{pole.latitude, Math::Clamp(-kPi, pole.longitude + move, kPi), 0};
            const Vector2 nextImage = f.Forward(next);
            const double nextMiss = std::hypot(nextImage.x - target.x, nextImage.y - target.y);
            if (!(nextMiss < poleMiss)) break;
            pole = next, poleImage = nextImage, poleMiss = nextMiss;
        }
        if (poleMiss <= miss) return pole;
    }
    return guess;
}

struct Formulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    static bool InDomain(const Spherical& p) noexcept { return InWorld(p); }
};

// Poles that are points: meridians -pi up and E8 down.
inline IProjection::Boundary PointedPoles(const ForwardTransformation& projection) { return Projection::MakeOutlinePointPoles(projection); }
// Poles that are lines: meridian -pi, north pole eastward, meridian E8, south pole westward.
inline IProjection::Boundary FlatPoles(const ForwardTransformation& projection) { return Projection::MakeOutlineLinePoles(projection); }
// The circle of radius 2 about the origin, clockwise from (2, 0): the outline of the Hammer with
// W = 1, whose far meridians collapse onto it.
IProjection::Boundary RadiusTwoCircle();

// A projection registered as `name`, made by the factory of the aspect that name stands for with
// `datum`, the centres and `parameters` (the factory's own defaults, copied, when null). Throws
// ProjectionManagerError 1 for a name not registered and what the factory throws.
std::shared_ptr<IProjection> Component(const char* name, std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                       const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters);
// The same about the centre (0, 0, 0).
std::shared_ptr<IProjection> Component(const char* name, std::shared_ptr<const Datum> datum,
                                       std::shared_ptr<const ProjectionParameterArray> parameters = nullptr);

// One real parameter with its filter, both state flags set.
std::shared_ptr<ProjectionParameterArray> RealParameter(const char* label, double value, std::shared_ptr<const RealFilter> filter);

// A new enumeration labelled `label` with its choices, `selected` chosen.
std::shared_ptr<ProjectionParameterValue> Choices(const char* label, std::initializer_list<const char*> choices, std::uint16_t selected = 0);

// A preset whose parameters are not its base's values: a clone of the default factory of the
// registered `base`, initialised again as IProjectionFactory::kSecondForm with its own defaults,
// names (full = menu), restrictions (none given: nothing fixed), property byte and injections,
// about the centre (0, 0, 0); kind, datum, extent, interruption and prime meridian stay the
// base's. ProjectionManagerError 1 while the base is not registered.
struct OwnPreset {
    const char* name = nullptr;
    const char* group = "";
    const char* base = nullptr;
    std::vector<const char*> names{};
    std::shared_ptr<const ProjectionParameterArray> parameters{};
    std::optional<AspectFlags> flags{};
    std::uint8_t properties = 0;
    std::shared_ptr<const ParameterInjections> injections{};
};
std::unique_ptr<IProjectionDescriptor> MakeOwnPreset(const OwnPreset& preset);

// A new descriptor of the lenticular projection class, with its aspects.
inline std::unique_ptr<IProjectionDescriptor> Describe(const kit::DescriptorNames& names, std::initializer_list<kit::AspectEntry> aspects) {
    return kit::Describe(names, ProjectionClass::MakeLenticular(), aspects);
}
inline std::unique_ptr<IProjectionDescriptor> Describe(std::initializer_list<kit::AspectEntry> aspects) { return Describe({}, aspects); }

}  // namespace LenticularFamily
