// libFuzzer target: stored page items read from arbitrary bytes. The first byte's bit 1 turns the
// stream's type tags off; the rest is a type name (a stored class identifier) followed by that
// type's stored fields, as the document file keeps an object. A known page item is read into a
// new object of its type, measured, hit-tested, and written again: what it writes must read back
// to the same bytes.

#include "document/model/Model.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/DBSegmentPageItem.h"
#include "document/pageitems/LumPageItemGroup.h"

#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

std::shared_ptr<Model> gModel;

// By type name, as the factory makes them; named here so that a static link keeps the classes.
std::shared_ptr<ModelObject> Make(const ClassID& name) {
    if (name == ColoredPoly::kTypeName) return ModelObjectFactory::Construct<ColoredPoly>(gModel, name);
    if (name == DBSegmentPageItem::kTypeName) return ModelObjectFactory::Construct<DBSegmentPageItem>(gModel, name);
    if (name == LumPageItemGroup::kTypeName) return ModelObjectFactory::Construct<LumPageItemGroup>(gModel, name);
    return nullptr;
}

PersistMemIOBuffer Written(ModelObject& object, bool typed) {
    PersistMemIOBuffer bytes;
    PersistMemOStream stream(bytes);
    stream.fTyped = typed;
    object.Write(stream);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    gModel = std::make_shared<Model>();
    gModel->Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool typed = (data[0] & 2) == 0;
    const PersistMemIOBuffer buffer(data + 1, data + size);
    PersistMemIStream stream(buffer);
    stream.fTyped = typed;
    std::shared_ptr<ModelObject> object;
    try {
        ClassID name;
        stream.ReadClassID(name);
        object = Make(name);
        if (!object) return 0;
        object->Read(stream);
    } catch (const std::exception&) {
        return 0;  // refused: every error is a std::exception with a message
    }
    auto& item = dynamic_cast<ILumPageItem&>(*object);
    const Rect2 bounds = item.Bounds();
    item.HitTest(bounds.Corner0());
    item.HitTest({(bounds.x0 + bounds.x1) / 2, (bounds.y0 + bounds.y1) / 2});
    item.Description(bounds.Corner1(), GraphicsMatrix());
    // What an object writes, it reads back unchanged.
    const PersistMemIOBuffer first = Written(*object, typed);
    const auto again = Make(object->TypeName());
    PersistMemIStream reread(first);
    reread.fTyped = typed;
    again->Read(reread);
    if (!(Written(*again, typed) == first) || !reread.AtEnd()) std::abort();
    return 0;
}
