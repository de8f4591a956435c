/*
 * Turns metric-line texts into strokes on a graphics port. Each database text is replayed into a
 * MetricLineDrawer, which converts degrees and metres, picks the style from the top of its stack
 * and builds a curve over t from 0 to 1. MetricLinePathDrawer then takes that curve through the
 * projection to pixels and on to layer coordinates, leaving a path that is stroked only if
 * something was drawn. Isocols take another route: they are traced as pixel polylines from a
 * sample grid that the path drawer keeps for the whole replay.
 */
#include "map/computed/MetricLineDrawing.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "boundaries/rhumb/Rhumb.h"
#include "evaluation/full/IFullProjection.h"
#include "graphics/linestyles/LineStyles.h"
#include "graphics/port/IGraphicsPort.h"
#include "map/computed/ComputedSupport.h"
#include "map/computed/TissotNetwork.h"
#include "map/layers/LayerCoordinates.h"
#include "mapdata/metric/MetricLineDatabase.h"
#include "mapdata/metric/MetricLines.h"
#include "numerics/geodesy/Geodesics.h"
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
constexpr double kIsocolTolerance = 0.25;
// Two points closer than this to being antipodes (radians) count as antipodes.
constexpr double kAntipodalTolerance = 1e-14;

// Great circles given by their pole need a sphere: only there are the points a quarter turn (pi/2)
// from a centre a great circle in every direction.
const Moduli kUnitSphere(0, 1);

}  // namespace

// The table is indexed directly, so its order must follow GeometryType and type must lie in 0 to
// 8.
Path GeometryStylePath(int type) {
    static const char* const kPaths[kNumGeometryTypes] = {
        "Metric line/Small circle",   "Metric line/Great circle",     "Metric line/Geodesic",
        "Metric line/Rhumb",          "Metric line/Point location",   "Metric line/Tissot ellipse",
        "Metric line/Areal inflation isocol", "Metric line/Angular deformation isocol", "Metric line/Scale isocol",
    };
    return Path::Intern(UTF8String(kPaths[type]));
}

// The distance stays fixed while t turns the azimuth. With azimuth 30 and sweep 90 degrees, t =
// 0.5 gives the point at azimuth 75.
GlobeCurve SmallCircleSweep(const Spherical& center, double distance, double azimuth, double sweep, const Moduli& moduli) {
    return [origin = IGeodesicsFromOrigin::Create(center, moduli), distance, azimuth, sweep](double t) {
        return origin->Destination(distance, azimuth + t * sweep);
    };
}

// The azimuth runs from -pi at t = 0 through 0 at t = 0.5 to pi at t = 1, so the curve closes on
// itself.
GlobeCurve CompleteGreatCircle(const Spherical& center) {
    return [origin = IGeodesicsFromOrigin::Create(center, kUnitSphere)](double t) {
        return origin->Destination(lum::kHalfPi, lum::kTwoPi * t - lum::kPi);
    };
}

GlobeCurve GreatCircleSweep(const Spherical& center, double azimuth, double sweep) {
    return [origin = IGeodesicsFromOrigin::Create(center, kUnitSphere), azimuth, sweep](double t) {
        return origin->Destination(lum::kHalfPi, azimuth + t * sweep);
    };
}

// The length is read once from the geodesic's end, at parameter 1, and t scales it. Equal steps of
// t are therefore equal steps of distance, with t = 0.5 halfway by length.
GlobeCurve GeodesicByEnds(const Spherical& start, const Spherical& end, const Moduli& moduli) {
    const std::shared_ptr<IGeodesic> geodesic = IGeodesic::Between(start, end, moduli);
    return [geodesic, length = geodesic->DistanceAt(1)](double t) { return geodesic->PointAtDistance(t * length); };
}

// The reverse of SmallCircleSweep: the azimuth stays fixed and t stretches the distance, so t = 0
// is the start itself.
GlobeCurve GeodesicByDistance(const Spherical& start, double azimuth, double distance, const Moduli& moduli) {
    return [origin = IGeodesicsFromOrigin::Create(start, moduli), azimuth, distance](double t) {
        return origin->Destination(t * distance, azimuth);
    };
}

