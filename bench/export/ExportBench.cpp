// Raster export of a large page: 20,000 x 10,000 points at one pixel a point, one map-like RGB layer
// (a bench-only page item holding a tiled image of the export's size, as a rendered map layer is),
// written as a TIFF with LZW, in a folder on the disk under test (LUM_BENCH_DIR, else the
// temporary folder). Peer in the same run:
//   ExportTIFFLZW against GdalTranslateLZW: `gdal_translate -co COMPRESS=LZW` writing the same
//     pixels from an uncompressed TIFF into the same folder; the export should take at most 1.25
//     times gdal_translate's time.
// The export streams through the tile engine: its counter peakMiB is the process's peak resident
// memory during the export (reset before it through /proc/self/clear_refs), which should stay
// under 1 GiB. Bytes per second count the RGB output's uncompressed bytes.

#include "../tiles/MapLikePixels.h"

#include "controller/export/RasterExport.h"
#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/LayerSink.h"
#include "document/pageitems/LumPageItem.h"
#include "document/undo/ModelTransactionManager.h"
#include "tiles/image/SwappedTiledImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "LumRasterFormat/LumRasterFormat.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/files/FileAccess.h"

#include "framework/tests/support/document/InertPageItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 20000;
constexpr std::uint32_t kHeight = 10000;
constexpr std::uint32_t kBand = 64;  // rows made and stored at a time

std::string Folder() {
    const char* chosen = std::getenv("LUM_BENCH_DIR");
    return chosen ? chosen : std::filesystem::temp_directory_path().string();
}
std::string PathOf(const std::string& name) { return Folder() + "/lum-bench-" + std::to_string(::getpid()) + "-" + name; }

// A page item handing over one layer: its bounds and a tiled image.
class LayerItem final : public InertPageItem {
public:
    static constexpr const char* kTypeName = "BenchLayerItem";
    std::shared_ptr<ITiledImage> image;

    Rect2 Bounds() override { return {0, 0, double(kWidth), double(kHeight)}; }
    void RenderImage(LayerSink& sink) override { sink.AddLayer(Bounds(), image, nullptr); }
    void Write(PersistOStream&) override {}
    void Read(PersistIStream&) override {}
};

// The page, its layer filled band by band, and the same pixels as an uncompressed TIFF for the peer.
struct Page {
    Page() {
        model = LumDocumentUtils::NewDocument(Vector2(100, 100));
        auto item = ModelObjectFactory::Construct<LayerItem>(model, LayerItem::kTypeName);
        static const TiledImageFactory factory = MakeTemporaryTiledImageFactory();
        item->image = factory(1, 4, kWidth, kHeight);
        {
            ModelTransaction transaction(model);
            dynamic_cast<ILumDocument&>(*model->GetRoot()).SetSize(Vector2(kWidth, kHeight));
            item->SetOwner(LumDocumentUtils::GetTopGroup(model));
            transaction.Commit();
        }
        auto adapter = std::make_shared<LumRasterFormatIOAdapter>(File::Open(UTF8String(uncompressed), File::kCreate));
        LumRasterFormat::ITIFFWriter* tiff = LumRasterFormat::TIFFWriterFactory(adapter.get());
        tiff->SetFormat(LumRasterFormat::kRGBSpace, kWidth, kHeight, 8, 3, false);
        std::vector<std::uint8_t> rgba(std::size_t(kWidth) * 4 * kBand), rgb(std::size_t(kWidth) * 3);
        for (std::uint32_t top = 0; top < kHeight; top += kBand) {
            const std::uint32_t rows = std::min(kBand, kHeight - top);
            for (std::uint32_t i = 0; i < rows; ++i) {
                MapLikePixels::Row(top + i, kWidth, 4, &rgba[std::size_t(i) * kWidth * 4]);
                MapLikePixels::Row(top + i, kWidth, 3, rgb.data());
                tiff->WriteRow(rgb.data());
            }
            TiledImageUtils::CopyTile(item->image, 0, top, kWidth, rows, rgba.data(), std::int32_t(kWidth * 4));
        }
        LumRasterFormat::DisposeReaderWriter(tiff);
    }
    ~Page() {
        std::error_code ignored;
        std::filesystem::remove(uncompressed, ignored);
    }

    std::shared_ptr<Model> model;
    const std::string uncompressed = PathOf("uncompressed.tif");
};

Page& ThePage() {
    static Page page;
    return page;
}

std::int64_t RawBytes() { return std::int64_t(kWidth) * kHeight * 3; }

// The peak resident set since the last reset, in MiB; the reset itself.
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void ExportTIFFLZW(benchmark::State& state) {
    Page& page = ThePage();
    const std::string out = PathOf("export.tif");
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        auto adapter = std::make_shared<LumRasterFormatIOAdapter>(File::Open(UTF8String(out), File::kCreate));
        LumRasterFormat::ITIFFWriter* tiff = LumRasterFormat::TIFFWriterFactory(adapter.get());
        tiff->SetCompression(1);
        ExportDocument::RasterExportSettings settings;
        settings.model = page.model;
        settings.writer = tiff;
        settings.resolution = 1;
        settings.bitsPerChannel = 8;
        settings.channels = 3;
        settings.alpha = false;
        try {
            ExportDocument::ExportAsRaster(settings);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
        LumRasterFormat::DisposeReaderWriter(tiff);
        adapter.reset();
        peak = std::max(peak, PeakMiB());
    }
    state.counters["peakMiB"] = peak;
    state.SetBytesProcessed(state.iterations() * RawBytes());
    std::filesystem::remove(out);
}

void GdalTranslateLZW(benchmark::State& state) {
    Page& page = ThePage();
    const std::string out = PathOf("gdal.tif");
    if (std::system("command -v gdal_translate > /dev/null") != 0) {
        state.SkipWithError("gdal_translate is not installed");
        return;
    }
    const std::string command = "gdal_translate -q -co COMPRESS=LZW '" + page.uncompressed + "' '" + out + "'";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
    std::filesystem::remove(out);
}

BENCHMARK(ExportTIFFLZW)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(GdalTranslateLZW)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
