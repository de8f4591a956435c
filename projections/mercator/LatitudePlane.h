#pragma once
// The complex latitude plane shared by the ellipsoidal transverse Mercators.
//
// A point of the ellipsoid, folded into the first octant (latitude φ ≥ 0, 0 ≤ λ ≤ π/2), goes to
// the polar stereographic image z of the conformal sphere; a complex amplitude θ is then found
// from
//     sin θ = (z/k')·(Δ + cos θ)·P,  Δ = √(k'² + e²cos²θ),  P = ((Δ − e cos θ)/(Δ + e cos θ))^(e/2),
// and each projection turns θ into plane coordinates with its own complex function. On the central
// meridian θ is real, θ = π/2 − β with β the parametric latitude; on a sphere tan(θ/2) = z.
//
// e is the eccentricity and k' = b/a, the two members of a Moduli pair. Angles are radians.
// Everything here is a pure function of its arguments or a small immutable value: nothing
// allocates, locks or throws, and NaN input gives NaN output.

#include "numerics/complex/Complex.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"

namespace Mercator {

// What the complex solver finds: sin θ, cos θ and the squared size of its last Newton step.
struct AmplitudeSolution {
    Complex::Value sine;
    Complex::Value cosine;
    double residual;
};

// The same on the real axis (0 ≤ θ ≤ π/2).
struct RealAmplitudeSolution {
    double sine;
    double cosine;
    double residual;
};

class LatitudePlane {
public:
    explicit LatitudePlane(const Moduli& moduli) noexcept;

    // The plane point of a folded point: t·(|cos λ|, sin λ) with t = tan(π/4 − χ/2), χ the
    // conformal latitude. The pole is 0, the equator the unit circle.
    Complex::Value ToPlane(double phi, double lambda) const noexcept;
    // The folded point (φ, λ, height 0) of a plane point with |w| ≤ 1; a size up to 1 + 1e-6 counts
    // as 1, beyond that both angles are NaN.
    Spherical FromPlane(Complex::Value w) const noexcept;

    // θ of a plane point by Newton's method on (sin θ, cos θ), kept in the upper half-plane. Any
    // NaN along the way gives NaN for every member. Accurate to a few units of roundoff, also
    // next to the branch point on the unit circle where convergence slows to linear.
    AmplitudeSolution SolveAmplitude(Complex::Value z) const noexcept;
    // The same for a real 0 ≤ r ≤ 1 (the pole at 0, the equator at 1).
    RealAmplitudeSolution SolveRealAmplitude(double r) const noexcept;

    double GetE() const noexcept { return fE; }
    double GetKPrime() const noexcept { return fKPrime; }

private:
    double fE;
    double fKPrime;
    double fInverseKPrime;
    double fE2;
    double fLogKPrime;
};

// The plane point z whose amplitude θ has tangent τ: the inverse of SolveAmplitude followed by
// sin θ/cos θ. On a sphere it is tan(θ/2). An infinite τ is θ = π/2, the point 1.
Complex::Value PlaneFromAmplitudeTangent(Complex::Value tau, const Moduli& moduli) noexcept;

// 1/t for a tangent: an infinite t gives 0 and 0 gives an infinity (the plain complex
// reciprocal makes NaN of an infinity), so that the pole and the equator pass through.
Complex::Value ReciprocalTangent(Complex::Value t) noexcept;

// The spherical transverse Mercator (ξ', η') of a folded point's image on the conformal sphere of
// unit radius: ξ' along the central meridian, η' across. The pole gives (π/2, 0) exactly; the
// equator at λ = π/2 gives an infinite η'.
Vector2 ConformalTransverse(double phi, double lambda, double e) noexcept;

// The same with the sines and cosines of 2ξ' and the hyperbolic ones of 2η', formed from the
// tangents they come from rather than from the angles (what the Krüger series sums over).
struct ConformalTransverseParts {
    double xi, eta;
    double sin2Xi, cos2Xi;
    double sinh2Eta, cosh2Eta;
};
ConformalTransverseParts ConformalTransverseWithDoubleAngles(double phi, double lambda, double e) noexcept;
// The same from τ = tan φ and the sine and cosine of λ, for a point off the pole.
ConformalTransverseParts ConformalTransverseWithDoubleAngles(double tau, double sinLambda, double cosLambda, double e) noexcept;

// atanh x, for any x in [−1, 1]; arguments up to 1/8 in size (e·sin φ of every ellipsoid flatter
// than e = 1/8) by a fixed polynomial, the others by lum::Atanh.
double Atanh(double x) noexcept;

// τ' = tan χ of τ = tan φ: the tangent of the conformal latitude of the latitude with tangent τ,
// τ·√(σ² + 1) − σ·√(τ² + 1) with σ = sinh(e·atanh(e·τ/√(τ² + 1))). Infinities pass through.
double ConformalTangent(double tau, double e) noexcept;
// The same given q = √(τ² + 1) as well.
double ConformalTangent(double tau, double q, double e) noexcept;
// Its inverse, τ of τ', by Newton's method from τ'/(1 − e²) (τ'·exp(e·atanh e) far from the
// equator): to a unit or two of roundoff in one step on ellipsoids with e < 0.1, in a few beyond.
// Infinities and NaN pass through.
double GeodeticTangent(double conformalTangent, double e) noexcept;

// Chooses between a freshly taken square root and its negative: the candidate when its real part
// has the sign of the previous value's (both non-zero), else when its imaginary part has (both
// non-zero), else the negated candidate.
Complex::Value SameBranch(Complex::Value previous, Complex::Value candidate) noexcept;
// The candidate when both are non-zero and of one sign, else the negated candidate.
double SameBranch(double previous, double candidate) noexcept;

}  // namespace Mercator
