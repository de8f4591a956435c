#pragma once
// The tasks of a reprojection job: each paints one rectangle of the destination image.
// AliasedParts takes for every destination pixel on the map the one source pixel under the
// point of the globe at its centre; AntialiasedParts averages the source pixels whose centres
// fall near it.

#include "rasterreprojection/context/WorkerResources.h"
#include "rasterreprojection/parts/InteriorRows.h"

#include "imaging/pixelmap/PixelMap.h"
#include "imaging/tiling/TiledImage.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/angles/Rounding.h"
#include "runtime/threads/task_base.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Reprojection {

// Where a part lies: destination columns firstColumn .. firstColumn + columns - 1 and rows
// bottomRow - rows + 1 .. bottomRow (rows from the top); xStart, yStart the destination range
// map's plane coordinates of its first column and bottom row, xStep and yStep the map's pixel
// steps.
struct PartGeometry {
    std::int32_t bottomRow;
    std::uint32_t rows;
    std::int32_t firstColumn;
    std::uint32_t columns;
    double yStart, yStep, xStart, xStep;
};

// The destination tiles a part has written. A part stores its pixels unmarked
// (IImageModel::StorePixel) and marks the tiles it wrote once, when it ends, however it ends:
// marked pixel by pixel, the parts running side by side would contend for the words that hold
// neighbouring tiles' marks at every pixel.
class WrittenTiles {
public:
    WrittenTiles(std::shared_ptr<ITiledImage> image, const PartGeometry& geometry);
    ~WrittenTiles();
    WrittenTiles(const WrittenTiles&) = delete;
    WrittenTiles& operator=(const WrittenTiles&) = delete;

    // Pixel (column, row) of the part was stored.
    void Note(std::int32_t column, std::int32_t row) noexcept {
        const auto tx = static_cast<std::uint32_t>(column) >> fColumnShift, ty = static_cast<std::uint32_t>(row) >> fRowShift;
        fWritten[(ty - fFirstTileRow) * fAcross + (tx - fFirstTileColumn)] = 1;
    }

private:
    std::shared_ptr<ITiledImage> fImage;
    unsigned fColumnShift, fRowShift;  // tile sides are powers of two
    std::uint32_t fFirstTileColumn, fFirstTileRow, fAcross;
    // A byte a tile: every pixel stored notes its tile, a plain store where a bit would be read,
    // changed and written back.
    std::vector<std::uint8_t> fWritten;
};

class ReprojectionParts : public task_base {
public:
    ReprojectionParts(ResourcePool& pool, FirstError& errors, const PartGeometry& geometry)
        : fPool(pool), fErrors(errors), fGeometry(geometry) {}
    const PartGeometry& Geometry() const noexcept { return fGeometry; }

protected:
    // Borrows resources for `paint`, gives them back however it ends, and turns an error other
    // than cancellation into the job's first error and the end of the job.
    void WithResources(const std::function<void(Resources&)>& paint);

    ResourcePool& fPool;
    FirstError& fErrors;
    PartGeometry fGeometry;
};

class AliasedParts final : public ReprojectionParts {
public:
    using ReprojectionParts::ReprojectionParts;

protected:
    void run() override;
};

class AntialiasedParts final : public ReprojectionParts {
public:
    using ReprojectionParts::ReprojectionParts;

protected:
    void run() override;
};

// The contribution switch: while on, antialiased parts paint how many samples made each pixel
// (the contribution palette) instead of its colour. Off at start.
void SetVisualizeContributions(bool on) noexcept;
bool VisualizeContributions() noexcept;
// The palette's red, green and blue for a pixel made of `samples` samples (1 or more).
void ContributionColor(std::uint32_t samples, std::uint16_t rgb[3]) noexcept;

// The source pixel (column or row of `count`) whose square holds exact source position `s`:
// rounded half to even, except that a position exactly on the image's far edge (a pole on the
// bottom row, the antimeridian on the last column) stays on the last pixel, where the rounding
// would put it one past. Off the image the answer is outside 0 .. count - 1.
inline std::int64_t SourcePixelIndex(double s, std::uint32_t count) noexcept {
    // Every pixel asks twice: a position from 0 up to 2^52 (every one on the image) takes
    // RoundHalfEven's own steps for it, without its tests for NaN, range and sign.
    std::int64_t index;
    if (s >= 0 && s < 0x1p52) {
        const double y = s + 0.5;
        const auto r = static_cast<std::int64_t>(y), a = static_cast<std::int64_t>(s);
        index = r == a || y != static_cast<double>(r) || a % 2 != 0 ? r : a;
    } else {
        index = Math::RoundHalfEven(s);
    }
    return index == count && s <= count - 0.5 ? index - 1 : index;
}

