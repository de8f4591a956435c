#pragma once
// What the drawers of the computed layer share: a scope that sets a full projection's
// user-boundary range test and puts the previous setting back however the scope ends, and the
// step that carries a plane curve into pixels (clipped to the map) and flattens it.

#include "imaging/flatten/FlattenedCurve.h"
#include "numerics/curves/ParametricCurve.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Spherical.h"

#include <memory>

class IFullProjection;
namespace IRangeMap {
class Class;
}

namespace Render {

// Sets the range test of `projection` to `enable` and restores the earlier setting on leaving.
class RangeTestScope {
public:
    RangeTestScope(IFullProjection& projection, bool enable);
    ~RangeTestScope();
    RangeTestScope(const RangeTestScope&) = delete;
    RangeTestScope& operator=(const RangeTestScope&) = delete;

private:
    IFullProjection& fProjection;
    bool fPrevious;
};

// The curve wrapped in a Scaler (plane * matrix, NaN off the map) and flattened; the pieces in
// pixel coordinates with their parameters, and the scaled curve through `scaled` when asked.
FlattenedCurve::Paths<ParameterVector> FlattenScaledWithParameters(std::shared_ptr<const IParametricCurve> curve,
                                                                   const GraphicsMatrix& matrix,
                                                                   std::shared_ptr<const IRangeMap::Class> rangeMap,
                                                                   std::shared_ptr<const IParametricCurve>* scaled = nullptr);
// The same pieces without their parameters.
FlattenedCurve::Paths<Vector2> FlattenScaled(std::shared_ptr<const IParametricCurve> curve, const GraphicsMatrix& matrix,
                                            std::shared_ptr<const IRangeMap::Class> rangeMap);

// The point with height 0, as the projections take globe points of figures.
inline Spherical AtHeightZero(Spherical point) {
    point.height = 0;
    return point;
}

// Whether a flattened result holds at least one piece.
template <class Point>
bool HasPieces(const FlattenedCurve::Paths<Point>& pieces) {
    return pieces && !pieces->empty();
}

}  // namespace Render
