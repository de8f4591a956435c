#pragma once
// The Script menu as a command: a new document, the script chosen by its menu name (or a script
// file's path), run to its end with this thread as the UI thread, and, when asked, the document
// exported as the Export Document command would (the format from the file's extension, the
// options at their defaults once the maps have finished drawing).

#include <optional>
#include <string>

namespace TestMenu {

// Exit code 0 when the script ran and no error was shown, 1 when errors were shown, 2 when no
// script has that name.
int RunScriptCommand(const std::string& script, const std::optional<std::string>& exportPath);

}  // namespace TestMenu
