/*
 * Translates between positions in the list and the groups' keys. Opening turns the stored keys
 * into selected positions, OK turns the selected positions back into keys. Both ways rely on the
 * list items standing in the order of the group list, so that a position indexes names and keys
 * alike.
 */
#include "win/portable/dialogs/PasteAttributesDlgManager.h"

#include "runtime/persist/PreferenceStore.h"

#include <algorithm>

bool WinForms::PasteAttributesDlgManager::Run(const GroupList& groups, std::vector<std::int32_t>& chosen) {
    PasteAttributesDlgManager dialog(groups, chosen);
    return WinForms::Run(dialog) == kOK;
}

void WinForms::PasteAttributesDlgManager::OnOpen(IControls& controls) {
    for (const std::string& name : fGroups.names) controls.AddItem(kGroups, name);
    std::vector<int> positions;
    // The store holds unsigned numbers; the cast back to signed restores negative keys as they
    // were before OK converted them.
    for (std::uint32_t key : PreferenceStore::GetUInt32List(UTF8String(kPreference), {})) {
        const auto found = std::find(fGroups.keys.begin(), fGroups.keys.end(), std::int32_t(key));
        // A key no longer offered is passed over.
        if (found != fGroups.keys.end()) positions.push_back(int(found - fGroups.keys.begin()));
    }
    controls.SetSelectedItems(kGroups, positions);
}

void WinForms::PasteAttributesDlgManager::OnCommand(IControls& controls, int id, int notification) {
    if (notification != kClicked) return;
    switch (id) {
    case kOK: {
        const std::vector<int> selected = controls.SelectedItems(kGroups);
        std::vector<std::int32_t> keys;
        // `at` throws when a position has no key, as when there are more names than keys.
        for (int position : selected) keys.push_back(fGroups.keys.at(std::size_t(position)));
        PreferenceStore::SetUInt32List(UTF8String(kPreference), std::vector<std::uint32_t>(keys.begin(), keys.end()));
        // Nothing chosen ends the dialog as Cancel does, the empty choice stored.
        if (keys.empty()) {
            controls.End(0);
            return;
        }
        // The only write to the caller's vector: after Cancel or an empty choice it still holds
        // what it held before.
        fChosen = keys;
        controls.End(kOK);
        return;
    }
    case kCancel: controls.End(0); return;
    case kAll: {
        std::vector<int> all(fGroups.names.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = int(i);
        controls.SetSelectedItems(kGroups, all);
        return;
    }
    case kNone: controls.SetSelectedItems(kGroups, {}); return;
    default: return;
    }
}
