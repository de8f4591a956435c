#pragma once
// MapPageItem (type name "MapPageItem"): a map on the page, a rectangle whose picture is the
// three layer images of its churn (MapPageItemChurn.h). It keeps no settings of its own: they are
// the settings record of the current churn. Every change builds a new record and a new churn,
// which keeps the images of the layers the change leaves valid, and attaches it; undo restores
// the earlier churn with its record. Commands, dialogs and scripts read and change the map through
// its numbered attributes (MapSettings::Class, MapAttributes.h).
//
// New items sit at (10, 10), 60 x 60 points, without a churn; reading, Initialize or a snapshot
// gives them one. Installing a record (Initialize, SetAttributes, Redraw) first asks the size
// check (MapSizeCheck.h; its refusal or error leaves the item unchanged), records the change, sizes
// the item to its layer images, the range map's whole grid with its empty bands (fRangeWidth and
// fRangeHeight over pixels per point), and attaches the new churn. A stored item keeps the box it
// was written with.
//
// Stored form: version 0x3000002, origin (Vector2), width, height (doubles), has-churn (char 1 or
// 0), [the churn's stored form]. Another version word raises the unexpected-version error before
// anything is read.
//
// UI thread only; the churn's renderer draws from its own copy of the record.

#include "document/pageitems/ThreadRenderedImageItem.h"
#include "map/pageitem/MapPageItemChurn.h"
#include "map/settings/MapAttributes.h"
#include "map/settings/MapSettingsHolder.h"
#include "map/sizecheck/MapSizeCheck.h"

#include "numerics/geometry/Spherical.h"

#include <memory>

class MapPageItem final : public BoxedRenderedItem, public MapSettings::Holder {
public:
    static constexpr const char* kTypeName = "MapPageItem";
    static constexpr PersistObjectVersion kVersion = 0x3000002;

    MapPageItem() : BoxedRenderedItem(Vector2(10, 10), 60, 60) {}

    // The questions of the size check; until one is installed every question is answered No
    // (its default button). Returns the previous asker. UI thread.
    static std::shared_ptr<MapSizeCheck::IAsker> InstallSizeAsker(std::shared_ptr<MapSizeCheck::IAsker> asker);

    // A new map: nothing when the record has no range map (it is not built); otherwise the size
    // check, then the item at (10, 10) with the record's size and a churn that draws every layer.
    void Initialize(const MapPageItemChurnDescriptor::Class& descriptor);
    // Draws every layer again from a rebuilt copy of the record, also when the map was stopped.
    // Nothing without a map churn.
    void Redraw() override;

    // The current churn as a map churn; empty otherwise.
    std::shared_ptr<MapPageItemChurn> GetMapChurn() const;
    // The current map churn's record; Formatting::Exception "The map has no settings." without one.
    MapPageItemChurnDescriptor::SharedConst GetDescriptor() const;

    // The page position of a geographic point (radians): false, with NaN in `out` when the
    // projection gives NaN, for a point outside the map's boundary or where the projection is
    // not defined, and without a map churn.
    bool GeographicToPage(const Spherical& point, Vector2& out) const;
    // Whether the projection is defined at the point, ignoring the map's own boundary. False
    // without a map churn.
    bool InNaturalBoundary(const Spherical& point) const;

    // The map's description (MapDescription.h) at a view pixel.
    UTF8String Description(Vector2 point, const GraphicsMatrix& viewMatrix) override;

    // ---- MapSettings::Holder ----
    // A new map from a whole settings record (the document controller's map creation): Initialize.
    void SetMapSettings(MapPageItemChurnDescriptor::SharedConst settings) override { Initialize(*settings); }

    // ---- MapSettings::Class ----
    // False for id 0, unknown ids, and whatever GetAttribute refuses (swallowed).
    bool HasAttribute(int id) const override;
    // The current record's value; needs a map churn.
    std::any GetAttribute(int id) const override;
    MapAttribute::Values GetAllAttributes() const override;
    // Applies the values in ascending id order to a copy of the record; when one of them
    // changed it, rebuilds the copy and installs it with the current churn as the old one, so
    // layers the change leaves valid keep their images. Nothing changes (no churn, no undo
    // record) when none did, and on any error.
    void SetAttributes(const MapAttribute::Values& values) override;

protected:
    PersistObjectVersion StoredVersion() const override { return kVersion; }
    bool IsOwnChurn(const Churn& churn) const override;
    std::shared_ptr<Churn> ReadChurn(PersistIStream& stream) override;

private:
    void Install(const MapPageItemChurnDescriptor::Class& descriptor, const std::shared_ptr<MapPageItemChurn>& oldChurn,
                 bool atInitialPlace);
};
