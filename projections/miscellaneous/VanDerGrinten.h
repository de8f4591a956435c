#pragma once
// Van der Grinten's four world maps. Each keeps the equator true to length (x = lambda, y = 0).
//   I    meridians and parallels circular arcs, the whole sphere in the circle of radius pi; the
//        central meridian y = pi tan(theta / 2), sin theta = |2 phi / pi|. Each point is the
//        meeting of its parallel's and its meridian's circle, the larger root of a quadratic.
//   II   the same circle, meridians meeting the parallels at right angles.
//   III  the same circle, parallels straight: y = pi F, F = tan(theta / 2); inverse in closed form.
//   IV   the "apple shaped": circle arcs, central meridian true to length, poles (0, +-pi/2);
//        its forward in sums of terms of one sign, exact to rounding (its numbers grow as
//        1 / phi^2 next to the equator and as 1 / lambda next to the central meridian).
// Next to the centre and the central meridian the formulas' quotients lose their digits and
// short expansions about them serve.

#include "projections/miscellaneous/MiscellaneousFamily.h"

namespace MiscellaneousFamily {

struct VanDerGrintenI : Formulas {
    static constexpr auto kHooks = kit::Provides<VanDerGrintenI>(kit::Hook::kInverse, kit::Hook::kInDomain);
    Vector2 Forward(const Spherical& p) const noexcept;
    // The latitude from the cubic that y's formula gives it, polished by Newton's method along
    // the meridian next to the rim, the centre and the poles; the longitude from the quadratic in
    // x's; within 1e-13 rad of the point; NaN outside the closed disc of radius pi.
    Spherical Inverse(const Vector2& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlinePointPoles(projection); }
};

struct VanDerGrintenII : Formulas {
    static constexpr auto kHooks = kit::Provides<VanDerGrintenII>(kit::Hook::kInDomain, kit::Hook::kRefine);
    Vector2 Forward(const Spherical& p) const noexcept;
    // The poles are the top and bottom of the rim, about which the map goes as the square root
    // of the distance from the pole: where the numeric inverse finds no point there, the search
    // next to the pole answers.
    Spherical Refine(const Vector2& p, const Spherical& guess) const;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlinePointPoles(projection); }
};

struct VanDerGrintenIII : Formulas {
    static constexpr auto kHooks = kit::Provides<VanDerGrintenIII>(kit::Hook::kInverse, kit::Hook::kInDomain);
    Vector2 Forward(const Spherical& p) const noexcept;
    // NaN outside the closed disc of radius pi.
    Spherical Inverse(const Vector2& p) const noexcept;
    // Within the closed disc of radius pi, whose rim takes in the images of the edge meridians
    // that rounding puts a few units beyond it (false for NaN).
    static bool InDisc(const Vector2& p) noexcept;
    static constexpr double kRimSlack = 1e-15;
    // The circle of radius pi, clockwise from (pi, 0).
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

struct VanDerGrintenIV : Formulas {
    static constexpr auto kHooks = kit::Provides<VanDerGrintenIV>(kit::Hook::kInDomain);
    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlinePointPoles(projection); }
};

}  // namespace MiscellaneousFamily

class vanDerGrintenIEquatorial final : public kit::Aspect<vanDerGrintenIEquatorial, MiscellaneousFamily::VanDerGrintenI> {
public:
    using Aspect::Aspect;
    bool IsInverseDefined(const Vector2& p) const override { return MiscellaneousFamily::VanDerGrintenIII::InDisc(p); }
};
class vanDerGrintenIIEquatorial final : public kit::Aspect<vanDerGrintenIIEquatorial, MiscellaneousFamily::VanDerGrintenII> {
public:
    using Aspect::Aspect;
};
class vanDerGrintenIIIEquatorial final : public kit::Aspect<vanDerGrintenIIIEquatorial, MiscellaneousFamily::VanDerGrintenIII> {
public:
    using Aspect::Aspect;
    bool IsInverseDefined(const Vector2& p) const override { return MiscellaneousFamily::VanDerGrintenIII::InDisc(p); }
};
class vanDerGrintenIVEquatorial final : public kit::Aspect<vanDerGrintenIVEquatorial, MiscellaneousFamily::VanDerGrintenIV> {
public:
    using Aspect::Aspect;
};
