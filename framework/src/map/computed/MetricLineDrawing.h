#pragma once
// Metric lines: figures defined on the globe (small and great circles, geodesics, rhumb lines,
// point locations, Tissot ellipses and isocols), read from the map's metric-line databases or
// generated for its Tissot network, drawn into the computed layer.
//
// MetricLineDrawer receives the reader's calls (IMetricLineCallbacks), keeps the style stack and
// the layers, builds each figure's curve from its curve function and has MetricLinePathDrawer
// carry it into pixels (clipped to the map) as fitted Bezier chains in layer coordinates within
// 0.25 pixel, which it then strokes.
//
// Globe points are latitude and longitude in radians.

#include "graphics/linestyles/LineStyle.h"
#include "map/computed/Isocols.h"
#include "map/settings/MapDescriptor.h"
#include "mapdata/metric/MetricLineCallbacks.h"
#include "numerics/curves/ParametricCurve.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/Spherical.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IFullProjection;
class IGraphicsPort;
class LineStyles;

namespace Render {

using Descriptor = MapPageItemChurnDescriptor::Class;

// The geometry types, each with its own style ("Metric line/..." in the map's line styles).
enum GeometryType : int {
    kSmallCircleGeometry = 0,
    kGreatCircleGeometry = 1,
    kGeodesicGeometry = 2,
    kRhumbGeometry = 3,
    kPointLocationGeometry = 4,
    kTissotEllipseGeometry = 5,
    kArealIsocolGeometry = 6,
    kAngularIsocolGeometry = 7,
    kScaleIsocolGeometry = 8,
};
inline constexpr std::size_t kNumGeometryTypes = 9;

// "Metric line/Small circle", ... by geometry type.
Path GeometryStylePath(int type);

// A figure on the globe as a curve over t in [0, 1]: its point at t, height 0; NaN where the
// figure is undefined.
using GlobeCurve = std::function<Spherical(double t)>;

// The figures' curves. Angles are radians; distances are on the surface of `moduli` in units of
// its semimajor axis (radians on the unit sphere). What a curve computes once (its geodesic or
// rhumb line) is made when the curve is, and shared by its copies.
//
// From the centre along azimuth a0 + t sweep at distance d.
GlobeCurve SmallCircleSweep(const Spherical& center, double distance, double azimuth, double sweep, const Moduli& moduli);
// The great circle whose pole is `center`, on the unit sphere: azimuth 2 pi t - pi at pi/2.
GlobeCurve CompleteGreatCircle(const Spherical& center);
// Part of the great circle whose pole is `center`: azimuth a0 + t sweep at pi/2, unit sphere.
GlobeCurve GreatCircleSweep(const Spherical& center, double azimuth, double sweep);
// The shortest geodesic from start to end; t is the fraction of its length.
GlobeCurve GeodesicByEnds(const Spherical& start, const Spherical& end, const Moduli& moduli);
// The geodesic leaving start along `azimuth` up to distance D; the point at t D.
GlobeCurve GeodesicByDistance(const Spherical& start, double azimuth, double distance, const Moduli& moduli);
// The same geodesic over c complete circuits; the point after t c circuits.
GlobeCurve GeodesicByCycle(const Spherical& start, double azimuth, double cycles, const Moduli& moduli);
// The rhumb line from start to end at parameter t.
GlobeCurve RhumbByEnds(const Spherical& start, const Spherical& end, const Moduli& moduli);
// The rhumb line leaving start at `bearing`, the point at distance t D.
GlobeCurve RhumbByDistance(const Spherical& start, double bearing, double distance, const Moduli& moduli);
// The rhumb line leaving start at `bearing` over c turns of longitude: with dl = 2 pi t c, the
// start's longitude + dl (wrapped) and the latitude the rhumb reaches after dl.
GlobeCurve RhumbByCycle(const Spherical& start, double bearing, double cycles, const Moduli& moduli);

// A globe curve carried through the projection's forward (its range-test setting applies). The
// projection is shared and must not be used by another thread meanwhile.
class SphericalCurve final : public IParametricCurve {
public:
    SphericalCurve(std::shared_ptr<const IFullProjection> projection, GlobeCurve curve)
        : fProjection(std::move(projection)), fCurve(std::move(curve)) {}
    Vector2 Evaluate(UnitInterval t) const override;

private:
    std::shared_ptr<const IFullProjection> fProjection;
    GlobeCurve fCurve;
};

// Whether two points are antipodes within 1e-14 rad in latitude and in longitude (the
// longitude difference taken within one turn).
bool AreAntipodal(const Spherical& start, const Spherical& end);

// Draws figures on a port over one map's settings, each as a path the caller strokes; lives for
// one replay of one metric-line text.
class MetricLinePathDrawer {
public:
    // Neither is owned; both must outlive the drawer.
    MetricLinePathDrawer(IGraphicsPort& port, const Descriptor& map);

