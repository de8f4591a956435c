/*
 * Colours a map's grid by distortion in two steps: DistortionTransferFunctions turns the
 * specification into one or three expressions, and DrawDistortionLayer prepares a white image and
 * runs them over it. The preparation and the expressions must both succeed before the image goes
 * to the layer; the pixels are computed after that.
 */
#include "map/raster/DistortionLayer.h"

#include "imaging/color/ColorSpace.h"
#include "imaging/model/ImageModelRaster.h"
#include "imaging/model/ImageModelTiling.h"
#include "imaging/tiling/ImageTiling.h"
#include "numerics/units/DistanceUnits.h"
#include "projection/parameters/DistortionSpec.h"

#include <cmath>
#include <memory>

namespace Render {

namespace {

// The axis ratio of an indicatrix whose maximum angular deformation is `omega` (radians).
double AxisRatioOfAngle(double omega) {
    // Follows from sin(omega / 2) = (a - b) / (a + b), solved for a / b. For 60 degrees s is 0.5
    // and the ratio 1.5 / 0.5 = 3; it is 1 for no deformation and grows without bound as omega
    // nears pi.
    const double s = std::sin(omega / 2);
    return (1 + s) / (1 - s);
}

constexpr std::uint32_t kDistortionBackground = 0xFFFFFFFFu;

}  // namespace

DistortionMap::ExpressionList DistortionTransferFunctions(const DistortionSpec& spec, double pixelsPerDegree) {
    using namespace DistortionMap;
    const std::uint32_t g = spec.GetGradations();
    const GraphicsMatrix scale(pixelsPerDegree, 0, 0, pixelsPerDegree, 0, 0);
    const bool logarithmic = spec.GetMapping() != 0;
    const double lo = spec.GetMinimumArea(), hi = spec.GetMaximumArea();
    switch (spec.GetMeasure()) {
    case DistortionSpec::kAngular: {
        const double a = spec.GetMinimumAngular(), b = spec.GetMaximumAngular();
        return {MakeGradationMapper(logarithmic ? MakeLogarithmic(IExpression::kAngular, AxisRatioOfAngle(a), AxisRatioOfAngle(b))
                                                : MakeLinearAngular(a, b),
                                    g, scale)};
    }
    case DistortionSpec::kAreal:
        // The linear maker is given the upper bound first, the logarithmic one the lower.
        return {MakeGradationMapper(logarithmic ? MakeLogarithmic(IExpression::kAreal, lo, hi) : MakeLinearAreal(hi, lo), g, scale)};
    case DistortionSpec::kScalar:
        return {MakeGradationMapper(logarithmic ? MakeLogarithmic(IExpression::kScalar, lo, hi) : MakeLinearScalar(hi, lo), g, scale)};
    default:
        // The three expressions share the same bounds; the angular one takes them as they stand,
        // not through AxisRatioOfAngle.
        return {MakeLogarithmic(IExpression::kAreal, lo, hi), MakeLogarithmic(IExpression::kAngular, lo, hi),
                MakeLogarithmic(IExpression::kScalar, lo, hi)};
    }
}

void DrawDistortionLayer(std::uint32_t layerIndex, const MapPageItemChurnDescriptor::Class& map,
                         SetRasterImageFunctor& setImage) {
    if (!map.fRangeMap) return;
    auto pixels = std::make_shared<PixelMap<32>>(map.fRangeWidth, map.fRangeHeight);
    for (std::uint32_t y = 0; y < map.fRangeHeight; ++y)
        for (std::uint32_t x = 0; x < map.fRangeWidth; ++x) pixels->StorePixel(kDistortionBackground, x, y);
    const auto image = std::make_shared<ImageModelRaster<32, 1>>(pixels, ColorSpace::MakeRGB(), Vector2(1, 1),
                                                                 DistanceUnits::Ellipsoidal(*map.fDatum, 1));
    image->Concat(map.fMatrix);
    // Placed after the matrix is applied, so fImageOrigin is not itself put through fMatrix.
    image->MoveTo(map.fImageOrigin);

    const auto context = DistortionMap::Prepare(map.fBaseProjection, map.fFullProjection, map.fUserPath, map.fMatrix, image,
                                                map.fRangeMap, map.fExtentMin, map.fExtentMax,
                                                map.fDistortionSpec->GetColourScheme());
    const DistortionMap::ExpressionList transfer = DistortionTransferFunctions(*map.fDistortionSpec, map.fScale);
    if (!context || transfer.empty()) return;

    const auto store = ImageTiling::FromTiledImage<32, 1>(context->Image());
    setImage.SetImage(layerIndex, ImageTiling::MakeForImage(4, store));
    // When this throws or is cancelled, the image set above has already been handed over, and
    // nothing here takes it back.
    context->Run(transfer);
}

}  // namespace Render
