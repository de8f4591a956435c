/*
 * Cuts the globe into lobes north and south of the equator, projects each about its own central
 * meridian and slides the images along x until neighbours meet. The scheme object stores, compares
 * and persists the two lobe lists and draws the outline, and it makes the interceptors that do the
 * mapping. Forward and inverse each compute their x offsets once, at construction, so they agree
 * only when built from the same lists and the same class. The forward picks a lobe by longitude in
 * degrees; the inverse guesses one from the plane x, checks the class's answer against that lobe
 * and falls back to the others.
 */
#include "evaluation/interruption/Equatorial.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/geometry/PersistGeometry.h"
#include "projectionbase/GlobeEdges.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistStream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace IInterruption {

namespace {

// Marks "no point" throughout. Comparisons with it are false, and many tests below are written in
// negated form so that a NaN fails them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;
using lum::kHalfPi;
// Outline curves keep this far (16 * 2^-53 rad) inside their lobe and short of the poles.
constexpr double kEpsilon = 1.7763568394002505e-15;
// Two outline corners closer than this in squared distance are one point: no parallel between.
constexpr double kSamePointSquared = 1e-13;
// The tag that precedes each lobe of a stored list while tags are in force.
constexpr PersistTypeID kLobeTag = 5;
// The smallest a stored lobe can be: an untagged version word and two doubles.
constexpr std::uint64_t kSmallestLobe = 4 + 8 + 8;

double Radians(DegreesLongitude degrees) { return degrees.ToScalar() * lum::kRadiansPerDegree; }

double SquaredDistance(Vector2 a, Vector2 b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The west edge of the lobe after `k` in degrees; the last lobe reaches to `end`.
double NextWest(const LongitudePairs& lobes, std::size_t k, double end) {
    // Callers pass 180 where the edge itself is projected or drawn, and 181 where a longitude is
    // tested with a strict "less than", so that 180 degrees still falls in the last lobe.
    return k + 1 < lobes.size() ? lobes[k + 1].west.ToScalar() : end;
}

// The plane x offsets of one list for the class P.
std::vector<double> PlaneOffsets(const LongitudePairs& lobes, const ForwardTransformation& P) {
    const std::size_t n = lobes.size();
    std::vector<double> offsets(n);
    if (n == 0) return offsets;
    std::vector<double> eastX(n), westX(n);
    std::size_t anchor = n - 1;
    double anchorX = 0;
    // Counting down means that, if an unchecked list has several lobes spanning longitude 0, the
    // first of them in list order ends up as the anchor.
    for (std::size_t k = n; k-- > 0;) {
        const double center = Radians(lobes[k].center);
        const double west = lobes[k].west.ToScalar();
        const double east = NextWest(lobes, k, 180.0);
        eastX[k] = P.Forward(Spherical(0, east * lum::kRadiansPerDegree - center, 0)).x;
        westX[k] = P.Forward(Spherical(0, west * lum::kRadiansPerDegree - center, 0)).x;
        // Half open like the forward's lobe test: a lobe starting at 0 holds longitude 0, one
        // ending there does not.
        if (west <= 0 && east > 0) {
            anchor = k;
            anchorX = P.Forward(Spherical(0, center, 0)).x;
        }
    }
    // First chain the lobes from an offset of 0, then shift them all together to fit the anchor.
    // Take a class whose x on the equator is the longitude, in degrees here, and lobes (-180,
    // centre -100) and (-40, centre 30). The first ends at 60 and the second starts at -70, so the
    // offsets are 0 and 130. The second holds longitude 0 and its anchorX is 30, so the shift is
    // -100 and the offsets become -100 and 30. Both edges then meet at 60 - 100 = -70 + 30 = -40.
    for (std::size_t i = 1; i < n; ++i) offsets[i] = offsets[i - 1] + eastX[i - 1] - westX[i];
    const double shift = anchorX - offsets[anchor];
    for (double& offset : offsets) offset += shift;
    return offsets;
}

// Equality is tested and then negated, so a NaN edge or centre makes two lists differ, even a list
// compared with itself.
bool SameLobes(const LongitudePairs& a, const LongitudePairs& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!(a[k].west == b[k].west) || !(a[k].center == b[k].center)) return false;
    return true;
}

}  // namespace

