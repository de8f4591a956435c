#include "evaluation/interruption/Philbrick.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "runtime/angles/Angle.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistStream.h"

#include <atomic>

namespace IInterruption {

namespace {

constexpr double kDegree = lum::kRadiansPerDegree;
using lum::kHalfPi;
// The northern lobes begin north of this latitude (35 degrees).
constexpr double kNorthCut = 0.6108652381980153;

// Each lobe's central meridian (radians): a point of the lobe loses it, so the class sees the
// lobe about longitude 0.
constexpr double kShift[] = {-20 * kDegree, 20 * kDegree, -90 * kDegree, 90 * kDegree};

// Constant-initialised, so a provider installed by another module's start-up code is never lost
// to the order of static initialisation.
std::atomic<Philbrick::JunctionLatitudeProvider> gJunctionLatitude{nullptr};

// The scheme centres the map on (55 N, 20 E), so the interceptor receives points in the frame
// centred there; the seams are drawn in the "rotated frame" of ordinary latitudes and longitudes,
// which fFromRotated carries into the centred frame ((55 N, 20 E) to the origin).
constexpr ProjectionCenter kUnrotated(0, 0, 0);
constexpr ProjectionCenter kRotatedOrigin = ProjectionCenter::FromDegrees(55, 20, 0);

SharedSphericalTransform FromRotated() { return std::make_shared<const CoordinateRotation>(kUnrotated, kRotatedOrigin); }
SharedSphericalTransform ToRotated() { return std::make_shared<const CoordinateRotation>(kRotatedOrigin, kUnrotated); }

// The south-west seam: rotated-frame latitude and longitude in degrees, longitude within
// [-160, 20).
bool InSouthWestLobe(double latitude, double longitude) {
    return (longitude < -40 && latitude < 10) || (longitude < -30 && latitude < 0) ||
           (longitude < -20 && latitude < -10) || (longitude < -10 && latitude < -20) ||
           (longitude < 0 && latitude < -30) || latitude < -40;
}

// The south-east seam: longitude below -160 or above 20.
bool InSouthEastLobe(double latitude, double longitude) {
    return (longitude > 90 && latitude < 10) || (longitude > 70 && latitude < 0) ||
           (longitude > 60 && latitude < -10) || (longitude > 50 && latitude < -20) ||
           (longitude > 40 && latitude < -30) || latitude < -40;
}

}  // namespace

// ---- Philbrick ----

Philbrick::JunctionLatitudeProvider Philbrick::InstallJunctionLatitudeProvider(JunctionLatitudeProvider provider) noexcept {
    return gJunctionLatitude.exchange(provider);
}

Philbrick::Philbrick() : fFromRotated(FromRotated()), fToRotated(ToRotated()) {}

Philbrick::Philbrick(PersistIStream& stream) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kPersistVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    fFromRotated = FromRotated();
    fToRotated = ToRotated();
}

void Philbrick::Persist(PersistOStream& stream) const { stream.WriteVersion(kPersistVersion); }

std::shared_ptr<ForwardInterceptor> Philbrick::MakeForwardInterceptor(const IProjection& projectionClass) const {
    return std::make_shared<PhilbrickInterceptor>(projectionClass);
}

