#pragma once
// A curve seen through an affine matrix: the source curve's point at t, mapped through the
// matrix (x a + y c + tx, x b + y d + ty). Raster drawing wraps each path segment in one with
// the image's user-to-device matrix so that the flattening works in pixels.
//
// The matrix is referred to, not copied: it is read at every evaluation, so the curve follows
// later changes of it and must not outlive it. The source curve is shared.

#include "numerics/curves/ParametricCurve.h"
#include "numerics/geometry/GraphicsMatrix.h"

#include <memory>
#include <utility>

class TransformedCurve final : public IParametricCurve {
public:
    // `matrix` must not be null and must outlive the curve.
    TransformedCurve(std::shared_ptr<const IParametricCurve> source, const GraphicsMatrix* matrix) noexcept
        : fSource(std::move(source)), fMatrix(matrix) {}

    // NaN points stay NaN; the source's exceptions pass through.
    Vector2 Evaluate(UnitInterval t) const override { return GraphicsMatrix::Transform(fSource->Evaluate(t), *fMatrix); }

private:
    std::shared_ptr<const IParametricCurve> fSource;
    const GraphicsMatrix* fMatrix;
};
