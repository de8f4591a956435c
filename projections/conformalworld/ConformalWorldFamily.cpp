/*
 * Builds the closed outline of a straight-sided map: one line segment for each corner, joined in a
 * single path that is finished before being converted to the readable boundary.
 */
#include "projections/conformalworld/ConformalWorldFamily.h"

#include "numerics/curves/LineCurve.h"
#include "numerics/planepath/PlanePath.h"

#include <vector>

namespace ConformalWorldFamily {

IProjection::Boundary Polygon(std::initializer_list<Vector2> corners) {
    const std::shared_ptr<IPlanePath::ITestable> path = IPlanePath::NewTestable();
    const std::vector<Vector2> points(corners);
    // The remainder closes the figure: with four corners, i = 3 joins corner 3 to corner 0.
    for (std::size_t i = 0; i < points.size(); ++i) path->AddCurve(LineCurve::Create(points[i], points[(i + 1) % points.size()]));
    path->Finish();
    auto paths = std::make_shared<std::vector<std::shared_ptr<IPlanePath::ITestable>>>();
    paths->push_back(path);
    return IPlanePath::ToReadable(paths);
}

}  // namespace ConformalWorldFamily