// ReadLongitudePairs mirrors this sequence step by step, including the raw count and flag byte, so
// the two must change together.
void WriteLongitudePairs(PersistOStream& stream, const LongitudePairs& lobes) {
    stream.WriteTypeTag(PersistTag::kVector);
    stream.WriteVersion(kPersistVersion);
    stream.WriteTypeTag(PersistTag::kNone);
    const std::uint64_t count = lobes.size();
    stream.WriteBytes(&count, sizeof count);
    const std::uint8_t elementsTagged = 1;
    stream.WriteBytes(&elementsTagged, 1);
    for (const LongitudePair& lobe : lobes) {
        stream.WriteTypeTag(kLobeTag);
        stream.WriteVersion(kPersistVersion);
        WriteDegreesLongitude(stream, lobe.west);
        WriteDegreesLongitude(stream, lobe.center);
    }
}

LongitudePairs ReadLongitudePairs(PersistIStream& stream) {
    stream.ExpectTypeTag(PersistTag::kVector);
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kPersistVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    stream.ExpectTypeTag(PersistTag::kNone);
    std::uint64_t count = 0;
    stream.ReadBytes(&count, sizeof count);
    std::uint8_t elementsTagged = 0;
    stream.ReadBytes(&elementsTagged, 1);
    // Dividing the bytes left, rather than multiplying the count, cannot overflow: with 100 bytes
    // left a count of 5 passes and 6 raises the error. The size leaves out tags, so the test may
    // let too large a count through but does not refuse a list that fits.
    if (count > stream.BytesAvailable() / kSmallestLobe) stream.RaiseReadPastEnd();
    // The guard lives until the function returns, so it covers the reads of every lobe and ends
    // before the caller reads on.
    PersistIStream::TypeTagGuard guard(stream, elementsTagged == 0);
    // Appended one by one: a count the stream cannot bound allocates only as lobes arrive.
    LongitudePairs lobes;
    for (std::uint64_t i = 0; i < count; ++i) {
        stream.ExpectTypeTag(kLobeTag);
        if (const PersistObjectVersion version = stream.ReadVersion(); version != kPersistVersion)
            PersistIStream::RaiseUnexpectedVersion(version);
        LongitudePair lobe;
        ReadDegreesLongitude(stream, lobe.west);
        ReadDegreesLongitude(stream, lobe.center);
        lobes.push_back(lobe);
    }
    return lobes;
}

// ---- Equatorial ----

Equatorial::Equatorial(LongitudePairs northLobes, LongitudePairs southLobes, DegreesLongitude centerLongitude,
                       bool fixesCenter)
    : fNorthLobes(std::make_shared<const LongitudePairs>(std::move(northLobes))),
      fSouthLobes(std::make_shared<const LongitudePairs>(std::move(southLobes))),
      fCenterLongitude(centerLongitude),
      fFixesCenter(fixesCenter) {}

// Reads the fields in the order Persist writes them. The flag's initial false only stands until
// ReadBool fills it.
Equatorial::Equatorial(PersistIStream& stream) : fFixesCenter(false) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    fNorthLobes = std::make_shared<const LongitudePairs>(ReadLongitudePairs(stream));
    fSouthLobes = std::make_shared<const LongitudePairs>(ReadLongitudePairs(stream));
    ReadDegreesLongitude(stream, fCenterLongitude);
    stream.ReadBool(fFixesCenter);
}

void Equatorial::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kVersion);
    WriteLongitudePairs(stream, *fNorthLobes);
    WriteLongitudePairs(stream, *fSouthLobes);
    WriteDegreesLongitude(stream, fCenterLongitude);
    stream.WriteBool(fFixesCenter);
}

// The offsets are computed from the class as it is during this call. If the class later places its
// equator differently, a new interceptor must be made.
std::shared_ptr<ForwardInterceptor> Equatorial::MakeForwardInterceptor(const IProjection& projectionClass) const {
    return std::make_shared<EquatorialFunc>(fNorthLobes, fSouthLobes, projectionClass);
}

