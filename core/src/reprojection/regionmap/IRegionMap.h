#pragma once
// Region maps: a region of the globe (a user boundary) rasterised on a latitude-longitude grid of
// cells, rows from north to south and columns from west to east, each cell holding a 2-bit code
// (IRangeMap::Terior) and showing the spherical point at its centre. The full projection's
// user-boundary test asks Contains; the projection framework walks the interior cells with the
// span iterator; boundary drawing asks for the stretches of a meridian or a parallel inside.
//
// A region map is read-only once made: queries and iterators may run on any number of threads.

#include "runtime/exceptions/CodedError.h"
#include "imaging/pixelmap/PixelMap.h"
#include "numerics/geometry/Spherical.h"
#include "reprojection/regionmap/Terior.h"

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace IRegionMap {

class Error : public lum::CodedError<Error> {
public:
    enum : std::int32_t {
        kIllegalPoint = 0,
        kCantAllocate,
        kUnknownTerior,
        kCantFindInterior,
        kQueryOutOfBounds,
    };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kIllegalPoint, "IRegionMap::Error: IllegalPoint"},
        {kCantAllocate, "IRegionMap::Error: CantAllocate"},
        {kUnknownTerior, "IRegionMap::Error: UnknownTerior"},
        {kCantFindInterior, "IRegionMap::Error: CantFindInterior"},
        {kQueryOutOfBounds, "IRegionMap::Error: QueryOutOfBounds"},
    };
    static constexpr const char* kUnknownText = "IRegionMap::Error: unknown error";
};

// The stretches of one meridian or parallel inside a region: the queried longitude or latitude
// and (start, end) pairs in radians.
struct Spans {
    double coordinate;
    std::vector<std::pair<double, double>> spans;
};

class Map;

// Visits the interior cells (code 2) of a region map row by row from the top, columns from the
// left; boundary cells are skipped. Dereferencing gives the cell's spherical point.
class SpanIterator {
public:
    // At the first interior cell, or at the end position (width, height).
    SpanIterator(const Map& map, bool atEnd);

    Spherical operator*() const;
    // One column on, then on to the next interior cell. Error 4 (QueryOutOfBounds) when the
    // column has already reached the width (the end position).
    SpanIterator& operator++();
    bool operator==(const SpanIterator& other) const noexcept {
        return fMap == other.fMap && fColumn == other.fColumn && fRow == other.fRow;
    }

    std::uint32_t Column() const noexcept { return fColumn; }
    std::uint32_t Row() const noexcept { return fRow; }

private:
    // On to the next interior cell, the current one included.
    void Next();

    const Map* fMap;
    std::uint32_t fWidth;
    std::uint32_t fHeight;
    std::uint32_t fColumn = 0;
    std::uint32_t fRow = 0;
};

class Map {
public:
    virtual ~Map() = default;

    // The code of a cell inside the grid.
    virtual std::uint8_t Value(std::uint32_t column, std::uint32_t row) const = 0;
    // The code of the cell that holds the point.
    virtual IRangeMap::Terior Classify(const Spherical& point) const = 0;
    // Whether the point lies in the region, decided exactly on boundary cells.
    virtual bool Contains(const Spherical& point) const = 0;
    virtual const PixelMap<2>* GetPixelMap() const = 0;
    // The point at the cell's centre; cells outside the globe's range give NaN.
    virtual Spherical PixelToSpherical(std::uint32_t column, std::uint32_t row) const = 0;

    virtual SpanIterator Begin() const { return SpanIterator(*this, false); }
    virtual SpanIterator End() const { return SpanIterator(*this, true); }
    // The latitude intervals along a meridian, from south to north, each cell half a cell high
    // either way of its centre.
    virtual Spans LatitudeSpansAtLongitude(double longitude) const;
    // The longitude intervals along a parallel, from west to east, kept within
    // [-pi, pi - 2^-50].
    virtual Spans LongitudeSpansAtLatitude(double latitude) const;

private:
    // The first cell, rows from the top and columns from the left, whose centre is a valid
    // spherical point; false, after reporting the failed check, when there is none.
    bool FirstValidCell(std::uint32_t& left, std::uint32_t& upper) const;
};

}  // namespace IRegionMap
