#pragma once
// The normal spherical Mercator's image of a turned unit vector u predicted to first order from a
// nearby vector u0 whose image the class has computed, with a bound on how far the class's own
// answer for u can lie from the prediction. Lets a caller tell that a point misses a disc without
// its two arc tangents and logarithm.
//
// The class's image of a unit vector is x = atan2(u.x, -u.y) (the longitude UnitVectorAngles
// takes, which the wrapping leaves alone inside [-pi, pi]) and y = atanh(sin phi), sin phi =
// u.z / |u|. Take both as functions on space, x of (u.x, u.y) and y = atanh(z) of u.z alone, along
// the chord w(t) = u0 + t d, d = u - u0, 0 <= t <= 1. Taylor's theorem with the remainder in
// Lagrange's form gives |f(u) - f(u0) - f'(u0) d| <= |d|^2 / 2 * max |f''| on the chord, where
//   x: the Hessian of atan2 in the plane has eigenvalues +-1 / rho^2 (rho = sqrt(w.x^2 + w.y^2)),
//      and rho >= rho(u0) - |d_xy| on the chord, so |Rx| <= |d_xy|^2 / (2 (rho0 - |d_xy|)^2);
//   y: atanh''(z) = 2 z / (1 - z^2)^2 grows with |z|, and |w.z| <= zMax = max(|u0.z|, |u.z|) on
//      the chord, so |Ry| <= d_z^2 zMax / (1 - zMax^2)^2.
// x is continuous along the chord only where it does not cross the cut at +-pi: its gradient is
// 1 / rho, so it moves by at most |d_xy| / rhoMin, and the prediction asks for twice that between
// x0 and the cut. The error vector's length is at most |Rx| + |Ry|.
// So that a prediction takes neither a square root nor a division, what depends on u0 alone is
// made once: the chord is limited to a quarter of rho0 (then rhoMin >= 3/4 rho0, and
// |Rx| <= |d_xy|^2 / (2 (3/4)^2 rho0^2)) and, for the cut, to 3/8 rho0 (pi - |x0|) (then twice
// the longitude's move, at most |d_xy| / (3/4 rho0), stays short of the cut); |d_z| is limited to
// half of 1 - |z0|, so that zMax <= zCap = |z0| + (1 - |z0|) / 2 and
// |Ry| <= d_z^2 zCap / (1 - zCap^2)^2.
// Rounding: u0's and u's image as the class computes them (arc tangents to an ulp or two, |u| = 1
// to a few ulps, y at most about 9 where 1 - zCap^2 >= 1e-8), the prediction's own arithmetic and
// the bound's: all below 1e-14 (1 + 1 / (1 - zCap^2)); 1e-12 times that is added and the
// remainders are taken 1e-6 larger. No prediction near the poles of the turned sphere (1 - zCap^2
// < 1e-8, where the images run off towards infinity), for a u0 on the polar axis, or for anything
// not finite.
// Near u0 the caps are loose: a caller whose points mostly lie within a known distance c of u0
// (a few source pixels) has the second derivatives' bounds taken there too (Nearby): for
// |d_xy| <= c and |d_z| <= c, rho >= rho0 - c and |w.z| <= |z0| + c on the chord, inside the
// general limits when c is.
//
// From a source position on a spherical plate carrée the turned vector need not be made at all
// (MercatorStepPredictor). There the latitude and longitude are affine in the source pixel
// position q (phi = a_y q.y + b_y, lambda = a_x q.x + b_x, a turn about the polar axis after it
// only shifts lambda, by whole turns too, which the unit vector U(phi, lambda) does not see), so
// u = M U(theta(q)) with M the turn. Along the straight line in (phi, lambda) from theta0 to theta
// with steps (a, b), g'' = a^2 U_phiphi + 2 a b U_philambda + b^2 U_lambdalambda, whose parts are
// at most 1, |sin phi| and cos phi long: |g''| <= (|a| + |b|)^2 = L^2, L the steps' L1 length. So
// |u - u0 - M DU(theta0) dtheta| <= L^2 / 2 and |u - u0| <= L (|U_phi| = 1, |U_lambda| <= 1).
// The prediction f(u0) + f'(u0) M DU(theta0) dtheta, linear in the position, then lies from the
// class's image within the bound above at a chord of L plus |f'(u0)| L^2 / 2, with
// |f'(u0) v| <= (1 / rho0 + 1 / q0) |v|. Rounding: each computed angle lies within a given
// `angleError` of the affine one (the plane coordinate's and the turn's roundings), which moves
// L by four of them and the linear term by as much; the computed vectors by 1e-14 each; the
// partials' and the prediction's own arithmetic by 1e-12 of the linear term.
// The predictor's u0 may also be another vector than the start's turned one, v0 = M U(theta0) of
// the computed angles, and the partials other than M's turn of U's: where |u0 - v0| <= delta
// (rounding included) and each partial lies within eta of its turned value, u - u0 is
// M DU dtheta + r + (v0 - u0), so the chord grows by delta and the linear term by delta + eta L
// (|dtheta|'s L1 length is L). The derivative is then u0's, and the image's error is its own.

