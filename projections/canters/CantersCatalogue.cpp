// Canters' map of Europe in the catalogue, at position 37.

#include "catalogue/kit/FamilyKit.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projections/canters/Canters.h"

namespace {

// The initialiser runs the registration when the program loads; the flag itself is not read here.
[[maybe_unused]] const bool gRegistered = kit::Register({
    {37, [] {
         using CantersFamily::CantersEU;
         auto order = std::make_shared<EnumerationParameterValue>(UTF8String(CantersEU::kOrder));
         // The choices stand in the order of the rows of kOrders, because OrderOf takes the choice
         // as the row number: "Second order" must pick kX2 and kY2 with the turn 2.21.
         for (const char* choice : {"First order", "Second order", "Third order", "Fifth order"}) order->AddChoice(UTF8String(choice));
         // Counted from 0, so the default is "Fifth order", the row of kX5 and kY5.
         order->SetSelection(3);
         auto parameters = std::make_shared<ProjectionParameterArray>();
         parameters->Append(std::move(order), 1, 1);
         return AzimuthalFamily::Describe({kit::AspectOf<CantersOblique>({.parameters = std::move(parameters),
                                                                          .names = {{"Canters EU", "Canters EU"}},
                                                                          .properties = Projection::kEqualArea,
                                                                          .center = {CantersEU::kCentreLatitude, CantersEU::kCentreLongitude, 0}})});
     }},
});

}  // namespace
