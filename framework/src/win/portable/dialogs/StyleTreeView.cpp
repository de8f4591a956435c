/*
 * Builds a tree of path nodes, copies it into the tree control and keeps maps in both directions
 * between items and paths. The constructor uses the path map to expand and select, and OnNotify
 * uses the item map to turn a selection into the current path. The item map points into fRoot, so
 * its nodes must stay in place while this object lives.
 */
#include "win/portable/dialogs/StyleTreeView.h"

#include "mapdata/styles/BuiltInPaths.h"

#include <vector>

WinForms::StyleTreeView::StyleTreeView(IControls& controls, int tree, const PathSet& shown, const PathSet& expanded,
                                       const Path& initial)
    : fTree(tree) {
    for (const Path& path : shown) fRoot.AddPath(path);
    // Graticule is moved first and Map second, so Map ends up in front. Both moves precede
    // insertion because items are added in child order.
    fRoot.MoveChildToFront(StylePath::kGraticule);
    fRoot.MoveChildToFront(StylePath::kMap);
    for (const auto& child : fRoot.Children()) InsertNode(controls, *child, 0);

    // The set removes prefixes shared by several paths, and those with no item in the tree are
    // skipped below.
    PathSet prefixes;
    std::vector<Path> lineage;
    for (const Path& path : expanded) {
        path.GetLineage(lineage);
        prefixes.insert(lineage.begin(), lineage.end());
    }
    initial.GetLineage(lineage);
    prefixes.insert(lineage.begin(), lineage.end());
    for (const Path& prefix : prefixes)
        if (const auto item = fItemOfPath.find(prefix); item != fItemOfPath.end()) controls.ExpandTreeItem(fTree, item->second);

    fCurrent = initial;
    const auto item = fItemOfPath.find(initial);
    controls.SelectTreeItem(fTree, item == fItemOfPath.end() ? 0 : item->second);
    controls.Focus(fTree);
}

// The parent goes in before its children because they need its item handle; 0 marks the top level.
void WinForms::StyleTreeView::InsertNode(IControls& controls, const StyleTreeNode& node, TreeItem parent) {
    const TreeItem item = controls.InsertTreeItem(fTree, parent, node.GetPath().GetLeafName().s);
    fNodeOfItem[item] = &node;
    fItemOfPath.emplace(node.GetPath(), item);
    for (const auto& child : node.Children()) InsertNode(controls, *child, item);
}

bool WinForms::StyleTreeView::OnNotify(IControls& controls, int id, int notification, bool& changed) {
    changed = false;
    // Commands of the form's other controls, and the tree's own WM_COMMANDs (focus and the like),
    // are not tree notifications.
    if (id != fTree || notification >= 0) return false;
    if (notification == kTreeSelectionChanged) {
        // A selection with no known node leaves the current path as it was and reports no change.
        const auto node = fNodeOfItem.find(controls.SelectedTreeItem(fTree));
        if (node != fNodeOfItem.end()) {
            fCurrent = node->second->GetPath();
            changed = true;
        }
    }
    return true;
}
