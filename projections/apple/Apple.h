#pragma once
// The quasiazimuthal equal-area apple: the whole sphere, polar aspect, in an apple-shaped outline
// digitised as 49 points joined by 24 polynomial pieces r(t) of degree 5 in polar coordinates and
// closed across the stem hollow by the arc of a circle through three more points. Each meridian is
// a ray from the origin (the north pole) whose angle h sweeps an area of the apple proportional to
// the longitude; along it a point lies at sin(z/2) of the outline's reach, the Lambert law, so the
// map has area 4 pi and is equal-area.
//
// The fits, the circle and the table of swept areas are computed once per projection object. The
// forward finds the angle h of a target area by Newton's method on the segment's area polynomial
// (with an iteration cap and the segment's own bracket to fall back to) or on the circle's area.
// The inverse is exact: the area swept up to the point's own angle gives the longitude.

#include "projections/azimuthal/AzimuthalFamily.h"

#include <array>

namespace AppleFamily {

using namespace AzimuthalFamily;

struct Apple : AzimuthalFamily::Formulas {
    static constexpr auto kHooks = kit::Provides<Apple>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;
    static constexpr int kSegments = 24;

    Apple() noexcept;

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return AntipodeCircle(projection); }

    // The segment's radius polynomial and the integral of its square from the segment's start
    // angle, both in the angle measured from that start (the fit's own powers of the whole angle,
    // up to 6 rad, cancel to a noise of 1e-12 that the searches would see as a rough curve).
    double Radius(int segment, double t) const noexcept;
    double Integral(int segment, double t) const noexcept;
    // The circle's squared distance from the origin at polar angle t, its area integral, and the
    // area it sweeps from t1 to t2.
    double CircleRadiusSquared(double t) const noexcept;
    double CircleIntegral(double t) const noexcept;
    double Sweep(double t1, double t2) const noexcept { return (CircleIntegral(t2) - CircleIntegral(t1)) * 0.5; }

    double xc, yc, rho, rho2;  // the circle
    double tau;                // Newton's tolerance, sqrt(2^-53)
    double k;                  // the area scale
    double circleStart;        // L: theta_24 brought into [-pi, pi]
    std::array<double, kSegments + 1> theta;
    std::array<std::array<double, 6>, kSegments> a;   // the fit, in powers of the angle
    std::array<std::array<double, 6>, kSegments> b;   // the same polynomial about theta_o
    std::array<std::array<double, 11>, kSegments> s;  // the coefficients of r^2 about theta_o
    std::array<double, kSegments + 1> area;
};

}  // namespace AppleFamily

class ApplePolar final : public kit::Aspect<ApplePolar, AppleFamily::Apple> {
public:
    using Aspect::Aspect;
};
