// Shapefile reading in points per second: our vector database reader (the segment source as the
// vector layer drives it, a fresh vector per segment, and with one vector reused) beside GDAL's
// OGR reading the same polyline shapefile of 10 million points, features and their points, the
// attribute field ignored. The file is made on the first run; both read it from the page cache.

#include "mapdata/reader/VectorDatabaseReader.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each pass of either benchmark opens the shapefile, walks it to the end and closes it again, so
// the cost of opening counts in the rate. Points are totalled over all passes, and a checksum of
// end points goes to DoNotOptimize so that the compiler can't drop the reading. Both sides get
// their path from Shapefile(), which makes the file if need be.
const std::string kBase = LUM_BENCH_SHAPEFILE;

const std::string& Shapefile() {
    // The static runs the lambda once per process. Only the .shp is looked for, so after a change
    // to the script the old file must be deleted to be made anew.
    static const std::string path = [] {
        const std::string shp = kBase + ".shp";
        if (!std::filesystem::exists(shp)) {
            std::printf("writing %s\n", shp.c_str());
            if (std::system((std::string(LUM_BENCH_SHAPEFILE_SCRIPT) + " '" + kBase + "'").c_str()) != 0) std::abort();
        }
        return shp;
    }();
    return path;
}

void Ours(benchmark::State& state, bool freshVectors) {
    std::uint64_t points = 0, checksum = 0;
    for (auto _ : state) {
        VectorDatabaseReader reader(UTF8String(Shapefile().c_str()));
        NextSegment* source = reader.GetSegmentSource("Coverage/Unspecified");
        std::vector<DBSegment> segment;
        int count = 0;
        for (;;) {
            // Assigning a new vector gives up the old one's capacity, so storing the next segment
            // has to allocate again; without it the capacity carries over.
            if (freshVectors) segment = std::vector<DBSegment>();
            Path coverage;
            // The end is tested before counting, so whatever the last call leaves in the vector
            // isn't added.
            if (source->Next(segment, count, coverage) == NextSegment::kEndOfData) break;
            points += segment.size();
            if (!segment.empty()) checksum += segment.back().fPoint.Word();
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}

void OGR(benchmark::State& state) {
    GDALAllRegister();
    std::uint64_t points = 0;
    double checksum = 0;
    std::vector<double> x, y;
    for (auto _ : state) {
        GDALDatasetH dataset = GDALOpenEx(Shapefile().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
        if (!dataset) std::abort();
        OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
        const char* ignored[] = {"ID", nullptr};
        OGR_L_SetIgnoredFields(layer, ignored);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
            const int parts = OGR_G_GetGeometryCount(geometry);
            // A multi-part geometry holds its lines as children, while a simple line reports 0
            // children and carries the points itself: 3 parts give three passes, 0 parts one pass
            // over the geometry.
            for (int p = 0; p < (parts > 0 ? parts : 1); ++p) {
                OGRGeometryH line = parts > 0 ? OGR_G_GetGeometryRef(geometry, p) : geometry;
                const int n = OGR_G_GetPointCount(line);
                x.resize(static_cast<std::size_t>(n));
                y.resize(static_cast<std::size_t>(n));
                OGR_G_GetPoints(line, x.data(), sizeof(double), y.data(), sizeof(double), nullptr, 0);
                points += static_cast<std::uint64_t>(n);
                if (n > 0) checksum += x.back() + y.back();
            }
            // The geometry and its lines belong to the feature, so it's destroyed only after their
            // points are copied out.
            OGR_F_Destroy(feature);
        }
        GDALClose(dataset);
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(Ours, fresh vector per segment, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(Ours, one vector reused, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OGR)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
