#include "map/layers/LayerCoordinates.h"

#include "graphics/displaylist/AnchoredDisplayList.h"
#include "graphics/port/IGraphicsPort.h"
#include "reprojection/rangemap/IRangeMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Render {

namespace {
// Kind 2 of a range map: its map plane to its pixel grid.
constexpr int kMapPlaneToPixel = 2;
// Kind 0: the projection plane to the map plane.
constexpr int kPlaneToMapPlane = 0;
// How far (map-plane units are pixels) a point on a pixel edge is looked at on either side.
constexpr double kPixelEdgeReach = 1e-6;

// The map's range is closed, but a point is classified by the one pixel it rounds to. A point on
// the edge between a pixel off the map and one on it (the west or east edge of a whole-world
// cylindric map runs exactly along a column edge) therefore counts as on the map when a pixel it
// touches is.
bool IsOnMapOrItsEdge(const IRangeMap::Class& rangeMap, Vector2 point) {
    if (rangeMap.IsOnMap(point)) return true;
    for (const Vector2 nudge : {Vector2(kPixelEdgeReach, 0), Vector2(-kPixelEdgeReach, 0), Vector2(0, kPixelEdgeReach),
                                Vector2(0, -kPixelEdgeReach)})
        if (rangeMap.IsOnMap(point + nudge)) return true;
    return false;
}
}  // namespace

GraphicsMatrix DisplayMatrix(const IRangeMap::Class& rangeMap, double resolution) {
    return rangeMap.GetMatrix(kMapPlaneToPixel, true) / resolution;
}

std::pair<Vector2, Vector2> LayerAnchor(const IRangeMap::Class& rangeMap, double resolution) {
    const double x0 = rangeMap.LeftX(), x1 = rangeMap.RightX();
    const double y0 = rangeMap.TopY(), y1 = rangeMap.BottomY();
    return {Vector2(x0 - 0.5, y0 + 0.5) / resolution, Vector2(x1 + 0.5, y1 - 0.5) / resolution};
}

std::shared_ptr<AnchoredDisplayList> AnchorLayer(std::shared_ptr<DisplayList> list, const IRangeMap::Class& rangeMap,
                                                 double resolution) {
    const auto [first, second] = LayerAnchor(rangeMap, resolution);
    return std::make_shared<AnchoredDisplayList>(std::move(list), first, second);
}

Scaler::Scaler(std::shared_ptr<const IParametricCurve> source, const GraphicsMatrix& matrix,
               std::shared_ptr<const IRangeMap::Class> rangeMap)
    : fSource(std::move(source)),
      fMatrix(matrix),
      fToMapPlane(rangeMap->GetMatrix(kPlaneToMapPlane, false)),
      fRangeMap(std::move(rangeMap)) {}

Vector2 Scaler::Evaluate(UnitInterval t) const {
    const Vector2 plane = fSource->Evaluate(t);
    const Vector2 pixel = plane * fMatrix;
    if (std::isnan(pixel.x) || std::isnan(pixel.y)) return pixel;
    if (!IsOnMapOrItsEdge(*fRangeMap, plane * fToMapPlane)) return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    return pixel;
}

void StrokeBezierChain(IGraphicsPort& port, const std::vector<Bezier::Segment>& chain, const GraphicsMatrix& matrix) {
    if (chain.empty()) return;
    std::size_t remaining = chain.size();
    std::size_t next = 0;
    while (remaining > 0) {
        // A long chain is cut into runs so that no path reaching the rasteriser is unbounded.
        const std::size_t run = remaining >= kLongChain ? kStrokeRun : remaining;
        const Vector2 start = chain[next].start * matrix;
        port.move_to(start.x, start.y);
        for (std::size_t i = next; i < next + run; ++i) {
            const Vector2 c1 = chain[i].control1 * matrix, c2 = chain[i].control2 * matrix, end = chain[i].end * matrix;
            port.curve_to(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
        }
        port.stroke();
        next += run;
        remaining -= run;
    }
}

namespace {
// The fitter bounds the squared distance.
std::vector<Bezier::Segment> FittedChain(const std::vector<Vector2>& points, double tolerance) {
    return Bezier::FitPolyline(points, tolerance * tolerance).segments;
}
}  // namespace

void DrawFittedPolyline(IGraphicsPort& port, const std::vector<Vector2>& points, const GraphicsMatrix& matrix,
                        double tolerance) {
    StrokeBezierChain(port, FittedChain(points, tolerance), matrix);
}

std::vector<std::vector<Bezier::Segment>> FitPolylines(const FlattenedCurve::Paths<Vector2>& pieces, double tolerance) {
    std::vector<std::vector<Bezier::Segment>> chains;
    if (!pieces) return chains;
    for (const auto& piece : *pieces)
        if (piece) chains.push_back(FittedChain(*piece, tolerance));
    return chains;
}

void DrawFittedPolylines(IGraphicsPort& port, const FlattenedCurve::Paths<Vector2>& pieces,
                         const GraphicsMatrix& matrix, double tolerance) {
    if (!pieces) return;
    for (const auto& piece : *pieces)
        if (piece) DrawFittedPolyline(port, *piece, matrix, tolerance);
}

void DrawParameterisedPieces(IGraphicsPort& port, const FlattenedCurve::Paths<ParameterVector>& pieces,
                             const GraphicsMatrix& matrix, double tolerance) {
    if (!pieces) return;
    std::vector<Vector2> points;
    for (const auto& piece : *pieces) {
        if (!piece) continue;
        points.clear();
        points.reserve(piece->size());
        std::transform(piece->begin(), piece->end(), std::back_inserter(points),
                       [](const ParameterVector& sample) { return sample.point; });
        DrawFittedPolyline(port, points, matrix, tolerance);
    }
}

}  // namespace Render
