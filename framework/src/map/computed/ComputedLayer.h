#pragma once
// The computed layer of a map: what the map draws from its own settings rather than from
// databases. In this order: the graticule, the projection's outline and the user boundary, the
// Tissot network and the metric-line databases, the typeset labels. Everything is drawn as vector
// commands in layer coordinates (points, y up; see map/layers/LayerCoordinates.h) while the full
// projection's user-boundary range test is on, so that graticule, metric lines and labels are
// clipped to the boundary; the test's earlier setting is put back on every way out.
//
// The boundary walkers deliver each boundary curve, carried into pixels (NaN off the map) and
// flattened, to a BoundaryDrawerCallback: the layer strokes them through a BoundaryImager, other
// callers may inspect them.

#include "boundaries/smallcircle/SmallCircle.h"
#include "imaging/flatten/FlattenedCurve.h"
#include "map/settings/MapDescriptor.h"
#include "mapdata/styles/Path.h"
#include "numerics/curves/ParametricCurve.h"
#include "numerics/geometry/GraphicsMatrix.h"

#include <memory>
#include <vector>

class AnchoredDisplayList;
class IFullProjection;
class IGraphicsPort;
namespace Graticule {
struct Meridian;
struct Parallel;
}  // namespace Graticule
namespace IRegionMap {
class Map;
}

namespace Render {

using Descriptor = MapPageItemChurnDescriptor::Class;

// One arc of a user boundary as a plane curve: the arc's point at t (height 0) through the
// projection's forward, whose range-test setting applies. The projection must outlive the curve.
class PathToCurve final : public IParametricCurve {
public:
    PathToCurve(std::shared_ptr<const IFullProjection> projection, const SmallCircle& arc);
    Vector2 Evaluate(UnitInterval t) const override;

private:
    std::shared_ptr<const IFullProjection> fProjection;
    SmallCircle fArc;
};

// Receives each boundary curve in pixel coordinates: the scaled curve and its flattened pieces
// (each sample with its parameter t).
class BoundaryDrawerCallback {
public:
    virtual ~BoundaryDrawerCallback() = default;
    virtual void Deliver(const std::shared_ptr<const IParametricCurve>& scaled,
                         const FlattenedCurve::Paths<ParameterVector>& pieces) = 0;
};

// Strokes the delivered pieces through the display matrix (pixel to layer) within 0.25 pixel.
class BoundaryImager final : public BoundaryDrawerCallback {
public:
    // The port is not owned and must outlive the imager.
    BoundaryImager(const GraphicsMatrix& displayMatrix, IGraphicsPort& port) : fDisplay(displayMatrix), fPort(port) {}
    void Deliver(const std::shared_ptr<const IParametricCurve>& scaled,
                 const FlattenedCurve::Paths<ParameterVector>& pieces) override;

private:
    GraphicsMatrix fDisplay;
    IGraphicsPort& fPort;
};

// Every curve of the outline of fBaseProjection, path by path, in order.
void DrawProjectionBoundary(const Descriptor& map, BoundaryDrawerCallback& callback);
// Every arc of fUserPath, path by path, in order, with the range tests of fBaseProjection and
// fFullProjection off meanwhile (the boundary would otherwise clip itself). Nothing for the
// whole globe (no paths).
void DrawUserBoundary(const Descriptor& map, BoundaryDrawerCallback& callback);

// The style of a graticule line: "Graticule/Meridian/Additional", ".../Prime meridian" or
// ".../Normal"; "Graticule/Parallel/Additional", ".../Equator", ".../Polar circle",
// ".../Tropic" or ".../Normal".
Path MeridianStylePath(const Graticule::Meridian& meridian);
Path ParallelStylePath(const Graticule::Parallel& parallel);

// One stretch of a graticule line inside the user boundary: the meridian's longitude or the
// parallel's latitude and the interval along it, radians. Intervals that end where they begin
// are left out.
struct GraticuleSpan {
    double coordinate, from, to;
};
// The meridian's longitude held at most 179.99999999999991 degrees, its interval within its own
// ends; NaN ends of the region's intervals take the line's ends.
std::vector<GraticuleSpan> MeridianSpans(const IRegionMap::Map& region, const Graticule::Meridian& meridian);
// The parallel's intervals within [-pi, pi - 8 * 2^-53].
std::vector<GraticuleSpan> ParallelSpans(const IRegionMap::Map& region, const Graticule::Parallel& parallel);

// The graticule as one transparency group of opacity `alpha`: each line in its own style
// (opaque inside the group), cut to the user boundary's region map and to the map. A meridian at
// 180 degrees is drawn at 179.99999999999991; parallels end at pi - 8 * 2^-53.
void DrawGraticule(const Descriptor& map, IGraphicsPort& port, float alpha);

// Steps of the layer on a port of the caller's: set_defaults, the graticule when the
// "Graticule" style's alpha is above 0, the boundary in a transparency group of the "Map/Boundary"
// style when that style is drawable (the user boundary only without a blended projection), the
// Tissot network and metric lines, the typeset labels. Errors of the metric-line reader and the
// label drawing pass to the caller.
void DrawComputedLayerOn(const Descriptor& map, IGraphicsPort& port);

// The layer recorded into a new display list (through the optimizing port), anchored to the
// map's image.
std::shared_ptr<AnchoredDisplayList> DrawComputedLayer(const Descriptor& map);

}  // namespace Render
