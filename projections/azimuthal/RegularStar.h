#pragma once
// The regular star: the hemisphere about the centre as in the azimuthal equidistant projection (a
// disc of radius pi/2), the far hemisphere unfolded into n triangular spikes (3 <= n <= 24, else
// 6) each ending in the antipode. A southern point lies on the straight segment from its
// meridian's equator point E to the tip T of its spike (the spike centred on the meridian k w
// nearest its own, w = 2 pi/n), at distance pi/2 - phi from the centre, so the far parallels are
// circles cut by the spikes' straight sides. The Berghaus star is its preset with five spikes.
//
// For three spikes the spikes' sides touch the equator circle at the notches, where the map
// squeezes the longitudes to nothing: next to them no inverse can give the longitude back to more
// than a few digits.
//
// The inverse is exact: phi = pi/2 - |P|; inside the disc the direction is the longitude, and in a
// spike the line from its tip through the point meets the equator circle at E, whose direction is
// the longitude. A point between the spikes (outside both sides of the spike its direction picks)
// is off the map: NaN.

#include "projections/azimuthal/AzimuthalFamily.h"

namespace AzimuthalFamily {

struct RegularStar : Formulas {
    static constexpr auto kHooks = kit::Provides<RegularStar>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;
    static constexpr const char* kSpikes = "Spike count (integer) 3 ≤ n ≤ 24";

    explicit RegularStar(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    // The spike count, the spike width (radians) and its reciprocal.
    std::uint32_t n;
    double w;
    double wInverse;
    // A spike's half-width across its axis per unit of distance from its tip: its sides run from
    // the tip (pi from the centre) to the notches (pi/2, half a spike off the axis), so
    // sin(w/2) / (2 - cos(w/2)).
    double sideSlope;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

}  // namespace AzimuthalFamily

class RegularStarPolar final : public kit::Aspect<RegularStarPolar, AzimuthalFamily::RegularStar> {
public:
    using Aspect::Aspect;
};