#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace Reprojection {

struct MercatorPrediction {
    Vector2 image;  // in the class's plane (the unit sphere's)
    double bound;   // the class's image of u lies within this distance of `image`
};

class MercatorPredictor {
public:
    MercatorPredictor() noexcept = default;
    // From u0, a turned unit vector, and the class's image of it: as computed, or known only to
    // lie within `image0Error` of `image0`. Then every prediction is off by as much more (it is
    // image0 plus a linear part), added to the bound; and x0 may lie that much nearer the cut.
    MercatorPredictor(const Vector3& u0, Vector2 image0, double image0Error = 0) noexcept : fU0(u0), fImage0(image0) {
        constexpr double kNearPole = 1e-8;
        const double rho2 = u0.x * u0.x + u0.y * u0.y;
        const double z0 = std::fabs(u0.z);
        const double zCap = z0 + 0.5 * (1 - z0);
        const double qCap = (1 - zCap) * (1 + zCap);
        const double toCut = lum::kPi - (std::fabs(image0.x) + image0Error);
        // Written so that a NaN anywhere refuses.
        if (!(rho2 > 0) || !(qCap > kNearPole) || !(toCut > 0) || !std::isfinite(image0.y) || !(image0Error >= 0)) return;
        const double rho = std::sqrt(rho2);
        const double chord = std::min(0.25 * rho, 0.375 * rho * toCut);
        fChord2Limit = chord * chord * (1 - 1e-9);
        fDzLimit = 0.5 * (1 - z0) * (1 - 1e-9);
        fKx = 0.5 / (0.5625 * rho2);
        fKz = zCap / (qCap * qCap);
        fAllowance = 1e-12 * (1 + 1 / qCap) + image0Error * (1 + 1e-12);
        fInverseRho2 = 1 / rho2;
        fInverseQ0 = 1 / ((1 - z0) * (1 + z0));
        fRho = rho;
        fZ0 = z0;
        fValid = true;
    }

    // The second derivatives' bounds also for u within `near` of u0 (coordinate by coordinate,
    // z and the rest), where near is within the general limits; else nothing changes.
    void Nearby(double near) noexcept {
        if (!fValid || !(near >= 0) || !(near * near <= fChord2Limit) || !(near <= fDzLimit)) return;
        const double rhoMin = fRho - near, zMax = fZ0 + near;
        const double q = (1 - zMax) * (1 + zMax);
        fNearLimit = near * (1 - 1e-9);
        fNearKx = 0.5 / (rhoMin * rhoMin);
        fNearKz = zMax / (q * q);
    }

