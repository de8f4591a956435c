#pragma once
// The quasiazimuthal equal-area polygon: the whole sphere on a regular n-gon (3 <= n <= 999, else
// 5) of circumradius K = 2 sqrt(2 pi/(n sin(2 pi/n))), area 4 pi. Each circle about the centre
// becomes the outline scaled by sin(z/2); within each half-sector (pi/n of longitude, from a
// vertex direction to a side's middle) the direction o of a meridian is chosen so that the swept
// area stays proportional to longitude: tan o = m h S/(m S + 2 pi h), S = sin(2 pi/n),
// h = -cot(pi/n), m the longitude's offset in the half-sector times n. The meridian 0 runs down to
// the middle of the bottom side.
//
// The inverse is exact: the direction gives the half-sector and o, o gives m (a closed form), and
// the distance against the polygon's reach in that direction gives z.

#include "projections/azimuthal/AzimuthalFamily.h"

namespace AzimuthalFamily {

struct PolygonQuasiazimuthal : Formulas {
    static constexpr auto kHooks =
        kit::Provides<PolygonQuasiazimuthal>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;
    static constexpr const char* kVertices = "Polygon vertex count n ≥ 3";

    explicit PolygonQuasiazimuthal(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return AntipodeCircle(projection); }

    std::uint32_t n;
    double nInverse;  // 1/n
    double s, c;      // sin and cos of 2 pi/n
    double h;         // s/(c - 1) = -cot(pi/n)
    double k;         // the circumradius
};

}  // namespace AzimuthalFamily

class PolygonQuasiazimuthalPolar final : public kit::Aspect<PolygonQuasiazimuthalPolar, AzimuthalFamily::PolygonQuasiazimuthal> {
public:
    using Aspect::Aspect;
};
