#pragma once
// What the lenticular family's tests share beyond the azimuthal family's helpers: the defaults of a
// catalogue entry with numbers and choices set by label, and the aspect made with them in its own
// frame (its forward does not turn the centre).

#include "../azimuthal/AzimuthalTestSupport.h"

#include "projection/parameters/ChoiceParameterValues.h"

#include <string>
#include <vector>

namespace LenticularTest {

using namespace AzimuthalTest;

// A number, or the index of a choice, by its parameter's label.
struct Setting {
    std::string label;
    double value;
};

inline std::shared_ptr<ProjectionParameterArray> Configured(const std::string& name, const std::vector<Setting>& settings) {
    std::shared_ptr<ProjectionParameterArray> parameters = FactoryOf(name)->GetDefaultValues()->Clone();
    for (const Setting& s : settings)
        for (std::size_t i = 0; i < parameters->Count(); ++i) {
            if (parameters->Value(i)->GetLabel().s != s.label) continue;
            if (auto* choice = dynamic_cast<EnumerationParameterValue*>(parameters->Value(i).get()))
                choice->SetSelection(static_cast<std::uint16_t>(s.value));
            else
                dynamic_cast<ScalarParameterValue&>(*parameters->Value(i)).SetValue(s.value);
        }
    return parameters;
}

inline std::shared_ptr<IProjection> Map(const std::string& name, const std::vector<Setting>& settings = {}) {
    const auto factory = FactoryOf(name);
    const ProjectionCenter centre = factory->GetDefaultCenter();
    return factory->Create(Sphere(), centre, centre, Configured(name, settings));
}

}  // namespace LenticularTest