    bool Valid() const noexcept { return fValid; }
    // At least the largest stretch of the class's image at u0 (1 / rho0 + 1 / q0, the partials'
    // lengths); q0 = 1 - z0^2.
    double Stretch() const noexcept { return std::sqrt(fInverseRho2) + fInverseQ0; }
    // The derivative at u0 applied to v: the prediction's linear part.
    Vector2 Derivative(const Vector3& v) const noexcept { return {(fU0.x * v.y - fU0.y * v.x) * fInverseRho2, v.z * fInverseQ0}; }
    // What the bound allows for rounding.
    double Allowance() const noexcept { return fAllowance; }

    // The prediction for u, a turned unit vector; nullopt where u lies too far from u0.
    std::optional<MercatorPrediction> operator()(const Vector3& u) const noexcept {
        if (!fValid) return std::nullopt;
        const double dx = u.x - fU0.x, dy = u.y - fU0.y, dz = u.z - fU0.z;
        const double chord2 = dx * dx + dy * dy;
        if (!(chord2 <= fChord2Limit) || !(std::fabs(dz) <= fDzLimit)) return std::nullopt;
        const Vector2 image(fImage0.x + (fU0.x * dy - fU0.y * dx) * fInverseRho2, fImage0.y + dz * fInverseQ0);
        const bool near = chord2 <= fNearLimit * fNearLimit && std::fabs(dz) <= fNearLimit;
        return MercatorPrediction{image, (chord2 * (near ? fNearKx : fKx) + dz * dz * (near ? fNearKz : fKz)) * (1 + 1e-6) + fAllowance};
    }

private:
    friend class MercatorStepPredictor;
    Vector3 fU0;
    Vector2 fImage0;
    bool fValid = false;
    double fChord2Limit = 0, fDzLimit = 0, fKx = 0, fKz = 0, fAllowance = 0, fInverseRho2 = 0, fInverseQ0 = 0;
    double fRho = 0, fZ0 = 0;
    double fNearLimit = -1, fNearKx = 0, fNearKz = 0;  // none until Nearby
};

// The class's image of a spherical plate carrée's source position predicted to first order in
// the position itself, from the start's turned vector u0 (see above): a few multiplications,
// no angle, sine or turn.
class MercatorStepPredictor {
public:
    MercatorStepPredictor() noexcept = default;
    // From the start's predictor, the turn of U's partials at the start's angles (alongLongitude
    // U_lambda, alongLatitude U_phi, as the start's computed sines and cosines give them), the
    // source's radians per pixel along x (of the longitude) and y (of the latitude), and a bound
    // on any computed angle's distance from its affine value; `centreError` and `partialError`
    // bound how far p's u0 and the partials lie from the start's turned vector and its partials
    // (delta and eta above; 0 where they are those, as computed).
    MercatorStepPredictor(const MercatorPredictor& p, const Vector3& alongLongitude, const Vector3& alongLatitude, double columnStep,
                          double rowStep, double angleError, double centreError = 0, double partialError = 0) noexcept {
        if (!p.Valid() || !std::isfinite(columnStep) || !std::isfinite(rowStep) || !(angleError >= 0) || !(centreError >= 0) ||
            !(partialError >= 0) || !std::isfinite(centreError + partialError))
            return;
        fP = &p;
        const Vector2 perColumn = p.Derivative(alongLongitude), perRow = p.Derivative(alongLatitude);
        fPerColumn = Vector2(perColumn.x * columnStep, perColumn.y * columnStep);
        fPerRow = Vector2(perRow.x * rowStep, perRow.y * rowStep);
        fColumnStep = std::fabs(columnStep);
        fRowStep = std::fabs(rowStep);
        fAngleSlack = 4 * angleError;
        fCentreError = centreError;
        fPartialError = partialError;
        fKx = p.fKx * (1 + 1e-6);
        fKz = p.fKz * (1 + 1e-6);
        fNearKx = p.fNearKx * (1 + 1e-6);
        fNearKz = p.fNearKz * (1 + 1e-6);
        fRho0 = p.fRho;
        fDerivativeNorm = (std::sqrt(p.fInverseRho2) + p.fInverseQ0) * (1 + 1e-9);
        fValid = std::isfinite(fPerColumn.x) && std::isfinite(fPerColumn.y) && std::isfinite(fPerRow.x) && std::isfinite(fPerRow.y);
    }

