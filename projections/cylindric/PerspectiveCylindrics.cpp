/*
 * Computes three cylindric maps of the sphere whose ordinate depends on latitude alone, and builds
 * their catalogue descriptors along with a preset derived from one of them. Each projection
 * settles its constants during construction and only then stores its outline, and copying repeats
 * that work. The forward pairs a longitude, scaled in one map, with an ordinate, while the inverse
 * hands the same ordinate formula to a latitude search, so the two directions have to change
 * together. The preset can be built once the central map's descriptor can be found by name.
 */
#include "projections/cylindric/PerspectiveCylindrics.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "projection/classes/ProjectionClass.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projectionbase/WrappedLongitude.h"
#include "projections/cylindric/CylindricFamily.h"
#include "runtime/math/Elementary.h"

using namespace CylindricFamily;

// ---- Braun cylindric ----

BraunEquatorial::BraunEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                 const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                                 std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    Setup();
}

// IProjection is a virtual base, so this most derived class has to pass source to it directly;
// otherwise that part would not be copied. Setup then derives the form and the outline again from
// the parameters the copy holds.
BraunEquatorial::BraunEquatorial(const BraunEquatorial& source) : IProjection(source), Projection(source) { Setup(); }

// The form has to be settled before the outline, because the outline is made from this object and
// the two forms place the poles at different ordinates.
void BraunEquatorial::Setup() {
    fAntipodal = true;
    fVersion = kVersion;
    const ProjectionParameterArray& parameters = *GetParameters();
    // Count is tested first, so Value(0) is not asked of an empty array. An array of another shape
    // keeps the antipodal form and the base version.
    if (parameters.Count() != 1 || parameters.Value(0)->GetKind() != ProjectionParameterValue::kEnumeration) {
        BuildBoundary();
        return;
    }
    fVersion = kVersion + 1;
    // The kind alone does not prove the class. If the cast fails, the form stays antipodal
    // although the version has already been raised.
    if (const auto* perspective = dynamic_cast<const EnumerationParameterValue*>(parameters.Value(0).get()))
        fAntipodal = perspective->GetSelection() == 0;
    BuildBoundary();
}

std::shared_ptr<IProjection> BraunEquatorial::Clone() const { return std::make_shared<BraunEquatorial>(*this); }

bool BraunEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

double BraunEquatorial::Ordinate(double phi) const noexcept {
    if (fAntipodal) return lum::Tan(phi * 0.5) * 2;
    double s, c;
    lum::SinCos(phi, s, c);
    // The factor 1.4 is the distance 1 + 0.4 from the projection point to the tangent cylinder,
    // which makes the slope at the equator 1. Between the poles cos phi is not negative, so the
    // divisor stays at 0.4 or more.
    return s * 1.4 / (c + 0.4);
}

Vector2 BraunEquatorial::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point), Ordinate(point.latitude)};
}

Spherical BraunEquatorial::InverseImpl(const Vector2& point) const {
    const double phi = LatitudeAtOrdinate(point.y, [this](double latitude) { return Ordinate(latitude); });
    // The test phi == phi fails only for NaN, so a search without a result puts NaN in the
    // longitude too; otherwise x is already the longitude.
    return {phi, phi == phi ? point.x : phi, 0};
}

void BraunEquatorial::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- BSAM ----

BSAMEquatorial::BSAMEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                               const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                               std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    Setup();
}

BSAMEquatorial::BSAMEquatorial(const BSAMEquatorial& source) : IProjection(source), Projection(source) { Setup(); }

// Until this runs both scales are 0 and the forward would send points to the origin, so they are
// set before the outline is built.
void BSAMEquatorial::Setup() {
    fXScale = lum::Sqrt(3) * 0.5;
    // This gives 1.8660. At latitude 30 degrees y = 1.8660 * tan 15 = 0.5 = sin 30, the height of
    // the sphere itself, as expected where the cylinder cuts it.
    fYScale = fXScale + 1;
    BuildBoundary();
}

std::shared_ptr<IProjection> BSAMEquatorial::Clone() const { return std::make_shared<BSAMEquatorial>(*this); }

bool BSAMEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 BSAMEquatorial::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point) * fXScale, lum::Tan(point.latitude * 0.5) * fYScale};
}

Spherical BSAMEquatorial::InverseImpl(const Vector2& point) const {
    const double phi = LatitudeAtOrdinate(point.y, [this](double latitude) { return lum::Tan(latitude * 0.5) * fYScale; });
    // Dividing undoes the forward's scale: x = 2.7207 gives back the longitude pi.
    return {phi, phi == phi ? point.x / fXScale : phi, 0};
}

void BSAMEquatorial::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- central cylindric ----

CentralEquatorial::CentralEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                     const ProjectionCenter& center2,
                                     std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    BuildBoundary();
}

// There are no derived fields to recompute, since the latitude limit is a compile-time constant;
// only the outline is built again, from the new object.
CentralEquatorial::CentralEquatorial(const CentralEquatorial& source) : IProjection(source), Projection(source) {
    BuildBoundary();
}

std::shared_ptr<IProjection> CentralEquatorial::Clone() const { return std::make_shared<CentralEquatorial>(*this); }

