// Rasterising a world map: a generated drawing of coastline-like shapes (filled land outlined by
// its coast) and rivers and graticule lines, two million segments in all, recorded into a display
// list in degrees and rasterised into a 16384 x 8192 RGBA tiled image in memory, in chunks on 1
// and on 8 workers, each with the chunk buffers that many cores get. The peer: the same drawing
// made directly through the cairo port on one cairo image surface of the whole size (no list, no
// chunks, no copy into tiles). Compare the 1-worker time with the peer's, and the 8-worker time
// with the 1-worker time; on a busy machine compare the processor seconds of the process too.
// Both are timed in their steady state: the chunk buffers and the peer's pixels exist already, and
// so does the list's path index (timed on its own).

#include "graphics/cairo/CairoFonts.h"
#include "graphics/cairo/CairoGraphicsPort.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/displaylist/PathIndex.h"
#include "graphics/rasterize/DisplayListUtils.h"
#include "imaging/pixelmap/PixelMap.h"
#include "imaging/tiling/ImageTiling.h"
#include "platform/Process.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/thread_pool.h"

#include "bench/support/ProcessorSeconds.h"

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <sys/resource.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 16384, kHeight = 8192;
constexpr std::int64_t kSegments = 2'000'000;

// The drawing, in degrees (x east, y north), seeded: coastlines take 1.4 million segments in
// closed outlines of 2000 each, filled and then stroked; rivers and graticule lines the rest,
// stroked thin.
void WorldDrawing(IGraphicsPort& port) {
    std::mt19937 random(1569);
    std::uniform_real_distribution<double> unit(0, 1);
    port.set_defaults();
    constexpr int kCoastPoints = 2000;
    constexpr int kCoasts = 700;
    for (int coast = 0; coast < kCoasts; ++coast) {
        const double cx = -180 + 360 * unit(random), cy = -80 + 160 * unit(random);
        const double radius = 0.5 + 12 * std::pow(unit(random), 3);
        // A wobbly outline: a few harmonics with random phases and a little noise.
        double phase[4];
        for (double& p : phase) p = 2 * lum::kPi * unit(random);
        std::vector<std::pair<double, double>> outline(kCoastPoints);
        for (int i = 0; i < kCoastPoints; ++i) {
            const double t = 2 * lum::kPi * i / kCoastPoints;
            double r = 1;
            for (int h = 0; h < 4; ++h) r += 0.25 / (h + 1) * std::sin((2 * h + 3) * t + phase[h]);
            r *= radius * (1 + 0.02 * (unit(random) - 0.5));
            outline[i] = {cx + r * std::cos(t), cy + r * std::sin(t)};
        }
        const auto path = [&] {
            port.move_to(outline[0].first, outline[0].second);
            for (int i = 1; i < kCoastPoints; ++i) port.line_to(outline[i].first, outline[i].second);
            port.line_to(outline[0].first, outline[0].second);
        };
        port.set_source_rgba(0.85f, 0.8f, 0.65f, 1);
        path();
        port.fill();
        port.set_source_rgba(0.2f, 0.3f, 0.6f, 1);
        port.set_line_width(0.04f);
        path();
        port.stroke();
    }
    // Rivers: random walks of 500 segments.
    port.set_source_rgba(0.3f, 0.5f, 0.9f, 0.8f);
    port.set_line_width(0.02f);
    std::int64_t left = kSegments - std::int64_t{kCoasts} * kCoastPoints - 360 * 100 - 180 * 200;
    while (left > 0) {
        double x = -180 + 360 * unit(random), y = -80 + 160 * unit(random);
        port.move_to(x, y);
        for (int i = 0; i < 500; ++i, --left) {
            x += 0.1 * (unit(random) - 0.5);
            y += 0.1 * (unit(random) - 0.5);
            port.line_to(x, y);
        }
        port.stroke();
    }
    // The graticule: a meridian every degree, a parallel every degree, as polylines.
    port.set_source_rgba(0.5f, 0.5f, 0.5f, 0.5f);
    port.set_line_width(0.01f);
    for (int lon = -180; lon < 180; ++lon) {
        port.move_to(lon, -90);
        for (int i = 1; i <= 100; ++i) port.line_to(lon, -90 + 1.8 * i);
        port.stroke();
    }
    for (int lat = -90; lat < 90; ++lat) {
        port.move_to(-180, lat);
        for (int i = 1; i <= 200; ++i) port.line_to(-180 + 1.8 * i, lat);
        port.stroke();
    }
}

const std::shared_ptr<DisplayList>& WorldList() {
    static const std::shared_ptr<DisplayList> list = [] {
        auto recorded = std::make_shared<DisplayList>();
        {
            GraphicsPortRecorder recorder(recorded);
            WorldDrawing(recorder);
        }
        return recorded;
    }();
    return list;
}

void BM_RasterizeInChunks(benchmark::State& state) {
    const unsigned workers = static_cast<unsigned>(state.range(0));
    const auto& list = WorldList();
    thread_pool pool(workers);
    DisplayListUtils utils(DisplayListUtils::ShapeFor(workers, platform::PhysicalMemoryBytes()));
    auto image = ImageTiling::MakeForImage<32>(4, std::make_shared<PixelMap<32>>(kWidth, kHeight));
    const auto anchored = std::make_shared<AnchoredDisplayList>(list, Vector2(-180, 90), Vector2(180, -90));
    // Once before timing: the chunk buffers are allocated at their first use and kept, as the
    // peer's surface memory is touched before its timing starts.
    utils.RasterizeToTiledImage(anchored, image, true, &pool);
    const double start = BenchTiming::ProcessorSeconds(RUSAGE_SELF);
    for (auto _ : state) utils.RasterizeToTiledImage(anchored, image, true, &pool);
    state.counters["process CPU s"] = benchmark::Counter(BenchTiming::ProcessorSeconds(RUSAGE_SELF) - start, benchmark::Counter::kAvgIterations);
    state.counters["chunk MiB"] = static_cast<double>(utils.ChunkSize()) / 1048576;
    state.counters["buffers"] = utils.Pool().Total();
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(kWidth) * kHeight * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RasterizeInChunks)->Arg(1)->Arg(8)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What the first rasterisation of a recording adds: the index of its paths, which the chunks share
// to pass over the paths that miss them (made once per recording and kept with it).
void BM_PathIndexOfTheDrawing(benchmark::State& state) {
    const auto& list = WorldList();
    for (auto _ : state) {
        DisplayList::ReadStream read(*list);
        benchmark::DoNotOptimize(MakePathIndex(static_cast<DisplayListReadStream&>(*read.get())));
    }
}
BENCHMARK(BM_PathIndexOfTheDrawing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerOneCairoSurface(benchmark::State& state) {
    std::vector<unsigned char> pixels(std::size_t{kWidth} * kHeight * 4);
    const double start = BenchTiming::ProcessorSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, kWidth, kHeight,
                                                                       static_cast<int>(kWidth * 4));
        cairo_t* cr = cairo_create(surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_matrix_t m;
        cairo_matrix_init(&m, kWidth / 360.0, 0, 0, -(kHeight / 180.0), kWidth / 2.0, kHeight / 2.0);
        cairo_set_matrix(cr, &m);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, DisplayListUtils::kMiterLimit);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        SetTextOptions(cr);
        {
            CairoGraphicsPort port(cr, true);
            WorldDrawing(port);
        }
        cairo_surface_flush(surface);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["process CPU s"] = benchmark::Counter(BenchTiming::ProcessorSeconds(RUSAGE_SELF) - start, benchmark::Counter::kAvgIterations);
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(kWidth) * kHeight * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeerOneCairoSurface)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