    bool Valid() const noexcept { return fValid; }

    // The prediction for the position (dx, dy) source pixels from the start's; nullopt where it
    // may lie too far from it.
    std::optional<MercatorPrediction> operator()(double dx, double dy) const noexcept {
        const double bound = Bound(dx, dy);
        if (!(bound >= 0)) return std::nullopt;
        return MercatorPrediction{Vector2(fP->fImage0.x + dx * fPerColumn.x + dy * fPerRow.x, fP->fImage0.y + dx * fPerColumn.y + dy * fPerRow.y), bound};
    }

    // The parts of the prediction for a caller that carries them on linearly itself: the
    // operator's bound (NaN where it gives none), the start's image and the image's steps per
    // source pixel along x and y. The prediction's own rounding is within 1e-12 of the linear
    // part's size (which the bound includes) and a few ulps of the start's image.
    double Bound(double dx, double dy) const noexcept { return BoundFor(Length(dx, dy)); }
    // Bound in two steps: the position's angle steps' L1 length as computed, and the bound for
    // it, which does not decrease with it (a caller may bound a range of positions at once).
    double Length(double dx, double dy) const noexcept { return std::fabs(dx) * fColumnStep + std::fabs(dy) * fRowStep; }
    double BoundFor(double length) const noexcept {
        if (!fValid) return std::numeric_limits<double>::quiet_NaN();
        // The computed angles' L1 distance and the computed vectors' distance, at most.
        const double l = length * (1 + 1e-12) + fAngleSlack;
        const double chord = l * (1 + 1e-12) + 2e-14 + fCentreError * (1 + 1e-12);
        // A unit vector's z moves by at most rho0 times the chord, and half its square, from
        // unit u0: the tangent plane's directions rise by rho0 at most, and the sphere leaves
        // it by |d|^2 / 2 along u0. A u0 moved off the start's vector by delta (centreError)
        // adds delta to rho0 and to z; 1e-13 covers the vectors' own roundings. Near the
        // turned poles, where the ordinate's curvature grows as 1 / q0^2, this keeps the
        // remainder's z part to the size of the ordinate's real bend (rho0^2 = q0).
        const double dz = ((fRho0 + fCentreError) * chord + 0.5 * chord * chord + fCentreError + 1e-13) * (1 + 1e-9);
        if (!(chord * chord <= fP->fChord2Limit) || !(std::min(chord, dz) <= fP->fDzLimit)) return std::numeric_limits<double>::quiet_NaN();
        const double linear = (0.5 * l * l + fAngleSlack + fCentreError + fPartialError * l) * (1 + 1e-9) + 2e-14 + 1e-12 * l;
        const bool near = chord <= fP->fNearLimit;
        const double dzBound = std::min(chord, dz);
        return chord * chord * (near ? fNearKx : fKx) + dzBound * dzBound * (near ? fNearKz : fKz) + fP->fAllowance + fDerivativeNorm * linear;
    }
    Vector2 Image0() const noexcept { return fP->fImage0; }
    Vector2 PerColumn() const noexcept { return fPerColumn; }
    Vector2 PerRow() const noexcept { return fPerRow; }

private:
    const MercatorPredictor* fP = nullptr;
    bool fValid = false;
    Vector2 fPerColumn, fPerRow;
    double fColumnStep = 0, fRowStep = 0, fAngleSlack = 0, fKx = 0, fKz = 0, fNearKx = 0, fNearKz = 0, fRho0 = 0, fDerivativeNorm = 0;
    double fCentreError = 0, fPartialError = 0;
};

}  // namespace Reprojection
