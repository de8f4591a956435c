/*
 * Draws the map's own vector content onto a graphics port and records it as an anchored display
 * list. Boundary and graticule curves share one path: a plane curve is evaluated through a
 * projection, carried into pixels by fMatrix and fRangeMap, flattened to polylines and stroked
 * through a display matrix that takes pixels to layer points. The full projection's range test is
 * shared state along that path: the layer turns it on for its whole run, and the user boundary
 * turns it off while its own arcs are flattened. Graticule curves are fitted on worker threads, so
 * the setting must not change until the pool has finished.
 */
#include "map/computed/ComputedLayer.h"

#include "boundaries/boundaryutils/UserPath.h"
#include "boundaries/curves/BoundingPlaneCurves.h"
#include "evaluation/full/IFullProjection.h"
#include "graphics/displaylist/AnchoredDisplayList.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/linestyles/LineStyles.h"
#include "graphics/optimizing/OptimizingGraphicsPort.h"
#include "map/computed/ComputedSupport.h"
#include "map/computed/MetricLineDrawing.h"
#include "map/computed/TypesetLabels.h"
#include "map/layers/LayerCoordinates.h"
#include "numerics/graticule/Graticule.h"
#include "numerics/planepath/PlanePath.h"
#include "reprojection/rangemap/RangeMap.h"
#include "reprojection/regionmap/IRegionMap.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/IndexedTasks.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Render {

namespace {

// The easternmost meridian drawn: 180 - 720 * 2^-53 degrees, so that the line stays on the
// east edge of maps whose longitudes wrap at 180.
constexpr double kLastMeridianDegrees = 180.0 - 720.0 * 0x1p-53;
// The east end of parallels, for the same reason.
constexpr double kLastParallelLongitude = lum::kPi - 8.0 * 0x1p-53;
constexpr double kBoundaryTolerance = 0.25;
// A pixel distance: the graticule's polylines are fitted in pixel coordinates, and the display
// matrix is applied afterwards, when the fitted chains are stroked.
constexpr double kGraticuleTolerance = 0.25;
constexpr int kEastward = 1;

Path StylePath(const char* text) { return Path::Intern(UTF8String(text)); }

// The interval [lo, hi] of one span, a NaN end taking the line's own end.
std::pair<double, double> ClampSpan(const std::pair<double, double>& span, double first, double last) {
    // A NaN end means the region sets no limit on that side. For a line from -1.4 to 1.4 the span
    // (NaN, 0.5) becomes [-1.4, 0.5]. A span wholly outside the line comes back with hi below lo,
    // which the callers drop.
    const double lo = std::isnan(span.first) ? first : std::max(first, span.first);
    const double hi = std::isnan(span.second) ? last : std::min(last, span.second);
    return {lo, hi};
}

}  // namespace

PathToCurve::PathToCurve(std::shared_ptr<const IFullProjection> projection, const SmallCircle& arc)
    : fProjection(std::move(projection)), fArc(arc) {}

// The projection is asked at each evaluation, not at construction, so a range-test scope meant for
// this curve must still be open while it is flattened.
Vector2 PathToCurve::Evaluate(UnitInterval t) const {
    Spherical point = fArc.PointAt(t);
    point.height = 0;
    return fProjection->Forward(point);
}

void BoundaryImager::Deliver(const std::shared_ptr<const IParametricCurve>& /*scaled*/,
                             const FlattenedCurve::Paths<ParameterVector>& pieces) {
    DrawParameterisedPieces(fPort, pieces, fDisplay, kBoundaryTolerance);
}

// A projection without an outline and null paths within one are passed over. Each curve is
// flattened and delivered before the iterator moves on, so the callback sees the curves one at a
// time.
void DrawProjectionBoundary(const Descriptor& map, BoundaryDrawerCallback& callback) {
    const IProjection::Boundary outline = map.fBaseProjection->GetBoundary();
    if (!outline) return;
    for (const auto& path : *outline) {
        if (!path) continue;
        for (auto it = path->Begin(), end = path->End(); !it->Equals(*end); it->Next()) {
            std::shared_ptr<const IParametricCurve> scaled;
            const auto pieces = FlattenScaledWithParameters(it->Current(), map.fMatrix, map.fRangeMap, &scaled);
            callback.Deliver(scaled, pieces);
        }
    }
}

