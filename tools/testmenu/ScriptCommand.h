#pragma once
// The Script menu as a command: a new document, the script chosen by its menu name (or a script
// file's path), run to its end with this thread as the UI thread, and, when asked, the document
// exported as the Export Document command would (the format from the file's extension, the
// options at their defaults once the maps have finished drawing).

#include <memory>
#include <optional>
#include <string>

class Model;

namespace TestMenu {

// Runs the script against a new document until it ends and the document's maps are drawn, and
// prints "Ran <script>: <N> page items". The document's model; empty when no script has that
// name (the menu's names are listed on standard error). The caller owns the frame window.
std::shared_ptr<Model> RunScript(const std::string& script);

// Exit code 0 when the script ran and no error was shown, 1 when errors were shown, 2 when no
// script has that name.
int RunScriptCommand(const std::string& script, const std::optional<std::string>& exportPath);

}  // namespace TestMenu
