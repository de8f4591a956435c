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

#include "runtime/errors/CodedError.h"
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
    static constexpr const char* kTexts[] = {
        "Reprojection::Error: cannotAllocate",
        "Reprojection::Error: negative radius",
        "Reprojection::Error: Color channel count is incoherent",
        "Reprojection::Error: Color channel bit count is neither 8 nor 16",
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
    std::int32_t filteringMode = 0;  // 0 point sampling; 1 antialiased, r² 0.5; else r² 1.44

    std::shared_ptr<IImageModel> GetImage() const override { return destination; }
    void Run() override;
};

// A context for a plate carrée raster database. `filter` (may be null) runs over the source
// pixels; an empty destination range map is built from the destination projections, user path
// and the destination image's scale. Errors: Error kCannotAllocate when no range map results;
// the accessor's "Unsupported image attributes"; the registry's and range maps' errors.
std::shared_ptr<Context> PartsFactory(RasterDatabaseReader& reader, const TiledImageUtils::IImageFilter* filter,
                                      std::shared_ptr<IImageModel> destination,
                                      std::shared_ptr<IRangeMap::Class> destinationRangeMap,
                                      std::shared_ptr<IFullProjection> destinationBase,
                                      std::shared_ptr<IFullProjection> destinationBounded,
                                      std::shared_ptr<const UserPath> destinationUserPath, std::int32_t mode);

// A context for a source image placed by `sourcePlacement` in the plane of the source bounded
// projection (a general reprojection database); an empty source range map is built from the
// source arguments.
std::shared_ptr<Context> ProjectedPartsFactory(
    RasterDatabaseReader& reader, const TiledImageUtils::IImageFilter* filter, std::shared_ptr<IRangeMap::Class> sourceRangeMap,
    std::shared_ptr<IFullProjection> sourceBase, std::shared_ptr<IFullProjection> sourceBounded,
    std::shared_ptr<const UserPath> sourceUserPath, const GraphicsMatrix& sourcePlacement,
    std::shared_ptr<IImageModel> destination, std::shared_ptr<IRangeMap::Class> destinationRangeMap,
    std::shared_ptr<IFullProjection> destinationBase, std::shared_ptr<IFullProjection> destinationBounded,
    std::shared_ptr<const UserPath> destinationUserPath, std::int32_t mode);

}  // namespace Reprojection