void DrawUserBoundary(const Descriptor& map, BoundaryDrawerCallback& callback) {
    if (!map.fUserPath) return;
    // Declared in this order so that the full projection's setting is restored first.
    const RangeTestScope base(*map.fBaseProjection, false);
    // Undoing in reverse order matters if both pointers name one projection: with its test on, the
    // first scope remembers true and the second false, so ending the second first leaves the test
    // on again. Both scopes span the loop because the curves are evaluated during the flattening
    // below.
    const RangeTestScope full(*map.fFullProjection, false);
    for (const UserPath::SharedPath& path : map.fUserPath->GetPaths()) {
        if (!path) continue;
        for (const SmallCircle& arc : path->GetSegments()) {
            auto curve = std::make_shared<const PathToCurve>(map.fFullProjection, arc);
            std::shared_ptr<const IParametricCurve> scaled;
            const auto pieces = FlattenScaledWithParameters(std::move(curve), map.fMatrix, map.fRangeMap, &scaled);
            // A callback may keep the scaled curve, as it is shared; evaluated after this function
            // returns, it runs under the restored range-test settings rather than with the tests
            // off.
            callback.Deliver(scaled, pieces);
        }
    }
}

// The order of the tests decides: a meridian of kind 1 takes the additional style even when it is
// also marked prime.
Path MeridianStylePath(const Graticule::Meridian& meridian) {
    if (meridian.kind == 1) return StylePath("Graticule/Meridian/Additional");
    if (meridian.prime == 1) return StylePath("Graticule/Meridian/Prime meridian");
    return StylePath("Graticule/Meridian/Normal");
}

// Kind 1 outranks the type, so an additional parallel of type 1 is not styled as the equator.
// Types other than 1, 2 and 3 share the normal style.
Path ParallelStylePath(const Graticule::Parallel& parallel) {
    if (parallel.kind == 1) return StylePath("Graticule/Parallel/Additional");
    switch (parallel.type) {
        case 1: return StylePath("Graticule/Parallel/Equator");
        case 2: return StylePath("Graticule/Parallel/Polar circle");
        case 3: return StylePath("Graticule/Parallel/Tropic");
        default: return StylePath("Graticule/Parallel/Normal");
    }
}

std::vector<GraticuleSpan> MeridianSpans(const IRegionMap::Map& region, const Graticule::Meridian& meridian) {
    std::vector<GraticuleSpan> spans;
    // The hold acts at the upper end alone: -180 stays as it is, while 180 moves just west. The
    // region is asked at the held longitude, so its intervals belong to the line that is drawn.
    const double longitude = std::min(meridian.longitude, kLastMeridianDegrees) * lum::kRadiansPerDegree;
    const double first = meridian.southEnd * lum::kRadiansPerDegree;
    const double last = meridian.northEnd * lum::kRadiansPerDegree;
    for (const auto& span : region.LatitudeSpansAtLongitude(longitude).spans) {
        const auto [lo, hi] = ClampSpan(span, first, last);
        // With a north end of 80 degrees (about 1.396) the region's interval [1.2, 1.5] is cut to
        // [1.2, 1.396]. The strict comparison also drops intervals that the clamp has turned
        // round.
        if (hi > lo) spans.push_back({longitude, lo, hi});
    }
    return spans;
}

std::vector<GraticuleSpan> ParallelSpans(const IRegionMap::Map& region, const Graticule::Parallel& parallel) {
    std::vector<GraticuleSpan> spans;
    const double latitude = parallel.latitude * lum::kRadiansPerDegree;
    for (const auto& span : region.LongitudeSpansAtLatitude(latitude).spans) {
        // A parallel has no ends of its own, so a span with two NaN ends becomes nearly the full
        // circle, stopping just short of pi.
        const auto [lo, hi] = ClampSpan(span, -lum::kPi, kLastParallelLongitude);
        if (hi > lo) spans.push_back({latitude, lo, hi});
    }
    return spans;
}

