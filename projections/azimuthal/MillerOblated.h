#pragma once
// Miller's oblated stereographic map of Europe and Africa, fixed on the globe: the sphere turned
// so that 18 deg N, 20 deg E lies at (0, 0), the equatorial stereographic z = X + iY of the turned
// point, then the conformal cubic w = f (z + (Q/12) z^3) whose lines of equal scale are ovals of
// angular semi-axes the east-west and north-south "elliptical radii" (degrees, 0 < r < 90, else
// 39 deg 57' 25" and 52 deg 56' 30"): with A and B the squared tangents of their halves,
// Q = (B - A)/(A^2 + A + B + B^2) and f = 1/sqrt((Q A + 1)(A + 1)).
//
// The domain is fixed on the globe: the meridians 135 W to 178 E, narrowed south of 15 N to
// 105 W and 150 E. The map's centre does not move it: both centres are 18 N, 20 E.
//
// The inverse is exact: the cubic inverted by Newton's method on the complex plane (a handful of
// steps from z = w/f, with a cap), then the stereographic and the turn undone. Where the cubic
// folds, next to the date line, the root whose point lies in the domain is the one taken.

#include "projections/azimuthal/AzimuthalFamily.h"

#include "boundaries/transforms/CoordinateRotation.h"

#include <complex>

namespace AzimuthalFamily {

struct OblatedStereographic : Formulas {
    static constexpr auto kHooks = kit::Provides<OblatedStereographic>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kImposedCenter,
                                                                       kit::Hook::kInvertsDirectly);
    static constexpr std::int32_t kAspectKind = 5;
    static constexpr bool kInvertsDirectly = true;
    static constexpr const char* kEastWest = "East/west elliptical radius in degrees";
    static constexpr const char* kNorthSouth = "North/south elliptical radius in degrees";
    // 18 N, 20 E.
    static constexpr double kCentreLatitude = 0.3141592653589793;
    static constexpr double kCentreLongitude = 0.3490658503988659;

    explicit OblatedStereographic(const kit::Inputs& in);

    static ProjectionCenter ImposedCenter(const ProjectionParameterArray&) noexcept {
        return {kCentreLatitude, kCentreLongitude, 0};
    }

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    // The point of the globe whose turned stereographic image is z.
    Spherical Point(const std::complex<double>& z) const noexcept;
    static bool InDomain(const Spherical& p) noexcept;
    // The domain widened by slack (radians) on every side.
    static bool InDomain(const Spherical& p, double slack) noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection);

    CoordinateRotation rotation;
    InverseCoordinateRotation back;
    double q12;    // Q/12
    double scale;  // f
};

}  // namespace AzimuthalFamily

class MillerOblated final : public kit::Aspect<MillerOblated, AzimuthalFamily::OblatedStereographic> {
public:
    using Aspect::Aspect;
};
