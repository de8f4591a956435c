/*
 * Settles which datum an aspect works on and which centre it projects about. MakeDatum and Accepts
 * answer for the datum, and GetCenter turns the user's centre and the parameters into the aspect's
 * own. These methods change no member, so they may be called in any order.
 */
#include "catalogue/factories/Aspect.h"

#include "catalogue/factories/ParametricCenter.h"
#include "earth/Datum.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include <limits>

namespace {

using lum::kHalfPi;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// ---- requirements ----

std::shared_ptr<Datum> AspectDatum::MakeDatum(const Datum& source) const {
    // Code 0 copies the source without testing its shape, so the copy of a datum that Accepts
    // refuses is refused as well.
    if (fKind == kSphere || (fKind == kEllipsoid && source.IsEllipsoid())) return source.Clone();
    return std::make_shared<Datum>(Datum::FromGeodeticDatum(GeodeticDatum::FromName("WGS 84")));
}

bool AspectDatum::Accepts(const Datum& datum) const {
    if (fKind == kSphere) return datum.IsSphere();
    if (fKind == kEllipsoid) return datum.IsEllipsoid();
    return false;
}

std::shared_ptr<Datum> CustomAspectDatum::MakeDatum(const Datum&) const { return fDatum->Clone(); }

bool CustomAspectDatum::Accepts(const Datum& datum) const { return fDatum->Equals(datum); }

bool CustomAspectDatum::Equals(const AspectDatum& other) const {
    // The cast gives null for a plain requirement that carries code 2, and the && then stops
    // before the held datum is read.
    const auto* custom = dynamic_cast<const CustomAspectDatum*>(&other);
    return custom && GetKind() == other.GetKind() && fDatum->Equals(*custom->fDatum);
}

// ---- aspects ----

ProjectionCenter Aspect::GetCenter(const ProjectionCenter& user, const ProjectionParameterArray&) const {
    // A user centre of (0.5, 0.2, 0.1) becomes (0.5, 0.2, 0) when oblique and (0, 0, pi/2) when
    // transverse. Kinds 5 and 6 reach the default case only in a plain Aspect, since their own
    // classes override this method.
    switch (fKind) {
    case kPolar: return {kHalfPi, 0, 0};
    case kEquatorial: return {0, 0, 0};
    case kTransverse: return {0, 0, kHalfPi};
    case kOblique: return {user.GetLatitude(), user.GetLongitude(), 0};
    case kFullyOblique: return user;
    default: return {kNaN, kNaN, kNaN};
    }
}

bool Aspect::Equals(const Aspect& other) const {
    return fKind == other.GetKind() && fRequirement == other.GetAspectDatum();
}

bool CustomAspect::Equals(const Aspect& other) const {
    const auto* custom = dynamic_cast<const CustomAspect*>(&other);
    return custom && Aspect::Equals(other) && fCenter.Equals(custom->fCenter);
}

ProjectionCenter ParametricAspect::GetCenter(const ProjectionCenter&, const ProjectionParameterArray& parameters) const {
    // Compute writes its answer into this local, so a centre function must have been given at
    // construction.
    ProjectionCenter center;
    fCenter->Compute(parameters, center);
    return center;
}

bool ParametricAspect::Equals(const Aspect& other) const {
    const auto* parametric = dynamic_cast<const ParametricAspect*>(&other);
    return parametric && GetKind() == other.GetKind() && fDefaults->Equals(*parametric->fDefaults);
}
