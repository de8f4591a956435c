#pragma once
// Dietrich and Kitada's equal-area lenticular map, and its homotopy with the Hammer.
//
// Dietrich-Kitada: the meridians are circular arcs through the poles (0, +-sqrt 2); the meridian
// of longitude lambda is the arc of centre (-sqrt 2 cot theta, 0) and radius sqrt 2 / sin theta,
// theta fixed by L = |lambda| through
//   (theta - sin theta cos theta) / sin^2 theta = L,
// and the point's angle psi along it by the latitude (t = sin|phi|):
//   sin psi - psi cos theta = t (sin theta - theta cos theta).
// Then x = sgn(lambda) sqrt 2 (cos psi - cos theta) / sin theta, y = sgn(phi) sqrt 2 sin psi
// / sin theta; on the central meridian y = 2 sqrt 2 sin(phi / 3). Both equations are solved by the
// family's guarded Newton loop, by their power series below L = 2^-8. Near the poles the psi
// equation has a double root, so the loop there converges linearly (capped at 30 steps): a pole
// lands within 2e-8 of (0, +-sqrt 2). No closed-form inverse.
//
// Dietrich-Hammer homotopy of weight W between an initial and a terminal map (the two above, in
// the order the choice "Initial projection" gives): the initial map shrunk by W, taken back to the
// sphere by the initial inverse, mapped by the terminal, enlarged by 1/W, then turned by a fixed
// matrix R that keeps areas at the centre and moves its shape from the initial's to the
// terminal's. With J1, J2 the Jacobians of the two at the centre ([[x_lambda, x_phi],
// [y_lambda, y_phi]]) and N(B) = B / sqrt(det B):  R = N(W I + (1-W) J1) N(W I + (1-W) J2^-1).
// W = 0 and W = 1 are the components themselves.
// For W in [0, 1] the inverse undoes these steps in turn: R^-1, shrunk by W, the terminal
// inverse, the initial forward, enlarged by 1/W, the initial inverse. The shrunk image of a map
// point lies on the map, so a plane point is off the homotopy's map exactly where one of the two
// inverses refuses its point (or answers one off the globe): a refusal costs at most one numeric
// inverse of a component, not a numeric search over the homotopy's own forward, each of whose
// images takes one. Beyond [0, 1] the forward may reach the sphere through the Hammer inverse's
// points off the globe, which no inverse of the terminal map returns: there the inverse above
// does not serve (InverseServes), and the projection's generic numeric inverse does, polished by
// Newton's method on the forward (Refine).

#include "projections/lenticular/LenticularFamily.h"

namespace LenticularFamily {

struct DietrichKitadaMap : Formulas {
    static constexpr auto kHooks = kit::Provides<DietrichKitadaMap>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The generic numeric inverse, polished by Newton's method on the forward.
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    static constexpr double kSeriesLimit = 0.00390625;  // 2^-8
    static constexpr double kNinePi = 9 * kPi;

    static Vector2 Forward(const Spherical& p) noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }
};

// The labels of the homotopy's parameters.
inline constexpr const char* kInitialProjection = "Initial projection";
inline constexpr const char* kTerminalWeight = "Weight of terminal projection";

struct DietrichHammerBlend : Formulas {
    static constexpr auto kHooks =
        kit::Provides<DietrichHammerBlend>(kit::Hook::kInDomain, kit::Hook::kInverse, kit::Hook::kInverseServes, kit::Hook::kRefine);

    // Throws ProjectionManagerError 1 when "Hammer" or "Dietrich-Kitada" is not registered.
    explicit DietrichHammerBlend(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const;
    // The point whose image is p (above), for a weight in [0, 1]; kNoPoint off the map.
    Spherical Inverse(const Vector2& p) const;
    // Whether Inverse serves this weight: in [0, 1].
    bool InverseServes() const { return weight >= 0 && weight <= 1; }
    // The generic numeric inverse (other weights), polished by Newton's method on the forward.
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }

    std::shared_ptr<IProjection> initial, terminal;
    double weight, invWeight;
    double r00, r01, r10, r11;  // R, applied to a column vector
    double i00, i01, i10, i11;  // R^-1
};

}  // namespace LenticularFamily

class DietrichKitada final : public kit::Aspect<DietrichKitada, LenticularFamily::DietrichKitadaMap> {
public:
    using Aspect::Aspect;
};

class DietrichHammer final : public kit::Aspect<DietrichHammer, LenticularFamily::DietrichHammerBlend> {
public:
    using Aspect::Aspect;
};
