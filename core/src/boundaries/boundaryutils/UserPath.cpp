#include "boundaries/boundaryutils/UserPath.h"

#include "numerics/geometry/PersistGeometry.h"
#include "numerics/geometry/SphericalPoint.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistStream.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kHalfPi;
using lum::kTwoPi;
// Farther apart than this, whole turns come off in one step.
constexpr double kFewTurns = 4 * kTwoPi;

// East moved by whole turns into (west, west + 2 pi]. NaN when the difference is not a finite
// double or when a turn no longer changes the value (the loops would never end).
double EastWithinATurn(double east, double west) {
    const double gap = east - west;
    if (!std::isfinite(gap)) return kNaN;
    // fmod is exact, so a far east lands on the same angle a loop of single turns would reach.
    if (std::fabs(gap) > kFewTurns) east = west + std::fmod(gap, kTwoPi);
    while (east <= west) {
        const double next = east + kTwoPi;
        if (next == east) return kNaN;
        east = next;
    }
    while (east - kTwoPi > west) {
        const double next = east - kTwoPi;
        if (next == east) return kNaN;
        east = next;
    }
    return east;
}

}  // namespace

UserPath::UserPath() noexcept : fInside(kNaN, kNaN, 0.0) {}

std::shared_ptr<UserPath> UserPath::MakeWholeGlobe() { return std::make_shared<UserPath>(Spherical(0.0, 0.0, 0.0)); }

std::shared_ptr<UserPath> UserPath::MakeNull() { return std::make_shared<UserPath>(); }

namespace RangeMap {
std::shared_ptr<UserPath> MakeUserPath() { return UserPath::MakeWholeGlobe(); }
}  // namespace RangeMap

void UserPath::AddPath(SharedPath path) {
    if (!path->IsClosed()) throw SmallCirclesPath::Error(SmallCirclesPath::Error::kIncomplete);
    fPaths.push_back(std::move(path));
}

bool UserPath::Contains(const Spherical& point) const {
    if (!Spherical::IsValid(fInside)) return false;
    int crossings = 0;
    for (const SharedPath& path : fPaths) crossings += path->CountCrossings(fInside, point);
    return crossings % 2 == 0;
}

bool UserPath::operator==(const UserPath& other) const noexcept {
    return SphericalPoint::SamePoint(fInside, other.fInside) && fPaths == other.fPaths;
}

std::shared_ptr<UserPath> UserPath::MakeCorners(double south, double west, double north, double east) {
    east = EastWithinATurn(east, west);
    const bool southPole = std::fabs(south + kHalfPi) < 1e-9;
    const bool northPole = std::fabs(north - kHalfPi) < 1e-9;

    if (std::fabs(east - west) < 1e-9 || std::fabs(east - kTwoPi - west) < 1e-9) {
        // All longitudes: the parallels alone, each about the pole on its own side (below the
        // equator the radius is negative and the circle is run the other way).
        if (southPole && northPole) return RangeMap::MakeUserPath();
        auto path = std::make_shared<UserPath>(Spherical(south / 2 + north / 2, 0.0, 0.0));
        for (const auto& [latitude, isPole] : {std::pair{south, southPole}, std::pair{north, northPole}}) {
            if (isPole) continue;
            const double pole = std::copysign(kHalfPi, latitude);
            path->AddPath(SmallCirclesPath::MakeCircle(Spherical(pole, 0.0, 0.0), pole - latitude));
        }
        return path;
    }

    const double mid = Angle::NormalizedRadians((west + east) / 2);
    auto result = std::make_shared<UserPath>(Spherical(south / 2 + north / 2, mid, 0.0));
    auto ring = std::make_shared<SmallCirclesPath>();
    ring->Append(SmallCircle::GreatCircleSegment({south, west, 0.0}, {north, west, 0.0}));
    if (!northPole) ring->Append(SmallCircle::ThroughThreePoints({north, west, 0.0}, {north, mid, 0.0}, {north, east, 0.0}));
    ring->Append(SmallCircle::GreatCircleSegment({north, east, 0.0}, {south, east, 0.0}));
    if (!southPole) ring->Append(SmallCircle::ThroughThreePoints({south, east, 0.0}, {south, mid, 0.0}, {south, west, 0.0}));
    result->AddPath(std::move(ring));
    return result;
}

std::shared_ptr<UserPath> UserPath::Transform(const UserPath& source, const SphericalTransform& transform) {
    auto result = std::make_shared<UserPath>(transform.Apply(source.fInside));
    for (const SharedPath& path : source.fPaths) {
        auto carried = std::make_shared<SmallCirclesPath>();
        const std::vector<SmallCircle>& segments = path->GetSegments();
        Spherical first, previousEnd;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const SmallCircle& segment = segments[i];
            const Spherical s = transform.Apply(segment.PointAt(0));
            const Spherical m = transform.Apply(segment.PointAt(0.5));
            const Spherical e = transform.Apply(segment.PointAt(1));
            if (i == 0) first = s;
            const bool last = i + 1 == segments.size();
            carried->Append(SmallCircle::ThroughThreePoints(i == 0 ? s : previousEnd, m, last ? first : e));
            previousEnd = e;
        }
        result->AddPath(std::move(carried));
    }
    return result;
}

void UserPath::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kPersistVersion);
    WriteSpherical(stream, fInside);
    stream.WriteUInt32(static_cast<std::uint32_t>(fPaths.size()));
    for (const SharedPath& path : fPaths) path->WriteWithClassID(stream);
}

UserPath::UserPath(PersistIStream& stream) : fInside(kNaN, kNaN, 0.0) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kPersistVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    std::uint32_t count = 0;
    ReadSpherical(stream, fInside);
    stream.ReadUInt32(count);
    // The smallest a stored path can be: an untagged identifier (version word, length byte and
    // "SmallCirclesPath") and an untagged empty record (version word, flag, count).
    constexpr std::uint64_t kSmallestPath = (4 + 1 + 16) + (4 + 1 + 4);
    if (count > stream.BytesAvailable() / kSmallestPath) stream.RaiseReadPastEnd();
    fPaths.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        IPersistable::ExpectClassID(SmallCirclesPath::kClassID, stream);
        AddPath(std::make_shared<const SmallCirclesPath>(stream));
    }
}

namespace {
struct Registration {
    Registration() {
        IPersistable::RegisterClass(UserPath::kClassID, [](PersistIStream& stream) -> IPersistable* {
            return new UserPath(stream);
        });
    }
} gRegistration;
}  // namespace