// Unlike the forward, the inverse copies what it needs from the lists into its own lobe table and
// keeps no pointer to them.
std::shared_ptr<InverseInterceptor> Equatorial::MakeInverseInterceptor(const IProjection& projectionClass) const {
    if (!projectionClass.InvertsDirectly()) return nullptr;
    return std::make_shared<EquatorialInverse>(*fNorthLobes, *fSouthLobes, projectionClass);
}

std::shared_ptr<Base> Equatorial::Clone() const { return std::make_shared<Equatorial>(*this); }

IProjection::Boundary Equatorial::BuildBoundary(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    const double top = kHalfPi - kEpsilon;
    const double bottom = -kHalfPi + kEpsilon;
    // The lobe's edges moved inside it, in radians.
    const auto edges = [](const LongitudePairs& lobes, std::size_t k) {
        return std::pair(Angle::NormalizedRadians(Radians(lobes[k].west) + kEpsilon),
                         Angle::NormalizedRadians(NextWest(lobes, k, 180.0) * lum::kRadiansPerDegree - kEpsilon));
    };
    // Tells whether the two corners of a lobe at this latitude project to different points. The
    // squared limit corresponds to a distance of about 3.2e-7. A NaN image compares false, so no
    // parallel is added then either.
    const auto distinct = [&projection](double latitude, double from, double to) {
        return SquaredDistance(projection.Forward(Spherical(latitude, from, 0)),
                               projection.Forward(Spherical(latitude, to, 0))) > kSamePointSquared;
    };

    const auto path = IPlanePath::NewWritable();
    const LongitudePairs& north = *fNorthLobes;
    for (std::size_t k = 0; k < north.size(); ++k) {
        const auto [west, east] = edges(north, k);
        path->AddCurve(MakeMeridian(projection, west, 0, top));
        if (distinct(top, west, east)) path->AddCurve(MakeParallel(projection, top, west, east, 1));
        path->AddCurve(MakeMeridian(projection, east, top, 0));
    }
    const LongitudePairs& south = *fSouthLobes;
    // Running the south lobes backwards brings the path home along the equator: with two lobes on
    // each side the order is north 0, north 1, south 1, south 0. The index is unsigned, so it is
    // tested before it is decremented, and an empty list gives no pass.
    for (std::size_t k = south.size(); k-- > 0;) {
        const auto [west, east] = edges(south, k);
        path->AddCurve(MakeMeridian(projection, east, 0, bottom));
        if (distinct(bottom, east, west)) path->AddCurve(MakeParallel(projection, bottom, east, west, 0));
        path->AddCurve(MakeMeridian(projection, west, bottom, 0));
    }
    path->Finish();
    auto outline = std::make_shared<IPlanePath::ReadableList>();
    outline->push_back(path);
    return outline;
}

bool Equatorial::GetFixedCenter(ProjectionCenter& center) const {
    center.SetDegrees(0, fCenterLongitude.ToScalar(), 0);
    return fFixesCenter;
}

bool Equatorial::IsSameKind(const Base& other) const {
    const auto* that = dynamic_cast<const Equatorial*>(&other);
    if (!that) return false;
    if (!SameLobes(*fNorthLobes, *that->fNorthLobes) || !SameLobes(*fSouthLobes, *that->fSouthLobes)) return false;
    if (fFixesCenter != that->fFixesCenter) return false;
    return !fFixesCenter || fCenterLongitude == that->fCenterLongitude;
}

std::shared_ptr<Base> MakeEquatorial(const LongitudePairs& northLobes, const LongitudePairs& southLobes,
                                     bool fixesCenter, double centerLongitudeDegrees) {
    return std::make_shared<Equatorial>(northLobes, southLobes, DegreesLongitude(centerLongitudeDegrees), fixesCenter);
}

// ---- EquatorialFunc ----

EquatorialFunc::EquatorialFunc(std::shared_ptr<const LongitudePairs> northLobes,
                               std::shared_ptr<const LongitudePairs> southLobes,
                               const ForwardTransformation& projectionClass)
    : fNorthLobes(std::move(northLobes)),
      fSouthLobes(std::move(southLobes)),
      fNorthOffsets(PlaneOffsets(*fNorthLobes, projectionClass)),
      fSouthOffsets(PlaneOffsets(*fSouthLobes, projectionClass)) {}

