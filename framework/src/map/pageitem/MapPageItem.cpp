/*
 * Carries each change of a map's settings into a new churn and answers questions about the map
 * from the churn it holds at that moment. The editing methods copy the current record, change or
 * rebuild the copy and hand it to Install, which does the steps that can refuse or fail before it
 * touches the item. The reading methods fetch the churn anew on every call and cope with there
 * being none, by an exception or by returning false. The question asked about oversized maps goes
 * through one object shared by all maps of the process.
 */
#include "map/pageitem/MapPageItem.h"

#include "map/description/MapDescription.h"
#include "map/pageitem/MapLayerNames.h"

#include "document/model/ModelObjectFactory.h"
#include "tiles/mipmap/TiledMipMappedImage.h"

#include "evaluation/full/IFullProjection.h"
#include "reprojection/rangemap/IRangeMap.h"

#include "runtime/formatting/Formatting.h"

#include <cmath>
#include <utility>

namespace {

const ModelObjectRegistration<MapPageItem> kMapPageItemRegistration(MapPageItem::kTypeName);

// The headless answer: every question's default button, No.
class DeclineEverything final : public MapSizeCheck::IAsker {
public:
    bool AskYesNo(const UTF8String&, const UTF8String&) override { return false; }
};

// Returns a reference so that InstallSizeAsker can swap the pointer in place. The static is made
// on first use, but nothing locks the pointer afterwards, so both users have to stay on the UI
// thread.
std::shared_ptr<MapSizeCheck::IAsker>& SizeAsker() {
    static std::shared_ptr<MapSizeCheck::IAsker> asker = std::make_shared<DeclineEverything>();
    return asker;
}

// The order in which GetAllAttributes reads the ids.
constexpr int kAttributeOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 12, 13, 14, 31,
                                   18, 19, 20, 21, 22, 23, 24, 29, 25, 26, 30, 27, 28};

// What the description needs of the item.
class DescribedMap final : public MapDescription::IDescribedMap {
public:
    // Keeps a reference to the item, so it must not outlive it; Description makes one as a
    // temporary for a single call.
    DescribedMap(const MapPageItem& item, Rect2 bounds) : fItem(item), fBounds(bounds) {}
    MapPageItemChurnDescriptor::SharedConst CurrentDescriptor() const override {
        const auto churn = fItem.GetMapChurn();
        return churn ? churn->GetDescriptor() : nullptr;
    }
    // On false, width and height are left untouched. Level 0 is the full-size image, not one of
    // its reduced levels.
    bool RasterImageSize(std::uint32_t& width, std::uint32_t& height) const override {
        const auto churn = fItem.GetMapChurn();
        const ChurnEntry* raster = churn ? churn->FindEntry(UTF8String(MapLayerNames::kRaster)) : nullptr;
        if (!raster || !raster->HasImage()) return false;
        width = raster->raster->GetImage()->GetLevelPixelsWide(0);
        height = raster->raster->GetImage()->GetLevelPixelsHigh(0);
        return true;
    }
    // Only two opposite corners are transformed, so the result is the item's box for a view that
    // scales and moves without turning.
    Rect2 PixelBounds(const GraphicsMatrix& view) const override {
        const Vector2 a = Vector2(fBounds.x0, fBounds.y0) * view;
        const Vector2 b = Vector2(fBounds.x1, fBounds.y1) * view;
        // Halves to even; the far corner keeps the rounded extent.
        const double left = std::nearbyint(a.x);
        const double top = std::nearbyint(a.y);
        // Rounding the extent rather than the far corner keeps the size steady while the view
        // scrolls. Corners at 10.5 and 70.9 give left 10 and extent 60 (from 60.4), so right is
        // 70, where rounding the corner itself would give 71.
        return {left, top, left + std::nearbyint(b.x - a.x), top + std::nearbyint(b.y - a.y)};
    }

private:
    const MapPageItem& fItem;
    const Rect2 fBounds;
};

}  // namespace

// After the swap `asker` holds the previous one, which is returned. An empty argument becomes the
// declining asker, so the shared pointer is never null and Install can dereference it untested.
std::shared_ptr<MapSizeCheck::IAsker> MapPageItem::InstallSizeAsker(std::shared_ptr<MapSizeCheck::IAsker> asker) {
    if (!asker) asker = std::make_shared<DeclineEverything>();
    std::swap(SizeAsker(), asker);
    return asker;
}

bool MapPageItem::IsOwnChurn(const Churn& churn) const { return dynamic_cast<const MapPageItemChurn*>(&churn) != nullptr; }

std::shared_ptr<Churn> MapPageItem::ReadChurn(PersistIStream& stream) {
    return std::make_shared<MapPageItemChurn>(&Progress(), stream);
}

// The cast gives an empty pointer both for no churn and for a churn of another type. The result
// shares ownership, so the churn outlives its replacement while a caller still works with it.
std::shared_ptr<MapPageItemChurn> MapPageItem::GetMapChurn() const {
    return std::dynamic_pointer_cast<MapPageItemChurn>(GetChurn());
}

MapPageItemChurnDescriptor::SharedConst MapPageItem::GetDescriptor() const {
    const std::shared_ptr<MapPageItemChurn> churn = GetMapChurn();
    if (!churn) throw Formatting::Exception("The map has no settings.");
    return churn->GetDescriptor();
}

