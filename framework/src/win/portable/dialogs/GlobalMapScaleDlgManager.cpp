#include "win/portable/dialogs/GlobalMapScaleDlgManager.h"

#include "win/portable/dialogs/FormControls.h"

#include "document/units/Units.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/parsing/Parsing.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/settings/SpecialSettings.h"
#include "uimodel/coreui/CoreUI.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Scale = WinForms::GlobalMapScaleDlgManager;

// One scale field: what it shows for a scale s, with how many decimals, and the scale a typed
// value gives.
struct ScaleField {
    int id;
    unsigned decimals;
    double (*show)(double s, double a);
    double (*read)(double v, double a);
    const char* name;  // the field as a refusal names it
};

const ScaleField kScaleFields[] = {
    {Scale::kDenominator, 4, [](double s, double) { return 1 / s; },
     [](double v, double) { return v == 0 ? 0.0 : 1 / v; }, "The scale denominator"},
    {Scale::kKilometresPerCentimetre, 6, [](double s, double) { return 1 / s / 100000; },
     [](double v, double) { return 1 / (v * 100000); }, "Kilometers per centimeter"},
    {Scale::kMetresPerMillimetre, 6, [](double s, double) { return 1 / s / 1000; },
     [](double v, double) { return 1 / (v * 1000); }, "Meters per millimeter"},
    {Scale::kMilesPerInch, 6, [](double s, double) { return 1 / s / 63360; },
     [](double v, double) { return 1 / (v * 63360); }, "Miles per inch"},
    {Scale::kGlobeRadius, 4, [](double s, double a) { return a * s; }, [](double v, double a) { return v / a; },
     "The globe radius"},
};

const ScaleField* ScaleFieldOf(int id) {
    for (const ScaleField& field : kScaleFields)
        if (field.id == id) return &field;
    return nullptr;
}

bool UsableValue(double value) { return value > 0 && std::isfinite(value); }

// What the field shows for scale s on semimajor axis a: empty while s is not positive.
std::string ShownText(const ScaleField& field, double s, double a) {
    return s > 0 ? Formatting::Double(field.show(s, a), field.decimals).s : std::string();
}

// The range map lays a margin around the map's image: 2 pixels, or one per 360 of the image's
// longer side.
constexpr double kMarginGrowth = 181.0 / 180;
constexpr double kLeastMargins = 4;

}  // namespace

bool WinForms::GlobalMapScaleDlgManager::Run(const Input& input, Output& output) {
    GlobalMapScaleDlgManager dialog(input, output);
    return WinForms::Run(dialog) == kOK;
}

bool WinForms::GlobalMapScaleDlgManager::DrawableScales(const Input& input, bool preservesMap, double& leastDenominator,
                                                       double& greatestDenominator) {
    const double w = input.width, h = input.height, s = input.scale, r = input.resolution;
    if (!UsableValue(w) || !UsableValue(h) || !UsableValue(s) || !UsableValue(r)) return false;
    const double maxPixels = SpecialSettings::MaxLinearPixels(), maxPoints = SpecialSettings::MaxLinearPoints();
    const double diagonal = std::hypot(w, h), longer = std::max(w, h), shorter = std::min(w, h);
    // k is the new scale over the old one. Keeping the resolution, the image grows with k; keeping
    // the map, its pixels stay and only its length in points grows with k.
    double greatestK = 0, leastK = 0;
    if (preservesMap) {
        greatestK = maxPoints * r / (longer * kMarginGrowth + kLeastMargins);
    } else {
        greatestK = std::min((maxPixels - kLeastMargins * std::sqrt(2.0)) / (diagonal * kMarginGrowth),
                             (maxPoints * r - kLeastMargins) / (longer * kMarginGrowth));
        leastK = kLeastPixels / shorter;
    }
    leastDenominator = 1 / (s * greatestK);
    greatestDenominator = leastK > 0 ? 1 / (s * leastK) : std::numeric_limits<double>::infinity();
    return true;
}

std::string WinForms::GlobalMapScaleDlgManager::Refusal(const IControls& controls) const {
    if (const ScaleField* field = ScaleFieldOf(fTyped)) {
        double value = 0;
        if (!Parsing::Double(UTF8String(controls.Text(fTyped)), value) || !UsableValue(value))
            return Formatting::Substitute(UTF8String("Invalid scale.  ^1 must be a number greater than 0."),
                                          UTF8String(field->name))
                .s;
    }
    // A usable value may still give a scale of 0 or infinity (1e308 km/cm): the map would be too
    // small or too large, which the scales it takes say better than "Invalid scale.".
    double least = 0, greatest = 0;
    const double denominator = 1 / fOutput.scale;
    if (fOutput.scale >= 0 && DrawableScales(fInput, controls.IsChecked(kPreserveMap), least, greatest) &&
        !(denominator >= least && denominator <= greatest)) {
        const UTF8String size(denominator < least ? "large" : "small");
        if (std::isinf(greatest))
            return Formatting::Substitute(UTF8String("The map would be too ^1 to draw at this scale.  Keeping the map, "
                                                     "it can be drawn at scales of 1:^2 and smaller."),
                                          size, Formatting::Double(std::ceil(least), 0))
                .s;
        return Formatting::Substitute(UTF8String("The map would be too ^1 to draw at this scale.  At this resolution it "
                                                 "can be drawn at scales from 1:^2 to 1:^3."),
                                      size, Formatting::Double(std::ceil(least), 0),
                                      Formatting::Double(std::floor(greatest), 0))
            .s;
    }
    if (!UsableValue(fOutput.scale) || !UsableValue(fOutput.resolution)) return "Invalid scale.";
    return {};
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
    for (const ScaleField& field : kScaleFields)
        if (field.id != typed) controls.SetText(field.id, ShownText(field, fOutput.scale, fInput.semimajorAxis));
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
        fTyped = id;
        double value = 0;
        if (!Parsing::Double(UTF8String(controls.Text(id)), value)) {
            for (const ScaleField& other : kScaleFields)
                if (other.id != id) controls.SetText(other.id, std::string());
            return;
        }
        // The text the field showed for the map's own scale is that scale, not the nearest one the
        // rounded text gives: typed back, it changes nothing.
        const bool shownForTheMap = controls.Text(id) == ShownText(*field, fInput.scale, fInput.semimajorAxis);
        fOutput.scale = shownForTheMap ? fInput.scale : field->read(value, fInput.semimajorAxis);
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
        // must never reach the map. So is a text that does not read, which would otherwise confirm
        // the last scale read, and a scale at which the map could not be drawn.
        if (const std::string refusal = Refusal(controls); !refusal.empty()) {
            CoreUI::ShowErrorMessage(UTF8String(refusal));
            if (fTyped) controls.Focus(fTyped);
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
