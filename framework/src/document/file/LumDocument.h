#pragma once
// The root of every document model and its second child. LumDocument (type name "Document") is
// the page: its size in points. DocumentPreferences (type name "DocPrefs") is a preference store
// of the document's own, saved with it, where views keep their per-document settings. The first
// child, between them, is the top-level page-item group.
//
// Stored forms: "Document": version 0x3000000, the page size (Vector2); "DocPrefs": version
// 0x3000000, then the store as it persists itself.

#include "document/model/ModelObject.h"

#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <memory>

class PreferenceStore;

class ILumDocument {
public:
    virtual ~ILumDocument() = default;
    // Records the change in the open transaction (so undo restores the old size), then stores the
    // size unchecked.
    virtual void SetSize(Vector2 size) = 0;
    virtual Vector2 GetSize() = 0;
    // (0, 0) to (width, height).
    virtual Rect2 GetBounds() = 0;
};

class LumDocument : public ModelObject, public ILumDocument {
public:
    static constexpr const char* kTypeName = "Document";

    void Write(PersistOStream& stream) override;
    void Read(PersistIStream& stream) override;

    void SetSize(Vector2 size) override;
    Vector2 GetSize() override { return fSize; }
    Rect2 GetBounds() override { return Rect2(0, 0, fSize.x, fSize.y); }

private:
    Vector2 fSize;  // unset (NaN) until a size is given
};

class DocumentPreferences : public ModelObject {
public:
    static constexpr const char* kTypeName = "DocPrefs";

    DocumentPreferences();
    ~DocumentPreferences() override;

    void Write(PersistOStream& stream) override;
    // Replaces every key of the store by those read.
    void Read(PersistIStream& stream) override;

    const std::shared_ptr<PreferenceStore>& Store() const noexcept { return fStore; }

    // The document view's settings, kept per view number in this store under "view<number>.<name>"
    // and falling back, when the document has no readable bool there, to the global preference
    // "defaultView.<name>". Setting one stores it under both keys, so it also becomes the default
    // for views of other documents. Settings of a view are no edit of the document: they are
    // stored outside any transaction and undo leaves them alone; they are saved with the document.
    // Whether the view shows its rulers: true by default.
    bool HasRulers(std::int32_t viewNumber);
    void SetHasRulers(std::int32_t viewNumber, bool show);
    // Whether the view draws the page boundaries: false by default.
    bool DrawingPageBoundaries(std::int32_t viewNumber);
    void SetDrawingPageBoundaries(std::int32_t viewNumber, bool draw);

    // The document preferences of `model` (the root's second child); empty when that object is
    // not one, or the model has no such child.
    static std::shared_ptr<DocumentPreferences> Get(const std::shared_ptr<Model>& model);

private:
    std::shared_ptr<PreferenceStore> fStore;
};
