#pragma once
// The animation tests' window into the core (plain types: the Wine side includes it too): empty
// folders for the frames and what an export left in them, and an export that fails at once.

#include "win/portable/AnimationProgressRun.h"

#include <memory>
#include <string>
#include <vector>

namespace AnimationTestSupport {
// A new empty folder (POSIX path) under the system's temporary folder, named `name` and the
// process's id; "" when it cannot be made.
std::string MakeEmptyFolder(const std::string& name) noexcept;
// The names of the files in the folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder) noexcept;
void RemoveFolder(const std::string& folder) noexcept;

// A run over an export that fails on its first step with "Error while rendering frame 1: no
// disk"; it counts the Cancel calls it hears.
class FailingExport {
public:
    FailingExport();
    ~FailingExport();
    WinAnimation::AnimationProgressRun& Run();
    int Cancels() const;

private:
    struct Parts;
    std::unique_ptr<Parts> fParts;
};
}  // namespace AnimationTestSupport
