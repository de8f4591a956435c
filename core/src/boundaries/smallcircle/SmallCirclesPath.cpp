#include "boundaries/smallcircle/SmallCirclesPath.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/SphericalPoint.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistStream.h"

#include <cmath>

namespace {

using lum::kHalfPi;
using lum::kTwoPi;

const Moduli kUnitSphere(0, 1);

double Wrapped(double a) { return Angle::NormalizedRadians(a); }

double AzimuthFrom(const Spherical& from, const Spherical& to) { return Geodesics::Azimuth(from, to, kUnitSphere); }

// Per-segment record of one crossing count.
struct Crossing {
    int count = 0;
    bool atStart = false;
    bool atEnd = false;
    bool confirmed = false;
};

// Enough for ordinary boundaries without touching the heap; longer paths take a vector.
constexpr std::size_t kInlineSegments = 32;

}  // namespace

const SmallCircle& SmallCirclesPath::Append(const SmallCircle& segment) {
    using SphericalPoint::SamePoint;
    if (fSegments.empty()) {
        fClosed = false;
    } else {
        if (fClosed) throw Error(Error::kAppendToClosed);
        if (!SamePoint(segment.GetStart(), fSegments.back().GetEnd())) throw Error(Error::kNotContiguous);
        fClosed = SamePoint(segment.GetEnd(), fSegments.front().GetStart());
    }
    fSegments.push_back(segment);
    return fSegments.back();
}

std::shared_ptr<SmallCirclesPath> SmallCirclesPath::MakeCircle(const Spherical& centre, double radius) {
    auto path = std::make_shared<SmallCirclesPath>();
    const auto family = IGeodesicsFromOrigin::Create(centre, kUnitSphere);
    const Spherical north = family->Destination(radius, 0);
    const Spherical east = family->Destination(radius, kHalfPi);
    const Spherical south = family->Destination(radius, lum::kPi);
    const Spherical west = family->Destination(radius, kHalfPi + lum::kPi);
    path->Append(SmallCircle::ThroughThreePoints(north, east, south));
    path->Append(SmallCircle::ThroughThreePoints(south, west, north));
    return path;
}

int SmallCirclesPath::CountCrossings(const Spherical& a, const Spherical& b) const {
    if (!fClosed) throw Error(Error::kIncomplete);
    const std::size_t n = fSegments.size();
    if (n == 0) return 0;

    Crossing inlineTable[kInlineSegments];
    std::vector<Crossing> heapTable;
    Crossing* table = inlineTable;
    if (n > kInlineSegments) {
        heapTable.resize(n);
        table = heapTable.data();
    }

    double d, azimuth;
    Geodesics::Inverse(a, b, d, azimuth, kUnitSphere);
    if ((d - lum::kPi) * (d - lum::kPi) < 1e-24) azimuth = 0;  // antipodal: any line will do

    const Vector3 A = ToCartesian(a), B = ToCartesian(b);
    const Spherical origin(0.0, 0.0, 0.0);
    int total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        bool hitStart = false, hitEnd = false;
        const int g = fSegments[i].CountCrossings(A, B, a, d, azimuth, hitStart, hitEnd);
        table[i].count = g;
        if (g == 0) continue;
        if (!hitStart && !hitEnd) {
            total += g;
            continue;
        }

        // The line passes through a vertex: count it only when it passes between the arms.
        const std::size_t prev = hitEnd ? i : (i + n - 1) % n;
        const std::size_t next = hitEnd ? (i + 1) % n : i;
        table[i].atStart = hitStart;
        table[i].atEnd = hitEnd;
        const SmallCircle& before = fSegments[prev];
        const SmallCircle& after = fSegments[next];
        // The turn that carries V to (0, 0) with north at V still pointing north.
        const Spherical& V = before.GetEnd();
        const CoordinateRotation frame = CoordinateRotation::FromAngles(-V.longitude, -V.latitude, 0);
        const double quarterP = before.IsIncreasing() ? kHalfPi : -kHalfPi;
        const double quarterN = after.IsIncreasing() ? -kHalfPi : kHalfPi;
        const Spherical cp = frame.Apply(ToSpherical(before.GetCenterVector()));
        const Spherical cn = frame.Apply(ToSpherical(after.GetCenterVector()));
        const double thetaP = Wrapped(AzimuthFrom(origin, cp) + quarterP);
        const double thetaN = Wrapped(AzimuthFrom(origin, cn) + quarterN);
        const double thetaB = AzimuthFrom(origin, frame.Apply(b));

        bool stands;
        if (std::fabs(std::fabs(Wrapped(thetaP - thetaN)) - lum::kPi) < 1e-7 &&
            (std::fabs(Wrapped(thetaB - thetaP)) < 1e-7 || std::fabs(Wrapped(thetaB - thetaN)) < 1e-7)) {
            // A smooth vertex with the line tangent to it: the line crosses when the arms curve
            // the same way relative to their tangents.
            const double thetaP2 = Wrapped(AzimuthFrom(frame.Apply(before.PointAt(0.95)), cp) + quarterP);
            const double thetaN2 = Wrapped(AzimuthFrom(frame.Apply(after.PointAt(0.05)), cn) + quarterN);
            stands = std::copysign(1.0, Wrapped(thetaP2 - thetaP)) == std::copysign(1.0, Wrapped(thetaN2 - thetaN));
        } else {
            stands = LineBetweenArms(thetaP, thetaN, thetaB);
        }
        if (stands) {
            table[i].confirmed = true;
            total += g;
        }
    }

    // A vertex crossed by the line is found from both of its segments; count it once.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t prev = (i + n - 1) % n;
        const std::size_t next = (i + 1) % n;
        if (table[i].atStart && table[i].confirmed) {
            if (table[prev].atEnd || table[prev].count != 0) {
                --total;
                table[prev].atEnd = false;
                --table[prev].count;
            }
        } else if (table[i].atEnd && table[i].confirmed) {
            if (table[next].atStart || table[next].count != 0) {
                --total;
                table[next].atStart = false;
                --table[next].count;
            }
        }
    }
    return total;
}

