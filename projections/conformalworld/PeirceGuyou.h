#pragma once
// Two conformal world maps on the elliptic integral of modulus 1/sqrt 2 (Adams.h's SquareModulus).
//
// Peirce quincuncial, polar aspect: the northern hemisphere in a square on one vertex about the
// north pole (its vertices the equator at 0, 90 E, 180 and 90 W: (0, -a), (a, 0), (0, a), (-a, 0),
// a = sqrt 2 K), the southern hemisphere folded into the four corner triangles of the enclosing
// square of half-side a, the south pole at its corners.
//
// Guyou: the western and eastern hemispheres as two squares of side 2K side by side, centred on
// (0, 90 W) at (-K, 0) and (0, 90 E) at (K, 0); the poles at (+-K, +-K) by the sign of the
// longitude, +-180 at (+-2K, 0).
//
// Neither has a closed inverse; maps invert them numerically.

#include "projections/conformalworld/Adams.h"

namespace ConformalWorldFamily {

// The hemisphere about a pole in a square on one vertex, from e = cos phi' cos lambda',
// f = cos phi' sin lambda' and g = sin phi' of the point seen from that pole (e^2 + f^2 + g^2 = 1):
// the integrals P, Q along the square's diagonals of the amplitudes asin(sqrt 2 sin((E + F)/2))
// and asin(sqrt 2 sin((F - E)/2)), E = asin e, F = asin f (the cancellation-free form of the
// published sqrt(f e + 1 - sqrt(1 - e^2) sqrt(1 - f^2)), see Adams.h), with cos E = sqrt(g^2 + f^2),
// cos F = sqrt(g^2 + e^2) and 1 - e^2 - f^2 = g^2.
struct DiagonalIntegrals {
    double P, Q;
};
inline DiagonalIntegrals HemisphereInSquare(const SquareModulus& m, double e, double f, double g) noexcept {
    const auto [sum, difference] = m.Diagonals(f, lum::Sqrt(g * g + e * e), e, lum::Sqrt(g * g + f * f), g * g);
    return {sum, difference};
}

struct PeirceFormulas : Formulas, SquareModulus {
    static constexpr std::int32_t kAspectKind = 0;

    // The longitude enters unreduced: the sines and cosines reduce it by whole turns.
    Vector2 Forward(const Spherical& p) const noexcept {
        double sphi, cphi, s, c;
        lum::SinCos(p.latitude, sphi, cphi);
        lum::SinCos(p.longitude + kQuarterPi, s, c);
        // cos phi cos lambda and cos phi sin lambda, formed through lambda + pi/4.
        const double e = Clamp(-1, (s + c) * cphi * q, 1);
        const double f = Clamp(-1, (s - c) * cphi * q, 1);
        auto [P, Q] = HemisphereInSquare(*this, e, f, sphi);
        if (p.latitude < 0) {
            // The southern hemisphere: one of the two integrals reflected in the square's edge.
            double s2, c2;
            lum::SinCos(p.longitude + kHalfPi, s2, c2);
            double& reflected = (s2 < 0) == (c2 < 0) ? Q : P;
            reflected = c2 < 0 ? 2 * K - reflected : -2 * K - reflected;
        }
        return {(Q + P) * q, (Q - P) * q};
    }
    IProjection::Boundary Outline(const ForwardTransformation&) const {
        const double a = q * 2 * K;
        return Polygon({{-a, -a}, {-a, a}, {a, a}, {a, -a}});
    }
};

// Each hemisphere of Guyou's map is Peirce's northern hemisphere seen from (0, +-90), turned by
// 45 degrees: the eastern one about (0, 90 E), whose pole-seen coordinates are
// e = -(X + Z)/sqrt 2 and f = (Z - X)/sqrt 2 (X = cos phi cos lambda, Z = sin phi), which puts
// (0, 0) at the left edge's midpoint, the north pole at the top edge's and 180 at the right
// edge's; turned, the square's coordinates are (K + P, Q). The western one is its mirror image.
// This gives the published values (the poles, the equator's ends, the sample points) without
// the published form's square roots of 1 - t, which lose half the digits next to the equator.
struct GuyouFormulas : Formulas, SquareModulus {
    Vector2 Forward(const Spherical& p) const noexcept {
        const double phi = p.latitude;
        const double lambda = Angle::NormalizedRadians(p.longitude);
        const bool east = lambda >= 0;
        if (std::fabs(phi) == kHalfPi) return {east ? K : -K, std::copysign(K, phi)};
        double Z, cphi, sl, cl;
        lum::SinCos(phi, Z, cphi);
        lum::SinCos(std::fabs(lambda), sl, cl);
        const double X = cphi * cl, Y = cphi * sl;
        const auto [P, Q] = HemisphereInSquare(*this, -(X + Z) * q, (Z - X) * q, Y);
        return {east ? K + P : -(K + P), Q};
    }
    // The rectangle 4K by 2K, edges included.
    bool InInverseDomain(const Vector2& p) const noexcept { return p.x >= -2 * K && p.x <= 2 * K && p.y >= -K && p.y <= K; }
    IProjection::Boundary Outline(const ForwardTransformation&) const {
        return Polygon({{-2 * K, -K}, {-2 * K, K}, {2 * K, K}, {2 * K, -K}});
    }
};

}  // namespace ConformalWorldFamily

class PeircePolar final : public kit::Aspect<PeircePolar, ConformalWorldFamily::PeirceFormulas> {
public:
    using Aspect::Aspect;
};
class GuyouEquatorial final : public kit::Aspect<GuyouEquatorial, ConformalWorldFamily::GuyouFormulas> {
public:
    using Aspect::Aspect;
    bool IsInverseDefined(const Vector2& point) const override { return GetFormulas().InInverseDomain(point); }
};
