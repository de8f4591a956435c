#pragma once
// The frame start-up tests' window into the core (plain types: the Wine side includes it too).

#include <string>
#include <vector>

namespace FrameStartupTestSupport {
// Reads the special settings afresh from the one user file at `path` (POSIX; a missing file
// leaves every setting at its default).
void UseSpecialSettings(const std::string& path) noexcept;
// Sets a boolean preference in the process's store (which marks it changed).
void SetPreferenceBool(const std::string& key, bool value) noexcept;
// The preference as the preferences file on disk holds it, read afresh: 1 true, 0 false, -1 when
// the file or the key is missing or unreadable.
int StoredPreferenceBool(const std::string& key) noexcept;
// The preferences file's modification time in nanoseconds; -1 when there is none.
long long PreferencesFileStamp() noexcept;
// Replaces the page viewer (the HTML page dialog) by one that records each page shown and
// closes it at once; the captions recorded since.
void RecordPages() noexcept;
std::vector<std::string> PageCaptions() noexcept;
// Writes `text` into the file at `path` (POSIX); false when it cannot.
bool WriteTextFile(const std::string& path, const std::string& text) noexcept;
}  // namespace FrameStartupTestSupport
