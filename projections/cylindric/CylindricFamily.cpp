#include "projections/cylindric/CylindricFamily.h"

#include "catalogue/factories/IProjectionFactory.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"

#include <limits>

namespace CylindricFamily {

namespace {

// Just inside the poles: (1 - 2^-53) * 90 degrees.
constexpr double kLargestParallel = (1 - 0x1p-53) * 90;

}  // namespace

double StandardParallel(const ProjectionParameterArray& parameters) noexcept {
    const auto* value = parameters.Count() > 0 ? dynamic_cast<const ScalarParameterValue*>(parameters.Value(0).get()) : nullptr;
    double degrees = value ? value->GetValue() : std::numeric_limits<double>::quiet_NaN();
    if (degrees > kLargestParallel) degrees = kLargestParallel;
    if (degrees < -kLargestParallel) degrees = -kLargestParallel;
    return degrees * kRadiansPerDegree;
}

std::shared_ptr<ProjectionParameterArray> StandardParallelParameters() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<LatitudeParameterValue>(UTF8String("Standard parallel"), 30.0,
                                                                std::make_shared<StandardParallelFilter>()),
                       1, 1);
    return parameters;
}

std::shared_ptr<ProjectionParameterArray> NoParameters() { return std::make_shared<ProjectionParameterArray>(); }

std::shared_ptr<const UserPathSpec> DefaultExtent(bool whole) {
    if (whole) return std::make_shared<GlobalUserPathSpec>();
    return std::make_shared<CornersUserPathSpec>(75.0, -75.0, -180.0, 180.0);
}

std::shared_ptr<const NameList> NameListOf(const std::vector<const char*>& names) {
    auto list = std::make_shared<NameList>();
    for (const char* name : names) list->push_back(UTF8String(name));
    return list;
}

std::shared_ptr<IProjectionFactory> MakePresetFactory(const IProjectionDescriptor& base,
                                                      std::shared_ptr<const ProjectionParameterArray> parameters,
                                                      const std::vector<const char*>& registeredNames,
                                                      const std::vector<const char*>& menuLabels,
                                                      const AspectFlags& flags, const ProjectionCenter& center,
                                                      std::uint8_t properties) {
    const std::shared_ptr<IProjectionFactory> baseFactory = base.GetDefaultAspect();
    std::shared_ptr<IProjectionFactory> factory = baseFactory->Clone();
    const std::shared_ptr<const Aspect> aspect = baseFactory->GetAspect();
    factory->Initialize(768, aspect->GetKind(), *aspect->GetAspectDatum(), std::move(parameters),
                        NameListOf(registeredNames), NameListOf(menuLabels), flags, baseFactory->GetExtentSpec(),
                        baseFactory->GetAspectCode(), center, properties, baseFactory->GetDefaultInterruption(),
                        baseFactory->GetPrimeMeridian(), baseFactory->GetParametricCenter());
    return factory;
}

std::shared_ptr<ProjectionParameterArray> ParametersWithStandardParallel(const IProjectionDescriptor& base, double degrees) {
    std::shared_ptr<ProjectionParameterArray> parameters = base.GetDefaultAspect()->GetDefaultValues()->Clone();
    std::shared_ptr<ProjectionParameterValue> parallel = parameters->Value(0)->Clone();
    if (auto* scalar = dynamic_cast<ScalarParameterValue*>(parallel.get())) scalar->SetValue(degrees);
    parameters->Value(0) = std::move(parallel);
    return parameters;
}

}  // namespace CylindricFamily
