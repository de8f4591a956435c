/*
 * Paints a map's raster databases into one layer image, which the renderer receives while it is
 * still empty. RenderRasterDatabases makes that image, and DrawDatabases then opens a reader for
 * each usable record and runs a reprojection context that writes into it. The reader's format
 * string chooses between a plate carrée source, which needs just the record's datum, and a general
 * one, whose projection and pixel placement are rebuilt from a saved document fetched through the
 * installed loader. Sharpening follows once the records are drawn, and cancellation withdraws the
 * changed-tile marks before it passes on.
 */
#include "map/raster/RasterDatabaseLayer.h"

#include "map/raster/GeneralReprojectionSource.h"

#include "rasterreprojection/context/ReprojectionContext.h"
#include "rasterreprojection/rasterdb/RasterDatabaseReader.h"
#include "tiles/filters/ImageFilter.h"
#include "tiles/image/CacheDrawnImage.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/datumshift/DatumShift.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/model/IImageModel.h"
#include "imaging/tiling/TiledImage.h"
#include "numerics/units/DistanceUnits.h"
#include "reprojection/rangemap/RangeMap.h"
#include "runtime/angles/Rounding.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <mutex>
#include <vector>

namespace GeneralReprojectionSource {

namespace {

// A function-local static is built on first use, so a loader installed from another file's static
// initialiser still finds a constructed mutex.
std::mutex& LoaderLock() {
    static std::mutex lock;
    return lock;
}

// Read and written only under LoaderLock. It stays empty until SetLoader is called, and Load
// treats an empty loader as a failed load.
Loader& InstalledLoader() {
    static Loader loader;
    return loader;
}

}  // namespace

// Swaps the new loader in and returns the one it replaced, so that a caller can put the earlier
// one back. Passing an empty Loader uninstalls the current one.
Loader SetLoader(Loader loader) {
    const std::lock_guard<std::mutex> lock(LoaderLock());
    std::swap(InstalledLoader(), loader);
    return loader;
}

SavedDocument Load(const UTF8String& path) {
    Loader loader;
    {
        // The loader is copied under the lock and called outside it: a slow load does not block
        // other threads, and a loader that itself calls Load or SetLoader does not deadlock on
        // this non-recursive mutex.
        const std::lock_guard<std::mutex> lock(LoaderLock());
        loader = InstalledLoader();
    }
    SavedDocument document;
    if (loader) document = loader(path);
    // A missing loader and a loader that yields no reference map end in the same exception, so
    // callers may dereference referenceMap without a check.
    if (!document.referenceMap)
        throw Formatting::Exception(UTF8String("General reprojection database cannot be loaded: ^1"), path);
    return document;
}

}  // namespace GeneralReprojectionSource

namespace Render {

namespace {

// Splits the qualities just as SharpeningKernel does: 0, 1, and everything else. A value above 2
// therefore renders like 2 instead of failing.
Reprojection::Filtering FilteringOf(std::uint16_t renderQuality) {
    switch (renderQuality) {
    case 0: return Reprojection::Filtering::kNearest;
    case 1: return Reprojection::Filtering::kAntialiased;
    default: return Reprojection::Filtering::kAntialiasedWide;
    }
}

template <typename T>
T AttributeOf(const MapSettings::Class& map, int id) {
    // any_cast needs the exact stored type: an int held where a double is asked for throws
    // std::bad_any_cast. T must match what GetAttribute stores, down to the const inside a
    // shared_ptr.
    return std::any_cast<T>(map.GetAttribute(id));
}

// What the destination of every database shares.
struct LayerTarget {
    // Held by reference, so a LayerTarget must not outlive the map it was made for; the image, in
    // contrast, is shared.
    const MapPageItemChurnDescriptor::Class& map;
    std::shared_ptr<IImageModel> image;
    Reprojection::Filtering mode;