GlobeCurve GeodesicByCycle(const Spherical& start, double azimuth, double cycles, const Moduli& moduli) {
    return [geodesic = IGeodesic::FromAzimuth(start, azimuth, cycles, moduli), cycles](double t) {
        return geodesic->PointAtCycle(t * cycles);
    };
}

GlobeCurve RhumbByEnds(const Spherical& start, const Spherical& end, const Moduli& moduli) {
    return [rhumb = Rhumb::MakeEllipsoidal(start, end, moduli)](double t) { return rhumb->PointAtFraction(t); };
}

GlobeCurve RhumbByDistance(const Spherical& start, double bearing, double distance, const Moduli& moduli) {
    return [rhumb = Rhumb::MakeEllipsoidalFromAzimuth(start, bearing, moduli), distance](double t) {
        return rhumb->PointAtDistance(t * distance);
    };
}

GlobeCurve RhumbByCycle(const Spherical& start, double bearing, double cycles, const Moduli& moduli) {
    return [rhumb = Rhumb::MakeEllipsoidalFromAzimuth(start, bearing, moduli), longitude = start.longitude,
            cycles](double t) {
        // The unwrapped change goes to the rhumb, because several turns must keep moving the
        // latitude; only the longitude is wrapped. With 2 cycles, t = 1 gives a change of 4 pi:
        // the longitude is back at the start's, while the latitude is the one reached after two
        // turns.
        const double change = t * cycles * lum::kTwoPi;
        return Spherical{rhumb->LatitudeAtLongitudeChange(change), Angle::NormalizedRadians(longitude + change), 0};
    };
}

// The result is in plane coordinates; FlattenScaled is given the matrix to pixels later.
Vector2 SphericalCurve::Evaluate(UnitInterval t) const { return fProjection->Forward(AtHeightZero(fCurve(t))); }

bool AreAntipodal(const Spherical& start, const Spherical& end) {
    // The longitudes are compared by their difference wrapped into one turn, so that -180 and
    // 180 degrees count as the one meridian they are.
    const double longitude = Angle::NormalizedRadians(start.longitude + lum::kPi - end.longitude);
    // For latitudes 30 and -30 and longitudes 10 and -170 degrees, the latitudes sum to 0 and the
    // longitude term is 10 + 180 + 170 = 360, which wraps to 0, so the points are antipodes. A NaN
    // latitude fails the comparison and gives false.
    return std::fabs(start.latitude + end.latitude) < kAntipodalTolerance && std::fabs(longitude) < kAntipodalTolerance;
}

// ---- MetricLinePathDrawer ----

MetricLinePathDrawer::MetricLinePathDrawer(IGraphicsPort& port, const Descriptor& map)
    : fPort(port), fMap(map), fIsocols(map) {}

Moduli MetricLinePathDrawer::GetModuli() const { return fMap.fDatum->GetModuli(); }

// Two matrices act in turn: fMatrix takes the plane curve to range-map pixels for flattening and
// clipping, and DisplayMatrix takes the pieces on to layer coordinates. Nothing is stroked here;
// the result tells the caller whether there is a path to stroke.
bool MetricLinePathDrawer::DrawSphericalCurve(std::shared_ptr<const IParametricCurve> curve) {
    const auto pieces = FlattenScaled(std::move(curve), fMap.fMatrix, fMap.fRangeMap);
    DrawFittedPolylines(fPort, pieces, DisplayMatrix(*fMap.fRangeMap, fMap.fResolution), kMetricTolerance);
    return HasPieces(pieces);
}

bool MetricLinePathDrawer::DrawGlobeCurve(GlobeCurve curve) {
    return DrawSphericalCurve(std::make_shared<const SphericalCurve>(fMap.fFullProjection, std::move(curve)));
}

bool MetricLinePathDrawer::DrawDot(const Spherical& location, double radius) {
    const Vector2 pixel = fMap.fFullProjection->Forward(AtHeightZero(location)) * fMap.fMatrix;
    const Vector2 layer = pixel * DisplayMatrix(*fMap.fRangeMap, fMap.fResolution);
    // A location that does not project comes out as NaN, which must be caught before a circle with
    // such a centre reaches the port.
    if (std::isnan(layer.x) || std::isnan(layer.y)) return false;
    fPort.circle(layer.x, layer.y, radius);
    fPort.fill();
    return true;
}

