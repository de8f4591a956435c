#include "win/portable/dialogs/GlobalMapScaleDlgManager.h"

#include "win/portable/dialogs/FormControls.h"

#include "document/units/Units.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/parsing/Parsing.h"
#include "runtime/persist/PreferenceStore.h"
#include "uimodel/coreui/CoreUI.h"

#include <cmath>

namespace {

using Scale = WinForms::GlobalMapScaleDlgManager;

// One scale field: what it shows for a scale s, with how many decimals, and the scale a typed
// value gives.
struct ScaleField {
    int id;
    unsigned decimals;
    double (*show)(double s, double a);
    double (*read)(double v, double a);
};

const ScaleField kScaleFields[] = {
    {Scale::kDenominator, 4, [](double s, double) { return 1 / s; },
     [](double v, double) { return v == 0 ? 0.0 : 1 / v; }},
    {Scale::kKilometresPerCentimetre, 6, [](double s, double) { return 1 / s / 100000; },
     [](double v, double) { return 1 / (v * 100000); }},
    {Scale::kMetresPerMillimetre, 6, [](double s, double) { return 1 / s / 1000; },
     [](double v, double) { return 1 / (v * 1000); }},
    {Scale::kMilesPerInch, 6, [](double s, double) { return 1 / s / 63360; },
     [](double v, double) { return 1 / (v * 63360); }},
    {Scale::kGlobeRadius, 4, [](double s, double a) { return a * s; }, [](double v, double a) { return v / a; }},
};

const ScaleField* ScaleFieldOf(int id) {
    for (const ScaleField& field : kScaleFields)
        if (field.id == id) return &field;
    return nullptr;
}

bool UsableValue(double value) { return value > 0 && std::isfinite(value); }

}  // namespace

bool WinForms::GlobalMapScaleDlgManager::Run(const Input& input, Output& output) {
    GlobalMapScaleDlgManager dialog(input, output);
    return WinForms::Run(dialog) == kOK;
}

void WinForms::GlobalMapScaleDlgManager::OnOpen(IControls& controls) {
    fCurrentTemplate = controls.Text(kCurrentResolution);
    fNewTemplate = controls.Text(kNewResolution);
    fOutput.scale = fInput.scale;
    ShowScale(controls, 0);
    const bool preservesMap = PreferenceStore::GetBool(UTF8String(kPreference), false);
    CheckRadio(controls, {kPreserveResolution, kPreserveMap}, preservesMap ? kPreserveMap : kPreserveResolution);
    UpdateResolution(controls);
}

void WinForms::GlobalMapScaleDlgManager::ShowScale(IControls& controls, int typed) const {
    for (const ScaleField& field : kScaleFields) {
        if (field.id == typed) continue;
        controls.SetText(field.id, fOutput.scale > 0
                                       ? Formatting::Double(field.show(fOutput.scale, fInput.semimajorAxis), field.decimals).s
                                       : std::string());
    }
}

void WinForms::GlobalMapScaleDlgManager::UpdateResolution(IControls& controls) {
    controls.SetText(kCurrentResolution,
                     Formatting::Substitute(UTF8String(fCurrentTemplate), Formatting::Resolution(fInput.resolution)).s);
    if (controls.IsChecked(kPreserveMap) && !UsableValue(fOutput.scale)) {
        // No resolution keeps a map at a scale that is none: OK refuses it.
        fOutput.resolution = std::nan("");
        controls.SetText(kNewResolution, std::string());
    } else if (controls.IsChecked(kPreserveMap)) {
        fOutput.resolution = fInput.resolution * fInput.scale / fOutput.scale;
        controls.SetText(kNewResolution,
                         Formatting::Substitute(UTF8String(fNewTemplate), Formatting::Resolution(fOutput.resolution)).s);
    } else {
        fOutput.resolution = fInput.resolution;
        controls.SetText(kNewResolution, std::string());
    }
}

void WinForms::GlobalMapScaleDlgManager::OnCommand(IControls& controls, int id, int notification) {
    if (const ScaleField* field = ScaleFieldOf(id)) {
        if (notification != kTextChanged) return;
        double value = 0;
        if (!Parsing::Double(UTF8String(controls.Text(id)), value)) {
            for (const ScaleField& other : kScaleFields)
                if (other.id != id) controls.SetText(other.id, std::string());
            return;
        }
        fOutput.scale = field->read(value, fInput.semimajorAxis);
        ShowScale(controls, id);
        // Keeping the map means its resolution follows every new scale, not only the option's
        // click: otherwise a scale typed after choosing it would be applied at the old resolution.
        UpdateResolution(controls);
        return;
    }
    switch (id) {
    case kPreserveResolution:
    case kPreserveMap:
        if (notification != kClicked) return;
        CheckRadio(controls, {kPreserveResolution, kPreserveMap}, id);
        UpdateResolution(controls);
        return;
    case kOK:
        // An infinite scale (a zero distance per unit, an infinite radius) is refused as well: it
        // must never reach the map.
        if (!UsableValue(fOutput.scale) || !UsableValue(fOutput.resolution)) {
            CoreUI::ShowErrorMessage(UTF8String("Invalid scale."));
            return;
        }
        PreferenceStore::SetBool(UTF8String(kPreference), controls.IsChecked(kPreserveMap));
        controls.End(kOK);
        return;
    case kCancel:
        controls.End(0);
        return;
    default:
        return;
    }
}
