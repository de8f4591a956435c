#pragma once
// The equal-area analogy map: a world map made by analogy from a conformal provider (the registered
// "August epicycloidal", made when this map is made on the default sphere, centre (0, 0); the
// registry's errors when the name is not registered). At each point the provider's Jacobian keeps
// its orientation while its indicatrix's semi-axes become (sqrt a, 1 / sqrt a), a the provider's
// largest scale factor, so the field has determinant 1; the plane point integrates that field
// along the equator to the point's longitude and up its meridian (IntegrateAnalogy). Latitudes
// within 1e-8 of a pole are moved 1e-8 towards the equator first. The whole world is its domain;
// (0, 0) maps to (0, 0), (-phi, lambda) mirrors (phi, lambda) in x. Inverts numerically; the
// catalogue does not offer it.
//
// Threads: the provider's analyzer remembers its last point, so each map (copies included) has an
// analyzer of its own and serialises its forward transforms on it.

#include "numerics/geometry/Matrix22.h"
#include "numerics/methods/ScalarFunction.h"
#include "projection/kit/AspectKit.h"

#include <memory>
#include <mutex>
#include <utility>

class IProjectionAnalyzer;

namespace Experimental {

// What an analogy provider gives: the analogy map's semi-axes where the provider's largest scale
// factor is a.
class Analogy {
public:
    virtual std::pair<double, double> AxisFactors(double a) const = 0;

protected:
    ~Analogy() = default;
};

// The August epicycloidal provider: (sqrt a, 1 / sqrt a).
class AugustProvider final : public Analogy {
public:
    std::pair<double, double> AxisFactors(double a) const override;
};

// The analogy map's Jacobian at latitude t on the meridian lambda: columns east and north, rows x
// and y: R(alpha) diag(s1, s2) R(theta - pi/2), with alpha the provider's meridian direction less
// its areal-scale gradient angle theta, (s1, s2) the provider's factors of the largest semi-axis.
Matrix22 AnalogyJacobian(IProjectionAnalyzer& analyzer, const Analogy& provider, double t, double lambda);

// The plane point of the analogy map at p: x = the integral of the second factor along the
// equator to lambda (signed) plus the integral of dx/dphi up the meridian lambda to |phi|; y = the
// integral of dy/dphi to |phi| with the sign of phi. Romberg to 1e-9 relative; cancellation passes.
Vector2 IntegrateAnalogy(const Spherical& p, IProjectionAnalyzer& analyzer, const Analogy& provider);

struct AnalogyFormulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;
    static constexpr auto kHooks = kit::Provides<AnalogyFormulas>(kit::Hook::kInDomain);

    explicit AnalogyFormulas(const kit::Inputs& in);
    AnalogyFormulas(AnalogyFormulas&& source) noexcept
        : provider(std::move(source.provider)), analyzer(std::move(source.analyzer)), august(source.august) {}
    Vector2 Forward(const Spherical& p) const;
    bool InDomain(const Spherical& p) const noexcept { return kit::InWorld(p); }
    // The meridians -pi + 1e-8 (up) and pi - 1e-8 (down) between straight tops and bottoms 1e-8
    // short of the poles.
    static IProjection::Boundary Outline(const ForwardTransformation& self);

    std::shared_ptr<IProjection> provider;
    std::shared_ptr<IProjectionAnalyzer> analyzer;
    AugustProvider august;
    mutable std::mutex lock;
};

}  // namespace Experimental

class ConformalEAEquatorial final : public kit::Aspect<ConformalEAEquatorial, Experimental::AnalogyFormulas> {
public:
    using Aspect::Aspect;
};
