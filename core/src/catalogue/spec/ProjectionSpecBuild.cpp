// Building a map's full projection from its projection specification.

#include "catalogue/spec/ProjectionSpec.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "boundaries/transforms/LatitudeTransforms.h"
#include "boundaries/transforms/PlaneTransforms.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "evaluation/full/FullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/kit/ParameterReader.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/ProjectionError.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <optional>

namespace {

using lum::kPi;
using lum::kRadiansPerDegree;
// Counts passes of the loop in MakeClassInPlace, so at most two repairs are ever tried: the one
// made after a third refusal is followed by the throw.
constexpr int kAttempts = 3;

// The sphere a sphere-only aspect works on for an ellipsoidal datum: radius a·2M/π (the
// rectifying sphere) for the unspecified and rectifying options, the authalic radius for the
// authalic option, a for every other.
std::shared_ptr<const Datum> SphereFor(const Datum& datum, std::int32_t option) {
    // The factor multiplies the semimajor axis. For a quarter meridian of π/2, that of a unit
    // sphere, the rectifying factor is 2·(π/2)/π = 1, so the radius would stay a.
    double factor = 1;
    if (option == ProjectionSpec::kUnspecified || option == ProjectionSpec::kRectifying)
        factor = 2 * RectifyingLatitude(datum.GetModuli()).QuarterMeridian() / kPi;
    else if (option == ProjectionSpec::kAuthalic)
        factor = AuthalicLatitude(datum.GetModuli()).RadiusRatio();
    const DistanceUnits radius = DistanceUnits::Scaled(factor, datum.GetSemiMajorAxis());
    return std::make_shared<const Datum>(Datum::FromEllipsoid(Ellipsoid::FromAxes(UTF8String(), radius, radius, -1)));
}

// Gives the default at position i when it is a real value with a weight's filter, otherwise null,
// which tells RestoreWeights to leave that position alone.
const RealParameterValue* WeightDefault(const ProjectionParameterArray& defaults, std::uint64_t i) {
    const RealParameterValue* real = kit::ParameterReader::RealAt(defaults, i);
    return real && kit::ParameterReader::IsWeight(*real) ? real : nullptr;
}

// Weights between two projections come back from a document with the plain real filter: where
// the default at a position holds a weight's filter, the working parameters (copied on the first
// change) get that filter back. Returns false when a weight lies outside 0..1.
bool RestoreWeights(std::shared_ptr<const ProjectionParameterArray>& parameters, const ProjectionParameterArray& defaults) {
    std::shared_ptr<ProjectionParameterArray> copy;
    bool legal = true;
    // The two arrays may differ in length, so only positions present in both are compared; a wrong
    // count is left for the factory to refuse.
    const std::uint64_t count = std::min(parameters->Count(), defaults.Count());
    for (std::uint64_t i = 0; i < count; ++i) {
        const RealParameterValue* standard = WeightDefault(defaults, i);
        const RealParameterValue* weight = standard ? kit::ParameterReader::RealAt(*parameters, i) : nullptr;
        if (!weight) continue;
        const double w = weight->GetValue();
        // Written as a negated range test so that NaN, for which both comparisons are false, also
        // counts as outside.
        if (!(w >= 0 && w <= 1)) legal = false;
        if (kit::ParameterReader::IsWeight(*weight)) continue;
        // The array is shared and const, so the first filter to be restored clones it and later
        // ones change the same clone. `weight` must not be read after this point: replacing
        // `parameters` may release the array it points into.
        if (!copy) {
            copy = parameters->Clone();
            parameters = copy;
        }
        kit::ParameterReader::RealAt(*copy, i)->SetFilter(standard->GetFilter());
    }
    return legal;
}

// The comparison is exact because it only lets FinishInPlace skip a post-transform that would do
// nothing; a matrix that is off by rounding is simply applied.
bool IsIdentity(const GraphicsMatrix& m) {
    return m[0].x == 1 && m[0].y == 0 && m[1].x == 0 && m[1].y == 1 && m[2].x == 0 && m[2].y == 0;
}

// The forward and inverse transforms into an auxiliary latitude, and what the latitude does to
// the placement.
struct LatitudeTransforms {
    std::shared_ptr<const SphericalTransform> forward;
    std::shared_ptr<const SphericalTransform> inverse;
};

// Rescales `placement` in place for the authalic and rectifying kinds, so it has to run before the
// placement is handed to the base projection. An empty result means that the latitude passes
// unchanged. The caller must already have resolved kUnspecified, which would otherwise fall into
// the default case.
std::optional<LatitudeTransforms> MakeLatitudeTransforms(std::int32_t kind, const Moduli& moduli, GraphicsMatrix& placement) {
    switch (kind) {
    case ProjectionSpec::kConformal:
        return LatitudeTransforms{std::make_shared<ConformalLatitudeTransform>(moduli),
                                  std::make_shared<InverseConformalLatitudeTransform>(moduli)};
    case ProjectionSpec::kAuthalic: {
        // Both scales take the same factor, so the shape is kept and only the size changes: a
        // ratio of 0.998 turns scales of 1 and 1 into 0.998 and 0.998.
        const double ratio = AuthalicLatitude(moduli).RadiusRatio();
        placement.SetScaleX(placement.GetScaleX() * ratio);
        placement.SetScaleY(placement.GetScaleY() * ratio);
        return LatitudeTransforms{std::make_shared<AuthalicLatitudeTransform>(moduli),
                                  std::make_shared<InverseAuthalicLatitudeTransform>(moduli)};
    }
    case ProjectionSpec::kRectifying:
        // Only the y scale changes. On a unit sphere the quarter meridian is π/2, and π/2 · 2M/π =
        // M, the ellipsoid's own quarter meridian, while lengths along x stay as they are.
        placement.SetScaleY(placement.GetScaleY() * 2 * RectifyingLatitude(moduli).QuarterMeridian() / kPi);
        return LatitudeTransforms{std::make_shared<RectifyingLatitudeTransform>(moduli),
                                  std::make_shared<InverseRectifyingLatitudeTransform>(moduli)};
    case ProjectionSpec::kParametric:
        return LatitudeTransforms{std::make_shared<ParametricLatitudeTransform>(moduli),
                                  std::make_shared<InverseParametricLatitudeTransform>(moduli)};
    case ProjectionSpec::kGeocentric:
        return LatitudeTransforms{std::make_shared<GeocentricLatitudeTransform>(moduli),
                                  std::make_shared<InverseGeocentricLatitudeTransform>(moduli)};
    default: return std::nullopt;
    }
}

// The post-transform that makes the complete projection free of distortion at (latitude,
// longitude) in degrees, given that projection as it stands: its derivatives there become those
// of the ellipsoid itself in units of the semimajor axis, ∂x/∂λ = cos φ / W and
// ∂y/∂φ = (1 - e²) / W³ with W = √(1 - e² sin² φ), and no cross terms.
GraphicsMatrix UndistortionMatrix(const IFullProjection& projection, double latitude, double longitude, double e2) {
    const double phi = latitude * kRadiansPerDegree, lambda = longitude * kRadiansPerDegree;
    const IProjectionAnalyzer::FirstOrder partials = projection.GetAnalyzer()->Partials(Spherical(phi, lambda, 0));
    // A NaN in any of the four derivatives survives the addition, so one test covers them all.
    const double sum = partials.phi.x + partials.lambda.x + partials.phi.y + partials.lambda.y;
    if (std::isnan(sum)) throw ProjectionError(ProjectionError::kUndistortedLocationOffMap);
    // The rows are x and y, the columns longitude and latitude, which is the column-vector form of
    // the derivatives.
    const Matrix22 jacobian(partials.lambda.x, partials.phi.x, partials.lambda.y, partials.phi.y);
    const double s = std::sin(phi), w = std::sqrt(1 - e2 * s * s);
    // On the equator with e² = 0.01, W is 1 and the target is diagonal with 1 and 0.99.
    const Matrix22 target(std::cos(phi) / w, 0, 0, (1 - e2) / (w * w * w));
    // This equals target · jacobian⁻¹, so m applied after the projection turns its jacobian into
    // the target. With a jacobian of diag(2, 1) and a target of diag(1, 1), m is diag(0.5, 1).
    const Matrix22 m = (jacobian * target.Inverse()).Inverse();
    // m acts on column vectors; the plane transforms take row vectors.
    return GraphicsMatrix(m[0].x, m[1].x, m[0].y, m[1].y, 0, 0);
}

}  // namespace

