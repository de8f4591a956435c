/*
 * Creates page items and changes the content of existing ones, on the model held in fModel. A
 * creating method first calls CreateAtFront, which puts the object into the top-level group while
 * it is still empty, and then As, which gives the concrete type whose content can be set. An error
 * in between leaves a half-made item in the model, so these methods count on the surrounding
 * transaction to be rolled back. Changes to map settings are followed by a check of the document
 * area.
 */
#include "controller/documents/PageItemCreation.h"

#include "controller/documents/PageItemAccess.h"
#include "controller/newmap/NewMapDefaults.h"

#include "document/file/LumDocument.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/LumPageItem.h"
#include "document/pageitems/PlacedImage.h"
#include "document/pageitems/TextPageItem.h"
#include "document/pageitems/VectorTestItem.h"

#include "map/settings/MapSettingsHolder.h"

#include "runtime/formatting/Formatting.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kMapTypeName = "MapPageItem";
// 72 points and 25.4 millimetres both make an inch, so 100 mm becomes about 283.46 points.
constexpr double kPointsPerMillimetre = 72 / 25.4;

// The object's T side, or an exception with the text `refusal`. A null object is refused in the
// same way, since dynamic_cast turns a null pointer into null. The reference owns nothing:
// something else must keep the object alive.
template <class T>
T& As(const std::shared_ptr<ModelObject>& object, const char* refusal) {
    auto* item = dynamic_cast<T*>(object.get());
    if (!item) throw Formatting::Exception(refusal);
    return *item;
}

// One row of the sample text columns: the size, the tracking and the line.
struct SampleText {
    double size;
    double tracking;
    double top;  // millimetres from the page's top
    const char* text;
};

// The four 18-point rows differ only in their tracking, which each line repeats in brackets, so
// its effect can be compared by eye.
constexpr std::array<SampleText, 9> kSampleTexts = {{
    {12, 0, 100, "Under the elms the evening slowly gathers"},
    {24, 0, 110, "A lantern swings above the quay"},
    {36, 0, 120, "Gulls wheel and settle"},
    {108, 0, 140, "Tide"},
    {18, 0, 200, "Grey sails lean into the wind (0)"},
    {18, 1, 210, "Grey sails lean into the wind (1)"},
    {18, 6, 220, "Grey sails lean into the wind (6)"},
    {18, -2, 230, "Grey sails lean into the wind (-2)"},
    {72, 72, 240, "T(72)"},
}};

}  // namespace

// The type name chooses the class inside the factory, so a caller must pass the name belonging to
// the type it then asks As for. Index 0 is the front of the group; kAppend puts the object behind
// the present members.
std::shared_ptr<ModelObject> PageItemCreation::CreateAtFront(const char* typeName, bool append) {
    const std::shared_ptr<ModelObject> object = ModelObjectFactory::Create(fModel, typeName);
    if (!object) throw Formatting::Exception(UTF8String("No page item of kind ^1 can be made."), UTF8String(typeName));
    object->SetOwner(PageItems::TopGroup(fModel), append ? ModelObject::kAppend : 0);
    return object;
}

// The item is already in the group when the layer is added, so a path that makes AddLayer throw
// leaves an item without that layer until the rollback.
void PageItemCreation::PlaceImage(const UTF8String& path) {
    As<PlacedImage>(CreateAtFront(PlacedImage::kTypeName), "Not a placed image").AddLayer(path);
}

void PageItemCreation::PlaceVectorTestItem(const UTF8String& path) {
    As<VectorTestItem>(CreateAtFront(VectorTestItem::kTypeName), "Not a vector art item").LoadArtFile(path);
}

void PageItemCreation::PlaceDisplayList(std::shared_ptr<DisplayList> displayList, const Rect2& rect) {
    As<VectorTestItem>(CreateAtFront(VectorTestItem::kTypeName), "Not a vector art item").SetSource(displayList, rect, 0.0);
}

void PageItemCreation::AddMap(std::int32_t kind, const UTF8String& projectionName, std::int32_t variant, double scale) {
    // The shared_ptr returned by CreateAtFront ends with this statement; `map` stays usable
    // because the top-level group holds the object.
    auto& map = As<MapSettings::Holder>(CreateAtFront(kMapTypeName), "Not a map");
    MapPageItemChurnDescriptor::Class settings;
    NewMapDefaults::MakeMapSettings(kind, projectionName, variant, settings);
    // Set after MakeMapSettings, so that the caller's scale replaces whatever the defaults chose,
    // and before CopyAndRebuild, which works from these settings.
    settings.fScale = scale;
    map.SetMapSettings(MapPageItemChurnDescriptor::Class::CopyAndRebuild(settings));
}

