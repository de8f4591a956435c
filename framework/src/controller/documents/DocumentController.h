#pragma once
// The command object through which every user-visible change to a document's page items is made.
// It holds the model weakly and no state of its own. Every command except Copy, CanPaste and the
// queries runs in one model transaction: it either applies completely (one undo step) or, after a
// refusal or any failure, leaves the document exactly as it was and adds no undo step. Commands
// never throw: they return false after a failure, which they report through ReportError (a
// std::exception) or ReportUnknownError (anything else); a cancel_exception is dropped silently.
//
// The document's shape: the root "Document" with its page size; its first child the top-level
// group, whose members are the top-level page items, position 0 the front; its second child the
// document preferences. The document area is the page inset by 5 points on every side; commands
// marked below check, before they commit, that every top-level item's bounds still intersect it
// (touching counts), and refuse with kLeavesAreaText otherwise.
//
// The commands run the work of the classes that hold it inside their transaction: copy and paste
// (CopyPaste.h, through the process's private clipboard file), page-item creation and content
// (PageItemCreation.h); the arrangement commands are its own. It is the document view's
// controller (IViewController), so the views' commands and the map gallery run through these
// very commands. UI thread only.

#include "controller/documents/CopyPaste.h"
#include "controller/documents/PageItemAccess.h"

#include "document/model/Model.h"
#include "document/model/ModelObject.h"

#include "map/settings/MapAttributes.h"

#include "views/document/ViewController.h"

#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Vector2.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class DisplayList;

class DocumentController : public IViewController {
public:
    using Objects = std::vector<std::shared_ptr<ModelObject>>;

    static constexpr double kAreaInset = PageItems::kAreaInset;
    static constexpr double kPasteOffset = CopyPaste::kPasteOffset;
    static constexpr const char* kLeavesAreaText = PageItems::kLeavesAreaText;
    static constexpr const char* kTopLevelText = PageItems::kTopLevelText;
    static constexpr const char* kNoMapSettingsText = PageItems::kNoMapSettingsText;

    explicit DocumentController(const std::shared_ptr<Model>& model) : fModel(model) {}
    ~DocumentController() override = default;
    DocumentController(const DocumentController&) = delete;
    DocumentController& operator=(const DocumentController&) = delete;

    // Queue the failure's text for the frame window (ErrorMessages); never throw.
    virtual void ReportError(const std::exception& error);
    virtual void ReportUnknownError();

    std::shared_ptr<Model> LockModel() const { return fModel.lock(); }
    // The top-level members among `objects`, in stacking order (front first), each once; throws
    // Formatting::Exception kTopLevelText when one of `objects` is not a top-level member.
    Objects GetTopLevelObjects(const Objects& objects) const;
    // The page (0, 0)-(width, height) inset by 5 points.
    Rect2 GetDocumentArea() const;
    bool ObjectsLeaveDocumentArea() const override;
    // Throws Formatting::Exception kLeavesAreaText when ObjectsLeaveDocumentArea.
    void CheckDocumentArea() const;

    // ---- copy and paste ----
    bool Copy(const Objects& objects) override;
    bool Cut(const Objects& objects);
    bool CanPaste() const override;
    // On true `pasted` holds the pasted objects, front first (empty when the read failed or was
    // cancelled).
    bool Paste(Objects& pasted) override;

    // ---- arrangement and page size (area check: Ungroup, MoveObjects unless skipped, Align,
    // Center, ScaleMapsToRect, SetDocumentSize, SizeDocumentToContent) ----
    bool DeleteObjects(const Objects& objects) override;
    bool BringToFront(const Objects& objects) override;
    bool SendToBack(const Objects& objects) override;
    bool BringForward(const Objects& objects) override;
    bool SendBackward(const Objects& objects) override;
    bool Group(const Objects& objects, std::shared_ptr<ModelObject>& group) override;
    bool Ungroup(const Objects& objects, Objects& members) override;
    bool MoveObjects(const Objects& objects, Vector2 offset, bool skipCheck) override;
    bool AlignObjects(const Objects& objects) override;
    bool CenterObjects(const Objects& objects, const Rect2& target) override;
    bool ScaleMapsToRect(const Objects& objects, const Rect2& target) override;
    // Points; the limits "document/min_linear_points" (72) and "document/max_linear_points"
    // (27648) are inclusive.
    bool SetDocumentSize(Vector2 size) override;
    bool SizeDocumentToContent(double margin) override;

    // ---- creation and content (area check: RedrawObjects, ChangeMapSettings, SetMapAttributes) ----
    bool PlaceImage(const UTF8String& path);
    bool PlaceVectorTestItem(const UTF8String& path);
    bool PlaceDisplayList(std::shared_ptr<DisplayList> displayList, const Rect2& rect);
    // kind 1 a raster map, 2 a distortion map; `sizeFactor` 2 for the menus and scripts.
    bool AddMap(std::int32_t kind, const UTF8String& projectionName, std::int32_t variant, double sizeFactor) override;
    bool AddMapWithSettings(MapPageItemChurnDescriptor::SharedConst settings);
    bool AddText(const UTF8String& text, const UTF8String& fontName, double size) override;
    bool AddTestPageItems();
    bool AddLayerToPlacedImage(const std::shared_ptr<ModelObject>& item, const UTF8String& path);
    bool SetPlacedImageResolution(const std::shared_ptr<ModelObject>& item, double x, double y) override;
    bool ChangeMapSettings(const std::shared_ptr<ModelObject>& item, const MapAttribute::Values& values) override;
    bool SetMapAttributes(const Objects& objects, const MapAttribute::Values& values) override;
    bool RedrawObjects(const Objects& objects) override;

    // The map size AddMap gives a new map (pixels per degree of the generating globe) at
    // `pixelsPerPoint` and `sizeFactor`.
    static double NewMapScale(double sizeFactor, double pixelsPerPoint);

protected:
    // Runs `work` in one transaction of the locked model: commits when it returns, rolls back
    // and reports when it throws (a cancellation silently), and answers whether it committed.
    bool Run(const std::function<void(const std::shared_ptr<Model>&)>& work);

private:
    void UngroupOne(const std::shared_ptr<ModelObject>& object, Objects& members);
    void CenterOne(const std::shared_ptr<ModelObject>& object, const Rect2& target);

    std::weak_ptr<Model> fModel;
};
