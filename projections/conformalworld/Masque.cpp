/*
 * Fetches from the registry the inner map that ends Forward and begins Inverse, and traces the
 * outline as two closed loops of meridians and parallels through the projection. The loops keep
 * just off the poles, where Forward's logarithm runs away, and off the prime meridian, where its
 * direction angle can jump.
 */
#include "projections/conformalworld/Masque.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "numerics/planepath/PlanePath.h"
#include "projectionbase/AngleFromDMS.h"

#include <vector>

namespace ConformalWorldFamily {

MasqueFormulas::MasqueFormulas(const kit::Inputs& in) {
    const auto factory = ProjectionManager::FindDescriptor(UTF8String(kAugust))->GetAspectList()->At(0);
    const ProjectionCenter origin(0, 0, 0);
    august = factory->Create(in.projection.GetDatum(), origin, origin, std::make_shared<ProjectionParameterArray>());
}

IProjection::Boundary MasqueFormulas::Outline(const ForwardTransformation& projection) const {
    using BoundingPlaneCurves::MakeMeridian;
    using BoundingPlaneCurves::MakeParallel;
    const double a = 1024 * 0x1p-52;
    // Here Forward's d is about 2 and f about pi/4, so the slit's ends fall on the equator of the
    // sphere before it is turned.
    const double L = AngleFromDMS(74, 35, 23);
    auto paths = std::make_shared<std::vector<std::shared_ptr<IPlanePath::IWritable>>>();
    // Curves are given end to start. The globe goes up its west side and the slit up its east
    // side, so the two loops wind opposite ways.
    auto add = [&paths](std::initializer_list<std::shared_ptr<IParametricCurve>> curves) {
        const std::shared_ptr<IPlanePath::IWritable> path = IPlanePath::NewWritable();
        for (const auto& curve : curves) path->AddCurve(curve);
        path->Finish();
        paths->push_back(path);
    };
    // The globe, inset by a.
    add({MakeMeridian(projection, -kPi + a, -kHalfPi + a, kHalfPi - a), MakeParallel(projection, kHalfPi - a, -kPi + a, kPi - a, 1),
         MakeMeridian(projection, kPi - a, kHalfPi - a, -kHalfPi + a), MakeParallel(projection, -kHalfPi + a, kPi - a, -kPi + a, 0)});
    // The slit along the prime meridian, 2a wide.
    add({MakeMeridian(projection, a, -L, L), MakeParallel(projection, L, a, -a, 0), MakeMeridian(projection, -a, L, -L),
         MakeParallel(projection, -L, -a, a, 1)});
    return IPlanePath::ToReadable(paths);
}

}  // namespace ConformalWorldFamily
