/*
 * Builds the context that a raster reprojection works from: source and destination projections,
 * range maps, plane and pixel matrices, colour conversion and pixel access. One factory derives
 * the source geometry from geographic bounds in degrees, the other takes a projection with its
 * placement or a ready range map. Both begin with NewContext, fill in the source side and finish
 * with Prepare, which adds what the two share and rejects a context that has no source range map.
 */
#include "rasterreprojection/context/ReprojectionContext.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "imaging/color/Color.h"
#include "imaging/color/ColorSpace.h"
#include "reprojection/rangemap/RangeMap.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"

#include <cmath>

namespace Reprojection {

namespace {

using lum::kRadiansPerDegree;

// Prepare calls this before it creates anything, so a raster in a space outside these four fails
// with kChannelCount before its pixels are opened.
ColorModel KindOf(LumRasterFormat::ColorSpace space) {
    switch (space) {
    case LumRasterFormat::kGrayscaleSpace: return ColorModel::Gray;
    case LumRasterFormat::kRGBSpace: return ColorModel::RGB;
    case LumRasterFormat::kCMYKSpace: return ColorModel::CMYK;
    case LumRasterFormat::kCIELABSpace: return ColorModel::CIELab;
    default: throw Error(Error::kChannelCount);
    }
}

// A colour of the space's model with every channel 0.
IColor::Ptr BlackIn(const IColorSpace::Ptr& space) { return Color::Convert(*Color::MakeRGB(0, 0, 0, 0), space); }

// Must run last in a factory: it reads the reader and destination set by NewContext and expects
// the source range map to be settled.
void Prepare(ContextImpl& context, const TiledImageUtils::IImageFilter* filter, const std::shared_ptr<const UserPath>& destinationUserPath) {
    RasterDatabaseReader& reader = *context.source;
    const ColorModel sourceKind = KindOf(reader.GetColorSpace());
    const IColorSpace::Ptr sourceSpace = ColorSpace::MakeForKind(sourceKind);
    const IColorSpace::Ptr destinationSpace = std::const_pointer_cast<IColorSpace>(context.destination->GetColorSpace());
    context.destinationScale = context.destination->GetMatrix().SetTranslation(0, 0);
    const bool sameKind = sourceKind == destinationSpace->GetKind();
    // When the models match, source values are read as already being in the destination's own
    // space, so no conversion between two spaces of one model takes place; only differing models
    // start from the generic source space.
    context.converter = Color::MakeConverter(sameKind ? destinationSpace : sourceSpace, destinationSpace);
    context.destinationColor = BlackIn(destinationSpace);
    context.sourceColor = BlackIn(sourceSpace);
    // The corners are inclusive, hence the width and height less one.
    context.pixels = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 0, reader.GetPixelsWide() - 1,
                                                                      reader.GetPixelsHigh() - 1, filter);
    if (!context.destinationRangeMap) {
        Vector2 topLeft, bottomRight;
        context.destinationRangeMap =
            IRangeMap::RangeMap::MakeForProjection(context.destinationBase, context.destinationBounded, destinationUserPath,
                                                   context.destinationScale.Linear(), topLeft, bottomRight);
        if (!context.destinationRangeMap) throw Error(Error::kCannotAllocate);
    }
    // ProjectedPartsFactory leaves its matrices unset when no range map could be made and relies
    // on this check to stop the context from being returned.
    if (!context.sourceRangeMap) throw Error(Error::kCannotAllocate);
}

// The context keeps the reader's address, not a copy, so the reader must outlive it. The
// destination range map may be null here; Prepare then makes one.
std::shared_ptr<ContextImpl> NewContext(RasterDatabaseReader& reader, const Destination& destination, Filtering mode) {
    auto context = std::make_shared<ContextImpl>();
    context->source = &reader;
    context->destination = destination.image;
    context->destinationRangeMap = destination.rangeMap;
    context->destinationBase = destination.base;
    context->destinationBounded = destination.bounded;
    context->filteringMode = mode;
    return context;
}

}  // namespace

