#pragma once
// The conformal maps of one face of each Platonic solid onto its regular plane polygon, and of any
// point of the globe onto its octant's face. A face map takes a point in the frame in which the
// face is face 0 of its solid (centred on the North Pole, Polyhedron.h) and keeps the directions of
// the polar plane: the centre goes to the origin, the vertex of face 0 at longitude lambda to
// R (sin lambda, -cos lambda), R the solid's vertex radius.
//
// Each map folds the polar stereographic image into one symmetric sector of the face, carries it by
// the ratio of invariant forms of the solid's symmetry group onto the hypergeometric variable Q
// (with P = 1 - Q formed without cancellation), maps that by a Schwarz-Christoffel integral written
// with the Gauss hypergeometric function, and unfolds. Forward only; the projections that use them
// invert numerically. The height is ignored; NaN in gives NaN out, the South Pole (at infinity in
// the stereographic plane) gives NaN. Accuracy: that of 2F1, about 1e-14 relative.

#include "numerics/complex/Complex.h"
#include "numerics/geometry/Vector2.h"
#include "projections/polyhedral/PolyhedralConstants.h"

namespace PolyhedronConformal {

// The solid's vertex radius R, the raw integral's centre-to-vertex length |offset| and its centre
// factor c: a map's output times |offset| / (c R) has scale 1 at the face centre.
double VertexRadius(Polyhedral::Solid solid);
double OffsetLength(Polyhedral::Solid solid);
double CentreFactor(Polyhedral::Solid solid);
// |offset| / (c R): sqrt 2, 1.0356, 1.0331, 0.6766, 0.6750.
double CentreScale(Polyhedral::Solid solid);

Vector2 TetrahedronFace(double latitude, double longitude) noexcept;
Vector2 CubeFace(double latitude, double longitude) noexcept;
Vector2 OctahedronFace(double latitude, double longitude) noexcept;
Vector2 DodecahedronFace(double latitude, double longitude) noexcept;
Vector2 IcosahedronFace(double latitude, double longitude) noexcept;
// The face map of `solid`.
Vector2 Face(Polyhedral::Solid solid, double latitude, double longitude) noexcept;

// The point of the octant map, its hemisphere (+1 for latitude >= 0, else -1) and quadrant (1 for a
// wrapped longitude in [0, 90] degrees, 2 in (90, 180], -1 in [-90, 0), -2 in [-180, -90)).
struct OctantPoint {
    Vector2 point;
    int hemisphere;
    int quadrant;
};
// The octahedron face map of the point's octant, turned so that the octant's centre is the face
// centre; a southern point is mapped as its mirror image in the northern octant.
OctantPoint OctantFace(double latitude, double longitude) noexcept;

// The principal logarithm with +pi on the whole negative real axis (whatever the sign of a zero
// imaginary part), the power exp(p log z) on that branch, and 2F1(a, b; c; z) with 1 - z given,
// on the same branch: the branch every Schwarz integral of the family is written for.
Complex::Value Log(const Complex::Value& z);
Complex::Value Power(const Complex::Value& z, double p);
Complex::Value F21(double a, double b, double c, const Complex::Value& z, const Complex::Value& oneMinusZ);

// The Schwarz steps (Q, P = 1 - Q), each ending with the turn to its output angle and the scale
// R / |offset|: the triangle faces', the square's and the pentagon's.
Vector2 TriangleSchwarz(Polyhedral::Solid solid, const Complex::Value& q, const Complex::Value& p) noexcept;
Vector2 SquareSchwarz(const Complex::Value& q, const Complex::Value& p) noexcept;
Vector2 PentagonSchwarz(const Complex::Value& q, const Complex::Value& p) noexcept;

}  // namespace PolyhedronConformal
