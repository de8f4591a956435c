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
// Peirce's map inverts through the Jacobi functions of the two integrals; Guyou's has no closed
// inverse, and maps invert it numerically.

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
    static constexpr auto kHooks = kit::Provides<PeirceFormulas>(kit::Hook::kInverse, kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 0;

    // sn, cn and dn of u in [-2K, 2K] for the modulus 1/sqrt 2: u is brought into [-K, K] by
    // u -> +-2K - u (which keeps sn and dn and turns cn's sign), and the amplitude found by
    // Newton's steps on F, whose slope 1/dn lies in [1, sqrt 2], to the last bits.
    struct Jacobi {
        double sn, cn, dn;
    };
    Jacobi Functions(double u) const noexcept {
        double sign = 1;
        if (std::fabs(u) > K) {
            u = std::copysign(2 * K, u) - u;
            sign = -1;
        }
        double amplitude = Clamp(-kHalfPi, u * (kHalfPi / K), kHalfPi), s = 0, c = 1;
        for (int k = 0; k < 8; ++k) {
            lum::SinCos(amplitude, s, c);
            const double dn = lum::Sqrt(1 - 0.5 * s * s);
            const double step = (F(s, std::fabs(c)) - u) * dn;
            const double next = Clamp(-kHalfPi, amplitude - step, kHalfPi);
            if (next == amplitude) break;
            amplitude = next;
        }
        lum::SinCos(amplitude, s, c);
        return {s, sign * std::fabs(c), lum::Sqrt(1 - 0.5 * s * s)};
    }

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
    // The forward undone: P = (x - y) q and Q = (x + y) q are the two integrals, whose
    // amplitudes' sines are sqrt 2 sin A and sqrt 2 sin B with A = (E + F)/2, B = (F - E)/2. With
    // the Jacobi functions of modulus 1/sqrt 2, sin A = sn P / sqrt 2 and cos A = dn P, so
    //   e = sin(A - B) = (sn P dn Q - dn P sn Q) / sqrt 2,  f = sin(A + B) = (sn P dn Q + dn P sn Q) / sqrt 2,
    //   g = 1 - e^2 - f^2 under its root = cos 2A cos 2B, g = cn P cn Q,
    // none of which cancels where the map's image goes as the square root of the distance (the
    // equator's points on the square's vertices). Beyond K the southern hemisphere's reflections
    // 2K - P and -2K - P keep sn and dn and turn cn's sign, which is g's: the functions of the
    // unreflected integrals give the southern points as they are. NaN outside the square.
    Spherical Inverse(const Vector2& v) const noexcept {
        // The map is the square |x|, |y| <= 2 K q (|P| + |Q| <= 2 K); the diamond |P|, |Q| <= 2 K
        // about it holds plane points that the functions would still answer, with points whose
        // images lie elsewhere. Next to the equator's vertices the images move with the square
        // root of the distance and land beyond the square by more than roundoff: 1e-9 of slack.
        const double P = (v.x - v.y) * q, Q = (v.x + v.y) * q;
        const double limit = 2 * K * (1 + 1e-14), square = 2 * K * q * (1 + 1e-9);
        if (!(std::fabs(P) <= limit && std::fabs(Q) <= limit && std::fabs(v.x) <= square && std::fabs(v.y) <= square))
            return kit::kNoPoint;
        const Jacobi p = Functions(P), r = Functions(Q);
        const double e = (p.sn * r.dn - p.dn * r.sn) * q, f = (p.sn * r.dn + p.dn * r.sn) * q;
        Spherical answer(lum::Atan2(p.cn * r.cn, std::hypot(e, f)).ToScalar(), lum::Atan2(f, e).ToScalar(), 0);
        // The image's quadrant is the longitude's: x has its sign, y that of |lambda| - 90
        // degrees. In the south the lines between the quadrants are the square's edges (the
        // meridians 0, +-90 and 180, each edge's two halves the meridian's two sides), in the
        // north they are the axes. A longitude on the wrong side of one (a point on an edge, or in
        // the slack beyond, that comes back across the meridian with its image mirrored in the
        // edge's midpoint; a pole's corner; rounding next to an axis) is moved just inside the
        // point's quadrant, and in the south stands only where the forward puts it on the point.
        const double lambda = answer.longitude;
        if (v.x != 0 && v.y != 0 && ((lambda < 0) != (v.x < 0) || (std::fabs(lambda) > kHalfPi) != (v.y > 0))) {
            constexpr double kInside = 1e-15;  // a few units beyond the rounding of the forward's quarter turns
            const double low = v.y < 0 ? kInside : kHalfPi + kInside, high = (v.y < 0 ? kHalfPi : kPi) - kInside;
            const double m = (lambda < 0) == (v.x < 0) ? std::fabs(lambda) : (std::fabs(lambda) < kHalfPi ? 0.0 : kPi);
            answer.longitude = std::copysign(Clamp(low, m, high), v.x);
            if (answer.latitude < 0) {
                const Vector2 image = Forward(answer);
                if (!(std::hypot(image.x - v.x, image.y - v.y) <= 1e-8 * K)) return kit::kNoPoint;
            }
        }
        return answer;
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
    static constexpr auto kHooks = kit::Provides<GuyouFormulas>(kit::Hook::kInDomain);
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
