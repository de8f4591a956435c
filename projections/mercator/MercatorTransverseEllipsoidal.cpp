#include "projections/mercator/MercatorTransverseEllipsoidal.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "earth/Datum.h"
#include "numerics/curves/LineCurve.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/mercator/MercatorOutline.h"
#include "runtime/math/Elementary.h"

namespace Mercator {

namespace {

// How far the outline's parallels lie off the equator, where the branch stretches are outside.
constexpr double kOutlineLatitude = 128 * 0x1p-53;

// The central scale: parameter 0 through its own filter; 1 when it is not a real value.
double ScaleFactorOf(const ProjectionParameterArray& parameters) {
    if (parameters.Count() == 0) return 1;
    const auto* real = dynamic_cast<const RealParameterValue*>(parameters.Value(0).get());
    if (!real) return 1;
    double k0 = real->GetValue();
    real->GetFilter()->Filter(k0, k0);
    return k0;
}

TransverseMercatorCore MakeCore(const Datum& datum, const ProjectionParameterArray& parameters) {
    const double a = datum.GetSemiMajorAxis().GetValue(), b = datum.GetSemiMinorAxis().GetValue();
    return TransverseMercatorCore(datum.GetModuli(), (a - b) / (a + b), ScaleFactorOf(parameters));
}

}  // namespace

MercatorTransverseEllipsoidal::MercatorTransverseEllipsoidal(std::shared_ptr<const Datum> datum,
                                                             const ProjectionCenter& center, const ProjectionCenter& center2,
                                                             std::shared_ptr<const ProjectionParameterArray> parameters,
                                                             std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags),
      fCore(MakeCore(*GetDatum(), *GetParameters())) {
    BuildBoundary();
}

MercatorTransverseEllipsoidal::MercatorTransverseEllipsoidal(const MercatorTransverseEllipsoidal& source)
    : IProjection(source), Projection(source), fCore(MakeCore(*GetDatum(), *GetParameters())) {
    BuildBoundary();
}

std::shared_ptr<IProjection> MercatorTransverseEllipsoidal::Clone() const {
    return std::make_shared<MercatorTransverseEllipsoidal>(*this);
}

bool MercatorTransverseEllipsoidal::IsForwardDefined(const Spherical& p) const { return fCore.IsInDomain(p); }

Vector2 MercatorTransverseEllipsoidal::ForwardImpl(const Spherical& p) const { return fCore.Forward(p); }

Spherical MercatorTransverseEllipsoidal::InverseImpl(const Vector2& xy) const { return fCore.Inverse(xy); }

void MercatorTransverseEllipsoidal::BuildBoundary() {
    using namespace BoundingPlaneCurves;
    const double a = kOutlineLatitude;
    const double L = fCore.GetBranchLongitude(), L2 = fCore.GetFarBranchLongitude();
    const auto west = MakeParallel(*this, a, a - L, a - L2, 0);
    const auto east = MakeParallel(*this, a, L2 - a, L - a, 0);
    const auto eastSouth = MakeParallel(*this, -a, L - a, L2 - a, 1);
    const auto westSouth = MakeParallel(*this, -a, a - L2, a - L, 1);
    StoreBoundary(OutlineOf({west, LineCurve::Create(west->Evaluate(1), east->Evaluate(0)), east,
                             LineCurve::Create(east->Evaluate(1), eastSouth->Evaluate(0)), eastSouth,
                             LineCurve::Create(eastSouth->Evaluate(1), westSouth->Evaluate(0)), westSouth,
                             LineCurve::Create(westSouth->Evaluate(1), west->Evaluate(0))}));
}

std::shared_ptr<IProjectionAnalyzer> MercatorTransverseEllipsoidal::CreateAnalyzer() const {
    return std::make_shared<MercatorTransverseEllipsoidalAnalyzer>(*this, GetDatum()->GetEccentricitySquared(), fCore);
}

// ---- analyzer ----

MercatorTransverseEllipsoidalAnalyzer::MercatorTransverseEllipsoidalAnalyzer(const ForwardTransformation& projection,
                                                                             double eccentricitySquared,
                                                                             const TransverseMercatorCore& core) noexcept
    : ProjectionAnalyzer(projection, eccentricitySquared),
      fE(core.GetE()),
      fKPrime(core.GetKPrime()),
      fK0(core.GetK0()),
      fPlane(core.GetPlane()) {}

std::shared_ptr<IProjectionAnalyzer> MercatorTransverseEllipsoidalAnalyzer::Clone() const {
    return std::make_shared<MercatorTransverseEllipsoidalAnalyzer>(*this);
}

IProjectionAnalyzer::FirstOrder MercatorTransverseEllipsoidalAnalyzer::PartialsImpl(const Spherical& p) {
    const PlanePartials d = TransverseMercatorCore::PartialsAt(fPlane, fE, fKPrime, fK0, p);
    return {{d.xPhi, d.yPhi}, {d.xLambda, d.yLambda}};
}

double MercatorTransverseEllipsoidalAnalyzer::ScaleSquared(const Spherical& p) const noexcept {
    return TransverseMercatorCore::ScaleSquaredAt(fPlane, fE, fKPrime, fK0, p);
}

double MercatorTransverseEllipsoidalAnalyzer::ScaleHSquaredImpl(const Spherical& p) { return ScaleSquared(p); }
double MercatorTransverseEllipsoidalAnalyzer::ScaleKSquaredImpl(const Spherical& p) { return ScaleSquared(p); }
double MercatorTransverseEllipsoidalAnalyzer::ScaleHImpl(const Spherical& p) { return lum::Sqrt(ScaleSquared(p)); }
double MercatorTransverseEllipsoidalAnalyzer::ScaleKImpl(const Spherical& p) { return lum::Sqrt(ScaleSquared(p)); }

IProjectionAnalyzer::Scales MercatorTransverseEllipsoidalAnalyzer::ScalesHKImpl(const Spherical& p) {
    const double k = lum::Sqrt(ScaleSquared(p));
    return {k, k};
}

}  // namespace Mercator
