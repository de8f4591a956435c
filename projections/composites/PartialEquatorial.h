#pragma once
// An interruption that leaves the band |latitude| <= limit whole and cuts only the map poleward of
// it into lobes. Inside the band (the limit included) a point is projected as the projection class
// projects it; poleward of it the point is projected about its lobe's central meridian and shifted
// sideways by its lobe's offset. The offsets are taken at the limit latitude: each lobe's east
// edge meets its neighbour's west edge there, and the lobe holding longitude 0 keeps the x the
// uninterrupted map gives its central meridian (with no such lobe the last one is the anchor, at
// x = -1). For a map whose x is proportional to longitude along a parallel (Mollweide) the lobes
// continue the band without a step. Limit 0 is the plain lobed map, 90 no interruption at all.
//
// Lobes are (west edge, central meridian) in degrees with west edges ascending from -180; a lobe
// reaches up to the next west edge, the last one to +180 inclusive. Only the composite maps use
// this scheme, privately; it is never a map's interruption and no stream reads it back.

#include "evaluation/interruption/Equatorial.h"

#include <memory>
#include <vector>

namespace IInterruption {

class PartialEquatorial final : public Base {
public:
    // Its own class name: its record carries the limit after the plain equatorial layout, so it
    // must not be labelled as a plain equatorial scheme, whose reader would stop short of it.
    static constexpr const char* kClassID = "IInterruption::PartialEquatorial";
    static constexpr std::uint32_t kVersion = 0x3000001;

    // Copies both lists; the limit in degrees (0 to 90). The scheme fixes the centre.
    PartialEquatorial(LongitudePairs northLobes, LongitudePairs southLobes, double centerLongitudeDegrees,
                      double latitudeLimitDegrees);

    // Version word 0x3000001, the north and the south lists, the centre longitude, the
    // fixes-centre flag, then the limit (tag 32 on a typed stream).
    void Persist(PersistOStream& stream) const override;
    // The interceptor for `projectionClass`, its offsets taken at once from its forward.
    std::shared_ptr<ForwardInterceptor> MakeForwardInterceptor(const IProjection& projectionClass) const override;
    std::shared_ptr<Base> Clone() const override;
    // One closed path through `projection` (which should carry this scheme's interceptor): up the
    // first north lobe's west edge from the equator, around the north lobes west to east (their
    // edges poleward of the limit, the pole line where the pole is not a point), down to the
    // equator and on down the last south lobe's east edge, around the south lobes east to west and
    // back up. Curves keep 16 * 2^-53 rad inside their lobes and short of the poles.
    IProjection::Boundary BuildBoundary(const ForwardTransformation& projection) const override;
    // Writes (0, centre longitude, 0) and answers true.
    bool GetFixedCenter(ProjectionCenter& center) const override;
    ClassID GetName() const override { return kClassID; }
    // Another PartialEquatorial with equal lists, flag, centre (when fixed) and limit, compared
    // with ==, so NaN never matches.
    bool IsSameKind(const Base& other) const override;

    double GetLatitudeLimit() const noexcept { return fLatitudeLimit; }

private:
    std::shared_ptr<const LongitudePairs> fNorthLobes;
    std::shared_ptr<const LongitudePairs> fSouthLobes;
    double fCenterLongitude;
    double fLatitudeLimit;
    bool fFixesCenter = true;
};

// The scheme's interceptor. It shares the scheme's lists, so it stays valid after the scheme is
// gone. Allocation-free per point; safe on any number of threads.
class PartialEquatorialFunc final : public ForwardInterceptor {
public:
    // `latitudeLimitDegrees` is taken by its absolute value. Offsets from `projectionClass` at
    // latitude +limit (north lobes) and -limit (south lobes).
    PartialEquatorialFunc(std::shared_ptr<const LongitudePairs> northLobes, std::shared_ptr<const LongitudePairs> southLobes,
                          double latitudeLimitDegrees, const ForwardTransformation& projectionClass);

    // The point itself within the band; poleward of it the point relative to its lobe's central
    // meridian (not wrapped again). An invalid point gives (NaN, NaN, 0).
    Spherical MapToLobe(const Spherical& point) const override;
    // Within the band the class's image; poleward the class's image of the relative point shifted
    // by the lobe's offset; (NaN, NaN) when the relative point is not valid.
    Vector2 Forward(const Spherical& point, const ForwardTransformation& projectionClass) const override;
    std::unique_ptr<ForwardInterceptor> Clone() const override;
    bool AltersProperties() const override { return false; }
    bool IsMirrored() const override { return false; }

    const std::vector<double>& GetNorthOffsets() const noexcept { return fNorthOffsets; }
    const std::vector<double>& GetSouthOffsets() const noexcept { return fSouthOffsets; }

    // Which lobe holds a valid point: its index in the hemisphere's list (the equator belongs to
    // the north), or -1 for an invalid point or one in no lobe.
    struct Lobe {
        int index;
        bool north;
    };
    Lobe Find(const Spherical& point) const noexcept;

private:
    std::shared_ptr<const LongitudePairs> fNorthLobes;
    std::shared_ptr<const LongitudePairs> fSouthLobes;
    double fLimit;  // radians
    std::vector<double> fNorthOffsets;
    std::vector<double> fSouthOffsets;
};

}  // namespace IInterruption
