/*
 * Collects what the page items draw and works out the area, bit depth and resolution an export
 * needs. Collect runs a Generator over the model; the items answer through RenderImage by handing
 * layers to a RecordingReceiver, which stores them as entries. ContentExtent then folds the
 * entries into one rectangle and the highest image values, and ExportArea chooses between that
 * rectangle and the whole page.
 */
#include "controller/export/DocumentOutput.h"

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/pageitems/LumPageItem.h"
#include "document/pageitems/LumPageItemGroup.h"

#include "runtime/formatting/Formatting.h"

#include <algorithm>
#include <cmath>

void DocumentOutput::RecordingReceiver::AddLayer(const Rect2& area, std::shared_ptr<ITiledImage> picture,
                                                 std::shared_ptr<AnchoredDisplayList> drawing) {
    fEntries->push_back(Entry{area, std::move(picture), std::move(drawing)});
}

namespace {

// Climbs from the item through its owners and compares by identity, so choosing a group also
// chooses everything nested inside it.
bool UnderSelection(const std::shared_ptr<ModelObject>& item, const std::vector<std::shared_ptr<ModelObject>>& selection) {
    for (std::shared_ptr<ModelObject> object = item; object; object = object->GetOwner()) {
        for (const auto& chosen : selection)
            if (chosen.get() == object.get()) return true;
    }
    return false;
}

}  // namespace

// Walks the groups with a stack of its own instead of recursion. Children are pushed in order and
// popped in reverse: a group of A, B, C renders C, B, A. As index 0 is the front, the rearmost
// item comes first and later layers lie over earlier ones. A nested group is finished before the
// siblings in front of it.
void DocumentOutput::Generator::Generate(IReceiver& receiver) const {
    std::vector<std::shared_ptr<ModelObject>> stack{LumDocumentUtils::GetTopGroup(model)};
    while (!stack.empty()) {
        std::shared_ptr<ModelObject> object = std::move(stack.back());
        stack.pop_back();
        if (!object) continue;
        if (object->TypeName() == LumPageItemGroup::kTypeName) {
            for (std::uint32_t i = 0; i < object->ChildCount(); ++i) stack.push_back(object->GetChild(i));
            continue;
        }
        // Tested only after groups have been opened, since an unselected group may hold a selected
        // item.
        if (selected && !UnderSelection(object, selection)) continue;
        if (auto* item = dynamic_cast<ILumPageItem*>(object.get())) item->RenderImage(receiver);
    }
}

void DocumentOutput::ContentExtent::Add(const Entry& entry) {
    const Rect2& r = entry.rect;
    if (!rectSet) {
        left = r.x0;
        top = r.y0;
        right = r.x1;
        bottom = r.y1;
        rectSet = true;
    } else {
        left = std::min(left, r.x0);
        top = std::min(top, r.y0);
        right = std::max(right, r.x1);
        bottom = std::max(bottom, r.y1);
    }
    if (!entry.image) return;
    const std::uint32_t bits = entry.image->BitsPerSample();
    const double width = std::fabs(r.x1 - r.x0);
    // An entry with a zero, infinite or NaN width gives no resolution and must not reach the
    // division; its bit depth still counts.
    const bool hasResolution = width > 0 && std::isfinite(width);
    // An image 2000 pixels wide across 480 points gives about 4.17 pixels per point, which is 300
    // per inch.
    const double pixelsPerPoint = hasResolution ? entry.image->Width() / width : 0;
    if (!imagesSeen) {
        bitsPerChannel = bits;
        if (hasResolution) resolution = pixelsPerPoint;
        imagesSeen = true;
    } else {
        // The largest values win, so the most detailed image sets the depth and resolution for the
        // whole output.
        bitsPerChannel = std::max(bitsPerChannel, bits);
        if (hasResolution) resolution = std::max(resolution, pixelsPerPoint);
    }
}

void DocumentOutput::ContentExtent::AddAll(const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) Add(entry);
}

DocumentOutput::Collected DocumentOutput::Collect(const std::shared_ptr<Model>& model,
                                                  const std::vector<std::shared_ptr<ModelObject>>& pageItems) {
    Collected collected;
    RecordingReceiver receiver(collected.entries);
    Generator generator(model);
    // An empty list means the whole document, so the filter is switched on only when something was
    // chosen.
    if (!pageItems.empty()) {
        generator.selected = true;
        generator.selection = pageItems;
    }
    generator.Generate(receiver);
    // The receiver has been filling collected.entries directly, so the extent can be computed only
    // after Generate returns.
    collected.extent.AddAll(collected.entries);
    return collected;
}

// With chosen items the area is the bounds of what they drew, and `extent` must come from
// collecting those same items. Otherwise it is the full page from (0, 0), whatever the content
// covers, and `extent` is ignored.
Rect2 DocumentOutput::ExportArea(const std::shared_ptr<Model>& model,
                                 const std::vector<std::shared_ptr<ModelObject>>& pageItems, const ContentExtent& extent) {
    if (!pageItems.empty()) return Rect2(extent.left, extent.top, extent.right, extent.bottom);
    auto* document = dynamic_cast<ILumDocument*>(model->GetRoot().get());
    if (!document) throw Formatting::Exception("The document has no page");
    const Vector2 size = document->GetSize();
    return Rect2(0, 0, size.x, size.y);
}