    // Only the bounded projection differs from one database to the next, because the datum shift
    // depends on the source.
    Reprojection::Destination For(std::shared_ptr<IFullProjection> bounded) const {
        return {.image = image, .rangeMap = map.fRangeMap, .base = map.fBaseProjection, .bounded = std::move(bounded),
                .userPath = map.fUserPath};
    }
};

std::shared_ptr<Reprojection::Context> PlateCarreeContext(RasterDatabaseReader& reader, const DatabaseAttr::Class& record,
                                                          const LayerTarget& target) {
    const auto destination = ShiftedDestination(target.map.fFullProjection, *target.map.fDatum, record.GetDatum());
    return Reprojection::PartsFactory({.reader = reader, .filter = nullptr, .destination = target.For(destination),
                                       .mode = target.mode});
}

std::shared_ptr<Reprojection::Context> GeneralContext(RasterDatabaseReader& reader, const UTF8String& path,
                                                      const DatabaseAttr::Class& record, const LayerTarget& target) {
    using namespace MapAttribute;
    // m below refers into the map that document holds, so document has to stay in scope for as
    // long as m is read.
    const GeneralReprojectionSource::SavedDocument document = GeneralReprojectionSource::Load(path);
    const MapSettings::Class& m = *document.referenceMap;

    GeneralPlacementInput input;
    input.nominalScale = AttributeOf<double>(m, kNominalScale);
    input.semiMajorAxis = AttributeOf<double>(m, kSemiMajorAxis);
    input.resolution = AttributeOf<double>(m, kResolution);
    const auto policy = AttributeOf<MapParameters::BoundaryPolicy>(m, kBoundaryPolicy);

    // The fields filled in up to BuildFullProjection are its input. fBaseProjection and
    // fFullProjection are not assigned here and are there to use only after that call, so a field
    // set later would not reach them.
    ProjectionSpec spec;
    spec.fAuxiliaryLatitude = AttributeOf<ProjectionSpec::AuxiliaryLatitude>(m, kAuxiliaryLatitude);
    spec.fCenter = AttributeOf<ProjectionCenter>(m, kCenter);
    const auto [a, b, c, d] = AttributeOf<AffineValue>(m, kAffineTransformation);
    spec.fAffineTransformation = Matrix22(a, b, c, d);
    spec.fProjectionName = AttributeOf<UTF8String>(m, kProjectionName);
    spec.fDatum = AttributeOf<std::shared_ptr<const Datum>>(m, kDatum);
    const auto boundary = AttributeOf<std::shared_ptr<const UserPathSpec>>(m, kBoundary);
    spec.fParameters = AttributeOf<std::shared_ptr<const ProjectionParameterArray>>(m, kParameters);
    spec.fInterruption = AttributeOf<std::shared_ptr<const IInterruption::Base>>(m, kInterruption);
    spec.fCropping = AttributeOf<std::shared_ptr<const PostProjectionCropping>>(m, kCropping);
    const auto extent = AttributeOf<ExtentValue>(m, kExtent);
    input.extentFirst = extent.first;
    input.extentSecond = extent.second;
    input.imageOrigin = AttributeOf<Vector2>(m, kImageOrigin);
    spec.fProjectionVersion = AttributeOf<std::uint16_t>(m, kProjectionVersion);

    input.w = reader.GetPixelsWide();
    input.h = reader.GetPixelsHigh();
    input.imageBounds = document.imageBounds;
    input.mapBounds = document.mapBounds;
    spec.BuildFullProjection();  // rewrites fCenter with the centre the projection uses

    // The boundary the source's range map is bounded by; a boundary that moves with the centre is
    // given about the centre (0, 0, 0) and carried from the projection's centre to there.
    std::shared_ptr<const UserPath> rangePath = boundary->MakeUserPathForRange();
    // Reads the centre that BuildFullProjection rewrote, so this cannot move above that call.
    if (policy == MapParameters::kMovesWithCenter)
        rangePath = boundary->MakeUserPath(CoordinateRotation(spec.fCenter, ProjectionCenter(0, 0, 0)));

    // The record's own datum wins. Where it has none, the reference map's datum is used, not the
    // drawn map's as in PlateCarreeContext, since the reference map is what places these pixels on
    // the globe.
    const std::shared_ptr<const Datum> sourceDatum = record.GetDatum() ? std::shared_ptr<const Datum>(record.GetDatum()) : spec.fDatum;
    const auto destination = ShiftedDestination(target.map.fFullProjection, *target.map.fDatum, sourceDatum);
    // The source projection and the range map made below are bounded by the same path.
    spec.fFullProjection->SetUserBoundaryCopy(rangePath);

    const GeneralPlacement placement = PlaceGeneralDatabase(input);
    auto sourceMap = IRangeMap::RangeMap::MakeFreeRangeMap(spec.fBaseProjection, spec.fFullProjection, rangePath, placement.u,
                                                           placement.extentFirst, placement.extentSecond);
    if (!sourceMap) throw Reprojection::Error(Reprojection::Error::kCannotAllocate);
    return Reprojection::ProjectedPartsFactory({.reader = reader,
                                                .filter = nullptr,
                                                .sourceRangeMap = std::move(sourceMap),
                                                .sourceBase = spec.fBaseProjection,
                                                .sourceBounded = spec.fFullProjection,
                                                .sourceUserPath = boundary->MakeUserPathForRange(),
                                                .sourcePlacement = placement.u,
                                                .destination = target.For(destination),
                                                .mode = target.mode});
}

void DrawDatabases(const MapPageItemChurnDescriptor::Class& map, const LayerTarget& target) {
    const std::vector<DatabaseAttr::Class> databases = map.fDatabases;
    for (const DatabaseAttr::Class& record : databases) {
        if (!record.fActive) continue;
        // Records of other kinds share the list and are passed over before their links are
        // resolved, so a missing file behind one of them raises no error here.
        if (record.fKind != DatabaseAttr::kRasterDatabase && record.fKind != DatabaseAttr::kRasterImage) continue;
        UTF8String path;
        if (!record.fLink.Resolve(&path, [](const UTF8String& candidate) { return File::Exist(candidate); }))
            throw Formatting::Exception(UTF8String("Database not available: ^1"), record.fLink.NameWithoutPath());
        // The context below is built over this reader and declared after it, so it is destroyed
        // first.
        RasterDatabaseReader reader(path);  // closed when it leaves the scope, however the pass ends
        if (!reader.IsReadable()) continue;
        const std::shared_ptr<Reprojection::Context> context = reader.GetFormat() == UTF8String(RasterDatabaseReader::kGeneralReprojectionFormat)
                                                                   ? GeneralContext(reader, path, record, target)
                                                                   : PlateCarreeContext(reader, record, target);
        context->Run();
    }
}

}  // namespace

IColorSpace::Ptr LayerColorSpace(std::uint32_t colorSpaceNumber) {
    switch (colorSpaceNumber) {
    case 0: return ColorSpace::MakeForKind(ColorModel::Gray);
    case 1: return ColorSpace::MakeForKind(ColorModel::RGB);
    case 2: return ColorSpace::MakeForKind(ColorModel::CMYK);
    case 5: return ColorSpace::MakeForKind(ColorModel::CIELab);
    default: return nullptr;
    }
}

// The weights add up to 1 - 4 x 0.03 - 4 x 0.004 = 0.864 at quality 1 and to 1 - 4 x 0.103 - 4 x
// 0.015 = 0.528 above it, so a flat area keeps its brightness only if the filter divides by that
// sum.
std::optional<std::array<double, 9>> SharpeningKernel(std::uint16_t renderQuality) {
    if (renderQuality == 0) return std::nullopt;
    const double e = renderQuality == 1 ? -0.03 : -0.103, c = renderQuality == 1 ? -0.004 : -0.015;
    return std::array<double, 9>{c, e, c, e, 1, e, c, e, c};
}

std::shared_ptr<IFullProjection> ShiftedDestination(const std::shared_ptr<IFullProjection>& mapProjection,
                                                    const Datum& mapDatum, const std::shared_ptr<const Datum>& sourceDatum) {
    if (!sourceDatum || !sourceDatum->NotEquals(mapDatum)) return mapProjection;
    // A new object over the map's projection, so that the map's own keeps its transforms.
    auto shifted = FullProjection::Create(mapProjection, mapProjection->GetDatum());
    // The two shifts are a pair, source to map and map to source. Changing one alone would keep a
    // projected point from inverting back to where it began.
    shifted->SetPreTransform(DatumShift::Make(*sourceDatum, mapDatum));
    shifted->SetInversePreTransform(DatumShift::Make(mapDatum, *sourceDatum));
    return shifted;
}

Rect2 RoundRectToPixels(const Rect2& rect) {
    // The size is rounded apart from the position, so the pixel width does not depend on where the
    // rectangle lies. From x0 = 0.5 to x1 = 3, left is 0 and the width 2.5 gives 2, so the right
    // edge is 2, although 3 rounded by itself stays 3.
    const double left = Math::RoundHalfEvenToDouble(rect.x0), top = Math::RoundHalfEvenToDouble(rect.y0);
    return {left, top, left + Math::RoundHalfEvenToDouble(rect.x1 - rect.x0), top + Math::RoundHalfEvenToDouble(rect.y1 - rect.y0)};
}

GeneralPlacement PlaceGeneralDatabase(const GeneralPlacementInput& in) {
    GeneralPlacement p;
    const Rect2& b = in.imageBounds;
    const Rect2& r = in.mapBounds;
    // Taken from the width alone and used for both axes, so database pixels count as square. An
    // image 2000 pixels wide that covers 500 points at 2 pixels per point gives v = 2000 / (500 x
    // 2) = 2.
    p.v = in.w / ((b.x1 - b.x0) * in.resolution);
    // The bracket is the reference map's pixels per degree of the generating globe (its fScale),
    // by the definition of the nominal scale: s is then pixels per radian.
    constexpr double kPointsPerMillimetre = 72 / 25.4;
    constexpr double kMetreDegreesPerMillimetreTurn = 1000 / 360.0;  // millimetres a metre over degrees a turn
    const double pixelsPerDegree =
        in.resolution * kPointsPerMillimetre * in.nominalScale * lum::kTwoPi * in.semiMajorAxis * kMetreDegreesPerMillimetreTurn;
    p.s = p.v * lum::kDegreesPerRadian * pixelsPerDegree;
    // With v = 2 and a map extent 1200 pixels wide over 600 points, k = 2 x 1200 / 600 = 4. The
    // 500-point image then spans 4 x 500 = 2000 pixels, its own width again.
    p.k = p.v * (in.extentSecond.x - in.extentFirst.x) / (r.x1 - r.x0);
    p.o = Vector2(p.s * in.imageOrigin.x, p.s * in.imageOrigin.y);
    p.mapRect = RoundRectToPixels(Rect2(r.x0 * p.k, r.y0 * p.k, r.x1 * p.k, r.y1 * p.k));
    p.imageRect = RoundRectToPixels(Rect2(b.x0 * p.k, b.y0 * p.k, b.x1 * p.k, b.y1 * p.k));
    p.tx = p.imageRect.x0 - (p.mapRect.x0 - p.o.x);
    // The signs are turned round against tx because y grows upwards in the plane and downwards on
    // the page; for the same reason the second extent corner below lies at ty minus the height.
    p.ty = (p.mapRect.y0 + p.o.y) - p.imageRect.y0;
    p.u = GraphicsMatrix(p.s, 0, 0, p.s, p.tx, p.ty);
    // The pixel count wins where the map's extent gives no number.
    const double wide = std::fmax(p.v * (in.extentSecond.x - in.extentFirst.x), in.w);
    // std::fmax returns the other operand when one is NaN, which std::max does not promise. It
    // also keeps the extent from being smaller than the database: v = 2 with a 1200-pixel map
    // extent gives 2400, which beats w = 2000.
    const double high = std::fmax(p.v * (in.extentFirst.y - in.extentSecond.y), in.h);
    p.extentFirst = Vector2(p.tx, p.ty);
    p.extentSecond = Vector2(p.tx + wide, p.ty - high);
    return p;
}

void RenderRasterDatabases(std::uint32_t layerIndex, const MapPageItemChurnDescriptor::Class& map,
                           SetRasterImageFunctor& setImage) {
    std::uint32_t colorSpace = 1, bitsPerChannel = 8;
    map.RasterDatabaseDepth(colorSpace, bitsPerChannel);  // false leaves colour at 8 bits
    // The whole grid of the range map, insets included: the engine paints the grid's cells and the
    // other layers are anchored to the grid's outer pixels, so a smaller image would misplace them.
    // An 8-bit layer is drawn straight into the tiles of the cache, where it stays, while it leaves
    // the cache room; otherwise into a model in memory, which the renderer copies into the cache.
    const IColorSpace::Ptr space = LayerColorSpace(colorSpace);
    const DistanceUnits unitLength = DistanceUnits::Ellipsoidal(*map.fDatum, 1);
    const std::unique_ptr<CacheDrawnImage> inCache =
        bitsPerChannel <= 8 ? CacheDrawnImage::Create(map.fRangeWidth, map.fRangeHeight, space, Vector2(1, 1), unitLength) : nullptr;
    // Declared after its holder, so that it goes first.
    const std::shared_ptr<IImageModel> image =
        inCache ? inCache->Model()
                : IImageModel::Create(map.fRangeWidth, map.fRangeHeight, space, static_cast<std::uint8_t>(bitsPerChannel),
                                      Vector2(1, 1), unitLength);
    // Matrix and origin are set before the tiled image is handed over, so the renderer does not
    // get an image that is still unplaced.
    image->Concat(map.fMatrix);
    image->SetOrigin(map.fImageOrigin);
    const std::shared_ptr<ITiledImage> tiled = image->GetTiledImage();
    setImage.SetImage(layerIndex, tiled);

    try {
        DrawDatabases(map, {.map = map, .image = image, .mode = FilteringOf(map.fRenderQuality)});
        if (const auto kernel = SharpeningKernel(map.fRenderQuality)) {
            const auto& k = *kernel;
            const TiledImageUtils::Kernel3x3Filter filter(k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8]);
            // Source and target are the same image. Filtering once after the whole loop means that
            // places where databases overlap are not sharpened twice, and inside the try block a
            // cancelled filter has its marks withdrawn too.
            TiledImageUtils::ApplyFilter(tiled, tiled, filter);
        }
    } catch (const cancel_exception&) {
        // The parts that were cut short marked the tiles they had begun: withdraw the marks, so
        // that no half-drawn tile is carried on to the views.
        tiled->TakeChangedTiles();
        // Only cancellation is handled here. Other errors pass with the marks left standing, so
        // what earlier records drew can still reach the views.
        throw;
    }
}

}  // namespace Render
