/*
 * Reduces the stream of element and style calls to a set of paths. Each element call drops its
 * arguments, picks the built-in path of its geometry type and hands it to RecordUse, which weighs
 * it against the stack of open styles. The begin calls push onto that stack and EndStyle pops, so
 * calls must arrive in document order with begins and ends paired. Results go straight into the
 * caller's set, where repeated uses of a path collapse into one entry.
 */
#include "mapdata/metric/MetricLineCallbacks.h"

#include "mapdata/styles/BuiltInPaths.h"

// Runs per element, not per style, so a style that encloses no element adds nothing. Example:
// coverage A holds a stroke style with a rhumb line, then a geodesic. The rhumb line records
// nothing; after the stroke's EndStyle, A is innermost again and the geodesic records A.
void MetricLineUsedCoverageObserver::RecordUse(const Path& defaultPath) {
    if (fStyles.empty()) {
        fTarget.insert(defaultPath);
        return;
    }
    // Only the innermost style decides: a stroke style inside a coverage style draws in its own
    // stroke, so the coverage is not used by the elements under it.
    const StyleEntry& innermost = fStyles.back();
    if (innermost.hasCoverage) fTarget.insert(Path::Intern(UTF8String(innermost.coverage)));
}

void MetricLineUsedCoverageObserver::SmallCircleArc(const Spherical&, double, double, double) {
    RecordUse(StylePath::kMetricLineSmallCircle);
}
void MetricLineUsedCoverageObserver::WholeSmallCircle(const Spherical&, double) {
    RecordUse(StylePath::kMetricLineSmallCircle);
}
void MetricLineUsedCoverageObserver::SmallCircleArcMeters(const Spherical&, double, double, double) {
    RecordUse(StylePath::kMetricLineSmallCircle);
}
void MetricLineUsedCoverageObserver::WholeSmallCircleMeters(const Spherical&, double) {
    RecordUse(StylePath::kMetricLineSmallCircle);
}
void MetricLineUsedCoverageObserver::SmallCircleThroughPoints(const Spherical&, const Spherical&, const Spherical&) {
    RecordUse(StylePath::kMetricLineSmallCircle);
}
void MetricLineUsedCoverageObserver::GreatCircleArc(const Spherical&, double, double) {
    RecordUse(StylePath::kMetricLineGreatCircle);
}
// The middle point may be null; it is left unnamed and never dereferenced here.
void MetricLineUsedCoverageObserver::GreatCircleThroughPoints(const Spherical&, const Spherical*, const Spherical&) {
    RecordUse(StylePath::kMetricLineGreatCircle);
}
void MetricLineUsedCoverageObserver::WholeGreatCircle(const Spherical&) {
    RecordUse(StylePath::kMetricLineGreatCircle);
}
void MetricLineUsedCoverageObserver::GeodesicEnds(const Spherical&, const Spherical&) {
    RecordUse(StylePath::kMetricLineGeodesic);
}
void MetricLineUsedCoverageObserver::GeodesicDistance(const Spherical&, double, double) {
    RecordUse(StylePath::kMetricLineGeodesic);
}
void MetricLineUsedCoverageObserver::GeodesicCycles(const Spherical&, double, double) {
    RecordUse(StylePath::kMetricLineGeodesic);
}
void MetricLineUsedCoverageObserver::RhumbEnds(const Spherical&, const Spherical&) {
    RecordUse(StylePath::kMetricLineRhumb);
}
void MetricLineUsedCoverageObserver::RhumbDistance(const Spherical&, double, double) {
    RecordUse(StylePath::kMetricLineRhumb);
}
void MetricLineUsedCoverageObserver::RhumbCycles(const Spherical&, double, double) {
    RecordUse(StylePath::kMetricLineRhumb);
}
void MetricLineUsedCoverageObserver::PointLocation(const Spherical&) {
    RecordUse(StylePath::kMetricLinePointLocation);
}
// Both radius units share one path, since the unit does not affect which style applies.
void MetricLineUsedCoverageObserver::TissotEllipseDegrees(const Spherical&, double) {
    RecordUse(StylePath::kMetricLineTissotEllipse);
}
void MetricLineUsedCoverageObserver::TissotEllipseMm(const Spherical&, double) {
    RecordUse(StylePath::kMetricLineTissotEllipse);
}
void MetricLineUsedCoverageObserver::ArealInflationIsocol(double) { RecordUse(StylePath::kMetricLineArealIsocol); }
void MetricLineUsedCoverageObserver::AngularDeformationIsocol(double) { RecordUse(StylePath::kMetricLineAngularIsocol); }
void MetricLineUsedCoverageObserver::ScaleIsocol(double) { RecordUse(StylePath::kMetricLineScaleIsocol); }

// Keeps its own copy of the text, because the entry is read by later element calls, after this
// call has returned.
void MetricLineUsedCoverageObserver::BeginCoverageStyle(const UTF8String& coverage) {
    fStyles.push_back({true, coverage.s});
}

// The entry is needed even without a coverage: it hides an outer coverage style, and it gives the
// matching EndStyle something to pop other than that outer style.
void MetricLineUsedCoverageObserver::BeginStrokeStyle(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                                                      const std::vector<float>&) {
    fStyles.push_back({false, std::string()});
}

void MetricLineUsedCoverageObserver::EndStyle() {
    // Calling pop_back on an empty vector is undefined behaviour, so a surplus end call is
    // ignored.
    if (!fStyles.empty()) fStyles.pop_back();
}
