/*
 * Finds children by linear search, and grows or reorders the tree on top of that search.
 */
#include "mapdata/styles/StyleTreeNode.h"

#include <algorithm>

namespace {

auto FindChild(std::vector<std::unique_ptr<StyleTreeNode>>& children, const Path& path) {
    return std::find_if(children.begin(), children.end(),
                        [&](const std::unique_ptr<StyleTreeNode>& child) { return child->GetPath() == path; });
}

}  // namespace

StyleTreeNode& StyleTreeNode::FindOrAddChild(const Path& path) {
    if (auto it = FindChild(fChildren, path); it != fChildren.end()) return **it;
    fChildren.push_back(std::make_unique<StyleTreeNode>(path));
    return *fChildren.back();
}

void StyleTreeNode::AddPath(const Path& path) {
    std::vector<Path> lineage;
    path.GetLineage(lineage);
    StyleTreeNode* node = this;
    // The lineage runs from the topmost ancestor down, so each step belongs under the node just
    // reached.
    for (const Path& step : lineage) node = &node->FindOrAddChild(step);
}

void StyleTreeNode::MoveChildToFront(const Path& path) {
    const auto it = FindChild(fChildren, path);
    // Rotating only up to the found child turns A, B, C, D into C, A, B, D when C is moved.
    if (it != fChildren.end()) std::rotate(fChildren.begin(), it, it + 1);
}
