#pragma once
// Metric lines: figures defined on the globe (small and great circles, geodesics, rhumb lines,
// point locations, Tissot ellipses and isocols), read from the map's metric-line databases or
// generated for its Tissot network, drawn into the computed layer.
//
// MetricLineDrawer receives the reader's calls, keeps the style stack and the layers, and hands
// each figure to an IMetricLinePathDrawer, whose implementation builds the figure's curve,
// carries it into pixels (clipped to the map) and strokes it as fitted Bezier chains in layer
// coordinates within 0.25 pixel.
//
// Globe points are latitude and longitude in radians. The reader gives angles in degrees and
// distances in metres; geodesics, rhumb lines and small circles run on the datum's ellipsoid
// (distances in metres divided by its semimajor axis), great circles given by a centre on the
// unit sphere whatever the datum.

#include "boundaries/rhumb/Rhumb.h"
#include "graphics/linestyles/LineStyle.h"
#include "mapdata/metric/MetricLineCallbacks.h"
#include "map/settings/MapDescriptor.h"
#include "numerics/curves/ParametricCurve.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geodesy/Geodesics.h"

#include <sparsehash/sparse_hash_map>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class IFullProjection;
class IGraphicsPort;
class LineStyles;
namespace IRangeMap {
class Class;
}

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

// A curve of globe points carried through the projection's forward (its range-test setting
// applies). The projection is shared and must not be used by another thread meanwhile.
class SphericalCurve : public IParametricCurve {
public:
    explicit SphericalCurve(std::shared_ptr<const IFullProjection> projection) : fProjection(std::move(projection)) {}
    // The globe point at t in [0, 1], height 0; NaN where the figure is undefined.
    virtual Spherical PointAt(double t) const = 0;
    Vector2 Evaluate(UnitInterval t) const override;

private:
    std::shared_ptr<const IFullProjection> fProjection;
};

// From the centre along azimuth a0 + t sweep at distance d on the surface of `moduli`.
class SmallCircleSweep final : public SphericalCurve {
public:
    SmallCircleSweep(std::shared_ptr<const IFullProjection> projection, const Spherical& center, double distance,
                     double azimuth, double sweep, const Moduli& moduli);
    Spherical PointAt(double t) const override;

private:
    std::shared_ptr<IGeodesicsFromOrigin> fOrigin;
    double fDistance, fAzimuth, fSweep;
};

// The great circle whose pole is `center`, on the unit sphere: azimuth 2 pi t - pi at pi/2.
class CompleteGreatCircle final : public SphericalCurve {
public:
    CompleteGreatCircle(std::shared_ptr<const IFullProjection> projection, const Spherical& center);
    Spherical PointAt(double t) const override;

private:
    std::shared_ptr<IGeodesicsFromOrigin> fOrigin;
};

// Part of the great circle whose pole is `center`: azimuth a0 + t sweep at pi/2, unit sphere.
class GreatCircleSweep final : public SphericalCurve {
public:
    GreatCircleSweep(std::shared_ptr<const IFullProjection> projection, const Spherical& center, double azimuth,
                     double sweep);
    Spherical PointAt(double t) const override;

private:
    std::shared_ptr<IGeodesicsFromOrigin> fOrigin;
    double fAzimuth, fSweep;
};

// The shortest geodesic from start to end; t is the fraction of its length.
class GeodesicByEnds final : public SphericalCurve {
public:
    GeodesicByEnds(std::shared_ptr<const IFullProjection> projection, const Spherical& start, const Spherical& end,
                   const Moduli& moduli);
    Spherical PointAt(double t) const override;

private:
    std::shared_ptr<IGeodesic> fGeodesic;
    double fLength;
};

// The geodesic leaving start along `azimuth` (radians), up to distance D (units of the semimajor
// axis); the point at t D.
class GeodesicByDistance final : public SphericalCurve {
public:
    GeodesicByDistance(std::shared_ptr<const IFullProjection> projection, const Spherical& start, double azimuth,
                       double distance, const Moduli& moduli);
    Spherical PointAt(double t) const override;

private:
    std::shared_ptr<IGeodesicsFromOrigin> fOrigin;
    double fAzimuth, fDistance;
};

// The same geodesic over c complete circuits; the point after t c circuits.
class GeodesicByCycle final : public SphericalCurve {
public:
    GeodesicByCycle(std::shared_ptr<const IFullProjection> projection, const Spherical& start, double azimuth,
                    double cycles, const Moduli& moduli);
    Spherical PointAt(double t) const override;

private:
    std::shared_ptr<IGeodesic> fGeodesic;
    double fCycles;
};