bool SmallCirclesPath::LineBetweenArms(double p, double q, double c) {
    double a = Wrapped(p);
    // Order the arms so that the sector from a to q, going up, is at most half a turn. One swap
    // settles it; the bound only guards against rounding ping-pong.
    for (int round = 0; round < 4; ++round) {
        while (a > q) q += kTwoPi;
        if (!(q - a > lum::kPi)) break;
        const double raised = q;
        q = a;
        a = Wrapped(raised);
    }
    for (double value : {c, Wrapped(c + lum::kPi)}) {
        while (a > value) value += kTwoPi;
        if ((a <= value && value <= q + 1e-7) || std::fabs(value - kTwoPi - a) <= 1e-7) return true;
    }
    return false;
}

void SmallCirclesPath::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kPersistVersion);
    stream.WriteBool(fClosed);
    stream.WriteUInt32(static_cast<std::uint32_t>(fSegments.size()));
    for (const SmallCircle& segment : fSegments) segment.Write(stream);
}

SmallCirclesPath::SmallCirclesPath(PersistIStream& stream) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kPersistVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    bool storedClosed = true;
    std::uint32_t count = 0;
    stream.ReadBool(storedClosed).ReadUInt32(count);
    // The smallest record a segment can take: untagged version word, nine doubles of points and
    // vectors, four doubles and the flag.
    constexpr std::uint64_t kSmallestSegment = 4 + 18 * 8 + 4 * 8 + 1;
    if (count > stream.BytesAvailable() / kSmallestSegment) stream.RaiseReadPastEnd();
    for (std::uint32_t i = 0; i < count; ++i) Append(SmallCircle::Read(stream));
    if (storedClosed != fClosed) throw Error(Error::kIncomplete);
}

bool SmallCirclesPath::Equals(const SmallCirclesPath& other) const {
    if (fClosed != other.fClosed || fSegments.size() != other.fSegments.size()) return false;
    for (std::size_t i = 0; i < fSegments.size(); ++i)
        if (!fSegments[i].SameArc(other.fSegments[i])) return false;
    return true;
}

namespace {
struct Registration {
    Registration() {
        IPersistable::RegisterClass(SmallCirclesPath::kClassID, [](PersistIStream& stream) -> IPersistable* {
            return new SmallCirclesPath(stream);
        });
    }
} gRegistration;
}  // namespace
