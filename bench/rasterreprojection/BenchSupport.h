#pragma once
// The world, destinations and runs of the raster reprojection benchmark.

#include "rasterreprojection/context/ReprojectionContext.h"

#include "bench/support/ProcessorSeconds.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "imaging/adapters/ReaderHolder.h"
#include "imaging/color/ColorSpace.h"
#include "numerics/units/DistanceUnitClasses.h"
#include "reprojection/rangemap/RangeMap.h"
#include "runtime/files/FileAccess.h"
#include "runtime/math/Constants.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace Bench {

constexpr double kRadius = 6371007.181;  // the GRS 1980 authalic sphere

inline std::uint32_t FromEnvironment(const char* name, std::uint32_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && std::atoi(text) > 0 ? static_cast<std::uint32_t>(std::atoi(text)) : fallback;
}

inline bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
inline bool HaveGdalwarp() { return Shell("command -v gdalwarp") && Shell("command -v gdal_translate"); }

// The source world, written once per run into a temporary folder: opaque RGB with texture.
class World {
public:
    static World& Get() {
        static World world;
        return world;
    }
    std::string folder, tiff, georeferenced;
    std::unique_ptr<RasterDatabaseReader> reader;
    std::uint32_t width;

    ~World() { std::filesystem::remove_all(folder); }

private:
    World() : width(FromEnvironment("LUM_BENCH_SOURCE_WIDTH", 21600)) {
        folder = (std::filesystem::temp_directory_path() / ("lumora-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        tiff = folder + "/world.tif";
        georeferenced = folder + "/world_geo.tif";
        const std::uint32_t height = width / 2;
        {
            LumRasterFormatIOAdapter io(File::Open(UTF8String(tiff), File::kCreate));
            LumRasterFormat::ReaderHolder<LumRasterFormat::ITIFFWriter> writer(LumRasterFormat::TIFFWriterFactory(&io));
            writer->SetFormat(LumRasterFormat::kRGBSpace, width, height, 8, 3, false);
            std::vector<std::uint8_t> row(std::size_t{width} * 3);
            for (std::uint32_t y = 0; y < height; ++y) {
                for (std::uint32_t x = 0; x < width; ++x) {
                    row[3 * x] = static_cast<std::uint8_t>(x * 7 + y);
                    row[3 * x + 1] = static_cast<std::uint8_t>(y * 5 + (x >> 3));
                    row[3 * x + 2] = static_cast<std::uint8_t>((x ^ y) * 3);
                }
                writer->WriteRow(row.data());
            }
        }
        if (HaveGdalwarp())
            Shell("gdal_translate -q -co TILED=YES -a_srs '+proj=longlat +R=6371007.181 +no_defs' -a_ullr -180 90 180 -90 " +
                  tiff + " " + georeferenced);
        reader = std::make_unique<RasterDatabaseReader>(UTF8String(tiff));
    }
};

struct Destination {
    const char* proj;
    std::shared_ptr<IFullProjection> projection;
    std::shared_ptr<IRangeMap::Class> map;
    std::uint32_t width, height;
    double xMax, yMax;  // in radii
};

inline std::shared_ptr<IFullProjection> Mercator() {
    const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    return FullProjection::Create(ProjectionManager::CreateByName(UTF8String("Mercator"), sphere, nullptr), sphere);
}

// "Mercator": the normal aspect to 2.4 radii north and south (about 79.6 degrees),
// LUM_BENCH_MERCATOR_WIDTH wide and 2.4 / pi of that high (16,384 x 12,516 by default);
// "transverse": the spherical Mercator turned transverse, a square LUM_BENCH_TM_WIDTH wide of 3
// radii either way; with LUM_BENCH_TM_ROWS, only a band of that many of the square's rows from
// row LUM_BENCH_TM_FIRST (a quarter of the way down, 1.5 radii north, by default), pixel for
// pixel the square's: the full size's work a pixel, counted in a run short enough for an
// instruction counter.
inline Destination MakeDestination(const std::string& target) {
    Destination d;
    d.projection = Mercator();
    if (target == "Mercator") {
        d.proj = "+proj=merc +R=6371007.181 +no_defs";
        d.width = FromEnvironment("LUM_BENCH_MERCATOR_WIDTH", 16384);
        d.xMax = lum::kPi;
        const double scale = d.width / (2 * d.xMax);
        d.yMax = std::floor(2.4 * scale) / scale;
    } else {
        d.proj = "+proj=tmerc +R=6371007.181 +no_defs";
        // Central meridian 0 becomes the central line.
        d.projection->SetPreTransform(std::make_shared<const CoordinateRotation>(CoordinateRotation::FromAngles(0, lum::kPi / 2, 0)));
        d.projection->SetInversePreTransform(
            std::make_shared<const CoordinateRotation>(CoordinateRotation::FromAngles(0, -lum::kPi / 2, 0)));
        d.width = FromEnvironment("LUM_BENCH_TM_WIDTH", 16384);
        d.xMax = d.yMax = 3;
    }
    const double scale = d.width / (2 * d.xMax);
    // The grid's top left corner lies at the matrix's translation.
    double top = d.yMax * scale, bottom = -d.yMax * scale;
    if (const std::uint32_t rows = FromEnvironment("LUM_BENCH_TM_ROWS", 0); rows != 0 && target != "Mercator") {
        top -= FromEnvironment("LUM_BENCH_TM_FIRST", d.width / 4);
        bottom = std::max(bottom, top - rows);
    }
    const GraphicsMatrix toMap(scale, 0, 0, scale, -d.xMax * scale, top);
    d.map = IRangeMap::RangeMap::MakeFreeRangeMap(d.projection, d.projection, nullptr, toMap, Vector2(-d.xMax * scale, top),
                                                  Vector2(d.xMax * scale, bottom));
    d.height = d.map->Height();
    return d;
}

// "16384 x 12516": the destination's width and height in pixels, for the row's label.
inline std::string SizeLabel(const Destination& d) { return std::to_string(d.width) + " x " + std::to_string(d.height); }

// Where one reprojection's wall time went, in seconds: making the destination image (its pixels
// zeroed), the factory (the source's in-memory copy allocated, zeroed and loaded), the parts
// (Run), and letting the image and the copy go; and the processor seconds of all the process's
// threads while the parts ran, which over the parts' seconds is how many processors they kept
// busy.
struct Phases {
    double destination = 0, source = 0, parts = 0, release = 0, partsProcessor = 0;

    Phases& operator+=(const Phases& p) {
        destination += p.destination;
        source += p.source;
        parts += p.parts;
        release += p.release;
        partsProcessor += p.partsProcessor;
        return *this;
    }
};

inline Phases Reproject(World& world, const Destination& d, Reprojection::Filtering mode) {
    using Clock = std::chrono::steady_clock;
    Phases phases;
    Clock::time_point start = Clock::now();
    // Seconds since `start`, which moves on to now.
    const auto lap = [&start] {
        const Clock::time_point now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - start).count();
        start = now;
        return seconds;
    };
    {
        const auto image = IImageModel::Create(d.map->Width(), d.map->Height(), ColorSpace::MakeRGB(), 8, {1, 1},
                                               DistanceUnits{std::make_shared<KilometerClass>(), 1});
        phases.destination = lap();
        const auto context = Reprojection::PartsFactory(
            {.reader = *world.reader,
             .destination = {.image = image, .rangeMap = d.map, .base = d.projection, .bounded = d.projection},
             .mode = mode});
        phases.source = lap();
        const double processor = BenchTiming::ProcessorSeconds(RUSAGE_SELF);
        context->Run();
        phases.partsProcessor = BenchTiming::ProcessorSeconds(RUSAGE_SELF) - processor;
        phases.parts = lap();
    }
    phases.release = lap();
    return phases;
}

// gdalwarp with `resampling`; `exact`: -et 0, the exact transform at every pixel as ours, else
// its default approximate transform, interpolated linearly between exact points to within an
// eighth of a pixel.
inline void RunGdalwarp(World& world, const Destination& d, const char* resampling, bool exact) {
    char box[256];
    std::snprintf(box, sizeof box, " -te %.17g %.17g %.17g %.17g -ts %u %u ", -d.xMax * kRadius, -d.yMax * kRadius,
                  d.xMax * kRadius, d.yMax * kRadius, d.width, d.height);
    const std::string out = world.folder + "/warped.tif";
    std::filesystem::remove(out);
    Shell(std::string("gdalwarp -q -multi -wo NUM_THREADS=ALL_CPUS ") + (exact ? "-et 0 " : "") + "-r " + resampling + " -t_srs '" +
          d.proj + "'" + box +
          world.georeferenced + " " + out);
}

}  // namespace Bench
