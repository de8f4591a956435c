#include "GalleryCommand.h"

#include "PageExport.h"

#include "controller/documents/DocumentController.h"
#include "controller/newmap/NewMapDefaults.h"
#include "document/file/LumDocument.h"
#include "document/model/Model.h"
#include "document/pageitems/LumPageItem.h"
#include "map/settings/MapDescriptor.h"
#include "map/settings/MapSettingsHolder.h"
#include "views/document/AutoTest.h"
#include "views/document/ViewUI.h"

#include "mapdata/record/DatabaseAttr.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <thread>

namespace TestMenu {
namespace {

constexpr const char* kGalleryStopText = "Did't add, aborting test";

// The document controller as the gallery's commands reach it, with two differences: a new map
// shows the gallery's raster image instead of the user's new-map databases (whose preference it
// leaves alone), and a failure is kept as the reason its projection was not placed instead of
// being queued for a box.
class GalleryController final : public DocumentController {
public:
    GalleryController(const std::shared_ptr<Model>& model, const std::string& image)
        : DocumentController(model), fImage(RasterImageRecord(image)) {}

    bool AddMap(std::int32_t kind, const UTF8String& projectionName, std::int32_t variant, double sizeFactor) override {
        MapPageItemChurnDescriptor::Class settings;
        try {
            EarthMapSettings(kind, projectionName, variant, sizeFactor, fImage, settings);
        } catch (const cancel_exception&) {
            return false;
        } catch (const std::exception& error) {
            ReportError(error);
            return false;
        } catch (...) {
            ReportUnknownError();
            return false;
        }
        return AddMapWithSettings(MapPageItemChurnDescriptor::Class::CopyAndRebuild(settings));
    }

    void ReportError(const std::exception& error) override { fFailure = error.what(); }
    void ReportUnknownError() override { fFailure = "an error that is no standard exception"; }

    // The last failure's text since the last call; empty when none.
    std::string TakeFailure() { return std::exchange(fFailure, std::string()); }

private:
    DatabaseAttr::Class fImage;
    std::string fFailure;
};

// The AutoTest dialog, answered OK with the gallery's layout and the index to start at.
class GalleryUI final : public IViewUI {
public:
    bool RunAutoTest(ViewDialogs::AutoTestFields& fields) override {
        fields.texts.resize(10);
        fields.texts[0] = UTF8String(Number(scale));
        fields.texts[1] = UTF8String(Number(wrapLimit));
        fields.texts[8] = UTF8String(std::to_string(first));
        return true;
    }

