#pragma once
// Two small conics of the sphere whose apex lies at the plane's origin (y = -rho cos(n lambda), no
// latitude of origin), both inverted exactly by their own closed forms although the catalogue
// declares no inverse for them:
//
// Tissot's equal-area conic, its cone fitted to the band between a southern and a northern limit:
//   c = cos((phiS - phiN) / 2), n = sin((phiN + phiS) / 2), C = (c / n + n / c) / 2
//   rho = sqrt((C - sin phi) 2 / n);   inverse sin phi = C - rho^2 n / 2, lambda = theta / n
// Limits symmetric about the equator make n = 0: no image (the constants are infinite).
//
// Braun's stereographic conic, fixed: n = 1/2, the north pole at the apex,
//   rho = 1.5 (sqrt 3 - tan((phi + pi/6) / 2));   inverse phi = 2 atan(sqrt 3 - rho / 1.5) - pi/6
//
// Forward: latitudes in [-pi/2, pi/2], longitudes in [-pi, pi] and a height that is a number, else
// no image.

#include "projections/conic/ConicFamily.h"

namespace ConicFamily {

// The labels of the Tissot conic's band.
inline constexpr const char* kSouthernLimit = "Southern latitudinal limit";
inline constexpr const char* kNorthernLimit = "Northern latitudinal limit";

struct TissotConic : Formulas {
    static constexpr auto kHooks = kit::Provides<TissotConic>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;

    explicit TissotConic(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return Projection::MakeOutlineLinePoles(projection); }

    double C, n, invN;
};

struct BraunConic : Formulas {
    static constexpr auto kHooks = kit::Provides<BraunConic>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;
    static constexpr double kA = 1.7320508075688772;          // sqrt 3
    static constexpr double kPhiShift = 0.5235987755982988;   // pi / 6

    static Vector2 Forward(const Spherical& p) noexcept;
    static Spherical Inverse(const Vector2& p) noexcept;
    // Meridians -pi up and pi - 4 * 2^-53 down (the north pole is the apex), the south pole's
    // line westward.
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

}  // namespace ConicFamily

class TissotConicEquatorial final : public kit::Aspect<TissotConicEquatorial, ConicFamily::TissotConic> {
public:
    using Aspect::Aspect;
};

class BraunConicEquatorial final : public kit::Aspect<BraunConicEquatorial, ConicFamily::BraunConic> {
public:
    using Aspect::Aspect;
};
