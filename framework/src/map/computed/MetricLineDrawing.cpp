#include "map/computed/MetricLineDrawing.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "evaluation/full/IFullProjection.h"
#include "graphics/linestyles/LineStyles.h"
#include "graphics/port/IGraphicsPort.h"
#include "map/computed/ComputedSupport.h"
#include "map/computed/TissotNetwork.h"
#include "map/layers/LayerCoordinates.h"
#include "mapdata/metric/MetricLineDatabase.h"
#include "mapdata/metric/MetricLines.h"
#include "runtime/angles/Angle.h"
#include "runtime/encoding/Encodings.h"
#include "runtime/errors/Assertion.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

#include <cmath>

namespace Render {

namespace {

constexpr double kMetricTolerance = 0.25;
// Two points closer than this to being antipodes (radians) count as antipodes.
constexpr double kAntipodalTolerance = 1e-14;

const Moduli kUnitSphere(0, 1);

}  // namespace

Path GeometryStylePath(int type) {
    static const char* const kPaths[kNumGeometryTypes] = {
        "Metric line/Small circle",   "Metric line/Great circle",     "Metric line/Geodesic",
        "Metric line/Rhumb",          "Metric line/Point location",   "Metric line/Tissot ellipse",
        "Metric line/Areal inflation isocol", "Metric line/Angular deformation isocol", "Metric line/Scale isocol",
    };
    return Path::Intern(UTF8String(kPaths[type]));
}

Vector2 SphericalCurve::Evaluate(UnitInterval t) const { return fProjection->Forward(AtHeightZero(PointAt(t))); }

SmallCircleSweep::SmallCircleSweep(std::shared_ptr<const IFullProjection> projection, const Spherical& center,
                                   double distance, double azimuth, double sweep, const Moduli& moduli)
    : SphericalCurve(std::move(projection)),
      fOrigin(IGeodesicsFromOrigin::Create(center, moduli)),
      fDistance(distance),
      fAzimuth(azimuth),
      fSweep(sweep) {}

Spherical SmallCircleSweep::PointAt(double t) const { return fOrigin->Destination(fDistance, fAzimuth + t * fSweep); }

CompleteGreatCircle::CompleteGreatCircle(std::shared_ptr<const IFullProjection> projection, const Spherical& center)
    : SphericalCurve(std::move(projection)), fOrigin(IGeodesicsFromOrigin::Create(center, kUnitSphere)) {}

Spherical CompleteGreatCircle::PointAt(double t) const {
    return fOrigin->Destination(lum::kHalfPi, lum::kTwoPi * t - lum::kPi);
}

GreatCircleSweep::GreatCircleSweep(std::shared_ptr<const IFullProjection> projection, const Spherical& center,
                                   double azimuth, double sweep)
    : SphericalCurve(std::move(projection)),
      fOrigin(IGeodesicsFromOrigin::Create(center, kUnitSphere)),
      fAzimuth(azimuth),
      fSweep(sweep) {}

Spherical GreatCircleSweep::PointAt(double t) const { return fOrigin->Destination(lum::kHalfPi, fAzimuth + t * fSweep); }

GeodesicByEnds::GeodesicByEnds(std::shared_ptr<const IFullProjection> projection, const Spherical& start,
                               const Spherical& end, const Moduli& moduli)
    : SphericalCurve(std::move(projection)), fGeodesic(IGeodesic::Between(start, end, moduli)),
      fLength(fGeodesic->DistanceAt(1)) {}

Spherical GeodesicByEnds::PointAt(double t) const { return fGeodesic->PointAtDistance(t * fLength); }

GeodesicByDistance::GeodesicByDistance(std::shared_ptr<const IFullProjection> projection, const Spherical& start,
                                       double azimuth, double distance, const Moduli& moduli)
    : SphericalCurve(std::move(projection)),
      fOrigin(IGeodesicsFromOrigin::Create(start, moduli)),
      fAzimuth(azimuth),
      fDistance(distance) {}

Spherical GeodesicByDistance::PointAt(double t) const { return fOrigin->Destination(t * fDistance, fAzimuth); }

GeodesicByCycle::GeodesicByCycle(std::shared_ptr<const IFullProjection> projection, const Spherical& start,
                                 double azimuth, double cycles, const Moduli& moduli)
    : SphericalCurve(std::move(projection)), fGeodesic(IGeodesic::FromAzimuth(start, azimuth, cycles, moduli)),
      fCycles(cycles) {}

Spherical GeodesicByCycle::PointAt(double t) const { return fGeodesic->PointAtCycle(t * fCycles); }

RhumbByEnds::RhumbByEnds(std::shared_ptr<const IFullProjection> projection, const Spherical& start,
                         const Spherical& end, const Moduli& moduli)
    : SphericalCurve(std::move(projection)), fRhumb(Rhumb::MakeEllipsoidal(start, end, moduli)) {}

Spherical RhumbByEnds::PointAt(double t) const { return fRhumb->PointAtFraction(t); }

RhumbByDistance::RhumbByDistance(std::shared_ptr<const IFullProjection> projection, const Spherical& start,
                                 double bearing, double distance, const Moduli& moduli)
    : SphericalCurve(std::move(projection)), fRhumb(Rhumb::MakeEllipsoidalFromAzimuth(start, bearing, moduli)),
      fDistance(distance) {}

Spherical RhumbByDistance::PointAt(double t) const { return fRhumb->PointAtDistance(t * fDistance); }

RhumbByCycle::RhumbByCycle(std::shared_ptr<const IFullProjection> projection, const Spherical& start, double bearing,
                           double cycles, const Moduli& moduli)
    : SphericalCurve(std::move(projection)), fRhumb(Rhumb::MakeEllipsoidalFromAzimuth(start, bearing, moduli)),
      fStartLongitude(start.longitude), fCycles(cycles) {}

Spherical RhumbByCycle::PointAt(double t) const {
    const double change = t * fCycles * lum::kTwoPi;
    return {fRhumb->LatitudeAtLongitudeChange(change), Angle::NormalizedRadians(fStartLongitude + change), 0};
}

bool AreAntipodal(const Spherical& start, const Spherical& end) {
    // The longitudes are compared by their difference wrapped into one turn, so that -180 and
    // 180 degrees count as the one meridian they are.
    const double longitude = Angle::NormalizedRadians(start.longitude + lum::kPi - end.longitude);
    return std::fabs(start.latitude + end.latitude) < kAntipodalTolerance && std::fabs(longitude) < kAntipodalTolerance;
}

// ---- MetricLinePathDrawerImpl ----

MetricLinePathDrawerImpl::MetricLinePathDrawerImpl(IGraphicsPort& port, const Descriptor& map)
    : fPort(port), fMap(map), fProjection(map.fFullProjection) {}

Moduli MetricLinePathDrawerImpl::GetModuli() const { return fMap.fDatum->GetModuli(); }

bool MetricLinePathDrawerImpl::DrawSphericalCurve(std::shared_ptr<const IParametricCurve> curve) {
    const auto pieces = FlattenScaled(std::move(curve), fMap.fMatrix, fMap.fRangeMap);
    DrawFittedPolylines(fPort, pieces, DisplayMatrix(*fMap.fRangeMap, fMap.fResolution), kMetricTolerance);
    return HasPieces(pieces);
}

bool MetricLinePathDrawerImpl::SmallCircleArc(const Spherical& center, double radiusDegrees, double azimuth,
                                              double sweep) {
    return DrawSphericalCurve(std::make_shared<const SmallCircleSweep>(
        fProjection, center, radiusDegrees * lum::kRadiansPerDegree, azimuth * lum::kRadiansPerDegree,
        sweep * lum::kRadiansPerDegree, GetModuli()));
}

bool MetricLinePathDrawerImpl::SmallCircle(const Spherical& center, double radiusDegrees) {
    return SmallCircleArc(center, radiusDegrees, 0, 360);
}

bool MetricLinePathDrawerImpl::SmallCircleArcMeters(const Spherical& center, double radiusMeters, double azimuth,
                                                    double sweep) {
    return DrawSphericalCurve(std::make_shared<const SmallCircleSweep>(
        fProjection, center, radiusMeters / fMap.GetSemiMajorAxisMeters(), azimuth * lum::kRadiansPerDegree,
        sweep * lum::kRadiansPerDegree, GetModuli()));
}

bool MetricLinePathDrawerImpl::SmallCircleMeters(const Spherical& center, double radiusMeters) {
    return SmallCircleArcMeters(center, radiusMeters, 0, 360);
}

bool MetricLinePathDrawerImpl::SmallCircleThroughPoints(const Spherical& start, const Spherical& middle,
                                                        const Spherical& end) {
    return DrawSphericalCurve(BoundingPlaneCurves::MakeSmallCircle(*fMap.fFullProjection, start, middle, end));
}

bool MetricLinePathDrawerImpl::GreatCircleArc(const Spherical& center, double azimuth, double sweep) {
    return DrawSphericalCurve(std::make_shared<const GreatCircleSweep>(
        fProjection, center, azimuth * lum::kRadiansPerDegree, sweep * lum::kRadiansPerDegree));
}

bool MetricLinePathDrawerImpl::GreatCircleAroundPole(const Spherical& center) {
    return DrawSphericalCurve(std::make_shared<const CompleteGreatCircle>(fProjection, center));
}

bool MetricLinePathDrawerImpl::GreatCircleThroughPoints(const Spherical& start, const Spherical* middle,
                                                        const Spherical& end) {
    // Between antipodes every great circle is shortest: the middle point chooses the one meant.
    const Spherical& target = middle && AreAntipodal(start, end) ? *middle : end;
    return DrawSphericalCurve(std::make_shared<const GeodesicByEnds>(fProjection, start, target, GetModuli()));
}

bool MetricLinePathDrawerImpl::GeodesicBetween(const Spherical& start, const Spherical& end) {
    return GreatCircleThroughPoints(start, nullptr, end);
}

bool MetricLinePathDrawerImpl::GeodesicWithDistance(const Spherical& start, double azimuth, double distanceMeters) {
    return DrawSphericalCurve(std::make_shared<const GeodesicByDistance>(
        fProjection, start, azimuth * lum::kRadiansPerDegree, distanceMeters / fMap.GetSemiMajorAxisMeters(),
        GetModuli()));
}

bool MetricLinePathDrawerImpl::GeodesicWithCycles(const Spherical& start, double azimuth, double cycles) {
    return DrawSphericalCurve(
        std::make_shared<const GeodesicByCycle>(fProjection, start, azimuth * lum::kRadiansPerDegree, cycles, GetModuli()));
}

bool MetricLinePathDrawerImpl::RhumbBetween(const Spherical& start, const Spherical& end) {
    return DrawSphericalCurve(std::make_shared<const RhumbByEnds>(fProjection, start, end, GetModuli()));
}

bool MetricLinePathDrawerImpl::RhumbWithDistance(const Spherical& start, double bearing, double distanceMeters) {
    return DrawSphericalCurve(std::make_shared<const RhumbByDistance>(
        fProjection, start, bearing * lum::kRadiansPerDegree, distanceMeters / fMap.GetSemiMajorAxisMeters(),
        GetModuli()));
}

bool MetricLinePathDrawerImpl::RhumbWithCycles(const Spherical& start, double bearing, double cycles) {
    return DrawSphericalCurve(
        std::make_shared<const RhumbByCycle>(fProjection, start, bearing * lum::kRadiansPerDegree, cycles, GetModuli()));
}

bool MetricLinePathDrawerImpl::PointLocation(const Spherical& location, double radius) {
    const Vector2 pixel = fProjection->Forward(AtHeightZero(location)) * fMap.fMatrix;
    const Vector2 layer = pixel * DisplayMatrix(*fMap.fRangeMap, fMap.fResolution);
    if (std::isnan(layer.x) || std::isnan(layer.y)) return false;
    fPort.circle(layer.x, layer.y, radius);
    fPort.fill();
    return true;
}

// ---- MetricLineDrawer ----

MetricLineDrawer::MetricLineDrawer(IMetricLinePathDrawer& pathDrawer, const LineStyles& styles, IGraphicsPort& port)
    : fPathDrawer(pathDrawer), fStyles(styles), fPort(port) {
    StyleSet first;
    for (std::size_t type = 0; type < kNumGeometryTypes; ++type)
        first.push_back(styles.Resolve(GeometryStylePath(static_cast<int>(type))));
    LUM_ASSERT(first.size() == kNumGeometryTypes);
    fStyleStack.push_back(std::move(first));
}

template <class Draw>
void MetricLineDrawer::Figure(int type, Draw draw) {
    if (!fStyleStack.back()[static_cast<std::size_t>(type)].Apply(fPort)) return;
    if (draw()) fPort.stroke();
}

void MetricLineDrawer::SmallCircleArc(const Spherical& center, double radius, double azimuth, double sweep) {
    Figure(kSmallCircleGeometry, [&] { return fPathDrawer.SmallCircleArc(center, radius, azimuth, sweep); });
}
void MetricLineDrawer::WholeSmallCircle(const Spherical& center, double radius) {
    Figure(kSmallCircleGeometry, [&] { return fPathDrawer.SmallCircle(center, radius); });
}
void MetricLineDrawer::SmallCircleArcMeters(const Spherical& center, double radius, double azimuth, double sweep) {
    Figure(kSmallCircleGeometry, [&] { return fPathDrawer.SmallCircleArcMeters(center, radius, azimuth, sweep); });
}
void MetricLineDrawer::WholeSmallCircleMeters(const Spherical& center, double radius) {
    Figure(kSmallCircleGeometry, [&] { return fPathDrawer.SmallCircleMeters(center, radius); });
}
void MetricLineDrawer::SmallCircleThroughPoints(const Spherical& start, const Spherical& middle, const Spherical& end) {
    Figure(kSmallCircleGeometry, [&] { return fPathDrawer.SmallCircleThroughPoints(start, middle, end); });
}
void MetricLineDrawer::GreatCircleArc(const Spherical& center, double azimuth, double sweep) {
    Figure(kGreatCircleGeometry, [&] { return fPathDrawer.GreatCircleArc(center, azimuth, sweep); });
}
void MetricLineDrawer::GreatCircleThroughPoints(const Spherical& start, const Spherical* middle, const Spherical& end) {
    Figure(kGreatCircleGeometry, [&] { return fPathDrawer.GreatCircleThroughPoints(start, middle, end); });
}
void MetricLineDrawer::WholeGreatCircle(const Spherical& center) {
    Figure(kGreatCircleGeometry, [&] { return fPathDrawer.GreatCircleAroundPole(center); });
}
void MetricLineDrawer::GeodesicEnds(const Spherical& start, const Spherical& end) {
    Figure(kGeodesicGeometry, [&] { return fPathDrawer.GeodesicBetween(start, end); });
}
void MetricLineDrawer::GeodesicDistance(const Spherical& start, double azimuth, double distance) {
    Figure(kGeodesicGeometry, [&] { return fPathDrawer.GeodesicWithDistance(start, azimuth, distance); });
}
void MetricLineDrawer::GeodesicCycles(const Spherical& start, double azimuth, double cycles) {
    Figure(kGeodesicGeometry, [&] { return fPathDrawer.GeodesicWithCycles(start, azimuth, cycles); });
}
void MetricLineDrawer::RhumbEnds(const Spherical& start, const Spherical& end) {
    Figure(kRhumbGeometry, [&] { return fPathDrawer.RhumbBetween(start, end); });
}
void MetricLineDrawer::RhumbDistance(const Spherical& start, double bearing, double distance) {
    Figure(kRhumbGeometry, [&] { return fPathDrawer.RhumbWithDistance(start, bearing, distance); });
}
void MetricLineDrawer::RhumbCycles(const Spherical& start, double bearing, double cycles) {
    Figure(kRhumbGeometry, [&] { return fPathDrawer.RhumbWithCycles(start, bearing, cycles); });
}
void MetricLineDrawer::PointLocation(const Spherical& location) {
    const double radius = fStyleStack.back()[kPointLocationGeometry].GetWidth();
    Figure(kPointLocationGeometry, [&] { return fPathDrawer.PointLocation(location, radius); });
}
void MetricLineDrawer::TissotEllipseDegrees(const Spherical& location, double radius) {
    Figure(kTissotEllipseGeometry, [&] { return fPathDrawer.TissotEllipse(location, radius); });
}
void MetricLineDrawer::TissotEllipseMm(const Spherical& location, double radius) {
    Figure(kTissotEllipseGeometry, [&] { return fPathDrawer.TissotEllipseMillimetres(location, radius); });
}
void MetricLineDrawer::ArealInflationIsocol(double area) {
    Figure(kArealIsocolGeometry, [&] { return fPathDrawer.ArealIsocol(area); });
}
void MetricLineDrawer::AngularDeformationIsocol(double maxDeformation) {
    Figure(kAngularIsocolGeometry, [&] { return fPathDrawer.AngularIsocol(maxDeformation); });
}
void MetricLineDrawer::ScaleIsocol(double scale) {
    Figure(kScaleIsocolGeometry, [&] { return fPathDrawer.ScaleIsocol(scale); });
}

void MetricLineDrawer::BeginCoverageStyle(const UTF8String& coverage) {
    fStyleStack.emplace_back(kNumGeometryTypes, fStyles.Resolve(Path::Intern(coverage)));
}

void MetricLineDrawer::BeginStrokeStyle(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha,
                                        double width, const std::vector<float>& dashes) {
    LineStyle style(static_cast<float>(red) / 255.0F, static_cast<float>(green) / 255.0F,
                    static_cast<float>(blue) / 255.0F, static_cast<float>(width), static_cast<float>(alpha) / 255.0F,
                    dashes);
    fStyleStack.emplace_back(kNumGeometryTypes, style);
}

void MetricLineDrawer::EndStyle() {
    LUM_ASSERT(fStyleStack.size() > 1);
    if (fStyleStack.size() > 1) fStyleStack.pop_back();
}

void MetricLineDrawer::BeginLayer(float opacity) { fPort.begin_transparency_group(opacity); }

void MetricLineDrawer::EndLayer() { fPort.end_transparency_group(); }

// ---- the pass ----

namespace {

// Replays one metric-line text with fresh drawers.
void ReplayMetricText(const Descriptor& map, IGraphicsPort& port, const std::string& text) {
    MetricLinePathDrawerImpl pathDrawer(port, map);
    MetricLineDrawer drawer(pathDrawer, *map.fLineStyles, port);
    MetricLines::Read(drawer, text);
}

}  // namespace

void DrawMetricLines(const Descriptor& map, IGraphicsPort& port) {
    DrawTissotNetwork(map, port);
    const std::vector<DatabaseAttr::Class> databases = map.fDatabases;
    for (const DatabaseAttr::Class& database : databases) {
        if (!database.fActive || database.fKind != DatabaseAttr::kMetricLineDatabase) continue;
        UTF8String path;
        if (!database.fLink.Resolve(&path, [](const UTF8String& candidate) { return File::Exist(candidate); }))
            continue;
        std::string text;
        try {
            const MetricLineDatabase reader(path);
            if (!reader.IsMetricLineDatabase()) continue;
            text = reader.GetText();
        } catch (const Formatting::Exception&) {
            // The text holds an error: the figures before it are drawn, then the replay raises
            // the reader's own error again.
            File::ReadAll(path, text);
            MakeUTF8BasedOnBOM(text);
        }
        ReplayMetricText(map, port, text);
    }
}

}  // namespace Render
