#pragma once
// Vessik's equal-area composites: each made of registered projections (its components, made by
// registered name when the projection is made, again for a copy) and a plane map that keeps areas.
//
// Vessik 1995, fitting factor g in [0.963, 2] (1.35): Eckert IV's plane scaled by (g/2, 1/g),
// carried back to the sphere by Mollweide's inverse, its longitudes doubled, mapped by the Hammer
// of W = 1/2 (whose forward takes the doubled longitude beyond pi), the result scaled by (1/g, g).
// The area factors 1/2, 2 and 1 cancel. Its inverse runs the components' inverses backwards; a
// point that rounding pushes just off the Eckert IV or Mollweide plane (the outline itself) may
// come back as no point.
//
// The curvature family: a component's image of (|phi|, |lambda|) bent about (0, rho0), rho0 =
// mu + cot mu (mu the curvature latitude, negative bends the other way), as the Bonne map bends
// its parallels:  rho = rho0 - Y,  x = b rho sin(X / rho),  y = (rho0 - rho cos(X / rho)) / b
// less, unless the map is interrupted, the height of the bent equator under x, rho0 (1 - o),
// o = sqrt(1 - (rho sin(X / rho) / rho0)^2), which keeps the equator straight; signs from the
// point's. b stretches by (b, 1/b). Both steps keep areas, so the map does where its component
// does. No closed-form inverse: the generic one, polished by Newton's method. mu = 0 makes cot mu
// infinite and the map has no image anywhere.
//
// Vessik asymmetric, k in [1.1, 25] (1.62): Vessik 1995 north of its x axis; south of it the
// image (x, y) read as the sinusoidal-like point (y / k, x / cos(y / k)), mapped by McBryde-Thomas
// II and scaled by (d, k / d), d putting that map's (0, -pi) at x = -pi. The scalings' determinant
// k undoes the reading's 1/k.

#include "projections/lenticular/LenticularFamily.h"

namespace LenticularFamily {

inline constexpr const char* kVessikFitting = "Fitting factor 0.963 \u2264 \u03b3 \u2264 2.0";
inline constexpr const char* kAsymmetricFitting = "Fitting factor 1.1 \u2264 \u03b3 \u2264 25.0";
inline constexpr const char* kInterrupt = "Interrupt?";
inline constexpr const char* kVessikHammerCurvature = "Parallel curvature 0 << W \u2264 0.5";

// The default parameters of Vessik 1995: its fitting factor 1.35 with the filter (0.963, 1.35, 2.0).
std::shared_ptr<ProjectionParameterArray> VessikParameters();

struct Vessik1995 : Formulas {
    static constexpr auto kHooks = kit::Provides<Vessik1995>(kit::Hook::kInverse, kit::Hook::kInDomain);

    // ProjectionManagerError 1 when a component is not registered.
    explicit Vessik1995(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const;
    Spherical Inverse(const Vector2& p) const;
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }

    std::shared_ptr<IProjection> eckert, mollweide, hammer;
    double k, invK;
};

// What the six bent maps share; each names its component, label, stretch and poles below.
struct VessikBent : Formulas {
    // ProjectionManagerError 1 when the component is not registered; the curvature read through
    // its filter.
    VessikBent(const kit::Inputs& in, const char* component, const char* curvatureLabel, double stretch, bool flatPoles);

