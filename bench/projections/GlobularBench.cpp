// The globular and oval maps against PROJ: per-point forward and inverse through the full
// projection a map builds at the centre (0, 20 E), beside PROJ's proj_trans_generic on the same
// points, in one run. The points are a grid of 120 latitudes within 80 degrees of the equator by
// 120 longitudes within 89 degrees of the central meridian (179 for the oval); the inverses start
// from the forward images of the same points. Compare items_per_second of the Lumora and PROJ rows
// of a case. PROJ inverts none of these maps, so the inverses have no peer row.
//
//   Apian globular I      apian +R=1
//   Bacon globular        bacon +R=1
//   Nicolosi globular     nicol +R=1
//   Ortelius oval         ortel +R=1
//   Apian II, Fournier I, Ptolemy I and II: no peer

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include "PeerTiming.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kDegree = lum::kRadiansPerDegree;
constexpr double kCentreLongitude = 20;  // degrees
constexpr int kSteps = 120;

struct Case {
    const char* name;   // registered
    double reach;       // degrees of longitude from the central meridian
    double south, north;  // latitudes, degrees
    const char* proj;   // PROJ's definition without the centre, or none
};

const Case kCases[] = {
    {"Apian globular I", 89, -80, 80, "+proj=apian +R=1"},
    {"Bacon globular", 89, -80, 80, "+proj=bacon +R=1"},
    {"Nicolosi globular", 89, -80, 80, "+proj=nicol +R=1"},
    {"Ortelius oval", 179, -80, 80, "+proj=ortel +R=1"},
    {"Apian globular II", 89, -80, 80, nullptr},
    {"Fournier globular I", 89, -80, 80, nullptr},
    {"Ptolemy I", 89, -16, 62, nullptr},
    {"Ptolemy II", 89, -16, 62, nullptr},
};

std::vector<Spherical> Points(const Case& c) {
    std::vector<Spherical> points;
    for (int i = 0; i < kSteps; ++i) {
        const double phi = c.south + (c.north - c.south) * (i + 0.5) / kSteps;
        for (int j = 0; j < kSteps; ++j) {
            const double lambda = kCentreLongitude - c.reach + 2 * c.reach * (j + 0.5) / kSteps;
            points.emplace_back(phi * kDegree, std::remainder(lambda * kDegree, 2 * lum::kPi), 0);
        }
    }
    return points;
}

std::shared_ptr<IFullProjection> Made(const Case& c) {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    const auto entry = ProjectionManager::FindEntry(UTF8String(c.name));
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(c.name);
    spec.fDatum = sphere;
    spec.fParameters = entry->descriptor->GetAspectList()->At(entry->aspects.front())->GetDefaultValues()->Clone();
    spec.fCenter = ProjectionCenter(0, kCentreLongitude * kDegree, 0);
    spec.fInterruption = IInterruption::MakeNil();
    spec.BuildFullProjection();
    return spec.fFullProjection;
}

void LumoraForward(benchmark::State& state, const Case* c) { PeerTiming::Forward(state, *Made(*c), Points(*c)); }

void LumoraInverse(benchmark::State& state, const Case* c) { PeerTiming::Inverse(state, *Made(*c), Points(*c)); }

void ProjForward(benchmark::State& state, const Case* c) {
    const std::vector<Spherical> points = Points(*c);
    const auto full = Made(*c);
    const std::string definition = std::string(c->proj) + " +lon_0=" + std::to_string(kCentreLongitude);
    PeerTiming::Proj(state, definition.c_str(), points, PJ_FWD, [&](PJ* operation) { return PeerTiming::SameMap(operation, *full, points); });
}

[[maybe_unused]] const bool gRegistered = [] {
    for (const Case& c : kCases) {
        const std::string label = c.name;
        benchmark::RegisterBenchmark(("Globular/forward/" + label + "/Lumora").c_str(), LumoraForward, &c);
        if (c.proj)
            benchmark::RegisterBenchmark(("Globular/forward/" + label + "/PROJ").c_str(),
                                         ProjForward, &c);
        benchmark::RegisterBenchmark(("Globular/inverse/" + label + "/Lumora").c_str(), LumoraInverse, &c);
    }
    return true;
}();

}  // namespace
