// Saving a document of 100 maps (no embedded images) with the file handler's safe save (.tmp
// written and flushed, .old moved aside, the new file moved in) and opening it again by content,
// the process held to one core. The goal is under one second for each.
//
// The map page item is not built yet: a bench-only page item of type "MapPageItem" stores a whole
// map settings record as the map does and rebuilds it when read.

#include "controller/documents/DocumentFileHandler.h"

#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/LumPageItem.h"
#include "document/undo/ModelTransactionManager.h"

#include "framework/tests/support/document/InertPageItem.h"

#include "framework/tests/support/map/MapTestSupport.h"

#include "evaluation/interruption/IInterruption.h"
#include "map/settings/MapDescriptor.h"
#include "numerics/graticule/Graticule.h"
#include "runtime/persist/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sched.h>
#include <unistd.h>

namespace {

class BenchMap : public InertPageItem {
public:
    MapPageItemChurnDescriptor::Class settings;

    void Write(PersistOStream& stream) override { settings.Write(stream); }
    void Read(PersistIStream& stream) override { settings.Read(stream); }
    Rect2 Bounds() override { return {0, 0, 100, 100}; }
};

const ModelObjectRegistration<BenchMap> kBenchMapRegistration("MapPageItem");

// A world map of `projection` about the given central longitude, with a 15-degree graticule, in
// draft quality and without interruption.
MapPageItemChurnDescriptor::Class MapRecord(const char* projection, double centreLongitude) {
    MapPageItemChurnDescriptor::Class record = MapTest::Record(projection, 1.26872);
    record.fCenter = ProjectionCenter(0, centreLongitude, 0);
    record.fInterruption = IInterruption::MakeNil();
    record.fGraticule = Graticule::Create(15, 15);
    record.fRenderQuality = 0;
    record.Rebuild();
    return record;
}

std::shared_ptr<Model> HundredMaps() {
    const auto model = LumDocumentUtils::NewDocument(Vector2(1275, 1275));
    ModelTransaction transaction(model);
    const auto top = LumDocumentUtils::GetTopGroup(model);
    const char* const projections[] = {"Mercator", "plate carrée", "Lambert azimuthal equal-area", "Canters EU"};
    for (int i = 0; i < 100; ++i) {
        const auto map = ModelObjectFactory::Construct<BenchMap>(model, "MapPageItem");
        map->settings = MapRecord(projections[i % 4], 0.01 * i);
        map->SetOwner(top);
    }
    transaction.Commit();
    return model;
}

void OnOneCore() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
}

std::filesystem::path BenchFolder() {
    const char* custom = std::getenv("LUM_BENCH_DIR");
    auto folder = std::filesystem::path(custom ? custom : std::filesystem::temp_directory_path().string()) /
                  ("lumora-documents-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

void SaveHundredMaps(benchmark::State& state) {
    OnOneCore();
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    const auto folder = BenchFolder();
    const UTF8String path((folder / "maps.lum3").string());
    auto handler = std::make_shared<DocumentFileHandler>(HundredMaps(), DocumentFileHandler::kDocument, path);
    for (auto _ : state) handler->Save();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path.s));
    std::filesystem::remove_all(folder);
}
BENCHMARK(SaveHundredMaps)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpenHundredMaps(benchmark::State& state) {
    OnOneCore();
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    const auto folder = BenchFolder();
    const UTF8String path((folder / "maps.lum3").string());
    std::make_shared<DocumentFileHandler>(HundredMaps(), DocumentFileHandler::kDocument, path)->Save();
    for (auto _ : state) {
        const auto handler = DocumentFileHandler::LoadFile(path);
        if (!handler || LumDocumentUtils::GetTopGroup(handler->GetModel())->ChildCount() != 100)
            state.SkipWithError("the document did not open whole");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(OpenHundredMaps)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
