#pragma once
// One zone of the Universal Transverse Mercator grid, chosen by its designator ("10T": a zone
// number and a latitude band letter) in its text parameter "UTM Zone".
//
// Inside, the ellipsoidal transverse Mercator ("Gauss-Krüger", from the registry) with scale
// 0.9996 on the zone's central meridian λ0 = (6·zone index − 177)°, shifted by the false easting
// of 500 000 m and, in the southern bands C to M, the false northing of 10 000 000 m:
//   x = easting, y = northing, in units of the semimajor axis a (the metres divided by a).
// The centres a factory passes are ignored: the zone's centre (0, λ0, π/2) is both. The zone is
// read with ParseZoneDesignator, as the Part of the zones says: a designator the grammar refuses
// reads as "10T".
//
// The domain is the zone's 6° × 8° cell (12° tall in band X, wider or narrower where the grid's
// exceptions at 31V, 32V and 31X to 37X say so), widened by half a degree on every side; points
// outside it still project, the domain test tells them apart. Zones 1 and 60 reach across the
// antimeridian. Construction may throw the registry's and the zone factory's errors; evaluation
// never throws. Immutable after construction.

#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projections/mercator/MercatorFamily.h"
#include "projections/mercator/MercatorTransverseEllipsoidal.h"

namespace Mercator {

// The zone designation: zone index 0 to 59 for zones 1 to 60 (the grammar also lets 61 to 99
// through, used as they are) and band index 0 to 19 for C D E F G H J K L M N P Q R S T U V W X;
// 0 to 9 are the southern bands.
class UTMBase {
public:
    // Reads the zone parameter with ParseZoneDesignator (and raises its errors).
    explicit UTMBase(const ProjectionParameterArray& parameters);

    std::uint32_t GetZoneIndex() const noexcept { return fZone; }
    std::uint32_t GetBandIndex() const noexcept { return fBand; }
    bool IsSouthern() const noexcept { return fBand < 10; }

protected:
    std::uint32_t fZone;
    std::uint32_t fBand;
};

struct UTMZone : UTMBase {
    static constexpr auto kHooks =
        kit::Provides<UTMZone>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kAnalyzer, kit::Hook::kImposedCenter);
    static constexpr std::int32_t kAspectKind = kCentreFromUser;
    static constexpr std::int32_t kBoundaryMode = 0;

    explicit UTMZone(const kit::Inputs& in);
    // The zone's centre (0, λ0, π/2), whatever centres the factory passes.
    static ProjectionCenter ImposedCenter(const ProjectionParameterArray& parameters);

    Vector2 Forward(const Spherical& point) const;
    Spherical Inverse(const Vector2& point) const;
    // The sphere's ranges, south ≤ φ ≤ north, and the wrapped longitude within the zone's range
    // taken eastward from its west limit to its east limit.
    bool InDomain(const Spherical& point) const;
    // The zone's area: its west meridian up, north parallel east, east meridian down, south
    // parallel west.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
    std::shared_ptr<IProjectionAnalyzer> Analyzer(const Projection& projection) const;

    // λ0 and the limits of the zone's area, in radians.
    double GetCentralMeridian() const noexcept { return lambda0; }
    double GetSouth() const noexcept { return south; }
    double GetNorth() const noexcept { return north; }
    double GetWest() const noexcept { return west; }
    double GetEast() const noexcept { return east; }
    // 1/a, a in metres.
    double GetUnit() const noexcept { return unit; }
    const IProjection& GetZoneProjection() const noexcept { return *zoneProjection; }

    double unit;
    double lambda0;
    double south, north, west, east;
    std::shared_ptr<const IProjection> zoneProjection;
    // The zone projection's map, made from its datum and parameters as the registry's
    // "Gauss-Krüger" makes its own: called directly, it spares two virtual calls per point.
    TransverseOfEllipsoid zoneMap;
};

// The generic numeric analyzer of a UTM projection.
class UTMAnalyzer final : public ProjectionAnalyzer {
public:
    using ProjectionAnalyzer::ProjectionAnalyzer;
    UTMAnalyzer(const UTMAnalyzer&) noexcept = default;
    std::shared_ptr<IProjectionAnalyzer> Clone() const override;
};

class UTM final : public kit::Aspect<UTM, UTMZone> {
public:
    using Aspect::Aspect;
};

}  // namespace Mercator
