/*
 * Binds the transverse Mercator core to a datum and its parameters, draws the map's outline and
 * supplies the analyzer of its distortion. The constructor sets up the core once; the outline then
 * takes its branch longitudes from it, and the analyzer receives its constants. From these the
 * analyzer evaluates partials and scales through the core's static functions, without going
 * through the projection's forward mapping.
 */
#include "projections/mercator/MercatorTransverseEllipsoidal.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "earth/Datum.h"
#include "numerics/curves/LineCurve.h"
#include "runtime/math/Elementary.h"

namespace Mercator {

namespace {

// How far the outline's parallels lie off the equator, where the branch stretches are outside.
constexpr double kOutlineLatitude = 128 * 0x1p-53;

}  // namespace

// The second argument is the third flattening n = (a − b)/(a + b) of the semi-axes, which is 0 on
// a sphere.
TransverseOfEllipsoid::TransverseOfEllipsoid(const kit::Inputs& in)
    : TransverseMercatorCore(in.datum.GetModuli(),
                             (in.datum.GetSemiMajorAxis().GetValue() - in.datum.GetSemiMinorAxis().GetValue()) /
                                 (in.datum.GetSemiMajorAxis().GetValue() + in.datum.GetSemiMinorAxis().GetValue()),
                             in.parameters.FilteredReal(kScaleFactorLabel)) {}

// The outline is a closed ring of eight pieces: four parallels next to the equator, joined by four
// straight segments. Each segment runs from the end of one parallel to the start of the next, so
// the order of the list and the direction of each parallel must change together.
IProjection::Boundary TransverseOfEllipsoid::Outline(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    // 2^-46, about 1.4e-14 rad, serves both as the latitude off the equator and as the inset of
    // the longitudes from the branch values.
    const double a = kOutlineLatitude;
    const double L = GetBranchLongitude(), L2 = GetFarBranchLongitude();
    const auto west = MakeParallel(projection, a, a - L, a - L2, 0);
    const auto east = MakeParallel(projection, a, L2 - a, L - a, 0);
    // The southern parallels retrace the northern longitudes backwards: east runs from L2 − a to L
    // − a, eastSouth from L − a to L2 − a.
    const auto eastSouth = MakeParallel(projection, -a, L - a, L2 - a, 1);
    const auto westSouth = MakeParallel(projection, -a, a - L2, a - L, 1);
    return kit::OutlineOf({west, LineCurve::Create(west->Evaluate(1), east->Evaluate(0)), east,
                           LineCurve::Create(east->Evaluate(1), eastSouth->Evaluate(0)), eastSouth,
                           LineCurve::Create(eastSouth->Evaluate(1), westSouth->Evaluate(0)), westSouth,
                           LineCurve::Create(westSouth->Evaluate(1), west->Evaluate(0))});
}

std::shared_ptr<IProjectionAnalyzer> TransverseOfEllipsoid::Analyzer(const Projection& projection) const {
    return std::make_shared<MercatorTransverseEllipsoidalAnalyzer>(projection, projection.GetDatum()->GetEccentricitySquared(),
                                                                   *this);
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

// The partials are grouped by variable, not by coordinate: first x and y by latitude, then x and y
// by longitude.
IProjectionAnalyzer::FirstOrder MercatorTransverseEllipsoidalAnalyzer::PartialsImpl(const Spherical& p) {
    const PlanePartials d = TransverseMercatorCore::PartialsAt(fPlane, fE, fKPrime, fK0, p);
    return {{d.xPhi, d.yPhi}, {d.xLambda, d.yLambda}};
}

double MercatorTransverseEllipsoidalAnalyzer::ScaleSquared(const Spherical& p) const noexcept {
    return TransverseMercatorCore::ScaleSquaredAt(fPlane, fE, fKPrime, fK0, p);
}

// The map is conformal, so the scales along the meridian and along the parallel are equal and one
// squared value answers for both.
double MercatorTransverseEllipsoidalAnalyzer::ScaleHSquaredImpl(const Spherical& p) { return ScaleSquared(p); }
double MercatorTransverseEllipsoidalAnalyzer::ScaleKSquaredImpl(const Spherical& p) { return ScaleSquared(p); }
double MercatorTransverseEllipsoidalAnalyzer::ScaleHImpl(const Spherical& p) { return lum::Sqrt(ScaleSquared(p)); }
double MercatorTransverseEllipsoidalAnalyzer::ScaleKImpl(const Spherical& p) { return lum::Sqrt(ScaleSquared(p)); }

// One evaluation and one root serve both scales, where separate calls for h and k would do the
// work twice.
IProjectionAnalyzer::Scales MercatorTransverseEllipsoidalAnalyzer::ScalesHKImpl(const Spherical& p) {
    const double k = lum::Sqrt(ScaleSquared(p));
    return {k, k};
}

}  // namespace Mercator
