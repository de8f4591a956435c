/*
 * Stores and loads a document's page size and its view settings, and resolves each setting from
 * two places. Both object types write a version ahead of their data and refuse a different one on
 * reading; the registrations at file scope tie them to their type names for the object factory. A
 * view setting is looked up in the document's own store first and in the global preferences
 * second, while setting one writes to both.
 */
#include "document/file/LumDocument.h"

#include "document/model/Model.h"
#include "document/model/ModelObjectFactory.h"

#include "numerics/geometry/PersistGeometry.h"
#include "runtime/persist/PreferenceStore.h"

#include <exception>
#include <string>

namespace {

const ModelObjectRegistration<DocumentPreferences> kPreferencesRegistration(DocumentPreferences::kTypeName);
const ModelObjectRegistration<LumDocument> kDocumentRegistration(LumDocument::kTypeName);

void ExpectFirstVersion(PersistIStream& stream) {
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(v);
}

// The names of the view settings after "view<number>." and "defaultView.", with their defaults.
struct ViewSetting {
    const char* name;
    bool defaultValue;
};
constexpr ViewSetting kHasRulers{"hasRulers", true};
constexpr ViewSetting kDrawingPageBoundaries{"drawingPageBoundaries", false};

// View 2 with kHasRulers gives "view2.hasRulers"; the global key for the same setting is
// "defaultView.hasRulers".
UTF8String DocumentKey(std::int32_t viewNumber, const ViewSetting& setting) {
    return UTF8String("view" + std::to_string(viewNumber) + "." + setting.name);
}

UTF8String GlobalKey(const ViewSetting& setting) { return UTF8String(std::string("defaultView.") + setting.name); }

bool GetViewSetting(PreferenceStore& store, std::int32_t viewNumber, const ViewSetting& setting) {
    // The value counts only when GetRecord answers true; after a false answer or an exception it
    // is ignored.
    bool value = false;
    try {
        if (PreferenceStore::GetRecord(store, DocumentKey(viewNumber, setting), PersistTag::kBool,
                                       [&](PersistIStream& s) { s.ReadBool(value); }))
            return value;
    } catch (const std::exception&) {
        // The document came from a file: a damaged record there is as good as none, and the view
        // still opens with the global setting.
    }
    return PreferenceStore::GetBool(GlobalKey(setting), setting.defaultValue);
}

void SetViewSetting(PreferenceStore& store, std::int32_t viewNumber, const ViewSetting& setting, bool value) {
    // The document's record goes first, so an exception here leaves the global default as it was.
    PreferenceStore::SetRecord(store, DocumentKey(viewNumber, setting), PersistTag::kBool,
                               [&](PersistOStream& s) { s.WriteBool(value); });
    PreferenceStore::SetBool(GlobalKey(setting), value);
}

}  // namespace

void LumDocument::Write(PersistOStream& stream) {
    stream.WriteVersion(kPersistVersion);
    WriteVector2(stream, fSize);
}

void LumDocument::Read(PersistIStream& stream) {
    ExpectFirstVersion(stream);
    // Reading into a local keeps the old size if the stream throws partway.
    Vector2 size;
    ReadVector2(stream, size);
    fSize = size;
}

void LumDocument::SetSize(Vector2 size) {
    // This must come before the assignment, or the recorded state would already hold the new size.
    MarkChanged();
    fSize = size;
}

// The store exists from construction on, which is why the other methods use fStore without a null
// check.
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
    // The count check guards GetChild(1); a model that has no root yet gives an empty pointer as
    // well.
    if (!root || root->ChildCount() < 2) return nullptr;
    return std::dynamic_pointer_cast<DocumentPreferences>(root->GetChild(1));
}

bool DocumentPreferences::HasRulers(std::int32_t viewNumber) { return GetViewSetting(*fStore, viewNumber, kHasRulers); }

void DocumentPreferences::SetHasRulers(std::int32_t viewNumber, bool show) {
    SetViewSetting(*fStore, viewNumber, kHasRulers, show);
}

bool DocumentPreferences::DrawingPageBoundaries(std::int32_t viewNumber) {
    return GetViewSetting(*fStore, viewNumber, kDrawingPageBoundaries);
}

void DocumentPreferences::SetDrawingPageBoundaries(std::int32_t viewNumber, bool draw) {
    SetViewSetting(*fStore, viewNumber, kDrawingPageBoundaries, draw);
}
