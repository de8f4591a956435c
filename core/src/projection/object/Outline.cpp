/*
 * Chains curves into one path, finishes it and wraps it as a one-element readable list.
 */
#include "projection/object/Outline.h"

#include <vector>

namespace kit {

IProjection::Boundary OutlineOf(std::initializer_list<std::shared_ptr<IParametricCurve>> curves) {
    // Building a vector selects the other overload; passing `curves` on as it is would call this
    // one again without end.
    return OutlineOf(std::vector<std::shared_ptr<IParametricCurve>>(curves));
}

IProjection::Boundary OutlineOf(const std::vector<std::shared_ptr<IParametricCurve>>& curves) {
    const std::shared_ptr<IPlanePath::IWritable> path = IPlanePath::NewWritable();
    for (const std::shared_ptr<IParametricCurve>& curve : curves) path->AddCurve(curve);
    path->Finish();
    auto paths = std::make_shared<std::vector<std::shared_ptr<IPlanePath::IWritable>>>();
    paths->push_back(path);
    return IPlanePath::ToReadable(paths);
}

}  // namespace kit
