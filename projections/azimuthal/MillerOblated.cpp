#include "projections/azimuthal/MillerOblated.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projection/object/Outline.h"
#include "runtime/angles/Angle.h"

#include <complex>

namespace AzimuthalFamily {

namespace {

const ProjectionCenter kOrigin(0, 0, 0);
const ProjectionCenter kCentre(OblatedStereographic::kCentreLatitude, OblatedStereographic::kCentreLongitude, 0);

// tan^2 of half the angle r (degrees).
double HalfTangentSquared(double degrees) noexcept {
    const double c = lum::Cos(degrees * kRadiansPerDegree);
    return (1 - c) / (c + 1);
}

}  // namespace

OblatedStereographic::OblatedStereographic(const kit::Inputs& in) : rotation(kOrigin, kCentre), back(kOrigin, kCentre) {
    const double a = HalfTangentSquared(in.parameters.FilteredDegrees(kEastWest));
    const double b = HalfTangentSquared(in.parameters.FilteredDegrees(kNorthSouth));
    const double q = (b - a) / (a * a + a + b + b * b);
    scale = 1 / lum::Sqrt((q * a + 1) * (a + 1));
    q12 = q / 12;
}

bool OblatedStereographic::InDomain(const Spherical& p) noexcept { return InDomain(p, 0); }

bool OblatedStereographic::InDomain(const Spherical& p, double slack) noexcept {
    if (!InSphere(p)) return false;
    double lambda = p.longitude;
    Angle::NormalizeRadians(lambda);
    if (!(lambda >= -2.356194490192345 - slack && lambda <= 3.1066860685499065 + slack)) return false;  // 135 W to 178 E
    if (p.latitude >= 0.2617993877991494 - slack) return true;                                          // north of 15 N
    return lambda >= -1.8325957145940461 - slack && lambda <= 2.6179938779914944 + slack;               // 105 W to 150 E
}

Vector2 OblatedStereographic::Forward(const Spherical& p) const noexcept {
    if (!InDomain(p)) return kit::kNoImage;
    const Spherical turned = rotation.Apply(p);
    double sPhi, cPhi, sLambda, cLambda;
    lum::SinCos(turned.latitude, sPhi, cPhi);
    lum::SinCos(turned.longitude, sLambda, cLambda);
    const double k = 2 / (cPhi * cLambda + 1);
    const double X = k * cPhi * sLambda, Y = k * sPhi;
    return {(1 - (3 * Y * Y - X * X) * q12) * (scale * X), ((3 * X * X - Y * Y) * q12 + 1) * (scale * Y)};
}

namespace {

using Complex = std::complex<double>;

// A root of z + c z^3 = target by Newton's method on the complex plane from z; a step that does
// not lower the residual is halved (the cubic's critical points lie far out, at z^2 = -1/(3c)).
Complex CubicRoot(double c, Complex target, Complex z) noexcept {
    Complex residual = z + c * z * z * z - target;
    for (int i = 0; i < 60 && std::abs(residual) > 0; ++i) {
        Complex step = residual / (1.0 + 3 * c * z * z);
        Complex next = z - step;
        Complex nextResidual = next + c * next * next * next - target;
        for (int halvings = 0; halvings < 30 && std::abs(nextResidual) >= std::abs(residual); ++halvings) {
            step *= 0.5;
            next = z - step;
            nextResidual = next + c * next * next * next - target;
        }
        if (!(std::abs(nextResidual) < std::abs(residual))) break;
        z = next;
        residual = nextResidual;
        if (std::abs(step) <= 1e-17 * std::abs(z)) break;
    }
    return z;
}

}  // namespace

Spherical OblatedStereographic::Point(const Complex& z) const noexcept {
    // The equatorial stereographic undone through the unit vector, then the turn.
    const double X = z.real(), Y = z.imag(), r2 = X * X + Y * Y;
    const double u = 4 - r2;
    const Spherical turned(lum::Atan2(4 * Y, std::hypot(u, 4 * X)).ToScalar(), lum::Atan2(4 * X, u).ToScalar(), 0);
    return back.Apply(turned);
}

Spherical OblatedStereographic::Inverse(const Vector2& p) const noexcept {
    if (!(std::isfinite(p.x) && std::isfinite(p.y))) return kit::kNoPoint;
    const Complex target(p.x / scale, p.y / scale);
    const Complex first = CubicRoot(q12, target, target);
    const Spherical point = Point(first);
    if (InDomain(point) || q12 == 0) return point;
    // Far out (beyond 150 degrees from the centre, towards the date line) the cubic folds: the
    // root nearest w/f may be the image of a point past the domain's edge, and the point of the
    // domain is one of the other two roots, z^2 + z1 z + z1^2 + 1/c = 0, polished on the cubic.
    const Complex b = first, disc = std::sqrt(b * b - 4.0 * (b * b + 1.0 / q12));
    const Spherical candidates[] = {point, Point(CubicRoot(q12, target, (-b + disc) * 0.5)),
                                    Point(CubicRoot(q12, target, (-b - disc) * 0.5))};
    for (const Spherical& candidate : candidates)
        if (InDomain(candidate)) return candidate;
    // The image of a point on the domain's edge comes back within rounding of it.
    for (const Spherical& candidate : candidates)
        if (InDomain(candidate, 1e-12)) return candidate;
    return kit::kNoPoint;
}

IProjection::Boundary OblatedStereographic::Outline(const ForwardTransformation& projection) {
    // Just inside the limits of the domain, westward from the south of the 105 W meridian.
    constexpr double e = 0x1p-44;
    const auto r = [](double degrees) { return degrees * kRadiansPerDegree; };
    using BoundingPlaneCurves::MakeMeridian;
    using BoundingPlaneCurves::MakeParallel;
    return kit::OutlineOf({MakeMeridian(projection, r(-105 + e), r(-90 + e), r(15 + e)),
                           MakeParallel(projection, r(15 + e), r(-105 + e), r(-135 + e), 0),
                           MakeMeridian(projection, r(-135 + e), r(15 + e), r(90 - e)),
                           MakeParallel(projection, r(90 - e), r(-135 + e), r(178 - e), 1),
                           MakeMeridian(projection, r(178 - e), r(90 - e), r(15 + e)),
                           MakeParallel(projection, r(15 + e), r(178 - e), r(150 - e), 0),
                           MakeMeridian(projection, r(150 - e), r(15 + e), r(-90 + e))});
}

}  // namespace AzimuthalFamily
