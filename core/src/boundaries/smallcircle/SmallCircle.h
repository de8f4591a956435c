#pragma once
// One arc of a circle on the unit sphere: from a start point to an end point about a centre (the
// circle's pole, on the side nearer the start, so the angular radius is at most pi/2), in a stated
// sense of rotation. Great-circle arcs are those of radius pi/2. Arcs are the segments of boundary
// paths; an arc counts its crossings with a great-circle segment, which the inside test of a
// boundary adds up.
//
// All geometry is on the unit sphere whatever the map's datum; angles in radians, azimuths from
// north through east. Degenerate geometry gives NaN rather than an error. A plain value: copies
// share the arc's family of great circles from the centre.

#include "runtime/exceptions/CodedError.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector3.h"

#include <cstdint>
#include <exception>
#include <memory>

class PersistOStream;
class PersistIStream;

class SmallCircle {
public:
    class Error : public lum::CodedError<Error> {
    public:
        enum : std::int32_t { kCoincidentPoints = 0, kUnorderedPoints = 1, kPointNotOnSphere = 2 };
        using CodedError::CodedError;
        static constexpr lum::CodeText kTexts[] = {
            {kCoincidentPoints, "SmallCircle::Error: coincident points"},
            {kUnorderedPoints, "SmallCircle::Error: unordered points"},
            {kPointNotOnSphere, "SmallCircle::Error: point not on sphere"},
        };
        static constexpr const char* kUnknownText = "SmallCircle::Error: unknown error";
    };

    // No family; every coordinate and scalar NaN, the three heights 0, not increasing.
    SmallCircle() noexcept;

    // The arc from start through middle to end. Error 0 when two of the three are one location.
    static SmallCircle ThroughThreePoints(const Spherical& start, const Spherical& middle, const Spherical& end);
    // The shorter great-circle arc; antipodal ends run through the point a quarter turn north of
    // the lower one on its meridian.
    static SmallCircle GreatCircleSegment(const Spherical& start, const Spherical& end);
    // Through the mean latitude at the mean longitude taken going east (west) from start.
    static SmallCircle EastwardSegment(const Spherical& start, const Spherical& end);
    static SmallCircle WestwardSegment(const Spherical& start, const Spherical& end);

    // The point at parameter t (0 start, 1 end), uniform in azimuth about the centre; height 0.
    Spherical PointAt(double t) const;

    // How many points of the arc (0, 1 or 2) lie on the great-circle segment that leaves a along
    // `azimuth` for `length` (b another point of that great circle). Sets atStart / atEnd when an
    // accepted point is the arc's start / end; clears both first.
    int CountCrossings(const Spherical& a, const Spherical& b, double length, double azimuth, bool& atStart,
                       bool& atEnd) const;
    // The same with A = ToCartesian(a) and B = ToCartesian(b) already computed, as a path counting
    // one line against all its arcs has them.
    int CountCrossings(const Vector3& A, Vector3 B, const Spherical& a, double length, double azimuth, bool& atStart,
                       bool& atEnd) const;
    // Whether the candidate x (a unit vector on the arc's circle) lies on the arc and on that
    // segment; only ever sets the flags.
    bool AcceptCrossing(const Vector3& x, const Spherical& a, double length, double azimuth, bool& atStart,
                        bool& atEnd) const;
    // The arc-membership rule of AcceptCrossing alone, for an azimuth about the centre and the
    // cosines of the angles at the centre to the start and the end.
    bool AzimuthOnArc(double azimuth, double startCosine, double endCosine, bool& atStart, bool& atEnd) const;

    // Same centre, start and end (one location each) and the same sense.
    bool SameArc(const SmallCircle& other) const;

    // Version word 0x3000000; start, end, centre; their unit vectors; start and end azimuth, the
    // plane offset and the radius; the sense.
    void Write(PersistOStream& stream) const;
    // Reads that record into a default arc and rebuilds the derived fields. A version other than
    // 0x3000000 raises the unexpected-version error. Azimuths that do not describe an arc (the
    // start outside [-pi, pi], the end outside [start, start + 2 pi]) are refused with Error 1,
    // unless one is NaN.
    static SmallCircle Read(PersistIStream& stream);

    const Spherical& GetStart() const noexcept { return fStart; }
    const Spherical& GetEnd() const noexcept { return fEnd; }
    const Spherical& GetCenter() const noexcept { return fCentre; }
    const Vector3& GetCenterVector() const noexcept { return fCentreVector; }
    bool IsIncreasing() const noexcept { return fIncreasing; }
    double GetRadius() const noexcept { return fRadius; }
    double GetStartAzimuth() const noexcept { return fStartAzimuth; }
    double GetEndAzimuth() const noexcept { return fEndAzimuth; }
    double GetPlaneOffset() const noexcept { return fPlaneOffset; }

private:
    // The family from the centre, and the vectors from the centre to the ends.
    void RebuildDerived();

    std::shared_ptr<IGeodesicsFromOrigin> fFamily;
    Spherical fStart;
    Spherical fEnd;
    Spherical fCentre;
    Vector3 fStartVector;
    Vector3 fEndVector;
    Vector3 fCentreVector;
    Vector3 fToStart;
    Vector3 fToEnd;
    double fInverseToStartLength;
    double fInverseToEndLength;
    double fStartAzimuth;
    double fEndAzimuth;
    double fPlaneOffset;
    double fRadius;
    bool fIncreasing;
};