// Finds the lobe by a scan in degrees, the unit of the stored edges, so that edges are compared
// without conversion. With lobes (-180, centre -100) and (-40, centre 30), longitude 10 falls in
// the second because -40 <= 10 < 181, and the class sees 10 - 30 = -20 degrees.
EquatorialFunc::Placement EquatorialFunc::Place(const Spherical& point) const noexcept {
    const Placement unmappable{Spherical(kNaN, kNaN, 0), 0};
    if (!Spherical::IsValid(point)) return unmappable;
    // A latitude of 0, negative zero included, counts as north. InLobe splits the hemispheres the
    // same way, which a round trip on the equator depends on.
    const bool north = point.latitude >= 0;
    const LongitudePairs& lobes = north ? *fNorthLobes : *fSouthLobes;
    const std::vector<double>& offsets = north ? fNorthOffsets : fSouthOffsets;
    const double degrees = Angle::NormalizedRadians(point.longitude) * lum::kDegreesPerRadian;
    for (std::size_t k = 0; k < lobes.size(); ++k) {
        if (lobes[k].west.ToScalar() <= degrees && NextWest(lobes, k, 181.0) > degrees) {
            Spherical mapped = point;
            mapped.longitude = point.longitude - Radians(lobes[k].center);
            return {mapped, offsets[k]};
        }
    }
    return unmappable;
}

Spherical EquatorialFunc::MapToLobe(const Spherical& point) const { return Place(point).point; }

Vector2 EquatorialFunc::Forward(const Spherical& point, const ForwardTransformation& projectionClass) const {
    const Placement placed = Place(point);
    // Catches the NaN point from Place and also a longitude pushed out of range by the centre: 170
    // degrees in a lobe centred on -30 becomes 200, which is not valid.
    if (!Spherical::IsValid(placed.point)) return {kNaN, kNaN};
    Vector2 v = projectionClass.Forward(placed.point);
    v.x += placed.offset;
    return v;
}

std::unique_ptr<ForwardInterceptor> EquatorialFunc::Clone() const { return std::make_unique<EquatorialFunc>(*this); }

// ---- EquatorialInverse ----

EquatorialInverse::EquatorialInverse(const LongitudePairs& northLobes, const LongitudePairs& southLobes,
                                     const ForwardTransformation& projectionClass)
    : fNorthCount(northLobes.size()) {
    // Each edge is kept in two forms: in radians from the central meridian, to compare with the
    // class's longitudes, and in unshifted degrees, to repeat the forward's own lobe test.
    const auto add = [&](const LongitudePairs& lobes, bool north) {
        const std::vector<double> offsets = PlaneOffsets(lobes, projectionClass);
        for (std::size_t k = 0; k < lobes.size(); ++k) {
            Lobe lobe;
            lobe.offset = offsets[k];
            lobe.center = Radians(lobes[k].center);
            lobe.west = Radians(lobes[k].west) - lobe.center;
            lobe.east = NextWest(lobes, k, 180.0) * lum::kRadiansPerDegree - lobe.center;
            lobe.westDegrees = lobes[k].west.ToScalar();
            // The 181 matches the forward's test. A result is clamped to 180 degrees, so it never
            // reaches this limit and InLobe does not step it back from the last lobe's east edge.
            lobe.eastDegrees = NextWest(lobes, k, 181.0);
            // The offset is already added here, so FirstLobe can compare plane x directly. The two
            // lobes of the PlaneOffsets example cover -180 to -40 and -40 to 180.
            lobe.equatorWest = projectionClass.Forward(Spherical(0, lobe.west, 0)).x + lobe.offset;
            lobe.equatorEast = projectionClass.Forward(Spherical(0, lobe.east, 0)).x + lobe.offset;
            lobe.north = north;
            fLobes.push_back(lobe);
        }
    };
    // North must come first, because FirstLobe treats the indices below fNorthCount as the north
    // lobes.
    add(northLobes, true);
    add(southLobes, false);
}

