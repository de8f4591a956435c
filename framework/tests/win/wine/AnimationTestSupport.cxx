// The animation tests' window into the core, built by g++ into the tests' copy of the core.

#include "AnimationTestSupport.h"

#include "controller/animation/AnimationExport.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace AnimationTestSupport {

namespace fs = std::filesystem;

std::string MakeEmptyFolder(const std::string& name) noexcept {
    std::error_code error;
    // The process's own, so that runs side by side do not meet.
    const fs::path folder = fs::temp_directory_path(error) / (name + "-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(folder, error);
    // create_directories is true only when it made the folder, so one that could not be removed
    // first gives "" instead of a folder with old files.
    return fs::create_directories(folder, error) ? folder.string() : std::string();
}

std::vector<std::string> FilesIn(const std::string& folder) noexcept {
    std::vector<std::string> names;
    std::error_code error;
    // An error ends the listing with the names found so far; a missing folder gives an empty list.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        names.push_back(entry->path().filename().string());
    // Directory order is unspecified, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveFolder(const std::string& folder) noexcept {
    std::error_code error;
    fs::remove_all(folder, error);
}

namespace {
// Fails on the first TimerCallback and reports its texts as changed until they are fetched once.
class Failing final : public IAnimationProgress {
public:
    std::shared_ptr<Model> GetDocument() override { return nullptr; }
    bool TimerCallback() override {
        failed = true;
        return false;
    }
    void Cancel() override { ++cancels; }
    bool Failed() const override { return failed; }
    UTF8String GetErrorMessage() const override { return UTF8String("Error while rendering frame 1: no disk"); }
    bool ProgressChanged() const override { return changed; }
    void GetProgressTexts(UTF8String& status, UTF8String& recovered, UTF8String& elapsed, UTF8String& remaining) override {
        status = UTF8String("Drawing frame 1 of 2");
        recovered = elapsed = remaining = UTF8String();
        changed = false;
    }
    bool failed = false, changed = true;
    int cancels = 0;
};
}  // namespace

// The run is built over the progress, so progress must stay declared first: it is then constructed
// before the run and destroyed after it.
struct FailingExport::Parts {
    Failing progress;
    WinAnimation::AnimationProgressRun run{progress};
};

FailingExport::FailingExport() : fParts(std::make_unique<Parts>()) {}
// Defined here because unique_ptr needs the complete Parts to delete it, and the header only
// declares that type.
FailingExport::~FailingExport() = default;
WinAnimation::AnimationProgressRun& FailingExport::Run() { return fParts->run; }
int FailingExport::Cancels() const { return fParts->progress.cancels; }

}  // namespace AnimationTestSupport
