#pragma once
// A set of style paths shown as a tree in a dialog's tree view, one item per path segment, with
// the selected item's path as the current path: the Line Styles and Assign Coverage dialogs pick
// a style path with it. The top level starts with "Map", then "Graticule" (when shown), then the
// other top-level paths in the order they were met; paths that differ only in letter case are one
// item, spelled as first met. Core side only; UI thread only.

#include "win/portable/dialogs/FormDialogs.h"

#include "mapdata/styles/Path.h"
#include "mapdata/styles/StyleTreeNode.h"

#include <map>
#include <set>

namespace WinForms {

// Style paths ordered by case-insensitive comparison of their texts (Path's own order).
using PathSet = std::set<Path>;

class StyleTreeView {
public:
    // Fills the tree `tree` with the shown paths (and all their prefixes), expands the item of
    // every prefix of each expanded path and of the initial path, makes the initial path current
    // (an initial path that is not shown selects no item but is still current), selects its item
    // and gives the tree the keyboard focus.
    StyleTreeView(IControls& controls, int tree, const PathSet& shown, const PathSet& expanded, const Path& initial);
    StyleTreeView(const StyleTreeView&) = delete;
    StyleTreeView& operator=(const StyleTreeView&) = delete;

    // Every command a form hears goes here first: true when it is the tree's notification (all of
    // them are the tree's to handle); `changed` tells whether the selection moved, the newly
    // selected item's path then being current.
    bool OnNotify(IControls& controls, int id, int notification, bool& changed);

    const Path& CurrentPath() const { return fCurrent; }

private:
    void InsertNode(IControls& controls, const StyleTreeNode& node, TreeItem parent);

    int fTree;
    StyleTreeNode fRoot;
    std::map<TreeItem, const StyleTreeNode*> fNodeOfItem;
    std::map<Path, TreeItem> fItemOfPath;
    Path fCurrent;
};

}  // namespace WinForms
