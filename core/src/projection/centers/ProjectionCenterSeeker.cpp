/*
 * Solves for the spin of a projection at a known point as a root search in one variable.
 * FromSeeker projects short steps around the point, takes the direction of the parallel's image as
 * the starting guess and passes the seeker to FindRoot, which tries rotations through Evaluate.
 * Latitude and longitude pass through unchanged.
 */
#include "projection/centers/ProjectionCenterSeeker.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "numerics/methods/NumericalMethods.h"
#include "projectionbase/ProjectionCenter.h"
#include "runtime/math/Elementary.h"

namespace {
// The length of the probing steps along the meridian and the parallel.
constexpr double kProbe = 1e-4;

double DirectionOf(Vector2 from, Vector2 to) noexcept { return lum::Atan2(to.y - from.y, to.x - from.x).ToScalar(); }
}  // namespace

double ProjectionCenterSeeker::Evaluate(double x) const {
    const double phi = fPoint.latitude, lambda = fPoint.longitude;
    const CoordinateRotation rotation(ProjectionCenter(phi, lambda, 0), ProjectionCenter(phi, lambda, x));
    Spherical probe(phi + kProbe, lambda, 0);
    // Closer than kProbe to the north pole a northward step would cross it, so the probe goes
    // south. Negating y then lets an image at (0, -r) count as (0, r), which still gives zero.
    const bool south = probe.latitude > lum::kHalfPi;
    if (south) probe.latitude = phi - kProbe;
    Vector2 image = fTransformation->Forward(rotation.Apply(probe));
    if (south) image.y = -image.y;
    // The angle is taken from the plane's origin, so it measures a turn about the point only if
    // the point projects there.
    return lum::Atan2(image.y, image.x).ToScalar() - lum::kHalfPi;
}

ProjectionCenter ProjectionCenter::FromSeeker(const ProjectionCenterSeeker& seeker) {
    const ForwardTransformation& projection = seeker.GetTransformation();
    const double phi = seeker.GetPoint().latitude, lambda = seeker.GetPoint().longitude;

    // Along the meridian, kept within the poles.
    Spherical p1(phi - kProbe, lambda, 0), p2(phi + kProbe, lambda, 0);
    // Both ends shift together, keeping p1 south of p2 and 2 * kProbe apart: at latitude pi/2 they
    // become pi/2 - 2e-4 and pi/2.
    if (p2.latitude > lum::kHalfPi) {
        p2.latitude = lum::kHalfPi;
        p1.latitude = lum::kHalfPi - 2 * kProbe;
    }
    if (p1.latitude < -lum::kHalfPi) {
        p1.latitude = -lum::kHalfPi;
        p2.latitude = -lum::kHalfPi + 2 * kProbe;
    }
    const Vector2 q1 = projection.Forward(p1);
    const Vector2 q2 = projection.Forward(p2);
    const double thetaM = DirectionOf(q1, q2);

    // Along the parallel.
    const Spherical p3 = Spherical::FromVector2({phi, lambda - kProbe});
    const Spherical p4 = Spherical::FromVector2({phi, lambda + kProbe});
    const Vector2 q3 = projection.Forward(p3);
    const Vector2 q4 = projection.Forward(p4);
    const double thetaP = DirectionOf(q3, q4);

    // The start: the direction of the parallel's image (as the difference of the two directions
    // from the meridian's), in [-pi, pi).
    double t = (thetaM - lum::kHalfPi) - ((thetaM - thetaP) - lum::kHalfPi);
    while (t < -lum::kPi) t += lum::kTwoPi;
    while (t >= lum::kPi) t -= lum::kTwoPi;

    // With t in [-pi, pi), -t stays inside the search interval. The seeker's x runs opposite to
    // the returned rotation, hence both negations: t = pi/2 starts at -pi/2, and a root there
    // returns pi/2.
    const double r = NumericalMethods::FindRoot(-lum::kPi, -t, lum::kPi, 1e-7, seeker);
    return {phi, lambda, -r};
}
