/*
 * Builds the matrices that turn the sphere between two projection centres, forward and inverse,
 * and reads a centre back from a matrix. Set stores the matrix M and also sorts the turn into
 * identity, polar-axis only or general, with a longitude offset for the polar case. The two-centre
 * constructors go through Set where angle differences are enough and otherwise multiply two
 * matrices. The inverse class mirrors the forward one with transposed matrices and a negated
 * offset, so a sign or order changed in one must change in the other.
 */
#include "boundaries/transforms/CoordinateRotation.h"

#include "runtime/angles/Angle.h"
#include "numerics/geometry/UnitVector.h"
#include "runtime/math/Elementary.h"

#include <cmath>

namespace {

// Rz(A) * Rx(B) * Ry(C) in the row-vector convention, for A = a, B = -b, C = -c.
Matrix33 ForwardMatrix(double a, double b, double c) noexcept {
    double sA, cA, sB, cB, sC, cC;
    lum::SinCos(a, sA, cA);
    lum::SinCos(-b, sB, cB);
    lum::SinCos(-c, sC, cC);
    return Matrix33(cA * cC + sA * sB * sC, sA * cB, sA * sB * cC - cA * sC,
                    cA * sB * sC - sA * cC, cA * cB, cA * sB * cC + sA * sC,
                    cB * sC, -sB, cB * cC);
}

// The transpose of ForwardMatrix(a, b, c), written out for A = -a, B = b, C = c.
Matrix33 InverseMatrix(double a, double b, double c) noexcept {
    double sA, cA, sB, cB, sC, cC;
    lum::SinCos(-a, sA, cA);
    lum::SinCos(b, sB, cB);
    lum::SinCos(c, sC, cC);
    return Matrix33(cA * cC - sA * sB * sC, cA * sB * sC + sA * cC, -cB * sC,
                    -sA * cB, cA * cB, sB,
                    sA * sB * cC + cA * sC, sA * sC - cA * sB * cC, cB * cC);
}

// Whether CoordinateRotation(first, second) is made from three angle differences directly.
bool TakesShortcut(const ProjectionCenter& first, const ProjectionCenter& second) noexcept {
    // With equal latitude and rotation the inner factors of CentresProduct cancel and a turn about
    // the polar axis by the longitude difference remains: longitudes 0.5 and 0.2 give Set(0.3, 0,
    // 0).
    const bool sameLatitudeAndRotation = second.GetLatitude() == first.GetLatitude() && second.GetRotation() == first.GetRotation();
    // A first centre at the origin makes the second factor of CentresProduct the identity, so the
    // forward matrix of the second centre is the whole product.
    const bool firstAtOrigin = first.GetLatitude() == 0 && first.GetLongitude() == 0 && first.GetRotation() == 0;
    return sameLatitudeAndRotation || firstAtOrigin;
}

// Takes the second centre to (0, 0) and removes its rotation, then applies the first centre's
// rotation and takes (0, 0) to the first centre.
Matrix33 CentresProduct(const ProjectionCenter& first, const ProjectionCenter& second) noexcept {
    return ForwardMatrix(-second.GetLongitude(), -second.GetLatitude(), second.GetRotation()) *
           InverseMatrix(-first.GetLongitude(), -first.GetLatitude(), first.GetRotation());
}

Matrix33 Transpose(const Matrix33& m) noexcept {
    return Matrix33(m.m[0][0], m.m[1][0], m.m[2][0], m.m[0][1], m.m[1][1], m.m[2][1], m.m[0][2], m.m[1][2], m.m[2][2]);
}

}  // namespace

// ---- RotationTransform ----

void RotationTransform::TurnAngles(Spherical& point) const noexcept {
    // Only the two angles are written back, so the point keeps its height.
    const Spherical turned = UnitVectorAngles(Turn(point));
    point.latitude = turned.latitude;
    point.longitude = turned.longitude;
}