bool CentralEquatorial::IsForwardDefined(const Spherical& point) const {
    // Both limits are included, at about 84.27 degrees, and a NaN latitude fails the comparisons.
    return InWorld(point) && point.latitude >= -kLatitudeLimit && point.latitude <= kLatitudeLimit;
}

Vector2 CentralEquatorial::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point), lum::Tan(point.latitude)};
}

Spherical CentralEquatorial::InverseImpl(const Vector2& point) const {
    const double phi = LatitudeAtOrdinate(point.y, [](double latitude) { return lum::Tan(latitude); });
    return {phi, phi == phi ? point.x : phi, 0};
}

void CentralEquatorial::BuildBoundary() {
    using namespace BoundingPlaneCurves;
    const double limit = kLatitudeLimit;
    // The curves form one closed ring, each starting at the corner where the previous one ended:
    // up the left side, along the top, down the right side and back along the bottom. Changing one
    // direction alone would break the ring. The top lies at y = tan(pi/2 - 0.1), about 9.967.
    const std::shared_ptr<IPlanePath::IWritable> path = IPlanePath::NewWritable();
    path->AddCurve(MakeMeridian(*this, -kPi, -limit, limit));
    path->AddCurve(MakeParallel(*this, limit, -kPi, kPi, 1));
    path->AddCurve(MakeMeridian(*this, kPi, limit, -limit));
    path->AddCurve(MakeParallel(*this, -limit, kPi, -kPi, 0));
    path->Finish();
    auto paths = std::make_shared<std::vector<std::shared_ptr<IPlanePath::IWritable>>>();
    paths->push_back(path);
    StoreBoundary(IPlanePath::ToReadable(paths));
}

// ---- descriptors ----

namespace {

// The order of the choices is part of the contract: BraunEquatorial::Setup takes selection 0 as
// the antipodal form, so swapping the two AddChoice calls would swap the meaning of the names.
std::shared_ptr<ProjectionParameterArray> PerspectiveParameter() {
    auto perspective = std::make_shared<EnumerationParameterValue>(UTF8String("Perspective"));
    perspective->AddChoice(UTF8String("Antipodal"));
    perspective->AddChoice(UTF8String("From ⅖R"));
    perspective->SetSelection(0);
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::move(perspective), 1, 1);
    return parameters;
}

}  // namespace

BraunDescriptor::BraunDescriptor()
    : ProjectionDescriptor(UTF8String("Braun cylindric"), UTF8String("Braun"), UTF8String(), ProjectionClass::MakeCylindric(),
                           std::make_shared<AspectList>()) {
    Declare<BraunEquatorial>(*GetAspectList(),
                             {AspectDatum::kSphere, PerspectiveParameter(), {"Braun cylindric"}, {"Braun"}, 0});
}

BSAMDescriptor::BSAMDescriptor()
    : ProjectionDescriptor(UTF8String("BSAM"), UTF8String("BSAM"), UTF8String(), ProjectionClass::MakeCylindric(),
                           std::make_shared<AspectList>()) {
    Declare<BSAMEquatorial>(*GetAspectList(), {AspectDatum::kSphere, NoParameters(), {"BSAM", "БСАМ"}, {"BSAM", "БСАМ"}, 0});
}

CentralCylindricDescriptor::CentralCylindricDescriptor()
    : ProjectionDescriptor(UTF8String("central cylindric"), UTF8String("central"), UTF8String(),
                           ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
    AspectDeclaration central{AspectDatum::kSphere,
                              NoParameters(),
                              {"central cylindric", "perspective cylindric", "simple perspective cylindric"},
                              {"central", "perspective", "simple perspective"},
                              0};
    // Unlike the other two maps, this one leaves out a cap of 0.1 radian around each pole.
    central.whole = false;
    Declare<CentralEquatorial>(*GetAspectList(), central);
}

VetchDescriptor::VetchDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory)
    : SpecializationDescriptor(UTF8String("Vetch"), UTF8String("Vetch"), UTF8String(), base, std::move(factory)) {}

std::unique_ptr<IProjectionDescriptor> MakeBraunDescriptor() { return std::make_unique<BraunDescriptor>(); }

std::unique_ptr<IProjectionDescriptor> MakeBSAMDescriptor() { return std::make_unique<BSAMDescriptor>(); }

std::unique_ptr<IProjectionDescriptor> MakeCentralCylindricDescriptor() {
    return std::make_unique<CentralCylindricDescriptor>();
}

std::unique_ptr<IProjectionDescriptor> MakeVetchDescriptor() {
    const std::shared_ptr<const IProjectionDescriptor> base = ProjectionManager::FindDescriptor(UTF8String("central cylindric"));
    // The preset works on its own copy, so the base aspect's default values are left untouched.
    std::shared_ptr<ProjectionParameterArray> parameters = base->GetDefaultAspect()->GetDefaultValues()->Clone();
    // The flags are derived from the array, so this has to come before the next statement moves
    // the pointer away and leaves it null.
    const AspectFlags flags = AspectFlags::AllFixed(*parameters);
    auto factory = MakePresetFactory(*base, std::move(parameters), {"Vetch"}, {"Vetch"}, flags, {0, 0, kHalfPi}, 0);
    return std::make_unique<VetchDescriptor>(*base, std::move(factory));
}
