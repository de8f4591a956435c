#pragma once
// Conformal maps between a double-hemisphere stereographic world map and Eisenlohr's, offered
// by no descriptor (made directly, or by their factories):
//
//   DoubleHemisphericStereographic  the western and eastern hemispheres in the equatorial
//                                   stereographic projection, touching discs of radius 2 about
//                                   (-2, 0) and (2, 0); a component of the next two
//   StereographicEisenlohr          stereographic map, plane shrunk by w = sqrt(weight), back to
//                                   the sphere, Eisenlohr, enlarged by 1/w: w = 0 the
//                                   stereographic map, w = 1 Eisenlohr
//   EisenlohrStereographic          the same in the other order: w = 0 Eisenlohr, w = 1 the
//                                   stereographic map
//   OptimalHomotopy                 one of the two (mode 0: Eisenlohr first, mode 1: the
//                                   stereographic map first) or, mode 2, both mixed in the plane
//
// Compositions of conformal maps and scalings, so conformal at every weight. The Eisenlohr map is
// made through the registry (ProjectionManagerError 1 when it is not registered). No closed
// inverse but the double stereographic map's.

#include "projections/conformalworld/ConformalWorldFamily.h"
#include "runtime/angles/Angle.h"

#include <memory>

namespace ConformalWorldFamily {

struct DoubleStereographicFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<DoubleStereographicFormulas>(kit::Hook::kInverse, kit::Hook::kInDomain);
    static Vector2 Forward(const Spherical& p) noexcept {
        const bool west = Angle::NormalizedRadians(p.longitude) < 0;
        const double a = west ? p.longitude + kHalfPi : p.longitude - kHalfPi;
        double sa, ca, sphi, cphi;
        lum::SinCos(a, sa, ca);
        lum::SinCos(p.latitude, sphi, cphi);
        const double k = 2 / (ca * cphi + 1);
        return {cphi * k * sa + (west ? -2 : 2), sphi * k};
    }
    static Spherical Inverse(const Vector2& p) noexcept {
        if (!(std::isfinite(p.x) && std::isfinite(p.y))) return kit::kNoPoint;
        const bool west = p.x < 0;
        const double xl = west ? p.x + 2 : p.x - 2;
        const double d = xl * xl, e = p.y * p.y;
        const double S = lum::Sqrt(8 * d + (d * d - 8 * e) + 2 * d * e + 16 + e * e);
        const double phi = lum::Atan2(4 * p.y, S).ToScalar();
        const double local = p.y != 0 ? lum::Asin(Clamp(-1, lum::Tan(phi) * (xl / p.y), 1)).ToScalar() : 2 * lum::Atan(xl / 2).ToScalar();
        return {phi, west ? local - kHalfPi : local + kHalfPi, 0};
    }
    // No outline of its own.
    static IProjection::Boundary Outline(const ForwardTransformation&) { return nullptr; }
};

// The parameters, each found by its kind (a sole real whatever its label): the two homotopies
// read a real, the weight; the optimal homotopy an enumeration, the mode, and a real, its weight.
// A missing one is ProjectionFactoryError 3 and one of another kind 4, with its label here; a NaN
// weight or a mode that names no choice 5.
inline constexpr const char* kComponentWeight = "Weight of stereographic";
inline constexpr const char* kMode = "Mode";
inline constexpr const char* kWeight = "Weight";

// The weight's square root w (0 below 1e-8) and the component maps.
struct HomotopyParts {
    double w = 0, iw = 0;
    std::shared_ptr<IProjection> stereographic;
    std::shared_ptr<IProjection> eisenlohr;
};

struct StereographicEisenlohrFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<StereographicEisenlohrFormulas>(kit::Hook::kInDomain);
    HomotopyParts parts;
    explicit StereographicEisenlohrFormulas(const kit::Inputs& in);
    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

struct EisenlohrStereographicFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<EisenlohrStereographicFormulas>(kit::Hook::kInDomain);
    HomotopyParts parts;
    explicit EisenlohrStereographicFormulas(const kit::Inputs& in);
    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

struct OptimalHomotopyFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<OptimalHomotopyFormulas>(kit::Hook::kInDomain);
    double weight = 0, mix = 0;
    bool stereographicFirstOnly = false, eisenlohrFirstOnly = false;
    std::shared_ptr<IProjection> eisenlohrStereographic, stereographicEisenlohr;

    // Throws IntRangeError for a component weight outside [0, 1].
    explicit OptimalHomotopyFormulas(const kit::Inputs& in);
    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation&) const;
};

}  // namespace ConformalWorldFamily

class DoubleHemisphericStereographic final
    : public kit::Aspect<DoubleHemisphericStereographic, ConformalWorldFamily::DoubleStereographicFormulas> {
public:
    using Aspect::Aspect;
    // The component as the homotopies make it: this datum, the centre (0, 0, 0), no parameters,
    // conformal.
    explicit DoubleHemisphericStereographic(std::shared_ptr<const Datum> datum);
};
class StereographicEisenlohr final : public kit::Aspect<StereographicEisenlohr, ConformalWorldFamily::StereographicEisenlohrFormulas> {
public:
    using Aspect::Aspect;
};
class EisenlohrStereographic final : public kit::Aspect<EisenlohrStereographic, ConformalWorldFamily::EisenlohrStereographicFormulas> {
public:
    using Aspect::Aspect;
};
class OptimalHomotopy final : public kit::Aspect<OptimalHomotopy, ConformalWorldFamily::OptimalHomotopyFormulas> {
public:
    using Aspect::Aspect;
};
