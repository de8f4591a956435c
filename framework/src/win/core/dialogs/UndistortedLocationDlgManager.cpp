/*
 * Lets the user enter, change or clear one latitude and longitude pair in a modal form. OnOpen
 * fills the fields from the input; after that each text change is parsed at once into the result,
 * with one validity flag per field, and OK only looks at those flags. An unset location is a
 * legitimate answer, so fEntered, not the numbers, decides what OK stores in the result's set
 * flag.
 */
#include "win/core/dialogs/UndistortedLocationDlgManager.h"

#include "win/core/dialogs/FormControls.h"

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
        if (notification != kTextChanged) return;
        fEntered = true;
        fLatitudeValid = CoreUI::GetControlLatitude(FormField(controls, id), degrees);
        if (fLatitudeValid) fResult.latitude = degrees;
        return;
    case kLongitude:
        if (notification != kTextChanged) return;
        fEntered = true;
        fLongitudeValid = CoreUI::GetControlLongitude(FormField(controls, id), degrees);
        if (fLongitudeValid) fResult.longitude = degrees;
        return;
    case kClear:
        if (notification != kClicked) return;
        fEntered = false;
        // With FormDialog as the controls, SetText keeps its change notification from the form, so
        // fEntered stays false after these two writes.
        controls.SetText(kLatitude, std::string());
        controls.SetText(kLongitude, std::string());
        fLatitudeValid = fLongitudeValid = false;
        return;
    case kOK:
        // After Clear, fEntered is false and OK passes with set false. After typing only a valid
        // latitude into an empty form, fEntered is true but fLongitudeValid still false, so the
        // dialog stays open.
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
