#pragma once
// The Script menu as a command: a new document, the script chosen by its menu name (or a script
// file's path), run to its end with this thread as the UI thread, and, when asked, the document
// exported as the Export Document command would (the format from the file's ending, the options
// its dialog proposes once the maps have finished drawing).

#include <memory>
#include <string>
#include <vector>

class Model;

namespace TestMenu {

// A script named by its file: a name ending in ".lua" (any letter case), relative to the current
// folder unless it is absolute. `path` is its absolute path unless the status is kMissing.
struct ScriptFile {
    enum Status { kMissing, kFound, kNotARegularFile } status = kMissing;
    std::string path;
};
ScriptFile FindScriptFile(const std::string& name);

// Runs the script against a new document until it ends and the document's maps are drawn, and
// prints "Ran <script>: <N> page items". `script` is the name of a script entry of the Script menu
// ("Cancel script" is none) or a script file (FindScriptFile). The document's model; empty when
// no script has that name (the menu's script names are listed on standard error) or the file is
// not a regular file (a pipe, a device, a folder), which is not read at all. The caller owns the
// frame window.
std::shared_ptr<Model> RunScript(const std::string& script);

// RunScript with the new maps the script places showing the plate carree raster image at
// `rasterImage` (as the gallery's maps do) instead of the user's new-map databases, which are
// empty on a fresh machine; the user's choice is put back afterwards, also when the run throws.
std::shared_ptr<Model> RunScriptOnRasterImage(const std::string& script, const std::string& rasterImage);

// Runs the script and exports its document into each of `exportPaths` (ExportPage), printing
// "Exported to <path>" for each file written. A path ExportPathProblem refuses is reported before
// the script runs. Exit code 0 when the script ran, every file was written and no error was
// shown; 1 when an error was shown or a file was not written (or cannot be); 2 when no script has
// that name or its file is refused.
int RunScriptCommand(const std::string& script, const std::vector<std::string>& exportPaths);

}  // namespace TestMenu
