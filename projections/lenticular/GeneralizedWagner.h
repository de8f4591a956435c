#pragma once
// Wagner's transformation of the equatorial Lambert azimuthal equal-area map, and its presets
// Wagner VII (Hammer-Wagner) and Wagner VIII.
//
// The latitude goes to the auxiliary latitude psi with sin psi = m sin(m2 phi), the longitude is
// compressed by n, the point is projected azimuthally on the auxiliary sphere, and the image is
// stretched by a across and b up. With cos z = cos psi cos(n lambda) (z the angular distance on
// the auxiliary sphere) and k = sqrt(2 / (1 + cos z)):
//   x = a k cos psi sin(n lambda),  y = b k sin psi
// (the same numbers as 2 a sin(z/2) sqrt(1 - (sin psi / sin z)^2) and 2 b sin(z/2) sin psi / sin z,
// which lose their digits next to the axes and need series there; this form needs none).
// Equal-area exactly when m2 = 1 and a b m n = 1. No closed-form inverse.
//
// The presets add the choice "Variant" and hide the five shape parameters: every projection their
// factory makes has those rewritten from the variant's (m, m2, n, w) by the preset's parameter
// injections, with D = sqrt(m2 m n), a = w / D, b = 1 / (D w).

#include "catalogue/factories/IProjectionFactory.h"
#include "projections/lenticular/LenticularFamily.h"

namespace LenticularFamily {

// The labels of the shape parameters.
inline constexpr const char* kWagnerNote = "Note";
inline constexpr const char* kWagnerA = "0 << a";
inline constexpr const char* kWagnerB = "0 << b";
inline constexpr const char* kWagnerM = "0 << m \u2264 1";
inline constexpr const char* kWagnerM2 = "0 << m\u2082 \u2264 1";
inline constexpr const char* kWagnerN = "0 << n \u2264 1";
inline constexpr const char* kWagnerVariant = "Variant";

struct GeneralizedWagner : Formulas {
    static constexpr auto kHooks = kit::Provides<GeneralizedWagner>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The generic numeric inverse, polished by Newton's method on the forward.
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }

    explicit GeneralizedWagner(const kit::Inputs& in)
        : a(in.parameters.Real(kWagnerA)), b(in.parameters.Real(kWagnerB)), m(in.parameters.Real(kWagnerM)),
          m2(in.parameters.Real(kWagnerM2)), n(in.parameters.Real(kWagnerN)) {}

    Vector2 Forward(const Spherical& p) const noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }

    double a, b, m, m2, n;
};

// One variant of a preset: its shape (m, m2, n) and the stretch w of its a and b.
struct WagnerVariant {
    const char* name;
    double m, m2, n, w;
};

// The injections of a preset: the five shape values of the chosen variant (the first variant when
// the choice names none); an array that does not match the preset's defaults in count and kinds
// is replaced by those defaults.
class WagnerInjections final : public ParameterInjections {
public:
    // `variants` lives as long as the program (the presets' tables).
    WagnerInjections(std::shared_ptr<const ProjectionParameterArray> defaults, const WagnerVariant* variants, std::size_t count)
        : fDefaults(std::move(defaults)), fVariants(variants), fCount(count) {}
    std::shared_ptr<const ProjectionParameterArray> Convert(std::shared_ptr<const ProjectionParameterArray> parameters) const override;

private:
    std::shared_ptr<const ProjectionParameterArray> fDefaults;
    const WagnerVariant* fVariants;
    std::size_t fCount;
};

// The generalized Wagner's parameters: the note and the five shape values.
std::shared_ptr<ProjectionParameterArray> GeneralizedWagnerParameters();

// The descriptors of the two presets over the registered "generalized Wagner" (ProjectionManagerError
// 1 while it is not registered).
std::unique_ptr<IProjectionDescriptor> MakeWagnerVII();
std::unique_ptr<IProjectionDescriptor> MakeWagnerVIII();

}  // namespace LenticularFamily

class GeneralizedWagnerEquatorial final : public kit::Aspect<GeneralizedWagnerEquatorial, LenticularFamily::GeneralizedWagner> {
public:
    using Aspect::Aspect;
};
