#pragma once
// Rotations of the sphere that move a projection's centre: CoordinateRotation(first, second)
// carries the second centre onto the first, its rotation about the centre included, and
// InverseCoordinateRotation built from the same arguments undoes it exactly. A full projection
// holds the forward rotation before its class and the inverse one after the class's inverse.
//
// Points are turned as unit vectors v = (cos phi sin lambda, -cos phi cos lambda, sin phi)
// multiplied as row vectors by a 3x3 matrix: (0, 0) is (0, -1, 0), (0, 90 E) is (1, 0, 0), the
// north pole (0, 0, 1). The identity and pure turns about the polar axis skip the trigonometry.

#include "boundaries/transforms/SphericalTransform.h"
#include "numerics/geometry/UnitVector.h"
#include "numerics/matrix33/Matrix33.h"
#include "projectionbase/ProjectionCenter.h"
#include "runtime/angles/Angle.h"

#include <limits>

// What the two rotation classes share: the matrix, the shortcut flags and Apply.
class RotationTransform : public SphericalTransform {
public:
    // Identity: the point unchanged, bit for bit. A pure polar-axis turn: the longitude moved by
    // the offset and wrapped into [-pi, pi]. Otherwise the point turned by the matrix (latitude
    // and longitude from atan2, so no digits are lost next to a pole). Height and wrap count are
    // copied.
    Spherical Apply(const Spherical& point) const noexcept final {
        Spherical result = point;
        ApplyInPlace(result);
        return result;
    }
    // Apply to `point` itself. Inline, so that a caller holding the rotation as itself (a full
    // projection does) pays no call for the two common cases, and turns a point it has just
    // written without copying it again.
    void ApplyInPlace(Spherical& point) const noexcept {
        if (fIsIdentity) return;
        if (fIsPolarAxisOnly)
            point.longitude = Angle::NormalizedRadians(fLongitudeOffset + point.longitude);
        else
            TurnAngles(point);
    }
    bool IsIdentity() const noexcept final { return fIsIdentity; }
    // Whether Apply turns points by the matrix (neither the identity nor a polar-axis turn).
    bool TurnsByMatrix() const noexcept { return !fIsPolarAxisOnly; }
    // The point's unit vector (numerics/geometry/UnitVector.h) turned by the matrix, whatever the
    // shortcut flags; Apply answers UnitVectorAngles of it when it turns by the matrix. For
    // projections that read the turned vector's components instead of its angles.
    Vector3 Turn(const Spherical& point) const noexcept { return UnitVectorOf(point) * M; }
    // A unit vector turned by the matrix.
    Vector3 Turn(const Vector3& unit) const noexcept { return unit * M; }
    // Where Apply turns by the matrix: the latitude and longitude it gives a point whose angles
    // have the sines and cosines given (as lum::SinCos gives them), by the same arithmetic; for a
    // caller that turns a grid of points with one latitude per row and one longitude per column.
    Spherical TurnSinCos(double sinPhi, double cosPhi, double sinLambda, double cosLambda) const noexcept {
        return UnitVectorAngles(UnitVectorOfSinCos(sinPhi, cosPhi, sinLambda, cosLambda) * M);
    }

    const Matrix33& GetMatrix() const noexcept { return M; }

protected:
    RotationTransform() noexcept = default;
    // The centre that FromAngles would be given for the rotation whose matrix is `forward`, with
    // `offset` the longitude turn of a pure polar-axis rotation.
    ProjectionCenter CenterOf(const Matrix33& forward, double offset) const noexcept;
    // The flags for the angles (a, b, c): b = c = 0 is a polar-axis turn, a = 0 besides is the
    // identity. The offset is set only for a polar-axis turn.
    void SetFlags(double a, double b, double c, double offset) noexcept;
    // The latitude and longitude of `point` replaced by those of its turned unit vector.
    void TurnAngles(Spherical& point) const noexcept;

    Matrix33 M;
    double fLongitudeOffset = std::numeric_limits<double>::quiet_NaN();
    bool fIsIdentity = false;
    bool fIsPolarAxisOnly = false;
};

class CoordinateRotation final : public RotationTransform {
public:
    // The rotation of three turns applied in order: a about the polar axis (added to every
    // longitude); b about the axis through (0, 90 E), moving the meridian of longitude 0 north by
    // b; c about the axis through (0, 0), a positive c moving the north pole toward 90 W.
    // FromAngles(-lon, -lat, rot) carries (lat, lon) to (0, 0) and then turns by rot.
    static CoordinateRotation FromAngles(double a, double b, double c) noexcept;

    // The rotation carrying the second centre onto the first, rotations included. Centres with
    // equal latitudes and rotations give a pure turn by first.longitude - second.longitude; a
    // first centre of (0, 0, 0) gives FromAngles(-second.longitude, -second.latitude,
    // second.rotation).
    CoordinateRotation(const ProjectionCenter& first, const ProjectionCenter& second) noexcept;

    // A centre equivalent to the rotation: (b, a, c) up to whole turns for FromAngles(a, b, c)
    // with |b| < pi/2; at a pole (pi/2 sign b, a - c or a + c, 0); (0, 0, 0) for the identity.
    ProjectionCenter GetCenter() const noexcept { return CenterOf(M, fLongitudeOffset); }

private:
    CoordinateRotation() noexcept = default;
    void Set(double a, double b, double c) noexcept;
};

class InverseCoordinateRotation final : public RotationTransform {
public:
    // The inverse of CoordinateRotation::FromAngles(a, b, c).
    static InverseCoordinateRotation FromAngles(double a, double b, double c) noexcept;
    // The inverse of CoordinateRotation(first, second): carries the first centre onto the second.
    // The general case inverts the rotation matrix with Matrix33::Inverse, which throws only for
    // an exactly singular matrix (never a rotation; NaN centres give NaN without throwing).
    InverseCoordinateRotation(const ProjectionCenter& first, const ProjectionCenter& second);

    // The same centre as the forward rotation built from the same arguments.
    ProjectionCenter GetCenter() const noexcept;

private:
    InverseCoordinateRotation() noexcept = default;
    void Set(double a, double b, double c) noexcept;
};