IProjection::Boundary Philbrick::BuildBoundary(const ForwardTransformation& projection) const {
    const JunctionLatitudeProvider provider = gJunctionLatitude.load();
    if (!provider)
        throw Formatting::Exception(
            "IInterruption::Philbrick: the outline needs the junction latitude of the Philbrick projection, "
            "and no provider of it is installed");
    const double J = provider();

    using namespace BoundingPlaneCurves;
    constexpr double d = 1e-8;  // radians
    constexpr double e = 1e-8;  // degrees
    const auto path = IPlanePath::NewWritable();
    // Curves in the interceptor's coordinates, radians.
    const auto M = [&](double longitude, double from, double to) {
        path->AddCurve(MakeMeridian(projection, longitude, from, to));
    };
    const auto P = [&](double latitude, double from, double to, int direction) {
        path->AddCurve(MakeParallel(projection, latitude, from, to, direction));
    };
    // Curves in the rotated frame, degrees.
    const auto TM = [&](double longitude, double from, double to) {
        path->AddCurve(MakeTransformedMeridian(projection, longitude * kDegree, from * kDegree, to * kDegree, fFromRotated));
    };
    const auto TP = [&](double latitude, double from, double to, int direction) {
        path->AddCurve(MakeTransformedParallel(projection, latitude * kDegree, from * kDegree, to * kDegree, direction,
                                               fFromRotated));
    };
    const auto G = [&](double latitude, double longitude) {
        return fFromRotated->Apply(Spherical(latitude * kDegree, longitude * kDegree, 0));
    };
    constexpr int east = 1, west = 0;
    // Where the seams leave the southern lobes' lowest step, on either side of them.
    const Spherical G1 = G(-40 - e, 20 + e), G2 = G(-40 + e, 20 + e), G3 = G(-40 + e, 20 - e), G4 = G(-40 - e, 20 - e);

    // Over the north, around the cut between the two northern lobes.
    M(G4.longitude, G4.latitude, -J);
    M(G4.longitude, -J, kHalfPi - d);
    P(kHalfPi - d, G4.longitude, -d, east);
    M(-d, kHalfPi - d, kNorthCut);
    P(kNorthCut, -d, +d, east);
    M(+d, kNorthCut, kHalfPi - d);
    P(kHalfPi - d, +d, G1.longitude, east);
    M(G1.longitude, kHalfPi - d, -J);
    M(G1.longitude, -J, G1.latitude);
    // Up the inner side of the south-east seam, and back down its outer side.
    TP(-40 - e, 20 + e, 40 + e, east);
    TM(40 + e, -40 - e, -30 - e);
    TP(-30 - e, 40 + e, 50 + e, east);
    TM(50 + e, -30 - e, -20 - e);
    TP(-20 - e, 50 + e, 60 + e, east);
    TM(60 + e, -20 - e, -10 - e);
    TP(-10 - e, 60 + e, 70 + e, east);
    TM(70 + e, -10 - e, -e);
    TP(-e, 70 + e, 90 + e, east);
    TM(90 + e, -e, 10);
    TP(10, 90 + e, 90 - e, west);
    TM(90 - e, 10, +e);
    TP(+e, 90 - e, 70 - e, west);
    TM(70 - e, +e, -10 + e);
    TP(-10 + e, 70 - e, 60 - e, west);
    TM(60 - e, -10 + e, -20 + e);
    TP(-20 + e, 60 - e, 50 - e, west);
    TM(50 - e, -20 + e, -30 + e);
    TP(-30 + e, 50 - e, 40 - e, west);
    TM(40 - e, -30 + e, -40 + e);
    TP(-40 + e, 40 - e, 20 + e, west);
    // Past the south pole.
    M(G2.longitude, G2.latitude, -kHalfPi);
    P(-kHalfPi, G2.longitude, G3.longitude, west);
    M(G3.longitude, -kHalfPi, G3.latitude);
    // Up the outer side of the south-west seam, and back down its inner side.
    TP(-40 + e, 20 - e, +e, west);
    TM(+e, -40 + e, -30 + e);
    TP(-30 + e, +e, -10 + e, west);
    TM(-10 + e, -30 + e, -20 + e);
    TP(-20 + e, -10 + e, -20 + e, west);
    TM(-20 + e, -20 + e, -10 + e);
    TP(-10 + e, -20 + e, -30 + e, west);
    TM(-30 + e, -10 + e, +e);
    TP(+e, -30 + e, -40 + e, west);
    TM(-40 + e, +e, 10 + e);
    TP(10 + e, -40 + e, -50, west);
    TM(-50, 10 + e, 10 - e);
    TP(10 - e, -50, -40 - e, east);
    TM(-40 - e, 10 - e, -e);
    TP(-e, -40 - e, -30 - e, east);
    TM(-30 - e, -e, -10 - e);
    TP(-10 - e, -30 - e, -20 - e, east);
    TM(-20 - e, -10 - e, -20 - e);
    TP(-20 - e, -20 - e, -10 - e, east);
    TM(-10 - e, -20 - e, -30 - e);
    TP(-30 - e, -10 - e, -e, east);
    TM(-e, -30 - e, -40 - e);
    TP(-40 - e, -e, 20 - e, east);

    path->Finish();
    auto outline = std::make_shared<IPlanePath::ReadableList>();
    outline->push_back(path);
    return outline;
}