// Gives only a first guess, since the sign of y and the stretch of equator under x need not match
// the lobe that holds the point; InLobe decides. An empty list for the hemisphere, a NaN x or an x
// outside every stretch gives fLobes.size().
inline std::size_t EquatorialInverse::FirstLobe(const Vector2& point) const noexcept {
    const bool north = point.y >= 0;
    const std::size_t begin = north ? 0 : fNorthCount, end = north ? fNorthCount : fLobes.size();
    for (std::size_t k = begin; k < end; ++k) {
        const Lobe& lobe = fLobes[k];
        // The last lobe holds its east edge, as the forward's last lobe holds 180 degrees.
        if (lobe.equatorWest <= point.x && (point.x < lobe.equatorEast || (k + 1 == end && point.x == lobe.equatorEast))) return k;
    }
    return fLobes.size();
}

Spherical EquatorialInverse::InLobe(const Lobe& lobe, const Vector2& point, const InverseTransformation& projectionClass) {
    return InLobe(lobe, point, projectionClass.Inverse({point.x - lobe.offset, point.y}), projectionClass);
}

// Tests the class's answer in turn for its hemisphere, for its image when next to a pole, and for
// its longitude against the lobe's edges. Only an answer that passes is moved back by the central
// meridian. A refusal is a NaN point, which tells the caller to try another lobe.
Spherical EquatorialInverse::InLobe(const Lobe& lobe, const Vector2& point, const Spherical& s, const InverseTransformation& projectionClass) {
    const Spherical noPoint(kNaN, kNaN, 0);
    const Vector2 inClass{point.x - lobe.offset, point.y};
    if (!(lobe.north ? s.latitude >= 0 : s.latitude < 0)) return noPoint;  // NaN too
    // Next to a pole (within 1e-3 rad) a class's answer for a point far off its map is checked
    // by its image (within 1e-9, relative beyond 1): there a longitude keeps few digits and the
    // rows walk their parallels.
    if (lum::kHalfPi - std::fabs(s.latitude) < 1e-3) {
        // The image can be computed only if the class object also offers the forward side. If it
        // does not, the image is NaN, the negated test below fails it and the lobe gives no point
        // here.
        const auto* forward = dynamic_cast<const ForwardTransformation*>(&projectionClass);
        const Vector2 image = forward ? forward->Forward(s) : Vector2{kNaN, kNaN};
        // For a class point of (3, 1) the tolerance is 3e-9; for (0.2, 0.5) it stays at 1e-9.
        const double tolerance = 1e-9 * std::fmax(1.0, std::fmax(std::fabs(inClass.x), std::fabs(inClass.y)));
        if (!(std::fabs(image.x - inClass.x) <= tolerance && std::fabs(image.y - inClass.y) <= tolerance)) return noPoint;
    }
    double lambda = s.longitude;
    // Negated so that a NaN longitude enters this branch, where the self-comparison below refuses
    // it before it can reach std::clamp.
    if (!(lambda >= lobe.west && lambda <= lobe.east)) {
        if (!(lambda >= lobe.west - GlobeEdges::kTolerance && lambda <= lobe.east + GlobeEdges::kTolerance)) {
            // Further beyond: the edge point stands where its image is the plane point.
            const auto* forward = dynamic_cast<const ForwardTransformation*>(&projectionClass);
            if (!forward || !(lambda == lambda)) return noPoint;
            // The nearer edge is projected at the answer's own latitude. The image is in the
            // class's plane, so the lobe's offset is added back before it is compared with the
            // plane x.
            const double edge = lambda < lobe.west ? lobe.west : lobe.east;
            const Vector2 image = forward->Forward(Spherical(s.latitude, edge, 0));
            constexpr double kTolerance = 16 * lum::kUnitRoundoff;
            if (!(std::fabs(image.x + lobe.offset - point.x) <= kTolerance * std::fmax(1.0, std::fabs(point.x)) &&
                  std::fabs(image.y - point.y) <= kTolerance * std::fmax(1.0, std::fabs(point.y))))
                return noPoint;
        }
        // An answer accepted from slightly outside is set onto the edge, so that the longitude
        // returned lies in this lobe.
        lambda = std::clamp(lambda, lobe.west, lobe.east);
    }
    // The forward places a point by its longitude in degrees, a lobe's east edge in the next
    // lobe: a longitude the sum rounds onto or beyond the edge as the forward reads it is moved
    // back a unit at a time (a few at most).
    double longitude = std::clamp(lambda + lobe.center, -kPi, kPi);
    while (longitude * lum::kDegreesPerRadian >= lobe.eastDegrees) longitude = std::nextafter(longitude, -kPi);
    while (longitude * lum::kDegreesPerRadian < lobe.westDegrees) longitude = std::nextafter(longitude, kPi);
    return {s.latitude, longitude, s.height};
}