// The rhumb line from start to end at parameter t.
class RhumbByEnds final : public SphericalCurve {
public:
    RhumbByEnds(std::shared_ptr<const IFullProjection> projection, const Spherical& start, const Spherical& end,
                const Moduli& moduli);
    Spherical PointAt(double t) const override;

private:
    std::shared_ptr<IRhumb> fRhumb;
};

// The rhumb line leaving start at `bearing` (radians), the point at distance t D.
class RhumbByDistance final : public SphericalCurve {
public:
    RhumbByDistance(std::shared_ptr<const IFullProjection> projection, const Spherical& start, double bearing,
                    double distance, const Moduli& moduli);
    Spherical PointAt(double t) const override;

private:
    std::shared_ptr<IRhumb> fRhumb;
    double fDistance;
};

// The rhumb line leaving start at `bearing` over c turns of longitude: with dl = 2 pi t c, the
// start's longitude + dl (wrapped) and the latitude the rhumb reaches after dl.
class RhumbByCycle final : public SphericalCurve {
public:
    RhumbByCycle(std::shared_ptr<const IFullProjection> projection, const Spherical& start, double bearing,
                 double cycles, const Moduli& moduli);
    Spherical PointAt(double t) const override;

private:
    std::shared_ptr<IRhumb> fRhumb;
    double fStartLongitude, fCycles;
};

// Whether two points are antipodes within 1e-14 rad in latitude and in longitude (the
// longitude difference taken within one turn).
bool AreAntipodal(const Spherical& start, const Spherical& end);

// Draws one figure per call; true when something was drawn. Arguments as the reader gives them.
class IMetricLinePathDrawer {
public:
    virtual ~IMetricLinePathDrawer() = default;
    virtual bool SmallCircleArc(const Spherical& center, double radiusDegrees, double azimuth, double sweep) = 0;
    virtual bool SmallCircle(const Spherical& center, double radiusDegrees) = 0;
    virtual bool SmallCircleArcMeters(const Spherical& center, double radiusMeters, double azimuth, double sweep) = 0;
    virtual bool SmallCircleMeters(const Spherical& center, double radiusMeters) = 0;
    virtual bool SmallCircleThroughPoints(const Spherical& start, const Spherical& middle, const Spherical& end) = 0;
    virtual bool GreatCircleArc(const Spherical& center, double azimuth, double sweep) = 0;
    virtual bool GreatCircleThroughPoints(const Spherical& start, const Spherical* middle, const Spherical& end) = 0;
    virtual bool GreatCircleAroundPole(const Spherical& center) = 0;
    virtual bool GeodesicBetween(const Spherical& start, const Spherical& end) = 0;
    virtual bool GeodesicWithDistance(const Spherical& start, double azimuth, double distanceMeters) = 0;
    virtual bool GeodesicWithCycles(const Spherical& start, double azimuth, double cycles) = 0;
    virtual bool RhumbBetween(const Spherical& start, const Spherical& end) = 0;
    virtual bool RhumbWithDistance(const Spherical& start, double bearing, double distanceMeters) = 0;
    virtual bool RhumbWithCycles(const Spherical& start, double bearing, double cycles) = 0;
    // A filled dot of `radius` layer units.
    virtual bool PointLocation(const Spherical& location, double radius) = 0;
    virtual bool TissotEllipse(const Spherical& location, double radiusDegrees) = 0;
    virtual bool TissotEllipseMillimetres(const Spherical& location, double radiusMm) = 0;
    virtual bool ArealIsocol(double area) = 0;
    virtual bool AngularIsocol(double maxDeformationDegrees) = 0;
    virtual bool ScaleIsocol(double scale) = 0;
};

// One distortion sample of the isocol grid: the globe point and the indicatrix semi-axes.
struct IsocolSample {
    Spherical point;
    double a, b;
};

// The cell key hash of the isocol grid and of the point collector (column and row mixed in
// unsigned 32-bit arithmetic).
struct CellKey {
    std::int32_t column, row;
    friend bool operator==(const CellKey& x, const CellKey& y) noexcept { return x.column == y.column && x.row == y.row; }
};
struct CellKeyHash {
    std::size_t operator()(const CellKey& key) const noexcept;
};

// Draws on a port over one map's settings; lives for one replay of one metric-line text.
class MetricLinePathDrawerImpl final : public IMetricLinePathDrawer {
public:
    // Neither is owned; both must outlive the drawer.
    MetricLinePathDrawerImpl(IGraphicsPort& port, const Descriptor& map);

