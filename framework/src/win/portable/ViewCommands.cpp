#include "win/portable/ViewCommands.h"

#include "views/document/LumDocumentView.h"

namespace WinViewCommands {
namespace {

enum : int {
    kPlaceImage = 40055,
    kCenterInWindow = 40178,
    kCenterInDocument = 40179,
    kScaleToWindow = 40176,
    kScaleToDocument = 40177,
    kDocumentLayout = 40039,
    kZoomIn = 40131,
    kZoomOut = 40132,
    kFitInWindow = 40133,
    kActualSize = 40134,
    kRulers = 40135,
    kPageBoundaries = 40136,
    kActualPixels = 40180,
    kPersistHistory = 50000,
    kAddTestPageItems = 40117,
    kPlaceVectorTestItem = 40143,
    kAddLayerToPlacedImage = 40079,
};

// The check mark a collector's state asks for; 0 for a choice not in the state.
int CheckOf(const std::map<std::int32_t, std::int32_t>& state, std::int32_t choice) {
    const auto found = state.find(choice);
    return found == state.end() ? 0 : found->second;
}

}  // namespace

bool Dispatch(int id, ITarget& target) {
    if (target.IsScriptCommand(id)) {
        target.RunScript(id);
        return true;
    }
    if (target.IsProjectionCommand(id)) {
        target.ChooseProjection(id);
        return true;
    }
    switch (id) {
    case kPlaceImage: target.PlaceImage(); return true;
    case kCenterInWindow: target.CenterSelection(true); return true;
    case kCenterInDocument: target.CenterSelection(false); return true;
    case kScaleToWindow: target.ScaleSelectedMaps(true); return true;
    case kScaleToDocument: target.ScaleSelectedMaps(false); return true;
    case kDocumentLayout: target.DocumentLayout(); return true;
    case kZoomIn: target.ZoomIn(); return true;
    case kZoomOut: target.ZoomOut(); return true;
    case kFitInWindow: target.FitInWindow(); return true;
    case kActualSize: target.ActualSize(); return true;
    case kActualPixels: target.ActualPixelsOfSelection(); return true;
    case kRulers: target.ToggleRulers(); return true;
    case kPageBoundaries: target.TogglePageBoundaries(); return true;
    case kPersistHistory: target.ShowPersistHistory(); return true;
    case kAddTestPageItems: target.AddTestPageItems(); return true;
    case kPlaceVectorTestItem: target.PlaceVectorTestItem(); return true;
    case kAddLayerToPlacedImage: target.AddLayerToPlacedImage(); return true;
    default: return target.RunViewCommand(id);
    }
}

int WindowAnswer(int id) noexcept { return id == kPersistHistory ? 1 : -1; }

std::vector<ItemState> QualityItems(std::int32_t flags) {
    const int mark = (flags & 8) ? 1 : 2;
    std::vector<ItemState> items;
    for (const auto& [id, quality] : DocumentViewCommands::QualityItems())
        items.push_back({id, flags != 0, (flags & (1 << quality)) ? mark : 0});
    return items;
}

std::vector<ItemState> GeneralizationItems(const std::map<std::int32_t, std::int32_t>& state) {
    std::vector<ItemState> items{{kGeneralizationLevelCommand, !state.empty(), 0}};
    for (const auto& [id, method] : DocumentViewCommands::GeneralizationItems())
        items.push_back({id, !state.empty(), CheckOf(state, method)});
    return items;
}

std::vector<ItemState> InterruptionItems(const std::map<std::int32_t, std::int32_t>& state) {
    std::vector<ItemState> items;
    for (const auto& [id, kind] : DocumentViewCommands::InterruptionItems())
        items.push_back({id, !state.empty(), CheckOf(state, kind)});
    return items;
}

ItemState TissotItem(std::int32_t state) {
    return {kTissotCommand, state != 0, state == 3 ? 1 : state == 2 ? 2 : 0};
}

}  // namespace WinViewCommands
