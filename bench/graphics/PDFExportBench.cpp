// Vector publishing at map scale: a drawing of two million path segments (polylines of 100
// segments, each stroked) written as a PDF page through the PDF port, against the peer, cairo's
// own PDF surface drawing the same paths through the cairo port. Both write to a file and finish
// it inside the timing. Counters: segments per second, the file's bytes per segment and its size
// over the peer's.

#include "framework/tests/graphics/pdf/PdfExportDriver.h"

#include "graphics/cairo/CairoGraphicsPort.h"

#include <benchmark/benchmark.h>

#include <cairo-pdf.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr std::int64_t kSegments = 2'000'000;
constexpr std::int64_t kSegmentsPerPath = 100;
constexpr double kPage = 1000;  // points

void Draw(IGraphicsPort& port) {
    port.set_defaults();
    port.set_line_width(0.5f);
    for (std::int64_t path = 0; path < kSegments / kSegmentsPerPath; ++path) {
        double x = static_cast<double>(path % 200) * 5, y = static_cast<double>(path / 200) * 10;
        port.move_to(x, y);
        for (std::int64_t i = 0; i < kSegmentsPerPath; ++i) {
            x += 0.125;
            y += (i & 1) ? 0.5 : -0.375;
            port.line_to(x, y);
        }
        port.stroke();
    }
}

std::string FilePath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

double WritePdf(const std::string& path) {
    const auto t0 = std::chrono::steady_clock::now();
    {
        PdfExportDriver exporter(path, kPage, kPage);
        auto port = exporter.NewPort(false);
        Draw(*port);
        port.reset();
        exporter.Finish();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double WriteCairoPdf(const std::string& path) {
    const auto t0 = std::chrono::steady_clock::now();
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPage, kPage);
    cairo_pdf_surface_restrict_to_version(surface, CAIRO_PDF_VERSION_1_4);
    cairo_t* context = cairo_create(surface);
    cairo_set_line_join(context, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(context, 1.2);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_BUTT);
    {
        CairoGraphicsPort port(context, false);
        Draw(port);
    }
    cairo_destroy(context);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The two writers alternately, so that both meet the same state of the machine.
void BM_PdfPortAgainstCairoPdfSurface(benchmark::State& state) {
    const std::string ours = FilePath("lumbench-port.pdf"), peer = FilePath("lumbench-cairo.pdf");
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        const double a = WritePdf(ours);
        const double b = WriteCairoPdf(peer);
        oursSeconds += a;
        peerSeconds += b;
        state.SetIterationTime(a);
    }
    const double n = double(state.iterations());
    const double oursBytes = double(std::filesystem::file_size(ours));
    const double peerBytes = double(std::filesystem::file_size(peer));
    state.counters["segments/s"] = double(kSegments) * n / oursSeconds;
    state.counters["peer_segments/s"] = double(kSegments) * n / peerSeconds;
    state.counters["speed/peer"] = peerSeconds / oursSeconds;
    state.counters["bytes/segment"] = oursBytes / double(kSegments);
    state.counters["peer_bytes/segment"] = peerBytes / double(kSegments);
    state.counters["size/peer"] = oursBytes / peerBytes;
    std::filesystem::remove(ours);
    std::filesystem::remove(peer);
}
BENCHMARK(BM_PdfPortAgainstCairoPdfSurface)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
