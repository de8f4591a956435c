#pragma once
// The Help-command tests' window into the core's environment (plain types: the Wine side includes
// it too).

#include <string>

namespace HelpCommandsTestSupport {
// Sets the core's XDG_DATA_DIRS (the process's POSIX environment, which the core reads) and
// returns what it was; an empty value unsets it.
std::string SetCommonDataFolders(const std::string& value) noexcept;
// A folder of the test's own under HOME, made with its parents; its POSIX path.
std::string ScratchFolder(const std::string& name) noexcept;
// Writes a small file at the POSIX path, its folders made; whether it was written.
bool WriteFile(const std::string& path) noexcept;
}  // namespace HelpCommandsTestSupport
