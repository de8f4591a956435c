/*
 * Edits an optional latitude and longitude directly in the caller's result. One flag records
 * whether a location is wanted at all, and two more record whether each field's latest text could
 * be read. Typing sets the first flag, Clear resets all three, and OK combines them to accept or
 * refuse.
 */
#include "win/portable/dialogs/UndistortedLocationDlgManager.h"

#include "win/portable/dialogs/FormControls.h"

#include "uimodel/coreui/CoreUI.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include <cmath>

bool WinForms::UndistortedLocationDlgManager::Run(const Location& input, Location& result) {
    UndistortedLocationDlgManager dialog(input, result);
    return WinForms::Run(dialog) == kOK;
}

void WinForms::UndistortedLocationDlgManager::OnOpen(IControls& controls) {
    fResult.set = fInput.set;
    fEntered = fInput.set;
    FormField latitude(controls, kLatitude), longitude(controls, kLongitude);
    if (fInput.set) {
        fResult.latitude = fInput.latitude;
        fResult.longitude = fInput.longitude;
        CoreUI::SetControlLatitude(latitude, fResult.latitude);
        CoreUI::SetControlLongitude(longitude, fResult.longitude);
        fLatitudeValid = fLongitudeValid = true;
    } else {
        // With no location given, the angles start as NaN, so they cannot be mistaken for the real
        // point 0, 0.
        fResult.latitude = fResult.longitude = std::nan("");
        CoreUI::ClearControlText(latitude);
        CoreUI::ClearControlText(longitude);
        fLatitudeValid = fLongitudeValid = false;
    }
}

void WinForms::UndistortedLocationDlgManager::OnCommand(IControls& controls, int id, int notification) {
    double degrees = 0;
    switch (id) {
    case kLatitude:
    case kLongitude: {
        if (notification != kTextChanged) return;
        fEntered = true;
        const bool latitude = id == kLatitude;
        const FormField field(controls, id);
        const bool read = latitude ? CoreUI::GetControlLatitude(field, degrees) : CoreUI::GetControlLongitude(field, degrees);
        (latitude ? fLatitudeValid : fLongitudeValid) = read;
        // A failed read keeps the previous angle in the result, and the cleared flag is what stops
        // OK from accepting it.
        if (read) (latitude ? fResult.latitude : fResult.longitude) = degrees;
        return;
    }
    // The angles in the result are not reset, so after a Clear only `set` tells that there is no
    // location.
    case kClear:
        if (notification != kClicked) return;
        fEntered = false;
        controls.SetText(kLatitude, std::string());
        controls.SetText(kLongitude, std::string());
        fLatitudeValid = fLongitudeValid = false;
        return;
    case kOK:
        // Typing just a latitude sets fEntered but leaves the longitude invalid, so OK is refused.
        // Deleting text by hand still counts as entered; only Clear withdraws the location.
        if (fEntered && !(fLatitudeValid && fLongitudeValid)) {
            CoreUI::ShowErrorMessage(UTF8String("Please provide a valid latitude and longitude or clear the settings."));
            return;
        }
        fResult.set = fEntered;
        controls.End(kOK);
        return;
    case kCancel: controls.End(0); return;
    default: return;
    }
}
