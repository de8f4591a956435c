#pragma once
// Gott's equal-area elliptical map and the Gott-Mugnolo stretch of it.
//
// Gott: the longitude halved, z = asin(sin(lambda/2) cos phi) is the point's latitude in a
// transverse frame whose poles lie on the equator at +-90 degrees; the Mollweide equation
// 2 theta + sin 2 theta = pi sin z gives theta (the family's guarded Newton loop from 0.999 z),
// and with b = asin(sin phi / cos z) (taken as atan2(sin phi, cos phi cos(lambda/2))):
//   x = (8/pi) sin theta,  y = b cos theta.
// An ellipse of semi-axes 8/pi and pi/2; the poles are points. At the ends of the equator the
// equation has a double root and the loop converges linearly: (0, +-pi) lands within 4e-11 of
// (+-8/pi, 0).
// Gott-Mugnolo: the Gott with x divided and y multiplied by sqrt(1.3738465578622072), which keeps
// areas. Neither has a closed-form inverse.

#include "projections/lenticular/LenticularFamily.h"

namespace LenticularFamily {

struct Gott : Formulas {
    static constexpr auto kHooks = kit::Provides<Gott>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The generic numeric inverse, polished by Newton's method on the forward.
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    static constexpr double kEdgeScale = 8 * kOneOverPi;

    static Vector2 Forward(const Spherical& p) noexcept {
        const double phi = p.latitude, lambda = p.longitude;
        double sPhi, cPhi;
        lum::SinCos(phi, sPhi, cPhi);
        double sHalf, cHalf;
        lum::SinCos(lambda * 0.5, sHalf, cHalf);
        const double sz = sHalf * cPhi;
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
    static constexpr auto kHooks = kit::Provides<GottMugnolo>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The generic numeric inverse, polished by Newton's method on the forward.
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    // sqrt(1.3738465578622072) and its reciprocal.
    static constexpr double kYScale = 1.1721120073876077;
    static constexpr double kXScale = 0.853160784717828;

    static Vector2 Forward(const Spherical& p) noexcept {
        const Vector2 g = Gott::Forward(p);
        return {kXScale * g.x, kYScale * g.y};
    }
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
