#pragma once
// Which layer images of a map stay valid when its settings change. A new churn over changed
// settings carries over the images of the layers whose picture cannot have changed instead of
// drawing them again; this decides which. Geometry that moves every pixel (projection, placement,
// scale, boundary, datum, centre, crop, extent, blend, interruption) invalidates all three; then
// each layer looks at what it draws: the raster layer its kind, raster databases, render quality
// (and the distortion visualisation of a distortion map); the two drawn layers the pixel grid,
// and the vector layer its databases, generalisation and coverage styles, the computed layer its
// graticule, labels, metric lines, Tissot network and the styles it uses.
//
// Every double is compared exactly (NaN never equals) except the scale, which may differ by less
// than 1e-7 of the larger magnitude (at least 1).

#include "map/settings/MapDescriptor.h"

#include <vector>

class IPersistable;
class LineStyles;

namespace MapLayerReuse {

struct ReusableLayers {
    bool raster = false;
    bool vector = false;
    bool computed = false;
};

// The layers of a map drawn with `oldRecord` whose images stay valid for `newRecord`. Both
// records must have been rebuilt. Reads only.
ReusableLayers FindReusableLayers(const MapPageItemChurnDescriptor::Class& newRecord,
                                  const MapPageItemChurnDescriptor::Class& oldRecord);

// Whether the two objects' stored forms (class identifier and body, on a typed memory stream)
// differ in length or bytes. Two empty pointers are equal; one empty pointer differs. The
// objects' write errors reach the caller.
bool SerializedObjectsDiffer(const IPersistable* a, const IPersistable* b);

// The groups of databases the layers draw, by DatabaseAttr kind.
enum class DatabaseGroup { kVector, kRaster, kText, kMetricLines };
// Copies of the databases of the group (raster: kinds 0 and 3), in list order.
std::vector<DatabaseAttr::Class> SelectDatabasesOfKind(const std::vector<DatabaseAttr::Class>& databases,
                                                       DatabaseGroup group);

// Equal default styles and, in key order, equal lists of the styles under "Coverage" (paths
// compared without case). Empty tables compare as tables of no entries and a default style.
bool SameCoverageStyles(const LineStyles& a, const LineStyles& b);
// The same over the styles the computed layer uses: those under "Map", "Graticule" or
// "Metric line", and the two named exactly "Coverage" and "Coverage/City".
bool SameComputedStyles(const LineStyles& a, const LineStyles& b);

}  // namespace MapLayerReuse
