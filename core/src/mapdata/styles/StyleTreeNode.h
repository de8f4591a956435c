#pragma once
// A small tree of style paths, as the style dialogs show the hierarchy: each node a path and its
// children in order. The root holds the empty path. Used on the user-interface thread only.

#include "mapdata/styles/Path.h"

#include <memory>
#include <vector>

class StyleTreeNode {
public:
    StyleTreeNode() = default;
    explicit StyleTreeNode(const Path& path) : fPath(path) {}

    const Path& GetPath() const noexcept { return fPath; }
    const std::vector<std::unique_ptr<StyleTreeNode>>& Children() const noexcept { return fChildren; }

    // The first child whose path equals `path` (case ignored); a new childless one appended when
    // there is none.
    StyleTreeNode& FindOrAddChild(const Path& path);
    // Adds the path and each of its ancestors below this node, each once.
    void AddPath(const Path& path);
    // Moves the first child equal to `path` to the front, the others keeping their order; nothing
    // when there is no such child.
    void MoveChildToFront(const Path& path);

private:
    Path fPath;
    std::vector<std::unique_ptr<StyleTreeNode>> fChildren;
};
