#pragma once
// How the document commands reach the parts of a document model: its page, its top-level group
// and its page items, each failing with a Formatting::Exception rather than a null pointer; and
// the document area, the page inset by 5 points on every side, that every top-level item must
// meet (touching counts).

#include "document/model/Model.h"
#include "document/model/ModelObject.h"

#include "map/settings/MapAttributes.h"
#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

class ILumDocument;
class ILumPageItem;

namespace PageItems {

using Objects = std::vector<std::shared_ptr<ModelObject>>;

inline constexpr double kAreaInset = 5;
inline constexpr const char* kLeavesAreaText =
    "The requested action would cause one or more objects to leave the document area.";
inline constexpr const char* kTopLevelText = "Only operates on top-level objects";
inline constexpr const char* kNoMapSettingsText = "Object has no map settings to change.";

// The root's first child; "Not a Lumora document" when the model lacks the documents' shape.
std::shared_ptr<ModelObject> TopGroup(const std::shared_ptr<Model>& model);
ILumDocument& Document(const std::shared_ptr<Model>& model);
// "Not a page item" for other objects.
ILumPageItem& Item(const std::shared_ptr<ModelObject>& object);
// Its position among the group's members; "Only operates on top-level objects" when absent.
std::uint32_t PositionIn(const std::shared_ptr<ModelObject>& group, const std::shared_ptr<ModelObject>& object);
// The object's map settings; "Object has no map settings to change." for an item without.
MapSettings::Class& MapSettingsOf(const std::shared_ptr<ModelObject>& object);
// The top-level members among `objects`, in stacking order (front first), each once;
// kTopLevelText when one of `objects` is not a top-level member.
Objects TopLevelObjects(const std::shared_ptr<Model>& model, const Objects& objects);
// The page (0, 0)-(width, height) inset by kAreaInset.
Rect2 DocumentArea(const std::shared_ptr<Model>& model);
// Whether some top-level item's bounds no longer meet the document area.
bool LeaveDocumentArea(const std::shared_ptr<Model>& model);
// kLeavesAreaText when LeaveDocumentArea.
void CheckDocumentArea(const std::shared_ptr<Model>& model);
// The groups holding `object`, up to the top-level group, forget their cached extent (a moved
// or removed member changes it without their knowing).
void InvalidateGroupsAbove(const std::shared_ptr<ModelObject>& object);
// `object` itself when it is a group.
void InvalidateGroup(const std::shared_ptr<ModelObject>& object);
// ILumPageItem::Translate, then InvalidateGroupsAbove.
void TranslateItem(const std::shared_ptr<ModelObject>& object, Vector2 offset);

}  // namespace PageItems