std::shared_ptr<Context> PartsFactory(const PlateCarreeParts& parts) {
    RasterDatabaseReader& reader = parts.reader;
    auto context = NewContext(reader, parts.destination, parts.mode);
    const double west = reader.GetWest(), north = reader.GetNorth(), south = reader.GetSouth();
    double east = reader.GetEast();
    // The image's centre meridian lies half a turn east of its west edge.
    const double centre = Angle::NormalizedRadians((west + 180) * kRadiansPerDegree);
    // Bounds across the 180th meridian arrive with west above east: west 170 and east -170 become
    // 170 and 190, a span of 20 degrees.
    if (west > east) east += 360;

    auto projection = ProjectionManager::CreateByName(UTF8String("plate carrée"),
                                                      std::make_shared<const Datum>(Datum::DefaultSphere()), nullptr);
    context->sourceProjection = FullProjection::Create(std::move(projection), std::make_shared<const Datum>(Datum::DefaultSphere()));
    // A west edge of -180 gives centre 0 and needs no rotation. Otherwise the two rotations have
    // opposite angles, so that the inverse undoes the forward one; change them together.
    if (centre != 0) {
        context->sourceProjection->SetPreTransform(std::make_shared<const CoordinateRotation>(CoordinateRotation::FromAngles(-centre, 0, 0)));
        context->sourceProjection->SetInversePreTransform(
            std::make_shared<const CoordinateRotation>(CoordinateRotation::FromAngles(centre, 0, 0)));
    }
    // Equal edges mean a full turn; a plain difference would be 0 and the scale below would divide
    // by it.
    const double span = east == west ? 360 : east - west;
    // Pixels per radian on each axis: 3600 pixels across 360 degrees give about 573.
    const GraphicsMatrix scale(reader.GetPixelsWide() / (span * kRadiansPerDegree), 0, 0,
                               reader.GetPixelsHigh() / ((north - south) * kRadiansPerDegree), 0, 0);
    // East may have gained a full turn above, so it is normalised again, while the scale keeps the
    // unwrapped span.
    context->sourceRangeMap = IRangeMap::RangeMap::MakeForPlateCarree(
        north * kRadiansPerDegree, west * kRadiansPerDegree, south * kRadiansPerDegree,
        Angle::NormalizedRadians(east * kRadiansPerDegree), scale);
    context->sourcePlaneToPixel = context->sourceRangeMap->GetMatrix(1, false);
    context->sourcePixelToPlane = context->sourceRangeMap->GetMatrix(1, true);
    Prepare(*context, parts.filter, parts.destination.userPath);
    return context;
}

std::shared_ptr<Context> ProjectedPartsFactory(const ProjectedParts& parts) {
    auto context = NewContext(parts.reader, parts.destination, parts.mode);
    context->sourceRangeMap = parts.sourceRangeMap;
    if (!context->sourceRangeMap)
        context->sourceRangeMap = IRangeMap::RangeMap::MakeFreeRangeMapAtScale(parts.sourceBase, parts.sourceBounded,
                                                                               parts.sourceUserPath, parts.sourcePlacement);
    if (context->sourceRangeMap) {
        // The placement's translation, carried through the grid's scale, places the image.
        GraphicsMatrix toPixel = context->sourceRangeMap->GetMatrix(1, false);
        const GraphicsMatrix linear = context->sourceRangeMap->GetMatrix(2, false).SetTranslation(0, 0);
        // With a translation of (10, 20) and a linear part that doubles, the matrix gets (-20,
        // -40). The inverse is taken only afterwards, so that both directions agree on the offset.
        toPixel.SetTranslation(-(parts.sourcePlacement.GetTranslation() * linear));
        context->sourcePlaneToPixel = toPixel;
        context->sourcePixelToPlane = !toPixel;
    }
    context->sourceProjection = parts.sourceBounded;
    Prepare(*context, parts.filter, parts.destination.userPath);
    return context;
}

}  // namespace Reprojection
