#pragma once
// The outline of a blended projection, traced by sampling: each source map's drawn outline is
// joined into rings, pulled just inside the map's edge and carried to the sphere through the
// map's inverse, mapped through the blend, and the two sets of plane rings are merged into one
// closed ring per ring of the first map, each a smooth curve through its points.
//
// Drawing space is the map's image in pixels; tolerances of the tracing are in its units, those
// of the merge in plane units divided by the factor f (pixels per plane unit).

#include "evaluation/full/IFullProjection.h"
#include "numerics/curves/ParametricCurve.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/object/IProjection.h"

#include <memory>
#include <vector>

namespace BlendedProjection {

using DrawnPiece = std::vector<Vector2>;
using PlaneRing = std::vector<Vector2>;
using SphericalRing = std::vector<Spherical>;

// The pieces joined in order into closed rings: a piece that does not begin within sqrt(1.5) of
// the previous one's end drops the ring being built, and a ring closes where a piece ends within
// sqrt(1.5) of its start (unless the next piece starts nearer). A ring still open at the end is
// dropped. Each closed ring holds its points once (the shared ends of pieces once).
std::vector<PlaneRing> JoinPieces(const std::vector<DrawnPiece>& pieces);

// Each vertex of each drawing-space ring carried to the sphere through `full`'s inverse, from a
// point 0.024 pixels inside the ring (inside is the side (t.y, -t.x) of the direction of travel t:
// rings of negative signed area, OrientForTracing); where only a deeper offset (0.12, 0.6, 3) inverts, the point found is
// stepped back toward the edge through the map's partial derivatives until it lies within
// sqrt(0.5) pixels of the vertex. True when every vertex was traced; rings without points are
// left out.
bool TraceRingsInside(const IFullProjection& full, const GraphicsMatrix& planeToDrawing, const GraphicsMatrix& drawingToPlane,
                      const std::vector<PlaneRing>& rings, std::vector<SphericalRing>& out);

// Reverses the rings whose signed area (x right, y up) is positive, so that their inside lies on
// the side TraceRingsInside looks.
void OrientForTracing(std::vector<PlaneRing>& rings);

// Each ring through the blend's forward, NaN points kept.
std::vector<PlaneRing> ProjectRings(const std::vector<SphericalRing>& rings, const ForwardTransformation& blend);

// One ring per non-empty ring of A: A's points, with each gap of A (next point farther than 1.1/f
// and the one after farther than about 1.556/f) filled from B's unused points, starting at the
// one nearest to the last point taken. Once a NaN point is taken the rest of that ring is A's.
std::vector<PlaneRing> MergeOutlines(const std::vector<PlaneRing>& a, const std::vector<PlaneRing>& b, double f);

// A cubic through the ring's points, parameter by chord length (the last point at exactly 1),
// interpolated through the four points about the parameter. Rings of two or three points are
// joined by straight segments; a ring of one point is that point.
class BlendedCurve final : public IParametricCurve {
public:
    explicit BlendedCurve(std::shared_ptr<const PlaneRing> ring);
    Vector2 Evaluate(UnitInterval t) const override;
    const std::vector<double>& Parameters() const noexcept { return fParameters; }

private:
    std::shared_ptr<const PlaneRing> fRing;
    std::vector<double> fParameters;
    std::vector<double> fX, fY;
};

// The outline list of the merged rings: each ring, closed by its first point, as the one curve
// of a finished path.
IProjection::Boundary OutlineOfRings(const std::vector<PlaneRing>& rings);

// The inverse of an affine matrix (row-vector convention).
GraphicsMatrix InverseOf(const GraphicsMatrix& m);

}  // namespace BlendedProjection