void ProjectionSpec::BuildFullProjection() {
    // One working copy serves both steps, so a failure in the second also discards the name, datum
    // and parameter repairs of the first. Calling the two public methods in turn differs:
    // MakeProjectionClass commits its repairs before finishing begins.
    ProjectionSpec work(*this);
    ProjectionCenter adjusted;
    bool sphereOnly = false;
    const std::shared_ptr<const IProjection> projectionClass = work.MakeClassInPlace(adjusted, sphereOnly);
    work.FinishInPlace(projectionClass, sphereOnly, adjusted);
    *this = std::move(work);
}

std::shared_ptr<const IProjection> ProjectionSpec::MakeProjectionClass(ProjectionCenter& adjustedCenter, bool& sphereOnly) {
    ProjectionSpec work(*this);
    // The results go through locals so that the caller's variables, like the specification itself,
    // change only after success.
    ProjectionCenter adjusted;
    bool sphere = false;
    std::shared_ptr<const IProjection> projectionClass = work.MakeClassInPlace(adjusted, sphere);
    *this = std::move(work);
    adjustedCenter = adjusted;
    sphereOnly = sphere;
    return projectionClass;
}

void ProjectionSpec::FinishFullProjection(std::shared_ptr<const IProjection> projectionClass, bool sphereOnly,
                                          const ProjectionCenter& adjustedCenter) {
    ProjectionSpec work(*this);
    // The class, the flag and the centre belong together as results of one MakeProjectionClass
    // call. That call may also have replaced fDatum, which is used here as it now stands.
    work.FinishInPlace(projectionClass, sphereOnly, adjustedCenter);
    *this = std::move(work);
}

