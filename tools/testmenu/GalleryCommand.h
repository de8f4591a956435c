#pragma once
// The Test menu's "Add all reprojections to current document" as a command: the automatic map
// gallery run by hand-driven frame ticks through the real document controller, each new map
// showing one plate carree raster image (the earth) with its graticule and boundary.
//
// The gallery stops at a projection it cannot place; the command notes that projection with the
// reason the controller gave, moves what the next run places below everything already on the
// page, and runs the gallery on from the next projection, so one failure costs one map.

#include "map/settings/MapDescriptor.h"
#include "mapdata/record/DatabaseAttr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Model;

namespace TestMenu {

struct GalleryOptions {
    double scale = 1;           // the dialog's scale multiplier: size of maps, gaps and captions
    double wrapLimit = 8575;    // points at which a row ends
    std::string rasterImage;    // plate carree image (any raster database) every map shows
    bool announce = false;      // print the gallery's "<index> = <name>" lines
};

struct GalleryNote {
    std::string projection;
    std::string reason;
};

struct GalleryResult {
    std::size_t projections = 0;          // unique names the gallery walked
    std::size_t placed = 0;               // maps on the page
    std::vector<GalleryNote> notPlaced;   // in walk order
    std::vector<GalleryNote> drawErrors;  // errors queued while a placed map was drawn
};

// The active raster-image record of the file at `path`: what each gallery map shows.
DatabaseAttr::Class RasterImageRecord(const std::string& path);

// Fills `settings` for a new map as the gallery places it: NewMapDefaults::MakeMapSettings of
// `kind`, `name` and `variant` (with the new-map graticule and line styles), the new-map size times
// `sizeFactor`, and `image` as its only database in place of the user's new-map databases. Not
// rebuilt. The registry's and the defaults' errors pass through.
void EarthMapSettings(std::int32_t kind, const UTF8String& name, std::int32_t variant, double sizeFactor,
                      const DatabaseAttr::Class& image, MapPageItemChurnDescriptor::Class& settings);

// The projections are the gallery's unique names from the installed name source
// (AutoTest::InstallNameSource), which the command replaces while it runs and empties after.
// Fills the document of `model` (UI thread; the caller owns the frame window), sizes its page to
// the content with a margin of 30 x scale points, and returns once every map has finished drawing.
GalleryResult RunGallery(const std::shared_ptr<Model>& model, const GalleryOptions& options);

}  // namespace TestMenu
