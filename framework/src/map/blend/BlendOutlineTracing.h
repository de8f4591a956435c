#pragma once
// What the blended projection's outline needs of a source map: its outline as the map draws it
// (drawing space: the map's image pixels), recorded and joined into rings, and those rings
// carried onto the sphere just inside the map's edge.

#include "evaluation/blend/BlendedOutline.h"
#include "map/settings/MapParameters.h"

#include <memory>
#include <vector>

namespace BlendedProjection {

// One drawn path: its polylines in drawing space.
using DrawnPath = std::vector<DrawnPiece>;

// The map's edge as drawn, path by path: the user boundary projected when the map has one that
// is not the whole globe, otherwise the projection's outline (interruptions included). Curves
// are flattened about a pixel apart; a curve's undefined stretches break it into pieces.
std::vector<DrawnPath> DrawMapEdge(const MapParameters& map);

// Records a map's drawn paths and traces them into spherical rings of the caller's.
class BoundaryInspector {
public:
    BoundaryInspector(std::vector<SphericalRing>& out, const MapParameters& map) : fOut(out), fMap(map) {}

    // A drawn path: a list of its non-empty polylines is kept, nothing for a path without any.
    void Record(const DrawnPath& path);
    // The recorded pieces joined into rings (JoinPieces), oriented for tracing.
    std::vector<PlaneRing> JoinedRings() const;
    // Joins and traces into the output list; false on any failure, an exception inside included.
    bool Inspect();

private:
    std::vector<SphericalRing>& fOut;
    const MapParameters& fMap;
    std::vector<std::shared_ptr<const DrawnPath>> fRecorded;
};

}  // namespace BlendedProjection
