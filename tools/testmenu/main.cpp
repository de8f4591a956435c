// Runs what the Test menu offers: every registered self-test ("Run Tests"), each failure shown as
// the frame window shows it, then every benchmark ("Run Benchmarks") into "benchmarks.txt", then
// the maps: the automatic map gallery over every registered projection on the earth image and the
// example script's world map, each document exported as PDF and TIFF into the per-user
// application folder. It ends with one line per written file and the gallery's count of maps
// placed and not placed, each projection not placed named with its reason.
// Exit code 1 when any error message was shown, a map reported an error or a file was not written.
// "--tests-only" runs the self-tests alone; "--maps-only" the maps alone.
// "--script NAME [--export FILE]..." runs a script of the Script menu instead (ScriptCommand.h).
// "--help" shows the usage; arguments it does not name are refused (CommandLine.h), with exit 2.

#include "CommandLine.h"
#include "GalleryCommand.h"
#include "PageExport.h"
#include "ScriptCommand.h"

#include "appshell/ErrorDisplay.h"
#include "controller/documents/DocumentFileHandler.h"
#include "platform/Messages.h"
#include "runtime/files/Folders.h"
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// Debian's xplanet-images: the plate carree earth every gallery map shows.
constexpr const char* kEarthImage = "/usr/share/xplanet/images/earth.jpg";
// Small maps keep the whole catalogue's run short: about 114 points for the equator.
constexpr double kGalleryScale = 0.5;
constexpr double kGalleryWrapLimit = 2400;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Exports the page as PDF and as an RGB TIFF (LZW) beside each other, from one collection of its
// layers; the files written.
std::vector<std::string> ExportBoth(const std::shared_ptr<Model>& model, const std::string& stem) {
    const std::vector<TestMenu::PageFile> files = {
        {stem + ".pdf", {}},
        // The TIFF options: no alpha channel (the page on white), LZW compression.
        {stem + ".tif",
         [](ExportDocument::ExportOptions& options) {
             options.alpha = false;
             options.tiffCompression = 1;
         }},
    };
    const std::vector<bool> exported = TestMenu::ExportPage(model, files);
    std::vector<std::string> written;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (exported[i]) written.push_back(files[i].path);
    return written;
}

// The gallery and the example script, each into a document of its own; false when something
// was not made.
bool MakeMaps(ErrorDisplay::HeadlessMainWindow& window) {
    const std::string folder = File::GetFolderPath(File::kUserApplicationFolder).s;
    std::vector<std::string> written;
    bool complete = true;

    const auto start = std::chrono::steady_clock::now();
    DocumentFileHandler::New();
    const std::shared_ptr<Model> gallery = DocumentFileHandler::OpenDocuments().back()->GetModel();
    TestMenu::GalleryOptions options;
    options.scale = kGalleryScale;
    options.wrapLimit = kGalleryWrapLimit;
    options.rasterImage = kEarthImage;
    std::printf("Placing a map of every registered projection\n");
    std::fflush(stdout);
    const TestMenu::GalleryResult result = TestMenu::RunGallery(gallery, options);
    std::printf("Gallery drawn in %.1f s\n", SecondsSince(start));
    const auto files = ExportBoth(gallery, folder + "/Gallery");
    written.insert(written.end(), files.begin(), files.end());
    complete = complete && files.size() == 2;

    // The Script menu's command-line form with the shipped example, into its own document; its
    // maps show the gallery's earth, whatever databases the user keeps for new maps.
    const auto scriptStart = std::chrono::steady_clock::now();
    if (const auto world = TestMenu::RunScriptOnRasterImage(LUM_EXAMPLE_SCRIPT, kEarthImage)) {
        const auto scriptFiles = ExportBoth(world, folder + "/World in three projections");
        written.insert(written.end(), scriptFiles.begin(), scriptFiles.end());
        complete = complete && scriptFiles.size() == 2;
    } else {
        complete = false;
    }
    std::printf("Maps made and exported in %.1f s (the script's part %.1f s)\n", SecondsSince(start),
                SecondsSince(scriptStart));
    platform::DispatchPendingMessages();

    for (const std::string& path : written) std::printf("Wrote %s\n", TestMenu::DescribeWrittenFile(path).c_str());
    std::printf("Gallery: %zu of %zu projections placed, %zu not placed\n", result.placed, result.projections,
                result.notPlaced.size());
    for (const auto& note : result.notPlaced) std::printf("  not placed: %s: %s\n", note.projection.c_str(), note.reason.c_str());
    for (const auto& note : result.drawErrors)
        std::printf("  error while drawing %s: %s\n", note.projection.c_str(), note.reason.c_str());
    // A projection that cannot be placed is named above but fails nothing: the run still made
    // every file it could.
    return complete && result.drawErrors.empty() && window.BoxesShown() == 0;
}

int RunInvocation(int argc, char** argv) {
    const TestMenu::Invocation invocation = TestMenu::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    using Job = TestMenu::Invocation::Job;
    if (!invocation.error.empty()) {
        std::fprintf(stderr, "lumora-testmenu: %s\n\n%s", invocation.error.c_str(), TestMenu::Usage().c_str());
        return 2;
    }
    if (invocation.job == Job::kHelp) {
        std::printf("%s", TestMenu::Usage().c_str());
        return 0;
    }
    if (invocation.job == Job::kScript) return TestMenu::RunScriptCommand(invocation.script, invocation.exports);
    const bool testsOnly = invocation.job == Job::kTestsOnly;
    const bool mapsOnly = invocation.job == Job::kMapsOnly;
    ErrorDisplay::HeadlessMainWindow window;

    int shown = 0;
    if (!mapsOnly) {
        const std::size_t count = UnitTests::List().size();
        std::printf("Running %zu self-tests\n", count);
        std::fflush(stdout);
        UnitTests::RunAll();
        // The window shows each distinct posted text in a box of its own: one per failed test, plus
        // whatever else a test posted.
        platform::DispatchPendingMessages();
        shown = window.BoxesShown();
        std::printf("Ran %zu self-tests; %d error message%s shown\n", count, shown, shown == 1 ? "" : "s");
    }
    if (!mapsOnly && !testsOnly) {
        std::printf("Running %zu benchmarks\n", Benchmarks::List().size());
        std::fflush(stdout);
        const UTF8String path = Benchmarks::RunAll();
        std::printf("Benchmark timings written to %s\n", path.c_str());
    }
    bool mapsMade = true;
    if (!testsOnly) mapsMade = MakeMaps(window);
    return shown == 0 && mapsMade ? 0 : 1;
}

}  // namespace

// A failure that nothing below reported (a folder the system cannot name, say) is reported here,
// as an error of the run, rather than ending the program abnormally.
int main(int argc, char** argv) {
    try {
        return RunInvocation(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "lumora-testmenu: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "lumora-testmenu: an unknown failure ended the run\n");
    }
    return 1;
}
