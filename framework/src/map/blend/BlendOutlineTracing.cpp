/*
 * Draws a map's edge as polylines in drawing space, then joins them into rings and traces those
 * onto the sphere. DrawMapEdge wraps each curve or arc in an adapter that applies the map's matrix
 * during evaluation, so flattening works on drawn points and not on plane units. The paths go one
 * at a time through BoundaryInspector::Record, and Inspect then joins what was recorded and writes
 * to the caller's list. Record has to come before Inspect, which sees just the recorded paths.
 */
#include "map/blend/BlendOutlineTracing.h"

#include "boundaries/boundaryutils/UserPath.h"
#include "boundaries/boundaryutils/UserPathSpec.h"
#include "evaluation/full/IFullProjection.h"
#include "imaging/flatten/FlattenedCurve.h"
#include "numerics/planepath/PlanePath.h"

namespace BlendedProjection {

namespace {

// A plane curve of the outline seen in drawing space.
class DrawnCurve final : public IParametricCurve {
public:
    DrawnCurve(const IParametricCurve& curve, const GraphicsMatrix& toDrawing) : fCurve(curve), fToDrawing(toDrawing) {}
    Vector2 Evaluate(UnitInterval t) const override { return fCurve.Evaluate(t) * fToDrawing; }

private:
    // Both adapters only borrow their curve and matrix, so they are used as temporaries that end
    // with the flattening call.
    const IParametricCurve& fCurve;
    const GraphicsMatrix& fToDrawing;
};

// An arc of the user boundary projected by the map and seen in drawing space.
class ProjectedArc final : public IParametricCurve {
public:
    ProjectedArc(const SmallCircle& arc, const IFullProjection& projection, const GraphicsMatrix& toDrawing)
        : fArc(arc), fProjection(projection), fToDrawing(toDrawing) {}
    Vector2 Evaluate(UnitInterval t) const override {
        return fProjection.ForwardChecked(fArc.PointAt(t), false) * fToDrawing;
    }

private:
    const SmallCircle& fArc;
    const IFullProjection& fProjection;
    const GraphicsMatrix& fToDrawing;
};

// Each run of the flattened curve becomes a piece of its own; a curve without a result, or with
// empty runs, adds nothing to the path.
void AppendFlattened(const IParametricCurve& curve, DrawnPath& path) {
    FlattenedCurve flattened;
    flattened.Flatten(curve);
    const auto runs = flattened.ToPointPaths();
    if (!runs) return;
    for (const auto& run : *runs)
        if (run && !run->empty()) path.push_back(*run);
}

}  // namespace

std::vector<DrawnPath> DrawMapEdge(const MapParameters& map) {
    std::vector<DrawnPath> paths;
    // A missing path or specification counts as unbounded too, so such a map falls through to the
    // projection's own outline.
    const bool bounded = map.fUserPath && map.fUserPathSpec && !dynamic_cast<const GlobalUserPathSpec*>(map.fUserPathSpec.get());
    if (bounded) {
        for (const UserPath::SharedPath& spherical : map.fUserPath->GetPaths()) {
            DrawnPath& path = paths.emplace_back();
            for (const SmallCircle& arc : spherical->GetSegments())
                AppendFlattened(ProjectedArc(arc, *map.fFullProjection, map.fMatrix), path);
        }
        return paths;
    }
    const IProjection::Boundary outline = map.fFullProjection->GetBoundary();
    // A projection without an outline gives an empty list, not an error.
    if (!outline) return paths;
    for (const auto& plane : *outline) {
        DrawnPath& path = paths.emplace_back();
        for (auto it = plane->Begin(), end = plane->End(); !it->Equals(*end); it->Next())
            AppendFlattened(DrawnCurve(*it->Current(), map.fMatrix), path);
    }
    return paths;
}

void BoundaryInspector::Record(const DrawnPath& path) {
    if (path.empty()) return;
    auto kept = std::make_shared<DrawnPath>();
    for (const DrawnPiece& piece : path)
        if (!piece.empty()) kept->push_back(piece);
    fRecorded.push_back(std::move(kept));
}

std::vector<PlaneRing> BoundaryInspector::JoinedRings() const {
    std::vector<DrawnPiece> pieces;
    // Path borders are dropped here: pieces of different paths go into one list and may join into
    // one ring.
    for (const auto& path : fRecorded) pieces.insert(pieces.end(), path->begin(), path->end());
    std::vector<PlaneRing> rings = JoinPieces(pieces);
    OrientForTracing(rings);
    return rings;
}

bool BoundaryInspector::Inspect() {
    try {
        const std::vector<PlaneRing> rings = JoinedRings();
        return TraceRingsInside(*fMap.fFullProjection, fMap.fMatrix, InverseOf(fMap.fMatrix), rings, fOut);
    } catch (...) {
        // Whatever fails inside, the tracing just did not succeed.
        return false;
    }
}

}  // namespace BlendedProjection
