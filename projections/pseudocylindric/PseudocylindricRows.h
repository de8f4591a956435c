#pragma once
// What the pseudocylindric family's two catalogue files (PseudocylindricCatalogue.cpp and
// PseudocylindricCatalogueTwo.cpp) share: the property bytes of their rows, parameter arrays, and
// the descriptor of a map listed in a group.

#include "catalogue/kit/FamilyKit.h"
#include "projection/object/Projection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projections/pseudocylindric/PseudocylindricFamily.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace PseudocylindricRows {

inline constexpr std::uint8_t kEqualArea = Projection::kEqualArea;
inline constexpr std::uint8_t kInvertedEqualArea = Projection::kHasInverse | Projection::kEqualArea;

inline constexpr const char* kPutnins = "Putni\u1E47\u0161";

// A parameter array of the given values, each with both state flags set.
inline std::shared_ptr<ProjectionParameterArray> Parameters(std::initializer_list<std::shared_ptr<ProjectionParameterValue>> values) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    for (const auto& value : values) parameters->Append(value, 1, 1);
    return parameters;
}

// A projection of a group, listed there under its short name.
template <class T>
std::unique_ptr<IProjectionDescriptor> Member(const char* group, const char* name, const char* shortName, std::uint8_t properties,
                                              std::vector<AspectName> more = {},
                                              std::shared_ptr<ProjectionParameterArray> parameters = Parameters({})) {
    std::vector<AspectName> names{{name, shortName}};
    names.insert(names.end(), more.begin(), more.end());
    return PseudocylindricFamily::Describe({.name = name, .shortName = shortName, .group = group},
                                           {kit::AspectOf<T>({.parameters = std::move(parameters), .names = std::move(names), .properties = properties})});
}

}  // namespace PseudocylindricRows
