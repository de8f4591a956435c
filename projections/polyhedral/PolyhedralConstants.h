#pragma once
// The start-up constants of the polyhedral family: angles, roots, the rotation matrices its
// projections turn faces with, and the constants of the conformal maps of one face of each
// Platonic solid. They are computed once before the program starts, never change afterwards and
// may be read from any thread. All angles are radians.

#include "numerics/complex/Complex.h"
#include "numerics/geometry/Matrix22.h"

#include <array>

namespace Polyhedral {

// The conformal face map of one Platonic solid.
struct SolidConstants {
    double k;          // K
    double m;          // M, the modulus of a complex expression
    Complex::Value c;  // C
    double alpha;      // α
};

// The solids in the order of the solid choice of the conformal face projection.
enum Solid { kTetrahedron, kCube, kOctahedron, kDodecahedron, kIcosahedron, kSolidCount };

struct Constants {
    // Angles, degrees·π/180; 30, 36, 45, 60, 135 and 150 degrees as that fraction of π.
    double deg18, deg20, deg25, deg30, deg36, deg45, deg60, deg65, deg135, deg150, deg155;
    double degMinus40, degMinus170;

    double sqrt2, sqrt3, sqrt5;
    double halfSqrt2;    // √2·0.5
    double goldenRatio;  // (1 + √5)/2

    std::array<SolidConstants, kSolidCount> solids;

    // The Adams hexagon's constant -4π²/(9·Γ(2/3)³) + 0i.
    Complex::Value adamsHexagon;

    Matrix22 mirror;    // (1, 0, 0, -1)
    Matrix22 identity;  // (1, 0, 0, 1)

    // Rot(degrees): (cos θ, sin θ, -sin θ, cos θ), which turns a point counter-clockwise by θ in
    // the row-vector convention, for the 29 angles 5, 18, ±30, ±36, ±45, -54, ±60, ±72, ±90,
    // ±108, ±120, ±126, ±135, ±144, ±150, 162 and 180. The elements of Rot(±90) and Rot(180) are
    // exactly 0, 1 and -1; the elements ±0.5 of the multiples of 30 degrees are exact; those of
    // ±45 and ±135 are ±√2·0.5. Any other angle is a programming error: it is reported and gives
    // the all-NaN matrix.
    const Matrix22& Rot(int degrees) const;

    struct Rotation {
        int degrees;
        Matrix22 matrix;
    };
    static constexpr int kRotationCount = 29;
    std::array<Rotation, kRotationCount> rotations;
};

const Constants& GetConstants();

}  // namespace Polyhedral
