#pragma once
// The raster layer of a map that shows its raster databases: one layer image of the map's size,
// handed to the renderer before anything is drawn, into which every active raster database is
// reprojected in the order of the map's list, then sharpened at proof and final quality.
//
// Two kinds of source: a plate carrée raster database, placed by its own extents, and a general
// reprojection database, an image lying under a reference map whose projection, scale and page
// position say where its pixels are on the globe (GeneralReprojectionSource.h).

#include "map/layers/LayerCoordinates.h"
#include "map/settings/MapDescriptor.h"

#include "imaging/color/IColorSpace.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class Datum;
class IFullProjection;

namespace Render {

// The layer image's colour space for a colour-space number of the raster library: 0 grey, 1 RGB,
// 2 CMYK, 5 CIELab; null for any other number.
IColorSpace::Ptr LayerColorSpace(std::uint32_t colorSpaceNumber);

// The 3 x 3 sharpening kernel of a render quality, rows first (above-left .. below-right): none
// at draft (0); edge -0.03 and corner -0.004 at proof (1); edge -0.103 and corner -0.015 at any
// other quality. The centre weight is 1.
std::optional<std::array<double, 9>> SharpeningKernel(std::uint16_t renderQuality);

// The destination projection for a source on `sourceDatum` (null: the map's own datum): the
// map's projection itself when the datums agree, else a new full projection over it that shifts
// the source's points onto `mapDatum` before projecting and back after inverting. The map's
// projection object is never changed.
std::shared_ptr<IFullProjection> ShiftedDestination(const std::shared_ptr<IFullProjection>& mapProjection,
                                                    const Datum& mapDatum, const std::shared_ptr<const Datum>& sourceDatum);

// Where a general reprojection database's pixels lie, from its reference map and placed image.
// Inputs: w, h the database's pixel size; B the image's and R the map's bounds on the page
// (points); D, A, r the map's nominal scale, semimajor axis (metres) and resolution (pixels per
// point); E1, E2 its extent corners (pixels of its scaled plane); O its image origin (plane).
struct GeneralPlacementInput {
    std::uint32_t w = 0, h = 0;
    Rect2 imageBounds, mapBounds;
    double nominalScale = 0, semiMajorAxis = 0, resolution = 0;
    Vector2 extentFirst, extentSecond;
    Vector2 imageOrigin;
};
struct GeneralPlacement {
    double v = 0;   // database pixels per pixel of the reference map
    double s = 0;   // database pixels per radian of the generating globe
    double k = 0;   // database pixels per point along the reference map's page rectangle
    Vector2 o;      // the image origin in database pixels
    Rect2 mapRect, imageRect;  // R and B times k, rounded to whole pixels
    double tx = 0, ty = 0;     // the translation of the source pixel matrix
    GraphicsMatrix u;          // plane (radians) to database pixels
    Vector2 extentFirst, extentSecond;  // the database's extent in the scaled plane
};
GeneralPlacement PlaceGeneralDatabase(const GeneralPlacementInput& input);

// A rectangle rounded to whole units: left and top to the nearest integer, halves to even; right
// and bottom as the rounded left and top plus the rounded width and height.
Rect2 RoundRectToPixels(const Rect2& rect);

// Draws the raster layer of `map` (the renderer's copy, only read): creates the layer image
// (the range map's whole grid, fRangeWidth x fRangeHeight, the colour and depth of the map's active raster databases, RGB 8-bit when
// none opens), calls `setImage` once with (layerIndex, its tiled image) before any database is
// read (an 8-bit layer that takes at most seven eighths of the tile cache is a swapped image whose
// tiles the drawing holds locked until it ends, CacheDrawnImage.h; any other an in-memory view), reprojects each active record of kind 0 or 3 in list order (draft: nearest pixel; proof:
// antialiased within r² 0.5; final: within r² 1.44), and sharpens at proof and final quality.
// Errors: Formatting::Exception "Database not available: ^1" (the file name without folders) for
// an active raster database whose file is not found, after the earlier records were drawn; a file
// that does not open as a raster database is skipped silently; the reprojection engine's, range
// maps' and projection rebuild's errors pass unchanged; cancel_exception when the thread is
// cancelled, after the changed-tile marks of the unfinished pass are withdrawn.
void RenderRasterDatabases(std::uint32_t layerIndex, const MapPageItemChurnDescriptor::Class& map,
                           SetRasterImageFunctor& setImage);

}  // namespace Render
