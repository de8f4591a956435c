/*
 * Copies a fixed set of map attributes to a process-wide clipboard and hands chosen groups of them
 * on for pasting. One table of groups drives both sides: the sorted union of its keys decides what
 * is copied, and a group's identifier selects what goes into a bag. CopyAttributes must run before
 * anything can be gathered. Objects behind shared pointers are duplicated on the way in for the
 * keys that name a type, so the clipboard has its own.
 */
#include "uimodel/pasteattributes/PasteAttributes.h"

#include "graphics/linestyles/LineStyles.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "mapdata/record/DatabaseAttr.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ProjectionParameterArray.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

struct PasteAttributesGroup {
    int identifier;
    const char* name;
    std::vector<int> keys;
};

const std::vector<PasteAttributesGroup>& PasteAttributesGroups() {
    // Identifiers do not follow the row order: the fourth row has 13. Rows are therefore looked up
    // by identifier, and each key appears in one row only.
    static const std::vector<PasteAttributesGroup> groups = {
        {0, "Boundaries", {11, 15, 22}},
        {1, "Databases", {10}},
        {2, "Datum", {9, 20}},
        {13, "Distortion Visualization", {21, 23}},
        {14, "Generalization", {25, 29, 30}},
        {3, "Graticule", {7}},
        {4, "Interruptions", {18}},
        {5, "Line Styles", {12}},
        {6, "Nominal Scale", {1}},
        {7, "Projection", {5}},
        {8, "Projection Center", {8}},
        {9, "Projection Parameters", {6}},
        {10, "Quality", {13}},
        {11, "Resolution", {3}},
        {12, "Affine transformation", {14}},
        {15, "Tissot Indicatrices", {27}},
        {16, "Undistorted Location", {31}},
    };
    return groups;
}

// The clipboard: nothing until the first copy.
std::optional<PasteAttributes::AttributeBag>& PasteAttributesClipboard() {
    static std::optional<PasteAttributes::AttributeBag> clipboard;
    return clipboard;
}

// A shared constant object, cloned through its own Clone; an empty pointer stays empty.
template <class T>
std::any PasteAttributesCloned(const std::any& value) {
    const auto& object = std::any_cast<const std::shared_ptr<const T>&>(value);
    // The result still holds a typed null pointer rather than being an empty any, so a later cast
    // to the same pointer type succeeds.
    if (!object) return std::shared_ptr<const T>();
    return std::shared_ptr<const T>(object->Clone());
}

// Duplicates through the copy constructor instead of Clone; null stays null here too.
template <class T>
std::any PasteAttributesCopied(const std::any& value) {
    const auto& object = std::any_cast<const std::shared_ptr<const T>&>(value);
    return std::shared_ptr<const T>(object ? std::make_shared<const T>(*object) : nullptr);
}

std::any PasteAttributesClipboardCopy(int key, const std::any& value) {
    switch (key) {
    case 6: return PasteAttributesCloned<ProjectionParameterArray>(value);
    case 7: return PasteAttributesCloned<Graticule::Class>(value);
    case 9: return PasteAttributesCloned<Datum>(value);
    case 11: return PasteAttributesCloned<UserPathSpec>(value);
    case 18: return PasteAttributesCloned<IInterruption::Base>(value);
    case 21: return PasteAttributesCloned<DistortionSpec>(value);
    case 12: return PasteAttributesCloned<LineStyles>(value);
    case 22: return PasteAttributesCopied<PostProjectionCropping>(value);
    case 10: return std::any_cast<const std::vector<DatabaseAttr::Class>&>(value);
    // Other keys copy the any alone: a plain value is duplicated, but an object behind a shared
    // pointer would remain shared.
    default: return value;
    }
}

}  // namespace

const std::vector<int>& PasteAttributes::CopiedKeys() {
    static const std::vector<int> keys = [] {
        std::vector<int> all;
        for (const auto& group : PasteAttributesGroups()) all.insert(all.end(), group.keys.begin(), group.keys.end());
        // The rows begin 11, 15, 22, 10; sorted, the list begins 1, 3, 5, 6.
        std::sort(all.begin(), all.end());
        return all;
    }();
    return keys;
}

void PasteAttributes::ListGroups(std::vector<int>& identifiers, std::vector<UTF8String>& names) {
    identifiers.clear();
    names.clear();
    for (const auto& group : PasteAttributesGroups()) {
        identifiers.push_back(group.identifier);
        names.emplace_back(group.name);
    }
}

std::vector<int> PasteAttributes::KeysOfGroup(int identifier) {
    for (const auto& group : PasteAttributesGroups())
        if (group.identifier == identifier) return group.keys;
    return {};
}

void PasteAttributes::CopyAttributes(const IMapAttributes& map) {
    // The bag is filled completely before it replaces the clipboard, so a value of an unexpected
    // type, which makes the cast throw, leaves the earlier copy in place.
    AttributeBag copied;
    for (int key : CopiedKeys()) copied[key] = PasteAttributesClipboardCopy(key, map.Get(key));
    PasteAttributesClipboard() = std::move(copied);
}

bool PasteAttributes::HasCopiedAttributes() { return PasteAttributesClipboard().has_value(); }

PasteAttributes::AttributeBag PasteAttributes::BuildBag(const std::vector<int>& groups) {
    AttributeBag bag;
    const auto& clipboard = PasteAttributesClipboard();
    if (!clipboard) return bag;
    // Groups 2 and 4 give keys 9, 20 and 18. An unknown identifier adds nothing, and the lookup
    // finds each key because a copy stores those of every group.
    for (int identifier : groups)
        for (int key : KeysOfGroup(identifier)) bag[key] = clipboard->at(key);
    return bag;
}

void PasteAttributes::GatherAttributes(const std::vector<int>& groups,
                                       const std::function<void(const AttributeBag&)>& apply) {
    if (!HasCopiedAttributes()) return;
    // An empty group list still calls apply, with an empty bag; only a missing copy prevents the
    // call.
    apply(BuildBag(groups));
}
