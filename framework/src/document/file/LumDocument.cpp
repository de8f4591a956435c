#include "document/file/LumDocument.h"

#include "document/model/Model.h"
#include "document/model/ModelObjectFactory.h"

#include "numerics/geometry/PersistGeometry.h"
#include "runtime/persist/PreferenceStore.h"

namespace {

const ModelObjectRegistration<DocumentPreferences> kPreferencesRegistration(DocumentPreferences::kTypeName);
const ModelObjectRegistration<LumDocument> kDocumentRegistration(LumDocument::kTypeName);

void ExpectFirstVersion(PersistIStream& stream) {
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(v);
}

}  // namespace

void LumDocument::Write(PersistOStream& stream) {
    stream.WriteVersion(kPersistVersion);
    WriteVector2(stream, fSize);
}

void LumDocument::Read(PersistIStream& stream) {
    ExpectFirstVersion(stream);
    Vector2 size;
    ReadVector2(stream, size);
    fSize = size;
}

void LumDocument::SetSize(Vector2 size) {
    MarkChanged();
    fSize = size;
}

DocumentPreferences::DocumentPreferences() : fStore(std::make_shared<PreferenceStore>()) {}

DocumentPreferences::~DocumentPreferences() = default;

void DocumentPreferences::Write(PersistOStream& stream) {
    stream.WriteVersion(kPersistVersion);
    fStore->Write(stream);
}

void DocumentPreferences::Read(PersistIStream& stream) {
    ExpectFirstVersion(stream);
    fStore->Read(stream);
}

std::shared_ptr<DocumentPreferences> DocumentPreferences::Get(const std::shared_ptr<Model>& model) {
    if (!model) return nullptr;
    const auto& root = model->GetRoot();
    if (!root || root->ChildCount() < 2) return nullptr;
    return std::dynamic_pointer_cast<DocumentPreferences>(root->GetChild(1));
}
