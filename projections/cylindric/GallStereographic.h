#pragma once
// Gall stereographic, a sphere: x = lambda c, y = (1 + c) tan(phi/2), c = cos 45 degrees; poles
// at +-1.7071068. Its closed-form inverse is not limited to the map.

#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct GallStereographic : Formulas {
    static constexpr auto kHooks = kit::Provides<GallStereographic>(kit::Hook::kInverse, kit::Hook::kSearch, kit::Hook::kInDomain);
    Vector2 Forward(double phi, double lambda) const { return {lambda * c, lum::Tan(phi * 0.5) * (c + 1)}; }
    Spherical Inverse(const Vector2& p) const { return {lum::Atan(p.y * oneOverCPlusOne).ToScalar() * 2.0, oneOverC * p.x, 0}; }

    double c = lum::Sqrt(2.0) * 0.5;
    double oneOverC = 1 / c;
    double oneOverCPlusOne = 1 / (c + 1);
};

}  // namespace CylindricFamily

class GallStereographicEquatorial final : public kit::Aspect<GallStereographicEquatorial, CylindricFamily::GallStereographic> {
public:
    using Aspect::Aspect;
};