void PageItemCreation::AddMapWithSettings(MapPageItemChurnDescriptor::SharedConst settings) {
    As<MapSettings::Holder>(CreateAtFront(kMapTypeName), "Not a map").SetMapSettings(std::move(settings));
}

void PageItemCreation::AddText(const UTF8String& text, const UTF8String& fontName, double size) {
    // The final 0 is the tracking, the argument that the sample rows below fill from their table.
    As<TextPageItem>(CreateAtFront(TextPageItem::kTypeName), "Not a text item").SetContent(text, fontName, size, 0);
}

void PageItemCreation::AddTestPageItems() {
    ILumDocument& document = PageItems::Document(fModel);
    const Vector2 size = document.GetSize();
    // Each side only grows: a page of 500 x 800 points becomes 600 x 800.
    document.SetSize(Vector2(std::max(size.x, 600.0), std::max(size.y, 400.0)));

    struct Square {
        std::uint32_t color;
        double x0, y0, side;
    };
    constexpr double kSquare = 72;
    const Square squares[] = {{0xFF0000, 0, 0, kSquare},
                              {0x00FF00, 0, 113.38582677165356, kSquare},
                              {0x0000FF, 211.46456692913387, 211.46456692913387, kSquare}};
    // Appending puts each square behind the one before it, and the texts that follow go behind all
    // three.
    for (const Square& square : squares) {
        auto& poly = As<ColoredPoly>(CreateAtFront(ColoredPoly::kTypeName, true), "Not a polygon");
        poly.SetColor(square.color);
        poly.AddPoint(Vector2(square.x0, square.y0));
        poly.AddPoint(Vector2(square.x0, square.y0 + square.side));
        poly.AddPoint(Vector2(square.x0 + square.side, square.y0 + square.side));
        poly.AddPoint(Vector2(square.x0 + square.side, square.y0));
    }

    const UTF8String font("ArialMT");
    for (const bool sample : {false, true}) {
        // The plain column starts 10 mm from the left edge, about 28.35 points, and the sampled
        // one at 300 mm, about 850.39 points.
        const double left = (sample ? 300 : 10) * kPointsPerMillimetre;
        for (const SampleText& row : kSampleTexts) {
            const auto object = CreateAtFront(TextPageItem::kTypeName, true);
            auto& text = As<TextPageItem>(object, "Not a text item");
            if (sample)
                text.SetSampleContent(UTF8String(row.text), font, row.size, row.tracking);
            else
                text.SetContent(UTF8String(row.text), font, row.size, row.tracking);
            // The bounds are known only once the text is set. Moving by the target minus the
            // present corner puts (x0, y0) exactly on the target, wherever the item started: the
            // first row's y0 lands at 100 mm, 283.46 points.
            const Rect2 bounds = text.Bounds();
            text.Translate(Vector2(left - bounds.x0, row.top * kPointsPerMillimetre - bounds.y0));
        }
    }
    // The texts were moved by calling Translate directly, which bypasses the invalidation in
    // PageItems::TranslateItem; one call here covers them all.
    PageItems::InvalidateGroup(PageItems::TopGroup(fModel));
}

// The item comes from the caller here, so the refusal tells the user that the chosen object is of
// the wrong kind.
void PageItemCreation::AddLayerToPlacedImage(const std::shared_ptr<ModelObject>& item, const UTF8String& path) {
    As<PlacedImage>(item, "Can only add layers to images.").AddLayer(path);
}

void PageItemCreation::SetPlacedImageResolution(const std::shared_ptr<ModelObject>& item, double x, double y) {
    As<PlacedImage>(item, "Can only set resolution for images.").SetResolution(x, y);
}

void PageItemCreation::ChangeMapSettings(const std::shared_ptr<ModelObject>& item, const MapAttribute::Values& values) {
    PageItems::MapSettingsOf(item).SetAttributes(values);
    PageItems::CheckDocumentArea(fModel);
}

// The area is checked once, after all objects have changed, so only the final state counts. An
// object without map settings throws midway, with the earlier ones already changed.
void PageItemCreation::SetMapAttributes(const Objects& objects, const MapAttribute::Values& values) {
    for (const auto& object : objects) PageItems::MapSettingsOf(object).SetAttributes(values);
    PageItems::CheckDocumentArea(fModel);
}

void PageItemCreation::RedrawObjects(const Objects& objects) {
    PageItems::CheckDocumentArea(fModel);
    // Item throws at an object that is not a page item, after those before it have been redrawn.
    for (const auto& object : objects) PageItems::Item(object).Redraw();
}
