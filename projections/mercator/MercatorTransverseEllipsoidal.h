#pragma once
// The conformal transverse Mercator of the ellipsoid ("ellipsoidal transverse Mercator",
// "Gauss-Krüger"), for the whole ellipsoid, far side included; also the map inside every UTM zone.
//
// Plane frame: x along the central meridian, minus the northing (north towards −x); y the
// easting; units of the semimajor axis times the central scale k0 (the parameter "Scale factor
// along central meridian" passed through its own filter: with the nominal-scale filter a scale
// that is not positive becomes 1). The pole
// lies at x = −k0·E(e), the far side's equator at x = ∓2k0·E(e).
//
// Near the central meridian of ellipsoids with e < 0.1 the sixth-order Krüger series (forward
// while sin(λ/2)·cos φ < 0.45, inverse while |y|/k0 < 1.3), elsewhere the exact form on the
// complex latitude plane. On the Earth both series are within 1e-13 of the exact form, so a
// round trip returns the point to 1e-12 rad wherever the map is not too flat to carry it.
//
// Domain: the whole ellipsoid except the equator beyond the branch longitudes ±(1 − e)·π/2.
// Outside it, and off the map in the plane, the results are NaN. Immutable after construction;
// nothing throws or allocates per point.

#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projections/mercator/MercatorFamily.h"
#include "projections/mercator/TransverseMercatorCore.h"

namespace Mercator {

struct TransverseOfEllipsoid : TransverseMercatorCore {
    static constexpr auto kHooks = kit::Provides<TransverseOfEllipsoid>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kAnalyzer);
    static constexpr std::int32_t kAspectKind = kTransverse;
    static constexpr std::int32_t kBoundaryMode = 0;

    explicit TransverseOfEllipsoid(const kit::Inputs& in);

    bool InDomain(const Spherical& p) const noexcept { return IsInDomain(p); }
    // One closed path: the parallels just north and south of the equator between the branch
    // longitudes ±(1 − e)·π/2 and ±(1 + e)·π/2, joined by the far side's equator images.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
    std::shared_ptr<IProjectionAnalyzer> Analyzer(const Projection& projection) const;
    const TransverseMercatorCore& GetCore() const noexcept { return *this; }
};

// The transverse Mercator's scale and first partials in closed form, from its own copies of e,
// k', k0 and the latitude plane (it keeps no reference to the projection beyond the generic
// analyzer's). The scale is the same in every direction; not finite at the poles.
class MercatorTransverseEllipsoidalAnalyzer final : public ProjectionAnalyzer {
public:
    MercatorTransverseEllipsoidalAnalyzer(const ForwardTransformation& projection, double eccentricitySquared,
                                          const TransverseMercatorCore& core) noexcept;
    MercatorTransverseEllipsoidalAnalyzer(const MercatorTransverseEllipsoidalAnalyzer&) noexcept = default;

    std::shared_ptr<IProjectionAnalyzer> Clone() const override;
    FirstOrder PartialsImpl(const Spherical& p) override;
    double ScaleHSquaredImpl(const Spherical& p) override;
    double ScaleKSquaredImpl(const Spherical& p) override;
    double ScaleHImpl(const Spherical& p) override;
    double ScaleKImpl(const Spherical& p) override;
    Scales ScalesHKImpl(const Spherical& p) override;

private:
    double ScaleSquared(const Spherical& p) const noexcept;

    double fE;
    double fKPrime;
    double fK0;
    LatitudePlane fPlane;
};

class MercatorTransverseEllipsoidal final : public kit::Aspect<MercatorTransverseEllipsoidal, TransverseOfEllipsoid> {
public:
    using Aspect::Aspect;
};

}  // namespace Mercator
