#pragma once
// The first stage of every export: walk a document's page items (all, or those under a selection)
// and collect what each has rendered, one entry per rendered layer: the rectangle it covers on the
// page, its full-resolution tiled image and, for drawn layers, the recording it was drawn from.
// The content extent summarises a list of entries: their bounding rectangle and the finest bit
// depth and resolution among their images. Entries share the page items' images and recordings;
// nothing is copied, and a later re-render of an item does not free what an export holds.

#include "document/model/Model.h"
#include "document/model/ModelObject.h"
#include "document/pageitems/LayerSink.h"

#include "graphics/displaylist/AnchoredDisplayList.h"
#include "imaging/tiling/TiledImage.h"
#include "numerics/geometry/Rect2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DocumentOutput {

// One received layer. `rect` is in points, y down (left, top, right, bottom as x0, y0, x1, y1).
struct Entry {
    Rect2 rect;
    std::shared_ptr<ITiledImage> image;                // may be empty
    std::shared_ptr<AnchoredDisplayList> displayList;  // may be empty
};

// What a page item hands its layers to (the page items' own sink interface).
using IReceiver = LayerSink;

// Appends one entry per layer, in arrival order, to the caller's vector (which must outlive it).
class RecordingReceiver final : public IReceiver {
public:
    explicit RecordingReceiver(std::vector<Entry>& entries) : fEntries(&entries) {}
    void AddLayer(const Rect2& area, std::shared_ptr<ITiledImage> picture,
                  std::shared_ptr<AnchoredDisplayList> drawing) override;

private:
    std::vector<Entry>* fEntries;
};

// The walk over a model's page items.
struct Generator {
    explicit Generator(std::shared_ptr<Model> m) : model(std::move(m)) {}

    // Asks every visited leaf page item for its layers: groups are opened, their children taken
    // from the back of the stacking order to the front (so later entries lie over earlier ones).
    // With `selected`, only items that are in `selection`, or whose owner chain reaches an object
    // of it (by identity), are asked. Errors of the page items pass through.
    void Generate(IReceiver& receiver) const;

    std::shared_ptr<Model> model;
    bool selected = false;
    std::vector<std::shared_ptr<ModelObject>> selection;
};

struct ContentExtent {
    // Widens the rectangle by the entry's; an image also contributes its bits per sample and its
    // resolution (pixel width / |rectangle width|, pixels per point), each kept at the largest
    // seen. An image whose rectangle has no width (or a width that is not finite) gives no
    // resolution of its own; its bit depth still counts.
    void Add(const Entry& entry);
    void AddAll(const std::vector<Entry>& entries);

    bool rectSet = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    bool imagesSeen = false;
    std::uint32_t bitsPerChannel = 8;
    double resolution = 1.0;
};

// The entries of the whole document (`pageItems` empty) or of the listed page items, with their
// extent: the typical use of the three above.
struct Collected {
    std::vector<Entry> entries;
    ContentExtent extent;
};
Collected Collect(const std::shared_ptr<Model>& model, const std::vector<std::shared_ptr<ModelObject>>& pageItems);

// The area an export covers: the document's page (0, 0)-(width, height) when `pageItems` is
// empty, else the extent's rectangle. Formatting::Exception "The document has no page" when the
// model's root is no document.
Rect2 ExportArea(const std::shared_ptr<Model>& model, const std::vector<std::shared_ptr<ModelObject>>& pageItems,
                 const ContentExtent& extent);

}  // namespace DocumentOutput
