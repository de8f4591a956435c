/*
 * Shifts a position between two ellipsoids in one closed-form step. Both public functions read the
 * two translation records and differ in nothing but the sign of the difference they pass to a
 * common routine, which takes the ellipsoid values from the datums themselves.
 */
#include "earth/Molodensky.h"

#include "earth/Datum.h"
#include "runtime/math/Elementary.h"

#include <cmath>

namespace {

struct Translation {
    double x, y, z;
};

// The ellipsoid differences da and df are target minus source whatever the sign of d, so the two
// public variants are not inverses of each other. With equal ellipsoids and d zero, latitude,
// longitude and h come back unchanged.
Spherical Shift(const Spherical& point, double h, const Datum& source, const Datum& target, const Translation& d,
                double& newHeight) {
    double s, c, sl, cl;
    lum::SinCos(point.latitude, s, c);
    lum::SinCos(point.longitude, sl, cl);

    const double a = source.GetSemiMajorAxis().ToMeters();
    const double f = source.GetFlattening();
    const double e2 = source.GetEccentricitySquared();
    const double aOverB = 1 / (1 - f);
    const double bOverA = 1 - f;
    const double da = target.GetSemiMajorAxis().ToMeters() - a;
    const double df = target.GetFlattening() - f;

    const double w2 = 1 - e2 * s * s;
    const double n = a / std::sqrt(w2);           // prime vertical radius of curvature
    const double m = a * (1 - e2) / std::sqrt(w2 * w2 * w2);  // meridian radius of curvature

    const double dPhi = (-d.x * s * cl - d.y * s * sl + d.z * c + da * n * e2 * s * c / a +
                         df * (m * aOverB + n * bOverA) * s * c) /
                        (m + h);
    const double dLambda = (-d.x * sl + d.y * cl) / ((n + h) * c);
    // On the equator at longitude 0 this reduces to d.x - da: a target axis 10 m longer with no
    // translation lowers the height by 10 m.
    const double dH = d.x * c * cl + d.y * c * sl + d.z * s - da * a / n + df * bOverA * n * s * s;
    newHeight = h + dH;
    return {point.latitude + dPhi, point.longitude + dLambda, 0};
}

}  // namespace

namespace Molodensky {

Spherical ShiftBySourceMinusTarget(const Spherical& point, double h, const Datum& source, const Datum& target,
                                   double& newHeight) {
    const GeodeticTransform& s = source.GetTransformRecord();
    const GeodeticTransform& t = target.GetTransformRecord();
    // With dX 100 in the source and 30 in the target, d.x is 70 here and -70 in the other variant.
    return Shift(point, h, source, target, {s.GetDX() - t.GetDX(), s.GetDY() - t.GetDY(), s.GetDZ() - t.GetDZ()},
                 newHeight);
}

Spherical ShiftByTargetMinusSource(const Spherical& point, double h, const Datum& source, const Datum& target,
                                   double& newHeight) {
    const GeodeticTransform& s = source.GetTransformRecord();
    const GeodeticTransform& t = target.GetTransformRecord();
    return Shift(point, h, source, target, {t.GetDX() - s.GetDX(), t.GetDY() - s.GetDY(), t.GetDZ() - s.GetDZ()},
                 newHeight);
}

}  // namespace Molodensky
