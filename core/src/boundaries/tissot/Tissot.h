#pragma once
// The Tissot indicatrix of a projection at a point from its 2x2 Jacobian, by a singular value
// decomposition in closed form, and the Jacobian rebuilt from it.
//
// J = [[dx/dlambda, dx/dphi], [dy/dlambda, dy/dphi]]. The metric factor D = [[x, 0], [0, 1]],
// with callers passing x = cos(latitude), makes J D^-1 measure lengths on the globe. With
// R(t) = [[cos t, -sin t], [sin t, cos t]] and F = diag(f0 ? -1 : 1, f1 ? -1 : 1), a
// decomposition (s1 >= s2 >= 0, tU, tV, f0, f1) satisfies J D^-1 = R(tU) diag(s1, s2) F R(tV)^T:
// s1 and s2 are the extreme scale factors, tU the direction of the major axis in the plane, tV
// the matching direction on the globe, and the flags record reflections so that Recompose gives
// the Jacobian back. Nothing throws; NaN in gives NaN out.

#include "numerics/geometry/Matrix22.h"

namespace Tissot {

struct Decomposition {
    double s1, s2, tU, tV;
    bool f0, f1;
};

// U = R(tU), S = diag(s1, s2) and V = F R(tV)^T with J = U * S * V.
void Indicatrix(const Matrix22& J, Matrix22& U, Matrix22& S, Matrix22& V);
// Indicatrix of J * D^-1, D built from x.
void IndicatrixScaled(const Matrix22& J, double x, Matrix22& U, Matrix22& S, Matrix22& V);

// The decomposition of J * D^-1.
void DecomposeScaled(const Matrix22& J, const Matrix22& D, double& s1, double& s2, double& tU, double& tV, bool& f0,
                     bool& f1);
// DecomposeScaled with D = [[x, 0], [0, 1]].
void Decompose(const Matrix22& J, double x, double& s1, double& s2, double& tU, double& tV, bool& f0, bool& f1);
inline void EllipsePoint(const Matrix22& J, double x, double& s1, double& s2, double& tU, double& tV, bool& f0,
                         bool& f1) {
    Decompose(J, x, s1, s2, tU, tV, f0, f1);
}

// R(tU) * diag(s1, s2) * F * R(tV)^T * D.
Matrix22 RecomposeScaled(double s1, double s2, double tU, double tV, bool f0, bool f1, const Matrix22& D);
// RecomposeScaled with D = [[x, 0], [0, 1]]; inverts Decompose.
Matrix22 Recompose(double s1, double s2, double tU, double tV, bool f0, bool f1, double x);
inline Matrix22 EllipseAxes(double s1, double s2, double tU, double tV, bool f0, bool f1, double x) {
    return Recompose(s1, s2, tU, tV, f0, f1, x);
}

// The decomposition of M itself (no metric factor).
Decomposition DecomposeMatrix(const Matrix22& M);

}  // namespace Tissot
