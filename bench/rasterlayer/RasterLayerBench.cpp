// A world map's raster layer at draft quality (nearest pixel) from Debian's earth image
// (/usr/share/xplanet/images/earth.jpg, 2048 x 1024 plate carree): a plate carree world of
// LUM_BENCH_LAYER_WIDTH (8192 by default) by half that, and a Lambert equal-area cylindric world
// of the same width (1 / pi as high). Ours on the process-wide pool (NUMBER_OF_PROCESSORS
// workers, 8 by default) and, for the scaling, the same rows run again by a child of this
// program on one worker; beside them gdalwarp -multi -wo NUM_THREADS=ALL_CPUS -r near of the same
// image (georeferenced once, outside the timing) into the same box and grid when it is installed.
// Ours includes reading and decoding the image; gdalwarp includes writing its TIFF.
// Reported: seconds per layer (real time), processor seconds (cpu_s, this process's threads and
// gdalwarp's processes), megapixels a second, and the grid's size as each row's label.

#include "map/layers/LayerCoordinates.h"
#include "map/raster/RasterDatabaseLayer.h"
#include "map/settings/MapDescriptor.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "imaging/tiling/TiledImage.h"
#include "runtime/files/Folders.h"
#include "runtime/math/Constants.h"

#include "bench/support/ProcessorSeconds.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const char* const kEarthImage = "/usr/share/xplanet/images/earth.jpg";

[[maybe_unused]] const int gLayerWorkers = setenv("NUMBER_OF_PROCESSORS", "8", 0);

std::uint32_t LayerWidth() {
    const char* text = std::getenv("LUM_BENCH_LAYER_WIDTH");
    return text != nullptr && std::atoi(text) > 0 ? static_cast<std::uint32_t>(std::atoi(text)) : 8192;
}

bool RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
bool HaveGdal() { return RunQuietly("command -v gdalwarp") && RunQuietly("command -v gdal_translate"); }

// A world map of `projection` on the default sphere, `width` pixels wide, drafted from the earth.
struct WorldMap {
    MapPageItemChurnDescriptor::Class record;
    std::string proj;  // the same map for gdalwarp
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // the grid's outer edges, metres

    WorldMap(const char* projection, const char* projDefinition, double pixelsPerDegree) {
        const auto entry = ProjectionManager::FindEntry(UTF8String(projection));
        const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
        record.fProjectionName = UTF8String(projection);
        record.fParameters = factory->GetDefaultValues();
        record.fDatum = std::make_shared<const Datum>(Datum::DefaultSphere());
        record.fCenter = factory->GetDefaultCenter();
        record.fInterruption = factory->GetDefaultInterruption() ? factory->GetDefaultInterruption() : IInterruption::MakeNil();
        record.fScale = pixelsPerDegree;
        record.fUserPathSpec = std::make_shared<GlobalUserPathSpec>();
        record.fKind = MapPageItemChurnDescriptor::kRasterDatabases;
        record.fResolution = 1;
        record.fRenderQuality = 0;
        record.Rebuild();
        DatabaseAttr::Class earth;
        earth.fLink.SetPath(UTF8String(kEarthImage));
        earth.fKind = DatabaseAttr::kRasterImage;
        earth.fActive = true;
        record.fDatabases = {earth};
        const double metres = record.GetSemiMajorAxisMeters();
        char definition[256];
        std::snprintf(definition, sizeof definition, "%s +R=%.17g +no_defs", projDefinition, metres);
        proj = definition;
        const GraphicsMatrix toPlane = !record.fMatrix;
        const Vector2 a = Vector2(-0.5, -0.5) * toPlane, b = Vector2(record.fRangeWidth - 0.5, record.fRangeHeight - 0.5) * toPlane;
        xMin = std::min(a.x, b.x) * metres;
        xMax = std::max(a.x, b.x) * metres;
        yMin = std::min(a.y, b.y) * metres;
        yMax = std::max(a.y, b.y) * metres;
    }
    std::string Label() const { return std::to_string(record.fRangeWidth) + " x " + std::to_string(record.fRangeHeight); }
    double Megapixels() const { return static_cast<double>(record.fRangeWidth) * record.fRangeHeight / 1e6; }
};

WorldMap MakeWorld(const std::string& target) {
    const double width = LayerWidth();
    if (target == "plate carree") return WorldMap("plate carr\u00e9e", "+proj=eqc", width / 360);
    return WorldMap("Lambert equal-area cylindric", "+proj=cea", width / 360);
}

struct Discard final : Render::SetRasterImageFunctor {
    void SetImage(unsigned, std::shared_ptr<ITiledImage>) override {}
};

