// libFuzzer target: stored placed images, text labels and vector-art items read from arbitrary
// bytes, as a document or the clipboard brings them. The first byte chooses the item (bits 0-1:
// 0 placed image, 1 text label, 2 or 3 vector art) and turns the stream's type tags off
// (bit 2) and sets the stream attribute "inhibitPlacedImageReloading" (bit 3); the rest is the
// item's stored form. The item stays outside any document tree, so no loader or renderer starts:
// what is fuzzed is the reading, which must refuse what it cannot hold (a size beyond a
// document, entries that do not match the layers) without making it. Whatever was read is
// written again and must read back to the same bytes.

#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/PlacedImage.h"
#include "document/pageitems/TextPageItem.h"
#include "document/pageitems/VectorTestItem.h"

#include "StoredObjects.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

std::shared_ptr<Model> gItemsModel;

std::shared_ptr<BoxedRenderedItem> MakeItem(int kind) {
    switch (kind) {
        case 0: return ModelObjectFactory::Construct<PlacedImage>(gItemsModel, PlacedImage::kTypeName);
        case 1: return ModelObjectFactory::Construct<TextPageItem>(gItemsModel, TextPageItem::kTypeName);
        default: return ModelObjectFactory::Construct<VectorTestItem>(gItemsModel, VectorTestItem::kTypeName);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gItemsModel = FuzzStoredObjects::NewModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int kind = data[0] & 3;
    const bool typed = (data[0] & 4) == 0;
    const bool inhibit = (data[0] & 8) != 0;
    const PersistMemIOBuffer buffer(data + 1, data + size);
    PersistMemIStream stream(buffer);
    stream.fTyped = typed;
    if (inhibit) stream.SetAttribute("inhibitPlacedImageReloading", "true");
    const std::shared_ptr<BoxedRenderedItem> item = MakeItem(kind);
    try {
        item->Read(stream);
    } catch (const std::exception&) {
        if (item->GetChurn()) std::abort();  // a refused read attaches nothing
        return 0;
    }
    const Rect2 bounds = item->Bounds();
    item->HitTest(bounds.Corner0());
    double resolution = 0;
    item->GetResolution(resolution);
    const PersistMemIOBuffer first = FuzzStoredObjects::Written(*item, typed);
    const std::shared_ptr<BoxedRenderedItem> again = MakeItem(kind);
    PersistMemIStream reread(first);
    reread.fTyped = typed;
    again->Read(reread);
    if (!(FuzzStoredObjects::Written(*again, typed) == first) || !reread.AtEnd()) std::abort();
    return 0;
}
