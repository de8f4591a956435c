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
}  // namespace FrameCommandsTestSupport
