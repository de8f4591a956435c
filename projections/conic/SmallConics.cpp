/*
 * Maps the sphere onto two separate cones, each with its apex at the plane's origin. Because of
 * that, both inverses read the radius and the angle straight from x and y, with the angle measured
 * from the negative y axis. Tissot's constants are computed in its constructor, while Braun's are
 * fixed and its methods static.
 */
#include "projections/conic/SmallConics.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projection/object/Outline.h"

#include <cmath>

namespace ConicFamily {

namespace {

// An arc sine argument this close beyond 1 is 1 rounded up, not a point beyond the pole.
double PinnedUnit(double v) noexcept {
    if (std::fabs(v) > 1 && std::fabs(v) <= 1 + 8 * 0x1p-53) return std::copysign(1.0, v);
    return v;
}

}  // namespace

TissotConic::TissotConic(const kit::Inputs& in) {
    const double south = in.parameters.Latitude(kSouthernLimit) * kRadiansPerDegree;
    const double north = in.parameters.Latitude(kNorthernLimit) * kRadiansPerDegree;
    const double c = lum::Cos((south - north) * 0.5);
    n = lum::Sin((north + south) * 0.5);
    invN = 1 / n;
    // Limits both at 30 degrees give c = 1, n = 0.5 and C = (2 + 0.5) / 2 = 1.25.
    C = (invN * c + n / c) * 0.5;
}

Vector2 TissotConic::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    // C is at least 1 in magnitude and has the sign of n, so the product falls below 0 only by
    // rounding, at a pole that is itself a limit.
    const double rho = lum::Sqrt(std::fmax(0.0, (C - lum::Sin(p.latitude)) * (invN + invN)));
    return OnCone(rho, p.longitude * n, 0);
}

Spherical TissotConic::Inverse(const Vector2& p) const noexcept {
    // rho is positive on either cone; theta = n lambda.
    const double rho2 = p.x * p.x + p.y * p.y;
    const double theta = lum::Atan2(p.x, -p.y).ToScalar();
    return ConePoint(lum::Asin(PinnedUnit(C - rho2 * n * 0.5)).ToScalar(), CylinderLongitude(theta, invN));
}

Vector2 BraunConic::Forward(const Spherical& p) noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    return OnCone((kA - lum::Tan((p.latitude + kPhiShift) * 0.5)) * 1.5, p.longitude * 0.5, 0);
}

Spherical BraunConic::Inverse(const Vector2& p) noexcept {
    const double rho = std::hypot(p.x, p.y);
    const double phi = 2 * lum::Atan(kA - rho / 1.5).ToScalar() - kPhiShift;
    // The slack of 2^-50 admits a south pole rounded outward, which fmax then pins to the pole.
    // NaN fails the test.
    if (!(phi >= -kHalfPi - 8 * 0x1p-53 && phi <= kHalfPi)) return kit::kNoPoint;
    return {std::fmax(phi, -kHalfPi), 2 * lum::Atan2(p.x, -p.y).ToScalar(), 0};
}

IProjection::Boundary BraunConic::Outline(const ForwardTransformation& projection) {
    using namespace BoundingPlaneCurves;
    constexpr double kE4 = kPi - 4 * 0x1p-53;
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, kHalfPi), MakeMeridian(projection, kE4, kHalfPi, -kHalfPi),
                           MakeParallel(projection, -kHalfPi, kE4, -kPi, 0)});
}

}  // namespace ConicFamily