// Whether a matrix keeps the axes apart: x of an image from x alone, y from y alone.
inline bool AxisAligned(const GraphicsMatrix& m) noexcept { return m[0].y == 0 && m[1].x == 0; }

// The destination range map's grid cells as the parts paint them. Where the map gives its cells'
// codes (IRangeMap::Class::CellCodes), an interior cell's coverage is 1 and its point of the
// globe is the inverse of its kind-1 point taken straight from the destination projection: what
// the range map's Coverage and PixelToSpherical answer for it, whatever their range checks.
// Boundary cells, whose point the range map searches for, and every cell of a map without codes
// go through the range map itself.
class DestinationGrid {
public:
    explicit DestinationGrid(const Resources& r)
        : fMap(*r.context.destinationRangeMap),
          fContext(*r.destinationRangeContext),
          fCodes(fMap.CellCodes()),
          fGridToPlane(fMap.GetMatrix(1, true)),
          fInverse(r.destinationRangeContext->Projection(true)),
          fRows(fInverse, fGridToPlane) {}

    bool HasCodes() const noexcept { return fCodes != nullptr; }
    // The code of a cell inside the grid; only with codes.
    IRangeMap::Terior Code(std::uint32_t gx, std::uint32_t gy) const noexcept {
        return static_cast<IRangeMap::Terior>(fCodes->GetPixel(gx, gy) & 3);
    }
    // The point of an interior cell.
    Spherical InteriorPoint(std::uint32_t gx, std::uint32_t gy) const { return fRows.Point(gx, gy); }
    // A cell inside the grid: its coverage and point as Coverage and PixelToSpherical (with
    // `checkRanges`) give them; false where the pixel is skipped (coverage 0 or no point).
    bool CoverageAndPoint(std::uint32_t gx, std::uint32_t gy, bool checkRanges, double& coverage, Spherical& point) const {
        const IRangeMap::Terior code = fCodes != nullptr ? Code(gx, gy) : IRangeMap::kBoundary;
        if (code == IRangeMap::kInterior) {
            coverage = 1;
            point = InteriorPoint(gx, gy);
            return true;
        }
        if (code != IRangeMap::kBoundary) return false;
        coverage = fMap.Coverage(gx, gy);
        return coverage != 0 && fMap.PixelToSpherical(fContext, gx, gy, &point, checkRanges);
    }
    const GraphicsMatrix& GridToPlane() const noexcept { return fGridToPlane; }
    // The class whose rows answer the interior cells' points (InteriorRows), else null.
    const IProjection* RowClass() const noexcept { return fRows.RowClass(); }
    IFullProjection& Inverse() const noexcept { return fInverse; }

private:
    const IRangeMap::Class& fMap;
    IRangeMap::Context& fContext;
    const PixelMap<2>* fCodes;
    GraphicsMatrix fGridToPlane;
    IFullProjection& fInverse;
    mutable InteriorRows fRows;  // the part's own
};

// Stores a raw source pixel (2 or 4 samples of 8 or 16 bits, memory order) into `color`, a
// colour of the grey or RGB kind. PixelToColorError (code 1) for another format.
void StoreSourcePixel(IColor& color, std::uint64_t pixel, std::uint32_t bitsPerSample, std::uint32_t samplesPerPixel,
                      bool hasAlpha);

// The destination image's pixels when an RGB source colour with alpha whose channels are c0 .. c3
// (16 bits), copied by a converter that copies at least four channels (CopiedChannels) into an
// RGB destination colour and stored into a 32-bit RGB image with alpha (ImageModelRaster<32, 1>),
// becomes the pixel of their high bytes, c0 >> 8 | (c1 >> 8) << 8 | (c2 >> 8) << 16 |
// (c3 >> 8) << 24; else null.
PixelMap<32>* PackedDestination(const std::shared_ptr<IImageModel>& destination, const IColorConverter& converter,
                                const IColor& sourceColor, const IColor& destinationColor);
// The destination image's pixels when an interior pixel's colour is the raw source pixel itself,
// else null: the raw pixel of 8-bit RGBA samples with alpha, stored into an RGB source colour
// (each byte widened by 257), copied as above and packed into a 32-bit RGB image with alpha (each
// channel's high byte), comes back as the same four bytes. A scaled colour (coverage below 1)
// still takes that path.
PixelMap<32>* DirectDestination(const std::shared_ptr<IImageModel>& destination, const IColorConverter& converter,
                                const IColor& sourceColor, const IColor& destinationColor, std::uint32_t bitsPerSample,
                                std::uint32_t samplesPerPixel, bool hasAlpha);

}  // namespace Reprojection
