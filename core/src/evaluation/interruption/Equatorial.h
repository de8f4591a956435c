#pragma once
// The equatorial interruption: lobes north of the equator and lobes south of it, each projected
// about its own central meridian and laid side by side so that neighbouring lobes meet along the
// equator. Every named preset and the globe gores are equatorial schemes.
//
// A lobe is (west edge, central meridian) in degrees. In the lists the system makes the west
// edges ascend from -180; a lobe reaches up to, not including, the next lobe's west edge, and the
// last one to +180 inclusive. Stored lists are taken as they are: a point that falls in no lobe
// (an empty list, a longitude west of the first edge, NaN edges) is unmappable.

#include "evaluation/full/Interceptors.h"
#include "evaluation/interruption/IInterruption.h"
#include "numerics/geometry/AngleValues.h"

#include <cstddef>
#include <memory>
#include <vector>

class PersistIStream;
class PersistOStream;

namespace IInterruption {

struct LongitudePair {
    DegreesLongitude west;
    DegreesLongitude center;
};
using LongitudePairs = std::vector<LongitudePair>;

// The lobe list's stored form: container tag 1, version word 0x3000000, element tag 0, the lobe
// count as a raw u64, a raw byte 1 (elements tagged), then per lobe tag 5, version word 0x3000000
// and the two longitudes (tag 33 each). Tags appear only in typed streams.
void WriteLongitudePairs(PersistOStream& stream, const LongitudePairs& lobes);
// Reads that form into a new list. A flag byte 0 means the elements carry no tags. Wrong tags
// and version words raise the stream's errors; a count the remaining bytes cannot hold raises
// "Read past end of stream" before anything is allocated. The lobes are not validated.
LongitudePairs ReadLongitudePairs(PersistIStream& stream);

class Equatorial final : public Base {
public:
    static constexpr const char* kClassID = "IInterruption::Equatorial";
    static constexpr std::uint32_t kVersion = 0x3000001;

    // Takes the lists as they are: nothing is checked.
    Equatorial(LongitudePairs northLobes, LongitudePairs southLobes, DegreesLongitude centerLongitude,
               bool fixesCenter);
    // Reads what Persist writes (after the class identifier).
    explicit Equatorial(PersistIStream& stream);

    // Version word 0x3000001, the north list, the south list, the centre longitude (tag 33) and
    // the fixes-centre flag (tag 15).
    void Persist(PersistOStream& stream) const override;
    std::shared_ptr<ForwardInterceptor> MakeForwardInterceptor(const IProjection& projectionClass) const override;
    // An EquatorialInverse of this scheme's lists where the class inverts directly (InvertsDirectly:
    // a closed form or a search of its own), else empty.
    std::shared_ptr<InverseInterceptor> MakeInverseInterceptor(const IProjection& projectionClass) const override;
    std::shared_ptr<Base> Clone() const override;
    // One closed path: up the west edge of each north lobe from the equator to just below the
    // pole, along the top (left out where the pole is one point), down its east edge; then the
    // south lobes from east to west the same way. Curves are kept 16 * 2^-53 rad inside the
    // lobes and the poles so that each is evaluated in its own lobe.
    IProjection::Boundary BuildBoundary(const ForwardTransformation& projection) const override;
    // Writes (0, centre longitude, 0) whatever the flag; answers the flag.
    bool GetFixedCenter(ProjectionCenter& center) const override;
    ClassID GetName() const override { return kClassID; }
    // Another Equatorial with equal lobe lists (compared as doubles), the same flag and, when the
    // flag is set, the same centre longitude. NaN anywhere gives false.
    bool IsSameKind(const Base& other) const override;

    const LongitudePairs& GetNorthLobes() const noexcept { return *fNorthLobes; }
    const LongitudePairs& GetSouthLobes() const noexcept { return *fSouthLobes; }
    DegreesLongitude GetCenterLongitude() const noexcept { return fCenterLongitude; }
    bool FixesCenter() const noexcept { return fFixesCenter; }

private:
    // The lists are immutable and shared with the interceptors made from the scheme and with
    // clones, so an interceptor stays valid after its scheme is gone.
    std::shared_ptr<const LongitudePairs> fNorthLobes;
    std::shared_ptr<const LongitudePairs> fSouthLobes;
    DegreesLongitude fCenterLongitude;
    bool fFixesCenter;
};

// A new Equatorial holding copies of the lists; checks nothing.
std::shared_ptr<Base> MakeEquatorial(const LongitudePairs& northLobes, const LongitudePairs& southLobes,
                                     bool fixesCenter, double centerLongitudeDegrees);

// The interceptor of an Equatorial for one projection class: a point is moved to its lobe's
// central meridian, projected by the class and shifted by the lobe's plane x offset. The offsets
// make each lobe's west edge meet its western neighbour's east edge on the equator and leave the
// central meridian of the lobe holding longitude 0 where the class puts it unshifted (without
// such a lobe the last lobe is kept unshifted). Allocation-free per point; safe on any number of
// threads.
class EquatorialFunc final : public ForwardInterceptor {
public:
    EquatorialFunc(std::shared_ptr<const LongitudePairs> northLobes, std::shared_ptr<const LongitudePairs> southLobes,
                   const ForwardTransformation& projectionClass);

