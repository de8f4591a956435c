/*
 * Prepares the blend once and then maps points through it. The constructor does the work that
 * depends only on the weight: it builds the two partner projections, takes their first derivatives
 * at the centre and folds them into the four matrix entries. Forward reads those entries with t
 * and s, and between the two ends calls the partners three times for a point.
 */
#include "projections/pseudocylindric/EckertMollweide.h"

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/parameters/ScalarParameterValues.h"

namespace PseudocylindricFamily {

namespace {

// Takes the first aspect listed under the name, with zero centres and an empty parameter array, so
// only the datum comes from the caller.
std::shared_ptr<IProjection> BlendPart(const char* name, const std::shared_ptr<const Datum>& datum) {
    const auto factory = ProjectionManager::FindEntry(UTF8String(name))->descriptor->GetAspectList()->At(0);
    const ProjectionCenter centre(0, 0, 0);
    return factory->Create(datum, centre, centre, std::make_shared<ProjectionParameterArray>());
}

}  // namespace

EckertMollweideBlend::EckertMollweideBlend(const kit::Inputs& in) {
    const RealParameterValue* weight = kit::ParameterReader::RealAt(in.parameters.Array(), 0);
    if (!weight) kit::ParameterReader::Refuse(3, "weight");
    double a = weight->GetValue();
    if (a < 1e-08) a = 0;
    t = a * a;
    // A weight of 0.5 gives t = 0.25 and s = 4/3. At t = 1 this divides by zero, so Forward must
    // return before it reads s.
    s = 1 / (1 - t);
    mollweide = BlendPart("Mollweide", in.projection.GetDatum());
    eckert = BlendPart("Eckert IV", in.projection.GetDatum());
    // J = [[x_lambda, x_phi], [y_lambda, y_phi]] of each at the centre.
    const Spherical centre(0, 0, 0);
    const IProjectionAnalyzer::FirstOrder m = mollweide->GetAnalyzer()->Partials(centre);
    const IProjectionAnalyzer::FirstOrder e = eckert->GetAnalyzer()->Partials(centre);
    const double det = e.lambda.x * e.phi.y - e.phi.x * e.lambda.y;
    const double i00 = e.phi.y / det, i01 = -e.phi.x / det, i10 = -e.lambda.y / det, i11 = e.lambda.x / det;
    const double u = 1 - t;
    // At t = 0 both factors are the identity; at t = 1 only the Jacobian terms are left.
    const double g00 = u + t * m.lambda.x, g01 = t * m.phi.x, g10 = t * m.lambda.y, g11 = u + t * m.phi.y;
    const double f00 = u + t * i00, f01 = t * i01, f10 = t * i10, f11 = u + t * i11;
    a00 = f00 * g00 + f01 * g10;
    a01 = f00 * g01 + f01 * g11;
    a10 = f10 * g00 + f11 * g10;
    a11 = f10 * g01 + f11 * g11;
}

Vector2 EckertMollweideBlend::Forward(const Spherical& p) const {
    if (!InWorld(p)) return kit::kNoImage;
    // The constructor has already turned tiny and negative weights into 0, so an exact comparison
    // catches them.
    if (t == 0) return eckert->Forward(p);
    if (t == 1) return mollweide->Forward(p);
    const Vector2 m = mollweide->Forward(p);
    const Spherical shrunk = mollweide->Inverse(Vector2{(1 - t) * m.x, (1 - t) * m.y});
    const Vector2 e = eckert->Forward(shrunk);
    const double l = s * e.x, n = s * e.y;
    return {l * a00 + n * a10, l * a01 + n * a11};
}

}  // namespace PseudocylindricFamily
