// The vector layer against PROJ, per source vertex: PROJ on one thread, the layer by wall time
// (it projects its segments on the worker pool) and by processor time on a pool of one worker.
//
// A real coastline: Natural Earth's 1:50m land outlines (about 60,000 vertices, written as a
// shapefile by fetch-coastline.sh beside this file) drawn as a map's render draws its vector
// layer (read, clean, project, clip, subdivide, thin by Douglas-Peucker at one pixel, stroke into
// a display list) on Mollweide, Robinson and Mercator maps of 10 pixels a degree; about a third of
// its steps span more than a pixel there and are subdivided. The file is the one named by
// LUM_BENCH_COASTLINE, else coastline-50m.shp in this benchmark's build folder; without it these
// rows are skipped with a message. The peer is PROJ's proj_trans_generic projecting the same
// vertices onto the same sphere, projection alone; "projection alone" rows time our full
// projection over them.
//
// A synthetic walk: ten million database points drawn as above, 1,000 coastline-like segments of
// 10,000 points (a wandering walk of 0.02 degree steps, about 0.2 pixels on a world Mercator map
// of 10 pixels a degree, so nothing is subdivided) projected, clipped, thinned and stroked.
//
// Items are source vertices; ours over PROJ's items_per_second is the ratio. Each drawing row
// reports its display list's size and hash: a change meant to leave the drawing alone keeps both.
// The coastline's drawing rows also report cpu_ms, every thread's processor time per drawing, with
// sys_ms, the kernel's share of it, and page_faults, the fresh pages touched per drawing.
// Its "Lumora one thread" rows run the drawing row again in a child of this program on a pool of
// one worker (NUMBER_OF_PROCESSORS=1 fixes the process-wide pool when it is made) and print its
// processor time per source vertex (cpu_ns_per_vertex) beside PROJ's on this thread over the same
// vertices (proj_cpu_ns_per_vertex), and PROJ's over ours (proj_over_ours: 1 or more where the
// whole layer costs no more per vertex than PROJ's projection alone), with the kernel's share of
// ours (sys_ns_per_vertex) and its fresh pages per drawing (page_faults).

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "boundaries/boundaryutils/UserPathSpec.h"
#include "document/threadrendered/RecordedArt.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "framework/tests/support/map/MapTestSupport.h"
#include "graphics/displaylist/AnchoredDisplayList.h"
#include "graphics/displaylist/DisplayList.h"
#include "map/layers/LayerCoordinates.h"
#include "map/settings/MapDescriptor.h"
#include "map/vector/VectorClipper.h"
#include "map/vector/VectorLayer.h"
#include "map/vector/VectorSegments.h"
#include "mapdata/reader/VectorDatabaseReader.h"
#include "numerics/hash/Hash.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/math/Constants.h"

#include "../projections/PeerTiming.h"
#include "bench/support/ProcessorSeconds.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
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

// The recording's size and a hash of its bytes, as counters, untimed.
void ReportList(benchmark::State& state, DisplayList& list) {
    const DisplayList::ReadStream recorded(list);
    const std::uint64_t bytes = recorded.get()->BytesAvailable();
    std::vector<std::uint8_t> content(bytes);
    recorded.get()->ReadBytes(content.data(), content.size());
    state.counters["list_bytes"] = static_cast<double>(bytes);
    state.counters["list_hash"] = static_cast<double>(Hash::Lookup3(content.data(), content.size()));
}

void LumoraLayer(benchmark::State& state) {
    const auto& map = Map();
    const auto& segments = Segments();
    const Render::Clipper clipper(*map.fFullProjection, *map.fRangeMap, map.fMatrix, true);
    const GraphicsMatrix display = Render::DisplayMatrix(*map.fRangeMap, map.fResolution);
    std::shared_ptr<DisplayList> list;
    for (auto _ : state) {
        list = RecordedArt::Record([&](const std::shared_ptr<IGraphicsPort>& port) {
            for (const auto& segment : segments)
                Render::DrawPolylines(*port, Render::ProjectVectorSegment(segment, clipper, kDouglasPeucker, 1), display);
        });
        benchmark::DoNotOptimize(list.get());
    }
    ReportList(state, *list);
    state.SetItemsProcessed(state.iterations() * kSegments * kPointsPerSegment);
}

