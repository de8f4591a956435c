/*
 * Lets the user pick a projection from a catalogue tree and choose which map settings survive the
 * change. Opening copies the record's flags to the check boxes and builds the tree, which looks up
 * the current projection by name. Commands reach the tree first; selecting a projection there
 * makes it the chosen one, moves the mark and loads its description page, while commands from
 * other controls fall to the dialog. OK checks the chosen name against the catalogue before it
 * writes the record.
 */
#include "win/portable/dialogs/ChangeProjectionDlgManager.h"

#include "catalogue/registry/ProjectionInfoPage.h"
#include "runtime/errors/Assertion.h"
#include "uimodel/coreui/CoreUI.h"

#include <array>

namespace WinForms {

namespace {

using ProjectionHierarchy::Object;

// The order here must match RetainFlags below, since the two arrays are paired by index; a box
// added to one needs its flag at the same place in the other, or the dialog would load and store
// the wrong setting.
constexpr std::array<int, 5> kRetainBoxes{
    ChangeProjectionDlgManager::kRetainBoundaries, ChangeProjectionDlgManager::kRetainDatum,
    ChangeProjectionDlgManager::kRetainInterruptions, ChangeProjectionDlgManager::kRetainCenter,
    ChangeProjectionDlgManager::kRetainParameters};

std::array<bool*, 5> RetainFlags(ChangeProjectionDialogOutput& output) {
    return {&output.fRetainBoundaries, &output.fRetainDatum, &output.fRetainInterruptions, &output.fRetainCenter,
            &output.fRetainParameters};
}

}  // namespace

ChangeProjectionTree::ChangeProjectionTree(IControls& controls, int tree, int page, const UTF8String& chosen)
    : fTree(tree), fPage(page), fRoot(ProjectionHierarchy::Build()) {
    const auto& classes = fRoot->GetChildren();
    if (classes.size() != kClassCount) AssertionFailed(__FILE__, __LINE__, "Not enough class icons");

    // Image 0 is never shown: the first icon stands there too, so that class k shows image k.
    std::vector<int> icons{kFirstClassIcon};
    // Seven entries result: 144, then 144 to 149, so image 1 is 144 and image 6 is 149.
    for (int k = 0; k < kClassCount; ++k) icons.push_back(kFirstClassIcon + k);
    int k = 0;
    for (const auto& projectionClass : classes) {
        TreeItem classItem = 0;
        AddItem(controls, projectionClass, 0, classItem);
        // The count is raised before use, so the first class gets image 1; a class past the last
        // icon gets none.
        if (++k <= kClassCount) controls.SetTreeItemStateImage(tree, classItem, k);
        for (const auto& child : projectionClass->GetChildren()) {
            TreeItem childItem = 0;
            AddItem(controls, child, classItem, childItem);
            if (const auto family = child->AsFamily())
                for (const auto& projection : family->GetChildren()) {
                    TreeItem projectionItem = 0;
                    AddItem(controls, projection, childItem, projectionItem);
                }
        }
    }
    controls.SetTreeStateImages(tree, icons, kRowHeight);

    // While this constructor runs the dialog's fTree is still null, so a selection notification
    // arriving now does not reach OnNotify; the choice, the mark and the page are therefore set
    // here by hand.
    if (const auto projection = ProjectionHierarchy::FindProjection(fRoot, chosen, nullptr, nullptr)) {
        fChosen = projection->GetCanonicalName();
        fMarked = ItemOf(*projection);
        controls.SelectTreeItem(tree, fMarked);
    }
    UpdateDescription(controls);
    controls.Focus(tree);
}

void ChangeProjectionTree::AddItem(IControls& controls, const std::shared_ptr<Object>& node, TreeItem parent,
                                   TreeItem& item) {
    item = controls.InsertTreeItem(fTree, parent, node->GetLocalizedName().s);
    // An item that could not be inserted stays out of both maps, so 0 is never a key of fNodeOf
    // and ItemOf answers 0 for its node.
    if (!item) return;
    fItemOf.emplace(node.get(), item);
    fNodeOf.emplace(item, node);
}

TreeItem ChangeProjectionTree::ItemOf(const Object& node) const {
    const auto found = fItemOf.find(&node);
    return found == fItemOf.end() ? 0 : found->second;
}

bool ChangeProjectionTree::OnNotify(IControls& controls, int id, int notification) {
    if (id != fTree) return false;
    switch (notification) {
    case kTreeSelectionChanged: {
        const auto found = fNodeOf.find(controls.SelectedTreeItem(fTree));
        // No selection gives item 0, which has no node, so the deselection that UpdateMarks makes
        // ends here instead of running the marking again.
        if (found == fNodeOf.end()) return true;
        if (const auto projection = found->second->AsProjection()) {
            fChosen = projection->GetCanonicalName();
            UpdateMarks(controls);
            UpdateDescription(controls);
        } else {
            UpdateMarks(controls);
        }
        return true;
    }
    case kTreeItemExpanded: UpdateMarks(controls); return true;
    case kTreeFocused:
        if (!fChosen.empty())
            if (const auto projection = ProjectionHierarchy::FindProjection(fRoot, fChosen, nullptr, nullptr))
                controls.SelectTreeItem(fTree, ItemOf(*projection));
        return true;
    default: return true;
    }
}

// The chosen projection is drawn as selected while its class (and family) are open; the caret
// selection goes, so that a class or family the user clicked does not look chosen.
void ChangeProjectionTree::UpdateMarks(IControls& controls) {
    std::shared_ptr<ProjectionHierarchy::Class> projectionClass;
    std::shared_ptr<ProjectionHierarchy::Family> family;
    TreeItem target = 0;
    if (const auto projection = ProjectionHierarchy::FindProjection(fRoot, fChosen, &projectionClass, &family)) {
        const bool visible = controls.IsTreeItemExpanded(fTree, ItemOf(*projectionClass)) &&
                             (!family || controls.IsTreeItemExpanded(fTree, ItemOf(*family)));
        if (visible) target = ItemOf(*projection);
    }
    const TreeItem caret = controls.SelectedTreeItem(fTree);
    // There is nothing to do only when caret, mark and target agree. With item 7 marked, its
    // branch open and class item 2 clicked, the caret is 2 and the target 7, so the caret
    // selection is dropped and 7 is highlighted again.
    if (target == caret && target == fMarked) return;
    if (caret) controls.SelectTreeItem(fTree, 0);
    if (fMarked) controls.HighlightTreeItem(fTree, fMarked, false);
    if (target) controls.HighlightTreeItem(fTree, target, true);
    fMarked = target;
}

void ChangeProjectionTree::UpdateDescription(IControls& controls) {
    if (!fPage) return;
    UTF8String path;
    const bool exists = !fChosen.empty() && ProjectionInfoPage(fChosen, path);
    controls.SetText(fPage, exists ? path.s : "about:blank");
}

bool ChangeProjectionDlgManager::Run(const ChangeProjectionDialogOutput& input, ChangeProjectionDialogOutput& output) {
    output = input;
    ChangeProjectionDlgManager dialog(output);
    return WinForms::Run(dialog) == kOK;
}

void ChangeProjectionDlgManager::OnOpen(IControls& controls) {
    const auto flags = RetainFlags(fOutput);
    for (std::size_t n = 0; n < kRetainBoxes.size(); ++n) controls.SetChecked(kRetainBoxes[n], *flags[n]);
    // The web form has to stand in the placeholder before the tree is built, because the tree's
    // constructor already sends a page address to it.
    controls.ReplacePlaceholder(kPage, CustomWindow::kWebForm);
    controls.SetText(kPage, "about:blank");
    fTree = std::make_unique<ChangeProjectionTree>(controls, kTree, kPage, fOutput.fProjectionName);
}

void ChangeProjectionDlgManager::OnCommand(IControls& controls, int id, int notification) {
    if (fTree && fTree->OnNotify(controls, id, notification)) return;
    switch (id) {
    case kOK: {
        // The record changes only when the dialog closes with it, so that a refused OK followed
        // by Cancel still hands back the caller's record untouched.
        const UTF8String chosen = fTree ? fTree->Chosen() : UTF8String();
        // A name the catalogue does not know is refused with a message, and leaving the switch
        // without End keeps the dialog open.
        if (!ProjectionHierarchy::FindProjection(ProjectionHierarchy::Build(), chosen, nullptr, nullptr)) {
            CoreUI::ShowErrorMessage(UTF8String("Please select a projection"));
            break;
        }
        const auto flags = RetainFlags(fOutput);
        for (std::size_t n = 0; n < kRetainBoxes.size(); ++n) *flags[n] = controls.IsChecked(kRetainBoxes[n]);
        fOutput.fProjectionName = chosen;
        controls.End(kOK);
        break;
    }
    case kCancel: controls.End(0); break;
    case kAll:
    case kNone:
        for (int box : kRetainBoxes) controls.SetChecked(box, id == kAll);
        break;
    default: break;
    }
}

}  // namespace WinForms
