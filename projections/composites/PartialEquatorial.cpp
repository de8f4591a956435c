/*
 * Cuts the map into lobes poleward of a latitude limit and leaves the band around the equator
 * whole. The scheme object holds the lobe lists, centre and limit, writes them to a stream,
 * compares them, draws the outline and makes the interceptor. The interceptor takes one x offset
 * per lobe from the projection class while it is constructed. For each point it then passes the
 * band straight through, or finds the lobe, projects relative to that lobe's central meridian and
 * adds the offset. The scheme, its interceptors and their clones share the same constant lobe
 * lists.
 */
#include "projections/composites/PartialEquatorial.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/geometry/PersistGeometry.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistStream.h"

#include <cmath>
#include <limits>
#include <utility>

namespace IInterruption {

namespace {

constexpr double kPartialNaN = std::numeric_limits<double>::quiet_NaN();
// Outline curves keep this far (16 * 2^-53 rad) inside their lobe and short of the poles.
constexpr double kPartialEdgeMargin = 1.7763568394002505e-15;
// Two pole corners closer than this in squared distance are one point: no pole line between.
constexpr double kPartialSamePointSquared = 1e-13;

// The west edge after lobe `k` in degrees; `end` after the last lobe.
double PartialNextWest(const LongitudePairs& lobes, std::size_t k, double end) {
    return k + 1 < lobes.size() ? lobes[k + 1].west.ToScalar() : end;
}

// The plane x offsets of one list, read from `P` at latitude `phi` (radians).
std::vector<double> PartialOffsets(const LongitudePairs& lobes, double phi, const ForwardTransformation& P) {
    const std::size_t n = lobes.size();
    std::vector<double> offsets(n);
    // An empty list must leave here: n - 1 below would wrap around and the anchor would index past
    // the end.
    if (n == 0) return offsets;
    std::vector<double> eastX(n), westX(n);
    std::size_t anchor = n - 1;
    double anchorX = -1;
    bool anchored = false;
    for (std::size_t k = 0; k < n; ++k) {
        const double center = lobes[k].center.ToScalar();
        const double west = lobes[k].west.ToScalar();
        // The last lobe ends at its true edge, 180, because this value is projected and not just
        // compared.
        const double east = PartialNextWest(lobes, k, 180.0);
        westX[k] = P.Forward(Spherical(phi, (west - center) * lum::kRadiansPerDegree, 0)).x;
        eastX[k] = P.Forward(Spherical(phi, (east - center) * lum::kRadiansPerDegree, 0)).x;
        // The test is half open like the one in Find, so with lobes meeting at longitude 0 the one
        // that starts there is the anchor.
        if (!anchored && west <= 0 && 0 < east) {
            anchored = true;
            anchor = k;
            anchorX = P.Forward(Spherical(phi, center * lum::kRadiansPerDegree, 0)).x;
        }
    }
    // Offsets are chained from 0 for the first lobe: each one puts the lobe's own west edge at the
    // x where its western neighbour's east edge has landed.
    for (std::size_t k = 1; k < n; ++k) offsets[k] = offsets[k - 1] + eastX[k - 1] - westX[k];
    // One common shift keeps the edges joined while it puts the anchor's central meridian in
    // place. Example with x equal to longitude in degrees, west edges -180 and -40, centres -100
    // and 30: lobe 0 spans -80 to 60 and lobe 1 spans -70 to 150, so the chain gives 0 and 60 + 70
    // = 130. Lobe 1 holds longitude 0, the shift is 30 - 130 = -100, and the offsets become -100
    // and 30, each lobe's own centre.
    const double shift = anchorX - offsets[anchor];
    for (double& offset : offsets) offset += shift;
    return offsets;
}

// Compares edge and centre values exactly and in order. The negated == makes a NaN count as a
// difference, even when a list is compared with itself.
bool PartialSameLobes(const LongitudePairs& a, const LongitudePairs& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!(a[k].west.ToScalar() == b[k].west.ToScalar()) || !(a[k].center.ToScalar() == b[k].center.ToScalar()))
            return false;
    return true;
}

}  // namespace

PartialEquatorial::PartialEquatorial(LongitudePairs northLobes, LongitudePairs southLobes, double centerLongitudeDegrees,
                                     double latitudeLimitDegrees)
    : fNorthLobes(std::make_shared<const LongitudePairs>(std::move(northLobes))),
      fSouthLobes(std::make_shared<const LongitudePairs>(std::move(southLobes))),
      fCenterLongitude(centerLongitudeDegrees),
      fLatitudeLimit(latitudeLimitDegrees) {}

