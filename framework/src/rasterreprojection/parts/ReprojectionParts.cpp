#include "rasterreprojection/parts/ReprojectionParts.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "imaging/color/ColorConverter.h"
#include "imaging/color/PixelColor.h"
#include "imaging/color/PixelToColorError.h"
#include "imaging/model/ImageModelTiling.h"
#include "reprojection/rangemap/RangeMap.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Elementary.h"

#include <bit>
#include <cmath>
#include <vector>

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
    fWritten.assign(std::size_t{fAcross} * down, 0);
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

PixelMap<32>* DirectDestination(const std::shared_ptr<IImageModel>& destination, const IColorConverter& converter,
                                const IColor& sourceColor, const IColor& destinationColor, std::uint32_t bitsPerSample,
                                std::uint32_t samplesPerPixel, bool hasAlpha) {
    if (bitsPerSample != 8 || samplesPerPixel != 4 || !hasAlpha) return nullptr;
    return PackedDestination(destination, converter, sourceColor, destinationColor);
}

PixelMap<32>* PackedDestination(const std::shared_ptr<IImageModel>& destination, const IColorConverter& converter,
                                const IColor& sourceColor, const IColor& destinationColor) {
    if (sourceColor.GetColorBase().GetKind() != ColorModel::RGB || destinationColor.GetColorBase().GetKind() != ColorModel::RGB)
        return nullptr;
    const std::uint32_t copied = converter.CopiedChannels();
    if (copied < 4 || converter.GetSourceColorSpace()->GetKind() != ColorModel::RGB ||
        converter.GetTargetColorSpace()->GetKind() != ColorModel::RGB)
        return nullptr;
    // Colours the copy takes (else it throws).
    if (sourceColor.GetColorBase().ChannelCount() < copied || destinationColor.GetColorBase().ChannelCount() < copied)
        return nullptr;
    PixelMap<32>* pixels = ImageTiling::FromTiledImage<32, 1>(destination).get();  // the image keeps its map
    if (pixels == nullptr || destination->GetColorSpace()->GetKind() != ColorModel::RGB) return nullptr;
    return pixels;
}

namespace {

// One aliased part's pixels. Every pixel is decided as the part's algorithm says: its grid cell,
// the cell's coverage, the point of the globe at the cell, the source pixel under it, its colour
// scaled and converted, the cancel test. What is the same for many pixels is found once:
//   - an interior cell's point is the inverse of its kind-1 point, taken straight from the
//     destination projection (what the range map's PixelToSpherical answers for it);
//   - the raw source pixel of an interior cell goes into the destination unchanged where the
//     colour path would give it back bit for bit (DirectDestination);
//   - where the part's matrices are axis-aligned, a destination column's grid column and a
//     row's grid row are taken once; and where the destination's class inverts axis by axis
//     (the normal cylindrics, IProjection; for the valid points, which alone are painted, is
//     enough: InvertsValidByAxes), so are its longitude and latitude: with a source
//     that projects axis by axis too, the source column and row themselves; with a turn of the
//     sphere after the class (a transverse or oblique aspect), their sines and cosines, whose
//     turn gives the cell's point (PaintByAxes).
// Boundary cells, whose point the range map searches for, go through the range map itself.
class AliasedPainter {
public:
    AliasedPainter(Resources& r, const PartGeometry& g)
        : fR(r),
          fC(r.context),
          fG(g),
          fDestination(*fC.destinationRangeMap),
          fGrid(r),
          fToGrid(fDestination.GetMatrix(2, false)),
          fGridToPlane(fGrid.GridToPlane()),
          fGridWidth(fDestination.Width()),
          fGridHeight(fDestination.Height()),
          fCheckRanges(r.mode == Filtering::kAntialiasedWide),
          fInverse(fGrid.Inverse()),
          fSourceAxes(r.sourceProjection->ForwardsByAxes() ? r.sourceProjection->GetProjectionClass() : nullptr),
          fSourcePixels(fC.pixels->Pixels32From(r.pixelsWide, r.pixelsHigh)),
          fDirect(fSourcePixels != nullptr && fC.destination->GetTiledImage() != nullptr && InsideImage()
                      ? DirectDestination(fC.destination, *fC.converter, *r.sourceColor, *r.destinationColor, r.bitsPerSample,
                                          r.samplesPerPixel, r.hasAlpha)
                      : nullptr),
          fWritten(fC.destination->GetTiledImage(), g) {}

