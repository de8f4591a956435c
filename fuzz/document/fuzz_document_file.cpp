// libFuzzer target: whole document files from arbitrary bytes, read as opening a file reads them
// (head, compressed or plain body, persist history, object tree, shape). Whatever opens must write
// itself out again as a file that opens to the same objects and history.

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/Model.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/DBSegmentPageItem.h"
#include "document/pageitems/LumPageItemGroup.h"
#include "document/undo/ModelTransactionManager.h"

#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

namespace {

// Named here so that a static link keeps every class a document may hold.
void KeepClasses() {
    const auto model = std::make_shared<Model>();
    model->Initialize();
    ModelObjectFactory::Construct<ColoredPoly>(model, ColoredPoly::kTypeName);
    ModelObjectFactory::Construct<DBSegmentPageItem>(model, DBSegmentPageItem::kTypeName);
    ModelObjectFactory::Construct<LumPageItemGroup>(model, LumPageItemGroup::kTypeName);
    ModelObjectFactory::Construct<LumDocument>(model, LumDocument::kTypeName);
    ModelObjectFactory::Construct<DocumentPreferences>(model, DocumentPreferences::kTypeName);
}

std::string Fingerprint(const std::shared_ptr<Model>& model) {
    PersistMemIOBuffer tree;
    {
        PersistMemOStream out(tree);
        LumDocumentUtils::WriteObject(out, model->GetRoot());
    }
    std::string text(reinterpret_cast<const char*>(tree.fData), tree.fSize);
    for (const auto& [time, operation] : model->GetPersistHistory()) text += "|" + time.s + "|" + operation.s;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    KeepClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PersistMemIOBuffer bytes(data, data + size);
    std::shared_ptr<Model> model;
    try {
        PersistMemIStream in(bytes);
        model = LumDocumentUtils::ReadDocumentFile(in, false);
    } catch (const std::exception&) {
        return 0;  // refused: every error is a std::exception with a message
    }
    if (!model || !LumDocumentUtils::GetDocumentPreferences(model)) std::abort();
    // What opened saves, and the saved file opens to the same document.
    for (const int method : {0, 1}) {
        PersistMemIOBuffer again;
        {
            PersistMemOStream out(again);
            if (!LumDocumentUtils::WriteDocumentFile(model, out, method, false)) std::abort();
        }
        PersistMemIStream in(again);
        const auto reopened = LumDocumentUtils::ReadDocumentFile(in, false);
        if (!reopened || Fingerprint(reopened) != Fingerprint(model)) std::abort();
    }
    return 0;
}
