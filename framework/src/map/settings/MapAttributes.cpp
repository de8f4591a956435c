// The attribute rules of the map settings record, and the attribute interface over a record.

#include "map/settings/MapAttributes.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/transforms/SphericalTransform.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/CarryOverParameters.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "graphics/linestyles/LineStyles.h"
#include "numerics/geometry/IntRange.h"
#include "numerics/graticule/Graticule.h"
#include "projection/kit/ParameterReader.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/ProjectionError.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

namespace MapPageItemChurnDescriptor {

namespace {

// Points per millimetre of paper.
constexpr double kPointsPerMillimetre = 72 / 25.4;
// Millimetres per metre over degrees per turn: 1000 / 360, and the reciprocal the setter uses.
constexpr double kMillimetreTurnsPerMetreDegree = 0.36;
// The product of the two factors is 1, which is what lets SetNominalScale undo GetNominalScale.
// Change both or neither.
constexpr double kMetreDegreesPerMillimetreTurn = 2.7777777777777777;

// Shared by the getter and the setter. The exception has to remain a std::exception, because
// OverRecord::HasAttribute catches nothing else and turns it into false.
[[noreturn]] void RaiseUnknownAttribute() {
    throw Formatting::Exception("MapPageItem::Get() -- Map attribute hasn't been added to switch.");
}

// The aspect a projection name stands for, and the list it belongs to.
struct NamedAspect {
    // May be null even when a factory was found; BuildAspect then throws.
    std::shared_ptr<AspectList> list;
    // Not null once DefaultAspectOf has returned, so callers dereference it unchecked.
    std::shared_ptr<IProjectionFactory> factory;
};

NamedAspect DefaultAspectOf(const UTF8String& name) {
    const auto entry = ProjectionManager::FindEntry(name);
    NamedAspect named;
    named.list = entry->descriptor->GetAspectList();
    // The first aspect named by the registry entry is preferred. The descriptor's default steps in
    // when there is no list, no named aspect, or the list has nothing under that name.
    if (named.list && !entry->aspects.empty()) named.factory = named.list->At(entry->aspects.front());
    if (!named.factory) named.factory = entry->descriptor->GetDefaultAspect();
    if (!named.factory) throw ProjectionFactoryError(ProjectionFactoryError::kNoBaseProjection);
    return named;
}

std::shared_ptr<IProjectionFactory> BuildAspect(const NamedAspect& named, const ProjectionCenter& center, const Datum& datum,
                                                std::int32_t auxiliaryLatitude) {
    // A missing list and a list that cannot build for this centre and datum end in the same error,
    // so the result is not null.
    std::shared_ptr<IProjectionFactory> built =
        named.list ? named.list->Build(center, datum, auxiliaryLatitude, IProjectionFactory::kCurrentForm) : nullptr;
    if (!built) throw ProjectionFactoryError(ProjectionFactoryError::kNoBaseProjection);
    return built;
}

// A dynamic_cast of a null pointer gives null, so a null spec answers false here. Callers that
// want an absent boundary to count as no boundary must test for it themselves, as SetParameters
// does.
bool IsWholeGlobeOrNothing(const UserPathSpec* spec) {
    return dynamic_cast<const GlobalUserPathSpec*>(spec) != nullptr || dynamic_cast<const NullUserPathSpec*>(spec) != nullptr;
}

// The kind of datum the aspect requires, which may differ from the kind the map has now.
std::int32_t DatumKindOf(const IProjectionFactory& factory) { return factory.GetAspect()->GetAspectDatum()->GetKind(); }

// The centre a projection change leaves when the centre is to be kept (step 5 of the change):
// a fixed centre, or an ellipsoidal aspect's centre that differs in more than its longitude,
// gives way to the default.
ProjectionCenter KeptCenter(const ProjectionCenter& current, const IProjectionFactory& aspect) {
    const ProjectionCenter byDefault = aspect.GetDefaultCenter();
    if (aspect.GetAspectFlags().CenterFixed()) return byDefault;
    if (DatumKindOf(aspect) == AspectDatum::kSphere) return current;
    // The comparison is exact. For an ellipsoidal aspect with default (0, 0, 0), a current centre
    // of latitude 0, longitude 0.5, rotation 0 is kept; with latitude 0.1 the whole default is
    // taken and the longitude of 0.5 is lost as well.
    const bool onlyLongitudeDiffers =
        current.GetLatitude() == byDefault.GetLatitude() && current.GetRotation() == byDefault.GetRotation();
    return onlyLongitudeDiffers ? current : byDefault;
}

// Whether the current boundary gives way to the aspect's extent although it is to be kept.
bool ExtentReplacesBoundary(const UserPathSpec* current, const IProjectionFactory& aspect) {
    // A drawn region is kept whatever the aspect's extent. A whole-globe or null-type boundary
    // yields only to an extent that is narrower than the globe.
    return IsWholeGlobeOrNothing(current) && !IsWholeGlobeOrNothing(aspect.GetExtentSpec().get());
}

// Takes radians, as the factories give them, while the graticule stores degrees: pi / 2 becomes
// 90. The change is made on a clone because the graticule passed in may be shared.
std::shared_ptr<const Graticule::Class> WithPrimeMeridian(const Graticule::Class& graticule, double radians) {
    std::shared_ptr<Graticule::Class> changed = graticule.Clone();
    changed->SetPrimeMeridian(radians * lum::kDegreesPerRadian);
    return changed;
}

// Names with equal characters but different headers count as different, so ChangeProjection goes
// ahead for them.
bool SameText(const UTF8String& a, const UTF8String& b) { return a.s == b.s && a.header == b.header; }

}  // namespace

double Class::GetSemiMajorAxisMeters() const { return fDatum->GetSemiMajorAxis().ToMeters(); }

double Class::GetNominalScale() const {
    // fScale is pixels per degree of the globe. At 1 pixel per point, an fScale of 1000 makes
    // 360,000 pixels a turn, or 127 m of paper; on a circumference of 40,000,000 m the result is
    // 127 / 40,000,000, about 1:315,000.
    const double pixelsPerMillimetre = 72 * fResolution / 25.4;
    return fScale * kMillimetreTurnsPerMetreDegree / (pixelsPerMillimetre * (GetSemiMajorAxisMeters() * lum::kTwoPi));
}

void Class::SetNominalScale(double nominalScale) {
    // Solves the getter's formula for fScale, with resolution and datum as they stand. The scale
    // is stored per degree, so replacing fDatum afterwards changes the nominal scale that is read
    // back.
    fScale = GetSemiMajorAxisMeters() * (fResolution * kPointsPerMillimetre * nominalScale * lum::kTwoPi) *
             kMetreDegreesPerMillimetreTurn;
}

void Class::SetResolution(double pixelsPerPoint) {
    // Uses the old fResolution, so it must come before the next line. Going from 1 to 2 pixels per
    // point turns an fScale of 1000 into 2000, and the nominal scale, which depends on their
    // ratio, stays the same.
    fScale = pixelsPerPoint / fResolution * fScale;
    fResolution = pixelsPerPoint;
}

void Class::ChangeProjection(const ChangeProjectionDialogOutput& change) {
    // Naming the current projection changes nothing, whatever the retain flags say;
    // ResetProjectionDefaults is the way back to its defaults.
    if (SameText(change.fProjectionName, fProjectionName)) return;
    // Worked on a copy, so that a refused name or aspect leaves the record as it was.
    Class work(*this);
    work.fProjectionName = change.fProjectionName;
    const NamedAspect named = DefaultAspectOf(work.fProjectionName);
    const IProjectionFactory& aspect = *named.factory;
    const std::shared_ptr<const AspectDatum> requirement = aspect.GetAspect()->GetAspectDatum();

    // A custom requirement overrides a request to drop the datum: MakeDatum derives the new one
    // from the current datum in both cases. Otherwise the old datum is discarded for a standard
    // ellipsoid or sphere.
    if (change.fRetainDatum || requirement->GetKind() == AspectDatum::kCustom) {
        work.fDatum = requirement->MakeDatum(*work.fDatum);
    } else if (requirement->GetKind() == AspectDatum::kEllipsoid) {
        work.fDatum = std::make_shared<const Datum>(Datum::FromName(UTF8String("GRS 1980")));
    } else {
        work.fDatum = std::make_shared<const Datum>(Datum::DefaultSphere());
    }
    if (!change.fRetainInterruptions) work.fInterruption = aspect.GetDefaultInterruption();
    work.fCenter = change.fRetainCenter ? KeptCenter(work.fCenter, aspect) : aspect.GetDefaultCenter();
    // Replacing the boundary overrides fRetainCenter. The aspect's extent goes with its default
    // centre, so a centre kept on the line above is dropped again.
    if (!change.fRetainBoundaries || ExtentReplacesBoundary(work.fUserPathSpec.get(), aspect)) {
        work.fCenter = aspect.GetDefaultCenter();
        work.fUserPathSpec = aspect.GetExtentSpec();
        // An extent drawn about the aspect's own centre (a polar azimuthal's circle) moves with
        // it; one fixed to the graticule would reach the map's infinite edge.
        work.fBoundaryPolicy = aspect.GetDefaultBoundaryPolicy();
    }
    // The earlier choice was made for the old projection, so it is cleared before the new aspect
    // is built.
    work.fAuxiliaryLatitude = kUnspecified;
    // Built only now because it needs the final centre and datum; the parameters and the prime
    // meridian below are read from the built aspect.
    const std::shared_ptr<IProjectionFactory> built = BuildAspect(named, work.fCenter, *work.fDatum, work.fAuxiliaryLatitude);
    if (change.fRetainParameters && work.fParameters)
        work.fParameters = CarryOverParameters(built->GetAspectFlags(), *built->GetDefaultValues(), *work.fParameters);
    else
        work.fParameters = built->GetDefaultValues();
    // A graticule counted from meridian 0 is left alone; only one already set to another meridian
    // follows the new projection.
    if (work.fGraticule && work.fGraticule->GetPrimeMeridian() != 0)
        work.fGraticule = WithPrimeMeridian(*work.fGraticule, built->GetPrimeMeridian());
    *this = std::move(work);
}

void Class::SetParameters(std::shared_ptr<const ProjectionParameterArray> parameters) {
    // An equal array stops here, so neither the blend nor the centre is worked out again. A null
    // on either side goes on.
    if (fParameters && parameters && fParameters->Equals(*parameters)) return;
    fParameters = std::move(parameters);
    if (fBlendedProjection) {
        // A blend takes a single real parameter, its weight. An array of another shape has been
        // stored by now but leaves the blend as it was.
        if (!fParameters || fParameters->Count() != 1) return;
        const auto* fraction = kit::ParameterReader::RealAt(*fParameters, 0);
        if (!fraction) return;
        const double weight = UnitInterval::Check(fraction->GetValue());
        const std::shared_ptr<const BlendComponents> components = BlendComponents::Installed();
        if (!components) throw ProjectionError(ProjectionError::kMissingDependency);
        // The blend is taken apart and made anew from its two components at the current centre, so
        // that a new weight replaces the old one and does not act on a mix already made.
        const auto blocks = components->Components(*fBlendedProjection);
        fBlendedProjection = components->MakeBlend(blocks.first, blocks.second, fCenter, weight);
        fBlendFraction = weight;
        return;
    }
    const NamedAspect named = DefaultAspectOf(fProjectionName);
    // Only a parametric aspect derives its centre from the parameters; for other kinds the new
    // array is stored and fCenter stays.
    if (named.factory->GetAspect()->GetKind() != Aspect::kParametric || !fParameters) return;
    ProjectionCenter provisional = KeptCenter(fCenter, *named.factory);
    // Without a boundary that limits the map, the derivation starts from the default centre, even
    // where KeptCenter would have kept the current one.
    if (!fUserPathSpec || IsWholeGlobeOrNothing(fUserPathSpec.get())) provisional = named.factory->GetDefaultCenter();
    // Serves this build only; the record's own fDatum is not touched.
    const std::shared_ptr<Datum> datum = named.factory->GetAspect()->GetAspectDatum()->MakeDatum(*fDatum);
    const std::shared_ptr<IProjectionFactory> built = BuildAspect(named, provisional, *datum, kUnspecified);
    ProjectionCenter derived = provisional;
    // Adjusts derived in place. It starts as the provisional centre, so what the parameters do not
    // constrain keeps the provisional value.
    built->ConstrainCenter(derived, *fParameters);
    fCenter = derived;
}

void Class::SetAuxiliaryLatitude(std::int32_t auxiliaryLatitude) {
    // Values from kNone to kGeocentric are taken as given, so the constants between them must stay
    // contiguous. A value outside the range asks for a choice based on the current projection.
    if (auxiliaryLatitude >= kNone && auxiliaryLatitude <= kGeocentric) {
        fAuxiliaryLatitude = auxiliaryLatitude;
        return;
    }
    // With no projection built yet there is nothing to choose by, and the old value stays.
    if (!fFullProjection) return;
    const std::shared_ptr<const IProjection> projectionClass = fFullProjection->GetProjectionClass();
    const std::shared_ptr<const Datum> classDatum = projectionClass ? projectionClass->GetDatum() : fFullProjection->GetDatum();
    // The projection class's datum decides before the full projection's. A missing datum is
    // handled like a sphere and goes on to the tests below.
    if (classDatum && !classDatum->IsSphere()) {
        fAuxiliaryLatitude = kNone;
    } else if (fFullProjection->IsEqualArea()) {
        fAuxiliaryLatitude = kAuthalic;
    } else if (fFullProjection->IsConformal()) {
        fAuxiliaryLatitude = kConformal;
    } else {
        fAuxiliaryLatitude = kRectifying;
    }
}

void Class::SetInterruption(std::shared_ptr<const IInterruption::Base> interruption) {
    // An interruption with a fixed centre imposes it on the map; one without, or a null, leaves
    // fCenter alone.
    fInterruption = std::move(interruption);
    ProjectionCenter own;
    if (fInterruption && fInterruption->GetFixedCenter(own))
        fCenter = ProjectionCenter(own.GetLatitude(), own.GetLongitude(), own.GetRotation());
}

// Unlike ChangeProjection, this honours no retain flags, keeps the auxiliary latitude and adapts
// the current datum instead of substituting a standard one. The work is done on a copy, so an
// exception leaves the record as it was.
void Class::ResetProjectionDefaults() {
    Class work(*this);
    const NamedAspect named = DefaultAspectOf(work.fProjectionName);
    const IProjectionFactory& aspect = *named.factory;
    work.fDatum = aspect.GetAspect()->GetAspectDatum()->MakeDatum(*work.fDatum);
    work.fCenter = aspect.GetDefaultCenter();
    work.fInterruption = aspect.GetDefaultInterruption();
    work.fUserPathSpec = aspect.GetExtentSpec();
    work.fBoundaryPolicy = aspect.GetDefaultBoundaryPolicy();
    work.fAffineTransformation = Matrix22::Identity();
    work.fHasUndistortedLocation = false;
    // NaN goes with the cleared flag, so a reader that overlooks the flag does not get a plausible
    // position.
    work.fUndistortedLatitude = work.fUndistortedLongitude = std::numeric_limits<double>::quiet_NaN();
    work.fCropping = nullptr;
    const std::shared_ptr<IProjectionFactory> built = BuildAspect(named, work.fCenter, *work.fDatum, work.fAuxiliaryLatitude);
    work.fParameters = built->GetDefaultValues();
    work.fProjectionVersion = 0;
    // Applies to a graticule at meridian 0 too, which ChangeProjection would leave alone.
    if (work.fGraticule) work.fGraticule = WithPrimeMeridian(*work.fGraticule, built->GetPrimeMeridian());
    *this = std::move(work);
}

// Returns true when the id was handled and false for a derived value that cannot be set; an
// unknown id throws. A value of the wrong type throws std::bad_any_cast.
bool Class::SetAttribute(int id, const std::any& value) {
    using namespace MapAttribute;
    switch (id) {
    case kResetProjection: ResetProjectionDefaults(); return true;
    case kNominalScale: SetNominalScale(std::any_cast<double>(value)); return true;
    case kResolution: SetResolution(std::any_cast<double>(value)); return true;
    case kSize:
        // Records a request only. The getter answers with fWidth and fHeight, which this does not
        // change.
        fRequestedSize = std::any_cast<Vector2>(value);
        fFitToRequestedSize = true;
        return true;
    case kProjectionName: {
        ChangeProjectionDialogOutput change;
        change.fProjectionName = std::any_cast<UTF8String>(value);
        ChangeProjection(change);
        return true;
    }
    case kParameters: SetParameters(std::any_cast<std::shared_ptr<const ProjectionParameterArray>>(value)); return true;
    // The clone keeps later changes to the caller's object out of the record. The pointer must not
    // be null, and the same holds for the line styles.
    case kGraticule: fGraticule = std::any_cast<std::shared_ptr<const Graticule::Class>>(value)->Clone(); return true;
    case kCenter: fCenter = std::any_cast<ProjectionCenter>(value); return true;
    case kDatum: fDatum = std::any_cast<std::shared_ptr<const Datum>>(value); return true;
    case kDatabases: fDatabases = std::any_cast<std::vector<DatabaseAttr::Class>>(value); return true;
    case kBoundary: fUserPathSpec = std::any_cast<std::shared_ptr<const UserPathSpec>>(value); return true;
    case kLineStyles: fLineStyles = std::any_cast<std::shared_ptr<const LineStyles>>(value)->Clone(); return true;
    case kRenderQuality: fRenderQuality = std::any_cast<std::uint16_t>(value); return true;
    case kAffineTransformation: {
        const auto [a, b, c, d] = std::any_cast<AffineValue>(value);
        fAffineTransformation = Matrix22(a, b, c, d);
        return true;
    }
    case kBoundaryPolicy: fBoundaryPolicy = std::any_cast<BoundaryPolicy>(value); return true;
    case kInterruption: SetInterruption(std::any_cast<std::shared_ptr<const IInterruption::Base>>(value)); return true;
    case kAuxiliaryLatitude: SetAuxiliaryLatitude(std::any_cast<AuxiliaryLatitude>(value)); return true;
    case kDistortionSpec: fDistortionSpec = std::any_cast<std::shared_ptr<const DistortionSpec>>(value); return true;
    case kCropping: fCropping = std::any_cast<std::shared_ptr<const PostProjectionCropping>>(value); return true;
    case kKind: fKind = std::any_cast<DescriptorKind>(value); return true;
    case kChangeProjection: ChangeProjection(std::any_cast<ChangeProjectionDialogOutput>(value)); return true;
    case kGeneralizationKind: fGeneralizationKind = std::any_cast<GeneralizationKind>(value); return true;
    case kTissotNetwork: fShowTissotNetwork = std::any_cast<std::uint16_t>(value); return true;
    case kProjectionVersion: fProjectionVersion = std::any_cast<std::uint16_t>(value); return true;
    case kGeneralizationLevel: fGeneralizationLevel = std::any_cast<double>(value); return true;
    case kConvertToBezier: fConvertToBezier = std::any_cast<bool>(value); return true;
    case kUndistortedLocation: {
        const auto [has, latitude, longitude] = std::any_cast<UndistortedLocationValue>(value);
        fHasUndistortedLocation = has;
        fUndistortedLatitude = latitude;
        fUndistortedLongitude = longitude;
        return true;
    }
    // False instead of an error lets a caller pass the result of GetAllAttributes back to
    // SetAttributes, which skips these.
    case kSemiMajorAxis:
    case kCenterRotation:
    case kInverseCenterRotation:
    case kExtent:
    case kImageOrigin: return false;
    default: RaiseUnknownAttribute();
    }
}

// The type placed in the any is part of the contract: readers cast to exactly that type. Hence the
// casts to enum types below and the explicit shared_ptr to const for the parameters.
std::any Class::GetAttribute(int id) const {
    using namespace MapAttribute;
    switch (id) {
    case kNominalScale: return GetNominalScale();
    case kSemiMajorAxis: return GetSemiMajorAxisMeters();
    case kResolution: return fResolution;
    case kSize: return Vector2(fWidth, fHeight);
    case kProjectionName: return fProjectionName;
    case kParameters: return std::shared_ptr<const ProjectionParameterArray>(fParameters);
    case kGraticule: return fGraticule;
    case kCenter: return fCenter;
    case kDatum: return fDatum;
    case kDatabases: return fDatabases;
    case kBoundary: return fUserPathSpec;
    case kLineStyles: return fLineStyles;
    case kRenderQuality: return fRenderQuality;
    case kAffineTransformation:
        // Flattened row by row, in the order the setter hands to Matrix22.
        return AffineValue(fAffineTransformation[0].x, fAffineTransformation[0].y, fAffineTransformation[1].x,
                           fAffineTransformation[1].y);
    case kBoundaryPolicy: return static_cast<BoundaryPolicy>(fBoundaryPolicy);
    case kCenterRotation: return fCenterRotation;
    case kInverseCenterRotation: return fInverseCenterRotation;
    case kInterruption: return fInterruption;
    case kExtent: return ExtentValue(fExtentMin, fExtentMax);
    case kAuxiliaryLatitude: return static_cast<AuxiliaryLatitude>(fAuxiliaryLatitude);
    case kDistortionSpec: return fDistortionSpec;
    case kCropping: return fCropping;
    case kKind: return static_cast<DescriptorKind>(fKind);
    case kChangeProjection: {
        ChangeProjectionDialogOutput all;
        // Carries the current name, so setting this value on the same record ends at the
        // equal-name test in ChangeProjection and changes nothing.
        all.fProjectionName = fProjectionName;
        return all;
    }
    case kGeneralizationKind: return static_cast<GeneralizationKind>(fGeneralizationKind);
    case kImageOrigin: return fImageOrigin;
    case kTissotNetwork: return fShowTissotNetwork;
    case kProjectionVersion: return fProjectionVersion;
    case kGeneralizationLevel: return fGeneralizationLevel;
    case kConvertToBezier: return fConvertToBezier;
    case kUndistortedLocation:
        return UndistortedLocationValue(fHasUndistortedLocation, fUndistortedLatitude, fUndistortedLongitude);
    default: RaiseUnknownAttribute();
    }
}

}  // namespace MapPageItemChurnDescriptor