void PartialEquatorial::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kVersion);
    WriteLongitudePairs(stream, *fNorthLobes);
    WriteLongitudePairs(stream, *fSouthLobes);
    WriteDegreesLongitude(stream, DegreesLongitude(fCenterLongitude));
    stream.WriteBool(fFixesCenter);
    WriteDegreesLatitude(stream, DegreesLatitude(fLatitudeLimit));
}

// The interceptor's initialisers read its own list and limit members to compute the offsets, so
// those members must stay declared before the offset vectors.
std::shared_ptr<ForwardInterceptor> PartialEquatorial::MakeForwardInterceptor(const IProjection& projectionClass) const {
    return std::make_shared<PartialEquatorialFunc>(fNorthLobes, fSouthLobes, fLatitudeLimit, projectionClass);
}

// The copy shares the lobe lists, which is sound because they are constant.
std::shared_ptr<Base> PartialEquatorial::Clone() const { return std::make_shared<PartialEquatorial>(*this); }

IProjection::Boundary PartialEquatorial::BuildBoundary(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    const double lim = fLatitudeLimit * lum::kRadiansPerDegree;
    const double top = lum::kHalfPi - kPartialEdgeMargin;
    const double bottom = -top;
    // Gives a lobe's two edges in radians, each moved inward by the margin so that Find assigns
    // the curve to this lobe and not to its neighbour.
    const auto edges = [](const LongitudePairs& lobes, std::size_t k) {
        const double west = lobes[k].west.ToScalar() * lum::kRadiansPerDegree + kPartialEdgeMargin;
        const double east = k + 1 < lobes.size() ? lobes[k + 1].west.ToScalar() * lum::kRadiansPerDegree - kPartialEdgeMargin
                                                 : lum::kPi - kPartialEdgeMargin;
        return std::pair(Angle::NormalizedRadians(west), Angle::NormalizedRadians(east));
    };
    // Projects both pole corners and compares them in the plane, about 3e-7 apart at the
    // threshold. A NaN image compares false, so no pole line is added then.
    const auto distinct = [&projection](double latitude, double from, double to) {
        const Vector2 a = projection.Forward(Spherical(latitude, from, 0));
        const Vector2 b = projection.Forward(Spherical(latitude, to, 0));
        const double dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy > kPartialSamePointSquared;
    };

    const auto path = IPlanePath::NewWritable();
    const LongitudePairs& north = *fNorthLobes;
    for (std::size_t k = 0; k < north.size(); ++k) {
        const auto [west, east] = edges(north, k);
        // Only the outermost edges run through the band to the equator. Between neighbouring lobes
        // the path turns at the limit, since the band below has no cut.
        if (k == 0) path->AddCurve(MakeMeridian(projection, west, 0, lim));
        path->AddCurve(MakeMeridian(projection, west, lim, top));
        if (distinct(top, west, east)) path->AddCurve(MakeParallel(projection, top, west, east, 1));
        path->AddCurve(MakeMeridian(projection, east, top, lim));
        if (k + 1 == north.size()) path->AddCurve(MakeMeridian(projection, east, lim, 0));
    }
    const LongitudePairs& south = *fSouthLobes;
    // The decrement sits in the condition so that the unsigned index runs from size - 1 down to 0
    // and an empty list is skipped.
    for (std::size_t k = south.size(); k-- > 0;) {
        const auto [west, east] = edges(south, k);
        if (k + 1 == south.size()) path->AddCurve(MakeMeridian(projection, east, 0, -lim));
        path->AddCurve(MakeMeridian(projection, east, -lim, bottom));
        if (distinct(bottom, east, west)) path->AddCurve(MakeParallel(projection, bottom, east, west, 0));
        path->AddCurve(MakeMeridian(projection, west, bottom, -lim));
        if (k == 0) path->AddCurve(MakeMeridian(projection, west, -lim, 0));
    }
    path->Finish();
    auto outline = std::make_shared<IPlanePath::ReadableList>();
    outline->push_back(path);
    return outline;
}

bool PartialEquatorial::GetFixedCenter(ProjectionCenter& center) const {
    // The centre is written whatever the flag says; the return value tells whether it is binding.
    center.SetDegrees(0, fCenterLongitude, 0);
    return fFixesCenter;
}

