// What every projection factory holds and does.

#include "catalogue/factories/IProjectionFactory.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/factories/ParametricCenter.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projectionbase/ProjectionFactoryError.h"

#include <limits>

namespace {

// Chooses the aspect class by kind. The default centre matters only to kind 5, the defaults and
// the centre function only to kind 6. Any other code gives a plain Aspect, whose GetCenter answers
// NaN when it does not know the kind. Each class clones the datum requirement, so the caller's
// object need not outlive the call.
std::shared_ptr<const Aspect> MakeAspect(std::int32_t kind, const AspectDatum& aspectDatum,
                                         const ProjectionCenter& defaultCenter,
                                         const std::shared_ptr<const ProjectionParameterArray>& defaults,
                                         const std::shared_ptr<const ParametricCenter>& parametricCenter) {
    if (kind == IProjectionFactory::kCustomAspect) return std::make_shared<CustomAspect>(defaultCenter, aspectDatum);
    if (kind == IProjectionFactory::kParametricAspect)
        return std::make_shared<ParametricAspect>(parametricCenter, defaults, aspectDatum);
    return std::make_shared<Aspect>(kind, aspectDatum);
}

// A null list behaves like an empty one, so callers may ask for names before the factory is
// initialised.
UTF8String NameAt(const std::shared_ptr<const NameList>& names, std::uint64_t k) {
    return names && k < names->size() ? (*names)[k] : UTF8String();
}

}  // namespace

IProjectionFactory::IProjectionFactory() : fPrimeMeridian(std::numeric_limits<double>::quiet_NaN()) {}

// Aspect::Clone is virtual, so the copy keeps its derived class; copied as a plain Aspect, a
// custom one would lose its fixed centre. Members that are null in the source stay null, which
// lets a factory be copied before it is initialised.
IProjectionFactory::IProjectionFactory(const IProjectionFactory& source)
    : fVersion(source.fVersion),
      fAspect(source.fAspect ? source.fAspect->Clone() : nullptr),
      fDefaultValues(source.fDefaultValues),
      fMenuNames(source.fMenuNames ? std::make_shared<const NameList>(*source.fMenuNames) : nullptr),
      fFullNames(source.fFullNames ? std::make_shared<const NameList>(*source.fFullNames) : nullptr),
      fDefaultInterruption(source.fDefaultInterruption ? source.fDefaultInterruption->Clone() : nullptr),
      fDefaultCenter(source.fDefaultCenter),
      fExtentSpec(source.fExtentSpec ? source.fExtentSpec->Clone() : nullptr),
      fAspectCode(source.fAspectCode),
      fPrimeMeridian(source.fPrimeMeridian),
      fFlags(source.fFlags),
      fProperties(source.fProperties),
      fParametricCenter(source.fParametricCenter),
      fInjections(source.fInjections) {}

IProjectionFactory::~IProjectionFactory() = default;

// Works in three stages: the aspect and the hidden defaults are prepared in locals, then the
// members are stored, then the name counts are compared. An exception in the first stage therefore
// leaves an already filled factory as it was. The parameter injections are not touched, so a clone
// that is initialised again keeps those it was copied with.
IProjectionFactory& IProjectionFactory::Initialize(
    std::uint16_t version, std::int32_t aspectKind, const AspectDatum& aspectDatum,
    std::shared_ptr<const ProjectionParameterArray> defaultValues, std::shared_ptr<const NameList> menuNames,
    std::shared_ptr<const NameList> fullNames, const AspectFlags& flags, std::shared_ptr<const UserPathSpec> extentSpec,
    std::int32_t aspectCode, const ProjectionCenter& defaultCenter, std::uint8_t properties,
    std::shared_ptr<const IInterruption::Base> defaultInterruption, double primeMeridian,
    std::shared_ptr<const ParametricCenter> parametricCenter) {
    // Uses the defaults as they were passed in: a parametric aspect holds the caller's array even
    // when the factory goes on to store a clone with hidden parameters.
    std::shared_ptr<const Aspect> aspect = MakeAspect(aspectKind, aspectDatum, defaultCenter, defaultValues, parametricCenter);

    // Invariant parameters are hidden from the user, in a copy: the caller's array stays as it is.
    const std::uint64_t n = flags.ParameterCount();
    bool anyInvariant = false;
    for (std::uint64_t i = 0; i < n && !anyInvariant; ++i) anyInvariant = flags.IsInvariant(i);
    if (anyInvariant) {
        // Hiding goes by position, so both counts must agree. Flags for 3 parameters with bit 9
        // set need exactly 3 defaults, of which parameter 1 is hidden; null or 2 defaults throw.
        if (!defaultValues || n != defaultValues->Count())
            throw ProjectionFactoryError(ProjectionFactoryError::kInvariantCountMismatch);
        std::shared_ptr<ProjectionParameterArray> hidden = defaultValues->Clone();
        for (std::uint64_t j = 0; j < n; ++j)
            if (flags.IsInvariant(j)) hidden->Hide(static_cast<std::uint16_t>(j));
        defaultValues = std::move(hidden);
    }

    // From here on the members change, and the pointers taken by value are moved rather than
    // shared once more.
    fAspect = std::move(aspect);
    fDefaultValues = std::move(defaultValues);
    fVersion = version;
    fMenuNames = std::move(menuNames);
    fFullNames = std::move(fullNames);
    fDefaultInterruption = std::move(defaultInterruption);
    fDefaultCenter = defaultCenter;
    fExtentSpec = std::move(extentSpec);
    fAspectCode = aspectCode;
    fPrimeMeridian = primeMeridian;
    fFlags = flags;
    fProperties = properties;
    fParametricCenter = std::move(parametricCenter);

    // Checked last: the factory is filled in when this throws.
    const std::size_t menuCount = fMenuNames ? fMenuNames->size() : 0;
    // A null list counts as no names, so it agrees with another null list or an empty one, while 2
    // menu names beside a null full list throw.
    const std::size_t fullCount = fFullNames ? fFullNames->size() : 0;
    if (menuCount != fullCount) throw ProjectionFactoryError(ProjectionFactoryError::kNameCountMismatch);
    return *this;
}