// Reports the first guess only and does not follow Inverse into the other lobes.
Vector2 EquatorialInverse::MapToClassPlane(const Vector2& point) const {
    const std::size_t first = FirstLobe(point);
    if (first == fLobes.size()) return {kNaN, kNaN};
    return {point.x - fLobes[first].offset, point.y};
}

Spherical EquatorialInverse::Inverse(const Vector2& point, const InverseTransformation& projectionClass) const {
    const std::size_t first = FirstLobe(point);
    // Passing fLobes.size() as the lobe to skip matches no index, so every lobe is tried.
    if (first == fLobes.size()) [[unlikely]] return InOtherLobes(point, first, projectionClass);
    // Nearly every point: the first lobe's answer of its hemisphere, away from the poles, between
    // the lobe's edges and read by the forward in this lobe stands as it is (InLobe's own answer
    // for it, without the call).
    const Lobe& lobe = fLobes[first];
    // The class is inverted once here, and InLobe receives the same answer below if the quick test
    // fails. In the PlaneOffsets example, x = 10 at y >= 0 picks the second lobe, the class is
    // asked for 10 - 30 = -20, and adding the centre gives longitude 10 again.
    const Spherical s = projectionClass.Inverse({point.x - lobe.offset, point.y});
    // These conditions repeat InLobe's for the case where it would change nothing, so a change to
    // its limits must be made here too.
    if ((lobe.north ? s.latitude >= 0 : s.latitude < 0) && lum::kHalfPi - std::fabs(s.latitude) >= 1e-3 && s.longitude >= lobe.west &&
        s.longitude <= lobe.east) [[likely]] {
        const double longitude = std::clamp(s.longitude + lobe.center, -kPi, kPi);
        const double degrees = longitude * lum::kDegreesPerRadian;
        if (degrees < lobe.eastDegrees && degrees >= lobe.westDegrees) [[likely]]
            return {s.latitude, longitude, s.height};
    }
    const Spherical answer = InLobe(lobe, point, s, projectionClass);
    // Only NaN differs from itself, so this reads "the lobe gave a point".
    if (answer.latitude == answer.latitude) return answer;
    return InOtherLobes(point, first, projectionClass);
}

Spherical EquatorialInverse::InOtherLobes(const Vector2& point, std::size_t first, const InverseTransformation& projectionClass) const {
    // Off the lobes' stretches of the equator, between lobes, or a class whose lobes overhang
    // their equators: every other lobe in turn.
    for (std::size_t k = 0; k < fLobes.size(); ++k) {
        if (k == first) continue;
        const Spherical s = InLobe(fLobes[k], point, projectionClass);
        if (s.latitude == s.latitude) return s;
    }
    return {kNaN, kNaN, 0};
}

std::unique_ptr<InverseInterceptor> EquatorialInverse::Clone() const { return std::make_unique<EquatorialInverse>(*this); }

namespace {

// Initialising this constant registers the reader under the class identifier, without any explicit
// call. The reader returns an object made with new and keeps no pointer to it, so ownership passes
// to its caller.
const bool gRegistered = [] {
    IPersistable::RegisterClass(Equatorial::kClassID, [](PersistIStream& stream) -> IPersistable* {
        return new Equatorial(stream);
    });
    return true;
}();

}  // namespace

}  // namespace IInterruption