    Vector2 Forward(const Spherical& p) const;
    // The generic numeric inverse, polished by Newton's method on the forward.
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    // The world's outline; interrupted, it runs along both sides of the equator's gap.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    std::shared_ptr<IProjection> component;
    double scale, invScale;
    bool flatPoles, interrupted;
    double cotMu, rho0, invRho0;
};

template <class Traits>
struct VessikBentAs : VessikBent {
    static constexpr auto kHooks = kit::Provides<VessikBentAs>(kit::Hook::kInDomain, kit::Hook::kRefine);
    explicit VessikBentAs(const kit::Inputs& in) : VessikBent(in, Traits::kComponent, Traits::kLabel, Traits::kStretch, Traits::kFlatPoles) {}
};

struct SnyderFlatTraits {
    static constexpr const char* kComponent = "Snyder minimum-error flat-pole";
    static constexpr const char* kLabel = "Curvature, 33\u00b0S <= \u00b5 <= 39\u00b0N";
    static constexpr double kStretch = 1.23;
    static constexpr bool kFlatPoles = true;
};
struct SnyderPointedTraits {
    static constexpr const char* kComponent = "Snyder minimum-error pointed-pole";
    static constexpr const char* kLabel = "Curvature, 35\u00b0S <= \u00b5 <= 90\u00b0N";
    static constexpr double kStretch = 1.185;
    static constexpr bool kFlatPoles = false;
};
struct SinusoidalTraits {
    static constexpr const char* kComponent = "sinusoidal";
    static constexpr const char* kLabel = "Curvature, 26\u00b0S <= \u00b5 <= 36\u00b0N";
    static constexpr double kStretch = 1;
    static constexpr bool kFlatPoles = false;
};
struct MollweideTraits {
    static constexpr const char* kComponent = "Mollweide";
    static constexpr const char* kLabel = "Curvature, 29\u00b0S <= \u00b5 <= 43\u00b0N";
    static constexpr double kStretch = 1.05;
    static constexpr bool kFlatPoles = true;
};
struct KavrayskiyTraits {
    static constexpr const char* kComponent = "Kavrayskiy V";
    static constexpr const char* kLabel = "Curvature, 29\u00b0S <= \u00b5 <= 44\u00b0N";
    static constexpr double kStretch = 1.08;
    static constexpr bool kFlatPoles = true;
};
struct HammerTraits {
    static constexpr const char* kComponent = "Hammer";
    static constexpr const char* kLabel = "Curvature, 29\u00b0S <= \u00b5 <= 42\u00b0N";
    static constexpr double kStretch = 1;
    static constexpr bool kFlatPoles = false;
};

struct VessikAsymmetricMap : Formulas {
    static constexpr auto kHooks = kit::Provides<VessikAsymmetricMap>(kit::Hook::kInverse, kit::Hook::kInDomain);

    // ProjectionManagerError 1 when a component is not registered.
    explicit VessikAsymmetricMap(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const;
    Spherical Inverse(const Vector2& p) const;
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }

    std::shared_ptr<IProjection> north, south;
    double k, invK, xScale, invXScale;
};

// Smooth Vessik-Snyder: McBryde-Thomas flat-pole sinusoidal's image (e, f) bent by the degree-6
// polynomial P through the Vessik-Snyder pointed-pole map's equator at the longitudes i pi / 6
// (abscissas s lambda_i, s the flat-pole map's equator scale): x = sgn(e) P(|e|), y = f / P'(|e|).
// The plane map has Jacobian determinant 1, so the map keeps the flat-pole map's areas. Not in the
// catalogue: made directly; its parameters are not read. The pointed-pole map is taken with its
// defaults (curvature 22 degrees, not interrupted). Inverts through the generic inverse, polished.
struct SmoothVessikSnyderMap : Formulas {
    static constexpr auto kHooks = kit::Provides<SmoothVessikSnyderMap>(kit::Hook::kInDomain, kit::Hook::kRefine);
    static constexpr unsigned kDegree = 6;

    // ProjectionManagerError 1 when a component is not registered; NumericalError from the fit.
    explicit SmoothVessikSnyderMap(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const;
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }

    std::shared_ptr<IProjection> pointed, flat;
    double equatorScale;
    std::vector<double> abscissas, coefficients, derivative;
};

}  // namespace LenticularFamily

class SmoothVessikSnyder final : public kit::Aspect<SmoothVessikSnyder, LenticularFamily::SmoothVessikSnyderMap> {
public:
    using Aspect::Aspect;
};
class VessikEquatorial final : public kit::Aspect<VessikEquatorial, LenticularFamily::Vessik1995> {
public:
    using Aspect::Aspect;
};
class VessikSnyderFlat final : public kit::Aspect<VessikSnyderFlat, LenticularFamily::VessikBentAs<LenticularFamily::SnyderFlatTraits>> {
public:
    using Aspect::Aspect;
};
class VessikSnyderPointed final
    : public kit::Aspect<VessikSnyderPointed, LenticularFamily::VessikBentAs<LenticularFamily::SnyderPointedTraits>> {
public:
    using Aspect::Aspect;
};
class VessikSinusoidal final : public kit::Aspect<VessikSinusoidal, LenticularFamily::VessikBentAs<LenticularFamily::SinusoidalTraits>> {
public:
    using Aspect::Aspect;
};
class VessikMollweide final : public kit::Aspect<VessikMollweide, LenticularFamily::VessikBentAs<LenticularFamily::MollweideTraits>> {
public:
    using Aspect::Aspect;
};
class VessikKavrayskiy final : public kit::Aspect<VessikKavrayskiy, LenticularFamily::VessikBentAs<LenticularFamily::KavrayskiyTraits>> {
public:
    using Aspect::Aspect;
};
class VessikHammer final : public kit::Aspect<VessikHammer, LenticularFamily::VessikBentAs<LenticularFamily::HammerTraits>> {
public:
    using Aspect::Aspect;
};
class VessikAsymmetric final : public kit::Aspect<VessikAsymmetric, LenticularFamily::VessikAsymmetricMap> {
public:
    using Aspect::Aspect;
};