IProjectionFactory& IProjectionFactory::InitializeFrom(
    std::uint16_t version, std::int32_t aspectKind, const AspectDatum& aspectDatum,
    std::shared_ptr<const ProjectionParameterArray> defaultValues, std::shared_ptr<const NameList> menuNames,
    std::shared_ptr<const NameList> fullNames, std::shared_ptr<const UserPathSpec> extentSpec, std::int32_t aspectCode,
    const ProjectionCenter& defaultCenter, std::uint8_t properties,
    std::shared_ptr<const IInterruption::Base> defaultInterruption, double primeMeridian,
    std::shared_ptr<const ParametricCenter> parametricCenter) {
    // The mask must be sized before the next statement moves defaultValues away. Three defaults
    // give 11 clear bits, so IsInvariant(i) stays inside the set for each of them; no defaults
    // give 8 bits with bit 0 set.
    const AspectFlags flags = AspectFlags::Make(false, false, false, defaultValues,
                                                AspectFlags::Mask(defaultValues ? defaultValues->Count() : 0, false));
    return Initialize(version, aspectKind, aspectDatum, std::move(defaultValues), std::move(menuNames),
                      std::move(fullNames), flags, std::move(extentSpec), aspectCode, defaultCenter, properties,
                      std::move(defaultInterruption), primeMeridian, std::move(parametricCenter));
}

std::uint64_t IProjectionFactory::MenuNameCount() const { return fMenuNames ? fMenuNames->size() : 0; }

UTF8String IProjectionFactory::MenuName(std::uint64_t k) const { return NameAt(fMenuNames, k); }

UTF8String IProjectionFactory::FullName(std::uint64_t k) const {
    // Bounded by the menu names as well as by its own list: with 2 menu names and 3 full names,
    // which Initialize stores before it throws, FullName(2) is empty.
    return k < MenuNameCount() ? NameAt(fFullNames, k) : UTF8String();
}

void IProjectionFactory::ConstrainCenter(ProjectionCenter& center, const ProjectionParameterArray& parameters) const {
    // The test is for a centre function, not for the aspect's kind, so a function given with a
    // plain aspect takes effect here too. Without one the centre passed in is overwritten whole.
    if (fParametricCenter)
        fParametricCenter->Compute(parameters, center);
    else
        center = GetDefaultCenter();
}

void IProjectionFactory::ValidateParameters(const Datum& datum, const ProjectionCenter& center,
                                            const ProjectionParameterArray& parameters) const {
    const std::shared_ptr<const ProjectionParameterArray> defaults = GetDefaultValues();
    // Null defaults count as no parameters, so only an empty array passes then.
    const std::uint64_t count = defaults ? defaults->Count() : 0;
    // Comes before the loop because the loop reads both arrays at the same positions.
    if (parameters.Count() != count) throw ProjectionFactoryError(ProjectionFactoryError::kWrongParameterCount);
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto& p = parameters.Value(i);
        const auto& v = defaults->Value(i);
        // An absent value can be of no kind the aspect takes.
        if (!p || !v || p->GetKind() != v->GetKind())
            throw ProjectionFactoryError(ProjectionFactoryError::kWrongParameterType);
        // Both values are present and of one kind by this point, so Differs compares like with
        // like.
        if (fFlags.IsInvariant(i) && p->Differs(*v))
            throw ProjectionFactoryError(ProjectionFactoryError::kParameterOutOfRange);
    }
    // The aspect is asked only when bit 3 is set; otherwise the datum is not tested at all,
    // whatever the requirement's code.
    if (fFlags.DatumRestricted() && !GetAspect()->GetAspectDatum()->Accepts(datum))
        throw ProjectionFactoryError(ProjectionFactoryError::kDatumNotAllowed);
    // With a default centre of (0.5, 0, 0) and a free longitude, (0.5, 1.2, 0) passes, while (0.6,
    // 0, 0) and (0.5, 1.2, 0.1) throw. Latitude and rotation are compared with ==, so along the
    // parallel they must match the default exactly.
    if (fFlags.CenterFixed()) {
        const ProjectionCenter standard = GetDefaultCenter();
        if (!center.Equals(standard)) {
            // A free longitude lets the centre move along its parallel, nothing else.
            const bool alongParallel = !fFlags.LongitudeFixed() && center.GetLatitude() == standard.GetLatitude() &&
                                       center.GetRotation() == standard.GetRotation();
            if (!alongParallel) throw ProjectionFactoryError(ProjectionFactoryError::kCenterNotAllowed);
        }
    }
}
