#pragma once
// Canters' equal-area map of Europe: an oblique Lambert azimuthal equal-area projection about a
// centre near 49 N, 7 E, two area-preserving polynomial steps of the plane and a turn of the plane.
// The "Polynomial order" chooses the coefficients, the centre's latitude (50 N for the first order,
// 49 N for the others) and the turn. With X, Y the azimuthal plane point, P the coefficient
// polynomial of each axis and D(t) = d(t P(t))/dt:
//   u = X Px(X), v = Y / Dx(X)   then   X2 = u / Dy(v), Y2 = v Py(v),
// each step of Jacobian 1. The map shows the box 20 N to 80 N, 40 W to 90 E.
//
// The inverse is exact: each step is undone by one monotone equation in one unknown (Newton's
// method, kept inside a bracket that it falls back to halving), then the azimuthal projection and
// the turn of the sphere.

#include "projections/azimuthal/AzimuthalFamily.h"

#include "boundaries/transforms/CoordinateRotation.h"

namespace CantersFamily {

using namespace AzimuthalFamily;

struct CantersEU : AzimuthalFamily::Formulas {
    static constexpr auto kHooks =
        kit::Provides<CantersEU>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kImposedCenter, kit::Hook::kInvertsDirectly);
    static constexpr std::int32_t kAspectKind = 5;
    static constexpr bool kInvertsDirectly = true;
    static constexpr const char* kOrder = "Polynomial order";
    // The catalogue's centre of the map, 49 N, 7 E: the projection's own turn (to its order's
    // centre) is applied by its formulas, so the map's centre stays here and the full projection
    // adds no turn of its own.
    static constexpr double kCentreLatitude = 0.8552113334772214, kCentreLongitude = 0.12217304763960307;

    explicit CantersEU(const kit::Inputs& in);

    static ProjectionCenter ImposedCenter(const ProjectionParameterArray&) noexcept { return {kCentreLatitude, kCentreLongitude, 0}; }

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    static bool InDomain(const Spherical& p) noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection);

    // The polynomial of a coefficient list and its D, by Horner's rule.
    double P(const double* c, double t) const noexcept;
    double D(const double* c, double t) const noexcept;

    std::uint32_t terms;  // n
    const double* cx;
    const double* cy;
    CoordinateRotation rotation;
    InverseCoordinateRotation back;
    double cosA, sinA;  // the plane's turn
};

}  // namespace CantersFamily

class CantersOblique final : public kit::Aspect<CantersOblique, CantersFamily::CantersEU> {
public:
    using Aspect::Aspect;
};
