#pragma once
// LumPageItemGroup (type name "Group"): the page item that holds other page items, its children
// in the model, in child order. Every document has one as the first child of its root. A group
// draws nothing itself; it caches the union of its members' rectangles, passes hit tests and
// moves on to its members, and reports the resolution they agree on.
//
// The cache is part of the stored form and of content snapshots, so undo and redo put back a
// cache that fits the members they put back. It is filled lazily, without recording a change;
// whoever changes the members' extent through other paths than the group's own Translate (the
// commands that move items, make or dissolve groups) calls InvalidateBounds on the groups above.
//
// Stored form: version 0x3000000, the valid flag (bool), and when it is true the draw rectangle
// and the bounds (Rect2 each). The members follow as the group's children.

#include "document/pageitems/LumPageItem.h"

class LumPageItemGroup : public LumPageItem {
public:
    static constexpr const char* kTypeName = "Group";

    // Recomputes the cache when it is not valid: the union of the members' rectangles, all zero
    // without members.
    void UpdateBounds();
    // When the cache is valid: records the change and marks it not valid.
    void InvalidateBounds();
    bool BoundsValid() const noexcept { return fBoundsValid; }

    void Write(PersistOStream& stream) override;
    void Read(PersistIStream& stream) override;

    Rect2 Bounds() override;
    Rect2 DrawRect() override;
    // The first member, in child order, whose bounds hold the point decides with its own test.
    bool HitTest(Vector2 point) override;
    // Every member, in child order; then InvalidateBounds.
    void Translate(Vector2 offset) override;
    void Draw(const DrawContext&) override {}
    void RenderImage(LayerSink&) override {}
    // The value every member that has one agrees on; false when none has one or two disagree.
    bool GetResolution(double& pixelsPerPoint) override;

private:
    bool fBoundsValid = false;
    Rect2 fDrawRect{0, 0, 0, 0};
    Rect2 fBounds{0, 0, 0, 0};
};
