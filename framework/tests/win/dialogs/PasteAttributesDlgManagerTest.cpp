// The Paste Attributes dialog: the groups in list order, the remembered choice, All and None, and
// what OK and Cancel store and return.

#include "win/portable/dialogs/PasteAttributesDlgManager.h"

#include "FormTestSupport.h"

namespace {

using PasteDlg = WinForms::PasteAttributesDlgManager;
using WinForms::HeadlessControls;

// Offers five attribute groups, selects some in the list and checks the returned keys against the
// remembered ones. Keys and names are parallel lists, and the controls work with list indexes
// while the output and the preference hold keys. Key 13 stands at index 3 and key 3 at index 4, so
// a mix-up of index and key shows.
class PasteAttributesDialog : public FormTest {
protected:
    PasteDlg::GroupList fGroups{{0, 1, 2, 13, 3}, {"Boundaries", "Databases", "Datum", "Distortion Visualization", "Graticule"}};
    // The 99 is no offered key, so finding it afterwards proves that the dialog did not touch the
    // output.
    std::vector<std::int32_t> fChosen{99};
};

// The fallback 77 tells a missing preference from a stored empty list, which reads back as empty.
std::vector<std::uint32_t> StoredPasteKeys() { return PreferenceStore::GetUInt32List(PasteDlg::kPreference, {77}); }

TEST_F(PasteAttributesDialog, WithNoStoredChoiceTheListOpensWithNothingSelected) {
    HeadlessControls controls;
    PasteDlg dialog(fGroups, fChosen);
    Open(dialog, controls);
    EXPECT_EQ(controls.At(PasteDlg::kGroups).items, fGroups.names);
    EXPECT_TRUE(controls.SelectedItems(PasteDlg::kGroups).empty());
}

TEST_F(PasteAttributesDialog, TheStoredChoiceIsPreselectedWithoutKeysNoLongerOffered) {
    // Key 1 is at index 1 and key 3 at index 4. Key 42 is not in the list and is dropped, and the
    // stored order has no effect on the selection.
    PreferenceStore::SetUInt32List(PasteDlg::kPreference, {3, 42, 1});
    HeadlessControls controls;
    PasteDlg dialog(fGroups, fChosen);
    Open(dialog, controls);
    EXPECT_EQ(controls.SelectedItems(PasteDlg::kGroups), (std::vector<int>{1, 4}));
}

TEST_F(PasteAttributesDialog, OKReturnsTheKeysInListOrderAndRemembersThem) {
    HeadlessControls controls;
    PasteDlg dialog(fGroups, fChosen);
    Open(dialog, controls);
    // The indexes are given in reverse, yet the keys come back by list position: index 0 gives key
    // 0, then index 3 gives key 13.
    controls.SelectItems(dialog, PasteDlg::kGroups, {3, 0});
    controls.Click(dialog, WinForms::kOK);
    EXPECT_EQ(controls.Code(), WinForms::kOK);
    EXPECT_EQ(fChosen, (std::vector<std::int32_t>{0, 13}));
    EXPECT_EQ(StoredPasteKeys(), (std::vector<std::uint32_t>{0, 13}));
}

TEST_F(PasteAttributesDialog, AllAndNoneSelectEveryGroupOrNone) {
    HeadlessControls controls;
    PasteDlg dialog(fGroups, fChosen);
    Open(dialog, controls);
    controls.Click(dialog, PasteDlg::kAll);
    EXPECT_EQ(controls.SelectedItems(PasteDlg::kGroups), (std::vector<int>{0, 1, 2, 3, 4}));
    controls.Click(dialog, PasteDlg::kNone);
    EXPECT_TRUE(controls.SelectedItems(PasteDlg::kGroups).empty());
}

TEST_F(PasteAttributesDialog, OKWithNothingSelectedEndsAsCancelButStoresTheEmptyChoice) {
    PreferenceStore::SetUInt32List(PasteDlg::kPreference, {2});
    HeadlessControls controls;
    PasteDlg dialog(fGroups, fChosen);
    Open(dialog, controls);
    controls.Click(dialog, PasteDlg::kNone);
    controls.Click(dialog, WinForms::kOK);
    EXPECT_TRUE(controls.Ended());
    // An empty selection reports the same code as Cancel and leaves the output alone, but unlike
    // Cancel it replaces the stored {2}.
    EXPECT_EQ(controls.Code(), 0);
    EXPECT_EQ(fChosen, std::vector<std::int32_t>{99});
    EXPECT_TRUE(StoredPasteKeys().empty());
}

TEST_F(PasteAttributesDialog, CancelLeavesTheStoredChoiceAndTheOutput) {
    PreferenceStore::SetUInt32List(PasteDlg::kPreference, {2});
    HeadlessControls controls;
    PasteDlg dialog(fGroups, fChosen);
    Open(dialog, controls);
    controls.Click(dialog, PasteDlg::kAll);
    controls.Click(dialog, WinForms::kCancel);
    EXPECT_EQ(controls.Code(), 0);
    // All five groups were selected when Cancel was clicked, so the unchanged {2} shows that a
    // selection is stored on OK and not as it is made.
    EXPECT_EQ(StoredPasteKeys(), std::vector<std::uint32_t>{2});
    EXPECT_EQ(fChosen, std::vector<std::int32_t>{99});
}

}  // namespace
