#include "projections/azimuthal/Gnomonic.h"

#include "earth/Datum.h"

namespace AzimuthalFamily {

// ---- the polar aspect of the ellipsoid ----

GnomonicEllipsoidPolar::GnomonicEllipsoidPolar(const kit::Inputs& in) {
    const double e = in.datum.GetModuli().GetK();
    oneMinusE2 = 1 - e * e;
    const double a = in.datum.GetSemiMajorAxis().ToMeters(), b = in.datum.GetSemiMinorAxis().ToMeters();
    bOverA = b / a;
    aOverB = a / b;
}

Vector2 GnomonicEllipsoidPolar::Forward(const Spherical& p) const noexcept {
    if (!InDomain(p)) return kit::kNoImage;
    // The ray through the point meets the plane z = b at (b/a) cot psi from the axis; cot psi as
    // cos phi / (sin phi (1 - e^2)) stays exact up to the pole itself.
    double s, c;
    lum::SinCos(p.latitude, s, c);
    return AtDistance(c / (s * oneMinusE2) * bOverA, p.longitude);
}

// Plane points so far out that their latitude lies below the domain's least are off the map,
// as the forward leaves those latitudes out.
Spherical GnomonicEllipsoidPolar::Inverse(const Vector2& p) const noexcept {
    const Vector2 q(aOverB * p.x, aOverB * p.y);
    const double phi = lum::Atan2(1, DistanceOf(q) * oneMinusE2).ToScalar();
    if (!(phi > kLeastLatitude)) return kit::kNoPoint;
    return {phi, DirectionOf(q), 0};
}

// ---- the oblique aspect ----

GnomonicEllipsoidOblique::GnomonicEllipsoidOblique(const kit::Inputs& in) {
    const double e = in.datum.GetModuli().GetK();
    e2 = e * e;
    oneMinusE2 = 1 - e2;
    const double psi0 = lum::Atan(oneMinusE2 * lum::Tan(in.center2.GetLatitude())).ToScalar();
    double sPsi, cPsi, sLambda, cLambda;
    lum::SinCos(psi0, sPsi, cPsi);
    lum::SinCos(in.center2.GetLongitude(), sLambda, cLambda);
    const double k = 1 / (1 - (e * cPsi) * (e * cPsi));
    const double r = lum::Sqrt(k * oneMinusE2);
    u = {r * cPsi * cLambda, r * cPsi * sLambda, sPsi};
    // The surface's derivatives along psi and along lambda, made unit vectors. The eastward one,
    // (-r cos psi0 sin lambda0, r cos psi0 cos lambda0, 0), is (-sin lambda0, cos lambda0, 0) once
    // divided by its length, and stays so in the limit at a pole, where the derivative itself
    // vanishes: a centre at a pole keeps a plane, x along the centre's meridian turned east.
    const Vector3 n{-(r * sPsi * cLambda * k), -(r * sPsi * sLambda * k), cPsi};
    north = n * (1 / n.Length());
    east = {-sLambda, cLambda, 0};
    normal = Cross(north, east);
    uNormal = Dot(u, normal);
}

Vector3 GnomonicEllipsoidOblique::Surface(double phi, double lambda) const noexcept {
    const double psi = lum::Atan(lum::Tan(phi) * oneMinusE2).ToScalar();
    double sPsi, cPsi, sLambda, cLambda;
    lum::SinCos(psi, sPsi, cPsi);
    lum::SinCos(lambda, sLambda, cLambda);
    const double ec = cPsi * cPsi * e2;
    const double rho = lum::Sqrt(oneMinusE2 / (1 - ec));
    return {rho * cPsi * cLambda, rho * cPsi * sLambda, sPsi};
}

Vector2 GnomonicEllipsoidOblique::Forward(const Spherical& p) const noexcept {
    if (!InSphere(p)) return kit::kNoImage;
    const Vector3 q = Surface(p.latitude, p.longitude);
    // The ray t q meets the plane through u at t = (u . normal)/(q . normal); behind the plane
    // (t < 0) or parallel to it (t infinite) the point has no image.
    const double t = uNormal / Dot(q, normal);
    if (!(t >= 0 && t < std::numeric_limits<double>::infinity())) return kit::kNoImage;
    const Vector3 d = q * t - u;
    return {Dot(d, east), Dot(d, north)};
}

Spherical GnomonicEllipsoidOblique::Inverse(const Vector2& p) const noexcept {
    if (p.x != p.x || p.y != p.y) return kit::kNoPoint;
    const Vector3 s = u + east * p.x + north * p.y;
    const double h2 = s.x * s.x + s.y * s.y, z2 = s.z * s.z;
    const double lambda = lum::Atan2(s.y, s.x).ToScalar();
    // The surface point on the ray through s: with A = H^2, B = Z^2 and c = 1 - e^2, tan^2 psi is
    // the positive root of A T^2 + c (A - B) T - c B = 0 (T = tan^2 psi), taken in the form
    // without cancellation on either side of A = B; then tan phi = tan psi / c.
    const double root = lum::Sqrt((h2 - z2) * (h2 - z2) + 4 * h2 * z2 / oneMinusE2);
    double phi;
    if (z2 < h2)
        phi = lum::Atan2(lum::Sqrt(2 * z2), oneMinusE2 * lum::Sqrt(root + h2 - z2)).ToScalar();
    else
        phi = lum::Atan2(lum::Sqrt(z2 - h2 + root), lum::Sqrt(2 * oneMinusE2 * h2)).ToScalar();
    return {std::copysign(phi, s.z), lambda, 0};
}

}  // namespace AzimuthalFamily
