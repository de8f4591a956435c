/*
 * Works out the numbers that the family's face maps and layouts share and hands out one read-only
 * set of them. The work runs in dependent stages: angles and roots come first, the solids'
 * constants are built from the roots, and the rotation matrices read both. The set sits in a
 * function-local static, so the first caller computes it, even one running during start-up in
 * another source file, and later callers get the same object.
 */
#include "projections/polyhedral/PolyhedralConstants.h"

#include "runtime/errors/Assertion.h"
#include "runtime/math/Elementary.h"

#include <cmath>

namespace Polyhedral {

namespace {

using Complex::Value;

// z^p with the principal logarithm: exp(p·log z).
Value Power(const Value& z, double p) {
    // The principal logarithm fixes the branch: i·√2 has the angle π/2, so its power 2/3 has the
    // modulus 2^(1/3) = 1.26 and the angle π/3.
    return Complex::Exp(p * Complex::Log(z));
}

double Gamma(double x) {
    return std::tgamma(x);
}

// Each solid's K, then M, then C, then α, in the order the family has always computed them.
void ComputeSolids(Constants& k) {
    const double sqrtPi = lum::Sqrt(lum::kPi);
    const Value i(0, 1);
    auto& s = k.solids;

    s[kTetrahedron].k = Gamma(1.0 / 3) * Gamma(0.5) / (3 * Gamma(5.0 / 6));
    s[kCube].k = k.halfSqrt2 * (lum::kPi / 2);
    s[kOctahedron].k = k.sqrt3 * 2 * lum::kPi / 9;
    s[kDodecahedron].k = lum::Pow(2, 0.2) * Gamma(0.6) * Gamma(0.9) / sqrtPi;
    s[kIcosahedron].k = Gamma(5.0 / 6) * Gamma(1.0 / 3) / (3 * Gamma(7.0 / 6));

    const Value minusOnePlusISqrt3(-1, k.sqrt3);
    const Value iSqrt2PowTwoThirds = Power(i * k.sqrt2, 2.0 / 3);
    // Taking the modulus drops the phase, so the branch chosen in Power does not affect M. Here it
    // is 1.5·2^(5/6)·2 / 2^(1/3) = 3·√2, about 4.243.
    s[kTetrahedron].m = std::abs(1.5 * lum::Pow(2, 5.0 / 6) * minusOnePlusISqrt3 / iSqrt2PowTwoThirds);
    s[kCube].m = std::abs(-3 * k.sqrt2 * Value(1, 1) / (i * lum::Pow(3, 0.25)));
    s[kOctahedron].m = std::abs(3 * k.sqrt2 * minusOnePlusISqrt3 / iSqrt2PowTwoThirds);
    s[kDodecahedron].m = 5 * lum::Pow(54, 0.2);
    s[kIcosahedron].m = std::abs(7.5 * lum::Pow(5, 1.0 / 6) * minusOnePlusISqrt3 * lum::Pow(k.sqrt5, -2.0 / 3));

    const Value tetrahedronC = -3 * Gamma(1.0 / 3) * Gamma(7.0 / 6) / sqrtPi * Value(k.sqrt3, 1);
    const double deg54 = 54 * lum::kPi / 180;
    s[kTetrahedron].c = tetrahedronC;
    s[kCube].c = -k.halfSqrt2 * sqrtPi * Gamma(0.25) / Gamma(0.75) * Value(1, 1);
    s[kOctahedron].c = tetrahedronC;
    s[kDodecahedron].c = -Gamma(0.2) * Gamma(0.3) / sqrtPi * Value(lum::Cos(deg54), lum::Sin(deg54));
    s[kIcosahedron].c = tetrahedronC;

    s[kTetrahedron].alpha = lum::Atan((1.0 / 3) / lum::Sqrt(8.0 / 9)).ToScalar();
    s[kCube].alpha = lum::Acos(lum::Sqrt(2.0 / 3)).ToScalar();
    s[kOctahedron].alpha = lum::Atan(k.halfSqrt2).ToScalar();
    s[kDodecahedron].alpha = lum::Acos(2 * lum::Sqrt(2.0 / 3) / lum::Sqrt(5 + k.sqrt5)).ToScalar();
    s[kIcosahedron].alpha = lum::Acos(4 / (k.sqrt3 * lum::Sqrt(10 + 2 * k.sqrt5))).ToScalar();
}

// The angle of `degrees` in radians, taken from the named angles where there is one.
double AngleOf(const Constants& k, int degrees) {
    const double sign = degrees < 0 ? -1 : 1;
    switch (degrees < 0 ? -degrees : degrees) {
    case 18: return sign * k.deg18;
    case 30: return sign * k.deg30;
    case 36: return sign * k.deg36;
    case 45: return sign * k.deg45;
    case 60: return sign * k.deg60;
    case 135: return sign * k.deg135;
    case 150: return sign * k.deg150;
    default: return degrees * lum::kPi / 180;
    }
}

Matrix22 Rotation(const Constants& k, int degrees) {
    double cosine = 0;
    double sine = 0;
    // Elements with a simple value are set directly, because the sine or cosine of a rounded
    // multiple of π misses it: cos(π/2) in doubles is about 6e-17, not 0. An angle without a case
    // falls to the default and gets rounded elements.
    switch (degrees) {
    case 90: sine = 1; break;
    case -90: sine = -1; break;
    case 180: cosine = -1; break;
    case 30: case 150: case -30: case -150:
        cosine = lum::Cos(AngleOf(k, degrees));
        sine = degrees > 0 ? 0.5 : -0.5;
        break;
    case 60: case 120: case -60: case -120:
        cosine = (degrees == 60 || degrees == -60) ? 0.5 : -0.5;
        sine = lum::Sin(AngleOf(k, degrees));
        break;
    case 45: case 135: case -45: case -135:
        cosine = (degrees == 45 || degrees == -45) ? k.halfSqrt2 : -k.halfSqrt2;
        sine = degrees > 0 ? k.halfSqrt2 : -k.halfSqrt2;
        break;
    default:
        cosine = lum::Cos(AngleOf(k, degrees));
        sine = lum::Sin(AngleOf(k, degrees));
        break;
    }
    // Written out so that a zero sine gives +0 in both places.
    return {cosine, sine, sine == 0 ? 0.0 : -sine, cosine};
}

Constants Compute() {
    Constants k{};
    k.deg18 = 18 * lum::kPi / 180;
    k.deg20 = 20 * lum::kPi / 180;
    k.deg25 = 25 * lum::kPi / 180;
    k.deg30 = lum::kPi / 6;
    k.deg36 = lum::kPi / 5;
    k.deg45 = lum::kPi / 4;
    k.deg60 = lum::kPi / 3;
    k.deg65 = 65 * lum::kPi / 180;
    k.deg135 = 3 * lum::kPi / 4;
    k.deg150 = 5 * lum::kPi / 6;
    k.deg155 = 155 * lum::kPi / 180;
    k.degMinus40 = -40 * lum::kPi / 180;
    k.degMinus170 = -170 * lum::kPi / 180;

    k.sqrt2 = lum::Sqrt(2);
    k.sqrt3 = lum::Sqrt(3);
    k.sqrt5 = lum::Sqrt(5);
    k.halfSqrt2 = k.sqrt2 * 0.5;
    k.goldenRatio = (1 + k.sqrt5) / 2;

    // Needs the roots set above: a root still at its initial 0 would spoil K, M and C without any
    // error.
    ComputeSolids(k);

    const double gammaTwoThirds = Gamma(2.0 / 3);
    k.adamsHexagon = Value(-4 * lum::kPi * lum::kPi / (9 * (gammaTwoThirds * gammaTwoThirds * gammaTwoThirds)), 0);

    k.mirror = {1, 0, 0, -1};
    k.identity = Matrix22::Identity();
    constexpr int kAngles[Constants::kRotationCount] = {5,   18,  -30,  30,  -36,  36,   -45, 45,  -54,  -60,
                                                        60,  -72, 72,   -90, 90,   -108, 108, -120, 120, -126,
                                                        126, -135, 135, -144, 144, -150, 150, 162, 180};
    // Rotation reads the named angles and halfSqrt2, so the table is filled after them. If kAngles
    // held fewer than kRotationCount entries, the rest would become 0 degrees without a compile
    // error.
    for (int n = 0; n < Constants::kRotationCount; ++n)
        k.rotations[n] = {kAngles[n], Rotation(k, kAngles[n])};
    return k;
}

// Computes the constants before the program starts, on the start-up thread.
[[maybe_unused]] const Constants& gComputed = GetConstants();

}  // namespace

// A linear search for the exact number given: -180 or 270 is not found, although the table holds
// the same turns as 180 and -90.
const Matrix22& Constants::Rot(int degrees) const {
    for (const Rotation& r : rotations)
        if (r.degrees == degrees) return r.matrix;
    LUM_ASSERT(!"a rotation the polyhedral family has no matrix for");
    static const Matrix22 unset;
    return unset;
}

const Constants& GetConstants() {
    static const Constants constants = Compute();
    return constants;
}

}  // namespace Polyhedral
