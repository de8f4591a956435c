// Frames per second of an animation export: six frames blended from a plate carree world map of
// 2048 x 1026 pixels to a Mollweide map of the same scale, both over the earth image, drawn and
// finalized as the progress dialog drives the export (a tick every millisecond instead of every
// 20). Each worker count runs in a child process of this program (the worker pool is sized once
// per process, from NUMBER_OF_PROCESSORS), which reports the seconds of the whole export; the
// benchmark shows frames per second of both and their ratio.
//
// bench_animation --child FOLDER is the child's form. On standard error it also gives the
// monotonic clock's seconds when the export started, when it turned to finalizing and when it
// ended, which stage-profile.sh reads to split a profile of the child into the two passes.

#include "controller/animation/AnimationExport.h"
#include "controller/documents/DocumentController.h"
#include "framework/tests/controller/animation/EarthMaps.h"

#include "document/file/LumDocumentUtils.h"
#include "document/threadrendered/ThreadRenderedMessageWindow.h"
#include "document/threadrendered/ThreadRenderedObject.h"

#include "platform/Process.h"
#include "platform/Threads.h"
#include "runtime/files/Folders.h"
#include "runtime/threads/thread_pool.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr std::uint32_t kFrames = 6;
// The map scale (pixels per degree of the generating globe) that makes the plate carree 2048
// pixels wide (360 degrees and a 2-pixel margin on each side).
constexpr double kWorldScale = 2044.0 / 360.0;

double Now() { return double(platform::PerformanceCounter()) / double(platform::PerformanceFrequency()); }

void Publish() {
    ThreadRenderedMessageWindow& window = ThreadRenderedMessageWindows::Get();
    window.Pump();
    window.Tick();
    ThreadRenderedObjectManager::Instance().PublishPendingChanges();
}

// The export as the dialog drives it, noting when the drawing pass gives way to finalizing.
class PassTimedProgress final : public IAnimationProgress {
public:
    explicit PassTimedProgress(AnimationExportController& exporter) : fExporter(exporter) {}
    std::shared_ptr<Model> GetDocument() override { return fExporter.GetDocument(); }
    bool TimerCallback() override {
        const bool more = fExporter.TimerCallback();
        if (finalizing == 0 && fExporter.GetState() >= AnimationExportController::kFinalizing) finalizing = Now();
        return more;
    }
    void Cancel() override { fExporter.Cancel(); }
    bool Failed() const override { return fExporter.Failed(); }
    UTF8String GetErrorMessage() const override { return fExporter.GetErrorMessage(); }
    bool ProgressChanged() const override { return fExporter.ProgressChanged(); }
    void GetProgressTexts(UTF8String& status, UTF8String& recovered, UTF8String& elapsed, UTF8String& remaining) override {
        fExporter.GetProgressTexts(status, recovered, elapsed, remaining);
    }
    double finalizing = 0;  // monotonic seconds of the first tick in the finalizing pass

private:
    AnimationExportController& fExporter;
};

// The child: the two maps rendered, then the export timed; prints "seconds S W H" (W x H the first
// map's pixel size) or an error.
int RunChild(const char* folder) {
    const double setup = Now();
    const auto source = LumDocumentUtils::NewDocument(Vector2());
    DocumentController controller(source);
    if (!controller.AddMapWithSettings(AnimationTest::EarthMap("plate carrée", kWorldScale)) ||
        !controller.AddMapWithSettings(AnimationTest::EarthMap("Mollweide", kWorldScale))) {
        std::printf("error the maps were not made\n");
        return 1;
    }
    while (ThreadRenderedObjectManager::Instance().HasDrawing()) {
        Publish();
        platform::Sleep(1);
    }
    std::fprintf(stderr, "the two maps rendered in %.3f s\n", Now() - setup);
    const auto top = LumDocumentUtils::GetTopGroup(source);
    const auto mollweide = std::dynamic_pointer_cast<MapPageItem>(top->GetChild(0));
    const auto plateCarree = std::dynamic_pointer_cast<MapPageItem>(top->GetChild(1));
    AnimationSettings settings = DefaultAnimationSettings(plateCarree, mollweide);
    settings.frameCount = kFrames;
    settings.outputFolder = UTF8String(folder);
    AnimationFrameFactory factory(&settings);
    AnimationOutput output;
    output.folder = settings.outputFolder;
    const double start = Now();
    double finalizing = 0;
    {
        AnimationExportController exporter(&factory, output);
        PassTimedProgress progress(exporter);
        AnimationExport::HeadlessProgressDialog(0.001).Run(progress);
        if (exporter.Failed()) {
            std::printf("error %s\n", exporter.GetErrorMessage().s.c_str());
            return 1;
        }
        finalizing = progress.finalizing;
    }
    const double end = Now(), seconds = end - start;
    std::fprintf(stderr, "passes %.6f %.6f %.6f\n", start, finalizing, end);
    const Rect2 bounds = plateCarree->Bounds();
    std::printf("seconds %.6f %.0f %.0f\n", seconds, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
    LumDocumentUtils::ReleaseThreadRenderedObjects(source);
    return 0;
}

std::string gSelf;

struct ChildResult {
    double seconds = 0;
    double width = 0, height = 0;
};

bool RunChildWith(unsigned workers, ChildResult& result, std::string& error) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-animation-" + std::to_string(::getpid()) + "-" + std::to_string(workers));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string command =
        "NUMBER_OF_PROCESSORS=" + std::to_string(workers) + " '" + gSelf + "' --child '" + folder.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[1024] = {};
    bool ok = false;
    if (pipe) {
        while (std::fgets(line, sizeof line, pipe)) {
            if (std::sscanf(line, "seconds %lf %lf %lf", &result.seconds, &result.width, &result.height) == 3) ok = true;
            else error = line;
        }
        ::pclose(pipe);
    }
    std::filesystem::remove_all(folder);
    return ok;
}

void AnimationFramesPerSecond(benchmark::State& state) {
    if (!std::filesystem::exists(AnimationTest::kEarthImage)) {
        state.SkipWithError("the earth image is not installed (xplanet-images)");
        return;
    }
    for (auto _ : state) {
        ChildResult one, eight;
        std::string error;
        if (!RunChildWith(1, one, error) || !RunChildWith(8, eight, error)) {
            state.SkipWithError(("the child export failed: " + error).c_str());
            return;
        }
        state.SetIterationTime(eight.seconds);
        state.counters["frames_per_s_8_workers"] = kFrames / eight.seconds;
        state.counters["frames_per_s_1_worker"] = kFrames / one.seconds;
        state.counters["speedup"] = one.seconds / eight.seconds;
        state.counters["map_width"] = eight.width;
        state.counters["map_height"] = eight.height;
    }
}

}  // namespace

BENCHMARK(AnimationFramesPerSecond)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    gSelf = argv[0];
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2]);
    char resolved[4096];
    const ssize_t n = ::readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (n > 0) gSelf.assign(resolved, std::size_t(n));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
