#pragma once
// The commands that create page items and change their content, on a document model inside the
// transaction of the document controller's command that runs them (DocumentController.h): each
// either completes or throws (Formatting::Exception with the refusal's text, or whatever the
// change raised), and the controller rolls the transaction back and reports. New items go to the
// front of the top-level group, or after its last member where said; maps are made through the
// model-object factory under "MapPageItem" and reached through MapSettings::Holder /
// MapSettings::Class. UI thread only.

#include "document/model/Model.h"
#include "document/model/ModelObject.h"

#include "map/settings/MapAttributes.h"
#include "map/settings/MapDescriptor.h"

#include "numerics/geometry/Rect2.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <memory>
#include <vector>

class DisplayList;

class PageItemCreation {
public:
    using Objects = std::vector<std::shared_ptr<ModelObject>>;

    // `model` (not null) is the document's, locked for the command.
    explicit PageItemCreation(std::shared_ptr<Model> model) : fModel(std::move(model)) {}

    void PlaceImage(const UTF8String& path);
    void PlaceVectorTestItem(const UTF8String& path);
    void PlaceDisplayList(std::shared_ptr<DisplayList> displayList, const Rect2& rect);
    // kind 1 a raster map, 2 a distortion map, made by the new-map defaults at `scale` (pixels
    // per degree of the generating globe).
    void AddMap(std::int32_t kind, const UTF8String& projectionName, std::int32_t variant, double scale);
    void AddMapWithSettings(MapPageItemChurnDescriptor::SharedConst settings);
    // A text label at the document origin.
    void AddText(const UTF8String& text, const UTF8String& fontName, double size);
    // Three coloured squares and two columns of sample texts (plain and sampled) behind the
    // other items; the page grows to at least 600 x 400 points.
    void AddTestPageItems();
    void AddLayerToPlacedImage(const std::shared_ptr<ModelObject>& item, const UTF8String& path);
    void SetPlacedImageResolution(const std::shared_ptr<ModelObject>& item, double x, double y);
    // The item's map settings take `values` (the area check after).
    void ChangeMapSettings(const std::shared_ptr<ModelObject>& item, const MapAttribute::Values& values);
    void SetMapAttributes(const Objects& objects, const MapAttribute::Values& values);
    // The area check first: a refused redraw must not have discarded any picture.
    void RedrawObjects(const Objects& objects);

private:
    // A new object of `typeName` at the front of the top-level group (or appended).
    std::shared_ptr<ModelObject> CreateAtFront(const char* typeName, bool append = false);

    std::shared_ptr<Model> fModel;
};
