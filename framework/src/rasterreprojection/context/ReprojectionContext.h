#pragma once
// One reprojection of a raster database into a destination image in another projection. The map
// renderer builds a context per raster layer through one of the two factories and calls Run on
// its render thread. The source is a plate carrée raster database, whose projection and range
// map the context builds from the database's bounds, or an image in any projection (a general
// reprojection database), whose projection, range map and placement the caller passes.
//
// Planes: the source projection's plane maps to source pixels by SourcePlaneToPixel (columns from
// the left, rows from the top); the destination image's pixels are those of the destination
// range map's grid, whose map plane has one unit per pixel and y up.

#include "runtime/exceptions/CodedError.h"
#include "rasterreprojection/rasterdb/RasterDatabaseReader.h"

#include "evaluation/full/IFullProjection.h"
#include "imaging/color/IColor.h"
#include "imaging/color/ColorConverter.h"
#include "imaging/model/IImageModel.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "reprojection/rangemap/IRangeMap.h"

#include <cstdint>
#include <exception>
#include <memory>

class UserPath;
namespace TiledImageUtils {
class IImageFilter;
}

namespace Reprojection {

class Error : public lum::CodedError<Error> {
public:
    enum : std::int32_t { kCannotAllocate = 0, kNegativeRadius = 1, kChannelCount = 2, kChannelBits = 3 };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kCannotAllocate, "Reprojection::Error: cannotAllocate"},
        {kNegativeRadius, "Reprojection::Error: negative radius"},
        {kChannelCount, "Reprojection::Error: Color channel count is incoherent"},
        {kChannelBits, "Reprojection::Error: Color channel bit count is neither 8 nor 16"},
    };
    static constexpr const char* kUnknownText = "Reprojection::Error: unknown error";
};

class Context {
public:
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    virtual ~Context() = default;
    virtual std::shared_ptr<IImageModel> GetImage() const = 0;
    // Paints the source into the destination image on every worker of the process-wide pool and
    // returns when done. Throws cancel_exception when the calling thread is cancelled, and the
    // error of a part that failed (once); the destination projections' range tests are as
    // before however it ends.
    virtual void Run() = 0;
};

// How the destination's pixels are made from the source's: kNearest, each the one source pixel
// under its centre (aliased parts); kAntialiased, the weighted mean of the source pixels that
// land within r² = 0.5 destination pixels of it; kAntialiasedWide, within r² = 1.44, with the
// range maps' range checks and the sub-pixel search of elongated footprints.
enum class Filtering : std::int32_t { kNearest = 0, kAntialiased = 1, kAntialiasedWide = 2 };

// Everything a job reads; fixed once the context is made.
struct ContextImpl final : Context {
    RasterDatabaseReader* source = nullptr;  // not owned; open while the context exists
    std::shared_ptr<IImageModel> destination;
    std::shared_ptr<IFullProjection> sourceProjection;
    std::shared_ptr<IFullProjection> destinationBase, destinationBounded;
    IColorConverter::Ptr converter;
    IColor::Ptr sourceColor, destinationColor;  // prototypes, cloned per worker
    std::shared_ptr<IRangeMap::Class> sourceRangeMap, destinationRangeMap;
    GraphicsMatrix sourcePlaneToPixel, sourcePixelToPlane;
    GraphicsMatrix destinationScale;  // the destination image's matrix without translation
    std::shared_ptr<RasterDatabasePixelAccessor> pixels;
    Filtering filteringMode = Filtering::kNearest;

    std::shared_ptr<IImageModel> GetImage() const override { return destination; }
    void Run() override;
};

// Where a context paints: the destination image, its range map (null: the context builds it from
// the projections, the user path and the image's scale), the destination's base and bounded
// projections and its user path (only used to build that range map; may be null).
struct Destination {
    std::shared_ptr<IImageModel> image = nullptr;
    std::shared_ptr<IRangeMap::Class> rangeMap = nullptr;
    std::shared_ptr<IFullProjection> base = nullptr, bounded = nullptr;
    std::shared_ptr<const UserPath> userPath = nullptr;
};

// A plate carrée raster database (its reader, open while the context exists, and the filter run
// over its pixels, may be null) painted into `destination`.
struct PlateCarreeParts {
    RasterDatabaseReader& reader;
    const TiledImageUtils::IImageFilter* filter = nullptr;
    Destination destination = {};
    Filtering mode = Filtering::kNearest;
};

// A context for a plate carrée raster database, whose source projection and range map are built
// from the database's bounds. Errors: Error kCannotAllocate when no range map results; the
// accessor's "Unsupported image attributes"; the registry's and range maps' errors.
std::shared_ptr<Context> PartsFactory(const PlateCarreeParts& parts);

// A source image in any projection (a general reprojection database), with its reader and filter
// as above: the source range map (null: built from the source projections, user path and
// placement), the source's base and bounded projections and user path, and `sourcePlacement`, the
// matrix that placed the image in the plane of the bounded projection.
struct ProjectedParts {
    RasterDatabaseReader& reader;
    const TiledImageUtils::IImageFilter* filter = nullptr;
    std::shared_ptr<IRangeMap::Class> sourceRangeMap = nullptr;
    std::shared_ptr<IFullProjection> sourceBase = nullptr, sourceBounded = nullptr;
    std::shared_ptr<const UserPath> sourceUserPath = nullptr;
    GraphicsMatrix sourcePlacement = GraphicsMatrix();
    Destination destination = {};
    Filtering mode = Filtering::kNearest;
};

// A context for a projected source image; the errors of PartsFactory.
std::shared_ptr<Context> ProjectedPartsFactory(const ProjectedParts& parts);

}  // namespace Reprojection