// The georeferenced copy gdalwarp reads, made once per run.
const std::string& Georeferenced(double radius) {
    static const std::string path = [radius] {
        const std::string folder = (std::filesystem::temp_directory_path() / ("lumora-layer-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        const std::string out = folder + "/earth_geo.tif";
        char command[1024];
        std::snprintf(command, sizeof command,
                      "gdal_translate -q -of GTiff -co TILED=YES -a_srs '+proj=longlat +R=%.17g +no_defs' -a_ullr -180 90 180 -90 %s %s",
                      radius, kEarthImage, out.c_str());
        RunQuietly(command);
        return out;
    }();
    return path;
}

void Ours(benchmark::State& state, const char* target) {
    if (!File::Exist(UTF8String(kEarthImage))) {
        state.SkipWithError("the earth image is not installed (xplanet-images)");
        return;
    }
    const WorldMap world = MakeWorld(target);
    state.SetLabel(world.Label());
    Discard discard;
    const double start = BenchTiming::ProcessorSecondsWithChildren();
    for (auto _ : state) Render::RenderRasterDatabases(0, world.record, discard);
    state.counters["cpu_s"] = benchmark::Counter(BenchTiming::ProcessorSecondsWithChildren() - start, benchmark::Counter::kAvgIterations);
    state.counters["Mpixel/s"] = benchmark::Counter(world.Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

void Gdalwarp(benchmark::State& state, const char* target) {
    const WorldMap world = MakeWorld(target);
    state.SetLabel(world.Label());
    if (!File::Exist(UTF8String(kEarthImage)) || !HaveGdal()) {
        state.SkipWithError("gdalwarp or the earth image is not installed");
        return;
    }
    const std::string& source = Georeferenced(world.record.GetSemiMajorAxisMeters());
    const std::string out = std::filesystem::path(source).parent_path().string() + "/warped.tif";
    char box[256];
    std::snprintf(box, sizeof box, " -te %.17g %.17g %.17g %.17g -ts %u %u ", world.xMin, world.yMin, world.xMax, world.yMax,
                  world.record.fRangeWidth, world.record.fRangeHeight);
    const std::string command = "gdalwarp -q -overwrite -multi -wo NUM_THREADS=ALL_CPUS -r near -t_srs '" + world.proj + "'" + box +
                                source + " " + out;
    const double start = BenchTiming::ProcessorSecondsWithChildren();
    for (auto _ : state) RunQuietly(command);
    state.counters["cpu_s"] = benchmark::Counter(BenchTiming::ProcessorSecondsWithChildren() - start, benchmark::Counter::kAvgIterations);
    state.counters["Mpixel/s"] = benchmark::Counter(world.Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

// The same row of ours run by this program again on a pool of one worker (NUMBER_OF_PROCESSORS=1
// fixes the process-wide pool when it is made): its seconds per layer, read from the child's JSON.
void OursOneWorker(benchmark::State& state, const char* row) {
    if (std::getenv("LUM_BENCH_LAYER_CHILD") != nullptr) {
        state.SkipWithError("a child runs only the row it was started for");
        return;
    }
    const std::string out = (std::filesystem::temp_directory_path() / ("lumora-layer-one-" + std::to_string(::getpid()) + ".json")).string();
    const std::string command = "LUM_BENCH_LAYER_CHILD=1 NUMBER_OF_PROCESSORS=1 /proc/" + std::to_string(::getpid()) +
                                "/exe --benchmark_filter='^Ours/" + row + "/' --benchmark_format=json --benchmark_out=" + out;
    for (auto _ : state) {
        std::filesystem::remove(out);
        RunQuietly(command);
        std::ifstream json(out);
        const std::string text{std::istreambuf_iterator<char>(json), std::istreambuf_iterator<char>()};
        const std::size_t at = text.find("\"real_time\": ");
        if (at == std::string::npos) {
            state.SkipWithError("the one-worker run gave no time");
            break;
        }
        state.SetIterationTime(std::atof(text.c_str() + at + 13));
    }
    std::filesystem::remove(out);
}

BENCHMARK_CAPTURE(Ours, PlateCarreeWorld, "plate carree")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(Gdalwarp, PlateCarreeWorld, "plate carree")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(OursOneWorker, PlateCarreeWorld, "PlateCarreeWorld")->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(Ours, EqualAreaCylindricWorld, "equal-area")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(Gdalwarp, EqualAreaCylindricWorld, "equal-area")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(OursOneWorker, EqualAreaCylindricWorld, "EqualAreaCylindricWorld")->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
