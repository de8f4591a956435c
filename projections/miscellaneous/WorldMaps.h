#pragma once
// Small world maps of the sphere, each a closed-form forward:
//   Denoyer semi-elliptical   x = lambda cos((0.95 - |lambda|/12 + |lambda|^3/600)(0.9 phi + 0.03 phi^5)), y = phi
//   Larrivée                  x = lambda (1 + sqrt(cos phi)) / 2, y = phi / (cos(lambda/6) cos(phi/2))
//   lateral equidistant       y = phi, x = the great-circle distance from (phi, 0) to (phi, lambda)
//   TsNIIGAiK (Ginzburg VIII) x = lambda (1 - 0.162388 phi^2)(0.87 - 0.000952426 lambda^4),
//                             y = phi (1 + phi^2/12)
//   pseudorthographic         x = 2 sin(lambda/2) cos phi, y = sin phi; inverse in closed form
//   armadillo                 an oblique view about the parallel phi0 = 20 degrees:
//                             x = (1 + cos phi) sin(lambda/2),
//                             y = sin phi cos phi0 + k - (1 + cos phi) sin phi0 cos(lambda/2),
//                             k = (1 + sin phi0 - cos phi0)/2; only north of phi = -atan(cos(lambda/2) cot phi0)
//   Gilbert two-world         the sphere onto a hemisphere (latitude asin(tan(phi/2)), longitude
//                             lambda/2), seen orthographically from above 5 degrees north; the far
//                             side is not mapped.
// The pseudorthographic, Denoyer and TsNIIGAiK have inverses of their own; the others invert
// numerically.

#include "projections/miscellaneous/MiscellaneousFamily.h"

namespace MiscellaneousFamily {

struct Denoyer : Formulas {
    static constexpr auto kHooks = kit::Provides<Denoyer>(kit::Hook::kInDomain, kit::Hook::kInverse);
    Vector2 Forward(const Spherical& p) const noexcept;
    // phi = y; lambda the root in [0, pi] of the parallel's x = |x| (by the root finder, which
    // may end with the thread's cancel_exception), with x's sign. Above 87.7 degrees the parallel
    // folds (x first runs back through 0): the root taken is the one past the fold, the point of
    // the same image. None beyond the poles or the side meridians (a rounding beyond one: on it).
    Spherical Inverse(const Vector2& p) const;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlineLinePoles(projection); }
};

struct Larrivee : Formulas {
    static constexpr auto kHooks = kit::Provides<Larrivee>(kit::Hook::kInDomain);
    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlineLinePoles(projection); }
};

struct LateralEquidistant : Formulas {
    static constexpr auto kHooks = kit::Provides<LateralEquidistant>(kit::Hook::kInDomain);
    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlinePointPoles(projection); }
};

struct TsNIIGAiK : Formulas {
    static constexpr auto kHooks = kit::Provides<TsNIIGAiK>(kit::Hook::kInDomain, kit::Hook::kInverse);
    Vector2 Forward(const Spherical& p) const noexcept;
    // phi from y's cubic and lambda from x's quintic, each by Newton's method (both grow with a
    // slope of 1 and 0.406 at least on the globe); none beyond the pole lines or the side
    // meridians (a rounding beyond one: on it).
    Spherical Inverse(const Vector2& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlineLinePoles(projection); }
};

struct Pseudorthographic : Formulas {
    static constexpr auto kHooks = kit::Provides<Pseudorthographic>(kit::Hook::kInverse, kit::Hook::kInDomain);
    Vector2 Forward(const Spherical& p) const noexcept;
    // Latitude and longitude NaN for |y| > 1, the longitude NaN outside the ellipse x^2/4 + y^2 = 1.
    // At y = +-1, where sin phi rounds to +-1 on the parallels next to the pole too, the point
    // on the first of them that reaches x (the pole itself at x = 0), or none.
    Spherical Inverse(const Vector2& p) const noexcept;
    bool InEllipse(const Vector2& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlineLinePoles(projection); }
};

struct Armadillo : Formulas {
    static constexpr auto kHooks = kit::Provides<Armadillo>(kit::Hook::kInDomain);
    // The fixed parallel, 20 degrees.
    static constexpr double kPhi0 = 0.3490658503988659;
    // The outline's margin inside the antimeridian and the southern limit: 16 units of 2^-53.
    static constexpr double kMargin = 16 * 0x1p-53;
    Armadillo();

    Vector2 Forward(const Spherical& p) const noexcept;
    // North of the southern limit at the point's longitude (NaN: false).
    bool InDomain(const Spherical& p) const noexcept;
    // The southern limit at longitude lambda.
    double SouthernLimit(double lambda) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    double sin0, cos0, cot0, k;
};

struct Gilbert : Formulas {
    static constexpr auto kHooks = kit::Provides<Gilbert>(kit::Hook::kInDomain);
    // 2 cos(2.5 degrees) sqrt(cos 5 degrees): scale 1 at (5 N, 0), the plane's origin.
    static constexpr double kScale = 1.9942911395269496;

    Vector2 Forward(const Spherical& p) const noexcept;
    // On the near side of the horizon (NaN: false).
    bool InDomain(const Spherical& p) const noexcept;
    // The half-width of the visible longitudes at latitude phi.
    static double LongitudeLimit(double phi) noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

}  // namespace MiscellaneousFamily

class DenoyerSemielliptical final : public kit::Aspect<DenoyerSemielliptical, MiscellaneousFamily::Denoyer> {
public:
    using Aspect::Aspect;
};
class LarriveeEquatorial final : public kit::Aspect<LarriveeEquatorial, MiscellaneousFamily::Larrivee> {
public:
    using Aspect::Aspect;
};
class LateralEquidistantEquatorial final : public kit::Aspect<LateralEquidistantEquatorial, MiscellaneousFamily::LateralEquidistant> {
public:
    using Aspect::Aspect;
};
class TsNIIGAiKEquatorial final : public kit::Aspect<TsNIIGAiKEquatorial, MiscellaneousFamily::TsNIIGAiK> {
public:
    using Aspect::Aspect;
};
class PseudorthographicEquatorial final : public kit::Aspect<PseudorthographicEquatorial, MiscellaneousFamily::Pseudorthographic> {
public:
    using Aspect::Aspect;
    bool IsInverseDefined(const Vector2& p) const override { return GetFormulas().InEllipse(p); }
};
class ArmadilloOblique final : public kit::Aspect<ArmadilloOblique, MiscellaneousFamily::Armadillo> {
public:
    using Aspect::Aspect;
};
class GilbertTwoWorld final : public kit::Aspect<GilbertTwoWorld, MiscellaneousFamily::Gilbert> {
public:
    using Aspect::Aspect;
};
