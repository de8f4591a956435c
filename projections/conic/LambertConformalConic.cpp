/*
 * Turns two standard parallels and an eccentricity into a few constants, then maps points both
 * ways with them. The constructor sets the constants once and the other methods only read them.
 * Forward takes latitude through Psi to a radius, and Inverse goes back through LatitudeOfPsi. The
 * value of n selects the path: zero means the cylinder, where F and rho0 hold other quantities,
 * and otherwise its sign tells which pole is the apex.
 */
#include "projections/conic/LambertConformalConic.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projection/object/Outline.h"
#include "projections/mercator/LatitudePlane.h"
#include "projections/mercator/MercatorFamily.h"

#include <limits>

namespace ConicFamily {

namespace {

// ln m(phi), m = cos phi / sqrt(1 - e^2 sin^2 phi).
double LnM(double phi, double e) noexcept {
    double s, c;
    lum::SinCos(phi, s, c);
    const double es = e * s;
    return lum::Ln(c / lum::Sqrt(1 - es * es));
}

}  // namespace

// south and north stay NaN when n comes out NaN, so InDomain's comparisons then fail for every
// point.
LambertConformalCone::LambertConformalCone(const Parallels& parallels, double eccentricity)
    : e(eccentricity), south(lum::kNaN), north(lum::kNaN) {
    const double phi1 = parallels.first, phi2 = parallels.second;
    // The general formulas would give n = 0 here and then divide by it, so this case needs its own
    // constants.
    if (phi1 == -phi2) {
        // The cylinder: Mercator scaled to true scale on the standard parallels.
        n = 0;
        invN = std::numeric_limits<double>::infinity();
        F = lum::Exp(LnM(phi1, e));
        invF = 1 / F;
        rho0 = Psi(parallels.origin);
    } else {
        // Equal parallels would make the quotient 0 / 0; sin phi1 is its limit.
        n = phi1 == phi2 ? lum::Sin(phi1) : (LnM(phi1, e) - LnM(phi2, e)) / (Psi(phi2) - Psi(phi1));
        invN = 1 / n;
        // With both parallels at 30 degrees on the sphere, n = 0.5, psi = 0.5493 and F = 0.8660 *
        // 1.3161 * 2 = 2.2795. The radius there is then 2.2795 * exp(-0.2747) = 1.732, the
        // cotangent of 30 degrees.
        F = lum::Exp(LnM(phi1, e) + n * Psi(phi1)) * invN;
        invF = 1 / F;
        rho0 = F * lum::Exp(-n * Psi(parallels.origin));
    }
    if (n >= 0) {
        south = -(kHalfPi - kFarPoleInset);
        // The inset on the apex side shrinks as the cone steepens: 1e-5 at n = 0, 0.25e-5 at n =
        // 0.1, none from n = 0.2 on.
        north = n < 0.2 ? kHalfPi - (1 - 5 * n) * (1 - 5 * n) * kFarPoleInset : kHalfPi;
    } else if (n < 0) {
        north = kHalfPi - kFarPoleInset;
        // (1 - 5n)^2 as for the northern cone, so the inset falls to 0 at n = -0.2.
        south = n > -0.2 ? -kHalfPi + (1 - 5 * n) * (1 - 5 * n) * kFarPoleInset : -kHalfPi;
    }
}

double LambertConformalCone::Psi(double phi) const noexcept {
    const double psi = Mercator::SphericalOrdinate(phi);
    return e == 0 ? psi : psi - e * Mercator::Atanh(e * lum::Sin(phi));
}

double LambertConformalCone::LatitudeOfPsi(double psi) const noexcept {
    if (e == 0) return Mercator::SphericalLatitude(psi);
    // sinh psi is the tangent of the conformal latitude, which GeodeticTangent turns into that of
    // the geodetic latitude.
    return lum::Atan(Mercator::GeodeticTangent(lum::Sinh(psi), e)).ToScalar();
}

Vector2 LambertConformalCone::Forward(const Spherical& p) const noexcept {
    // south and north are not tested here, so a point in the strip beside a pole can get an image
    // although InDomain refuses it.
    if (!InWorld(p)) return kit::kNoImage;
    if (n == 0) return {p.longitude * F, (Psi(p.latitude) - rho0) * F};
    if (e == 0) {
        // On the sphere exp(-n psi) is tan(pi/4 - phi/2)^n, from one sine and cosine.
        double s, c;
        lum::SinCos(p.latitude * 0.5 + kQuarterPi, s, c);
        return OnCone(lum::Exp(lum::Ln(c / s) * n) * F, n * p.longitude, rho0);
    }
    return OnCone(F * lum::Exp(-n * Psi(p.latitude)), n * p.longitude, rho0);
}

Spherical LambertConformalCone::Inverse(const Vector2& p) const noexcept {
    if (n == 0) return ConePoint(LatitudeOfPsi(p.y * invF + rho0), CylinderLongitude(p.x, invF));
    const double rho = ConeRadius(p, n, rho0);
    // rho and F share the sign of n.
    const double psi = -lum::Ln(rho * invF) * invN;
    return ConePoint(LatitudeOfPsi(psi), ConeLongitude(p, n, rho0, invN));
}

IProjection::Boundary LambertConformalCone::Outline(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    constexpr double kEast = kPi - kApexEpsilon;
    if (n >= 0) {
        const double top = north - kApexEpsilon;
        return kit::OutlineOf({MakeMeridian(projection, -kPi, south, top), MakeParallel(projection, top, -kPi, kEast, 1),
                               MakeMeridian(projection, kEast, top, south), MakeParallel(projection, south, kEast, -kPi, 0)});
    }
    if (n < 0) {
        const double bottom = south + kApexEpsilon;
        return kit::OutlineOf({MakeMeridian(projection, -kPi, bottom, north), MakeParallel(projection, north, -kPi, kEast, 1),
                               MakeMeridian(projection, kEast, north, bottom), MakeParallel(projection, bottom, kEast, -kPi, 0)});
    }
    return std::make_shared<IPlanePath::ReadableList>();
}

}  // namespace ConicFamily