// The traced lines are already in range-map pixels, so only the display matrix applies, not
// fMatrix. All isocols of one text share the sample grid held by fIsocols.
bool MetricLinePathDrawer::TraceIsocols(int kind, double value) {
    const auto lines = fIsocols.TraceLines(kind, value);
    const GraphicsMatrix display = DisplayMatrix(*fMap.fRangeMap, fMap.fResolution);
    for (const auto& line : lines) DrawFittedPolyline(fPort, *line, display, kIsocolTolerance);
    return !lines.empty();
}

// ---- MetricLineDrawer ----

MetricLineDrawer::MetricLineDrawer(MetricLinePathDrawer& pathDrawer, const LineStyles& styles, IGraphicsPort& port)
    : fPathDrawer(pathDrawer), fStyles(styles), fPort(port) {
    // The bottom set holds one style per geometry type, pushed in type order because Figure uses
    // the type as the index. It serves whenever no style element is open.
    StyleSet first;
    for (std::size_t type = 0; type < kNumGeometryTypes; ++type)
        first.push_back(styles.Resolve(GeometryStylePath(static_cast<int>(type))));
    LUM_ASSERT(first.size() == kNumGeometryTypes);
    fStyleStack.push_back(std::move(first));
}

// The style is applied before drawing, so a style that cannot be drawn also saves the projection
// or tracing work. The callable runs at once, inside this call, which is why callers may capture
// their arguments by reference.
template <class Draw>
void MetricLineDrawer::Figure(int type, Draw draw) {
    if (!fStyleStack.back()[static_cast<std::size_t>(type)].Apply(fPort)) return;
    if (draw()) fPort.stroke();
}

// Moving the curve out inside the lambda is sound because Figure runs the lambda at most once.
void MetricLineDrawer::Curve(int type, GlobeCurve curve) {
    Figure(type, [&] { return fPathDrawer.DrawGlobeCurve(std::move(curve)); });
}

// The middle point counts only between antipodes and is otherwise ignored. It may be null, and
// then the end is kept in every case; the null test must come first.
GlobeCurve MetricLineDrawer::ShortestThrough(const Spherical& start, const Spherical* middle, const Spherical& end) const {
    const Spherical& target = middle && AreAntipodal(start, end) ? *middle : end;
    return GeodesicByEnds(start, target, fPathDrawer.GetModuli());
}

// With a semimajor axis of 6,378,137 m, 100,000 m becomes about 0.01568.
double MetricLineDrawer::FromMeters(double meters) const { return meters / fPathDrawer.Map().GetSemiMajorAxisMeters(); }

