/*
 * Reads, stores and compares the kinds of boundary spec and turns each into a UserPath. A spec's
 * fields pass between stream and object in degrees or as text, and conversion to radians waits
 * until MakeUserPath hands the work to UserPath, SmallCirclesPath or the XML reader. Each stream
 * constructor mirrors its kind's Persist, so the two must keep the same version word and field
 * order. A static object registers the stream constructors by class identifier, which lets stored
 * specs be rebuilt without naming their type.
 */
#include "boundaries/boundaryutils/UserPathSpec.h"

#include "numerics/geometry/AngleValues.h"
#include "numerics/geometry/PersistGeometry.h"
#include "numerics/geometry/SphericalPoint.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistStream.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kRadiansPerDegree;

// Called first in every stream constructor here, so a record with a foreign version word is
// refused before its fields are read.
void ExpectVersion(PersistIStream& stream, PersistObjectVersion expected) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != expected)
        PersistIStream::RaiseUnexpectedVersion(version);
}

// Two edges of a rectangle are one when equal or both on the antimeridian.
bool SameEdge(double a, double b) { return a == b || (std::fabs(a) == 180 && std::fabs(b) == 180); }

// T needs a kClassID and a constructor from a stream; the lambda hands back a raw pointer to a new
// object.
template <class T>
void Register() {
    IPersistable::RegisterClass(T::kClassID, [](PersistIStream& stream) -> IPersistable* { return new T(stream); });
}

// Runs during static initialization, through gRegistration. A new kind needs its own line here to
// be registered with the others.
struct Registration {
    Registration() {
        Register<GlobalUserPathSpec>();
        Register<NullUserPathSpec>();
        Register<CornersUserPathSpec>();
        Register<SmallCircleUserPathSpec>();
        Register<XMLUserPathSpec>();
    }
} gRegistration;

}  // namespace

std::shared_ptr<UserPath> UserPathSpec::MakeTransformedUserPath(const SphericalTransform& transform) const {
    // The temporary shared pointer lives until the full expression ends, so the dereferenced
    // source stays valid while Transform builds a separate boundary from it.
    return UserPath::Transform(*MakeUserPath(), transform);
}

// ---- the whole globe and the empty region ----

GlobalUserPathSpec::GlobalUserPathSpec(PersistIStream& stream) { ExpectVersion(stream, kPersistVersion); }

void GlobalUserPathSpec::Persist(PersistOStream& stream) const { stream.WriteVersion(kPersistVersion); }

std::shared_ptr<UserPath> GlobalUserPathSpec::MakeUserPath() const { return RangeMap::MakeUserPath(); }

bool GlobalUserPathSpec::operator==(const UserPathSpec& other) const {
    // A pointer cast gives null for another kind instead of throwing, and with no fields the kind
    // alone decides.
    return dynamic_cast<const GlobalUserPathSpec*>(&other) != nullptr;
}

NullUserPathSpec::NullUserPathSpec(PersistIStream& stream) { ExpectVersion(stream, kPersistVersion); }

void NullUserPathSpec::Persist(PersistOStream& stream) const { stream.WriteVersion(kPersistVersion); }

std::shared_ptr<UserPath> NullUserPathSpec::MakeUserPath() const { return UserPath::MakeNull(); }

bool NullUserPathSpec::operator==(const UserPathSpec& other) const {
    return dynamic_cast<const NullUserPathSpec*>(&other) != nullptr;
}

// ---- rectangles ----

CornersUserPathSpec::CornersUserPathSpec(PersistIStream& stream) : fSouth(kNaN), fWest(kNaN), fNorth(kNaN), fEast(kNaN) {
    ExpectVersion(stream, kVersion);
    // The reads follow the stored order south, west, north, east, which is not the order of the
    // four-value constructor's parameters.
    DegreesLatitude south, north;
    DegreesLongitude west, east;
    ReadDegreesLatitude(stream, south);
    ReadDegreesLongitude(stream, west);
    ReadDegreesLatitude(stream, north);
    ReadDegreesLongitude(stream, east);
    fSouth = south.ToScalar();
    fWest = west.ToScalar();
    fNorth = north.ToScalar();
    fEast = east.ToScalar();
}

void CornersUserPathSpec::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kVersion);
    WriteDegreesLatitude(stream, DegreesLatitude(fSouth));
    WriteDegreesLongitude(stream, DegreesLongitude(fWest));
    WriteDegreesLatitude(stream, DegreesLatitude(fNorth));
    WriteDegreesLongitude(stream, DegreesLongitude(fEast));
}

std::shared_ptr<UserPath> CornersUserPathSpec::MakeUserPath() const {
    // West 170 and east -170 go through unchanged apart from the units; MakeCorners then lifts
    // east to 190, giving a rectangle 20 degrees wide.
    return UserPath::MakeCorners(fSouth * kRadiansPerDegree, fWest * kRadiansPerDegree, fNorth * kRadiansPerDegree,
                                 fEast * kRadiansPerDegree);
}

bool CornersUserPathSpec::operator==(const UserPathSpec& other) const {
    const auto* o = dynamic_cast<const CornersUserPathSpec*>(&other);
    // The null test must come first, since o is null for another kind. Longitudes are not
    // otherwise wrapped: 180 matches -180, but 190 does not match -170.
    return o && fSouth == o->fSouth && fNorth == o->fNorth && SameEdge(fWest, o->fWest) && SameEdge(fEast, o->fEast);
}

// ---- small circles ----

SmallCircleUserPathSpec::SmallCircleUserPathSpec(PersistIStream& stream) : fCenter(kNaN, kNaN, 0), fRadius(kNaN) {
    ExpectVersion(stream, kPersistVersion);
    ReadSphericalDegrees(stream, fCenter);
    stream.ReadDouble(fRadius);
}

void SmallCircleUserPathSpec::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kPersistVersion);
    WriteSphericalDegrees(stream, fCenter);
    stream.WriteDouble(fRadius);
}

std::shared_ptr<UserPath> SmallCircleUserPathSpec::MakeUserPath() const {
    const Spherical centre = SphericalDegrees::ToSpherical(fCenter);
    // Using the centre as inside point makes the circle's own side the interior: a line that
    // leaves the circle crosses it once, which is odd and so outside.
    auto path = std::make_shared<UserPath>(centre);
    path->AddPath(SmallCirclesPath::MakeCircle(centre, fRadius * kRadiansPerDegree));
    return path;
}

bool SmallCircleUserPathSpec::operator==(const UserPathSpec& other) const {
    const auto* o = dynamic_cast<const SmallCircleUserPathSpec*>(&other);
    return o && fRadius == o->fRadius && SphericalPoint::Equals(fCenter, o->fCenter);
}

// ---- boundary XML ----

XMLUserPathSpec::XMLUserPathSpec(PersistIStream& stream) {
    ExpectVersion(stream, kPersistVersion);
    stream.ReadUTF8String(fXML);
}

void XMLUserPathSpec::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kPersistVersion);
    stream.WriteUTF8String(fXML);
}

// The text is parsed afresh on each call, so malformed XML that was stored and read back without
// complaint throws here.
std::shared_ptr<UserPath> XMLUserPathSpec::MakeUserPath() const { return ReadBoundaryXML(fXML); }

bool XMLUserPathSpec::operator==(const UserPathSpec& other) const {
    const auto* o = dynamic_cast<const XMLUserPathSpec*>(&other);
    // Text is compared, not geometry: two texts that differ only in spacing are unequal even if
    // they describe one boundary.
    return o && fXML == o->fXML;
}