    double scale = 1, wrapLimit = 8575;
    std::size_t first = 0;

private:
    static std::string Number(double value) {
        std::ostringstream text;
        text.precision(17);
        text << value;
        return text.str();
    }
};

std::shared_ptr<ModelObject> TopGroup(const std::shared_ptr<Model>& model) { return model->GetRoot()->GetChild(0); }

bool IsMap(const std::shared_ptr<ModelObject>& item) { return dynamic_cast<MapSettings::Class*>(item.get()) != nullptr; }

// The queued error texts, oldest first (taken before the frame window would show them).
std::vector<std::string> TakeQueuedErrors() {
    std::vector<std::string> texts;
    for (UTF8String text; ErrorMessages::Pop(text);) texts.push_back(text.s);
    return texts;
}

}  // namespace

DatabaseAttr::Class RasterImageRecord(const std::string& path) {
    DatabaseAttr::Class record;
    record.fLink.SetPath(UTF8String(path));
    record.fKind = DatabaseAttr::kRasterImage;
    record.fActive = true;
    return record;
}

void EarthMapSettings(std::int32_t kind, const UTF8String& name, std::int32_t variant, double sizeFactor,
                      const DatabaseAttr::Class& image, MapPageItemChurnDescriptor::Class& settings) {
    NewMapDefaults::MakeMapSettings(kind, name, variant, settings);
    settings.fScale = DocumentController::NewMapScale(sizeFactor, NewMapDefaults::NewMapResolution());
    settings.fDatabases = {image};
}

GalleryResult RunGallery(const std::shared_ptr<Model>& model, const GalleryOptions& options) {
    auto controller = std::make_shared<GalleryController>(model, options.rasterImage);
    auto ui = std::make_shared<GalleryUI>();
    ui->scale = options.scale;
    ui->wrapLimit = options.wrapLimit;

    std::vector<std::size_t> announced;
    std::string current;
    AutoTest::InstallOutput([&](const std::string& line) {
        announced.push_back(std::stoul(line));
        current = line.substr(line.find(" = ") + 3);
        if (options.announce) std::printf("%s\n", line.c_str());
    });
    GalleryResult result;
    const auto collectErrors = [&] {
        for (const std::string& text : TakeQueuedErrors())
            if (text != kGalleryStopText) result.drawErrors.push_back({current, text});
    };

    // The names still to walk: a projection that cannot be placed leaves the list, and the
    // gallery is run again from the first map of the row it cut short.
    std::vector<UTF8String> names = AutoTest::CopyUniqueProjectionNames();
    result.projections = names.size();
    AutoTest::InstallNameSource([&names] {
        std::vector<std::vector<UTF8String>> projections;
        for (const UTF8String& name : names) projections.push_back({name});
        return projections;
    });
    std::size_t first = 0;
    while (first < names.size()) {
        // What is on the page before this run, and its lowest edge.
        std::set<const ModelObject*> before;
        double bottom = 0;
        for (const auto& item : TopGroup(model)->GetChildren()) {
            before.insert(item.get());
            bottom = std::max(bottom, dynamic_cast<ILumPageItem&>(*item).Bounds().y1);
        }
        const std::size_t announcedBefore = announced.size();
        ui->first = first;
        AutoTest::Start(model, 1, controller, ui);
        std::vector<std::string> stopTexts;
        while (AutoTest::IsRunning()) {
            collectErrors();
            FrameTick();
            AutoTest::Step();
            // What stopped the gallery, taken before the next tick would show it.
            if (!AutoTest::IsRunning()) stopTexts = TakeQueuedErrors();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        WaitUntilDrawn(model, 2);
        collectErrors();
        if (announced.size() == announcedBefore) break;

        // The run's new items; its maps in placement order (each new item goes first).
        DocumentController::Objects added, maps;
        std::size_t captions = 0;
        for (const auto& item : TopGroup(model)->GetChildren())
            if (!before.count(item.get())) {
                added.push_back(item);
                if (IsMap(item)) maps.insert(maps.begin(), item);
                else ++captions;
            }
        const std::size_t last = announced.back();
        std::string reason = controller->TakeFailure();
        for (const std::string& text : stopTexts)
            if (reason.empty() && text != kGalleryStopText) reason = text;
        if (reason.empty() && !stopTexts.empty()) reason = stopTexts.front();
        if (!reason.empty()) {
            // Only finished rows are captioned: the maps after them go, to be placed again.
            const DocumentController::Objects cut(maps.begin() + std::ptrdiff_t(std::min(captions, maps.size())), maps.end());
            if (!cut.empty()) controller->DeleteObjects(cut);
            for (const auto& map : cut) added.erase(std::find(added.begin(), added.end(), map));
            result.placed += maps.size() - cut.size();
            result.notPlaced.push_back({names[last].s, reason});
            const std::size_t cutFrom = announcedBefore + captions;
            first = cutFrom < announced.size() - 1 ? announced[cutFrom] : last;
            names.erase(names.begin() + std::ptrdiff_t(last));
        } else {
            result.placed += maps.size();
            first = last + 1;
        }
        // The run started its rows at the page's top: it goes below the earlier runs.
        if (!before.empty() && !added.empty()) {
            const double offset = bottom + 60 * options.scale - 30 * options.scale;
            controller->MoveObjects(added, Vector2(0, offset), true);
            auto& document = dynamic_cast<ILumDocument&>(*model->GetRoot());
            double lowest = 0;
            for (const auto& item : added) lowest = std::max(lowest, dynamic_cast<ILumPageItem&>(*item).Bounds().y1);
            const Vector2 size = document.GetSize();
            controller->SetDocumentSize(Vector2(size.x, std::max(size.y, lowest + 60 * options.scale)));
        }
    }
    AutoTest::InstallNameSource({});
    AutoTest::InstallOutput({});
    // The page as large as the gallery: a new document's page may be larger than a short run.
    if (result.placed > 0) controller->SizeDocumentToContent(30 * options.scale);
    return result;
}

}  // namespace TestMenu