// The radius in degrees becomes a distance in semimajor axes, so 1 degree is about 0.01745 of the
// axis, or 111.3 km for an axis of 6,378,137 m, whatever the latitude.
void MetricLineDrawer::SmallCircleArc(const Spherical& center, double radius, double azimuth, double sweep) {
    Curve(kSmallCircleGeometry, SmallCircleSweep(center, radius * lum::kRadiansPerDegree, azimuth * lum::kRadiansPerDegree,
                                                 sweep * lum::kRadiansPerDegree, fPathDrawer.GetModuli()));
}
void MetricLineDrawer::WholeSmallCircle(const Spherical& center, double radius) { SmallCircleArc(center, radius, 0, 360); }
void MetricLineDrawer::SmallCircleArcMeters(const Spherical& center, double radius, double azimuth, double sweep) {
    Curve(kSmallCircleGeometry, SmallCircleSweep(center, FromMeters(radius), azimuth * lum::kRadiansPerDegree,
                                                 sweep * lum::kRadiansPerDegree, fPathDrawer.GetModuli()));
}
void MetricLineDrawer::WholeSmallCircleMeters(const Spherical& center, double radius) {
    SmallCircleArcMeters(center, radius, 0, 360);
}
// MakeSmallCircle already yields a curve in the plane, so this figure skips GlobeCurve and goes
// straight to DrawSphericalCurve.
void MetricLineDrawer::SmallCircleThroughPoints(const Spherical& start, const Spherical& middle, const Spherical& end) {
    Figure(kSmallCircleGeometry, [&] {
        return fPathDrawer.DrawSphericalCurve(
            BoundingPlaneCurves::MakeSmallCircle(*fPathDrawer.Map().fFullProjection, start, middle, end));
    });
}
void MetricLineDrawer::GreatCircleArc(const Spherical& center, double azimuth, double sweep) {
    Curve(kGreatCircleGeometry, GreatCircleSweep(center, azimuth * lum::kRadiansPerDegree, sweep * lum::kRadiansPerDegree));
}
// Unlike the great circles given by a centre, this one is a geodesic on the datum's ellipsoid.
void MetricLineDrawer::GreatCircleThroughPoints(const Spherical& start, const Spherical* middle, const Spherical& end) {
    Curve(kGreatCircleGeometry, ShortestThrough(start, middle, end));
}
void MetricLineDrawer::WholeGreatCircle(const Spherical& center) { Curve(kGreatCircleGeometry, CompleteGreatCircle(center)); }
void MetricLineDrawer::GeodesicEnds(const Spherical& start, const Spherical& end) {
    Curve(kGeodesicGeometry, ShortestThrough(start, nullptr, end));
}
void MetricLineDrawer::GeodesicDistance(const Spherical& start, double azimuth, double distance) {
    Curve(kGeodesicGeometry,
          GeodesicByDistance(start, azimuth * lum::kRadiansPerDegree, FromMeters(distance), fPathDrawer.GetModuli()));
}
// Cycles are a plain count of circuits and are passed on unconverted, as in RhumbCycles.
void MetricLineDrawer::GeodesicCycles(const Spherical& start, double azimuth, double cycles) {
    Curve(kGeodesicGeometry, GeodesicByCycle(start, azimuth * lum::kRadiansPerDegree, cycles, fPathDrawer.GetModuli()));
}
void MetricLineDrawer::RhumbEnds(const Spherical& start, const Spherical& end) {
    Curve(kRhumbGeometry, RhumbByEnds(start, end, fPathDrawer.GetModuli()));
}
void MetricLineDrawer::RhumbDistance(const Spherical& start, double bearing, double distance) {
    Curve(kRhumbGeometry, RhumbByDistance(start, bearing * lum::kRadiansPerDegree, FromMeters(distance), fPathDrawer.GetModuli()));
}
void MetricLineDrawer::RhumbCycles(const Spherical& start, double bearing, double cycles) {
    Curve(kRhumbGeometry, RhumbByCycle(start, bearing * lum::kRadiansPerDegree, cycles, fPathDrawer.GetModuli()));
}
// The radius comes from the top style set, so an enclosing style element changes the dot's size
// too.
void MetricLineDrawer::PointLocation(const Spherical& location) {
    const double radius = fStyleStack.back()[kPointLocationGeometry].GetWidth();
    Figure(kPointLocationGeometry, [&] { return fPathDrawer.DrawDot(location, radius); });
}
// Both Tissot radius forms meet here in degrees, the millimetre form having been converted for the
// map first, so the change to radians happens in one place.
void MetricLineDrawer::Indicatrix(const Spherical& location, double radiusDegrees) {
    Figure(kTissotEllipseGeometry, [&] {
        return fPathDrawer.DrawSphericalCurve(std::make_shared<const TissotEllipser>(
            *fPathDrawer.Map().fFullProjection, fPathDrawer.GetModuli(), location, radiusDegrees * lum::kRadiansPerDegree));
    });
}
void MetricLineDrawer::TissotEllipseDegrees(const Spherical& location, double radius) { Indicatrix(location, radius); }
void MetricLineDrawer::TissotEllipseMm(const Spherical& location, double radius) {
    Indicatrix(location, PageMillimetresToDegrees(fPathDrawer.Map(), radius));
}
void MetricLineDrawer::ArealInflationIsocol(double area) {
    Figure(kArealIsocolGeometry, [&] { return fPathDrawer.TraceIsocols(kArealIsocol, area); });
}
// The tracer compares against 2 asin(...) in radians, so the limit is converted: 40 degrees
// becomes about 0.698. The areal and scale values are ratios and pass unchanged.
void MetricLineDrawer::AngularDeformationIsocol(double maxDeformation) {
    Figure(kAngularIsocolGeometry,
           [&] { return fPathDrawer.TraceIsocols(kAngularIsocol, maxDeformation * lum::kRadiansPerDegree); });
}
void MetricLineDrawer::ScaleIsocol(double scale) {
    Figure(kScaleIsocolGeometry, [&] { return fPathDrawer.TraceIsocols(kScaleIsocol, scale); });
}

