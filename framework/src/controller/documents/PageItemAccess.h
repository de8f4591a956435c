#pragma once
// How the document commands reach the parts of a document model: its page, its top-level group
// and its page items, each failing with a Formatting::Exception rather than a null pointer.

#include "document/model/Model.h"
#include "document/model/ModelObject.h"

#include "map/settings/MapAttributes.h"
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <memory>

class ILumDocument;
class ILumPageItem;

namespace PageItems {

// The root's first child; "Not a Lumora document" when the model lacks the documents' shape.
std::shared_ptr<ModelObject> TopGroup(const std::shared_ptr<Model>& model);
ILumDocument& Document(const std::shared_ptr<Model>& model);
// "Not a page item" for other objects.
ILumPageItem& Item(const std::shared_ptr<ModelObject>& object);
// Its position among the group's members; "Only operates on top-level objects" when absent.
std::uint32_t PositionIn(const std::shared_ptr<ModelObject>& group, const std::shared_ptr<ModelObject>& object);
// The object's map settings; "Object has no map settings to change." for an item without.
MapSettings::Class& MapSettingsOf(const std::shared_ptr<ModelObject>& object);
// The groups holding `object`, up to the top-level group, forget their cached extent (a moved
// or removed member changes it without their knowing).
void InvalidateGroupsAbove(const std::shared_ptr<ModelObject>& object);
// `object` itself when it is a group.
void InvalidateGroup(const std::shared_ptr<ModelObject>& object);
// ILumPageItem::Translate, then InvalidateGroupsAbove.
void TranslateItem(const std::shared_ptr<ModelObject>& object, Vector2 offset);

}  // namespace PageItems
