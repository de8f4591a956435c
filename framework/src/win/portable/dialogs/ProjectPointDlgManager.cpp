/*
 * Converts a typed latitude and longitude to x and y through a function the caller supplies, as
 * often as the user likes, since projecting leaves the dialog open. Each text change is parsed at
 * once into radians and a validity flag, and the Project button works from these alone.
 */
#include "win/portable/dialogs/ProjectPointDlgManager.h"

#include "win/portable/dialogs/FormControls.h"

#include "runtime/math/Constants.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/valuetexts/ValueTexts.h"

bool WinForms::ProjectPointDlgManager::Run(Projector projector) {
    ProjectPointDlgManager dialog(std::move(projector));
    WinForms::Run(dialog);
    // The dialog has no result for its caller, so how it was closed does not matter.
    return false;
}

void WinForms::ProjectPointDlgManager::OnOpen(IControls& controls) {
    FormField latitude(controls, kLatitude), longitude(controls, kLongitude);
    CoreUI::SetControlLatitude(latitude, 0);
    CoreUI::SetControlLongitude(longitude, 0);
    // Set directly, so the zeros shown can be projected before any text change is reported.
    fLatitude = fLongitude = 0;
    fLatitudeValid = fLongitudeValid = true;
}

void WinForms::ProjectPointDlgManager::OnCommand(IControls& controls, int id, int notification) {
    double degrees = 0;
    switch (id) {
    case kLatitude:
        if (notification != kTextChanged) return;
        fLatitudeValid = CoreUI::GetControlLatitude(FormField(controls, id), degrees);
        // An unreadable text leaves the former angle in place but lowers the flag, which blocks
        // projecting. 45 degrees becomes about 0.7854.
        if (fLatitudeValid) fLatitude = degrees * lum::kRadiansPerDegree;
        return;
    case kLongitude:
        if (notification != kTextChanged) return;
        fLongitudeValid = CoreUI::GetControlLongitude(FormField(controls, id), degrees);
        if (fLongitudeValid) fLongitude = degrees * lum::kRadiansPerDegree;
        return;
    case kProject: {
        if (!fLatitudeValid || !fLongitudeValid) {
            CoreUI::ShowErrorMessage(UTF8String("Please provide a valid latitude and longitude or clear the settings."));
            return;
        }
        double x = 0, y = 0;
        fProject(fLatitude, fLongitude, x, y);
        FormField xField(controls, kX), yField(controls, kY);
        CoreUI::SetControlDouble(xField, x, 15);
        CoreUI::SetControlDouble(yField, y, 15);
        return;
    }
    case kCancel: controls.End(0); return;
    default: return;
    }
}
