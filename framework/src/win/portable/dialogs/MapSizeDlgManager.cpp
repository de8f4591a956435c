/*
 * Edits a map's width, height and resolution together, recomputing the others from the one typed.
 * The numbers live in fResult and the fields are views of them in the chosen units, so changing a
 * unit rewrites text without touching a value. Each derived number is scaled from fInput, not from
 * the previous result, so rounding does not build up over keystrokes. The radio pair decides
 * whether width times resolution, the map's pixel count, is held constant.
 */
#include "win/portable/dialogs/MapSizeDlgManager.h"

#include "win/portable/dialogs/FormControls.h"

#include "runtime/persist/PreferenceStore.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include <cmath>

namespace {

// A NaN fails the first comparison, so it is refused together with zero and negatives.
bool MapSizeUsable(double value) { return value > 0 && std::isfinite(value); }

}  // namespace

bool WinForms::MapSizeDlgManager::Run(const Values& input, Values& result) {
    MapSizeDlgManager dialog(input, result);
    return WinForms::Run(dialog) == kOK;
}

void WinForms::MapSizeDlgManager::WriteField(IControls& controls, int id) const {
    FormField field(controls, id);
    switch (id) {
    case kWidth:
    case kHeight: {
        const double points = id == kWidth ? fResult.width : fResult.height;
        // A size that is not positive, or is NaN, shows as a blank field instead of a number.
        if (points > 0)
            CoreUI::SetControlLength(field, FormPopUp(controls, id == kWidth ? kWidthUnit : kHeightUnit), points, nullptr);
        else
            CoreUI::ClearControlText(field);
        return;
    }
    case kResolution:
        if (fResult.resolution > 0)
            CoreUI::SetControlResolution(field, FormPopUp(controls, kResolutionUnit), fResult.resolution);
        else
            CoreUI::ClearControlText(field);
        return;
    default: return;
    }
}

void WinForms::MapSizeDlgManager::WriteFields(IControls& controls, int edited) const {
    // The field being typed in is skipped, since rewriting it would reformat the text under the
    // user's hands. Passing 0 writes all three.
    for (int id : {kWidth, kHeight, kResolution})
        if (id != edited) WriteField(controls, id);
}

void WinForms::MapSizeDlgManager::OnOpen(IControls& controls) {
    fResult = fInput;
    FormPopUp widthUnit(controls, kWidthUnit), heightUnit(controls, kHeightUnit), resolutionUnit(controls, kResolutionUnit);
    // The unit lists are filled before WriteFields, which reads the selected units to convert the
    // values.
    CoreUI::FillLengthUnitPopUp(widthUnit, nullptr);
    CoreUI::FillLengthUnitPopUp(heightUnit, nullptr);
    CoreUI::FillResolutionUnitPopUp(resolutionUnit);
    WriteFields(controls, 0);
    const bool preservesMap = PreferenceStore::GetBool(UTF8String(kPreference), false);
    CheckRadio(controls, {kPreserveOther, kPreserveMap}, preservesMap ? kPreserveMap : kPreserveOther);
}

void WinForms::MapSizeDlgManager::OnCommand(IControls& controls, int id, int notification) {
    const bool preservesMap = controls.IsChecked(kPreserveMap);
    const Values& in = fInput;
    Values& r = fResult;
    if (notification == kTextChanged) {
        double value = 0;
        switch (id) {
        case kWidth:
        case kHeight: {
            const bool width = id == kWidth;
            if (!CoreUI::GetControlLength(FormField(controls, id), FormPopUp(controls, width ? kWidthUnit : kHeightUnit),
                                          value, nullptr)) {
                controls.SetText(width ? kHeight : kWidth, std::string());
                controls.SetText(kResolution, std::string());
                return;
            }
            // The other side follows the map's aspect.
            if (width) {
                // With an input of 400 by 200, typing 600 gives a height of 200 / 400 * 600 = 300;
                // typing 300 as the height gives the width 600 in turn.
                r.width = value;
                r.height = in.height / in.width * r.width;
            } else {
                r.height = value;
                r.width = in.width / in.height * r.height;
            }
            // Both branches have set r.width by now, so one formula serves either side. For 400
            // wide at 72, a new width of 600 gives 400 / 600 * 72 = 48, and 600 * 48 equals 400 *
            // 72.
            if (preservesMap) r.resolution = in.width / r.width * in.resolution;
            WriteFields(controls, id);
            return;
        }
        case kResolution:
            // Text that does not read leaves the size fields and the stored values alone.
            if (!CoreUI::GetControlResolution(FormField(controls, kResolution), FormPopUp(controls, kResolutionUnit), value))
                return;
            r.resolution = value;
            // Keeping the map, twice the resolution halves both sides: from 72 to 144, 400 by 200
            // becomes 200 by 100. Otherwise the size stays and just the resolution changes.
            if (preservesMap) {
                r.width = in.resolution / r.resolution * in.width;
                r.height = in.resolution / r.resolution * in.height;
            }
            WriteFields(controls, kResolution);
            return;
        default: return;
        }
    }
    if (notification == kSelectionChanged) {
        // Rewrites the one field whose unit changed, from the stored value: 72 points become 1
        // when inches are chosen.
        if (id == kWidthUnit) WriteField(controls, kWidth);
        else if (id == kHeightUnit) WriteField(controls, kHeight);
        else if (id == kResolutionUnit) WriteField(controls, kResolution);
        return;
    }
    if (notification != kClicked) return;
    switch (id) {
    case kPreserveOther: CheckRadio(controls, {kPreserveOther, kPreserveMap}, kPreserveOther); return;
    case kPreserveMap:
        CheckRadio(controls, {kPreserveOther, kPreserveMap}, kPreserveMap);
        // Keeping the map from here on starts again from the map as it is, unless its pixels are
        // what they were anyway.
        if (in.resolution * in.width == r.resolution * r.width && in.resolution * in.height == r.resolution * r.height)
            return;
        // Scaling with the map kept assumes the input's pixel counts, so sizes typed under the
        // other choice are discarded and all three fields rewritten.
        r = in;
        WriteFields(controls, 0);
        return;
    case kOK:
        // Infinite values (a size typed beyond the doubles' range) are refused with the others.
        if (!MapSizeUsable(r.width) || !MapSizeUsable(r.height) || !MapSizeUsable(r.resolution)) {
            CoreUI::ShowErrorMessage(UTF8String("Please provide a valid width, height, and resolution."));
            return;
        }
        // The choice is remembered only on an accepted OK; Cancel leaves the stored preference as
        // it was.
        PreferenceStore::SetBool(UTF8String(kPreference), preservesMap);
        controls.End(kOK);
        return;
    case kCancel: controls.End(0); return;
    default: return;
    }
}
