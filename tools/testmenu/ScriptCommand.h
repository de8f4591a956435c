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

// RunScript with the new maps the script places showing the plate carree raster image at
// `rasterImage` (as the gallery's maps do) instead of the user's new-map databases, which are
// empty on a fresh machine; the user's choice is put back afterwards, also when the run throws.
std::shared_ptr<Model> RunScriptOnRasterImage(const std::string& script, const std::string& rasterImage);

// Exit code 0 when the script ran and no error was shown, 1 when errors were shown, 2 when no
// script has that name.
int RunScriptCommand(const std::string& script, const std::optional<std::string>& exportPath);

}  // namespace TestMenu
