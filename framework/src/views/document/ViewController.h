#pragma once
// What the document view needs of the document controller, which lives in a layer above the
// views: every call that changes the document runs in one model transaction and either applies
// completely (one undo step) or leaves the document as it was, reports its failure itself and
// returns false. The controller implements it; the signatures are the controller's own.

#include "document/model/ModelObject.h"

#include "map/settings/MapAttributes.h"

#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Vector2.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <memory>
#include <vector>

class IViewController {
public:
    using Objects = std::vector<std::shared_ptr<ModelObject>>;

    virtual ~IViewController() = default;

    virtual bool Copy(const Objects& objects) = 0;
    // The clipboard holds what a successful Copy or Cut left.
    virtual bool CanPaste() const = 0;
    // On true `pasted` holds the pasted objects.
    virtual bool Paste(Objects& pasted) = 0;
    virtual bool DeleteObjects(const Objects& objects) = 0;
    virtual bool BringToFront(const Objects& objects) = 0;
    virtual bool SendToBack(const Objects& objects) = 0;
    virtual bool BringForward(const Objects& objects) = 0;
    virtual bool SendBackward(const Objects& objects) = 0;
    virtual bool Group(const Objects& objects, std::shared_ptr<ModelObject>& group) = 0;
    virtual bool Ungroup(const Objects& objects, Objects& members) = 0;
    // Translates by `offset` points; with `skipCheck` the document-area check is left out.
    virtual bool MoveObjects(const Objects& objects, Vector2 offset, bool skipCheck) = 0;
    virtual bool AlignObjects(const Objects& objects) = 0;
    virtual bool CenterObjects(const Objects& objects, const Rect2& target) = 0;
    virtual bool ScaleMapsToRect(const Objects& objects, const Rect2& target) = 0;
    virtual bool SetDocumentSize(Vector2 size) = 0;
    virtual bool SizeDocumentToContent(double margin) = 0;
    // A new map at the front of the page: kind 1 a raster (reprojection) map, 2 a distortion map.
    virtual bool AddMap(std::int32_t kind, const UTF8String& projectionName, std::int32_t variant,
                        double sizeFactor) = 0;
    // A new text label at the front of the page, at the document origin.
    virtual bool AddText(const UTF8String& text, const UTF8String& fontName, double size) = 0;
    virtual bool SetPlacedImageResolution(const std::shared_ptr<ModelObject>& item, double x, double y) = 0;
    // One map: one transaction.
    virtual bool ChangeMapSettings(const std::shared_ptr<ModelObject>& item, const MapAttribute::Values& values) = 0;
    // Several maps: one transaction for all of them.
    virtual bool SetMapAttributes(const Objects& objects, const MapAttribute::Values& values) = 0;
    virtual bool RedrawObjects(const Objects& objects) = 0;
    // Some top-level item's bounds no longer meet the document area.
    virtual bool ObjectsLeaveDocumentArea() const = 0;
};
