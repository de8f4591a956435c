/*
 * Computes the map's points by integrating partial derivatives rather than from a closed formula.
 * The constructor prepares what that needs in order: the base map, its analyzer, the table of
 * stretches, then the partials field that the relaxation passes improve. Forward uses only the
 * analyzer and the table: it hands them to small integrand objects, one for each derivative and
 * path, and adds the integrals. Two locks serve different ends: a global one guards the
 * process-wide settings, and one in each map guards its analyzer.
 */
#include "projections/experimental/TestProjection.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/methods/NumericalMethods.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/object/Outline.h"
#include "projections/experimental/Conifer.h"

#include <cmath>
#include <iostream>

namespace Experimental {

namespace {

std::mutex gTestRelaxationLock;
TestProjectionRelaxation gTestRelaxation;

TestProjectionRelaxation CurrentTestRelaxation() {
    const std::lock_guard<std::mutex> guard(gTestRelaxationLock);
    return gTestRelaxation;
}

// One component of the target partials along a meridian (fixed longitude) or a parallel.
class TestProjectionStep final : public ScalarFunction {
public:
    // The first two are derivatives by latitude, the last two by longitude; Evaluate picks its
    // path from this split, so a new component must be added to its test as well.
    enum Component { kXPhi, kYPhi, kXLambda, kYLambda };
    TestProjectionStep(IProjectionAnalyzer& analyzer, const ContinuousMap& map, double fixed, Component component) noexcept
        : fAnalyzer(analyzer), fMap(map), fFixed(fixed), fComponent(component) {}
    double Evaluate(double v) const override {
        const bool alongMeridian = fComponent == kXPhi || fComponent == kYPhi;
        const TargetPartials m = ModifiedPartials(fAnalyzer, alongMeridian ? Spherical(v, fFixed, 0) : Spherical(fFixed, v, 0), fMap);
        switch (fComponent) {
            case kXPhi: return m.xPhi;
            case kYPhi: return m.yPhi;
            case kXLambda: return m.xLambda;
            default: return m.yLambda;
        }
    }

private:
    // Borrowed, as is the table below: both must outlive the step, which Forward makes as a
    // temporary for a single integral.
    IProjectionAnalyzer& fAnalyzer;
    const ContinuousMap& fMap;
    double fFixed;
    Component fComponent;
};

constexpr double kTestTolerance = 1e-9;

}  // namespace

// Reads and writes under one lock, so the settings returned are exactly those replaced and a
// caller can put them back later.
TestProjectionRelaxation SetTestProjectionRelaxation(const TestProjectionRelaxation& settings) {
    const std::lock_guard<std::mutex> guard(gTestRelaxationLock);
    const TestProjectionRelaxation previous = gTestRelaxation;
    gTestRelaxation = settings;
    return previous;
}

// The inputs are ignored: the base map is centred at (0, 0) whatever centre was asked for.
TestProjectionFormulas::TestProjectionFormulas(const kit::Inputs&) {
    const auto factory = ProjectionManager::FindDescriptor(UTF8String("Eisenlohr"))->GetAspectList()->At(0);
    const ProjectionCenter centre(0, 0, 0);
    eisenlohr = factory->Create(std::make_shared<const Datum>(Datum::DefaultSphere()), centre, centre, factory->GetDefaultValues()->Clone());
    analyzer = eisenlohr->GetAnalyzer()->Clone();
    const Integrator integrator(0, 0, 1);
    const EisenlohrConifer conifer(integrator, *analyzer);
    stretch = std::make_shared<ContinuousMap>();
    // The table keeps its full resolution even when the settings ask for a coarser field. At the
    // pole k = 3 + 2 sqrt 2, whose root is 1 + sqrt 2, about 2.414.
    for (std::uint32_t i = 0; i <= Grid::kSteps; ++i) {
        const double k = conifer.ScaleAt(i * Grid::kStep);
        stretch->Append(k, std::sqrt(k));
    }
    // Copied once, so a change made by another thread cannot alter the pass count halfway. With 0
    // passes the field stays as built and last stays all zeros.
    const TestProjectionRelaxation settings = CurrentTestRelaxation();
    field = std::make_shared<PartialsField>(*analyzer, *stretch, settings.gridSteps);
    for (std::uint32_t pass = 0; pass < settings.passes; ++pass) {
        last = RelaxPartialsField(*field);
        std::cerr << "Average error: " << last.mean << "; SD: " << last.deviation << "\n";
    }
}

// Written out because a std::mutex cannot be moved: the new object gets its own unlocked one. No
// Forward may be running on the source, whose pointers are null afterwards.
TestProjectionFormulas::TestProjectionFormulas(TestProjectionFormulas&& source) noexcept
    : eisenlohr(std::move(source.eisenlohr)),
      analyzer(std::move(source.analyzer)),
      stretch(std::move(source.stretch)),
      field(std::move(source.field)),
      last(source.last) {}

// The bounds are included because Outline runs along exactly these values; a NaN coordinate fails
// the comparisons.
bool TestProjectionFormulas::InDomain(const Spherical& p) const noexcept {
    return kit::InWorld(p) && p.latitude >= -lum::kHalfPi + kMargin && p.latitude <= lum::kHalfPi - kMargin &&
           p.longitude >= -lum::kPi + kMargin && p.longitude <= lum::kPi - kMargin;
}

// For (-0.5, 1.2) this integrates along the equator to 1.2, then up to latitude 0.5, and negates
// y. Where the cross derivatives disagree another path would end elsewhere, so this order is part
// of the map's definition.
Vector2 TestProjectionFormulas::Forward(const Spherical& p) const {
    if (!InDomain(p)) return kit::kNoImage;
    const double a = std::fabs(p.latitude), b = std::fabs(p.longitude);
    const std::lock_guard<std::mutex> guard(lock);
    using S = TestProjectionStep;
    const double xUp = NumericalMethods::Integrate(0, a, kTestTolerance, S(*analyzer, *stretch, b, S::kXPhi));
    const double xAlong = NumericalMethods::Integrate(0, b, kTestTolerance, S(*analyzer, *stretch, 0, S::kXLambda));
    const double yUp = NumericalMethods::Integrate(0, a, kTestTolerance, S(*analyzer, *stretch, b, S::kYPhi));
    const double yAlong = NumericalMethods::Integrate(0, b, kTestTolerance, S(*analyzer, *stretch, 0, S::kYLambda));
    double x = xAlong + xUp, y = yAlong + yUp;
    if (p.latitude < 0) y = -y;
    if (p.longitude < 0) x = -x;
    return {x, y};
}

IProjection::Boundary TestProjectionFormulas::Outline(const ForwardTransformation& self) {
    using namespace BoundingPlaneCurves;
    const double m = kMargin;
    const auto west = MakeMeridian(self, -lum::kPi + m, -lum::kHalfPi + m, lum::kHalfPi - m);
    const auto east = MakeMeridian(self, lum::kPi - m, lum::kHalfPi - m, -lum::kHalfPi + m);
    // The straight edges start and end at the meridians' computed end points, so the four pieces
    // close without a gap.
    return kit::OutlineOf({west, LineCurve::Create(west->Evaluate(1), east->Evaluate(0)), east,
                           LineCurve::Create(east->Evaluate(1), west->Evaluate(0))});
}

}  // namespace Experimental
