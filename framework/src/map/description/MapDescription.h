#pragma once
// The text a view shows for the point under the cursor over a map: the projection, its class of
// distortion, the nominal scale, the datum, the centre and parameters, the plane coordinates of
// the point and, where the point is on the map, its geographic position and the projection's
// distortion there. UI thread only; built on demand.
//
// The map page item is a later layer; the description reads it through IDescribedMap.

#include "map/settings/MapDescriptor.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Rect2.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>

namespace MapDescription {

// What the description needs of a map page item.
class IDescribedMap {
public:
    virtual ~IDescribedMap() = default;
    // The current churn's settings; null when the item has no map churn.
    virtual MapPageItemChurnDescriptor::SharedConst CurrentDescriptor() const = 0;
    // Level 0 of the "raster" layer's image; false when there is no such layer or no image yet.
    virtual bool RasterImageSize(std::uint32_t& width, std::uint32_t& height) const = 0;
    // The item's bounds through the view's page-to-pixel matrix, rounded to whole pixels.
    virtual Rect2 PixelBounds(const GraphicsMatrix& view) const = 0;
};

// The description of view pixel `viewPixel` (its centre is viewPixel + 0.5); the empty text when
// the item has no map churn, raster layer or image. Errors of the projection and the analyzer
// pass to the caller; the full projection's range test is restored however it ends.
UTF8String Describe(const IDescribedMap& map, Vector2 viewPixel, const GraphicsMatrix& view);

// The description of a position on the map image (pixels, the centre of pixel (0, 0) at (0, 0));
// the empty text for a record that was never rebuilt.
UTF8String DescribeImagePoint(const MapPageItemChurnDescriptor::Class& map, Vector2 imagePoint);

// "1:" and the reciprocal of the nominal scale with thousands separators: no decimals from
// 100,000, one from 10,000, two from 1,000, three above 100 and four at 100 or less.
UTF8String ScaleText(double nominalScale);
// The reciprocal alone, as ScaleText writes it.
UTF8String ReciprocalText(double nominalScale);

// The mean scale over all directions of an indicatrix with semi-axes a and b: its perimeter over
// 2 pi, (2 / pi) max(a, b) E(k) with k^2 = 1 - (min / max)^2; a when a = b.
double EllipticAxisMean(double a, double b);

}  // namespace MapDescription
