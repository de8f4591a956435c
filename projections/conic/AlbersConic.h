#pragma once
// Albers' equal-area conic, on the sphere and on the ellipsoid, through the authalic function
// q(phi) = (1 - e^2) (sin phi / (1 - e^2 sin^2 phi) + atanh(e sin phi) / e), which is 2 sin phi on
// the sphere:
//
//   n   = (m1^2 - m2^2) / (q2 - q1) (on the sphere (sin phi1 + sin phi2) / 2), sin phi1 when
//         phi1 = phi2;   C = m1^2 + n q1;   rho(phi) = sqrt(C - n q(phi)) / n;   rho0 = rho(phi0)
//   forward  x = rho sin(n lambda), y = rho0 - rho cos(n lambda)
//   inverse  q = (C - (n rho)^2) / n, phi of q, lambda = theta / n
//
// Next to a pole q barely moves, and next to a pole that is the apex rho^2 is a small difference
// of C and n q: both directions therefore measure q from the nearer pole, through u = 1 - |sin phi|
// (cos^2 phi / (1 + |sin phi|)), and take the latitude back as pi/2 - 2 asin(sqrt(u / 2)), so
// that a point a millionth of a degree from a pole keeps its digits. Next to a pole far from the
// apex rho is large and all but constant, and the image moves by less than rho's last place: there
// y is taken relative to the origin, rho0 - rho cos theta = (rho0^2 - rho^2)/(rho0 + rho) +
// 2 rho sin^2(theta/2) with rho0^2 - rho^2 from the difference of the two q, and the inverse reads
// rho^2 - rho0^2 = x^2 + y (y - 2 rho0) instead of forming rho (a small cone 1e-5 degrees from
// its far pole lost 1.7e-8 rad, 15 units of y's last place).
//
// Standard parallels symmetric about the equator (phi1 = -phi2 by their sign bits, or both 0) make
// the cylindric equal-area projection with true scale on phi1: x = k lambda, y = q / (2k) - y0,
// k = m1; the sphere's y0 is tan phi0, the ellipsoid's q(phi0) / (2k), which puts the latitude of
// origin on the x axis. A standard parallel at a pole makes that pole the apex, a point of the
// outline. The square root's argument is pinned at 0, so the apex pole never turns to NaN by
// rounding; a plane point beyond the outer pole has latitude NaN.

#include "numerics/elliptic/Moduli.h"
#include "projections/conic/ConicFamily.h"

namespace ConicFamily {

struct AlbersCone : Formulas {
    static constexpr bool kInvertsDirectly = true;

    AlbersCone(const Parallels& parallels, const Moduli& moduli);

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return WorldOutline(projection, poleParallel); }

    // q(pi/2) - q of the latitude whose sine is 1 - u, for u in [0, 1]: the distance of q from
    // the pole's, taken from u = 1 - |sin phi| so that it keeps its digits next to the pole.
    double FromPole(double u) const noexcept;
    // The u of such a distance (Newton's method: the slope lies between 2 k'^2 and 2 / k'^2).
    double PoleDistanceOf(double a) const noexcept;
    // The latitude at distance a from the pole's q, north or south; NaN beyond the pole (a few
    // units of roundoff beyond it give the pole).
    double LatitudeFromPole(double a, bool south, double tolerance) const noexcept;
    // qp - q(phi), from the nearer pole.
    double NorthDistance(double phi) const noexcept;
    // (n rho)^2 = C - n q(phi), from the nearer pole: Kn + n (qp - q) in the north, Ks - n (qp + q)
    // in the south.
    double ConeSquare(double phi) const noexcept;
    // q(phi) and the latitude of q, for the cylinder.
    double Q(double phi) const noexcept;
    double LatitudeOfQ(double q) const noexcept;

    double e, kPrimeSquared;
    double n, invN;         // k = m(phi1) for the cylinder
    double C;               // m1^2 + n q1
    double kNorth, kSouth;  // C - n qp and C + n qp, each without the cancellation of that sum
    double rho0;            // the cylinder's y offset
    double qPole;           // q(pi/2)
    double d0, s0;          // q(pi/2) - q(phi0) and q(phi0) + q(pi/2), from the nearer pole
    double a0;              // the origin's distance, d0 or s0, from its nearer pole
    bool originNorth;
    double poleParallel;
    bool isConic;
};

struct Albers : AlbersCone {
    static constexpr auto kHooks = kit::Provides<Albers>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    explicit Albers(const kit::Inputs& in) : AlbersCone(ReadParallels(in.parameters), Moduli()) {}
};

struct AlbersOfEllipsoid : AlbersCone {
    static constexpr auto kHooks = kit::Provides<AlbersOfEllipsoid>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    explicit AlbersOfEllipsoid(const kit::Inputs& in) : AlbersCone(ReadParallels(in.parameters), in.datum.GetModuli()) {}
};

}  // namespace ConicFamily

class AlbersEquatorial final : public kit::Aspect<AlbersEquatorial, ConicFamily::Albers> {
public:
    using Aspect::Aspect;
};

class EllipsoidalAlbersEquatorial final : public kit::Aspect<EllipsoidalAlbersEquatorial, ConicFamily::AlbersOfEllipsoid> {
public:
    using Aspect::Aspect;
};
