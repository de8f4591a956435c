#pragma once
// Gott's equal-area elliptical map and the Gott-Mugnolo stretch of it.
//
// Gott: the longitude halved, z = asin(sin(lambda/2) cos phi) is the point's latitude in a
// transverse frame whose poles lie on the equator at +-90 degrees; the Mollweide equation
// 2 theta + sin 2 theta = pi sin z gives theta (the family's guarded Newton loop from 0.999 z),
// and with b = asin(sin phi / cos z) (taken as atan2(sin phi, cos phi cos(lambda/2))):
//   x = (8/pi) sin theta,  y = b cos theta.
// An ellipse of semi-axes 8/pi and pi/2; the poles are points. Next to the ends of the equator
// the equation has a double root, where Newton's loop converges linearly and stops short (it
// put (0, +-pi) 4e-11 inside (+-8/pi, 0)): there it is solved for w = pi - 2|theta| instead,
// w - sin w = pi (1 - |sin z|), the right side from half-angle squares that keep its digits.
// Gott-Mugnolo: the Gott with x divided and y multiplied by sqrt(1.3738465578622072), which keeps
// areas.
// The inverse runs the same steps back in closed form: sin theta = pi x / 8, sin z = (2 theta +
// sin 2 theta) / pi, b = y / cos theta, and (phi, lambda/2) the point of transverse latitude z
// and longitude b.

#include "projections/lenticular/LenticularFamily.h"

namespace LenticularFamily {

struct Gott : Formulas {
    static constexpr auto kHooks = kit::Provides<Gott>(kit::Hook::kInDomain, kit::Hook::kInverse);
    static constexpr double kEdgeScale = 8 * kOneOverPi;

    // None off the ellipse (x beyond +-8/pi, or |b| beyond pi/2 by more than rounding). Next to
    // the equator's ends, where sin z nears 1, 1 - |sin z| = (2u - sin 2u) / pi of u = pi/2 -
    // |theta| by its series keeps cos z's digits (the arc sine of a sine next to 1 keeps half).
    static Spherical Inverse(const Vector2& p) noexcept {
        const double s = p.x * (kPi / 8);
        if (!(std::fabs(s) <= 1) || !(std::fabs(p.y) <= kHalfPi)) return kit::kNoPoint;
        const double c = lum::Sqrt((1 - s) * (1 + s));
        if (c == 0) return p.y == 0 ? Spherical(0, std::copysign(kPi, s), 0) : kit::kNoPoint;
        const double w = 2 * lum::Atan2(c, std::fabs(s)).ToScalar();
        const double w2 = w * w;
        const double gap = (w < 0.1 ? w2 * w / 6 * (1 - w2 / 20 * (1 - w2 / 42 * (1 - w2 / 72))) : w - lum::Sin(w)) * kOneOverPi;
        const double sz = std::copysign(1 - gap, s), cz = lum::Sqrt(gap * (2 - gap));
        double b = p.y / c;
        if (!(std::fabs(b) <= kHalfPi)) {
            // cos theta is known only as well as 1 - |s|, which the rounding of x leaves
            // uncertain by 2^-53 / (1 - |s|) (next to the equator's ends).
            if (!(std::fabs(b) <= kHalfPi * (1 + 8 * lum::kUnitRoundoff + lum::kUnitRoundoff / (1 - std::fabs(s))))) return kit::kNoPoint;
            b = std::copysign(kHalfPi, b);
        }
        double sb, cb;
        lum::SinCos(b, sb, cb);
        const double along = cz * cb;
        return {lum::Atan2(sb * cz, std::hypot(sz, along)).ToScalar(), 2 * lum::Atan2(sz, along).ToScalar(), 0};
    }

    // w - sin w, by its series for small w.
    static double WMinusSine(double w) noexcept {
        const double w2 = w * w;
        return w < 0.1 ? w2 * w / 6 * (1 - w2 / 20 * (1 - w2 / 42 * (1 - w2 / 72))) : w - lum::Sin(w);
    }

    static Vector2 Forward(const Spherical& p) noexcept {
        const double phi = p.latitude, lambda = p.longitude;
        double sPhi, cPhi;
        lum::SinCos(phi, sPhi, cPhi);
        double sHalf, cHalf;
        lum::SinCos(lambda * 0.5, sHalf, cHalf);
        const double sz = sHalf * cPhi;
        // 1 - |sin z| = 2 sin^2(phi/2) + cos phi 2 sin^2((pi - |lambda|)/4).
        const double sHalfPhi = lum::Sin(phi * 0.5), sQuarter = lum::Sin((kPi - std::fabs(lambda)) * 0.25);
        const double gap = 2 * (sHalfPhi * sHalfPhi + cPhi * sQuarter * sQuarter);
        if (gap < 5e-5 && cHalf * cPhi >= 0) {
            const double target = kPi * gap;
            double w = std::cbrt(6 * target);
            for (int i = 0; i < 6; ++i) {
                // 1 - cos w as 2 sin^2(w/2): within 1e-8 of the equator's ends the cosine rounds
                // to 1 and the step to an infinity.
                const double sHalfW = lum::Sin(w * 0.5);
                const double step = (WMinusSine(w) - target) / (2 * sHalfW * sHalfW);
                if (!(std::fabs(step) > 1e-17 * w)) break;
                w -= step;
            }
            const double b = lum::Atan2(sPhi, cPhi * cHalf).ToScalar();
            double sw, cw;
            lum::SinCos(w * 0.5, sw, cw);
            return {std::copysign(cw, sz) * kEdgeScale, (b * 0.5 + b * 0.5) * sw};
        }
        const double z = lum::Asin(sz).ToScalar();
        // asin(sin phi / cos z), as the angle whose tangent is sin phi / (cos phi cos(lambda/2)):
        // the same in the domain, and exact where the quotient nears 1 or cos z is 0.
        const double b = lum::Atan2(sPhi, cPhi * cHalf).ToScalar();
        const double theta = GuardedNewton(z * 0.999, [sz](double t) {
            double s2, c2;
            lum::SinCos(t + t, s2, c2);
            return ((t + t + s2) - sz * kPi) / (c2 + 2 + c2);
        });
        double sTheta, cTheta;
        lum::SinCos(theta, sTheta, cTheta);
        return {sTheta * kEdgeScale, (b * 0.5 + b * 0.5) * cTheta};
    }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return PointedPoles(projection); }
};

struct GottMugnolo : Formulas {
    static constexpr auto kHooks = kit::Provides<GottMugnolo>(kit::Hook::kInDomain, kit::Hook::kInverse);
    // sqrt(1.3738465578622072) and its reciprocal.
    static constexpr double kYScale = 1.1721120073876077;
    static constexpr double kXScale = 0.853160784717828;

    static Vector2 Forward(const Spherical& p) noexcept {
        const Vector2 g = Gott::Forward(p);
        return {kXScale * g.x, kYScale * g.y};
    }
    static Spherical Inverse(const Vector2& p) noexcept { return Gott::Inverse({p.x * kYScale, p.y * kXScale}); }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return PointedPoles(projection); }
};

}  // namespace LenticularFamily

class GottEllipticalEquatorial final : public kit::Aspect<GottEllipticalEquatorial, LenticularFamily::Gott> {
public:
    using Aspect::Aspect;
};

class GottMugnoloEllipticalEquatorial final : public kit::Aspect<GottMugnoloEllipticalEquatorial, LenticularFamily::GottMugnolo> {
public:
    using Aspect::Aspect;
};
