// The session test's window into the core, built by g++ into the tests' copy of the core
// (lum_shell_core_testing).

#include "SessionTestSupport.h"

#include "controller/documents/DocumentFileHandler.h"
#include "controller/export/DocumentOutput.h"
#include "controller/scripting/LuaScripting.h"
#include "document/file/LumDocument.h"
#include "document/model/Model.h"
#include "document/model/ModelObject.h"
#include "document/threadrendered/ThreadRenderedObject.h"
#include "map/pageitem/MapPageItem.h"
#include "map/settings/MapAttributes.h"
#include "mapdata/record/DatabaseAttr.h"
#include "boundaries/boundaryutils/UserPathSpec.h"
#include "runtime/files/Folders.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace SessionTestSupport {
namespace {

// The first open document whose title matches exactly is taken, so of two with the same title only
// the earlier in the list is reached. Null when none matches; the helpers below pass that on as an
// empty list or a null map.
std::shared_ptr<Model> ModelTitled(const std::string& title) {
    for (const auto& handler : DocumentFileHandler::OpenDocuments())
        if (handler->GetTitle().s == title) return handler->GetModel();
    return nullptr;
}

// The page is the root's first child, and its children are the items. A null model or a root
// without children gives an empty list, so callers need not test the model first.
std::vector<std::shared_ptr<ModelObject>> PageItems(const std::shared_ptr<Model>& model) {
    const auto root = model ? model->GetRoot() : nullptr;
    if (!root || root->ChildCount() == 0) return {};
    return root->GetChild(0)->GetChildren();
}

// The map placed first: the lowest on the page (the page's items are listed top first).
std::shared_ptr<MapPageItem> FirstMap(const std::string& title) {
    const auto items = PageItems(ModelTitled(title));
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        if (auto map = std::dynamic_pointer_cast<MapPageItem>(*item)) return map;
    return nullptr;
}

// T must be exactly the type stored under the attribute: any_cast throws on any other, which ends
// here as false. On every failure `value` keeps what the caller put in it.
template <class T>
bool MapValue(const std::string& title, int id, T& value) {
    try {
        const auto map = FirstMap(title);
        if (!map) return false;
        value = std::any_cast<T>(map->GetAttribute(id));
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string MapProjection(const std::string& title) noexcept {
    UTF8String name;
    // The result can be ignored, since `name` stays empty when there is no map.
    MapValue(title, MapAttribute::kProjectionName, name);
    return name.s;
}

std::vector<std::string> MapDatabases(const std::string& title) noexcept {
    std::vector<DatabaseAttr::Class> databases;
    std::vector<std::string> paths;
    // No map and a map without databases look the same to the caller: an empty list.
    if (!MapValue(title, MapAttribute::kDatabases, databases)) return paths;
    for (const DatabaseAttr::Class& database : databases) paths.push_back(database.fLink.GetPath().s);
    return paths;
}

bool MapHasBoundary(const std::string& title) noexcept {
    std::shared_ptr<const UserPathSpec> boundary;
    return MapValue(title, MapAttribute::kBoundary, boundary) && boundary != nullptr;
}

// False also when no such document is open, so a wait for drawing to end returns at once on a
// wrong title.
bool Drawing(const std::string& title) noexcept {
    try {
        const auto model = ModelTitled(title);
        return model && ThreadRenderedObjectManager::Instance().IsDrawing(model);
    } catch (...) {
        return false;
    }
}

bool PageSize(const std::string& title, double& width, double& height) noexcept {
    try {
        const auto model = ModelTitled(title);
        auto* document = model ? dynamic_cast<ILumDocument*>(model->GetRoot().get()) : nullptr;
        if (!document) return false;
        width = document->GetSize().x;
        height = document->GetSize().y;
        return true;
    } catch (...) {
        return false;
    }
}

// `area` is written only on success. The map was found through the same title, so past the null
// check the model exists too.
bool MapExportArea(const std::string& title, double area[4]) noexcept {
    try {
        const auto model = ModelTitled(title);
        const auto map = FirstMap(title);
        if (!map) return false;
        const std::vector<std::shared_ptr<ModelObject>> items{map};
        const Rect2 r = DocumentOutput::ExportArea(model, items, DocumentOutput::Collect(model, items).extent);
        area[0] = r.x0;
        area[1] = r.y0;
        area[2] = r.x1;
        area[3] = r.y1;
        return true;
    } catch (...) {
        return false;
    }
}

Picture RenderPage(ShellFacade::DocumentId document, double pixelsPerPoint) noexcept {
    Picture picture;
    try {
        const auto image = ShellFacade::RenderForPrinting(document, pixelsPerPoint);
        if (!image) return picture;
        const std::uint32_t w = image->Width(), h = image->Height();
        std::vector<std::uint8_t> row(std::size_t(w) * 4);
        // Four bytes a pixel come in and three go out: a 200 x 100 page uses an 800-byte row
        // buffer and reserves 60000 bytes.
        picture.rgb.reserve(std::size_t(w) * h * 3);
        for (std::uint32_t y = 0; y < h; ++y) {
            // One failed row discards the rows already gathered, so a partial picture is not
            // returned.
            if (!image->CopyRect(0, y, w, 1, row.data(), std::int32_t(row.size()))) return {};
            for (std::uint32_t x = 0; x < w; ++x)  // blue, green, red, alpha
                picture.rgb.insert(picture.rgb.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x]});
        }
        // The size is set last, so a picture that could not be rendered has width and height 0.
        picture.width = w;
        picture.height = h;
    } catch (...) {
        return {};
    }
    return picture;
}

bool WritePPM(const Picture& picture, const std::string& path) noexcept {
    try {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
        out.write(reinterpret_cast<const char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
        // A failed open sets a stream state that persists through the writes, so this test covers
        // it too.
        return bool(out);
    } catch (...) {
        return false;
    }
}

bool WriteText(const std::string& path, const std::string& text) noexcept {
    try {
        std::ofstream out(path, std::ios::binary);
        out << text;
        return bool(out);
    } catch (...) {
        return false;
    }
}

std::string UserScriptsFolder() noexcept {
    try {
        return File::GetFolderPath(File::kUserScriptsFolder).s;
    } catch (...) {
        return {};
    }
}

bool ScriptRunning() noexcept { return LuaScripting::IsScriptRunning(); }
bool ScriptEnded() noexcept { return LuaScripting::ScriptThreadEnded(); }

// The statics carry the original limit between calls. It is read only when no limit is in force,
// so limiting to 100 KB, then to 50 KB, then passing 0 restores the original and not the 100 KB.
bool LimitFileSize(std::uint64_t bytes) noexcept {
    static rlimit saved{};
    static bool limited = false;
    if (bytes == 0) {
        if (!limited) return true;
        limited = false;
        return setrlimit(RLIMIT_FSIZE, &saved) == 0;
    }
    if (!limited && getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
    rlimit limit = saved;
    // Only the soft limit changes; keeping the hard one lets the process raise its limit again
    // without privileges. A write past the limit raises SIGXFSZ, and returns EFBIG only if that
    // signal is ignored or handled.
    limit.rlim_cur = rlim_t(bytes);
    limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    return limited;
}

std::vector<std::string> FilesIn(const std::string& folder) noexcept {
    std::vector<std::string> names;
    try {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so sorting makes lists comparable. It goes by byte
        // value, capitals first: "World.tif" comes before "reference.ppm".
        std::sort(names.begin(), names.end());
    } catch (...) {
    }
    return names;
}

}  // namespace SessionTestSupport
