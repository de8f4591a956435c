#pragma once
// The Change Projection dialog (template 136): the whole catalogue as a tree (classes, families,
// projections), the chosen projection's description page beside it, and the five flags of what
// the map keeps. Core side only; UI thread only.
//
// The tree marks the chosen projection: it stays drawn as selected while its branch is open, even
// when the user selects a class or family (which changes nothing else); collapsing its branch
// takes the mark away and opening it again brings it back; the tree taking the focus moves the
// caret back to it. Each class shows its icon (state image k for the k-th class).

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include "map/settings/MapAttributes.h"
#include "uimodel/projectionhierarchy/ProjectionHierarchy.h"

#include <map>
#include <memory>

namespace WinForms {

// The tree's behaviour over the form's tree view.
class ChangeProjectionTree {
public:
    // The class icons: PNG resources 144 to 149, one per class in class order.
    static constexpr int kFirstClassIcon = 144;
    static constexpr int kClassCount = 6;
    static constexpr int kRowHeight = 22;

    // Fills the tree `tree` with the catalogue, gives the classes their icons, chooses and marks
    // `chosen` when the catalogue knows it (else nothing is chosen), shows its page in the web
    // form `page` (0: none) and gives the tree the focus.
    ChangeProjectionTree(IControls& controls, int tree, int page, const UTF8String& chosen);
    ChangeProjectionTree(const ChangeProjectionTree&) = delete;
    ChangeProjectionTree& operator=(const ChangeProjectionTree&) = delete;

    // Every command the form hears goes here first: true when it is the tree's.
    bool OnNotify(IControls& controls, int id, int notification);

    // The canonical name of the chosen projection; empty while none is chosen.
    const UTF8String& Chosen() const { return fChosen; }
    // The item drawn as the chosen projection, 0 for none.
    TreeItem Marked() const { return fMarked; }
    // The item of a node of the catalogue, 0 for none.
    TreeItem ItemOf(const ProjectionHierarchy::Object& node) const;
    const std::shared_ptr<ProjectionHierarchy::Root>& Root() const { return fRoot; }

private:
    void AddItem(IControls& controls, const std::shared_ptr<ProjectionHierarchy::Object>& node, TreeItem parent,
                 TreeItem& item);
    void UpdateMarks(IControls& controls);
    void UpdateDescription(IControls& controls);

    int fTree;
    int fPage;
    TreeItem fMarked = 0;
    UTF8String fChosen;
    std::shared_ptr<ProjectionHierarchy::Root> fRoot;
    std::map<const ProjectionHierarchy::Object*, TreeItem> fItemOf;
    std::map<TreeItem, std::shared_ptr<ProjectionHierarchy::Object>> fNodeOf;
};

class ChangeProjectionDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 136;
    enum Control : int {
        kTree = IDC_CHANGE_PROJECTION_TREE,
        kRetainBoundaries = IDC_CHANGE_PROJECTION_RETAIN_BOUNDARIES,
        kRetainDatum = IDC_CHANGE_PROJECTION_RETAIN_DATUM,
        kRetainInterruptions = IDC_CHANGE_PROJECTION_RETAIN_INTERRUPTIONS,
        kRetainCenter = IDC_CHANGE_PROJECTION_RETAIN_CENTER,
        kRetainParameters = IDC_CHANGE_PROJECTION_RETAIN_PARAMETERS,
        kPage = IDC_CHANGE_PROJECTION_PAGE,
        kAll = IDC_CHANGE_PROJECTION_ALL,
        kNone = IDC_CHANGE_PROJECTION_NONE,
    };

    // Shows the dialog over a copy of `input`; true on OK, `output` then the user's choice (on
    // Cancel it equals the input).
    static bool Run(const ChangeProjectionDialogOutput& input, ChangeProjectionDialogOutput& output);

    explicit ChangeProjectionDlgManager(ChangeProjectionDialogOutput& output) : fOutput(output) {}
    int Template() const override { return kTemplate; }
    const ChangeProjectionTree* Tree() const { return fTree.get(); }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    ChangeProjectionDialogOutput& fOutput;
    std::unique_ptr<ChangeProjectionTree> fTree;
};

}  // namespace WinForms
