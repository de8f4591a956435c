#pragma once
// Factories of the test aspect classes, filled as a descriptor fills them.

#include "core/tests/catalogue/support/AspectClasses.h"
#include "core/tests/projection/support/TestProjections.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/factories/ProjectionFactory.h"
#include "catalogue/factories/ProjectionNameList.h"
#include "evaluation/interruption/IInterruption.h"

#include <memory>

namespace FactoryTest {

using TestProjections::Sphere;
using TestProjections::WGS84;

// A real value (kind 8).
inline std::shared_ptr<ProjectionParameterValue> RealValue(const char* label, double value) {
    return std::make_shared<RealParameterValue>(UTF8String(label), value);
}

// A degrees value (kind 9).
inline std::shared_ptr<ProjectionParameterValue> DegreesValue(const char* label, double value) {
    return std::make_shared<DegreesParameterValue>(UTF8String(label), value);
}

inline std::shared_ptr<ProjectionParameterArray> Array(std::initializer_list<std::shared_ptr<ProjectionParameterValue>> values) {
    auto array = std::make_shared<ProjectionParameterArray>();
    for (const auto& v : values) array->Append(v, 1, 1);
    return array;
}

// A factory of aspect class T, version 0, aspect code 0, prime meridian 0, no parametric centre,
// named "Test"/"test".
template <class T = TestAspects::PlateCarree>
std::shared_ptr<IProjectionFactory> Make(std::shared_ptr<const ProjectionParameterArray> defaults, const AspectFlags& flags,
                                         std::int32_t datumKind = AspectDatum::kSphere,
                                         const ProjectionCenter& center = {0.5, 1.0, 0.25}, std::uint8_t properties = 0) {
    auto factory = std::make_shared<ProjectionFactory<T>>();
    factory->Initialize(0, T::kAspectKind, AspectDatum(datumKind), std::move(defaults), MakeProjectionNameList({"Test"}),
                        MakeProjectionNameList({"test"}), flags, std::make_shared<GlobalUserPathSpec>(), 0, center,
                        properties, IInterruption::MakeNil(), 0, nullptr);
    return factory;
}

}  // namespace FactoryTest
