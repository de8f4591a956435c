/*
 * Maps one grid zone by wrapping a transverse Mercator centred on longitude 0. The constructor
 * derives the central meridian and the widened limits from the zone and band indices. The forward
 * turns the longitude to that meridian, projects, swaps the axes and adds the false origin; the
 * inverse undoes these steps in reverse order. The limits serve the domain test and the outline,
 * not the projection itself.
 */
#include "projections/mercator/UTM.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "earth/Datum.h"
#include "projections/mercator/MercatorDescriptors.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace Mercator {

namespace {

using lum::kPi;
using lum::kHalfPi;
using lum::kTwoPi;
using lum::kRadiansPerDegree;
constexpr double kFalseEasting = 500000;      // metres
constexpr double kFalseNorthing = 10000000;   // metres, in the southern bands
// Half a zone's width and half a degree more; a band's height and the half degrees on either side.
constexpr double kHalfWidth = 3.5 * kRadiansPerDegree;
constexpr double kBandHeight = 9 * kRadiansPerDegree;
constexpr double kThreeDegrees = 3 * kRadiansPerDegree;
constexpr double kFourDegrees = 4 * kRadiansPerDegree;
constexpr std::uint32_t kBandV = 17;
constexpr std::uint32_t kBandX = 19;

ProjectionCenter ZoneCenter(std::uint32_t zone) {
    // Index 0 gives −177°, 30 gives 3° and 59 gives 177°.
    return ProjectionCenter(0, (6 * static_cast<std::int64_t>(zone) - 177) * kRadiansPerDegree, kHalfPi);
}

// The eastward distance from `from` to `to`, in [0, 2π).
double EastwardFrom(double from, double to) {
    double d = to - from;
    d -= std::floor(d / kTwoPi) * kTwoPi;
    return d;
}

}  // namespace

UTMBase::UTMBase(const ProjectionParameterArray& parameters) {
    const ZoneDesignation z = ParseZoneDesignator(parameters);
    fZone = z.zone;
    fBand = z.band;
}

// The order of initialization matters: fZone must be read before zoneProjection is made, and
// zoneMap takes its parameters from zoneProjection, which must therefore stay declared before it.
UTMZone::UTMZone(const kit::Inputs& in)
    : UTMBase(in.parameters.Array()),
      zoneProjection(MakeZoneProjection(in.projection.GetDatum(), fZone)),
      zoneMap(kit::Inputs{in.projection, in.datum, in.center, in.center2, kit::ParameterReader(*zoneProjection->GetParameters())}) {
    unit = 1 / in.datum.GetSemiMajorAxis().ToMeters();
    // Signed: below zone 30 the central meridian lies west of Greenwich.
    lambda0 = (6 * static_cast<std::int64_t>(fZone) - 177) * kRadiansPerDegree;
    // Both limits are wrapped, so west can exceed east: index 0 runs from 179.5° to −173.5°.
    west = Angle::NormalizedRadians(lambda0 - kHalfWidth);
    east = Angle::NormalizedRadians(lambda0 + kHalfWidth);
    // Band T, index 15, gets 39.5° to 48.5°.
    south = (8.0 * fBand - 80 - 0.5) * kRadiansPerDegree;
    north = south + kBandHeight;
    // The grid's exceptions: band X is 12° tall and zones 32, 34 and 36 do not exist in it, their
    // neighbours taking their halves; in band V zone 32 reaches 3° further west, into zone 31.
    if (fBand == kBandX) {
        // The top becomes 84.5°. The longitude shifts below are not wrapped again, which is sound
        // only because these zones lie far from the antimeridian.
        north += kFourDegrees;
        if (fZone == 30) east += kThreeDegrees;
        if (fZone == 32 || fZone == 34) {
            west -= kThreeDegrees;
            east += kThreeDegrees;
        }
        if (fZone == 36) west -= kThreeDegrees;
    } else if (fBand == kBandV) {
        if (fZone == 30) east -= kThreeDegrees;
        if (fZone == 31) west -= kThreeDegrees;
    }
}

ProjectionCenter UTMZone::ImposedCenter(const ProjectionParameterArray& parameters) {
    return ZoneCenter(ParseZoneDesignator(parameters).zone);
}

bool UTMZone::InDomain(const Spherical& p) const {
    // Written as a negated conjunction so that a NaN in any coordinate fails; height == height is
    // false only for NaN.
    if (!(p.latitude >= -kHalfPi && p.latitude <= kHalfPi && p.longitude >= -kPi && p.longitude <= kPi && p.height == p.height))
        return false;
    if (!(p.latitude >= south && p.latitude <= north)) return false;
    // Comparing eastward distances keeps the test right across the antimeridian. For index 0 the
    // span is 7°: longitude −178° lies 2.5° east of the west limit and passes, while 178° lies
    // 358.5° east of it and fails.
    return EastwardFrom(west, Angle::NormalizedRadians(p.longitude)) <= EastwardFrom(west, east);
}

Vector2 UTMZone::Forward(const Spherical& p) const {
    // The difference can leave ±π: in zone 1 longitude 179.5° gives 356.5°, which wraps to −3.5°,
    // just west of the central meridian.
    const Spherical q(p.latitude, Angle::NormalizedRadians(p.longitude - lambda0), 0.0);
    const Vector2 uv = zoneMap.Forward(q);
    // The map's x is minus the northing, and the false origin is in metres, so it is scaled by
    // unit first.
    const double northing = -uv.x + (IsSouthern() ? kFalseNorthing * unit : 0);
    return {uv.y + kFalseEasting * unit, northing};
}

Spherical UTMZone::Inverse(const Vector2& xy) const {
    const double northing = xy.y - (IsSouthern() ? kFalseNorthing * unit : 0);
    const double easting = xy.x - kFalseEasting * unit;
    const Vector2 uv(-northing, easting);
    Spherical p = zoneMap.Inverse(uv);
    p.longitude = Angle::NormalizedRadians(p.longitude + lambda0);
    p.height = 0;
    return p;
}

IProjection::Boundary UTMZone::Outline(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    return kit::OutlineOf({MakeMeridian(projection, west, south, north), MakeParallel(projection, north, west, east, 1),
                           MakeMeridian(projection, east, north, south), MakeParallel(projection, south, east, west, 0)});
}

std::shared_ptr<IProjectionAnalyzer> UTMZone::Analyzer(const Projection& projection) const {
    return std::make_shared<UTMAnalyzer>(projection, projection.GetDatum()->GetEccentricitySquared());
}

std::shared_ptr<IProjectionAnalyzer> UTMAnalyzer::Clone() const { return std::make_shared<UTMAnalyzer>(*this); }

}  // namespace Mercator
