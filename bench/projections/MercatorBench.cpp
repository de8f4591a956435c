// The Mercator family per point, forward and inverse, through full projections made by name as
// the program makes them; beside each, PROJ's implementation of the same projection on the same
// points (proj_trans_generic over the whole grid). Points: a row-ordered grid over each map.
//
//   spherical Mercator            merc +R=1                    latitudes within 85°
//   ellipsoidal Mercator          merc +a=1 +rf=298.257223563  latitudes within 85°
//   transverse Mercator           tmerc +a=1 +rf=…             within 40° of the central meridian
//   transverse Mercator, exact    tmerc +a=1 +rf=…             20° S to 20° N, 75° to 88° E: the
//                                                              exact method's region, forward and
//                                                              inverse
//   UTM 31U                       utm +zone=31 +ellps=WGS84    the zone's area
//
// Each benchmark reports items (points) per second; ours over PROJ's is the ratio.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "earth/DatumRecords.h"
#include "evaluation/full/FullProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/SimpleParameterValues.h"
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
constexpr int kRows = 64;
constexpr int kColumns = 128;

struct Case {
    const char* label;
    const char* name;  // registered
    bool sphere;
    const char* zone;  // UTM's designator, or null
    const char* proj;
    double south, north, west, east;  // degrees
};

const Case kCases[] = {
    {"spherical Mercator", "Mercator", true, nullptr, "+proj=merc +R=1", -85, 85, -180, 180},
    {"ellipsoidal Mercator", "ellipsoidal Mercator", false, nullptr, "+proj=merc +a=1 +rf=298.257223563", -85, 85, -180, 180},
    {"transverse Mercator", "Gauss-Krüger", false, nullptr, "+proj=tmerc +a=1 +rf=298.257223563", -85, 85, -40, 40},
    {"transverse Mercator, exact region", "Gauss-Krüger", false, nullptr, "+proj=tmerc +a=1 +rf=298.257223563", -20, 20, 75, 88},
    {"UTM 31U", "UTM", false, "31U", "+proj=utm +zone=31 +ellps=WGS84", 47.5, 56.5, -0.5, 6.5},
};

// The grid, row by row, cell centres, in radians.
std::vector<Spherical> Grid(const Case& c) {
    std::vector<Spherical> points;
    for (int i = 0; i < kRows; ++i) {
        const double lat = c.south + (c.north - c.south) * (i + 0.5) / kRows;
        for (int j = 0; j < kColumns; ++j)
            points.emplace_back(lat * kDegree, (c.west + (c.east - c.west) * (j + 0.5) / kColumns) * kDegree, 0.0);
    }
    return points;
}

std::shared_ptr<IFullProjection> Made(const Case& c) {
    const std::shared_ptr<const Datum> datum =
        c.sphere ? std::make_shared<const Datum>(Datum::FromEllipsoid(
                       Ellipsoid::FromAxes(UTF8String(), DistanceUnits::Meters(1), DistanceUnits::Meters(1), -1)))
                 : std::make_shared<const Datum>(Datum::WGS84());
    const auto entry = ProjectionManager::FindEntry(UTF8String(c.name));
    const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    auto parameters = factory->GetDefaultValues()->Clone();
    if (c.zone) {
        const auto& text = static_cast<const StringParameterValue&>(*parameters->Value(0));
        parameters->Value(0) = std::make_shared<StringParameterValue>(text.GetLabel(), UTF8String(c.zone), text.GetFilter());
    }
    const ProjectionCenter center = factory->GetDefaultCenter();
    std::shared_ptr<const IProjection> projection = factory->Create(datum, center, center, std::move(parameters));
    return FullProjection::Create(std::move(projection), datum);
}

void LumoraForward(benchmark::State& state, const Case* c) { PeerTiming::Forward(state, *Made(*c), Grid(*c)); }

void LumoraInverse(benchmark::State& state, const Case* c) { PeerTiming::Inverse(state, *Made(*c), Grid(*c)); }

// PROJ's own definition of each case: no point check, since its units (UTM's metres) differ from
// the unit sphere's.
void ProjRun(benchmark::State& state, const Case* c, PJ_DIRECTION direction) {
    PeerTiming::Proj(state, c->proj, Grid(*c), direction, [](PJ*) { return true; });
}

[[maybe_unused]] const bool gRegistered = [] {
    for (const Case& c : kCases) {
        const std::string label = c.label;
        benchmark::RegisterBenchmark(("Mercator/forward/" + label + "/Lumora").c_str(), LumoraForward, &c);
        benchmark::RegisterBenchmark(("Mercator/forward/" + label + "/PROJ").c_str(),
                                     [](benchmark::State& s, const Case* k) { ProjRun(s, k, PJ_FWD); }, &c);
        benchmark::RegisterBenchmark(("Mercator/inverse/" + label + "/Lumora").c_str(), LumoraInverse, &c);
        benchmark::RegisterBenchmark(("Mercator/inverse/" + label + "/PROJ").c_str(),
                                     [](benchmark::State& s, const Case* k) { ProjRun(s, k, PJ_INV); }, &c);
    }
    return true;
}();

}  // namespace