    void Paint() {
        if (fGrid.HasCodes() && AxisAligned(fToGrid) && AxisAligned(fGridToPlane)) {
            if (fInverse.InvertsValidByAxes() && fR.sourceProjection->ForwardsByAxes() && AxisAligned(fC.sourcePlaneToPixel))
                return PaintByAxes<kBothByAxes>(nullptr);
            if (const RotationTransform* turn = fInverse.InverseTurnAfterAxes()) return PaintByAxes<kTurnedAfterAxes>(turn);
            if (const IProjection* rows = fGrid.RowClass(); rows != nullptr && fSourceAxes && AxisAligned(fC.sourcePlaneToPixel))
                return PaintByRows(*rows);
        }
        PaintByPoints();
    }

private:
    bool InsideImage() const noexcept {
        const std::int64_t top = std::int64_t{fG.bottomRow} - fG.rows + 1;
        return fG.firstColumn >= 0 && top >= 0 && std::int64_t{fG.firstColumn} + fG.columns <= fC.destination->GetWidth() &&
               std::int64_t{fG.bottomRow} < fC.destination->GetHeight();
    }

    IRangeMap::Terior Code(std::uint32_t gx, std::uint32_t gy) const noexcept { return fGrid.Code(gx, gy); }

    // The source pixel (sx, sy), both inside the source image, painted at the destination pixel
    // with coverage `coverage`.
    void Plot(std::uint32_t sx, std::uint32_t sy, double coverage, std::int32_t column, std::int32_t row) {
        if (fDirect != nullptr && coverage == 1) {
            fDirect->StorePixel(fSourcePixels->GetPixel(sx, sy), static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row));
        } else {
            std::uint64_t pixel = 0;
            fC.pixels->GetPixel(sx, sy, &pixel);
            StoreSourcePixel(*fR.sourceColor, pixel, fR.bitsPerSample, fR.samplesPerPixel, fR.hasAlpha);
            if (coverage < 1) fR.sourceColor->Scale(coverage);
            fC.converter->ConvertColorBase(fR.sourceColor->GetColorBase(), fR.destinationColor->GetColorBase());
            fC.destination->StorePixel(*fR.destinationColor, column, row);
        }
        fWritten.Note(column, row);
    }

    // Steps 2 to 7 for grid cell (gx, gy) inside the grid, with the point and the source pixel
    // found point by point.
    void PaintCell(std::uint32_t gx, std::uint32_t gy, std::int32_t column, std::int32_t row) {
        double coverage;
        Spherical point;
        if (!fGrid.CoverageAndPoint(gx, gy, fCheckRanges, coverage, point) || !Spherical::IsValid(point)) return;
        PlotPoint(point, coverage, column, row);
    }

    // The source projection's image of a valid point. A source projecting by axes answers
    // Forward of a point with finite angles and height (a valid point has them) by its class's
    // halves.
    Vector2 SourceImage(const Spherical& point) const {
        return fSourceAxes ? Vector2(fSourceAxes->ForwardX(point), fSourceAxes->ForwardY(point.latitude))
                           : fR.sourceProjection->Forward(point);
    }

    // The source pixel under a point's image in the source plane, as a column and row inside the
    // source image; false where there is none.
    bool SourcePixelAt(Vector2 image, std::uint32_t& column, std::uint32_t& row) const {
        const Vector2 s = image * fC.sourcePlaneToPixel;
        const std::int64_t sx = SourcePixelIndex(s.x, fR.pixelsWide), sy = SourcePixelIndex(s.y, fR.pixelsHigh);
        if (!(sx >= 0 && sx < fR.pixelsWide && sy >= 0 && sy < fR.pixelsHigh)) return false;
        column = static_cast<std::uint32_t>(sx);
        row = static_cast<std::uint32_t>(sy);
        return true;
    }