// The offset is the signed change of longitude, a for the forward turn and -a for the inverse. The
// comparisons with zero are exact, so a tiny b or c still counts as a general turn.
void RotationTransform::SetFlags(double a, double b, double c, double offset) noexcept {
    fIsIdentity = false;
    fIsPolarAxisOnly = false;
    if (b == 0 && c == 0) {
        fIsPolarAxisOnly = true;
        if (a == 0) fIsIdentity = true;
        else fLongitudeOffset = offset;
    }
}

// Recovers the angles given to ForwardMatrix, b as latitude, a as longitude and c as rotation, so
// an inverse matrix has to be transposed first.
ProjectionCenter RotationTransform::CenterOf(const Matrix33& m, double offset) const noexcept {
    if (fIsIdentity) return {0, 0, 0};
    if (fIsPolarAxisOnly) return {0, offset, 0};
    const double m00 = m.m[0][0], m01 = m.m[0][1], m02 = m.m[0][2];
    const double m10 = m.m[1][0], m11 = m.m[1][1], m12 = m.m[1][2];
    const double m20 = m.m[2][0], m21 = m.m[2][1], m22 = m.m[2][2];
    // At b = +-pi/2 the cosine of b vanishes, and with it the four elements that the general
    // formulas pass to atan2.
    const bool atPole = std::fabs(m01) + std::fabs(m11) + std::fabs(m20) + std::fabs(m22) < 4e-14 &&
                        std::fabs(std::fabs(m21) - 1) < 1e-14 &&
                        std::fabs(std::fabs(m00 * m12 - m10 * m02) - 1) < 1e-14;
    // Only a - c (north) or a + c (south) can be recovered here, so it all goes into the
    // longitude: a = 0.5, b = pi/2, c = 0.2 gives longitude 0.3 and rotation 0.
    if (atPole) return {m21 >= 0 ? lum::kHalfPi : -lum::kHalfPi, lum::Atan2(-m10, m00).ToScalar(), 0};
    return {lum::Asin(m21).ToScalar(), lum::Atan2(m01, m11).ToScalar(), -lum::Atan2(m20, m22).ToScalar()};
}

// ---- CoordinateRotation ----

void CoordinateRotation::Set(double a, double b, double c) noexcept {
    SetFlags(a, b, c, a);
    M = ForwardMatrix(a, b, c);
}

CoordinateRotation CoordinateRotation::FromAngles(double a, double b, double c) noexcept {
    CoordinateRotation rotation;
    rotation.Set(a, b, c);
    return rotation;
}

CoordinateRotation::CoordinateRotation(const ProjectionCenter& first, const ProjectionCenter& second) noexcept {
    if (TakesShortcut(first, second)) {
        Set(first.GetLongitude() - second.GetLongitude(), first.GetLatitude() - second.GetLatitude(),
            second.GetRotation() - first.GetRotation());
        return;
    }
    // SetFlags is not called on this path, so the flags must already describe a general turn.
    M = CentresProduct(first, second);
}

// ---- InverseCoordinateRotation ----

void InverseCoordinateRotation::Set(double a, double b, double c) noexcept {
    SetFlags(a, b, c, -a);
    M = InverseMatrix(a, b, c);
}

InverseCoordinateRotation InverseCoordinateRotation::FromAngles(double a, double b, double c) noexcept {
    InverseCoordinateRotation rotation;
    rotation.Set(a, b, c);
    return rotation;
}

InverseCoordinateRotation::InverseCoordinateRotation(const ProjectionCenter& first, const ProjectionCenter& second) {
    if (TakesShortcut(first, second)) {
        Set(first.GetLongitude() - second.GetLongitude(), first.GetLatitude() - second.GetLatitude(),
            second.GetRotation() - first.GetRotation());
        return;
    }
    // Inverts the same product that CoordinateRotation builds from these centres, so the two turns
    // undo each other.
    M = Matrix33::Inverse(CentresProduct(first, second));
}

ProjectionCenter InverseCoordinateRotation::GetCenter() const noexcept {
    // Transposing gives the forward matrix that CenterOf expects, and negating the stored -a gives
    // back a for the polar-axis case.
    return CenterOf(Transpose(M), -fLongitudeOffset);
}
