#pragma once
// What the menu tests under Wine need of the core beyond the facade (plain types: the Wine side
// includes it too).

#include <string>
#include <vector>

namespace FrameMenusTestSupport {
// The catalogue's projections under class `index` as "name;" each, a family as "name{a;b;};".
std::string ProjectionClassLines(int index) noexcept;
// Writes a script file into the user's scripts folder; false when it could not.
bool WriteUserScript(const std::string& name, const std::string& text) noexcept;
// Makes the recent-files list exactly these POSIX paths, newest first.
void SetRecentFiles(const std::vector<std::string>& newestFirst) noexcept;
// The projection names of the maps of the first open document, front first.
std::vector<std::string> MapProjectionsOfFirstDocument() noexcept;
bool ScriptRunning() noexcept;
}  // namespace FrameMenusTestSupport
