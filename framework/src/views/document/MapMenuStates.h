#pragma once
// The map menus' check marks and their setters: each collector summarises the selected maps for
// the window, each setter applies a choice, in one change, to the maps that do not have it yet
// (so choosing the item that is already checked adds no undo step). A selected map that does not
// answer a setting (not yet drawn, say) is left out of that setting's summary and change. Made
// over the selection when a menu is updated or chosen; UI thread only.

#include "views/document/MapSelection.h"
#include "views/document/ViewController.h"
#include "views/document/ViewUI.h"

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <map>
#include <set>

namespace MenuCheck {
// The check state the window puts on a menu item.
enum State : std::int32_t { kUnchecked = 0, kMixed = 1, kChecked = 2 };
}  // namespace MenuCheck

class MapMenuStates {
public:
    // The Bézier key of the generalization state and setter.
    static constexpr std::int32_t kBezierKey = 0x8000;

    // Neither the controller nor the UI is owned; both outlive the menus.
    MapMenuStates(MapSelection selection, IViewController& controller, IViewUI& ui)
        : fSelection(std::move(selection)), fController(controller), fUI(ui) {}

    // Bits 1 draft, 2 proof, 4 final, 8 the maps differ; 0 without maps.
    std::int32_t GetQualityState() const;
    void SetQuality(std::uint16_t quality);
    // 0 no map, 1 all off, 2 all on, 3 mixed.
    std::int32_t GetTissotState() const;
    void ToggleTissot();
    // Keys 0, 1, 2 and kBezierKey to menu check states; empty without a selection.
    std::map<std::int32_t, std::int32_t> GetGeneralizationState() const;
    void SetGeneralization(std::int32_t value);
    // Interruption kinds 0 to 10 to menu check states; empty without a selection. Gores and the
    // rosette ask their count (and the rosette its formulation) first, until it is a whole number
    // or the dialog is cancelled.
    std::map<std::int32_t, std::int32_t> GetInterruptionState() const;
    void SetInterruption(std::int32_t kind);
    // The projections of the selected maps.
    void GetProjectionMenuState(std::set<UTF8String>& names) const;
    // The selected maps of another projection change to `projectionName`.
    void ChooseProjection(const UTF8String& projectionName);

private:
    MapSelection fSelection;
    IViewController& fController;
    IViewUI& fUI;
};
