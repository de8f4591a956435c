/*
 * Splits a 2x2 Jacobian into two rotations, a stretch and reflection signs, and multiplies such
 * parts back together. DecomposeMatrix does the numerical work; the other decomposing functions
 * divide out the metric where they take one and repackage its result. No state is kept, so
 * rebuilding needs the same factor order and the same metric as the decomposition.
 */
#include "boundaries/tissot/Tissot.h"

#include "runtime/math/Elementary.h"

#include <cmath>

namespace Tissot {

namespace {

Matrix22 Rotation(double t) {
    double s, c;
    lum::SinCos(t, s, c);
    return {c, -s, s, c};
}

Matrix22 Transposed(const Matrix22& m) { return {m[0][0], m[1][0], m[0][1], m[1][1]}; }

Matrix22 Flags(bool f0, bool f1) { return {f0 ? -1.0 : 1.0, 0, 0, f1 ? -1.0 : 1.0}; }

Matrix22 Metric(double x) { return {x, 0, 0, 1}; }

// A square root whose argument may have rounded just below zero: 0 then; NaN stays NaN.
double RoundedSqrt(double v) { return lum::Sqrt(v < 0 ? 0.0 : v); }

}  // namespace

Decomposition DecomposeMatrix(const Matrix22& M) {
    // Both products are symmetric with the squared scale factors as eigenvalues; the eigenvectors
    // of A give tU and those of B give tV.
    const Matrix22 A = M * Transposed(M);
    const Matrix22 B = Transposed(M) * M;
    const double d = A[0][0] - A[1][1];
    const double trace = A[0][0] + A[1][1];
    Decomposition r;
    // A circle leaves the axes undetermined; the test is relative to the scale of M.
    const double limit = 1e-6 * (trace / 2);
    if (std::fabs(d) < limit && std::fabs(A[0][1] + A[1][0]) < limit) {
        r.tU = 0;
        // A mirrored circle (M a scaled reflection) needs the angle of its first row.
        r.tV = M.Determinant() < 0 ? lum::Atan2(M[0][1], M[0][0]).ToScalar() : -lum::Atan2(M[1][0], M[0][0]).ToScalar();
    } else {
        // Halving atan2 keeps each angle within a quarter turn of zero and picks the axis of the
        // larger eigenvalue, which matches s1.
        r.tV = 0.5 * lum::Atan2(B[0][1] + B[1][0], B[0][0] - B[1][1]).ToScalar();
        r.tU = 0.5 * lum::Atan2(2 * A[0][1], d).ToScalar();
    }
    // q is the difference of the squared scale factors and trace their sum: M = diag(3, -2) has
    // trace 13 and q 5, so s1 = 3 and s2 = 2.
    const double q = lum::Sqrt(4 * A[0][1] * A[0][1] + d * d);
    r.s1 = lum::Sqrt((trace + q) * 0.5);
    r.s2 = RoundedSqrt((trace - q) * 0.5);
    const Matrix22 P1 = M * Rotation(r.tV);
    const Matrix22 P2 = Rotation(r.tU) * Matrix22(r.s1, 0, 0, r.s2);
    // P1 and P2 differ only in column signs. Both diagonal elements of P2 take the sign of cos tU,
    // so one test serves both flags; diag(3, -2) sets f1 alone.
    const bool negative = P2[0][0] < 0;
    r.f0 = (P1[0][0] < 0) != negative;
    r.f1 = (P1[1][1] < 0) != negative;
    return r;
}

void Indicatrix(const Matrix22& J, Matrix22& U, Matrix22& S, Matrix22& V) {
    const Decomposition r = DecomposeMatrix(J);
    U = Rotation(r.tU);
    S = Matrix22(r.s1, 0, 0, r.s2);
    // The signs go into V, which leaves U a pure rotation and S non-negative.
    V = Flags(r.f0, r.f1) * Transposed(Rotation(r.tV));
}

void IndicatrixScaled(const Matrix22& J, double x, Matrix22& U, Matrix22& S, Matrix22& V) {
    Indicatrix(J * Metric(x).Inverse(), U, S, V);
}

void DecomposeScaled(const Matrix22& J, const Matrix22& D, double& s1, double& s2, double& tU, double& tV, bool& f0,
                     bool& f1) {
    const Decomposition r = DecomposeMatrix(J * D.Inverse());
    s1 = r.s1;
    s2 = r.s2;
    tU = r.tU;
    tV = r.tV;
    f0 = r.f0;
    f1 = r.f1;
}

void Decompose(const Matrix22& J, double x, double& s1, double& s2, double& tU, double& tV, bool& f0, bool& f1) {
    DecomposeScaled(J, Metric(x), s1, s2, tU, tV, f0, f1);
}

Matrix22 RecomposeScaled(double s1, double s2, double tU, double tV, bool f0, bool f1, const Matrix22& D) {
    // D comes last to cancel the D^-1 that DecomposeScaled applied on the right.
    return Rotation(tU) * Matrix22(s1, 0, 0, s2) * Flags(f0, f1) * Transposed(Rotation(tV)) * D;
}

Matrix22 Recompose(double s1, double s2, double tU, double tV, bool f0, bool f1, double x) {
    return RecomposeScaled(s1, s2, tU, tV, f0, f1, Metric(x));
}

}  // namespace Tissot
