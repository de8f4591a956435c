#pragma once
// The frame-command tests' window into the core (plain types: the Wine side includes it too).

#include <string>
#include <vector>

namespace FrameCommandsTestSupport {
// Installs new-map dialogs that answer every dialog with OK (`confirm`) or Cancel; the number of
// dialogs shown since is NewMapDialogsShown.
void ScriptNewMapDialogs(bool confirm) noexcept;
int NewMapDialogsShown() noexcept;
// Forgets the new-map choices in memory and in the preference store.
void ClearNewMapChoices() noexcept;
// Whether the preference store holds the choice (0 databases, 1 graticule, 2 line styles), read
// afresh from the stored record.
bool NewMapChoiceStored(int choice) noexcept;
// Records what the desktop would have been asked to open, instead of starting programs.
void RecordOpenedTargets() noexcept;
std::vector<std::string> OpenedTargets() noexcept;
// The POSIX path of the sample-documents folder.
std::string SampleDocumentsFolder() noexcept;
// How often the tests' probe self-test ("ShellFrameCommandProbe") has run; a probe benchmark of
// the same name is registered too.
int ProbeSelfTestRuns() noexcept;
// The POSIX path of the benchmarks' result file, and a text file's whole contents (empty when
// it cannot be read).
std::string BenchmarkResultsPath() noexcept;
std::string ReadTextFile(const std::string& path) noexcept;
}  // namespace FrameCommandsTestSupport
