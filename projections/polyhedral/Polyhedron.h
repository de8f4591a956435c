#pragma once
// The geometry every polyhedral map folds the sphere with: the five Platonic solids in one fixed
// orientation, each face in a fixed numbering with a fixed vertex order, the rotation that carries
// any face onto face 0 (which sits centred on the North Pole), face 0's outline in the polar
// gnomonic plane, the two polar plane maps, and the icosahedron's face finder and the placements
// of faces in a net.
//
// Points of the sphere are unit vectors (x toward latitude 0 longitude 0, y toward longitude 90
// degrees, z toward the North Pole), carried by a Matrix33 as row vectors (p x M). The polar
// plane is seen from above the North Pole: longitude 0 points to -y, longitude 90 degrees to +x.
// Tables are built once, on first use, and read from any thread afterwards.

#include "numerics/geometry/Matrix22.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"
#include "numerics/matrix33/Matrix33.h"
#include "projections/polyhedral/PolyhedralConstants.h"

#include <cstddef>
#include <vector>

namespace Polyhedron {

using Polyhedral::Solid;

// One face: its vertices in order around it (3, 4 or 5). Its frame is the three that fix it on the
// sphere: all of a triangle, vertices 0, 2, 3 of a square, 0, 2, 4 of a pentagon.
struct Face {
    std::vector<Vector3> vertices;
    Matrix33 Frame() const;
};

// The number of faces: 4, 6, 8, 12, 20.
std::size_t FaceCount(Solid solid);
// The latitude shared by the vertices of face 0, radians.
double VertexLatitude(Solid solid);

// inverse(C) x S: the rotation carrying the canonical reference vertices onto their places.
const Matrix33& Orientation(Solid solid);
// The faces in their fixed numbering: the vertices of the tetrahedron, cube, octahedron and
// dodecahedron run clockwise seen from outside, those of the icosahedron counter-clockwise.
const std::vector<Face>& FaceTable(Solid solid);
// inverse(F_face) x F_0 of the frames: carries each vertex of `face` onto the vertex of face 0 in
// the same place of its list. `face` must be below FaceCount (not tested).
Matrix33 FaceToPolar(Solid solid, std::size_t face);
// Face 0's outline in the polar gnomonic plane, its first point repeated at the end. A solid value
// other than 1 to 4 gives the tetrahedron's.
const std::vector<Vector2>& PolarFaceOutline(unsigned solid);

// x cleaned of rounding next to 0, +-0.5 and +-1 (and clamped to [-1, 1]); anything else unchanged.
double SnapUnit(double x) noexcept;
void SnapMatrix(Matrix33& m) noexcept;

// r = tan(pi/4 - latitude/2): the North Pole at the origin, the equator on the unit circle.
Vector2 PolarStereographic(double latitude, double longitude) noexcept;
// r = tan(pi/2 - latitude).
Vector2 PolarGnomonic(double latitude, double longitude) noexcept;
// (v.y / v.z, -v.x / v.z).
Vector2 GnomonicOfVector(const Vector3& v) noexcept;

// The icosahedron face (0 to 19) that holds the point: the first whose cap and outline take it,
// else the one with the nearest side line within 1e-6, else 0.
std::size_t FindIcosahedronFace(double latitude, double longitude) noexcept;

// A placement in a net, applied as (x, y, 1) x T: rotation rows (m00, m01), (m10, m11) (entries
// whose square is below 1e-30 stored as 0), translation in the bottom row.
Matrix33 MakePlacement(const Matrix22& rotation, double tx, double ty) noexcept;
Matrix33 MakePlacementFromAxes(const Vector2& row0, const Vector2& row1, const Vector2& translation) noexcept;
// (x, y, 1) x T.
Vector2 Place(const Matrix33& placement, const Vector2& p) noexcept;
// (x, y) x M of a 2x2 matrix in the row-vector convention.
Vector2 Turn(const Vector2& p, const Matrix22& m) noexcept;

}  // namespace Polyhedron
