#pragma once
// The sink of the metric-line reader (MetricLines.h), and the observer that records which style
// paths a metric-line text uses. The reader reports each element of a text by exactly one call,
// and brackets the children of every style and layer element between a begin and an end call.
//
// Units are the text's: points in radians (height 0), every angle (radius of a small circle or
// a Tissot ellipse, azimuth, sweep, bearing, maximum deformation) in degrees exactly as written,
// distances in metres, the Tissot radius_mm in millimetres, colours 0..255, opacity 0..1. Points
// and lists are valid only during the call.

#include "mapdata/styles/Path.h"
#include "numerics/geometry/Spherical.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class IMetricLineCallbacks {
public:
    virtual ~IMetricLineCallbacks() = default;

    // Small circles ("Metric line/Small circle").
    virtual void SmallCircleArc(const Spherical& center, double radiusDegrees, double azimuth, double sweep) = 0;
    virtual void WholeSmallCircle(const Spherical& center, double radiusDegrees) = 0;
    virtual void SmallCircleArcMeters(const Spherical& center, double radiusMeters, double azimuth, double sweep) = 0;
    virtual void WholeSmallCircleMeters(const Spherical& center, double radiusMeters) = 0;
    virtual void SmallCircleThroughPoints(const Spherical& start, const Spherical& middle, const Spherical& end) = 0;
    // Great circles ("Metric line/Great circle"); `middle` is null when the text gave none.
    virtual void GreatCircleArc(const Spherical& center, double azimuth, double sweep) = 0;
    virtual void GreatCircleThroughPoints(const Spherical& start, const Spherical* middle, const Spherical& end) = 0;
    virtual void WholeGreatCircle(const Spherical& center) = 0;
    // Geodesics ("Metric line/Geodesic") and rhumb lines ("Metric line/Rhumb").
    virtual void GeodesicEnds(const Spherical& start, const Spherical& end) = 0;
    virtual void GeodesicDistance(const Spherical& start, double azimuth, double distanceMeters) = 0;
    virtual void GeodesicCycles(const Spherical& start, double azimuth, double cycles) = 0;
    virtual void RhumbEnds(const Spherical& start, const Spherical& end) = 0;
    virtual void RhumbDistance(const Spherical& start, double bearing, double distanceMeters) = 0;
    virtual void RhumbCycles(const Spherical& start, double bearing, double cycles) = 0;
    // Marks and distortion lines, each a geometry type of its own.
    virtual void PointLocation(const Spherical& location) = 0;
    virtual void TissotEllipseDegrees(const Spherical& location, double radiusDegrees) = 0;
    virtual void TissotEllipseMm(const Spherical& location, double radiusMm) = 0;
    virtual void ArealInflationIsocol(double area) = 0;
    virtual void AngularDeformationIsocol(double maxDeformationDegrees) = 0;
    virtual void ScaleIsocol(double scale) = 0;
    // Styles and layers, before and after their children.
    virtual void BeginCoverageStyle(const UTF8String& coverage) = 0;
    virtual void BeginStrokeStyle(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha,
                                  double width, const std::vector<float>& dashes) = 0;
    virtual void EndStyle() = 0;
    virtual void BeginLayer(float opacity) = 0;
    virtual void EndLayer() = 0;
};

// Records into the caller's set the style path each reported element is drawn in: the default
// path of its geometry type when no style encloses it, the coverage of the innermost enclosing
// style when that is a coverage style, nothing when it is a stroke style. Layers play no part.
// Used by one thread for one read; the set must not be touched by others meanwhile.
class MetricLineUsedCoverageObserver final : public IMetricLineCallbacks {
public:
    explicit MetricLineUsedCoverageObserver(std::set<Path>& target) : fTarget(target) {}

    void SmallCircleArc(const Spherical&, double, double, double) override;
    void WholeSmallCircle(const Spherical&, double) override;
    void SmallCircleArcMeters(const Spherical&, double, double, double) override;
    void WholeSmallCircleMeters(const Spherical&, double) override;
    void SmallCircleThroughPoints(const Spherical&, const Spherical&, const Spherical&) override;
    void GreatCircleArc(const Spherical&, double, double) override;
    void GreatCircleThroughPoints(const Spherical&, const Spherical*, const Spherical&) override;
    void WholeGreatCircle(const Spherical&) override;
    void GeodesicEnds(const Spherical&, const Spherical&) override;
    void GeodesicDistance(const Spherical&, double, double) override;
    void GeodesicCycles(const Spherical&, double, double) override;
    void RhumbEnds(const Spherical&, const Spherical&) override;
    void RhumbDistance(const Spherical&, double, double) override;
    void RhumbCycles(const Spherical&, double, double) override;
    void PointLocation(const Spherical&) override;
    void TissotEllipseDegrees(const Spherical&, double) override;
    void TissotEllipseMm(const Spherical&, double) override;
    void ArealInflationIsocol(double) override;
    void AngularDeformationIsocol(double) override;
    void ScaleIsocol(double) override;
    // Pushes a style entry with the coverage text.
    void BeginCoverageStyle(const UTF8String& coverage) override;
    // Pushes a style entry without coverage.
    void BeginStrokeStyle(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                          const std::vector<float>&) override;
    // Pops the innermost style entry; nothing on an empty stack.
    void EndStyle() override;
    void BeginLayer(float) override {}
    void EndLayer() override {}

private:
    struct StyleEntry {
        bool hasCoverage;
        std::string coverage;
    };

    // Inserts the path the innermost style gives an element of this geometry type.
    void RecordUse(const Path& defaultPath);

    std::set<Path>& fTarget;
    std::vector<StyleEntry> fStyles;
};
