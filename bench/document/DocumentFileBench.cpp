// Saving and opening a large document: 100,000 coloured polygons and 200 MB of embedded map-like
// pictures (eight 2560 x 2560 RGBA images in a bench-only page item), in a folder on the disk
// under test (LUM_BENCH_DIR, else the temporary folder). Peers in the same run:
//   SaveUncompressed against DdWrite: the document saved with compression off (written, flushed
//     to the device and renamed over the old file) against `dd bs=1M conv=fsync` writing as many
//     bytes into the same folder; the save should reach at least half of dd's speed.
//   SaveZlib/8 against PigzToFile: compression on 8 workers (zlib, as pigz deflates) against
//     `pigz -p 8 -6` over the uncompressed document's bytes into a file of the same folder, then
//     `sync` of that file; the save should reach at least 0.8 of pigz's throughput.
//   SaveLZJB/8, the default fast method, and Open{Uncompressed,LZJB,Zlib}/8 have no peer.
// Bytes per second count the uncompressed document's bytes throughout.

#include "../tiles/MapLikePixels.h"

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/LumPageItem.h"
#include "document/undo/ModelTransactionManager.h"

#include "runtime/persist/PreferenceStore.h"
#include "runtime/threads/Cores.h"

#include "framework/tests/support/document/InertPageItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kItems = 100000;
constexpr std::uint32_t kImageSide = 2560;
constexpr int kImages = 8;  // 8 x 2560 x 2560 x 4 bytes = 200 MiB

// A page item holding one picture, stored (as the page items' rendered pictures are) only when the
// stream asks for embedded images: then a uint64 byte count and the bytes raw.
class PictureItem : public InertPageItem {
public:
    static constexpr const char* kTypeName = "BenchPictureItem";
    std::vector<std::uint8_t> pixels;

    void Write(PersistOStream& stream) override {
        stream.WriteVersion(kPersistVersion);
        const bool embed = stream.GetAttribute("embedImages") == "true";
        stream.WriteUInt64(embed ? pixels.size() : 0);
        if (embed) stream.WriteBytes(pixels.data(), pixels.size());
    }
    void Read(PersistIStream& stream) override {
        stream.ReadVersion();
        std::uint64_t size = 0;
        stream.ReadUInt64(size);
        pixels.resize(size);
        stream.ReadBytes(pixels.data(), size);
    }
    Rect2 Bounds() override { return {0, 0, 100, 100}; }
};

const ModelObjectRegistration<PictureItem> kRegistration(PictureItem::kTypeName);

std::string Folder() {
    const char* chosen = std::getenv("LUM_BENCH_DIR");
    return chosen ? chosen : std::filesystem::temp_directory_path().string();
}

std::string PathOf(const std::string& name) { return Folder() + "/lum-bench-" + std::to_string(::getpid()) + "-" + name; }

const std::shared_ptr<Model>& TheDocument() {
    static const std::shared_ptr<Model> model = [] {
        // Eight workers for every compressed stream of the run.
        ::setenv("NUMBER_OF_PROCESSORS", "8", 1);
        ForgetNumberOfCores();
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        auto document = LumDocumentUtils::NewDocument({720, 720});
        ModelTransaction build(document);
        const auto top = LumDocumentUtils::GetTopGroup(document);
        for (int i = 0; i < kItems; ++i) {
            auto poly = std::dynamic_pointer_cast<ColoredPoly>(document->CreateObject(ColoredPoly::kTypeName));
            poly->SetOwner(top);
            poly->SetColor(static_cast<std::uint32_t>(i) * 2654435761u);
            for (int k = 0; k < 4; ++k) poly->AddPoint({i % 1000 + k * 1.5, i / 1000 + k * 0.5});
        }
        for (int image = 0; image < kImages; ++image) {
            auto item = std::dynamic_pointer_cast<PictureItem>(document->CreateObject(PictureItem::kTypeName));
            item->SetOwner(top);
            item->pixels.resize(std::size_t{kImageSide} * kImageSide * 4);
            for (std::uint32_t y = 0; y < kImageSide; ++y)
                MapLikePixels::Row(y + image * kImageSide, kImageSide, 4, item->pixels.data() + std::size_t{y} * kImageSide * 4);
        }
        build.Commit();
        document->GetTransactionManager().ClearUndoRedoHistory();
        LumDocumentUtils::RecordOperation(document, UTF8String("New"), std::nullopt);
        return document;
    }();
    return model;
}

