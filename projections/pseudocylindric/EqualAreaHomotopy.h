#pragma once
// The simple equal-area homotopy between the cylindric equal-area projection of standard parallel
// phi_s and the sinusoidal. The user picks the initial projection and the weight w of the other,
// terminal, one; with r = sqrt w, c = cos phi_s and q = sqrt(((1 - r) c + r) / ((1 - r) / c + r)):
//   cylindric equal-area  x = lambda c, y = sin phi / c
//   sinusoidal            x = lambda cos phi, y = phi
//   blend A (from the cylindric)    x = q lambda sqrt(1 - r^2 sin^2 phi), y = asin(r sin phi) / (q r)
//   blend B (from the sinusoidal)   x = lambda cos phi c / (q cos(r phi)), y = sin(r phi) q / (c r)
// r = 0 gives the initial projection exactly, r = 1 the terminal one, anything else (NaN too) the
// blend from the initial one. Equal-area; inverted numerically; the forward tests the domain and
// reads the stored longitude; the outline has flat poles whatever the blend.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct EqualAreaHomotopy : Formulas {
    static constexpr auto kHooks = kit::Provides<EqualAreaHomotopy>(kit::Hook::kInDomain);
    static constexpr const char* kInitial = "Initial projection";
    static constexpr const char* kWeight = "Weight of terminal projection";
    static constexpr const char* kParallel = "Standard parallel";

    explicit EqualAreaHomotopy(const kit::Inputs& in)
        : fromCylindric(in.parameters.Choice(kInitial) == 0),
          r(lum::Sqrt(in.parameters.Real(kWeight))),
          ir(1 / r),
          c(lum::Cos(in.parameters.Latitude(kParallel) * kRadiansPerDegree)),
          ic(1 / c),
          q(lum::Sqrt(((1 - r) * c + r) / ((1 - r) * ic + r))),
          iq(1 / q) {}

    Vector2 Cylindric(double phi, double lambda) const { return {lambda * c, lum::Sin(phi) * ic}; }
    static Vector2 Sinusoidal(double phi, double lambda) { return {lambda * lum::Cos(phi), phi}; }
    Vector2 FromCylindric(double phi, double lambda) const {
        const double s = lum::Sin(phi);
        return {q * lambda * lum::Sqrt(1 - r * r * s * s), lum::Asin(r * s).ToScalar() * iq * ir};
    }
    Vector2 FromSinusoidal(double phi, double lambda) const {
        return {lambda * lum::Cos(phi) * c * iq / lum::Cos(r * phi), lum::Sin(r * phi) * ic * q * ir};
    }

    Vector2 Forward(const Spherical& p) const {
        if (!InWorld(p)) return kit::kNoImage;
        const double phi = p.latitude, lambda = p.longitude;
        if (r == 0) return fromCylindric ? Cylindric(phi, lambda) : Sinusoidal(phi, lambda);
        if (r == 1) return fromCylindric ? Sinusoidal(phi, lambda) : Cylindric(phi, lambda);
        return fromCylindric ? FromCylindric(phi, lambda) : FromSinusoidal(phi, lambda);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }

    bool fromCylindric;
    double r, ir, c, ic, q, iq;
};

}  // namespace PseudocylindricFamily

class CylindricSinusoidal final : public kit::Aspect<CylindricSinusoidal, PseudocylindricFamily::EqualAreaHomotopy> {
public:
    using Aspect::Aspect;
};
