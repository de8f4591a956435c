#pragma once
// Tissot indicatrices: the image of a small circle of the globe as an ellipse on the map, and the
// map's Tissot network, a grid of them at the graticule's intersections. The network is written
// as metric-line text and replayed through the metric-line reader and drawer, so that it is drawn
// exactly as a database's tissot_ellipse elements are.

#include "map/settings/MapDescriptor.h"
#include "numerics/curves/ParametricCurve.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Spherical.h"
#include "runtime/encoding/UTFString.h"

#include <memory>
#include <string>

class IFullProjection;
class IGraphicsPort;

namespace Render {

using Descriptor = MapPageItemChurnDescriptor::Class;

// Millimetres in one point (25.4 / 72).
inline constexpr double kMillimetresPerPoint = 0.35277777777777775;

// The indicatrix at P of radius r (radians of the globe) as a plane curve over t in [0, 1]:
// (r cos 2 pi t, r sin 2 pi t) * E, where E scales by the greatest and least scale factors A and
// B, turns so that the image of the meridian follows the projected meridian, and moves to the
// forward image of P. Semi-axes r A and r B in plane units. NaN throughout where the projection
// or its analyzer gives NaN at P.
class TissotEllipser final : public IParametricCurve {
public:
    // The analyzer is made on `projection` with e^2 of `moduli`; the projection is only used
    // while constructing.
    TissotEllipser(const IFullProjection& projection, const Moduli& moduli, const Spherical& point, double radius);
    Vector2 Evaluate(UnitInterval t) const override;
    const GraphicsMatrix& GetMatrix() const { return fMatrix; }

private:
    GraphicsMatrix fMatrix;
    double fRadius;
};

// Degrees of the globe that `millimetres` on the page span on this map:
// fResolution * mm / (fMatrixPixelsPerDegree * kMillimetresPerPoint).
double PageMillimetresToDegrees(const Descriptor& map, double millimetres);

// Appends "   <tissot_ellipse coord='LAT,LON' radius='R' />\n", each number with at most six
// decimals (trailing zeros dropped).
void WriteTissotEllipseElement(std::string& text, double radius, double latitude, double longitude);

// The network's metric-line text for the map's graticule: rows from the latitude origin
// northward to 90 then southward from one spacing below it to -90; in each row longitudes from
// the longitude origin (plus the prime meridian's offset) eastward to 180, then westward to -180.
// The radius is the smaller of a quarter of the smaller spacing and the angle 5 mm on the page
// span (a quarter of the spacing when that angle is NaN).
std::string TissotNetworkText(const Descriptor& map);

// Draws the network when fShowTissotNetwork is non-zero, inside a transparency group of the
// "Metric line/Tissot ellipse" style's alpha when that style is drawable.
void DrawTissotNetwork(const Descriptor& map, IGraphicsPort& port);

}  // namespace Render
