#pragma once
// How a family descriptor's constructor adds the aspects of its projection: one factory per
// aspect class T (see ProjectionFactory), appended to the descriptor's aspect list in the order
// the aspects are offered (the first is the default aspect), or filed under a non-zero projection
// version as an alternative form of an aspect already in the list.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/ProjectionFactory.h"

#include <cstdint>
#include <memory>
#include <optional>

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

// A new ProjectionFactory<T> filled for `version`: through Initialize when flags are given, else
// through InitializeFrom; aspect kind T::kAspectKind, aspect code AspectCodeOf<T>().
template <class T>
std::shared_ptr<IProjectionFactory> MakeFactory(std::uint16_t version, const AspectDatum& aspectDatum,
                                                std::shared_ptr<const ProjectionParameterArray> defaults,
                                                std::shared_ptr<const NameList> menuNames,
                                                std::shared_ptr<const NameList> fullNames,
                                                const std::optional<AspectFlags>& flags,
                                                std::shared_ptr<const UserPathSpec> extentSpec,
                                                const ProjectionCenter& defaultCenter, std::uint8_t properties,
                                                std::shared_ptr<const IInterruption::Base> interruption,
                                                double primeMeridian, std::shared_ptr<const ParametricCenter> parametricCenter) {
    auto factory = std::make_shared<ProjectionFactory<T>>();
    if (flags)
        factory->Initialize(version, T::kAspectKind, aspectDatum, std::move(defaults), std::move(menuNames),
                            std::move(fullNames), *flags, std::move(extentSpec), AspectCodeOf<T>(), defaultCenter, properties,
                            std::move(interruption), primeMeridian, std::move(parametricCenter));
    else
        factory->InitializeFrom(version, T::kAspectKind, aspectDatum, std::move(defaults), std::move(menuNames),
                                std::move(fullNames), std::move(extentSpec), AspectCodeOf<T>(), defaultCenter, properties,
                                std::move(interruption), primeMeridian, std::move(parametricCenter));
    return factory;
}

}  // namespace AspectAdding

// Appends a new factory of aspect class T (version 0) as a new entry; returns the entry's index.
// Errors of Initialize (ProjectionFactoryError 1, 2) leave with nothing appended.
template <class T>
std::uint32_t AddAspect(AspectList& list, const AspectDatum& aspectDatum,
                        std::shared_ptr<const ProjectionParameterArray> defaults, std::shared_ptr<const NameList> menuNames,
                        std::shared_ptr<const NameList> fullNames, const std::optional<AspectFlags>& flags,
                        std::shared_ptr<const UserPathSpec> extentSpec, const ProjectionCenter& defaultCenter,
                        std::uint8_t properties, std::shared_ptr<const IInterruption::Base> interruption,
                        double primeMeridian = 0, std::shared_ptr<const ParametricCenter> parametricCenter = nullptr) {
    return list.Append(AspectAdding::MakeFactory<T>(0, aspectDatum, std::move(defaults), std::move(menuNames),
                                                    std::move(fullNames), flags, std::move(extentSpec), defaultCenter,
                                                    properties, std::move(interruption), primeMeridian,
                                                    std::move(parametricCenter)));
}

// Files a new factory of aspect class T, initialised with `version` (non-zero), as the
// alternative form of entry `index` under that version; returns `index`. An index the list does
// not hold files nothing.
template <class T>
std::uint64_t AddAspectVersion(AspectList& list, std::uint64_t index, std::uint16_t version, const AspectDatum& aspectDatum,
                               std::shared_ptr<const ProjectionParameterArray> defaults,
                               std::shared_ptr<const NameList> menuNames, std::shared_ptr<const NameList> fullNames,
                               const std::optional<AspectFlags>& flags, std::shared_ptr<const UserPathSpec> extentSpec,
                               const ProjectionCenter& defaultCenter, std::uint8_t properties,
                               std::shared_ptr<const IInterruption::Base> interruption, double primeMeridian = 0,
                               std::shared_ptr<const ParametricCenter> parametricCenter = nullptr) {
    list.AddVersion(index, version,
                    AspectAdding::MakeFactory<T>(version, aspectDatum, std::move(defaults), std::move(menuNames),
                                                 std::move(fullNames), flags, std::move(extentSpec), defaultCenter,
                                                 properties, std::move(interruption), primeMeridian,
                                                 std::move(parametricCenter)));
    return index;
}