void ProjProjection(benchmark::State& state) {
    std::vector<Spherical> points;
    for (const auto& segment : Segments())
        for (const PackedSpherical p : segment) points.push_back(PackedSpherical::Unpack(p));
    PeerTiming::Proj(state, "+proj=merc +R=1", points, PJ_FWD,
                     [&](PJ* operation) { return PeerTiming::SameMap(operation, *Map().fFullProjection, points); });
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

// ---- the real coastline ----

const char* CoastlinePath() {
    static const std::string path = [] {
        const char* chosen = std::getenv("LUM_BENCH_COASTLINE");
        return std::string(chosen != nullptr ? chosen : LUM_BENCH_COASTLINE_DEFAULT);
    }();
    return path.c_str();
}

// The coastline's vertices as the layer reads them (one list of every part's points, in file
// order), empty when the file is missing; the message is printed once.
const std::vector<Spherical>& CoastlineVertices() {
    static const std::vector<Spherical> vertices = [] {
        std::vector<Spherical> out;
        if (!std::filesystem::exists(CoastlinePath())) {
            std::printf("The coastline rows are skipped: %s is missing (bench/vector/fetch-coastline.sh writes it; "
                        "LUM_BENCH_COASTLINE names another).\n",
                        CoastlinePath());
            return out;
        }
        VectorDatabaseReader reader{UTF8String(CoastlinePath())};
        NextSegment* source = reader.GetSegmentSource(UTF8String("Coverage/Coast"));
        std::vector<DBSegment> points;
        int count = 0;
        Path coverage;
        while (source != nullptr && source->Next(points, count, coverage) != NextSegment::kEndOfData) {
            for (const DBSegment& p : points) out.push_back(PackedSpherical::Unpack(p.fPoint));
            points.clear();
        }
        return out;
    }();
    return vertices;
}

struct CoastlineMap {
    const char* label;
    const char* name;  // registered
    const char* proj;
    double match;  // how near PROJ's images come to ours (Robinson's tables interpolate otherwise)
};

constexpr CoastlineMap kCoastlineMaps[] = {
    {"Mollweide", "Mollweide", "+proj=moll +R=1", 1e-9},
    {"Robinson", "Robinson", "+proj=robin +R=1", 2e-3},
    {"Mercator", "Mercator", "+proj=merc +R=1", 1e-9},
};

// The map of a case at 10 pixels a degree on the default sphere, the coastline its one database;
// built once (its range map takes seconds), so that repetitions time the layer alone.
const MapPageItemChurnDescriptor::Class& CoastlineDescriptor(const CoastlineMap& c) {
    static std::map<const CoastlineMap*, MapPageItemChurnDescriptor::Class> built;
    const auto found = built.find(&c);
    if (found != built.end()) return found->second;
    MapPageItemChurnDescriptor::Class map = MapTest::Built(c.name, 10, 1);
    DatabaseAttr::Class record;
    record.fLink = Link(UTF8String(std::filesystem::absolute(CoastlinePath()).string()));
    record.fActive = true;
    record.fKind = DatabaseAttr::kVectorDatabase;
    record.fCoverageMode = DatabaseAttr::kAssignedCoverage;
    record.fCoverage = UTF8String("Coverage/Coast");
    map.fDatabases = {record};
    return built.emplace(&c, std::move(map)).first->second;
}

bool CoastlineMissing(benchmark::State& state) {
    if (!CoastlineVertices().empty()) return false;
    state.SkipWithError("the coastline shapefile is missing: run bench/vector/fetch-coastline.sh");
    return true;
}

// The whole layer as the map's render draws it.
void CoastlineLayer(benchmark::State& state, const CoastlineMap* c) {
    if (CoastlineMissing(state)) return;
    const MapPageItemChurnDescriptor::Class& map = CoastlineDescriptor(*c);
    std::shared_ptr<AnchoredDisplayList> layer;
    const double start = BenchTiming::ProcessorSeconds(RUSAGE_SELF);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        VectorLayer::Warnings warnings;
        layer = VectorLayer::DrawVectorLayer(warnings, map);
        benchmark::DoNotOptimize(layer.get());
    }
    // Every thread's processor time, the pool's included: the work the layer costs, which a loaded
    // machine stretches less than the wall time.
    state.counters["cpu_ms"] =
        benchmark::Counter(1e3 * (BenchTiming::ProcessorSeconds(RUSAGE_SELF) - start), benchmark::Counter::kAvgIterations);
    // The kernel's share of it and the fresh pages touched per drawing: memory given back to the
    // system between drawings and taken again costs a page fault a page.
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    state.counters["sys_ms"] =
        benchmark::Counter(1e3 * (seconds(after.ru_stime) - seconds(before.ru_stime)), benchmark::Counter::kAvgIterations);
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(after.ru_minflt - before.ru_minflt), benchmark::Counter::kAvgIterations);
    ReportList(state, *layer->GetDisplayList());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * CoastlineVertices().size()));
}

void CoastlineProjection(benchmark::State& state, const CoastlineMap* c) {
    if (CoastlineMissing(state)) return;
    PeerTiming::Forward(state, *CoastlineDescriptor(*c).fFullProjection, CoastlineVertices());
}

// PROJ must draw the same map, else the rows would compare different work.
void CoastlineProj(benchmark::State& state, const CoastlineMap* c) {
    if (CoastlineMissing(state)) return;
    const IFullProjection& ours = *CoastlineDescriptor(*c).fFullProjection;
    PeerTiming::Proj(state, c->proj, CoastlineVertices(), PJ_FWD,
                     [&](PJ* operation) { return PeerTiming::SameMap(operation, ours, CoastlineVertices(), c->match); });
}