    // The point with its longitude made relative to its lobe's central meridian (not wrapped
    // again); latitude, height and wrap count kept. A point that is not valid (latitude outside
    // [-pi/2, pi/2], longitude outside [-pi, pi], NaN height) or lies in no lobe gives
    // (NaN, NaN, 0). The equator belongs to the north lobes.
    Spherical MapToLobe(const Spherical& point) const override;
    // The class's image of the mapped point with the lobe's offset added to x; (NaN, NaN) when
    // the mapped point is not valid (a central meridian more than half a turn away included).
    Vector2 Forward(const Spherical& point, const ForwardTransformation& projectionClass) const override;
    // Shares the lists, copies the offsets.
    std::unique_ptr<ForwardInterceptor> Clone() const override;
    bool AltersProperties() const override { return false; }
    bool IsMirrored() const override { return false; }

    // The plane x offset of each lobe, in the order of its list.
    const std::vector<double>& GetNorthOffsets() const noexcept { return fNorthOffsets; }
    const std::vector<double>& GetSouthOffsets() const noexcept { return fSouthOffsets; }

private:
    struct Placement {
        Spherical point;  // as the class sees it
        double offset;    // the lobe's plane x offset
    };
    Placement Place(const Spherical& point) const noexcept;

    std::shared_ptr<const LongitudePairs> fNorthLobes;
    std::shared_ptr<const LongitudePairs> fSouthLobes;
    std::vector<double> fNorthOffsets;
    std::vector<double> fSouthOffsets;
};

// The inverse of an EquatorialFunc over the same lists, for a class that inverts directly: a
// plane point goes back through the lobe of its hemisphere (y >= 0 north) whose stretch of the
// equator lies under its x (the lobes' equators tile the line), and where that lobe has no answer
// through each other lobe in turn: the class's inverse of the point less the lobe's offset, its
// longitude moved back by the lobe's central meridian. A lobe answers only a point it holds, of
// its hemisphere (the equator northern) and between its edges; a longitude within 1e-12 rad
// beyond an edge is set onto it, and one further beyond (next to a pole that is a point a
// longitude keeps few digits) only where that edge point's image is the plane point within 16
// units of 2^-53 (relative beyond 1); a longitude the forward would place in the next lobe (its
// east edge, as the forward reads it in degrees) is moved back below it by units. Next to a pole
// (within 1e-3 rad) a class's answer stands only where its image is the point within 1e-9. No
// lobe's answer: no point (the full projection then asks its numeric inverse, which decides
// where the lobes' edges next to a pole keep too few digits). Allocation-free per point; safe on
// any number of threads.
class EquatorialInverse final : public InverseInterceptor {
public:
    EquatorialInverse(const LongitudePairs& northLobes, const LongitudePairs& southLobes, const ForwardTransformation& projectionClass);

    // The point less the offset of the lobe the inverse tries first; (NaN, NaN) where no lobe of
    // its hemisphere has x over its equator.
    Vector2 MapToClassPlane(const Vector2& point) const override;
    Spherical Inverse(const Vector2& point, const InverseTransformation& projectionClass) const override;
    std::unique_ptr<InverseInterceptor> Clone() const override;

private:
    struct Lobe {
        double offset;                    // plane x offset
        double center;                    // central meridian, radians
        double west, east;                // edges, radians from the central meridian
        double westDegrees, eastDegrees;  // edges as the forward reads them (the last lobe's east 181)
        double equatorWest, equatorEast;  // plane x of the edges on the equator
        bool north;
    };
    // The index in fLobes of the lobe tried first, fLobes.size() where none.
    std::size_t FirstLobe(const Vector2& point) const noexcept;
    // The lobe's answer, or no point; the second form from the class's answer `s` for the point
    // less the lobe's offset.
    static Spherical InLobe(const Lobe& lobe, const Vector2& point, const InverseTransformation& projectionClass);
    [[gnu::noinline]] static Spherical InLobe(const Lobe& lobe, const Vector2& point, const Spherical& s,
                                              const InverseTransformation& projectionClass);
    // The answer of the first lobe, in turn, other than `first` (fLobes.size() where none was), or no point.
    [[gnu::noinline]] Spherical InOtherLobes(const Vector2& point, std::size_t first, const InverseTransformation& projectionClass) const;

    std::vector<Lobe> fLobes;  // the north lobes, then the south lobes, each in list order
    std::size_t fNorthCount;
};

}  // namespace IInterruption
