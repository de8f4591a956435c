// What the frame-command tests under Wine need of the core beyond the facade, built by g++ into
// the tests' copy of the core (lum_shell_core_testing).

#include "controller/newmap/NewMapDialogs.h"
#include "controller/newmap/NewMapPreferences.h"
#include "runtime/files/Folders.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"
#include "uimodel/coreui/Headless.h"

#include "FrameCommandsTestSupport.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace FrameCommandsTestSupport {
namespace {

// Counts the dialogs it answers; each answer is `confirm` and leaves the dialog's output as given.
class CountingNewMapDialogs final : public NewMapDialogs::IDialogs {
public:
    explicit CountingNewMapDialogs(bool confirm) : fConfirm(confirm) {}
    bool EditDatabases(const NewMapDialogs::DatabasesInput&, std::vector<DatabaseAttr::Class>&) override {
        // Counted before the answer is returned, so a dialog answered with Cancel raises `shown`
        // just as a confirmed one does.
        return Answer();
    }
    bool EditGraticule(Graticule::Class&) override { return Answer(); }
    bool EditLineStyles(const NewMapDialogs::LineStylesInput&, LineStyles&) override { return Answer(); }
    int shown = 0;

private:
    bool Answer() {
        ++shown;
        return fConfirm;
    }
    bool fConfirm;
};

// Kept as the concrete type because the count is not part of IDialogs; null until
// ScriptNewMapDialogs first runs, which NewMapDialogsShown reports as 0.
std::shared_ptr<CountingNewMapDialogs> gNewMapDialogs;

int gProbeSelfTestRuns = 0;
// Registered by its constructor during static initialisation; the counter above has a constant
// initialiser, so it is already 0 by then. The benchmark below is found in the results file by
// this same name.
const UnitTests::Register gProbeSelfTest("ShellFrameCommandProbe", [] { ++gProbeSelfTestRuns; });
const Benchmarks::Register gProbeBenchmark("ShellFrameCommandProbe", [] { return 0.000001; });
std::shared_ptr<CoreUI::RecordingShell> gRecordingShell;

}  // namespace

void ScriptNewMapDialogs(bool confirm) noexcept {
    // A new object each time, so the count starts again from 0 with each script.
    gNewMapDialogs = std::make_shared<CountingNewMapDialogs>(confirm);
    NewMapDialogs::SetDialogs(gNewMapDialogs);
}

int NewMapDialogsShown() noexcept { return gNewMapDialogs ? gNewMapDialogs->shown : 0; }

void ClearNewMapChoices() noexcept {
    try {
        // The function is noexcept, so an exception from any of these steps is swallowed here; the
        // steps after it are then skipped and their choices stay as they were.
        NewMapPreferences::ResetForTesting();
        NewMapPreferences& settings = NewMapPreferences::Get();
        settings.ResetDatabases();
        settings.ResetGraticule();
        settings.ResetLineStyles();
    } catch (...) {
    }
}

bool NewMapChoiceStored(int choice) noexcept {
    try {
        // A separate object filled by Load, not the shared one from Get, so a choice that was
        // changed in memory but not saved does not count as stored.
        NewMapPreferences stored;
        stored.Load();
        switch (choice) {
        case 0: return stored.HasDatabases();
        case 1: return stored.HasGraticule();
        case 2: return stored.HasLineStyles();
        default: return false;
        }
    } catch (...) {
        return false;
    }
}

void RecordOpenedTargets() noexcept {
    gRecordingShell = std::make_shared<CoreUI::RecordingShell>();
    CoreUI::SetShell(gRecordingShell);
}

std::vector<std::string> OpenedTargets() noexcept {
    return gRecordingShell ? gRecordingShell->Opened() : std::vector<std::string>{};
}

std::string SampleDocumentsFolder() noexcept {
    try {
        return File::GetFolderPath(File::kSampleDocumentsFolder).s;
    } catch (...) {
        return {};
    }
}

int ProbeSelfTestRuns() noexcept { return gProbeSelfTestRuns; }

std::string BenchmarkResultsPath() noexcept {
    try {
        return File::Concat(File::GetFolderPath(File::kUserApplicationFolder), UTF8String("benchmarks.txt")).s;
    } catch (...) {
        return {};
    }
}

std::string ReadTextFile(const std::string& path) noexcept {
    try {
        // Binary mode keeps the line ends as written, which callers searching for "\n" rely on. A
        // file that cannot be opened throws nothing: no characters are inserted and the result is
        // the empty string.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    } catch (...) {
        return {};
    }
}

}  // namespace FrameCommandsTestSupport
