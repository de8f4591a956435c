// Writes the projection information pages that the Change Projection dialog shows: one HTML page
// per page name of the catalogue, and, given the earth image, beside each page a small JPEG of
// the gallery's map of that projection (the earth with its graticule and boundary), drawn by the
// program's own gallery and export. Run by the build:
//   lumora-projection-pages FOLDER [EARTH_IMAGE]
// Exit code 1 when a page or a picture could not be written (each is named on standard error);
// a projection the gallery cannot place has a page without a picture, and is named too.

#include "GalleryCommand.h"
#include "PageExport.h"

#include "appshell/ErrorDisplay.h"
#include "catalogue/registry/ProjectionInfoPages.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "controller/documents/DocumentFileHandler.h"
#include "controller/export/FileExport.h"
#include "document/model/Model.h"
#include "map/settings/MapAttributes.h"
#include "platform/Messages.h"
#include "runtime/appinfo/WebText.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The gallery's maps at a fifth of their full size: about 90 points for the equator.
constexpr double kPictureScale = 0.4;
// Pixels per point of the pictures: about 270 pixels across a world map.
constexpr double kPictureResolution = 3;

// The page name of a registered name: the first of its names, as ProjectionInfoPage has it.
std::string PageNameOf(const UTF8String& name) {
    std::vector<UTF8String> names;
    ProjectionManager::NamesOf(name, names);
    return names.empty() ? std::string() : names.front().s;
}

std::string PictureFileOf(const UTF8String& pageName) { return EscapeForURL(pageName).s + ".jpg"; }

// The gallery's maps, each exported alone as a JPEG into `folder`; the page names that got one.
std::map<std::string, bool> DrawPictures(const std::string& folder, const std::string& earth) {
    DocumentFileHandler::New();
    const std::shared_ptr<Model> model = DocumentFileHandler::OpenDocuments().back()->GetModel();
    TestMenu::GalleryOptions options;
    options.scale = kPictureScale;
    options.rasterImage = earth;
    const TestMenu::GalleryResult gallery = TestMenu::RunGallery(model, options);
    for (const auto& note : gallery.notPlaced)
        std::fprintf(stderr, "no picture of %s: %s\n", note.projection.c_str(), note.reason.c_str());

    std::map<std::string, bool> drawn;
    for (const auto& item : model->GetRoot()->GetChild(0)->GetChildren()) {
        const auto* map = dynamic_cast<MapSettings::Class*>(item.get());
        if (!map) continue;
        const auto name = std::any_cast<UTF8String>(map->GetAttribute(MapAttribute::kProjectionName));
        const std::string page = PageNameOf(name);
        if (page.empty() || drawn.count(page)) continue;
        ExportDocument::ExportRequest request;
        request.format = ExportDocument::ExportFormat::kJPEG;
        request.options.rgb = true;
        request.options.alpha = false;
        request.options.resolution = kPictureResolution;
        request.options.jpegQuality = 80;
        const std::string path = folder + "/" + PictureFileOf(UTF8String(page));
        const auto failures = ExportDocument::ExportToFiles(model, {item}, {{UTF8String(path), request}}, false);
        drawn[page] = !failures.front();
        if (failures.front()) {
            try {
                std::rethrow_exception(failures.front());
            } catch (const std::exception& error) {
                std::fprintf(stderr, "no picture of %s: %s\n", page.c_str(), error.what());
            }
        }
    }
    return drawn;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: lumora-projection-pages FOLDER [EARTH_IMAGE]\n");
        return 2;
    }
    const std::string folder = argv[1];
    ErrorDisplay::HeadlessMainWindow window;
    bool complete = true;
    try {
        File::CreateFolders(UTF8String(folder));
        std::map<std::string, bool> pictures;
        if (argc == 3) pictures = DrawPictures(folder, argv[2]);
        const auto pages = ProjectionInfoPages::MakeAll([&](const UTF8String& name) {
            const auto found = pictures.find(name.s);
            return found != pictures.end() && found->second ? UTF8String(PictureFileOf(name)) : UTF8String();
        });
        for (const auto& page : pages) {
            File::WriteAll(UTF8String(folder + "/" + page.fileName.s), page.html.s);
            if (argc == 3 && !pictures.count(page.name.s)) {
                std::fprintf(stderr, "no picture of %s\n", page.name.s.c_str());
                complete = false;
            }
        }
        std::printf("%zu projection pages, %zu with a picture, in %s\n", pages.size(), pictures.size(), folder.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lumora-projection-pages: %s\n", error.what());
        return 1;
    }
    platform::DispatchPendingMessages();
    return complete && window.BoxesShown() == 0 ? 0 : 1;
}