// Works in three passes: the visible lines and their curves are gathered, the curves are fitted in
// parallel, and the results are stroked in the gathered order, so the drawing order does not
// depend on which worker ends first. fGraticule, fRangeMap and fLineStyles are dereferenced and
// must be set.
void DrawGraticule(const Descriptor& map, IGraphicsPort& port, float alpha) {
    const std::shared_ptr<IRegionMap::Map> region = IRangeMap::RangeMap::MakeForUserPath(map.fUserPath);
    const Graticule::Lines lines = map.fGraticule->MakeLines();
    const GraphicsMatrix display = DisplayMatrix(*map.fRangeMap, map.fResolution);
    const LineStyles& styles = *map.fLineStyles;

    // The lines drawn, each with its style and its curves, in the order they are drawn; the
    // curves are flattened and fitted on the worker pool, each apart, and stroked here in order.
    struct StyledLine {
        LineStyle style;
        // A half-open range of indices into the curves, valid for the fitted chains too. Two lines
        // with two spans and one span get [0, 2) and [2, 3).
        std::size_t firstCurve, endCurve;
    };
    std::vector<StyledLine> drawn;
    std::vector<std::shared_ptr<const IParametricCurve>> curves;
    const auto add = [&](const LineStyle& style, std::vector<std::shared_ptr<const IParametricCurve>> spans) {
        // The range is recorded before the curves are appended, because the present size is its
        // start. A line without spans gets an empty range and strokes nothing.
        drawn.push_back({style, curves.size(), curves.size() + spans.size()});
        for (auto& curve : spans) curves.push_back(std::move(curve));
    };
    if (lines.meridians) {
        for (const Graticule::Meridian& meridian : *lines.meridians) {
            const LineStyle style = styles.Resolve(MeridianStylePath(meridian));
            // Skipped before its spans are computed, so an invisible line costs no projection or
            // fitting work.
            if (!style.DrawsOpaque()) continue;
            std::vector<std::shared_ptr<const IParametricCurve>> spans;
            for (const GraticuleSpan& span : MeridianSpans(*region, meridian))
                spans.push_back(BoundingPlaneCurves::MakeMeridian(*map.fFullProjection, span.coordinate, span.from, span.to));
            add(style, std::move(spans));
        }
    }
    if (lines.parallels) {
        for (const Graticule::Parallel& parallel : *lines.parallels) {
            const LineStyle style = styles.Resolve(ParallelStylePath(parallel));
            if (!style.DrawsOpaque()) continue;
            std::vector<std::shared_ptr<const IParametricCurve>> spans;
            for (const GraticuleSpan& span : ParallelSpans(*region, parallel))
                spans.push_back(BoundingPlaneCurves::MakeParallel(*map.fFullProjection, span.coordinate, span.from,
                                                                  span.to, kEastward));
            add(style, std::move(spans));
        }
    }
    // One slot per curve, allocated before the tasks start: each task writes its own element, so
    // the vector neither grows nor needs a lock meanwhile.
    std::vector<std::vector<std::vector<Bezier::Segment>>> chains(curves.size());
    RunIndexedTasks(curves.size(), [&](std::size_t i) {
        chains[i] = FitPolylines(FlattenScaled(curves[i], map.fMatrix, map.fRangeMap), kGraticuleTolerance);
    });
    // A fit cut short by a cancel leaves the flag raised: the cut lines are not drawn.
    CheckCancelled();

    // The lines are opaque inside the group so that crossings do not build up: two separate
    // strokes of half opacity would cover 75 percent where they cross, while a group of alpha 0.5
    // stays at 50. The cancel check comes before the group opens, so a cancel found there leaves
    // no group open.
    port.begin_transparency_group(alpha);
    for (const StyledLine& line : drawn) {
        line.style.ApplyOpaque(port);
        for (std::size_t i = line.firstCurve; i < line.endCurve; ++i)
            for (const std::vector<Bezier::Segment>& chain : chains[i]) StrokeBezierChain(port, chain, display);
    }
    port.end_transparency_group();
}

void DrawComputedLayerOn(const Descriptor& map, IGraphicsPort& port) {
    // Declared first, so it outlasts every drawing step below and is undone last, also when one of
    // them throws.
    const RangeTestScope rangeTest(*map.fFullProjection, true);
    port.set_defaults();

    const float graticuleAlpha = map.fLineStyles->Resolve(StylePath("Graticule")).GetAlpha();
    if (graticuleAlpha > 0) DrawGraticule(map, port, graticuleAlpha);

    // The group lives as long as this block, so both boundaries fall into it and the metric lines
    // and labels stay outside. An undrawable style gives an empty group and skips the boundary
    // work altogether.
    if (const auto group = map.fLineStyles->Resolve(StylePath("Map/Boundary")).ApplyScoped(port)) {
        const GraphicsMatrix display = DisplayMatrix(*map.fRangeMap, map.fResolution);
        BoundaryImager outline(display, port);
        DrawProjectionBoundary(map, outline);
        if (!map.fBlendedProjection) {
            BoundaryImager boundary(display, port);
            DrawUserBoundary(map, boundary);
        }
    }

    DrawMetricLines(map, port);
    DrawTypesetLabels(map, port);
}

std::shared_ptr<AnchoredDisplayList> DrawComputedLayer(const Descriptor& map) {
    auto list = std::make_shared<DisplayList>();
    {
        // The inner block destroys the optimizing port, then the recorder it points to, before the
        // list is anchored; whatever they still write on closing is therefore in the list.
        GraphicsPortRecorder recorder(list);
        OptimizingGraphicsPort port(&recorder);
        DrawComputedLayerOn(map, port);
    }
    return AnchorLayer(std::move(list), *map.fRangeMap, map.fResolution);
}

}  // namespace Render
