/*
 * Builds and runs a dialog over an array of projection parameters. EditParameters walks the array,
 * swaps each shown value for a clone, and asks MakeBridge for a control that writes into that
 * clone. Because the array and the control share the clone, nothing has to be copied back once the
 * dialog closes. HasEditableParameters applies the same visibility test, so both agree on which
 * parameters count as shown.
 */
#include "uimodel/projectionparametersui/ParametersDialog.h"

#include "uimodel/dialogs/DialogPresenter.h"
#include "uimodel/projectionparametersui/ParameterBridges.h"


namespace PPUI = ProjectionParametersUI;

namespace {

// The state flags are kept for the first 65536 parameters only; later ones count as hidden.
constexpr std::uint64_t kParametersDialogStateLimit = 65536;

template <class Bridge, class Value>
std::shared_ptr<DynamicUI::Control> ParametersDialogBridge(const std::shared_ptr<ProjectionParameterValue>& value) {
    // The cast gives null when the object is not a Value, and the bridge's constructor turns that
    // null into std::bad_cast. On success the bridge shares ownership of the very object passed
    // in.
    return std::make_shared<Bridge>(std::dynamic_pointer_cast<Value>(value));
}

bool ParametersDialogShown(const ProjectionParameterArray& parameters, std::uint64_t i) {
    // The limit must be tested before the cast to 16 bits: index 65536 would wrap to 0 and read
    // the flag of the first parameter.
    return i < kParametersDialogStateLimit && parameters.IsVisible(static_cast<std::uint16_t>(i));
}

}  // namespace

bool PPUI::HasEditableParameters(const std::shared_ptr<const ProjectionParameterArray>& parameters) {
    if (!parameters) return false;
    for (std::uint64_t i = 0; i < parameters->Count(); ++i)
        if (ParametersDialogShown(*parameters, i)) return true;
    return false;
}

bool PPUI::EditParameters(const UTF8String& title, const std::shared_ptr<ProjectionParameterArray>& parameters) {
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    dialog->SetTitle(title);
    for (std::uint64_t i = 0; i < parameters->Count(); ++i) {
        if (!ParametersDialogShown(*parameters, i)) continue;
        // The bridge writes into a fresh copy that takes the original's place: the value objects
        // the array held may be shared with the map's projection and must never change.
        std::shared_ptr<ProjectionParameterValue> copy = parameters->Value(i)->Clone();
        // The slot must receive the same object the bridge is given, or the user's entries would
        // not appear in the array. Slots replaced before an exception from MakeBridge are not
        // restored.
        parameters->Value(i) = copy;
        // An empty pointer means the kind has no control; the parameter is skipped and the loop
        // goes on.
        if (std::shared_ptr<DynamicUI::Control> bridge = MakeBridge(copy)) {
            bridge->SetLabel(copy->GetLabel());
            dialog->AddControl(std::move(bridge));
        }
    }
    return DynamicUI::RunDialog(dialog);
}

std::shared_ptr<DynamicUI::Control> PPUI::MakeBridge(const std::shared_ptr<ProjectionParameterValue>& value) {
    // The value must not be null. Its kind code picks a bridge and the class that bridge expects,
    // and the two have to match: a value that reports kReal without being a RealParameterValue
    // makes the cast fail and the call throw. A new kind stays without a control until it gets a
    // case here.
    switch (value->GetKind()) {
    case ProjectionParameterValue::kString: return ParametersDialogBridge<StringBridge, StringParameterValue>(value);
    case ProjectionParameterValue::kBoolean: return ParametersDialogBridge<BooleanBridge, BooleanParameterValue>(value);
    case ProjectionParameterValue::kArcDistance:
        return ParametersDialogBridge<ArcDistanceBridge, ArcDistanceParameterValue>(value);
    case ProjectionParameterValue::kSphericalPoint:
        return ParametersDialogBridge<SphericalPointBridge, SphericalPointParameterValue>(value);
    case ProjectionParameterValue::kCharacter:
        return ParametersDialogBridge<CharacterBridge, CharacterParameterValue>(value);
    case ProjectionParameterValue::kWhole: return ParametersDialogBridge<WholeBridge, WholeParameterValue>(value);
    case ProjectionParameterValue::kInteger: return ParametersDialogBridge<IntegerBridge, IntegerParameterValue>(value);
    case ProjectionParameterValue::kReal: return ParametersDialogBridge<RealBridge, RealParameterValue>(value);
    case ProjectionParameterValue::kDegrees: return ParametersDialogBridge<DegreesBridge, DegreesParameterValue>(value);
    case ProjectionParameterValue::kRadians: return ParametersDialogBridge<RadiansBridge, RadiansParameterValue>(value);
    case ProjectionParameterValue::kLatitude:
        return ParametersDialogBridge<LatitudeBridge, LatitudeParameterValue>(value);
    case ProjectionParameterValue::kLongitude:
        return ParametersDialogBridge<LongitudeBridge, LongitudeParameterValue>(value);
    case ProjectionParameterValue::kCartesian:
        return ParametersDialogBridge<CartesianBridge, CartesianParameterValue>(value);
    case ProjectionParameterValue::kEnumeration:
        return ParametersDialogBridge<EnumerationPopUpBridge, EnumerationParameterValue>(value);
    case ProjectionParameterValue::kStaticText:
        return ParametersDialogBridge<StaticTextBridge, StaticTextParameterValue>(value);
    default:
        return {};
    }
}