    bool SmallCircleArc(const Spherical& center, double radiusDegrees, double azimuth, double sweep) override;
    bool SmallCircle(const Spherical& center, double radiusDegrees) override;
    bool SmallCircleArcMeters(const Spherical& center, double radiusMeters, double azimuth, double sweep) override;
    bool SmallCircleMeters(const Spherical& center, double radiusMeters) override;
    bool SmallCircleThroughPoints(const Spherical& start, const Spherical& middle, const Spherical& end) override;
    bool GreatCircleArc(const Spherical& center, double azimuth, double sweep) override;
    bool GreatCircleThroughPoints(const Spherical& start, const Spherical* middle, const Spherical& end) override;
    bool GreatCircleAroundPole(const Spherical& center) override;
    bool GeodesicBetween(const Spherical& start, const Spherical& end) override;
    bool GeodesicWithDistance(const Spherical& start, double azimuth, double distanceMeters) override;
    bool GeodesicWithCycles(const Spherical& start, double azimuth, double cycles) override;
    bool RhumbBetween(const Spherical& start, const Spherical& end) override;
    bool RhumbWithDistance(const Spherical& start, double bearing, double distanceMeters) override;
    bool RhumbWithCycles(const Spherical& start, double bearing, double cycles) override;
    bool PointLocation(const Spherical& location, double radius) override;
    // TissotNetwork.cpp.
    bool TissotEllipse(const Spherical& location, double radiusDegrees) override;
    bool TissotEllipseMillimetres(const Spherical& location, double radiusMm) override;
    // Isocols.cpp.
    bool ArealIsocol(double area) override;
    bool AngularIsocol(double maxDeformationDegrees) override;
    bool ScaleIsocol(double scale) override;

    // Carries a plane curve into pixels, flattens it and strokes the pieces; true when there was
    // at least one piece.
    bool DrawSphericalCurve(std::shared_ptr<const IParametricCurve> curve);

    // Isocols of one measure (0 areal scale, 1 angular deformation in radians, 2 mean scale),
    // drawn; true when at least one line was.
    bool TraceIsocols(int kind, double value);
    // The same lines, traced but not drawn, as polylines of pixel-grid points.
    std::vector<std::shared_ptr<std::vector<Vector2>>> TraceIsocolLines(int kind, double value);
    // The distortion samples every 10 pixels (centres 5, 15, ...); filled on the first isocol.
    void ComputeSampleGrid();
    using SampleGrid = google::sparse_hash_map<CellKey, IsocolSample, CellKeyHash>;
    const SampleGrid& GetSampleGrid() const { return fGrid; }

private:
    const std::shared_ptr<const IFullProjection>& Projection() const { return fProjection; }
    Moduli GetModuli() const;

    IGraphicsPort& fPort;
    const Descriptor& fMap;
    std::shared_ptr<const IFullProjection> fProjection;

    std::atomic<bool> fGridComputed{false};
    std::mutex fGridLock;
    std::shared_ptr<const IRangeMap::Class> fGridRangeMap;
    SampleGrid fGrid;
};

// The sink of the metric-line reader: applies the style of each figure's geometry type from the
// top of its style stack (nothing is drawn when that style is hidden or of width or alpha 0),
// asks the path drawer for the figure, and strokes what it drew. Style elements push sets of
// nine equal styles; layer elements are transparency groups.
class MetricLineDrawer final : public IMetricLineCallbacks {
public:
    // None is owned; all must outlive the drawer.
    MetricLineDrawer(IMetricLinePathDrawer& pathDrawer, const LineStyles& styles, IGraphicsPort& port);

    void SmallCircleArc(const Spherical& center, double radiusDegrees, double azimuth, double sweep) override;
    void WholeSmallCircle(const Spherical& center, double radiusDegrees) override;
    void SmallCircleArcMeters(const Spherical& center, double radiusMeters, double azimuth, double sweep) override;
    void WholeSmallCircleMeters(const Spherical& center, double radiusMeters) override;
    void SmallCircleThroughPoints(const Spherical& start, const Spherical& middle, const Spherical& end) override;
    void GreatCircleArc(const Spherical& center, double azimuth, double sweep) override;
    void GreatCircleThroughPoints(const Spherical& start, const Spherical* middle, const Spherical& end) override;
    void WholeGreatCircle(const Spherical& center) override;
    void GeodesicEnds(const Spherical& start, const Spherical& end) override;
    void GeodesicDistance(const Spherical& start, double azimuth, double distanceMeters) override;
    void GeodesicCycles(const Spherical& start, double azimuth, double cycles) override;
    void RhumbEnds(const Spherical& start, const Spherical& end) override;
    void RhumbDistance(const Spherical& start, double bearing, double distanceMeters) override;
    void RhumbCycles(const Spherical& start, double bearing, double cycles) override;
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

    IMetricLinePathDrawer& fPathDrawer;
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
