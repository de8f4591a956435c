// libFuzzer target: stored page items and churn records read from arbitrary bytes. The first
// byte chooses the reader (bit 0: a churn) and turns the stream's type tags off (bit 1); the rest
// is the stream. A page item comes as its type name (a stored class identifier) followed by its
// stored fields, as the document file keeps an object; it is read into a new object of its type,
// measured and hit-tested. A churn is its base followed by nothing of its own. Whatever was read
// is written again (a churn with its pictures embedded), and what it writes must read back to the
// same bytes.

#include "document/churn/Churn.h"
#include "document/model/Model.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/DBSegmentPageItem.h"
#include "document/pageitems/LumPageItemGroup.h"
#include "document/undo/ModelTransactionManager.h"

#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include "StoredObjects.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

std::shared_ptr<Model> gModel;

// A churn without a job whose entries are all complete.
class StoredChurn : public Churn {
public:
    explicit StoredChurn(PersistIStream& stream) : Churn(stream) {}
    void Poll() override {}
    void AbortRendering() override {}
    bool Update() override { return false; }
    void CancelRendering() override {}
    void Write(PersistOStream& stream) override { WriteBase(stream); }
    bool IsEntryComplete(std::size_t) override { return true; }
};

PersistMemIOBuffer WrittenChurn(Churn& churn, bool typed) {
    PersistMemIOBuffer bytes;
    PersistMemOStream stream(bytes);
    stream.fTyped = typed;
    stream.SetAttribute("embedImages", "true");
    churn.Write(stream);
    return bytes;
}

void ChurnRoundTrip(PersistMemIStream& stream, bool typed) {
    std::unique_ptr<StoredChurn> churn;
    try {
        churn = std::make_unique<StoredChurn>(stream);
    } catch (const std::exception&) {
        return;
    }
    const PersistMemIOBuffer first = WrittenChurn(*churn, typed);
    PersistMemIStream reread(first);
    reread.fTyped = typed;
    StoredChurn again(reread);
    if (!(WrittenChurn(again, typed) == first) || !reread.AtEnd()) std::abort();
}

// By type name, as the factory makes them; named here so that a static link keeps the classes.
std::shared_ptr<ModelObject> Make(const ClassID& name) {
    if (name == ColoredPoly::kTypeName) return ModelObjectFactory::Construct<ColoredPoly>(gModel, name);
    if (name == DBSegmentPageItem::kTypeName) return ModelObjectFactory::Construct<DBSegmentPageItem>(gModel, name);
    if (name == LumPageItemGroup::kTypeName) return ModelObjectFactory::Construct<LumPageItemGroup>(gModel, name);
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gModel = FuzzStoredObjects::NewModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool typed = (data[0] & 2) == 0;
    const PersistMemIOBuffer buffer(data + 1, data + size);
    PersistMemIStream stream(buffer);
    stream.fTyped = typed;
    if (data[0] & 1) {
        ChurnRoundTrip(stream, typed);
        return 0;
    }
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
    const PersistMemIOBuffer first = FuzzStoredObjects::Written(*object, typed);
    const auto again = Make(object->TypeName());
    PersistMemIStream reread(first);
    reread.fTyped = typed;
    again->Read(reread);
    if (!(FuzzStoredObjects::Written(*again, typed) == first) || !reread.AtEnd()) std::abort();
    return 0;
}
