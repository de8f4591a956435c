#include "boundaries/smallcircle/SmallCircle.h"

#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/PersistGeometry.h"
#include "numerics/geometry/SphericalPoint.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"
#include "runtime/persist/PersistStream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kHalfPi;
using lum::kTwoPi;
// Beyond this many radians apart, whole turns come off in one exact step instead of a loop.
constexpr double kLoopLimit = 4 * kTwoPi;

const Moduli kUnitSphere(0, 1);

constexpr Vector3 Cross(const Vector3& a, const Vector3& b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr double Dot(const Vector3& a, const Vector3& b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr double LengthSquared(const Vector3& a) noexcept { return Dot(a, a); }

// Sums six products so that the smallest magnitudes are added first: while more than two values
// remain, the two of smallest magnitude are replaced by their sum.
double SumSmallestFirst(std::array<double, 6> values) {
    std::size_t n = values.size();
    const auto byMagnitude = [](double a, double b) { return std::fabs(a) > std::fabs(b); };
    while (n > 2) {
        std::sort(values.begin(), values.begin() + n, byMagnitude);
        values[n - 2] += values[n - 1];
        --n;
    }
    return values[0] + values[1];
}

// e moved up by whole turns until it lies above s (the loop "while s >= e: e += 2 pi"). Far apart
// values come within a turn through fmod first. An infinite or overflowing gap, or values so large
// that a turn no longer changes them, give NaN.
double RaiseAbove(double e, double s) {
    const double gap = s - e;
    if (std::isinf(gap)) return kNaN;
    if (gap > kLoopLimit) e = s - std::fmod(gap, kTwoPi);
    while (s >= e) {
        const double next = e + kTwoPi;
        if (next == e) return kNaN;
        e = next;
    }
    return e;
}

// e moved down by whole turns until it lies below s.
double LowerBelow(double e, double s) {
    const double gap = e - s;
    if (std::isinf(gap)) return kNaN;
    if (gap > kLoopLimit) e = s + std::fmod(gap, kTwoPi);
    while (e >= s) {
        const double next = e - kTwoPi;
        if (next == e) return kNaN;
        e = next;
    }
    return e;
}

SmallCircle SegmentThroughMean(const Spherical& start, const Spherical& end, double e) {
    const Spherical middle(end.latitude * 0.5 + start.latitude * 0.5,
                           Angle::NormalizedRadians((e + start.longitude) * 0.5), 0.0);
    return SmallCircle::ThroughThreePoints(start, middle, end);
}

}  // namespace

SmallCircle::SmallCircle() noexcept
    : fStart(kNaN, kNaN, 0.0), fEnd(kNaN, kNaN, 0.0), fCentre(kNaN, kNaN, 0.0), fInverseToStartLength(kNaN),
      fInverseToEndLength(kNaN), fStartAzimuth(kNaN), fEndAzimuth(kNaN), fPlaneOffset(kNaN), fRadius(kNaN),
      fIncreasing(false) {}

SmallCircle SmallCircle::ThroughThreePoints(const Spherical& start, const Spherical& middle, const Spherical& end) {
    using SphericalPoint::SamePoint;
    if (SamePoint(start, middle) || SamePoint(start, end) || SamePoint(middle, end)) throw Error(Error::kCoincidentPoints);

    SmallCircle arc;
    arc.fStart = start;
    arc.fEnd = end;
    const Vector3 S = ToCartesian(start);
    const Vector3 E = ToCartesian(end);
    const Vector3 M = ToCartesian(middle);
    arc.fStartVector = S;
    arc.fEndVector = E;

    // (M - S) x (E - S), each component as six products added smallest first, so that points
    // close together keep what precision the normal has.
    Vector3 N(SumSmallestFirst({M.z * S.y, -E.z * S.y, M.y * E.z, -M.y * S.z, E.y * S.z, -M.z * E.y}),
              SumSmallestFirst({M.x * S.z, -E.x * S.z, M.z * E.x, -M.z * S.x, E.z * S.x, -M.x * E.z}),
              SumSmallestFirst({M.y * S.x, -E.y * S.x, M.x * E.y, -M.x * S.y, E.x * S.y, -M.y * E.x}));
    const double L = std::sqrt(LengthSquared(N));
    if (L >= 1e-11) {
        N = N * (1 / L);
    } else if (start.latitude == middle.latitude && middle.latitude == end.latitude) {
        N = Vector3(0, 0, std::copysign(1.0, start.latitude));  // a parallel: the pole on its side
    } else if (L == 0) {
        N = Vector3();  // no plane: everything that follows stays NaN
    } else if ((middle.longitude == start.longitude ||
                middle.longitude == Angle::NormalizedRadians(start.longitude + lum::kPi)) &&
               (end.longitude == middle.longitude ||
                end.longitude == Angle::NormalizedRadians(middle.longitude + lum::kPi))) {
        double s, c;
        lum::SinCos(start.longitude + kHalfPi, s, c);  // one meridian circle: its pole on the equator
        N = Vector3(c, s, 0);
    } else {
        N = N * (1 / L);
    }

    // The pole nearer the start; on a tie (great circles) the negative one.
    const double P = LengthSquared(N - S);
    const double Q = LengthSquared(-N - S);
    if (Q > P) {
        arc.fCentreVector = N;
        arc.fPlaneOffset = P / 2 - 1;
    } else {
        arc.fCentreVector = -N;
        arc.fPlaneOffset = Q / 2 - 1;
    }
    arc.fCentre = ToSpherical(arc.fCentreVector);
    arc.RebuildDerived();

    arc.fStartAzimuth = arc.fFamily->Azimuth(start);
    arc.fEndAzimuth = arc.fFamily->Azimuth(end);
    double m = arc.fFamily->Azimuth(middle);
    while (arc.fStartAzimuth > m) m += kTwoPi;
    while (arc.fStartAzimuth > arc.fEndAzimuth) arc.fEndAzimuth += kTwoPi;
    arc.fIncreasing = arc.fEndAzimuth > m;
    arc.fRadius = arc.fFamily->Distance(start);
    return arc;
}

SmallCircle SmallCircle::GreatCircleSegment(const Spherical& start, const Spherical& end) {
    constexpr double kTiny = 1e-11;
    const bool oppositeMeridians =
        std::fabs(std::fabs(Angle::NormalizedRadians(start.longitude - end.longitude)) - lum::kPi) < kTiny;
    const bool oppositePoles =
        std::fabs(std::fabs(start.latitude) - kHalfPi) < kTiny && std::fabs(std::fabs(end.latitude) - kHalfPi) < kTiny;
    Spherical middle;
    if (std::fabs(start.latitude + end.latitude) < kTiny && (oppositeMeridians || oppositePoles)) {
        // Antipodal: any great circle joins them; take the one along the lower point's meridian.
        middle = start.latitude > end.latitude ? Spherical(end.latitude + kHalfPi, end.longitude, 0.0)
                                               : Spherical(start.latitude + kHalfPi, start.longitude, 0.0);
    } else {
        double distance, azimuth;
        Geodesics::Inverse(start, end, distance, azimuth, kUnitSphere);
        middle = Geodesics::Destination(start, distance / 2, azimuth, kUnitSphere);
    }
    return ThroughThreePoints(start, middle, end);
}

SmallCircle SmallCircle::EastwardSegment(const Spherical& start, const Spherical& end) {
    return SegmentThroughMean(start, end, RaiseAbove(end.longitude, start.longitude));
}

SmallCircle SmallCircle::WestwardSegment(const Spherical& start, const Spherical& end) {
    return SegmentThroughMean(start, end, LowerBelow(end.longitude, start.longitude));
}

Spherical SmallCircle::PointAt(double t) const {
    double a;
    if (fIncreasing) {
        a = fStartAzimuth + t * (fEndAzimuth - fStartAzimuth);
    } else {
        double c = fEndAzimuth;
        while (c > fStartAzimuth) c -= kTwoPi;
        a = fStartAzimuth - t * (fStartAzimuth - c);
    }
    return Geodesics::Destination(fCentre, fRadius, Angle::NormalizedRadians(a), kUnitSphere);
}

int SmallCircle::CountCrossings(const Spherical& a, const Spherical& b, double length, double azimuth, bool& atStart,
                                bool& atEnd) const {
    return CountCrossings(ToCartesian(a), ToCartesian(b), a, length, azimuth, atStart, atEnd);
}

int SmallCircle::CountCrossings(const Vector3& A, Vector3 B, const Spherical& a, double length, double azimuth,
                                bool& atStart, bool& atEnd) const {
    atStart = false;
    atEnd = false;
    if (LengthSquared(A - B) < 1e-10) return 0;
    double f = LengthSquared(Cross(A, B));
    if (f * f < 1e-28) {
        // a and b (nearly) antipodal: their great circle is the one through the segment's middle.
        B = ToCartesian(Geodesics::Destination(a, length / 2, azimuth, kUnitSphere));
        f = LengthSquared(Cross(A, B));
    }
    const Vector3 n = Cross(B, A) * (1 / std::sqrt(f));
    // The line common to the great circle's plane (n.X = 0) and the arc's (c.X + p = 0).
    const Vector3& c = fCentreVector;
    const Vector3 d = Cross(n, c);
    const double p = fPlaneOffset;

    // Solve both plane equations for two coordinates as linear functions of the pivot (the
    // largest component of d), then meet the unit sphere. The cyclic order (i, j, k) keeps the
    // cross-product identities: X_i = (n_j p + d_i X_k) / d_k, X_j = (-n_i p + d_j X_k) / d_k.
    const double nv[3] = {n.x, n.y, n.z};
    const double dv[3] = {d.x, d.y, d.z};
    int k;
    if (std::fabs(d.z) >= std::fabs(d.x) && std::fabs(d.z) >= std::fabs(d.y)) k = 2;
    else if (std::fabs(d.x) >= std::fabs(d.z) && std::fabs(d.x) >= std::fabs(d.y)) k = 0;
    else k = 1;
    const int i = (k + 1) % 3;
    const int j = (k + 2) % 3;
    const double i0 = nv[j] * p / dv[k], iSlope = dv[i] / dv[k];
    const double j0 = -nv[i] * p / dv[k], jSlope = dv[j] / dv[k];
    double root1, root2;
    lum::SolveQuadratic(iSlope * iSlope + jSlope * jSlope + 1, 2 * (i0 * iSlope + j0 * jSlope),
                        i0 * i0 + j0 * j0 - 1, root1, root2);
    // A candidate farther from a than the segment reaches is refused by AcceptCrossing's length
    // test whatever else holds; a dot product tells most of them apart without trigonometry. The
    // allowance (1e-7 rad, then 1e-15 on the cosine) keeps every candidate that test could accept.
    const Vector3 unitA = a.height == 0 ? A : ToCartesian(Spherical(a.latitude, a.longitude, 0.0));
    const double reach = length + 1e-7 < lum::kPi ? std::cos(length + 1e-7) - 1e-15 : -2.0;
    int count = 0;
    for (const double r : {root1, root2}) {
        double x[3];
        x[k] = r;
        x[i] = i0 + iSlope * r;
        x[j] = j0 + jSlope * r;
        const Vector3 candidate(x[0], x[1], x[2]);
        if (Dot(unitA, candidate) < reach) continue;
        if (AcceptCrossing(candidate, a, length, azimuth, atStart, atEnd)) ++count;
    }
    return count;
}

bool SmallCircle::AcceptCrossing(const Vector3& x, const Spherical& a, double length, double azimuth, bool& atStart,
                                 bool& atEnd) const {
    if (!x.IsValid() || !fFamily) return false;
    const Spherical p = ToSpherical(x);
    const double beta = fFamily->Azimuth(p);
    const Vector3 fromCentre = x - fCentreVector;
    const double distance = std::sqrt(LengthSquared(fromCentre));
    const double cS = Dot(fromCentre, fToStart) * fInverseToStartLength / distance;
    const double cE = Dot(fromCentre, fToEnd) * fInverseToEndLength / distance;
    bool hitStart = false, hitEnd = false;
    if (!AzimuthOnArc(beta, cS, cE, hitStart, hitEnd)) return false;

    double g, gamma;
    Geodesics::Inverse(a, p, g, gamma, kUnitSphere);
    const double along = std::fabs(Angle::NormalizedRadians(azimuth - gamma)) > 0.1 ? kTwoPi - g : g;
    if (length < along) return false;
    if (hitStart) atStart = true;
    if (hitEnd) atEnd = true;
    return true;
}

bool SmallCircle::AzimuthOnArc(double azimuth, double startCosine, double endCosine, bool& atStart,
                               bool& atEnd) const {
    while (azimuth < fStartAzimuth) azimuth += kTwoPi;
    while (azimuth - kTwoPi >= fStartAzimuth) azimuth -= kTwoPi;
    bool result = fStartAzimuth <= azimuth && azimuth <= fEndAzimuth;
    if (std::fabs(startCosine - 1) < 1e-12) {
        atStart = true;
        result = true;
    } else if (!fIncreasing) {
        result = !result;
    }
    if (std::fabs(endCosine - 1) < 1e-12) {
        atEnd = true;
        return true;
    }
    return result;
}

bool SmallCircle::SameArc(const SmallCircle& other) const {
    using SphericalPoint::SamePoint;
    return SamePoint(fCentre, other.fCentre) && SamePoint(fStart, other.fStart) && SamePoint(fEnd, other.fEnd) &&
           fIncreasing == other.fIncreasing;
}

void SmallCircle::RebuildDerived() {
    fFamily = IGeodesicsFromOrigin::Create(fCentre, kUnitSphere);
    fToStart = fStartVector - fCentreVector;
    fToEnd = fEndVector - fCentreVector;
    fInverseToStartLength = 1 / std::sqrt(LengthSquared(fToStart));
    fInverseToEndLength = 1 / std::sqrt(LengthSquared(fToEnd));
}

void SmallCircle::Write(PersistOStream& stream) const {
    stream.WriteVersion(kPersistVersion);
    WriteSpherical(stream, fStart);
    WriteSpherical(stream, fEnd);
    WriteSpherical(stream, fCentre);
    WriteVector3(stream, fStartVector);
    WriteVector3(stream, fEndVector);
    WriteVector3(stream, fCentreVector);
    stream.WriteDouble(fStartAzimuth).WriteDouble(fEndAzimuth).WriteDouble(fPlaneOffset).WriteDouble(fRadius);
    stream.WriteBool(fIncreasing);
}

SmallCircle SmallCircle::Read(PersistIStream& stream) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kPersistVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    SmallCircle arc;
    ReadSpherical(stream, arc.fStart);
    ReadSpherical(stream, arc.fEnd);
    ReadSpherical(stream, arc.fCentre);
    ReadVector3(stream, arc.fStartVector);
    ReadVector3(stream, arc.fEndVector);
    ReadVector3(stream, arc.fCentreVector);
    stream.ReadDouble(arc.fStartAzimuth).ReadDouble(arc.fEndAzimuth).ReadDouble(arc.fPlaneOffset).ReadDouble(arc.fRadius);
    stream.ReadBool(arc.fIncreasing);
    // The loops of PointAt and of the crossing test bring azimuths into the arc's turn one turn at
    // a time; stored azimuths far outside it would never get there.
    const double s = arc.fStartAzimuth, e = arc.fEndAzimuth;
    const bool ordered = s >= -lum::kPi && s <= lum::kPi && e >= s && e <= s + kTwoPi;
    if (!ordered && !std::isnan(s) && !std::isnan(e)) throw Error(Error::kUnorderedPoints);
    arc.RebuildDerived();
    return arc;
}
