/*
 * Derives from the two standard parallels the constants of a cone or, when their mean is zero, of
 * a cylinder, and maps points both ways with them. The constructor sets isConic, which picks the
 * branch in the other methods; the constants of the shape not in use are left NaN. Forward does
 * not apply the map's limit parallel: InDomain and Outline do, both from the same stored value.
 */
#include "projections/conic/PerspectiveConic.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projection/object/Outline.h"

#include <cmath>

namespace ConicFamily {

PerspectiveConic::PerspectiveConic(const kit::Inputs& in) {
    const Parallels parallels = ReadParallels(in.parameters);
    latM = (parallels.second + parallels.first) * 0.5;
    isConic = latM != 0;
    n = lum::Sin(latM);
    cylScaleX = cylScaleY = lum::kNaN;
    if (isConic) {
        cotM = 1 / lum::Tan(latM);
        cosDelta = lum::Cos((parallels.second - parallels.first) * 0.5);
        rho0 = (cotM - lum::Tan(parallels.origin - latM)) * cosDelta;
        const double mirrored = std::fabs(latM) - kHalfPi;
        // Stored as for a northern cone; a southern one uses it negated. Parallels of 50 and 70
        // degrees give 60 - 90 = -30 degrees, while 20 and 60 give -50, which is held at -40.
        limit = mirrored == mirrored ? std::fmax(mirrored, -kFarthest) : -kFarthest;
    } else {
        cotM = cosDelta = lum::kNaN;
        cylScaleX = lum::Cos(parallels.first);
        const double t = lum::Tan(parallels.first);
        cylScaleY = 1 / (t * t + 1);
        rho0 = lum::Tan(parallels.origin) * cylScaleY;
        limit = -kCylinderLimit;
    }
}

Vector2 PerspectiveConic::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    if (!isConic) return {cylScaleX * lambda, lum::Tan(phi) * cylScaleY - rho0};
    // The tangent repeats every half turn, so past this latitude it would give finite radii that
    // belong to other parallels.
    if ((latM > 0 && phi <= latM - kHalfPi) || (latM < 0 && phi >= latM + kHalfPi)) return kit::kNoImage;
    return OnCone((cotM - lum::Tan(phi - latM)) * cosDelta, lambda * n, rho0);
}

Spherical PerspectiveConic::Inverse(const Vector2& p) const noexcept {
    double phi, lambda;
    if (isConic) {
        lambda = ConeLongitude(p, n, rho0, 1 / n);
        // With latM at 45 degrees cotM is 1, so a radius of 0 gives 45 + 45 = 90 degrees, the
        // apex.
        phi = latM + lum::Atan(cotM - ConeRadius(p, n, rho0) / cosDelta).ToScalar();
    } else {
        lambda = CylinderLongitude(p.x / cylScaleX, 1.0);
        phi = lum::Atan((rho0 + p.y) / cylScaleY).ToScalar();
    }
    // On a cone the arc tangent reaches a quarter turn either side of latM, and so past the nearer
    // pole. The negated test also rejects NaN.
    if (!(phi >= -kHalfPi && phi <= kHalfPi)) return kit::kNoPoint;
    return ConePoint(phi, lambda);
}

bool PerspectiveConic::InDomain(const Spherical& p) const noexcept {
    if (!InWorld(p)) return false;
    if (!isConic) return std::fabs(p.latitude) <= kCylinderLimit;
    return n >= 0 ? p.latitude > limit : p.latitude < -limit;
}

IProjection::Boundary PerspectiveConic::Outline(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    // 2^-51, the outline's inset from the limit and from +pi.
    constexpr double e = 4 * 0x1p-53;
    constexpr double kEast = kPi - e;
    if (!isConic) {
        const double l = kCylinderLimit;
        return kit::OutlineOf({MakeMeridian(projection, -kPi, -l, l), MakeParallel(projection, l, -kPi, kEast, 1),
                               MakeMeridian(projection, kEast, l, -l), MakeParallel(projection, -l, kEast, -kPi, 0)});
    }
    // The radius is 0 at the apex pole, so no parallel is needed there and three edges close the
    // ring.
    if (n > 0)
        return kit::OutlineOf({MakeMeridian(projection, -kPi, limit + e, kHalfPi), MakeMeridian(projection, kEast, kHalfPi, limit + e),
                               MakeParallel(projection, limit + e, kEast, -kPi, 0)});
    return kit::OutlineOf({MakeMeridian(projection, kEast, -limit - e, -kHalfPi), MakeMeridian(projection, -kPi, -kHalfPi, -limit - e),
                           MakeParallel(projection, -limit - e, -kPi, kEast, 1)});
}

}  // namespace ConicFamily
