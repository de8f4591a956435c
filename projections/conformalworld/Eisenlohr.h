#pragma once
// Eisenlohr's conformal world map: the whole globe inside the image of the meridian +-180, a curve
// of constant scale F = 3 + 2 sqrt 2 with notches at the poles. The forward is closed; the inverse
// is a complex Newton iteration on the map's closed form from the August map's inverse (scaled by
// G = (16/3)/(F W), the ratio of the two maps' half-widths), or, next to the outline, from the
// outline point of the same |x|. Half-width F W = 6.21124 at (0, +-180), the poles at
// (0, +-(2 - pi/2) F).

#include "numerics/curves/ParametricCurve.h"
#include "projections/conformalworld/ConformalAnalyzer.h"
#include "projections/conformalworld/ConformalWorldFamily.h"

#include <complex>
#include <memory>

namespace ConformalWorldFamily {

struct EisenlohrFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<EisenlohrFormulas>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kAnalyzer);
    static constexpr const char* kAugust = "August epicycloidal";

    double r2 = lum::Sqrt(2.0);
    double F = lum::Sqrt(8.0) + 3;  // the scale along the outline
    double iF = 1 / F;
    double W = r2 + r2 - 2 * std::log(r2 + 1);  // the half-width over F
    double iW = 1 / W;
    double G = 5.333333333333333 / (F * W);     // from this map's plane to the August map's
    // The August map, made through the registry; ProjectionError 1 when it is not registered.
    std::shared_ptr<IProjection> august;

    explicit EisenlohrFormulas(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept {
        double sl, cl, sp, cp;
        lum::SinCos(p.longitude * 0.5, sl, cl);
        lum::SinCos(p.latitude * 0.5, sp, cp);
        const double C = lum::Cos(p.latitude);
        const double b = lum::Sqrt(C * 0.5);
        const double S = sp / (lum::Sqrt(C + C) * cl + cp);
        const double V = lum::Sqrt(2 / (S * S + 1));
        const double g = lum::Sqrt(((sl + cl) * b + cp) / ((cl - sl) * b + cp));
        return {((g - 1 / g) * V - 2 * std::log(g)) * F, ((1 / g + g) * (V * S) - 2 * lum::Atan(S).ToScalar()) * F};
    }

    Spherical Inverse(const Vector2& p) const noexcept;

    IProjection::Boundary Outline(const ForwardTransformation&) const;
    static std::shared_ptr<IProjectionAnalyzer> Analyzer(const Projection& projection);

private:
    Spherical FirstGuess(const Vector2& p) const noexcept;
};

// One half of the outline, the image of the meridian -180 (western, side 1) or 180 (eastern,
// side 0): from the south pole's image to the north pole's for the western half, back for the
// eastern.
class EisenlohrBoundary final : public IParametricCurve {
public:
    EisenlohrBoundary(int side, double F) noexcept : fSide(side), fF(F) {}
    Vector2 Evaluate(UnitInterval t) const override;

private:
    int fSide;
    double fF;
};

}  // namespace ConformalWorldFamily

// The map's distortion from its complex derivative w (|w| = h): the partials, h^2 = k^2 = the
// areal scale and the areal scale's isocol (from the derivative of ln w) in closed form; being
// conformal, the map's one isocol is that of the areal scale, whose radius of curvature is closed
// too (from the second derivative of ln w). The pairs of partials and the other isocols stay the
// generic ones.
class EisenlohrAnalyzer final : public ConformalWorldFamily::ConformalAnalyzer {
public:
    using ConformalAnalyzer::ConformalAnalyzer;

    std::shared_ptr<IProjectionAnalyzer> Clone() const override;
    FirstOrder PartialsImpl(const Spherical& p) override;
    double ScaleHSquaredImpl(const Spherical& p) override;
    double ScaleHImpl(const Spherical& p) override { return lum::Sqrt(ScaleHSquared(p)); }
    // The azimuth in [0, pi) of the line of constant areal scale s = h^2 through p, and the
    // gradient of s (north: ds/dphi, east: ds/dlambda / cos phi).
    double ArealIsocolImpl(const Spherical& p, Gradient* gradient) override;
    // The areal scale's isocol azimuth: the map has no angular distortion to vary.
    double IsocolImpl(const Spherical& p) override { return ArealIsocolImpl(p, nullptr); }
    // The radius of curvature in space of the isocol through p (1 for a great circle, cos phi for
    // a parallel), in closed form to about 1e-13 relative; NaN off the globe and at the centre
    // (where the scale has no gradient), 0 at the poles.
    double IsocolCurvatureImpl(const Spherical& p) override;
    // dh/dphi and dh/dlambda in closed form; NaN off the globe.
    Vector2 ScaleSlopes(const Spherical& p) const noexcept;

private:
    static constexpr double kR2 = 1.4142135623730951;
    static constexpr double kD = (kR2 + kR2 + 3) * 2;
    // The derivative w at a point of the globe; NaN for any other.
    std::complex<double> Derivative(const Spherical& p) const noexcept;
};

class EisenlohrEquatorial final : public kit::Aspect<EisenlohrEquatorial, ConformalWorldFamily::EisenlohrFormulas> {
public:
    using Aspect::Aspect;
};
