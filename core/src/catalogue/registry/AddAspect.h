#pragma once
// How a family descriptor's constructor adds the aspects of its projection: one factory per
// aspect class T (see ProjectionFactory), appended to the descriptor's aspect list in the order
// the aspects are offered (the first is the default aspect), or filed under a non-zero projection
// version as an alternative form of an aspect already in the list. An aspect is described by an
// AspectDeclaration, written with designated initializers; a field left out takes its default:
//
//   AddAspect<MillerEquatorial>(list, {.names = {{"Miller cylindric", "Miller"}}, .properties = 1});

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/ProjectionFactory.h"
#include "evaluation/interruption/IInterruption.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One registered name of an aspect and the label menus show for it.
struct AspectName {
    const char* name;
    const char* label;
};

// The datums an aspect's formulas accept: spheres (AspectDatum::kSphere), ellipsoids
// (AspectDatum::kEllipsoid), or one particular datum (a CustomAspectDatum).
class DatumRequirement {
public:
    // Implicit, so that a declaration names the kind itself: .datum = AspectDatum::kEllipsoid.
    DatumRequirement(std::int32_t kind) noexcept : fKind(kind) {}
    explicit DatumRequirement(std::shared_ptr<const Datum> only) noexcept : fKind(AspectDatum::kCustom), fOnly(std::move(only)) {}
    std::unique_ptr<AspectDatum> Make() const;

private:
    std::int32_t fKind;
    std::shared_ptr<const Datum> fOnly;
};

// Everything a factory of one aspect is initialised with but its class, its version and its aspect
// kind and code (which the class declares).
struct AspectDeclaration {
    DatumRequirement datum = AspectDatum::kSphere;
    // The default values; each aspect its own array.
    std::shared_ptr<const ProjectionParameterArray> parameters = std::make_shared<ProjectionParameterArray>();
    std::vector<AspectName> names{};
    // Property bits: Projection::kHasInverse, kFlag1, kConformal, kEqualArea, kEquidistant.
    std::uint8_t properties = 0;
    ProjectionCenter center{0, 0, 0};
    std::shared_ptr<const UserPathSpec> extent = std::make_shared<GlobalUserPathSpec>();
    // What a user may not change; none: nothing is fixed (the factory's InitializeFrom).
    std::optional<AspectFlags> flags{};
    std::shared_ptr<const IInterruption::Base> interruption = IInterruption::MakeNil();
    double primeMeridian = 0;
    std::shared_ptr<const ParametricCenter> parametricCenter{};
    // Installed on the factory after it is initialised (IProjectionFactory::SetParameterInjections).
    std::shared_ptr<const ParameterInjections> injections{};
};

namespace AspectAdding {

// The aspect code an aspect class declares: T::kBoundaryMode when it has one (1 where the default
// extent moves with the projection centre), else 0.
template <class T>
constexpr std::int32_t AspectCodeOf() {
    if constexpr (requires { T::kBoundaryMode; })
        return T::kBoundaryMode;
    else
        return 0;
}

// `factory` initialised for `version`, aspect kind and code as declared: through Initialize when
// the declaration fixes something, else through InitializeFrom. Errors of Initialize
// (ProjectionFactoryError 1, 2) leave.
std::shared_ptr<IProjectionFactory> Initialized(std::shared_ptr<IProjectionFactory> factory, std::uint16_t version,
                                                std::int32_t aspectKind, std::int32_t aspectCode,
                                                const AspectDeclaration& declaration);

}  // namespace AspectAdding

// Appends a new factory of aspect class T (the current form) as a new entry; returns the entry's
// index. Errors of Initialize leave with nothing appended.
template <class T>
std::uint32_t AddAspect(AspectList& list, const AspectDeclaration& declaration) {
    return list.Append(AspectAdding::Initialized(std::make_shared<ProjectionFactory<T>>(), IProjectionFactory::kCurrentForm,
                                                 T::kAspectKind, AspectAdding::AspectCodeOf<T>(), declaration));
}

// Files a new factory of aspect class T, initialised with `version` (non-zero, usually
// IProjectionFactory::kSecondForm), as the alternative form of entry `index` under that version;
// returns `index`. An index the list does not hold files nothing.
template <class T>
std::uint64_t AddAspectVersion(AspectList& list, std::uint64_t index, std::uint16_t version, const AspectDeclaration& declaration) {
    list.AddVersion(index, version,
                    AspectAdding::Initialized(std::make_shared<ProjectionFactory<T>>(), version, T::kAspectKind,
                                              AspectAdding::AspectCodeOf<T>(), declaration));
    return index;
}
