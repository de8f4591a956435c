#pragma once
// The share of each pixel on a map's outline that lies on the covered side of the outline, so
// that a range map can give edge pixels a partial value. The range-map code collects the outline,
// already flattened into pixel-rounded polylines, in an accumulator, each polyline tagged with a
// side flag and a priority; Create turns that into a finished table answering point queries.
//
// Pixel (i, j) is centred on the point (i, j) and covers [i - 0.5, i + 0.5] x [j - 0.5, j + 0.5];
// its key is (RoundHalfEven(x), RoundHalfEven(y)) of any point in it, a rounded coordinate
// outside the 32-bit range (or NaN) taking the NaN key -2147483648. Directions assume x to the
// right and y up.

#include "numerics/geometry/IntRange.h"
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace IBoundingPixels {

using Polyline = std::vector<Vector2>;
using SharedPolyline = std::shared_ptr<const Polyline>;
using PolylineList = std::vector<SharedPolyline>;

// flag: its low byte is used as a boolean, zero meaning the covered side is on the right of the
// direction of travel, non-zero on the left. Where polylines share a pixel, the coverage first
// written there is replaced only by segments of the same or a lower priority.
struct Tag {
    std::int32_t flag;
    std::uint32_t priority;
};

class Accumulator {
public:
    virtual ~Accumulator() = default;
    // Appends another reference to each list of [first, last) with the tag {flag, priority}. The
    // lists are shared, not copied: they must not change afterwards.
    virtual void Add(PolylineList::const_iterator first, PolylineList::const_iterator last, std::int32_t flag,
                     std::uint32_t priority) = 0;
    // The stored polylines in the order added, and the tag of the one at a position.
    virtual PolylineList::const_iterator Begin() const = 0;
    virtual PolylineList::const_iterator End() const = 0;
    virtual Tag TagOf(PolylineList::const_iterator position) const = 0;
};

class AccumulatorImpl : public Accumulator {
public:
    AccumulatorImpl() : fPaths(std::make_shared<PolylineList>()) {}
    void Add(PolylineList::const_iterator first, PolylineList::const_iterator last, std::int32_t flag,
             std::uint32_t priority) override;
    PolylineList::const_iterator Begin() const override { return fPaths->cbegin(); }
    PolylineList::const_iterator End() const override { return fPaths->cend(); }
    Tag TagOf(PolylineList::const_iterator position) const override { return fTags[position - fPaths->cbegin()]; }

private:
    std::shared_ptr<PolylineList> fPaths;
    std::vector<Tag> fTags;
};

class Class {
public:
    virtual ~Class() = default;
    // The stored coverage (0..1) of the pixel holding the point; 0 where the outline does not
    // pass. A coverage may be NaN where the outline had NaN coordinates.
    virtual UnitInterval Coverage(Vector2 point) const = 0;
};

// A pixel key: the two rounded coordinates' 32-bit patterns, ordered as unsigned numbers, column
// first.
using PixelKey = std::pair<std::uint32_t, std::uint32_t>;
PixelKey KeyOf(Vector2 point) noexcept;

class Impl : public Class {
public:
    explicit Impl(const Accumulator& accumulator);
    UnitInterval Coverage(Vector2 point) const override;

private:
    std::map<PixelKey, double> fCoverage;
};

std::shared_ptr<Accumulator> NewAccumulator();
// Runs the coverage computation over the accumulator (required, non-empty) and releases the
// caller's reference to it.
std::shared_ptr<Class> Create(std::shared_ptr<Accumulator>& accumulator);

}  // namespace IBoundingPixels
