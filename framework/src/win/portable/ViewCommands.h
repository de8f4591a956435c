#pragma once
// The commands that reach a document window's view, and the check marks of its map menus: which
// identifier goes to the script menu, the projection menus, one of the window's own steps or the
// view's operation, and what each map-menu item shows for the selected maps. The document view
// window implements the targets; tests script them. Plain types only (the Winelib side includes
// this header). UI thread only.

#include "views/document/CommandId.h"

#include <cstdint>
#include <map>
#include <vector>

namespace WinViewCommands {

// What a window does with the commands that reach its view.
class ITarget {
public:
    virtual ~ITarget() = default;
    virtual bool IsScriptCommand(int id) = 0;
    virtual void RunScript(int id) = 0;
    virtual bool IsProjectionCommand(int id) = 0;
    virtual void ChooseProjection(int id) = 0;
    // The view's own operation; false when the view does not know the identifier.
    virtual bool RunViewCommand(int id) = 0;

    // The window's own steps.
    virtual void PlaceImage() = 0;
    virtual void CenterSelection(bool inWindow) = 0;      // else in the document
    virtual void ScaleSelectedMaps(bool toWindow) = 0;    // else to the document
    virtual void DocumentLayout() = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void FitInWindow() = 0;
    virtual void ActualSize() = 0;
    virtual void ActualPixelsOfSelection() = 0;
    virtual void ToggleRulers() = 0;
    virtual void TogglePageBoundaries() = 0;
    virtual void ShowPersistHistory() = 0;
    virtual void AddTestPageItems() = 0;
    virtual void PlaceVectorTestItem() = 0;
    virtual void AddLayerToPlacedImage() = 0;
};

// Runs a command: the script menu first, then the projection menus, then the window's own
// steps, then the view. False when nobody took it (the window's default processing follows).
bool Dispatch(int id, ITarget& target);

// The command-enabled question for a command the window answers without the view (Persist
// History); -1 for every other command.
int WindowAnswer(int id) noexcept;

// One menu item's state: enabled, and its check mark (0 none, 1 the program's own mark for a
// mixed selection, 2 the system's).
struct ItemState {
    int id = 0;
    bool enabled = false;
    int check = 0;
    bool operator==(const ItemState&) const = default;
};

// Quality: bits 1 draft, 2 proof, 4 final, 8 the maps differ (0 without maps).
std::vector<ItemState> QualityItems(std::int32_t flags);
// Generalization: the level item and the four methods, from the method codes' check states
// (empty without a selected map).
std::vector<ItemState> GeneralizationItems(const std::map<std::int32_t, std::int32_t>& state);
// Interruptions: the eleven kinds' items from the kinds' check states (empty without a selected
// map).
std::vector<ItemState> InterruptionItems(const std::map<std::int32_t, std::int32_t>& state);
// Tissot: 0 no selected map, 1 all off, 2 all on, 3 mixed.
ItemState TissotItem(std::int32_t state);

}  // namespace WinViewCommands