bool PartialEquatorial::IsSameKind(const Base& other) const {
    const auto* that = dynamic_cast<const PartialEquatorial*>(&other);
    if (!that) return false;
    if (!PartialSameLobes(*fNorthLobes, *that->fNorthLobes) || !PartialSameLobes(*fSouthLobes, *that->fSouthLobes)) return false;
    if (fFixesCenter != that->fFixesCenter) return false;
    // The centre counts only when it is fixed; otherwise two schemes may differ in it and still
    // match.
    if (fFixesCenter && !(fCenterLongitude == that->fCenterLongitude)) return false;
    return fLatitudeLimit == that->fLatitudeLimit;
}

// ---- PartialEquatorialFunc ----

PartialEquatorialFunc::PartialEquatorialFunc(std::shared_ptr<const LongitudePairs> northLobes,
                                             std::shared_ptr<const LongitudePairs> southLobes, double latitudeLimitDegrees,
                                             const ForwardTransformation& projectionClass)
    : fNorthLobes(std::move(northLobes)),
      fSouthLobes(std::move(southLobes)),
      fLimit(std::fabs(latitudeLimitDegrees) * lum::kRadiansPerDegree),
      fNorthOffsets(PartialOffsets(*fNorthLobes, fLimit, projectionClass)),
      fSouthOffsets(PartialOffsets(*fSouthLobes, -fLimit, projectionClass)) {}

PartialEquatorialFunc::Lobe PartialEquatorialFunc::Find(const Spherical& point) const noexcept {
    if (!Spherical::IsValid(point)) return {-1, true};
    // Latitude 0, negative zero included, goes to the north list.
    const bool north = point.latitude >= 0;
    const LongitudePairs& lobes = north ? *fNorthLobes : *fSouthLobes;
    const double degrees = point.longitude * lum::kDegreesPerRadian;
    // West edges are inclusive and east edges exclusive. The last lobe's end is 181 so that
    // longitude 180 passes the strict comparison.
    for (std::size_t k = 0; k < lobes.size(); ++k)
        if (lobes[k].west.ToScalar() <= degrees && degrees < PartialNextWest(lobes, k, 181.0)) return {static_cast<int>(k), north};
    return {-1, north};
}

Spherical PartialEquatorialFunc::MapToLobe(const Spherical& point) const {
    // A NaN latitude fails the comparison and an invalid longitude fails the second test, so both
    // reach Find and come back as NaN.
    if (std::fabs(point.latitude) <= fLimit && Spherical::IsValid(point)) return point;
    const Lobe lobe = Find(point);
    if (lobe.index < 0) return Spherical(kPartialNaN, kPartialNaN, 0);
    const LongitudePairs& lobes = lobe.north ? *fNorthLobes : *fSouthLobes;
    Spherical mapped = point;
    mapped.longitude = point.longitude - lobes[lobe.index].center.ToScalar() * lum::kRadiansPerDegree;
    return mapped;
}

Vector2 PartialEquatorialFunc::Forward(const Spherical& point, const ForwardTransformation& projectionClass) const {
    // In the band the projection class alone decides what an invalid longitude gives, unlike in
    // MapToLobe.
    if (std::fabs(point.latitude) <= fLimit) return projectionClass.Forward(point);
    // Repeats the steps of MapToLobe because the lobe index is needed again for the offset.
    const Lobe lobe = Find(point);
    if (lobe.index < 0) return {kPartialNaN, kPartialNaN};
    const LongitudePairs& lobes = lobe.north ? *fNorthLobes : *fSouthLobes;
    Spherical mapped = point;
    mapped.longitude = point.longitude - lobes[lobe.index].center.ToScalar() * lum::kRadiansPerDegree;
    // The difference is not wrapped, so a point far from its lobe's centre can leave the valid
    // range: 170 about a centre of -20 becomes 190 degrees.
    if (!Spherical::IsValid(mapped)) return {kPartialNaN, kPartialNaN};
    Vector2 v = projectionClass.Forward(mapped);
    v.x += (lobe.north ? fNorthOffsets : fSouthOffsets)[lobe.index];
    return v;
}

std::unique_ptr<ForwardInterceptor> PartialEquatorialFunc::Clone() const {
    return std::make_unique<PartialEquatorialFunc>(*this);
}

}  // namespace IInterruption
