#include "numerics/curves/TransformedCurve.h"

#include "numerics/curves/LineCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TransformedCurve, MapsEveryPointThroughTheMatrix) {
    // The device default of raster images: y flipped, half a pixel up and left.
    GraphicsMatrix matrix(1, 0, 0, -1, -0.5, -0.5);
    const TransformedCurve curve(LineCurve::Create({0, 0}, {1, 0}), &matrix);
    EXPECT_EQ(curve.Evaluate(0), Vector2(-0.5, -0.5));
    EXPECT_EQ(curve.Evaluate(1), Vector2(0.5, -0.5));

    // The matrix is read at each evaluation, not copied.
    matrix = GraphicsMatrix(0, 2, -3, 0, 10, 20);  // (x, y) -> (10 - 3y, 20 + 2x)
    const TransformedCurve diagonal(LineCurve::Create({0, 0}, {4, 2}), &matrix);
    EXPECT_EQ(diagonal.Evaluate(0.5), Vector2(10 - 3 * 1, 20 + 2 * 2));
    EXPECT_EQ(curve.Evaluate(1), Vector2(10, 22));
}

TEST(TransformedCurve, UndefinedPointsStayUndefined) {
    const GraphicsMatrix identity;
    const TransformedCurve curve(LineCurve::Create({0, 0}, {std::nan(""), 1}), &identity);
    // NaN times the matrix's zeros is NaN too: both coordinates are undefined.
    EXPECT_TRUE(std::isnan(curve.Evaluate(0.5).x));
    EXPECT_TRUE(std::isnan(curve.Evaluate(0.5).y));
}

}  // namespace
