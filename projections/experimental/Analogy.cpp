#include "projections/experimental/Analogy.h"
#include "projections/experimental/GradientAngle.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/methods/NumericalMethods.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/object/Outline.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>

namespace Experimental {

namespace {

// Near a pole the integration stops this far short of it.
constexpr double kAnalogyPoleShift = 1e-8;
constexpr double kAnalogyNearPole = 1.5707963167948966;  // pi/2 - 1e-8
constexpr double kAnalogyTolerance = 1e-9;

class AnalogyMeridianStep final : public ScalarFunction {
public:
    AnalogyMeridianStep(IProjectionAnalyzer& analyzer, const Analogy& provider, double lambda, bool y) noexcept
        : fAnalyzer(analyzer), fProvider(provider), fLambda(lambda), fY(y) {}
    double Evaluate(double t) const override {
        const Matrix22 F = AnalogyJacobian(fAnalyzer, fProvider, t, fLambda);
        return fY ? F[1].y : F[0].y;
    }

private:
    IProjectionAnalyzer& fAnalyzer;
    const Analogy& fProvider;
    double fLambda;
    bool fY;
};

class AnalogyEquatorStep final : public ScalarFunction {
public:
    AnalogyEquatorStep(IProjectionAnalyzer& analyzer, const Analogy& provider) noexcept : fAnalyzer(analyzer), fProvider(provider) {}
    double Evaluate(double t) const override { return fProvider.AxisFactors(fAnalyzer.TissotAB(Spherical(0, t, 0)).a).second; }

private:
    IProjectionAnalyzer& fAnalyzer;
    const Analogy& fProvider;
};

}  // namespace

std::pair<double, double> AugustProvider::AxisFactors(double a) const {
    const double root = lum::Sqrt(a);
    return {root, 1 / root};
}

Matrix22 AnalogyJacobian(IProjectionAnalyzer& analyzer, const Analogy& provider, double t, double lambda) {
    const Spherical p(t, lambda, 0);
    const double c = lum::Cos(t);
    const IProjectionAnalyzer::FirstOrder d = analyzer.Partials(p);
    // K = [[x_lambda / c, x_phi], [y_lambda / c, y_phi]]: the Jacobian per unit length east and north.
    const double k00 = d.lambda.x / c, k01 = d.phi.x, k10 = d.lambda.y / c, k11 = d.phi.y;
    // The larger semi-axis of K's indicatrix.
    const double g00 = k00 * k00 + k01 * k01, g01 = k00 * k10 + k01 * k11, g11 = k10 * k10 + k11 * k11;
    const double trace = g00 + g11, r = lum::Sqrt((g00 - g11) * (g00 - g11) + 4 * g01 * g01);
    const double a = lum::Sqrt((trace + r) / 2);
    const auto [s1, s2] = provider.AxisFactors(a);
    const double theta = GradientAngle(analyzer, p);
    const double alpha = Angle::NormalizedRadians(lum::Atan2(d.phi.y, d.phi.x).ToScalar() - theta);
    const double beta = theta - lum::kHalfPi;
    double sa, ca, sb, cb;
    lum::SinCos(alpha, sa, ca);
    lum::SinCos(beta, sb, cb);
    // R(alpha) diag(s1, s2) R(beta), R(u) = [[cos u, -sin u], [sin u, cos u]].
    const double m00 = ca * s1, m01 = -sa * s2, m10 = sa * s1, m11 = ca * s2;
    return Matrix22(m00 * cb + m01 * sb, -m00 * sb + m01 * cb, m10 * cb + m11 * sb, -m10 * sb + m11 * cb);
}

Vector2 IntegrateAnalogy(const Spherical& p, IProjectionAnalyzer& analyzer, const Analogy& provider) {
    const double lambda = Angle::NormalizedRadians(p.longitude);
    double phi = p.latitude;
    if (phi > kAnalogyNearPole) phi -= kAnalogyPoleShift;
    else if (phi < -kAnalogyNearPole) phi += kAnalogyPoleShift;
    const AnalogyMeridianStep xStep(analyzer, provider, lambda, false), yStep(analyzer, provider, lambda, true);
    const AnalogyEquatorStep equatorStep(analyzer, provider);
    const double X = NumericalMethods::Integrate(0, std::fabs(phi), kAnalogyTolerance, xStep);
    double Y = NumericalMethods::Integrate(0, std::fabs(phi), kAnalogyTolerance, yStep);
    double E = NumericalMethods::Integrate(0, std::fabs(lambda), kAnalogyTolerance, equatorStep);
    if (lambda < 0) E = -E;
    if (phi < 0) Y = -Y;
    return {E + X, Y};
}

AnalogyFormulas::AnalogyFormulas(const kit::Inputs&) {
    const auto factory = ProjectionManager::FindDescriptor(UTF8String("August epicycloidal"))->GetAspectList()->At(0)->Clone();
    const ProjectionCenter centre(0, 0, 0);
    provider = factory->Create(std::make_shared<const Datum>(Datum::DefaultSphere()), centre, centre, factory->GetDefaultValues()->Clone());
    // An analyzer of this map's own, not the provider's shared one.
    analyzer = provider->GetAnalyzer()->Clone();
}

Vector2 AnalogyFormulas::Forward(const Spherical& p) const {
    if (!InDomain(p)) return kit::kNoImage;
    const std::lock_guard<std::mutex> guard(lock);
    return IntegrateAnalogy(p, *analyzer, august);
}

IProjection::Boundary AnalogyFormulas::Outline(const ForwardTransformation& self) {
    using namespace BoundingPlaneCurves;
    const double e = 1e-8;
    const double west = -lum::kPi + e, east = lum::kPi - e, top = lum::kHalfPi - e, bottom = -top;
    return kit::OutlineOf({MakeMeridian(self, west, bottom, top),
                           LineCurve::Create(self.Forward(Spherical(top, west, 0)), self.Forward(Spherical(top, east, 0))),
                           MakeMeridian(self, east, top, bottom),
                           LineCurve::Create(self.Forward(Spherical(bottom, east, 0)), self.Forward(Spherical(bottom, west, 0)))});
}

}  // namespace Experimental
