/*
 * Holds the range-test scope and the flattening steps used by the drawers of the computed layer.
 * Both flattening functions wrap the plane curve in a Scaler and sample it at once, so a
 * range-test scope has to be open around the call to affect the result.
 */
#include "map/computed/ComputedSupport.h"

#include "evaluation/full/IFullProjection.h"
#include "map/layers/LayerCoordinates.h"
#include "reprojection/rangemap/IRangeMap.h"

namespace Render {

// Relies on SetRangeTest returning the setting it replaces. Scopes on one projection must nest,
// since each puts back what it found.
RangeTestScope::RangeTestScope(IFullProjection& projection, bool enable)
    : fProjection(projection), fPrevious(projection.SetRangeTest(enable)) {}

RangeTestScope::~RangeTestScope() { fProjection.SetRangeTest(fPrevious); }

FlattenedCurve::Paths<ParameterVector> FlattenScaledWithParameters(std::shared_ptr<const IParametricCurve> curve,
                                                                   const GraphicsMatrix& matrix,
                                                                   std::shared_ptr<const IRangeMap::Class> rangeMap,
                                                                   std::shared_ptr<const IParametricCurve>* scaled) {
    // Allocated as shared, unlike in FlattenScaled, because the caller may keep the scaler through
    // the output pointer.
    auto scaler = std::make_shared<const Scaler>(std::move(curve), matrix, std::move(rangeMap));
    FlattenedCurve flattened;
    flattened.Flatten(*scaler);
    if (scaled) *scaled = scaler;
    return flattened.ToParameterPaths();
}

FlattenedCurve::Paths<Vector2> FlattenScaled(std::shared_ptr<const IParametricCurve> curve, const GraphicsMatrix& matrix,
                                            std::shared_ptr<const IRangeMap::Class> rangeMap) {
    const Scaler scaler(std::move(curve), matrix, std::move(rangeMap));
    FlattenedCurve flattened;
    flattened.Flatten(scaler);
    return flattened.ToPointPaths();
}

}  // namespace Render
