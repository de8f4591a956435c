#pragma once
// The globe seen from a point on the axis through the projection centre, at P radii from the
// globe's centre: above the centre (P > 1, the vertical perspective, given by the height above
// the surface in kilometres) or beyond the antipode (P < -1, the far-side perspective, given by
// the distance from the centre in radii, seen through the globe). With a = P - 1 the picture is
// rho = a cos phi / (P - sin phi) (a series within 1e-4 of the centre), shown down to the horizon
// sin phi = 1/P, which is the circle of radius a sqrt(1 - 1/P^2) / (a + 1 - 1/P). Scale 1 at the
// centre.
//
// The inverse takes tau = tan(z/2) as the root nearer the centre of rho (P + 1) tau^2 - 2 a tau +
// rho a = 0, tau = rho |a| / (|a| + sqrt(a^2 - rho^2 a (P + 1))): exact next to the centre, where
// asin of the root in sin phi would lose half the digits.

#include "projections/azimuthal/AzimuthalFamily.h"

namespace AzimuthalFamily {

// The view from P = a + 1 radii, shared with the tilted perspective.
struct View {
    // Its constants for a (P = a + 1); the lowest drawn latitude is asin(1/P) raised to the first
    // double whose sine reaches 1/P, and one unit in the last place more.
    static View Of(double a) noexcept;

    // The untilted picture's rho at (sin phi, cos phi, z = pi/2 - phi).
    double Radius(double s, double c, double z) const noexcept;
    // z of the point at rho (within the horizon circle; NaN outside).
    double Distance(double rho) const noexcept;
    // The largest rho^2 the inverse takes: the horizon circle's, and the few units of roundoff
    // by which the forward's images of points next to the horizon land beyond it (one 1e-9
    // degrees inside it, 1e6 km above the pole, lands 2e-16 out).
    double HorizonSquare() const noexcept { return rhoH * rhoH * (1 + 0x1p-48); }

    double phiMin;
    double p;
    double oneOverP;
    double a;
    double oneOverA;
    double a2;
    double rhoH;
};

struct Perspective : Formulas, View {
    static constexpr auto kHooks = kit::Provides<Perspective>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kForwardUnit,
                                                              kit::Hook::kInverseUnit, kit::Hook::kInvertsDirectly);
    static constexpr std::int32_t kBoundaryMode = 1;
    static constexpr bool kInvertsDirectly = true;
    static constexpr const char* kCentreDistance = "Distance from center in multiples of radius";
    static constexpr const char* kSurfaceHeight = "Distance from surface in kms";
    // The James perspective's choice of distance.
    static constexpr const char* kVariant = "Variant";

    // The real parameter decides: labelled kCentreDistance it is the far-side distance v
    // (a = -v - 1), labelled otherwise the height above the surface in kilometres (a = 1000 v / R,
    // R the datum's semi-major axis in metres). The value is taken as stored (not passed through
    // its filter) and must be one its filter accepts. No real parameter is ProjectionFactoryError
    // 3 (with both labels), a NaN error 5: no viewpoint is assumed.
    explicit Perspective(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    // rho / sin z = a / (P - cos z); next to the horizon and within the series' reach of the
    // centre by the angles.
    bool ForwardUnit(const Vector3& u, Vector2& image) const noexcept {
        if (!(u.z > oneOverP + 1e-9) || !(SineOfDistance(u) > 0.001)) return false;
        image = AlongVector(u, a / (p - u.z));
        return true;
    }
    Spherical Inverse(const Vector2& p) const noexcept;
    // From tau = tan(z/2) as Distance takes it: sin z / rho = 2 (tau / rho) / (1 + tau^2) and
    // cos z = (1 - tau^2) / (1 + tau^2). Outside the horizon circle, and next to it (where the
    // angles keep the point above the lowest drawn latitude), by the angles.
    bool InverseUnit(const Vector2& q, Vector3& unit) const noexcept {
        const double rho = DistanceOf(q);
        const double rho2 = rho * rho;  // as Distance squares it, so that both see the same edge
        if (!(rho2 <= rhoH * rhoH * (1 - 0x1p-30))) return false;
        const double absA = std::fabs(a);
        const double d = a2 - rho2 * a * (p + 1);
        const double tauOverRho = absA / (absA + lum::Sqrt(d > 0 ? d : 0));
        const double tau2 = rho2 * tauOverRho * tauOverRho;
        const double k = 1 / (1 + tau2);
        unit = {q.x * (2 * tauOverRho * k), q.y * (2 * tauOverRho * k), (1 - tau2) * k};
        return true;
    }
    bool InDomain(const Spherical& p) const noexcept { return InSphere(p) && p.latitude >= phiMin; }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return HorizonOutline(projection, phiMin); }
};

// The parameters a James far-side perspective is made from: one real labelled kCentreDistance,
// 1.5 when the enumeration kVariant has its first choice selected, 1.368 for its second. No
// enumeration is ProjectionFactoryError 3, a selection that names no choice error 5.
std::shared_ptr<const ProjectionParameterArray> JamesDistance(const ProjectionParameterArray& parameters);

}  // namespace AzimuthalFamily

class PerspectivePolar final : public kit::Aspect<PerspectivePolar, AzimuthalFamily::Perspective> {
public:
    using Aspect::Aspect;
};

class FarsidePerspectivePolar final : public kit::Aspect<FarsidePerspectivePolar, AzimuthalFamily::Perspective> {
public:
    using Aspect::Aspect;
};

// Keeps the converted parameters as its own (GetParameters answers the distance).
class JamesPerspectivePolar final : public kit::Aspect<JamesPerspectivePolar, AzimuthalFamily::Perspective> {
public:
    JamesPerspectivePolar(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                          std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
        : Aspect(std::move(datum), center, center2, AzimuthalFamily::JamesDistance(*parameters), flags) {}
    JamesPerspectivePolar(const JamesPerspectivePolar&) = default;
};
