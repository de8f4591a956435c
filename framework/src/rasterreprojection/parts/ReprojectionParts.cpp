#include "rasterreprojection/parts/ReprojectionParts.h"

#include "imaging/color/PixelColor.h"
#include "imaging/color/PixelToColorError.h"
#include "runtime/angles/Rounding.h"

#include <bit>

namespace Reprojection {

WrittenTiles::WrittenTiles(std::shared_ptr<ITiledImage> image, const PartGeometry& g) : fImage(std::move(image)) {
    fColumnShift = static_cast<unsigned>(std::countr_zero(fImage->TileWidth()));
    fRowShift = static_cast<unsigned>(std::countr_zero(fImage->TileHeight()));
    const std::uint32_t top = static_cast<std::uint32_t>(g.bottomRow - static_cast<std::int32_t>(g.rows) + 1);
    const std::uint32_t left = static_cast<std::uint32_t>(g.firstColumn);
    fFirstTileColumn = left >> fColumnShift;
    fFirstTileRow = top >> fRowShift;
    fAcross = ((left + g.columns - 1) >> fColumnShift) - fFirstTileColumn + 1;
    const std::uint32_t down = (static_cast<std::uint32_t>(g.bottomRow) >> fRowShift) - fFirstTileRow + 1;
    fWritten.assign(std::size_t{fAcross} * down, false);
}

WrittenTiles::~WrittenTiles() {
    for (std::size_t i = 0; i < fWritten.size(); ++i)
        if (fWritten[i]) {
            const auto tx = fFirstTileColumn + static_cast<std::uint32_t>(i % fAcross);
            const auto ty = fFirstTileRow + static_cast<std::uint32_t>(i / fAcross);
            fImage->MarkTileChanged(ty * fImage->TilesAcross() + tx);
        }
}

void ReprojectionParts::WithResources(const std::function<void(Resources&)>& paint) {
    CheckCancelled();
    std::shared_ptr<Resources> resources = fPool.Take();
    try {
        paint(*resources);
    } catch (const cancel_exception&) {
        fPool.GiveBack(std::move(resources));
        throw;
    } catch (...) {
        // The error goes to the caller of the job once; cancelling ends the other parts.
        fPool.GiveBack(std::move(resources));
        fErrors.Record(std::current_exception());
        ThrowCancelled();
    }
    fPool.GiveBack(std::move(resources));
}

void StoreSourcePixel(IColor& color, std::uint64_t pixel, std::uint32_t bitsPerSample, std::uint32_t samplesPerPixel,
                      bool hasAlpha) {
    ColorBase& record = color.GetColorBase();
    if (bitsPerSample == 8 && samplesPerPixel == 2) {
        record.SetFromPixel16(static_cast<std::uint16_t>(pixel), hasAlpha);
    } else if ((bitsPerSample == 8 && samplesPerPixel == 4) || (bitsPerSample == 16 && samplesPerPixel == 2)) {
        PixelColor::FromPixel(record, static_cast<std::uint32_t>(pixel), hasAlpha);
    } else if (bitsPerSample == 16 && samplesPerPixel == 4) {
        record.SetFromPixel64(pixel, hasAlpha);
    } else {
        throw PixelToColorError(1);
    }
}

void AliasedParts::run() {
    WithResources([&](Resources& r) {
        const ContextImpl& c = r.context;
        const IRangeMap::Class& destination = *c.destinationRangeMap;
        const GraphicsMatrix toGrid = destination.GetMatrix(2, false);
        const std::int64_t gridWidth = destination.Width(), gridHeight = destination.Height();
        const bool checkRanges = r.mode > 1;
        const PartGeometry& g = fGeometry;
        WrittenTiles written(c.destination->GetTiledImage(), g);
        std::int32_t row = g.bottomRow;
        for (double y = g.yStart; y < g.yStart + g.rows; y += g.yStep, --row) {
            std::int32_t column = g.firstColumn;
            for (double x = g.xStart; x < g.xStart + g.columns; x += g.xStep, ++column) {
                const Vector2 cell = Vector2(x, y) * toGrid;
                const std::int64_t cx = Math::RoundHalfEven(cell.x), cy = Math::RoundHalfEven(cell.y);
                if (cx < 0 || cx >= gridWidth || cy < 0 || cy >= gridHeight) continue;
                const auto gx = static_cast<std::uint32_t>(cx), gy = static_cast<std::uint32_t>(cy);
                const double coverage = destination.Coverage(gx, gy);
                if (coverage != 0) {
                    Spherical point;
                    if (destination.PixelToSpherical(*r.destinationRangeContext, gx, gy, &point, checkRanges) &&
                        Spherical::IsValid(point)) {
                        const Vector2 s = r.sourceProjection->Forward(point) * c.sourcePlaneToPixel;
                        const std::int64_t sx = SourcePixelIndex(s.x, r.pixelsWide), sy = SourcePixelIndex(s.y, r.pixelsHigh);
                        if (sx >= 0 && sx < r.pixelsWide && sy >= 0 && sy < r.pixelsHigh) {
                            std::uint64_t pixel = 0;
                            c.pixels->GetPixel(static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy), &pixel);
                            StoreSourcePixel(*r.sourceColor, pixel, r.bitsPerSample, r.samplesPerPixel, r.hasAlpha);
                            if (coverage < 1) r.sourceColor->Scale(coverage);
                            c.converter->ConvertColorBase(r.sourceColor->GetColorBase(), r.destinationColor->GetColorBase());
                            c.destination->StorePixel(*r.destinationColor, column, row);
                            written.Note(column, row);
                        }
                    }
                }
                CheckCancelled();
            }
        }
    });
}

}  // namespace Reprojection