// Expects a record that is already rebuilt, since the box is computed from its range size: 1200
// pixels at 4 pixels per point make a box 300 points wide.
void MapPageItem::Install(const MapPageItemChurnDescriptor::Class& descriptor,
                          const std::shared_ptr<MapPageItemChurn>& oldChurn, bool atInitialPlace) {
    // No result is looked at here, so a refusal has to arrive as an exception to stop the
    // installation.
    MapSizeCheck::CheckMapSize(descriptor, *SizeAsker());
    // Made before anything changes: its errors leave the item as it was.
    auto churn = std::make_shared<MapPageItemChurn>(&Progress(), descriptor, oldChurn);
    // Has to come before the box and the churn are replaced, so that undo gets the earlier state.
    MarkChanged();
    // The box is the area the layer images show, the range map's whole grid with its empty bands:
    // a pixel of every layer is then exactly 1 / resolution points on the page, and the vector
    // layers (anchored to the grid) and GeographicToPage agree with it.
    SetBox(atInitialPlace ? Vector2(10, 10) : Origin(), descriptor.fRangeWidth / descriptor.fResolution,
           descriptor.fRangeHeight / descriptor.fResolution);
    SetChurn(std::move(churn));
}

void MapPageItem::Initialize(const MapPageItemChurnDescriptor::Class& descriptor) {
    if (!descriptor.fRangeMap) return;
    Install(descriptor, nullptr, true);
}

void MapPageItem::Redraw() {
    const std::shared_ptr<MapPageItemChurn> churn = GetMapChurn();
    if (!churn) return;
    // The churn's record is const and may be shared with undo states, so the rebuild works on a
    // copy.
    MapPageItemChurnDescriptor::Class copy(*churn->GetDescriptor());
    copy.Rebuild();
    // Passing no old churn is what forces the full redraw: with the current one, the unchanged
    // settings would let its images be taken over.
    Install(copy, nullptr, false);
}

bool MapPageItem::HasAttribute(int id) const {
    try {
        // The value is thrown away; that no exception came is the answer. A map without a churn
        // therefore has no attributes at all.
        GetAttribute(id);
        return true;
    } catch (...) {
        return false;
    }
}

std::any MapPageItem::GetAttribute(int id) const { return GetDescriptor()->GetAttribute(id); }

MapAttribute::Values MapPageItem::GetAllAttributes() const {
    // Fetched once, so that all values come from the same record. A single attribute that throws
    // fails the whole call.
    const MapPageItemChurnDescriptor::SharedConst descriptor = GetDescriptor();
    MapAttribute::Values values;
    for (const int id : kAttributeOrder) values.emplace(id, descriptor->GetAttribute(id));
    return values;
}

void MapPageItem::SetAttributes(const MapAttribute::Values& values) {
    const std::shared_ptr<MapPageItemChurn> current = GetMapChurn();
    if (!current) throw Formatting::Exception("The map has no settings.");
    MapPageItemChurnDescriptor::Class copy(*current->GetDescriptor());
    bool changed = false;
    // SetAttribute stands on the left of the || on purpose: the other way round, the first value
    // that changed something would keep all later ones from being applied.
    for (const auto& [id, value] : values) changed = copy.SetAttribute(id, value) || changed;
    if (!changed) return;
    copy.Rebuild();
    Install(copy, current, false);
}

bool MapPageItem::GeographicToPage(const Spherical& point, Vector2& out) const {
    const std::shared_ptr<MapPageItemChurn> churn = GetMapChurn();
    if (!churn) return false;
    const MapPageItemChurnDescriptor::Class& map = *churn->GetDescriptor();
    if (!map.fFullProjection || !map.fRangeMap) return false;
    // The range test is asked for per call: the projection is shared with the renderer's copy.
    out = map.fFullProjection->ForwardChecked(point, true) * map.fRangeMap->GetMatrix(1, false);
    // The test comes after the assignment, which is why `out` holds NaN when this returns false.
    if (std::isnan(out.x) || std::isnan(out.y)) return false;
    // Pixel centres lie at whole coordinates, so the grid's outer edges are half a pixel further
    // out. With 100 pixels over a box 50 points wide starting at x = 10, pixel 0 lands at 10.25,
    // the middle of its half-point cell, and not on the edge.
    const Rect2 pixels(-0.5, -0.5, map.fRangeMap->Width() - 0.5, map.fRangeMap->Height() - 0.5);
    out = out * GraphicsMatrix::FromRects(pixels, const_cast<MapPageItem*>(this)->Bounds());
    return true;
}

// Needs only the projection, so it can answer for a record without a range map, where
// GeographicToPage returns false.
bool MapPageItem::InNaturalBoundary(const Spherical& point) const {
    const std::shared_ptr<MapPageItemChurn> churn = GetMapChurn();
    if (!churn || !churn->GetDescriptor()->fFullProjection) return false;
    const Vector2 plane = churn->GetDescriptor()->fFullProjection->ForwardChecked(point, false);
    return !std::isnan(plane.x) && !std::isnan(plane.y);
}

UTF8String MapPageItem::Description(Vector2 point, const GraphicsMatrix& viewMatrix) {
    return MapDescription::Describe(DescribedMap(*this, Bounds()), point, viewMatrix);
}