void Choose(bool compressed, bool fast) {
    PreferenceStore::SetBool(UTF8String("saveCompressed2"), compressed);
    PreferenceStore::SetBool(UTF8String("saveCompressedFast"), fast);
}

// The document saved uncompressed once: its bytes are what every figure counts.
const std::string& Uncompressed() {
    static const std::string path = [] {
        const std::string file = PathOf("uncompressed.lum3");
        // The document first: making it installs the preference store that Choose sets.
        const auto& model = TheDocument();
        Choose(false, true);
        if (!LumDocumentUtils::SaveDocument(model, UTF8String(file))) std::abort();
        return file;
    }();
    return path;
}

std::int64_t RawBytes() { return static_cast<std::int64_t>(std::filesystem::file_size(Uncompressed())); }

void Save(benchmark::State& state, bool compressed, bool fast) {
    const auto& model = TheDocument();
    const std::int64_t raw = RawBytes();
    const std::string path = PathOf(compressed ? (fast ? "lzjb.lum3" : "zlib.lum3") : "saved.lum3");
    Choose(compressed, fast);
    for (auto _ : state)
        if (!LumDocumentUtils::SaveDocument(model, UTF8String(path))) state.SkipWithError("the save failed");
    state.SetBytesProcessed(state.iterations() * raw);
    state.counters["stored_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void Open(benchmark::State& state, bool compressed, bool fast) {
    const std::string path = PathOf(compressed ? (fast ? "open-lzjb.lum3" : "open-zlib.lum3") : "open.lum3");
    Choose(compressed, fast);
    if (!LumDocumentUtils::SaveDocument(TheDocument(), UTF8String(path))) state.SkipWithError("the save failed");
    // Opened once untimed: a large save goes past the file cache, and these rows measure the
    // reader, not the disk.
    benchmark::DoNotOptimize(LumDocumentUtils::OpenDocument(UTF8String(path)).get());
    for (auto _ : state) {
        auto model = LumDocumentUtils::OpenDocument(UTF8String(path));
        if (!model) state.SkipWithError("the open failed");
        benchmark::DoNotOptimize(model.get());
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
    std::filesystem::remove(path);
}

void Command(benchmark::State& state, const char* tool, const std::string& command) {
    if (std::system((std::string("command -v ") + tool + " > /dev/null").c_str()) != 0) {
        state.SkipWithError((std::string(tool) + " is not installed").c_str());
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
}

void SaveUncompressed(benchmark::State& state) { Save(state, false, true); }
void SaveLZJB(benchmark::State& state) { Save(state, true, true); }
void SaveZlib(benchmark::State& state) { Save(state, true, false); }
void OpenUncompressed(benchmark::State& state) { Open(state, false, true); }
void OpenLZJB(benchmark::State& state) { Open(state, true, true); }
void OpenZlib(benchmark::State& state) { Open(state, true, false); }

void DdWrite(benchmark::State& state) {
    const std::string out = PathOf("dd.bin");
    const std::int64_t megabytes = (RawBytes() + (1 << 20) - 1) >> 20;
    Command(state, "dd",
            "dd if=/dev/zero of=" + out + " bs=1M count=" + std::to_string(megabytes) + " conv=fsync status=none");
    std::filesystem::remove(out);
}

void PigzToFile(benchmark::State& state) {
    const std::string out = PathOf("pigz.gz");
    Command(state, "pigz", "pigz -p 8 -6 -c " + Uncompressed() + " > " + out + " && sync " + out);
    std::filesystem::remove(out);
}

BENCHMARK(SaveUncompressed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(DdWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(SaveZlib)->Name("SaveZlib/8")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PigzToFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(SaveLZJB)->Name("SaveLZJB/8")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OpenUncompressed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OpenLZJB)->Name("OpenLZJB/8")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OpenZlib)->Name("OpenZlib/8")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Removes what the run left in the folder.
struct CleanUp {
    ~CleanUp() {
        std::error_code ignored;
        for (const char* name : {"uncompressed.lum3", "saved.lum3", "lzjb.lum3", "zlib.lum3"})
            std::filesystem::remove(PathOf(name), ignored);
    }
} gCleanUp;

}  // namespace

BENCHMARK_MAIN();
