#include "projections/azimuthal/RegularStar.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projection/object/Outline.h"
#include "runtime/angles/Angle.h"
#include "runtime/angles/Rounding.h"

#include <vector>

namespace AzimuthalFamily {

RegularStar::RegularStar(const kit::Inputs& in)
    : n(in.parameters.FilteredWhole(kSpikes)),
      w((360.0 / n) * kRadiansPerDegree),
      wInverse(1 / w),
      sideSlope(lum::Sin(w * 0.5) / (2 - lum::Cos(w * 0.5))) {}

Vector2 RegularStar::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude;
    if (!(phi >= -kHalfPi && phi <= kHalfPi && p.longitude >= -kPi && p.longitude <= kPi && p.height == p.height)) return kit::kNoImage;
    if (phi >= 0) return AtDistance(kHalfPi - phi, p.longitude);
    double lambda = p.longitude;
    Angle::NormalizeRadians(lambda);
    const double r = kHalfPi - phi;
    // The spike centred on the meridian k w nearest the point's; its tip T and the point's
    // equator point E, and the point at distance r on the segment from E to T.
    const double k = static_cast<double>(Math::RoundHalfEven(lambda * wInverse));
    const Vector2 t = AtDistance(kPi, k * w), e = AtDistance(kHalfPi, lambda);
    // Along the unit direction d from E to T, |E + s d| = r at s^2 + 2 (E.d) s + (pi/2)^2 - r^2 = 0,
    // whose root s >= 0 is taken without cancelling: (pi/2)^2 - r^2 = phi (pi/2 + r) <= 0. (Solved
    // for one plane coordinate, as the construction is usually written, the root cancels next to
    // the notches, where the spike's side runs almost along the equator circle.)
    const double dx = t.x - e.x, dy = t.y - e.y, length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    const double b = e.x * ux + e.y * uy;
    const double c = phi * (kHalfPi + r);
    const double root = lum::Sqrt(b * b - c);
    const double along = b + root > 0 ? -c / (b + root) : 0.0;
    // Never past the tip, which the antipode reaches.
    const double step = std::fmin(along, length);
    return {e.x + step * ux, e.y + step * uy};
}

Spherical RegularStar::Inverse(const Vector2& p) const noexcept {
    const double rho = DistanceOf(p);
    if (!(rho <= kPi)) return kit::kNoPoint;
    const double direction = DirectionOf(p);
    if (rho <= kHalfPi) return {kHalfPi - rho, direction, 0};
    // The spike the point lies in: every point of a spike lies within half a spike of its middle.
    const double k = static_cast<double>(Math::RoundHalfEven(direction * wInverse));
    const Vector2 t = AtDistance(kPi, k * w);
    // Along the spike's axis (the unit vector t / pi) and across it; the sides' own images land
    // within a few units of roundoff of them (1e-14 of the plane, whose radius is pi).
    const double along = (p.x * t.x + p.y * t.y) * (1 / kPi), across = (p.x * t.y - p.y * t.x) * (1 / kPi);
    if (!(std::fabs(across) <= sideSlope * (kPi - along) + 1e-14)) return kit::kNoPoint;
    const Vector2 d{p.x - t.x, p.y - t.y};
    // |T + s D| = pi/2 at its smaller root s >= 1 (the equator point E), taken without cancelling;
    // at the tip itself every longitude of the spike is the antipode.
    const double a = d.x * d.x + d.y * d.y, b = t.x * d.x + t.y * d.y, c = 3 * kHalfPi * kHalfPi;
    if (a == 0) return {-kHalfPi, k * w, 0};
    // Rounding can make the discriminant a little negative where the line touches the circle.
    const double discriminant = b * b - a * c;
    if (discriminant != discriminant) return kit::kNoPoint;
    const double root = lum::Sqrt(discriminant < 0 ? 0 : discriminant);
    const double s = c / (root - b);
    double lambda = DirectionOf({t.x + s * d.x, t.y + s * d.y});
    // The spike on the meridian pi reaches round to -pi.
    if (lambda > kPi) lambda -= kTwoPi;
    return {kHalfPi - rho, lambda, 0};
}

IProjection::Boundary RegularStar::Outline(const ForwardTransformation& projection) const {
    // Westward round the star: each spike's two sides, from notch to tip and back, then the
    // narrow crossing of the next notch (2 epsilon wide), the sides just inside their notches.
    constexpr double epsilon = 0x1p-49;
    const double c = 360.0 / n;
    double d = -c * 0.5;
    std::vector<std::shared_ptr<IParametricCurve>> curves;
    const auto wrapped = [](double degrees, double offset) { return Angle::NormalizedRadians(degrees * kRadiansPerDegree + offset); };
    for (std::uint32_t i = 0; i < n; ++i) {
        curves.push_back(BoundingPlaneCurves::MakeMeridian(projection, wrapped(d, -epsilon), 0, -kHalfPi));
        d -= c;
        if (d < -180) d += 360;
        curves.push_back(BoundingPlaneCurves::MakeMeridian(projection, wrapped(d, epsilon), -kHalfPi, 0));
        curves.push_back(BoundingPlaneCurves::MakeParallel(projection, 0, wrapped(d, epsilon), wrapped(d, -epsilon), 0));
    }
    return kit::OutlineOf(curves);
}

}  // namespace AzimuthalFamily