// The one style is repeated for all nine types, so that Figure's lookup by type finds it whatever
// the figure. The new set hides the one below until EndStyle.
void MetricLineDrawer::BeginCoverageStyle(const UTF8String& coverage) {
    fStyleStack.emplace_back(kNumGeometryTypes, fStyles.Resolve(Path::Intern(coverage)));
}

void MetricLineDrawer::BeginStrokeStyle(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha,
                                        double width, const std::vector<float>& dashes) {
    // Channels are converted to float before the division, so 128 gives about 0.502 and not 0. The
    // width stands between blue and alpha in the argument order.
    LineStyle style(static_cast<float>(red) / 255.0F, static_cast<float>(green) / 255.0F,
                    static_cast<float>(blue) / 255.0F, static_cast<float>(width), static_cast<float>(alpha) / 255.0F,
                    dashes);
    fStyleStack.emplace_back(kNumGeometryTypes, style);
}

void MetricLineDrawer::EndStyle() {
    LUM_ASSERT(fStyleStack.size() > 1);
    // Figure reads the back of the stack without a test, so the bottom set has to stay even if
    // execution continues past the assertion.
    if (fStyleStack.size() > 1) fStyleStack.pop_back();
}

void MetricLineDrawer::BeginLayer(float opacity) { fPort.begin_transparency_group(opacity); }

void MetricLineDrawer::EndLayer() { fPort.end_transparency_group(); }

// ---- the pass ----

namespace {

// Replays one metric-line text with fresh drawers.
void ReplayMetricText(const Descriptor& map, IGraphicsPort& port, const std::string& text) {
    // The path drawer is declared first because the drawer keeps a reference to it and must be
    // destroyed before it. Fresh objects also keep a style left open in one text from reaching the
    // next.
    MetricLinePathDrawer pathDrawer(port, map);
    MetricLineDrawer drawer(pathDrawer, *map.fLineStyles, port);
    MetricLines::Read(drawer, text);
}

}  // namespace

void DrawMetricLines(const Descriptor& map, IGraphicsPort& port) {
    // Drawn first, so the databases' figures are painted over the network.
    DrawTissotNetwork(map, port);
    const std::vector<DatabaseAttr::Class> databases = map.fDatabases;
    for (const DatabaseAttr::Class& database : databases) {
        if (!database.fActive || database.fKind != DatabaseAttr::kMetricLineDatabase) continue;
        UTF8String path;
        if (!database.fLink.Resolve(&path, [](const UTF8String& candidate) { return File::Exist(candidate); }))
            continue;
        // Declared outside the try block, since both the normal read and the handler fill it for
        // the replay below.
        std::string text;
        try {
            const MetricLineDatabase reader(path);
            if (!reader.IsMetricLineDatabase()) continue;
            text = reader.GetText();
        } catch (const Formatting::Exception&) {
            // The text holds an error: the figures before it are drawn, then the replay raises
            // the reader's own error again.
            File::ReadAll(path, text);
            // The handler has the file's raw bytes, so the text must be brought to UTF-8 before it
            // is replayed.
            MakeUTF8BasedOnBOM(text);
        }
        // The replay stands outside the try block, so an error raised in it leaves the function
        // and the remaining databases are not drawn.
        ReplayMetricText(map, port, text);
    }
}

}  // namespace Render