// Changes this object as it goes, including on attempts that end in a throw, so it must run on a
// working copy, as both callers do.
std::shared_ptr<const IProjection> ProjectionSpec::MakeClassInPlace(ProjectionCenter& adjustedCenter, bool& sphereOnly) {
    const std::shared_ptr<const ProjectionManager::Entry> entry =
        ProjectionManager::FindEntry(UTF8String(fProjectionName.s));
    if (!fDatum) throw DatumError(DatumError::kUninitialized);
    const std::shared_ptr<AspectList> aspects = entry->descriptor->GetAspectList();
    // The aspect is chosen once, for the centre, datum, option and version as they stand on entry.
    // The repairs below retry the same factory and do not choose again.
    const std::shared_ptr<IProjectionFactory> factory =
        aspects ? aspects->Build(fCenter, *fDatum, fAuxiliaryLatitude, fProjectionVersion) : nullptr;
    if (!factory) throw ProjectionFactoryError(ProjectionFactoryError::kNoBaseProjection);
    const std::shared_ptr<const Aspect> aspect = factory->GetAspect();
    const std::shared_ptr<const AspectDatum> requirement = aspect->GetAspectDatum();
    const std::shared_ptr<const ProjectionParameterArray> defaults = factory->GetDefaultValues();
    // Without parameters the defaults serve to work out the centre; the first attempt below then
    // refuses the empty pointer and installs a copy of them.
    const ProjectionCenter userCenter = aspect->GetCenter(fCenter, fParameters ? *fParameters : *defaults);

    std::int32_t failure = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Worked out anew on each attempt because a repair may have replaced fDatum. The
        // substitute sphere goes to the class only: fDatum stays an ellipsoid, which is how
        // FinishInPlace knows that an auxiliary latitude is needed.
        const std::shared_ptr<const Datum> classDatum =
            fDatum->IsEllipsoid() && requirement->GetKind() == AspectDatum::kSphere ? SphereFor(*fDatum, fAuxiliaryLatitude)
                                                                                    : fDatum;
        std::shared_ptr<const IProjection> made;
        std::optional<std::int32_t> refusal;
        try {
            // Both checks throw inside the try so that they take the same repair path as the
            // factory's own refusals. Errors of other types are not caught and end the build.
            if (!fParameters) throw ProjectionFactoryError(ProjectionFactoryError::kWrongParameterCount);
            if (!RestoreWeights(fParameters, *defaults)) throw ProjectionFactoryError(ProjectionFactoryError::kParameterOutOfRange);
            made = factory->Create(classDatum, userCenter, fCenter, fParameters);
        } catch (const ProjectionFactoryError& e) {
            refusal = e.Code();
        }

        // The name the menus offer for this aspect.
        bool offered = false;
        for (std::uint64_t k = 0; k < factory->MenuNameCount() && !offered; ++k) offered = factory->MenuName(k) == fProjectionName;
        if (!offered) fProjectionName = factory->MenuName(0);

        if (!refusal) {
            // Derived from the centre and parameters the finished class holds, which may be
            // repaired ones, and not from those requested. FinishInPlace turns from this centre to
            // the class's second centre.
            adjustedCenter = aspect->GetCenter(made->GetCenter2(), *made->GetParameters());
            sphereOnly = requirement->GetKind() == AspectDatum::kSphere;
            return made;
        }
        failure = *refusal;
        // Each repair is tested by the next attempt. A specification with no parameters and an
        // unsuitable datum uses all three: the first refusal brings the default parameters, the
        // second replaces the datum, and the third attempt can succeed.
        switch (failure) {
        case ProjectionFactoryError::kDatumNotAllowed: fDatum = requirement->MakeDatum(*fDatum); break;
        case ProjectionFactoryError::kInvariantCountMismatch:
        case ProjectionFactoryError::kWrongParameterCount:
        case ProjectionFactoryError::kWrongParameterType:
        case ProjectionFactoryError::kParameterOutOfRange: fParameters = defaults->Clone(); break;
        default: throw ProjectionFactoryError(failure);
        }
    }
    // Reached when the third attempt was refused too; the code thrown is that of the last refusal,
    // not the first.
    throw ProjectionFactoryError(failure);
}

