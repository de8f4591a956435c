/*
 * Walks the interior cells of a region map and turns its grid into stretches along a parallel or a
 * meridian. Both span queries work alike: FirstValidCell gives a reference cell, its neighbours
 * give the cell size, a search picks the row or column next to the queried coordinate, and a sweep
 * along it joins neighbouring cells into spans. The grid is reached only through the virtual
 * functions of Map, so the code does not depend on how a map places its cells.
 */
#include "reprojection/regionmap/IRegionMap.h"

#include "runtime/angles/Angle.h"
#include "runtime/errors/Assertion.h"
#include "runtime/math/Constants.h"

#include <algorithm>

namespace IRegionMap {

namespace {

using lum::kPi;
// The eastern limit of a longitude span: just short of the antimeridian, so that a span never
// reaches the longitude that is also -pi.
constexpr double kEastLimit = kPi - 0x1p-50;

double ClampLongitude(double v) noexcept { return std::clamp(v, -kPi, kEastLimit); }

// Between a and b, the two in either order, ends included.
bool InInterval(double x, double a, double b) noexcept { return a <= b ? (a <= x && x <= b) : (b <= x && x <= a); }

// True for interior (2) and boundary (3) cells, so spans include boundary cells although
// SpanIterator skips them.
bool OnRegion(std::uint8_t code) noexcept { return (code & 2) != 0; }

}  // namespace

SpanIterator::SpanIterator(const Map& map, bool atEnd)
    : fMap(&map), fWidth(map.GetPixelMap()->Width()), fHeight(map.GetPixelMap()->Height()) {
    if (atEnd) {
        fColumn = fWidth;
        fRow = fHeight;
    }
    // A begin iterator may already stand on an interior cell, which Next keeps; for the end
    // position Next returns at once.
    Next();
}

void SpanIterator::Next() {
    while (fRow != fHeight) {
        if (fColumn == fWidth) {
            fColumn = 0;
            if (++fRow == fHeight) {
                // Without this the walk would stop at (0, height) and never compare equal to End,
                // which is (width, height).
                fColumn = fWidth;  // the end position
                return;
            }
            continue;
        }
        if (fMap->Value(fColumn, fRow) == IRangeMap::kInterior) return;
        ++fColumn;
    }
}

Spherical SpanIterator::operator*() const { return fMap->PixelToSpherical(fColumn, fRow); }

SpanIterator& SpanIterator::operator++() {
    // Next leaves the column at the width only at the end position, so this one comparison is
    // enough to detect it.
    if (fColumn >= fWidth) throw Error(Error::kQueryOutOfBounds);
    ++fColumn;
    Next();
    return *this;
}

bool Map::FirstValidCell(std::uint32_t& left, std::uint32_t& upper) const {
    const std::uint32_t h = GetPixelMap()->Width(), v = GetPixelMap()->Height();
    for (upper = 0; upper < v; ++upper)
        for (left = 0; left < h; ++left)
            if (Spherical::IsValid(PixelToSpherical(left, upper))) return true;
    // Needed for a grid without rows, where the inner loop never sets left.
    left = h;
    LUM_ASSERT(left < h && upper < v);  // a query needs a cell of the globe
    return false;
}

Spans Map::LongitudeSpansAtLatitude(double latitude) const {
    Spans result{latitude, {}};
    const std::uint32_t h = GetPixelMap()->Width(), v = GetPixelMap()->Height();
    std::uint32_t left = 0, upper = 0;
    if (!FirstValidCell(left, upper)) return result;

    const Spherical first = PixelToSpherical(left, upper);
    const double step = PixelToSpherical(left, upper + 1).latitude - first.latitude;
    const double w = (PixelToSpherical(left + 1, upper).longitude - first.longitude) / 2;

    // The row whose cell centres, with those of the row above, bracket the latitude; the first
    // row's span reaches just beyond its top edge.
    double f = first.latitude - step * 0.5000000001;
    // Zero means not found, so the search starts at 1 and row chosen - 1 always exists. With
    // one-degree cells, latitude 45.2 falls between centres 45.5 and 44.5 and picks the row of
    // 44.5.
    std::uint32_t chosen = 0;
    for (std::uint32_t i = 1; i < v && chosen == 0; ++i) {
        const Spherical s = PixelToSpherical(left, i);
        if (!Spherical::IsValid(s)) continue;
        if (InInterval(latitude, f, s.latitude)) chosen = i;
        else f = s.latitude;
    }
    if (chosen == 0) return result;

    bool open = false;
    for (std::uint32_t j = 0; j < h; ++j) {
        const Spherical s = PixelToSpherical(j, chosen);
        if (!Spherical::IsValid(s)) continue;
        // A column counts when either of the two bracketing rows is on the region; a gap in both
        // closes the current span.
        if (!OnRegion(Value(j, chosen - 1)) && !OnRegion(Value(j, chosen))) {
            open = false;
            continue;
        }
        double end = ClampLongitude(s.longitude + w);
        // An end within half a cell of the antimeridian moves onto the limit, so no sliver is left
        // there: with w at 0.5 degrees, 179.8 becomes the limit. The start is treated the same way
        // in the west.
        if (end + w >= kPi) end = kEastLimit;
        if (open) {
            result.spans.back().second = end;
        } else {
            double start = ClampLongitude(s.longitude - w);
            if (start - w < -kPi) start = -kPi;
            result.spans.emplace_back(start, end);
            open = true;
        }
    }
    return result;
}

Spans Map::LatitudeSpansAtLongitude(double longitude) const {
    Spans result{longitude, {}};
    const std::uint32_t h = GetPixelMap()->Width(), v = GetPixelMap()->Height();
    std::uint32_t left = 0, upper = 0;
    if (!FirstValidCell(left, upper)) return result;

    const Spherical first = PixelToSpherical(left, upper);
    const double pspan = PixelToSpherical(left, upper + 1).latitude - first.latitude;
    LUM_ASSERT(pspan < 0.0);
    // The negated comparison also stops a NaN step, which arises when the row below has no valid
    // centre.
    if (!(pspan < 0.0)) return result;

    const double u = -pspan / 2;
    const double cellWidth = PixelToSpherical(left + 1, upper).longitude - first.longitude;
    // The column whose centre, with the one west of it, brackets the longitude; the first
    // column's span reaches just beyond its west edge.
    double f = first.longitude - cellWidth * 0.5000000001;
    std::uint32_t chosen = 0;
    for (std::uint32_t i = 1; i < h && chosen == 0; ++i) {
        const Spherical s = PixelToSpherical(i, upper);
        if (!Spherical::IsValid(s)) continue;
        // Unlike the row search, the interval reaches half a cell past the centre. For longitude
        // 10.2 and centres 9.5 and 10.5, the first covers 8.5 to 10 and fails, the second covers
        // 9.5 to 11 and is chosen.
        if (InInterval(longitude, f, s.longitude + cellWidth / 2)) chosen = i;
        else f = s.longitude;
    }
    if (chosen == 0) return result;

    bool open = false;
    for (std::uint32_t j = 0; j < v; ++j) {
        // Counting up from the bottom row yields the spans from south to north; cells centred at
        // 10.5 and 11.5 degrees join into (10, 12).
        const std::uint32_t row = v - 1 - j;
        const Spherical s = PixelToSpherical(chosen, row);
        if (!Spherical::IsValid(s)) continue;
        if (!OnRegion(Value(chosen - 1, row)) && !OnRegion(Value(chosen, row))) {
            open = false;
            continue;
        }
        if (open) {
            result.spans.back().second = s.latitude + u;
        } else {
            result.spans.emplace_back(s.latitude - u, s.latitude + u);
            open = true;
        }
    }
    return result;
}

}  // namespace IRegionMap
