#pragma once
// The maps and points the projection benchmarks share: the full projection a map of a registered
// name builds, and the grid of points each case times.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include <memory>
#include <utility>
#include <vector>

namespace BenchMaps {

// The full projection a map of `name` builds, centre (0, 0), on the default sphere or on WGS 84,
// with the default parameters of the aspect that datum picks (an ellipsoid takes the second aspect
// where there is one), uninterrupted unless `interruption` is given.
inline std::shared_ptr<IFullProjection> DefaultMap(const char* name, bool ellipsoid = false,
                                                   std::shared_ptr<IInterruption::Base> interruption = nullptr) {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    static const auto wgs84 = std::make_shared<const Datum>(Datum::WGS84());
    const auto entry = ProjectionManager::FindEntry(UTF8String(name));
    const auto list = entry->descriptor->GetAspectList();
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(name);
    spec.fDatum = ellipsoid ? wgs84 : sphere;
    spec.fParameters = list->At(ellipsoid && list->Count() > 1 ? 1 : entry->aspects.front())->GetDefaultValues()->Clone();
    spec.fCenter = ProjectionCenter(0, 0, 0);
    spec.fInterruption = interruption ? std::move(interruption) : IInterruption::MakeNil();
    spec.BuildFullProjection();
    return spec.fFullProjection;
}

// 64 latitudes by 128 longitudes over the map: latitudes -80 to 85, longitudes -179 to 179.
inline std::vector<Spherical> GridPoints() {
    std::vector<Spherical> points;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 128; ++j)
            points.emplace_back((-80 + 165.0 * i / 63) * lum::kRadiansPerDegree, (-179 + 358.0 * j / 127) * lum::kRadiansPerDegree, 0);
    return points;
}

}  // namespace BenchMaps