void ProjectionSpec::FinishInPlace(const std::shared_ptr<const IProjection>& projectionClass, bool sphereOnly,
                                   const ProjectionCenter& adjustedCenter) {
    const std::shared_ptr<const Datum> datum = fDatum;
    if (!datum) throw DatumError(DatumError::kUninitialized);
    // An auxiliary latitude is needed only where an ellipsoidal datum meets a class that takes a
    // sphere. In other cases the stored option has no effect on this step.
    const bool auxiliaryLatitude = datum->IsEllipsoid() && sphereOnly;
    const Rect2 crop = fCropping ? fCropping->fCropRectangle : Rect2();
    GraphicsMatrix placement = GraphicsMatrix::FromMatrix22(fAffineTransformation, {0, 0});
    fCenterRotation.reset();
    fInverseCenterRotation.reset();

    std::shared_ptr<IFullProjection> base = FullProjection::Create(projectionClass, datum);
    if (fInterruption && !fInterruption->IsNil()) {
        base->SetForwardInterceptor(fInterruption->MakeForwardInterceptor(*projectionClass));
        // A scheme that inverts its lobes through the class's own inverse spares the interrupted
        // map the numeric inverse (the inverse interceptor is the concrete full projection's).
        if (auto inverse = fInterruption->MakeInverseInterceptor(*projectionClass))
            if (auto* concrete = dynamic_cast<FullProjection*>(base.get())) concrete->SetInverseInterceptor(std::move(inverse));
        // The boundary is built from the projection itself, so the interceptors are set first.
        base->SetBoundary(fInterruption->BuildBoundary(*base));
        // A second wrapper around the interrupted projection takes the crop and the placement
        // below, leaving the inner one as the interruption set it up.
        base = FullProjection::Create(base, datum);
    }
    // A rectangle with even one NaN edge counts as no crop.
    if (!std::isnan(crop.x0) && !std::isnan(crop.y0) && !std::isnan(crop.x1) && !std::isnan(crop.y1))
        base->SetCropRectangle(crop);

    std::optional<LatitudeTransforms> latitude;
    if (auxiliaryLatitude) {
        std::int32_t kind = fAuxiliaryLatitude;
        // The unspecified option follows the property the base projection keeps: conformal is
        // asked first, then equal-area, and rectifying is left for the rest.
        if (kind == kUnspecified) kind = base->IsConformal() ? kConformal : base->IsEqualArea() ? kAuthalic : kRectifying;
        latitude = MakeLatitudeTransforms(kind, datum->GetModuli(), placement);
    }

    std::shared_ptr<IFullProjection> full;
    // The undistorting matrix depends on the derivatives of the complete projection, rotation and
    // latitude included. The first pass therefore builds it without the correction, and the second
    // measures that result and builds again.
    const int passes = fHasUndistortedLocation ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass == 1) {
            // With row vectors the left factor acts first: the placement, then the correction,
            // which was measured on a projection that already contained the placement.
            placement = placement * UndistortionMatrix(*full, fUndistortedLatitude, fUndistortedLongitude,
                                                       base->GetDatum()->GetEccentricitySquared());
        }
        // The second pass sets the transform even when the product is the identity, because `base`
        // may still carry the one from the first pass.
        if (pass == 1 || !IsIdentity(placement)) {
            base->SetPostTransformCopy(TransformChain::MakeFrame(placement));
            // `!` gives the inverse matrix. It is set together with the forward one so that the
            // two directions stay in step.
            base->SetInversePostTransform(TransformChain::MakeFrame(!placement));
        }
        // A clone keeps fFullProjection and fBaseProjection separate objects even when neither a
        // rotation nor a latitude wraps it below.
        full = base->CloneFull();
        const ProjectionCenter& center2 = projectionClass->GetCenter2();
        const auto rotation = std::make_shared<const CoordinateRotation>(adjustedCenter, center2);
        const auto inverseRotation = std::make_shared<const InverseCoordinateRotation>(adjustedCenter, center2);
        fCenterRotation = rotation;
        fInverseCenterRotation = inverseRotation;
        if (latitude && rotation->TurnsByMatrix()) {
            // The rotation in a projection of its own, inside the latitude's: there the class reads
            // the turned unit vector (and inverts to one) without the rotation's angles being taken.
            full = FullProjection::Create(full, datum);
            full->SetPreTransformCopy(rotation);
            full->SetInversePreTransformCopy(inverseRotation);
            // This outer wrapper acts first going forward: the latitude is converted, then the
            // inner projection turns the point and hands it to the class. Going back, the steps
            // run in reverse.
            full = FullProjection::Create(full, datum);
            full->SetPreTransformCopy(latitude->forward);
            full->SetInversePreTransformCopy(latitude->inverse);
        } else if (latitude) {
            // A turn about the polar axis moves only the longitude, the latitude transform only the
            // latitude: the latitude is taken last forward and first back, so that it may write the
            // unit vector the class reads and read the one it inverts to.
            full = FullProjection::Create(full, datum);
            // In Compose the transform applied first stands second: rotation then latitude going
            // forward, inverse latitude then inverse rotation going back.
            full->SetPreTransformCopy(SphericalTransform::Compose(latitude->forward, rotation));
            full->SetInversePreTransformCopy(SphericalTransform::Compose(inverseRotation, latitude->inverse));
        } else if (!rotation->IsIdentity()) {
            // Reached only when no auxiliary latitude applies. With an identity rotation no
            // wrapper is added and `full` stays the plain clone.
            full = FullProjection::Create(full, datum);
            full->SetPreTransformCopy(rotation);
            full->SetInversePreTransformCopy(inverseRotation);
        }
    }

    fBaseProjection = base;
    fFullProjection = full;
    // The centre and version really used replace those requested, so Write stores them and a later
    // build asks the aspect list for this version.
    fCenter = full->GetCenter2();
    fProjectionVersion = full->GetVersion();
}

std::int32_t DefaultAuxiliaryLatitude(const IProjectionDescriptor& descriptor, const ProjectionCenter& center,
                                      const Datum& datum) {
    const Datum working = datum.IsSphere() ? Datum::WGS84() : datum;
    const std::shared_ptr<AspectList> aspects = descriptor.GetAspectList();
    // Asking with kUnspecified and version 0 keeps the proposal independent of any option or
    // version a specification already holds.
    const std::shared_ptr<IProjectionFactory> factory =
        aspects ? aspects->Build(center, working, ProjectionSpec::kUnspecified, 0) : nullptr;
    if (!factory) throw ProjectionFactoryError(ProjectionFactoryError::kNoBaseProjection);
    // This matches FinishInPlace, which applies an auxiliary latitude only to a sphere-only
    // aspect.
    if (factory->GetAspect()->GetAspectDatum()->GetKind() != AspectDatum::kSphere) return ProjectionSpec::kNone;
    // The factory is asked because no class is created here, whereas FinishInPlace can ask the
    // finished base projection. Equal area is tested before conformality.
    if (factory->IsEqualArea()) return ProjectionSpec::kAuthalic;
    if (factory->IsConformal()) return ProjectionSpec::kConformal;
    return ProjectionSpec::kRectifying;
}