    // Carries a plane curve into pixels (clipped to the map), flattens it and adds the pieces as
    // fitted Bezier chains in layer coordinates within 0.25 pixel; true when there was a piece.
    bool DrawSphericalCurve(std::shared_ptr<const IParametricCurve> curve);
    // The same for a globe curve, through the map's projection.
    bool DrawGlobeCurve(GlobeCurve curve);
    // A filled dot of `radius` layer units at the location; false where it does not project.
    bool DrawDot(const Spherical& location, double radius);
    // Isocols of one measure (IsocolKind; angular deformation in radians), drawn; true when at
    // least one line was. The sample grid is computed on the first.
    bool TraceIsocols(int kind, double value);

    const Descriptor& Map() const noexcept { return fMap; }
    // The datum's ellipsoid.
    Moduli GetModuli() const;

private:
    IGraphicsPort& fPort;
    const Descriptor& fMap;
    IsocolTracer fIsocols;
};

// The sink of the metric-line reader: applies the style of each figure's geometry type from the
// top of its style stack (nothing is drawn when that style is hidden or of width or alpha 0),
// draws the figure through the path drawer, and strokes what it drew. Style elements push sets
// of nine equal styles; layer elements are transparency groups. Angles arrive in degrees and
// distances in metres (divided by the datum's semimajor axis); geodesics, rhumb lines and small
// circles run on the datum's ellipsoid, great circles given by a centre on the unit sphere.
class MetricLineDrawer final : public IMetricLineCallbacks {
public:
    // None is owned; all must outlive the drawer.
    MetricLineDrawer(MetricLinePathDrawer& pathDrawer, const LineStyles& styles, IGraphicsPort& port);

    void SmallCircleArc(const Spherical& center, double radiusDegrees, double azimuth, double sweep) override;
    void WholeSmallCircle(const Spherical& center, double radiusDegrees) override;
    void SmallCircleArcMeters(const Spherical& center, double radiusMeters, double azimuth, double sweep) override;
    void WholeSmallCircleMeters(const Spherical& center, double radiusMeters) override;
    void SmallCircleThroughPoints(const Spherical& start, const Spherical& middle, const Spherical& end) override;
    void GreatCircleArc(const Spherical& center, double azimuth, double sweep) override;
    // Between antipodes every great circle is shortest: the middle point chooses the one meant.
    void GreatCircleThroughPoints(const Spherical& start, const Spherical* middle, const Spherical& end) override;
    void WholeGreatCircle(const Spherical& center) override;
    // The shortest geodesic, drawn as a great circle through the two points is.
    void GeodesicEnds(const Spherical& start, const Spherical& end) override;
    void GeodesicDistance(const Spherical& start, double azimuth, double distanceMeters) override;
    void GeodesicCycles(const Spherical& start, double azimuth, double cycles) override;
    void RhumbEnds(const Spherical& start, const Spherical& end) override;
    void RhumbDistance(const Spherical& start, double bearing, double distanceMeters) override;
    void RhumbCycles(const Spherical& start, double bearing, double cycles) override;
    // A dot as wide as the point-location style.
    void PointLocation(const Spherical& location) override;
    void TissotEllipseDegrees(const Spherical& location, double radiusDegrees) override;
    void TissotEllipseMm(const Spherical& location, double radiusMm) override;
    void ArealInflationIsocol(double area) override;
    void AngularDeformationIsocol(double maxDeformationDegrees) override;
    void ScaleIsocol(double scale) override;
    void BeginCoverageStyle(const UTF8String& coverage) override;
    void BeginStrokeStyle(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha, double width,
                          const std::vector<float>& dashes) override;
    // Pops the top set; the first set is never popped (an assertion).
    void EndStyle() override;
    void BeginLayer(float opacity) override;
    void EndLayer() override;

    std::size_t StackDepth() const { return fStyleStack.size(); }

private:
    using StyleSet = std::vector<LineStyle>;
    // Applies the style of `type`; then, when it is drawable, runs `draw` and strokes after it
    // drew something.
    template <class Draw>
    void Figure(int type, Draw draw);
    // Draws the figure's globe curve in the style of `type`.
    void Curve(int type, GlobeCurve curve);
    // The shortest geodesic from start to the end a great circle through the points takes.
    GlobeCurve ShortestThrough(const Spherical& start, const Spherical* middle, const Spherical& end) const;
    // Metres on the ground to units of the datum's semimajor axis.
    double FromMeters(double meters) const;
    // The indicatrix of `radiusDegrees` at the location, in the Tissot ellipse style.
    void Indicatrix(const Spherical& location, double radiusDegrees);

    MetricLinePathDrawer& fPathDrawer;
    const LineStyles& fStyles;
    IGraphicsPort& fPort;
    std::vector<StyleSet> fStyleStack;
};

// The metric-line pass of the computed layer: the Tissot network, then each active, findable
// metric-line database of the map in list order, each with fresh drawers. A database that cannot
// be found or is not a metric-line database is skipped; a reader error in its text ends the pass
// (Formatting::Exception "Metric Lines XML Error: ...") after the figures before it were drawn.
void DrawMetricLines(const Descriptor& map, IGraphicsPort& port);

}  // namespace Render
