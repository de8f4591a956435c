// Canters' map of Europe in the catalogue, at position 37.

#include "projection/parameters/ChoiceParameterValues.h"
#include "projections/canters/Canters.h"

class CantersDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

std::unique_ptr<IProjectionDescriptor> MakeCantersDescriptor() {
    auto order = std::make_shared<EnumerationParameterValue>(UTF8String(CantersFamily::CantersEU::kOrder));
    for (const char* choice : {"First order", "Second order", "Third order", "Fifth order"}) order->AddChoice(UTF8String(choice));
    order->SetSelection(3);
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::move(order), 1, 1);
    return AzimuthalFamily::Describe<CantersDescriptor>(
        {.name = "Canters EU"},
        {kit::AspectOf<CantersOblique>({.parameters = std::move(parameters),
                                        .names = {{"Canters EU", "Canters EU"}},
                                        .properties = Projection::kEqualArea,
                                        .center = {CantersFamily::CantersEU::kCentreLatitude, CantersFamily::CantersEU::kCentreLongitude, 0}})});
}

namespace {

[[maybe_unused]] const bool gRegistered = kit::Register({{37, MakeCantersDescriptor}});

}  // namespace