// PROJ's processor time on this thread per vertex of the coastline, projecting copies of them
// with proj_trans_generic for at least half a second; NaN where PROJ's operation is missing or
// draws another map.
double ProjProcessorNanosecondsPerVertex(const CoastlineMap& c) {
    const std::vector<Spherical>& points = CoastlineVertices();
    std::vector<double> lon, lat;
    for (const Spherical& p : points) {
        lon.push_back(p.longitude);
        lat.push_back(p.latitude);
    }
    PJ_CONTEXT* context = proj_context_create();
    PJ* operation = proj_create(context, c.proj);
    double result = std::nan("");
    if (operation && PeerTiming::SameMap(operation, *CoastlineDescriptor(c).fFullProjection, points, c.match)) {
        const std::size_t n = lon.size();
        std::vector<double> x(n), y(n);
        std::int64_t rounds = 0;
        const double start = BenchTiming::ProcessorSeconds(RUSAGE_THREAD);
        double spent = 0;
        do {
            x = lon;
            y = lat;
            proj_trans_generic(operation, PJ_FWD, x.data(), sizeof(double), n, y.data(), sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
            benchmark::DoNotOptimize(x.data());
            benchmark::DoNotOptimize(y.data());
            ++rounds;
            spent = BenchTiming::ProcessorSeconds(RUSAGE_THREAD) - start;
        } while (spent < 0.5);
        result = 1e9 * spent / (static_cast<double>(rounds) * static_cast<double>(n));
    }
    if (operation) proj_destroy(operation);
    proj_context_destroy(context);
    return result;
}

// The drawing row of a case run again by a child of this program on a pool of one worker: its
// processor time per drawing (the row's time) and per source vertex, beside PROJ's per vertex.
void CoastlineLayerOneThread(benchmark::State& state, const CoastlineMap* c) {
    if (std::getenv("LUM_BENCH_VECTOR_CHILD") != nullptr) {
        state.SkipWithError("a child runs only the row it was started for");
        return;
    }
    if (CoastlineMissing(state)) return;
    const std::string out =
        (std::filesystem::temp_directory_path() / ("lumora-vector-one-" + std::to_string(::getpid()) + ".json")).string();
    const std::string command = "LUM_BENCH_VECTOR_CHILD=1 NUMBER_OF_PROCESSORS=1 /proc/" + std::to_string(::getpid()) +
                                "/exe '--benchmark_filter=^VectorLayer/coastline 50m/" + c->label +
                                "/Lumora/' --benchmark_format=json --benchmark_out=" + out + " >/dev/null 2>&1";
    double cpuMilliseconds = 0, sysMilliseconds = 0, pageFaults = 0;
    for (auto _ : state) {
        std::filesystem::remove(out);
        const int status = std::system(command.c_str());
        std::ifstream json(out);
        const std::string text{std::istreambuf_iterator<char>(json), std::istreambuf_iterator<char>()};
        const std::size_t at = text.find("\"cpu_ms\": ");
        if (status != 0 || at == std::string::npos) {
            state.SkipWithError("the one-worker run gave no processor time");
            break;
        }
        cpuMilliseconds = std::atof(text.c_str() + at + 10);
        // The kernel's share and the fresh pages, as the child's row counted them.
        const auto counter = [&text](const std::string& name) {
            const std::size_t found = text.find("\"" + name + "\": ");
            return found == std::string::npos ? std::nan("") : std::atof(text.c_str() + found + name.size() + 4);
        };
        sysMilliseconds = counter("sys_ms");
        pageFaults = counter("page_faults");
        state.SetIterationTime(cpuMilliseconds / 1e3);
    }
    std::filesystem::remove(out);
    const double ours = 1e6 * cpuMilliseconds / static_cast<double>(CoastlineVertices().size());
    const double proj = ProjProcessorNanosecondsPerVertex(*c);
    state.counters["cpu_ns_per_vertex"] = ours;
    state.counters["proj_cpu_ns_per_vertex"] = proj;
    state.counters["proj_over_ours"] = proj / ours;
    state.counters["sys_ns_per_vertex"] = 1e6 * sysMilliseconds / static_cast<double>(CoastlineVertices().size());
    state.counters["page_faults"] = pageFaults;
}

const bool kCoastlineRows = [] {
    for (const CoastlineMap& c : kCoastlineMaps) {
        const std::string stem = std::string("VectorLayer/coastline 50m/") + c.label + "/";
        // Wall time: the layer projects its segments on the worker pool, beyond this thread's clock.
        benchmark::RegisterBenchmark((stem + "Lumora").c_str(), CoastlineLayer, &c)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
        benchmark::RegisterBenchmark((stem + "Lumora projection alone").c_str(), CoastlineProjection, &c)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
        benchmark::RegisterBenchmark((stem + "PROJ").c_str(), CoastlineProj, &c)->Unit(benchmark::kMillisecond)->MinTime(1);
        benchmark::RegisterBenchmark((stem + "Lumora one thread").c_str(), CoastlineLayerOneThread, &c)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    return true;
}();

// ---- the synthetic walk ----

BENCHMARK(LumoraLayer)->Name("VectorLayer/10M points/Lumora")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LumoraProjection)->Name("VectorLayer/10M points/Lumora projection alone")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ProjProjection)->Name("VectorLayer/10M points/PROJ")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
