#pragma once
// The Paste Attributes dialog (template 140): which groups of map settings are pasted from the
// copied map onto the selected ones, chosen in a list that selects several items by single clicks,
// with All and None. The last confirmed choice is kept in the preference "lastPasteAttributesKeys"
// (also an empty one) and preselected the next time. Core side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace WinForms {

class PasteAttributesDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 140;
    enum Control : int {
        kGroups = IDC_PASTE_ATTRIBUTES_GROUPS, kAll = IDC_PASTE_ATTRIBUTES_ALL, kNone = IDC_PASTE_ATTRIBUTES_NONE,
    };
    static constexpr const char* kPreference = "lastPasteAttributesKeys";

    // The groups offered: keys and names in parallel, shown in this order.
    struct GroupList {
        std::vector<std::int32_t> keys;
        std::vector<std::string> names;
    };

    // Runs the dialog; true when the user confirmed a choice of at least one group, `chosen` then
    // holding their keys in list order (replacing what it held).
    static bool Run(const GroupList& groups, std::vector<std::int32_t>& chosen);

    PasteAttributesDlgManager(const GroupList& groups, std::vector<std::int32_t>& chosen)
        : fGroups(groups), fChosen(chosen) {}
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    const GroupList& fGroups;
    std::vector<std::int32_t>& fChosen;
};

}  // namespace WinForms
