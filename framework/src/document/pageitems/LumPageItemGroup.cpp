/*
 * Combines the children that are page items into one item and caches the union of their
 * rectangles. Bounds and DrawRect fill the cache through UpdateBounds when it is not valid, and it
 * then stays until InvalidateBounds drops it, so code that moves, adds or removes a member must
 * call that. The cache is part of the stored form, so a content snapshot carries it as well.
 */
#include "document/pageitems/LumPageItemGroup.h"

#include "document/model/ModelObjectFactory.h"

#include "numerics/geometry/PersistGeometry.h"

namespace {

const ModelObjectRegistration<LumPageItemGroup> kRegistration(LumPageItemGroup::kTypeName);

ILumPageItem* AsPageItem(const std::shared_ptr<ModelObject>& member) { return dynamic_cast<ILumPageItem*>(member.get()); }

}  // namespace

void LumPageItemGroup::UpdateBounds() {
    if (fBoundsValid) return;
    fDrawRect = fBounds = Rect2(0, 0, 0, 0);
    bool first = true;
    for (std::uint32_t i = 0; i < ChildCount(); ++i) {
        ILumPageItem* member = AsPageItem(GetChild(i));
        if (!member) continue;
        // The first member replaces the zero rectangle instead of joining it; otherwise a lone
        // member at (100, 100)-(200, 200) would yield (0, 0)-(200, 200).
        if (first) {
            fDrawRect = member->DrawRect();
            fBounds = member->Bounds();
            first = false;
        } else {
            fDrawRect.IncludeRect(member->DrawRect());
            fBounds.IncludeRect(member->Bounds());
        }
    }
    fBoundsValid = true;
}

void LumPageItemGroup::InvalidateBounds() {
    // With the cache already invalid nothing would change, so nothing is recorded. Otherwise the
    // record comes before the flag is cleared, since Write stores the flag.
    if (!fBoundsValid) return;
    MarkChanged();
    fBoundsValid = false;
}

void LumPageItemGroup::Write(PersistOStream& stream) {
    stream.WriteVersion(kPersistVersion);
    stream.WriteBool(fBoundsValid);
    if (fBoundsValid) {
        WriteRect2(stream, fDrawRect);
        WriteRect2(stream, fBounds);
    }
}

void LumPageItemGroup::Read(PersistIStream& stream) {
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(v);
    bool valid = false;
    stream.ReadBool(valid);
    Rect2 drawRect(0, 0, 0, 0), bounds(0, 0, 0, 0);
    if (valid) {
        ReadRect2(stream, drawRect);
        ReadRect2(stream, bounds);
    }
    fBoundsValid = valid;
    fDrawRect = drawRect;
    fBounds = bounds;
}

Rect2 LumPageItemGroup::Bounds() {
    UpdateBounds();
    return fBounds;
}

Rect2 LumPageItemGroup::DrawRect() {
    UpdateBounds();
    return fDrawRect;
}

bool LumPageItemGroup::HitTest(Vector2 point) {
    for (std::uint32_t i = 0; i < ChildCount(); ++i) {
        ILumPageItem* member = AsPageItem(GetChild(i));
        // The first member in child order whose bounds hold the point settles the answer, even
        // when its own test says no.
        if (member && RectContains(member->Bounds(), point)) return member->HitTest(point);
    }
    return false;
}

void LumPageItemGroup::Translate(Vector2 offset) {
    // A copy: a member's move must not disturb the walk.
    for (const auto& child : GetChildren())
        if (ILumPageItem* member = AsPageItem(child)) member->Translate(offset);
    InvalidateBounds();
}

bool LumPageItemGroup::GetResolution(double& pixelsPerPoint) {
    bool found = false;
    double common = 0;
    for (std::uint32_t i = 0; i < ChildCount(); ++i) {
        ILumPageItem* member = AsPageItem(GetChild(i));
        // A local takes each member's value, so the caller's variable changes only on success:
        // members with 2, none and 2 give 2, while 2 and 3 give false.
        double value = 0;
        if (!member || !member->GetResolution(value)) continue;
        if (!found) {
            found = true;
            common = value;
        } else if (!(value == common)) {
            return false;  // unequal, or unordered as a NaN is
        }
    }
    if (found) pixelsPerPoint = common;
    return found;
}
