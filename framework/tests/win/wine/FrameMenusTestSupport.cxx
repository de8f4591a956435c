// The menu tests' window into the core, built by g++ into the tests' copy of the core.

#include "FrameMenusTestSupport.h"
#include "../ProjectionCatalogueLines.h"

#include "controller/documents/DocumentFileHandler.h"
#include "controller/documents/RecentFiles.h"
#include "controller/scripting/LuaScripting.h"
#include "document/model/Model.h"
#include "document/model/ModelObject.h"
#include "map/settings/MapAttributes.h"
#include "runtime/files/Folders.h"

#include <filesystem>
#include <fstream>

namespace FrameMenusTestSupport {

std::string ProjectionClassLines(int index) noexcept {
    try {
        // An index out of range, a negative one included since it turns into a huge std::size_t,
        // makes at() throw, so the caller gets the placeholder text below instead of an exception.
        return ProjectionCatalogueLines(*ProjectionHierarchy::Build()->GetChildren().at(std::size_t(index)));
    } catch (...) {
        return "(no catalogue)";
    }
}

bool WriteUserScript(const std::string& name, const std::string& text) noexcept {
    try {
        std::ofstream out(std::filesystem::path(File::GetFolderPath(File::kUserScriptsFolder).s) / name);
        out << text;
        // A file that could not be opened leaves the stream failed as well, so this one test
        // covers the open and the write.
        return bool(out);
    } catch (...) {
        return false;
    }
}

void SetRecentFiles(const std::vector<std::string>& newestFirst) noexcept {
    try {
        RecentFiles::Clear();
        // Goes through the list backwards: for {A, B} it adds B, then A, so the newest path is the
        // last one added.
        for (auto path = newestFirst.rbegin(); path != newestFirst.rend(); ++path) RecentFiles::Add(UTF8String(*path));
    } catch (...) {
    }
}

std::vector<std::string> MapProjectionsOfFirstDocument() noexcept {
    std::vector<std::string> names;
    try {
        const auto& open = DocumentFileHandler::OpenDocuments();
        if (open.empty()) return names;
        const auto root = open.front()->GetModel()->GetRoot();
        // A document without a root, or a root without children, gives an empty list.
        if (!root || root->ChildCount() == 0) return names;
        // Looks at the direct children of the root's first child; maps elsewhere in the tree are
        // not counted.
        for (const auto& item : root->GetChild(0)->GetChildren())
            if (const auto* map = dynamic_cast<const MapSettings::Class*>(item.get()))
                names.push_back(std::any_cast<UTF8String>(map->GetAttribute(MapAttribute::kProjectionName)).s);
    } catch (...) {
    }
    // After an exception part way this still returns the names gathered so far.
    return names;
}

bool ScriptRunning() noexcept { return LuaScripting::IsScriptRunning(); }

}  // namespace FrameMenusTestSupport
