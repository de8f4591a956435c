/*
 * Routes a command identifier to the one taker that handles it, and works out how map menu items
 * look for the selected maps. Dispatch asks the target about each group in turn and calls one of
 * its steps, while the item functions turn a summary of the selection into identifiers with an
 * enabled flag and a check mark. The tables of DocumentViewCommands supply the pairs of identifier
 * and code. Nothing is kept between calls, so a menu has to be asked for again after the selection
 * changes.
 */
#include "win/portable/ViewCommands.h"

#include "views/document/LumDocumentView.h"

namespace WinViewCommands {
namespace {

// The check mark a collector's state asks for; 0 for a choice not in the state.
int CheckOf(const std::map<std::int32_t, std::int32_t>& state, std::int32_t choice) {
    const auto found = state.find(choice);
    return found == state.end() ? 0 : found->second;
}

}  // namespace

bool Dispatch(int id, ITarget& target) {
    // The target's own answer decides before the switch does: an identifier it claims as a script
    // or projection command never reaches the cases below, even if its number equals one of
    // theirs.
    if (target.IsScriptCommand(id)) {
        target.RunScript(id);
        return true;
    }
    if (target.IsProjectionCommand(id)) {
        target.ChooseProjection(id);
        return true;
    }
    switch (CommandId(id)) {
    case CommandId::kPlaceImage: target.PlaceImage(); return true;
    case CommandId::kCenterInWindow: target.CenterSelection(true); return true;
    case CommandId::kCenterInDocument: target.CenterSelection(false); return true;
    case CommandId::kScaleToWindow: target.ScaleSelectedMaps(true); return true;
    case CommandId::kScaleToDocument: target.ScaleSelectedMaps(false); return true;
    case CommandId::kDocumentLayout: target.DocumentLayout(); return true;
    case CommandId::kZoomIn: target.ZoomIn(); return true;
    case CommandId::kZoomOut: target.ZoomOut(); return true;
    case CommandId::kFitInWindow: target.FitInWindow(); return true;
    case CommandId::kActualSize: target.ActualSize(); return true;
    case CommandId::kActualPixels: target.ActualPixelsOfSelection(); return true;
    case CommandId::kRulers: target.ToggleRulers(); return true;
    case CommandId::kPageBoundaries: target.TogglePageBoundaries(); return true;
    case CommandId::kPersistHistory: target.ShowPersistHistory(); return true;
    case CommandId::kAddTestPageItems: target.AddTestPageItems(); return true;
    case CommandId::kPlaceTestVectorItem: target.PlaceVectorTestItem(); return true;
    case CommandId::kAddLayerToPlacedImage: target.AddLayerToPlacedImage(); return true;
    // The only path that can return false, since the view's own answer is passed on unchanged.
    default: return target.RunViewCommand(id);
    }
}

int WindowAnswer(int id) noexcept { return id == Number(CommandId::kPersistHistory) ? 1 : -1; }

std::vector<ItemState> QualityItems(std::int32_t flags) {
    // Flags 14 (2 + 4 + 8) give proof and final the mark 1; flags 2 give proof alone the mark 2.
    const int mark = (flags & 8) ? 1 : 2;
    std::vector<ItemState> items;
    // The table's quality is a bit position, not a bit: quality 1 tests bit 2.
    for (const auto& [id, quality] : DocumentViewCommands::QualityItems())
        items.push_back({Number(id), flags != 0, (flags & (1 << quality)) ? mark : 0});
    return items;
}

std::vector<ItemState> GeneralizationItems(const std::map<std::int32_t, std::int32_t>& state) {
    // The level item comes first and carries no mark; it is enabled by the same test as the
    // methods.
    std::vector<ItemState> items{{Number(CommandId::kGeneralizationLevel), !state.empty(), 0}};
    for (const auto& [id, method] : DocumentViewCommands::GeneralizationItems())
        items.push_back({Number(id), !state.empty(), CheckOf(state, method)});
    return items;
}

std::vector<ItemState> InterruptionItems(const std::map<std::int32_t, std::int32_t>& state) {
    std::vector<ItemState> items;
    for (const auto& [id, kind] : DocumentViewCommands::InterruptionItems())
        items.push_back({Number(id), !state.empty(), CheckOf(state, kind)});
    return items;
}

ItemState TissotItem(std::int32_t state) {
    // State 1 still enables the item but leaves it unmarked; only 0 disables it.
    return {Number(CommandId::kTissotIndicatrices), state != 0, state == 3 ? 1 : state == 2 ? 2 : 0};
}

}  // namespace WinViewCommands