namespace MapSettings {

bool OverRecord::HasAttribute(int id) const {
    try {
        // Fetches the value just to see whether that throws, so the test costs as much as reading
        // the attribute.
        GetAttribute(id);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::any OverRecord::GetAttribute(int id) const { return fRecord->GetAttribute(id); }

MapAttribute::Values OverRecord::GetAllAttributes() const {
    MapAttribute::Values all;
    // The ids from kFirstReadable to kLast must be contiguous and each must have a case in the
    // getter, or the whole call throws. kResetProjection can only be set and has to lie outside
    // this range.
    for (int id = MapAttribute::kFirstReadable; id <= MapAttribute::kLast; ++id) all.emplace(id, fRecord->GetAttribute(id));
    return all;
}

void OverRecord::SetAttributes(const MapAttribute::Values& values) {
    // The setters run on a copy. If one of them or Rebuild throws, fRecord still points to the
    // unchanged record.
    auto copy = std::make_shared<MapPageItemChurnDescriptor::Class>(*fRecord);
    bool applied = false;
    // The call stands left of the || so that it runs for each value; the other way round, the
    // first success would short-circuit the rest.
    for (const auto& [id, value] : values) applied = copy->SetAttribute(id, value) || applied;
    if (!applied) return;
    // Derived fields are recomputed once, after the last value and before the copy becomes the
    // record.
    copy->Rebuild();
    fRecord = std::move(copy);
}

}  // namespace MapSettings
