/*
 * Gives checked access to the page items of a document model. The root's first child must be the
 * group that holds the top-level items; failed casts and lookups become Formatting::Exception, so
 * callers receive usable references instead of null. On top of this it orders selections, tests
 * items against the inset page area and moves items while keeping the bounds of the enclosing
 * groups current.
 */
#include "controller/documents/PageItemAccess.h"

#include "document/file/LumDocument.h"
#include "document/pageitems/LumPageItem.h"
#include "document/pageitems/LumPageItemGroup.h"

#include "runtime/formatting/Formatting.h"

#include <set>

namespace PageItems {
namespace {

// Being noreturn, it lets callers go on to dereference after the check without a return of their
// own.
[[noreturn]] void ThrowNotADocument() { throw Formatting::Exception("Not a Lumora document"); }

}  // namespace

std::shared_ptr<ModelObject> TopGroup(const std::shared_ptr<Model>& model) {
    // The order matters: each test guards the pointer used by the next, and child 0 may only be
    // read once the count is known not to be zero.
    if (!model || !model->GetRoot() || model->GetRoot()->ChildCount() == 0) ThrowNotADocument();
    const auto& group = model->GetRoot()->GetChild(0);
    if (!dynamic_cast<LumPageItemGroup*>(group.get())) ThrowNotADocument();
    return group;
}

ILumDocument& Document(const std::shared_ptr<Model>& model) {
    auto* document = model ? dynamic_cast<ILumDocument*>(model->GetRoot().get()) : nullptr;
    if (!document) ThrowNotADocument();
    return *document;
}

ILumPageItem& Item(const std::shared_ptr<ModelObject>& object) {
    // A cast of a null pointer gives null, so an empty object ends in the same exception as one of
    // the wrong type.
    auto* item = dynamic_cast<ILumPageItem*>(object.get());
    if (!item) throw Formatting::Exception("Not a page item");
    return *item;
}

// Finds direct children only through the given group, which must not be null. The position is
// returned only when the lookup succeeds.
std::uint32_t PositionIn(const std::shared_ptr<ModelObject>& group, const std::shared_ptr<ModelObject>& object) {
    std::uint32_t position = 0;
    if (!group->IndexOfChild(object.get(), &position)) throw Formatting::Exception(kTopLevelText);
    return position;
}

MapSettings::Class& MapSettingsOf(const std::shared_ptr<ModelObject>& object) {
    auto* settings = dynamic_cast<MapSettings::Class*>(object.get());
    if (!settings) throw Formatting::Exception(kNoMapSettingsText);
    return *settings;
}

// Returns the wanted objects in the group's order, each once: with children A, B, C, a request for
// C, A, C gives A, C. One object outside the group throws and nothing is returned; an empty
// request gives an empty result.
Objects TopLevelObjects(const std::shared_ptr<Model>& model, const Objects& objects) {
    const auto top = TopGroup(model);
    std::set<const ModelObject*> members;
    for (std::uint32_t i = 0; i < top->ChildCount(); ++i) members.insert(top->GetChild(i).get());
    std::set<const ModelObject*> wanted;
    for (const auto& object : objects) {
        if (!members.count(object.get())) throw Formatting::Exception(kTopLevelText);
        wanted.insert(object.get());
    }
    Objects result;
    for (std::uint32_t i = 0; i < top->ChildCount(); ++i)
        if (wanted.count(top->GetChild(i).get())) result.push_back(top->GetChild(i));
    return result;
}

Rect2 DocumentArea(const std::shared_ptr<Model>& model) {
    const Rect2 page = Document(model).GetBounds();
    return Rect2(page.x0 + kAreaInset, page.y0 + kAreaInset, page.x1 - kAreaInset, page.y1 - kAreaInset);
}

// A query that moves nothing. One item wholly outside the area is enough for true; an item that
// overlaps it partly still counts as inside, and an empty group gives false.
bool LeaveDocumentArea(const std::shared_ptr<Model>& model) {
    const Rect2 area = DocumentArea(model);
    const auto top = TopGroup(model);
    for (std::uint32_t i = 0; i < top->ChildCount(); ++i)
        if (!Item(top->GetChild(i)).Bounds().Intersects(area)) return true;
    return false;
}

void CheckDocumentArea(const std::shared_ptr<Model>& model) {
    if (LeaveDocumentArea(model)) throw Formatting::Exception(kLeavesAreaText);
}

void InvalidateGroup(const std::shared_ptr<ModelObject>& object) {
    if (auto* group = dynamic_cast<LumPageItemGroup*>(object.get())) group->InvalidateBounds();
}

void InvalidateGroupsAbove(const std::shared_ptr<ModelObject>& object) {
    // Starts at the owner, so the object's own bounds are not touched. It climbs to the root, and
    // owners that are not groups are passed over.
    for (auto owner = object->GetOwner(); owner; owner = owner->GetOwner()) InvalidateGroup(owner);
}

void TranslateItem(const std::shared_ptr<ModelObject>& object, Vector2 offset) {
    // Comes first because it throws for anything that is not a page item, before any bounds are
    // invalidated.
    Item(object).Translate(offset);
    InvalidateGroupsAbove(object);
}

}  // namespace PageItems