    // The source pixel under a valid point, if any, painted at the destination pixel.
    void PlotPoint(const Spherical& point, double coverage, std::int32_t column, std::int32_t row) {
        std::uint32_t sx, sy;
        if (SourcePixelAt(SourceImage(point), sx, sy)) Plot(sx, sy, coverage, column, row);
    }

    void PaintByPoints() {
        std::int32_t row = fG.bottomRow;
        for (double y = fG.yStart; y < fG.yStart + fG.rows; y += fG.yStep, --row) {
            std::int32_t column = fG.firstColumn;
            for (double x = fG.xStart; x < fG.xStart + fG.columns; x += fG.xStep, ++column) {
                const Vector2 cell = Vector2(x, y) * fToGrid;
                const std::int64_t cx = Math::RoundHalfEven(cell.x), cy = Math::RoundHalfEven(cell.y);
                if (cx < 0 || cx >= fGridWidth || cy < 0 || cy >= fGridHeight) continue;
                PaintCell(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy), column, row);
                CheckCancelled();
            }
        }
    }

    // A matrix m with m[1].x = 0 (the x of an image depends on x alone) gives (v * m).x the value
    // of (v.x * m[0].x + 0) + m[2].x for every finite v.y, up to the sign of a zero, which none
    // of the roundings, projections and tests downstream tells apart; likewise y when m[0].y = 0.
    // So each axis is carried on its own, with 0 for the other coordinate.
    //
    // How an interior cell's point is had by axes: kBothByAxes, the destination inverts by axes
    // and the source projects by axes, so each destination column has its source column and
    // each row its source row; kTurnedAfterAxes, the destination's class inverts by axes and a
    // turn of the sphere follows, so each column has the sine and cosine of its longitude and
    // each row those of its latitude, and the cell's point is their turn.
    enum Mode { kBothByAxes, kTurnedAfterAxes };

    struct Axis {
        std::int64_t cell = -1;         // grid column or row; -1 off the grid
        std::int64_t source = -1;       // kBothByAxes: source column or row, -1 where none
        bool finite = false;            // kTurnedAfterAxes: the plane coordinate is finite
        double sine = 0, cosine = 0;    // kTurnedAfterAxes: of the class's angle
    };

    // The source index of one axis of a point whose angles are valid, from that axis's forward
    // image f; -1 unless the source pixel lies inside the source image (an infinite or NaN image
    // never does, whatever the other axis).
    static std::int64_t SourceIndex(double f, bool isX, const GraphicsMatrix& m, std::uint32_t count) noexcept {
        if (!std::isfinite(f)) return -1;
        const Vector2 s = (isX ? Vector2(f, 0) : Vector2(0, f)) * m;
        const std::int64_t index = SourcePixelIndex(isX ? s.x : s.y, count);
        return index >= 0 && index < count ? index : -1;
    }

    template <Mode mode>
    Axis ColumnAxis(std::int64_t cx) const {
        Axis a;
        if (cx < 0 || cx >= fGridWidth) return a;
        a.cell = cx;
        const double planeX = (Vector2(static_cast<double>(cx), 0) * fGridToPlane).x;
        if (!std::isfinite(planeX)) return a;  // Inverse: no point
        if constexpr (mode == kBothByAxes) {
            const double longitude = fInverse.InverseLongitude(planeX);
            if (Longitude::IsValid(longitude))
                a.source = SourceIndex(fR.sourceProjection->ForwardX(Spherical(0, longitude, 0)), true, fC.sourcePlaneToPixel,
                                       fR.pixelsWide);
        } else {
            a.finite = true;
            lum::SinCos(fInverse.ClassInverseLongitude(planeX), a.sine, a.cosine);
        }
        return a;
    }

    template <Mode mode>
    Axis RowAxis(std::int64_t cy) const {
        Axis a;
        if (cy < 0 || cy >= fGridHeight) return a;
        a.cell = cy;
        const double planeY = (Vector2(0, static_cast<double>(cy)) * fGridToPlane).y;
        if (!std::isfinite(planeY)) return a;
        if constexpr (mode == kBothByAxes) {
            const double latitude = fInverse.InverseLatitude(planeY);
            if (Latitude::IsValid(latitude))
                a.source = SourceIndex(fR.sourceProjection->ForwardY(latitude), false, fC.sourcePlaneToPixel, fR.pixelsHigh);
        } else {
            a.finite = true;
            lum::SinCos(fInverse.ClassInverseLatitude(planeY), a.sine, a.cosine);
        }
        return a;
    }

    template <Mode mode>
    void PaintByAxes(const RotationTransform* turn) {
        std::vector<Axis> columns;
        columns.reserve(fG.columns);
        for (double x = fG.xStart; x < fG.xStart + fG.columns; x += fG.xStep)
            columns.push_back(ColumnAxis<mode>(Math::RoundHalfEven((Vector2(x, 0) * fToGrid).x)));
        std::int32_t row = fG.bottomRow;
        for (double y = fG.yStart; y < fG.yStart + fG.rows; y += fG.yStep, --row) {
            const Axis r = RowAxis<mode>(Math::RoundHalfEven((Vector2(0, y) * fToGrid).y));
            if (r.cell < 0) continue;
            const auto gy = static_cast<std::uint32_t>(r.cell);
            if constexpr (mode == kTurnedAfterAxes) TurnRow(turn, columns, r, gy);
            std::int32_t column = fG.firstColumn;
            for (std::size_t i = 0; i < columns.size(); ++i, ++column) {
                const Axis& c = columns[i];
                if (c.cell < 0) continue;
                const auto gx = static_cast<std::uint32_t>(c.cell);
                const IRangeMap::Terior code = Code(gx, gy);
                if (code == IRangeMap::kInterior) {
                    if constexpr (mode == kBothByAxes) {
                        if (c.source >= 0 && r.source >= 0)
                            Plot(static_cast<std::uint32_t>(c.source), static_cast<std::uint32_t>(r.source), 1, column, row);
                    } else {
                        if (fRowSources[i].first != kNone) Plot(fRowSources[i].first, fRowSources[i].second, 1, column, row);
                    }
                } else if (code == IRangeMap::kBoundary) {
                    PaintCell(gx, gy, column, row);
                }
                CheckCancelled();
            }
        }
    }

    // Where the destination inverts by rows (IProjection::InvertsByRows) and the source projects
    // by axes: a destination row's grid row, its inverse row and its source row are taken once,
    // and each interior cell adds its longitude and its source column, the very arithmetic of
    // the cell's inverse (which the row answers bit for bit, InteriorRows) and of its source
    // image, without the point in between. A row the inverse takes point by point (next to a
    // pole), a plane coordinate that is not finite and every boundary cell go cell by cell.
    void PaintByRows(const IProjection& rows) {
        struct Column {
            std::int64_t cell;  // -1 off the grid
            double planeX;
        };
        std::vector<Column> columns;
        columns.reserve(fG.columns);
        for (double x = fG.xStart; x < fG.xStart + fG.columns; x += fG.xStep) {
            const std::int64_t cx = Math::RoundHalfEven((Vector2(x, 0) * fToGrid).x);
            if (cx < 0 || cx >= fGridWidth) columns.push_back({-1, 0});
            else columns.push_back({cx, (Vector2(static_cast<double>(cx), 0) * fGridToPlane).x});
        }
        std::int32_t row = fG.bottomRow;
        for (double y = fG.yStart; y < fG.yStart + fG.rows; y += fG.yStep, --row) {
            CheckCancelled();
            const std::int64_t cy = Math::RoundHalfEven((Vector2(0, y) * fToGrid).y);
            if (cy < 0 || cy >= fGridHeight) continue;
            const auto gy = static_cast<std::uint32_t>(cy);
            const double planeY = (Vector2(0, static_cast<double>(cy)) * fGridToPlane).y;
            IProjection::InverseRow line;
            const bool byRow = std::isfinite(planeY) && !(line = rows.InverseRowAt(planeY)).pointwise;
            // No source row: an invalid latitude (no point) or one whose row lies off the source.
            const std::int64_t sourceRow =
                byRow && Latitude::IsValid(line.latitude)
                    ? SourceIndex(fSourceAxes->ForwardY(line.latitude), false, fC.sourcePlaneToPixel, fR.pixelsHigh)
                    : -1;
            std::int32_t column = fG.firstColumn;
            for (std::size_t i = 0; i < columns.size(); ++i, ++column) {
                const Column& c = columns[i];
                if (c.cell < 0) continue;
                const auto gx = static_cast<std::uint32_t>(c.cell);
                const IRangeMap::Terior code = Code(gx, gy);
                if (code == IRangeMap::kInterior && byRow && std::isfinite(c.planeX)) {
                    if (sourceRow < 0) continue;
                    const double longitude = rows.InverseLongitudeInRow(c.planeX, line);
                    if (!Longitude::IsValid(longitude)) continue;
                    const std::int64_t sourceColumn = SourceIndex(fSourceAxes->ForwardX(Spherical(line.latitude, longitude, 0)),
                                                                  true, fC.sourcePlaneToPixel, fR.pixelsWide);
                    if (sourceColumn >= 0)
                        Plot(static_cast<std::uint32_t>(sourceColumn), static_cast<std::uint32_t>(sourceRow), 1, column, row);
                } else if (code == IRangeMap::kInterior || code == IRangeMap::kBoundary) {
                    PaintCell(gx, gy, column, row);
                }
            }
        }
    }

    // The source pixels of a row's interior cells (kNone where a cell has none: an axis not
    // finite, a point not valid, a source pixel off the image), all before any is painted: the
    // same arithmetic as cell by cell (the turn of the row's and the column's sines and cosines,
    // the source projection, the rounding), but step by step over the row, each step a loop of
    // independent cells whose chains the processor overlaps (merged, the arc tangents took a
    // fifth more time).
    void TurnRow(const RotationTransform* turn, const std::vector<Axis>& columns, const Axis& r, std::uint32_t gy) {
        const std::size_t n = columns.size();
        fRowVectors.resize(n);
        fRowPoints.resize(n);
        fRowImages.resize(n);
        fRowSources.resize(n);
        using lum::kNaN;
        for (std::size_t i = 0; i < n; ++i) {
            const Axis& c = columns[i];
            const bool wanted = c.cell >= 0 && c.finite && r.finite && Code(static_cast<std::uint32_t>(c.cell), gy) == IRangeMap::kInterior;
            fRowVectors[i] = wanted ? turn->Turn(UnitVectorOfSinCos(r.sine, r.cosine, c.sine, c.cosine)) : Vector3{kNaN, kNaN, kNaN};
        }
        for (std::size_t i = 0; i < n; ++i) fRowPoints[i] = UnitVectorAngles(fRowVectors[i]);
        // No image for a point that is not valid; its NaN rounds off the source image.
        for (std::size_t i = 0; i < n; ++i)
            fRowImages[i] = Spherical::IsValid(fRowPoints[i]) ? SourceImage(fRowPoints[i]) : Vector2(kNaN, kNaN);
        for (std::size_t i = 0; i < n; ++i)
            if (!SourcePixelAt(fRowImages[i], fRowSources[i].first, fRowSources[i].second)) fRowSources[i].first = kNone;
    }

    Resources& fR;
    const ContextImpl& fC;
    const PartGeometry& fG;
    const IRangeMap::Class& fDestination;
    DestinationGrid fGrid;
    GraphicsMatrix fToGrid, fGridToPlane;
    std::int64_t fGridWidth, fGridHeight;
    bool fCheckRanges;
    IFullProjection& fInverse;
    std::shared_ptr<const IProjection> fSourceAxes;  // the source's class where it projects by axes
    const PixelMap<32>* fSourcePixels;
    PixelMap<32>* fDirect;
    WrittenTiles fWritten;
    // TurnRow's scratch.
    std::vector<Vector3> fRowVectors;
    std::vector<Spherical> fRowPoints;
    std::vector<Vector2> fRowImages;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fRowSources;
    static constexpr std::uint32_t kNone = 0xffffffffu;  // no source pixel (source images are narrower)
};

}  // namespace

void AliasedParts::run() {
    WithResources([&](Resources& r) { AliasedPainter(r, fGeometry).Paint(); });
}

}  // namespace Reprojection
