#pragma once
// The test projection: an area-true world map whose local stretch is the square root (through a
// table) of the Eisenlohr map's largest scale relative to its centre, its axes set by the Eisenlohr
// map's gradient angle. The forward integrates the target partial derivatives (ModifiedPartials)
// along the equator to the point's longitude and then up that meridian (Romberg to 1e-9); the
// map is mirror-symmetric about both axes and refuses points within 0.001 rad of the poles and
// the side meridians. Inverts numerically; the catalogue does not offer it.
//
// Making it also builds the partials field on the Eisenlohr map and runs relaxation passes over
// it, writing each pass's statistics to standard error. The grid size and the number of passes
// are process-wide settings (SetTestProjectionRelaxation), by default the full grid (N = 1024:
// 101 MB of cells, 202 MB at the peak of a pass) and one pass: the passes would not converge on
// their own, so a bound is what ends the construction. The field is not consulted by the forward.
// The registered "Eisenlohr" (made on the default sphere at centre (0, 0)) is needed; the
// registry's error otherwise.

#include "projection/kit/AspectKit.h"
#include "projections/experimental/GridIntegration.h"
#include "projections/experimental/PartialsField.h"

#include <cstdint>
#include <memory>
#include <mutex>

class IProjectionAnalyzer;

namespace Experimental {

struct TestProjectionRelaxation {
    std::uint32_t gridSteps = Grid::kSteps;  // N of the field
    std::uint32_t passes = 1;                // relaxation passes run by each construction
};
// The settings constructions use from now on (copies included); the previous ones.
TestProjectionRelaxation SetTestProjectionRelaxation(const TestProjectionRelaxation& settings);

struct TestProjectionFormulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;
    static constexpr auto kHooks = kit::Provides<TestProjectionFormulas>(kit::Hook::kInDomain);
    static constexpr double kMargin = 0.001;

    explicit TestProjectionFormulas(const kit::Inputs& in);
    TestProjectionFormulas(TestProjectionFormulas&& source) noexcept;
    Vector2 Forward(const Spherical& p) const;
    bool InDomain(const Spherical& p) const noexcept;
    // The meridians -pi + 0.001 (up) and pi - 0.001 (down), joined by straight lines at the top and
    // the bottom, 0.001 short of the poles.
    static IProjection::Boundary Outline(const ForwardTransformation& self);

    std::shared_ptr<IProjection> eisenlohr;
    std::shared_ptr<IProjectionAnalyzer> analyzer;  // this map's own: it remembers its last point
    std::shared_ptr<ContinuousMap> stretch;         // Eisenlohr's relative scale k to sqrt k
    std::shared_ptr<PartialsField> field;
    RelaxationResult last{};                        // the last pass's statistics
    mutable std::mutex lock;                        // serialises the forward's use of the analyzer
};

}  // namespace Experimental

class TestProjectionEquatorial final : public kit::Aspect<TestProjectionEquatorial, Experimental::TestProjectionFormulas> {
public:
    using Aspect::Aspect;
};
