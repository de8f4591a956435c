// Ten million database points drawn as the vector layer draws them: 1,000 coastline-like segments
// of 10,000 points (a wandering walk of 0.02 degree steps, about 0.2 pixels on a world Mercator
// map of 10 pixels a degree), each projected, clipped to the map, thinned by Douglas-Peucker at one
// pixel and stroked into a display list, on one thread. The peer is PROJ's proj_trans_generic
// projecting the same points onto the same sphere, projection alone. Items are points; ours over
// PROJ's items_per_second is the ratio.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "boundaries/boundaryutils/UserPathSpec.h"
#include "document/threadrendered/RecordedArt.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "graphics/displaylist/DisplayList.h"
#include "map/layers/LayerCoordinates.h"
#include "map/settings/MapDescriptor.h"
#include "map/vector/VectorClipper.h"
#include "map/vector/VectorSegments.h"
#include "numerics/hash/Hash.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/math/Constants.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kSegments = 1000;
constexpr int kPointsPerSegment = 10000;

// A world Mercator map on the default sphere at 10 pixels a degree.
const MapPageItemChurnDescriptor::Class& Map() {
    static const MapPageItemChurnDescriptor::Class map = [] {
        const auto entry = ProjectionManager::FindEntry(UTF8String("Mercator"));
        const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
        MapPageItemChurnDescriptor::Class record;
        record.fProjectionName = UTF8String("Mercator");
        record.fParameters = factory->GetDefaultValues();
        record.fDatum = std::make_shared<const Datum>(Datum::DefaultSphere());
        record.fCenter = factory->GetDefaultCenter();
        record.fInterruption = IInterruption::MakeNil();
        record.fScale = 10;
        record.fUserPathSpec = std::make_shared<GlobalUserPathSpec>();
        record.fResolution = 1;
        record.Rebuild();
        return record;
    }();
    return map;
}

// The walks, packed as a database holds them.
const std::vector<std::vector<PackedSpherical>>& Segments() {
    static const std::vector<std::vector<PackedSpherical>> segments = [] {
        std::vector<std::vector<PackedSpherical>> out(kSegments);
        std::uint64_t state = 61;
        const auto unit = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<double>(state >> 11) * 0x1p-53;
        };
        const double step = 0.02 * lum::kRadiansPerDegree;
        for (auto& segment : out) {
            double lat = (unit() * 140 - 70) * lum::kRadiansPerDegree, lon = (unit() * 360 - 180) * lum::kRadiansPerDegree;
            double heading = unit() * lum::kTwoPi;
            segment.reserve(kPointsPerSegment);
            for (int i = 0; i < kPointsPerSegment; ++i) {
                segment.push_back(PackedSpherical::Pack(lat, lon));
                heading += (unit() - 0.5) * 0.6;
                lat = std::clamp(lat + step * std::cos(heading), -1.4, 1.4);
                lon += step * std::sin(heading) / std::cos(lat);
            }
        }
        return out;
    }();
    return segments;
}

void LumoraLayer(benchmark::State& state) {
    const auto& map = Map();
    const auto& segments = Segments();
    const Render::Clipper clipper(*map.fFullProjection, *map.fRangeMap, map.fMatrix, true);
    const GraphicsMatrix display = Render::DisplayMatrix(*map.fRangeMap, map.fResolution);
    std::uint64_t bytes = 0;
    std::shared_ptr<DisplayList> list;
    for (auto _ : state) {
        list = RecordedArt::Record([&](const std::shared_ptr<IGraphicsPort>& port) {
            for (const auto& segment : segments)
                Render::DrawPolylines(*port, Render::ProjectVectorSegment(segment, clipper, kDouglasPeucker, 1), display);
        });
        const DisplayList::ReadStream recorded(*list);
        bytes = recorded.get()->BytesAvailable();
        benchmark::DoNotOptimize(bytes);
    }
    // The recording's bytes hashed, untimed: a change meant to leave the drawing alone keeps both
    // figures.
    std::vector<std::uint8_t> content(bytes);
    const DisplayList::ReadStream recorded(*list);
    recorded.get()->ReadBytes(content.data(), content.size());
    state.counters["list_bytes"] = static_cast<double>(bytes);
    state.counters["list_hash"] = static_cast<double>(Hash::Lookup3(content.data(), content.size()));
    state.SetItemsProcessed(state.iterations() * kSegments * kPointsPerSegment);
}

void ProjProjection(benchmark::State& state) {
    std::vector<double> lon, lat;
    for (const auto& segment : Segments())
        for (const PackedSpherical p : segment) {
            const Spherical s = PackedSpherical::Unpack(p);
            lon.push_back(s.longitude);
            lat.push_back(s.latitude);
        }
    PJ_CONTEXT* context = proj_context_create();
    PJ* operation = proj_create(context, "+proj=merc +R=1");
    const std::size_t n = lon.size();
    std::vector<double> x(n), y(n);
    for (auto _ : state) {
        x = lon;
        y = lat;
        proj_trans_generic(operation, PJ_FWD, x.data(), sizeof(double), n, y.data(), sizeof(double), n, nullptr, 0, 0,
                           nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    proj_destroy(operation);
    proj_context_destroy(context);
}

// Our full projection alone over the same points, for the share of the layer's time that is
// projection.
void LumoraProjection(benchmark::State& state) {
    const auto& map = Map();
    const auto& segments = Segments();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& segment : segments)
            for (const PackedSpherical p : segment) sum += map.fFullProjection->Forward(PackedSpherical::Unpack(p)).x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSegments * kPointsPerSegment);
}

BENCHMARK(LumoraLayer)->Name("VectorLayer/10M points/Lumora")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LumoraProjection)->Name("VectorLayer/10M points/Lumora projection alone")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ProjProjection)->Name("VectorLayer/10M points/PROJ")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