bool Philbrick::GetFixedCenter(ProjectionCenter& center) const {
    center.SetDegrees(55, 20, 0);
    return true;
}

bool Philbrick::IsSameKind(const Base& other) const { return dynamic_cast<const Philbrick*>(&other) != nullptr; }

std::shared_ptr<Base> MakePhilbrick() { return std::make_shared<Philbrick>(); }

// ---- PhilbrickInterceptor ----

PhilbrickInterceptor::PhilbrickInterceptor(const ForwardTransformation& projectionClass)
    : fFromRotated(FromRotated()),
      fToRotated(ToRotated()),
      fSouthLimit(fFromRotated->Apply(Spherical(10 * kDegree, 90 * kDegree, 0)).latitude) {
    const auto x = [&projectionClass](double latitude, double longitude) {
        return projectionClass.Forward(Spherical(latitude, longitude, 0)).x;
    };
    fOffsets[kNorthWest] = x(kNorthCut, kShift[kNorthWest]);
    fOffsets[kNorthEast] = x(kNorthCut, kShift[kNorthEast]);
    fOffsets[kSouthWest] = x(fSouthLimit, kShift[kSouthWest]);
    fOffsets[kSouthEast] = x(fSouthLimit, kShift[kSouthEast]);
}

PhilbrickInterceptor::Lobe PhilbrickInterceptor::LobeOf(const Spherical& point) const noexcept {
    if (point.latitude > kNorthCut) return point.longitude < 0 ? kNorthWest : kNorthEast;
    if (!(point.latitude < fSouthLimit)) return kNoLobe;
    const Spherical rotated = fToRotated->Apply(point);
    const double latitude = rotated.latitude * lum::kDegreesPerRadian;
    const double longitude = rotated.longitude * lum::kDegreesPerRadian;
    if (longitude >= -160 && longitude < 20) return InSouthWestLobe(latitude, longitude) ? kSouthWest : kNoLobe;
    if (longitude < -160 || longitude > 20) return InSouthEastLobe(latitude, longitude) ? kSouthEast : kNoLobe;
    return kNoLobe;
}

Spherical PhilbrickInterceptor::MapToLobe(const Spherical& point) const {
    Spherical mapped = point;
    if (const Lobe lobe = LobeOf(point); lobe != kNoLobe) mapped.longitude -= kShift[lobe];
    return mapped;
}

Vector2 PhilbrickInterceptor::Forward(const Spherical& point, const ForwardTransformation& projectionClass) const {
    const Lobe lobe = LobeOf(point);
    Spherical mapped = point;
    double offset = 0;
    if (lobe != kNoLobe) {
        mapped.longitude -= kShift[lobe];
        offset = fOffsets[lobe];
    }
    Vector2 v = projectionClass.Forward(mapped);
    v.x += offset;
    return v;
}

namespace {

const bool gRegistered = [] {
    IPersistable::RegisterClass(Philbrick::kClassID, [](PersistIStream& stream) -> IPersistable* {
        return new Philbrick(stream);
    });
    return true;
}();

}  // namespace

}  // namespace IInterruption
