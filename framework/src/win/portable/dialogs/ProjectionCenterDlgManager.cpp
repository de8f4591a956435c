/*
 * Keeps one centre, held in degrees, in step across the text fields, the globe, the region model
 * and the aspect buttons. Typing, a turn of the globe and a click on an aspect each change the
 * three angle members and then go through UpdateGlobe, which passes the centre on in radians. The
 * policy is written to the caller's result as soon as it is clicked, while the centre is written
 * there only when Accept succeeds.
 */
#include "win/portable/dialogs/ProjectionCenterDlgManager.h"

#include "win/portable/BoundaryModels.h"
#include "win/portable/ReportingErrors.h"
#include "win/portable/RegionPredicates.h"
#include "win/portable/dialogs/FormControls.h"

#include "runtime/math/Constants.h"
#include "runtime/persist/PreferenceStore.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include <algorithm>
#include <cmath>

namespace {

const char kEarthGLStyleKey[] = "earthGLStyle";

// The three fields as typed: false unless each reads and lies in its range (degrees).
struct CenterTexts {
    bool latitudeOK = false, longitudeOK = false, transversalOK = false;
    double latitude = 0, longitude = 0, transversal = 0;
    bool AllOK() const { return latitudeOK && longitudeOK && transversalOK; }
};

// Each range test runs only after its read succeeded, so a failed read never has its number
// examined. The limits are inclusive: a latitude of 90 passes and 90.5 fails, and a NaN fails too
// because its comparisons are false.
CenterTexts ReadCenterTexts(WinForms::IControls& controls) {
    using WinForms::ProjectionCenterDlgManager;
    CenterTexts t;
    const WinForms::FormField latitude(controls, ProjectionCenterDlgManager::kLatitude);
    const WinForms::FormField longitude(controls, ProjectionCenterDlgManager::kLongitude);
    const WinForms::FormField transversal(controls, ProjectionCenterDlgManager::kTransversal);
    t.latitudeOK = CoreUI::GetControlLatitude(latitude, t.latitude) && t.latitude >= -90 && t.latitude <= 90;
    t.longitudeOK = CoreUI::GetControlLongitude(longitude, t.longitude) && t.longitude >= -180 && t.longitude <= 180;
    t.transversalOK = CoreUI::GetControlDMS(transversal, t.transversal) && t.transversal >= -180 && t.transversal <= 180;
    return t;
}

}  // namespace

// The policy is copied first because OnOpen and UpdateGlobe read it from the result, not from the
// input. After a cancel the result may hold a policy that was clicked on the way, so callers
// should use it only when this returns true.
bool WinForms::ProjectionCenterDlgManager::Run(const Input& input, Result& result) {
    result.policy = input.policy;
    ProjectionCenterDlgManager dialog(input, result);
    return WinForms::Run(dialog) == kOK;
}

// The input centre is in radians and the members are in degrees, so pi/2 becomes 90 here. The
// model receives the centre unconverted.
WinForms::ProjectionCenterDlgManager::ProjectionCenterDlgManager(const Input& input, Result& result)
    : fResult(result),
      fLatitude(input.center.GetLatitude() * lum::kDegreesPerRadian),
      fLongitude(input.center.GetLongitude() * lum::kDegreesPerRadian),
      fTransversal(input.center.GetRotation() * lum::kDegreesPerRadian),
      fModel(std::make_unique<ProjectionCenterModel>(input.boundary, input.center, input.policy)) {}

// Defined here because the header only forward-declares ProjectionCenterModel, and unique_ptr
// needs the complete type to delete it.
WinForms::ProjectionCenterDlgManager::~ProjectionCenterDlgManager() = default;

std::int32_t WinForms::ProjectionCenterDlgManager::GetEarthGLStyle() {
    return PreferenceStore::GetInt32(UTF8String(kEarthGLStyleKey), 0);
}

void WinForms::ProjectionCenterDlgManager::SetEarthGLStyle(std::int32_t style) {
    PreferenceStore::SetInt32(UTF8String(kEarthGLStyleKey), style);
}

// Sets the controls pointer first, since OrientationChanged ignores the globe's reports until it
// is there.
void WinForms::ProjectionCenterDlgManager::OnOpen(IControls& controls) {
    fControls = &controls;
    // The globe is square, centred in the placeholder's area.
    Rect area = controls.Bounds(kGlobe);
    // For an area 300 wide and 200 high, s is 200 and the left edge moves in by 50, giving a 200
    // by 200 square in the middle.
    const int w = area.right - area.left, h = area.bottom - area.top, s = std::min(w, h);
    area.left += (w - s) / 2;
    area.top += (h - s) / 2;
    area.right = area.left + s;
    area.bottom = area.top + s;
    controls.ReplacePlaceholder(kGlobe, CustomWindow::kGlobe);
    controls.SetBounds(kGlobe, area);
    fGlobe = controls.Globe(kGlobe);
    if (fGlobe) fGlobe->SetNavRequest(this);
    // Must come before UpdateGlobe, which enables the button again when the opening centre is
    // itself oblique. Until an oblique centre has been seen there are no saved angles for the
    // button to restore.
    controls.SetEnabled(kOblique, false);
    WriteCenterFields(controls);
    CheckRadio(controls, {kFixedToGraticule, kMovesWithCenter}, fResult.policy == 0 ? kFixedToGraticule : kMovesWithCenter);
    UpdateGlobe(controls);
    const std::int32_t type = GetEarthGLStyle();
    CheckRadio(controls, {kPhysiographic, kPolitical}, type == 0 ? kPhysiographic : kPolitical);
    if (fGlobe) {
        fGlobe->SetViewType(type);
        fGlobe->InvalidateOverlay();
    }
}

void WinForms::ProjectionCenterDlgManager::WriteCenterFields(IControls& controls) const {
    FormField latitude(controls, kLatitude), longitude(controls, kLongitude), transversal(controls, kTransversal);
    CoreUI::SetControlLatitude(latitude, fLatitude);
    CoreUI::SetControlLongitude(longitude, fLongitude);
    CoreUI::SetControlDMS(transversal, fTransversal);
}

// Every change of centre or policy ends here. The globe pointer may be null, in which case the
// model and the buttons are still updated.
void WinForms::ProjectionCenterDlgManager::UpdateGlobe(IControls& controls) {
    const ProjectionCenter center(fLatitude * lum::kRadiansPerDegree, fLongitude * lum::kRadiansPerDegree,
                                  fTransversal * lum::kRadiansPerDegree);
    // The qualified name calls the EarthGLWindowLogic implementation directly, without virtual
    // dispatch.
    if (fGlobe) fGlobe->EarthGLWindowLogic::OrientationChanged(center.GetLatitude(), center.GetLongitude(), center.GetRotation());
    // The model is given only values that differ from its own. The region is sent to the globe
    // while fChanged is set, and clearing the flag afterwards keeps the next call from sending the
    // same region again.
    if (center.IsNotEqual(fModel->GetCenter())) fModel->SetCenter(center);
    if (fResult.policy != fModel->GetRelativeToProjectionCenter()) fModel->SetRelativeToProjectionCenter(fResult.policy);
    if (fModel->fChanged) {
        if (fGlobe) fGlobe->SetRegions(fModel->GetRegion(), std::make_shared<EarthGLCore::InEverything>());
        fModel->fChanged = false;
    }
    SetAspectButtons(controls);
}

// Classifies the centre by exact comparison and saves the angles its button will restore later.
// Latitude 0 with transversal -90 is transverse and saves -90; latitude 90 with transversal 30 is
// polar; latitude 0 with transversal 30 is oblique. Longitude plays no part in the choice.
void WinForms::ProjectionCenterDlgManager::SetAspectButtons(IControls& controls) {
    int aspect;
    if (fLatitude == 0 && std::abs(fTransversal) == 90) {
        aspect = kTransverse;
        fTransverseRotation = fTransversal;
    } else if (std::abs(fLatitude) == 90) {
        aspect = kPolar;
        fPolarLatitude = fLatitude;
    } else if (fLatitude == 0 && fTransversal == 0) {
        aspect = kEquatorial;
    } else {
        aspect = kOblique;
        // Nothing disables the button again, so the last oblique centre stays reachable after
        // another aspect is chosen.
        controls.SetEnabled(kOblique, true);
        fObliqueLatitude = fLatitude;
        fObliqueLongitude = fLongitude;
        fObliqueTransversal = fTransversal;
    }
    CheckRadio(controls, {kEquatorial, kPolar, kTransverse, kOblique}, aspect);
}

// The members change only when all three texts are acceptable, so they always hold a complete
// centre. The fields are not rewritten here, which leaves the user's text as typed.
void WinForms::ProjectionCenterDlgManager::Typed(IControls& controls) {
    const CenterTexts t = ReadCenterTexts(controls);
    if (!t.AllOK()) return;
    fLatitude = t.latitude;
    fLongitude = t.longitude;
    fTransversal = t.transversal;
    UpdateGlobe(controls);
}

void WinForms::ProjectionCenterDlgManager::OrientationChanged(double latitude, double longitude, double rotation) {
    if (!fControls) return;
    ShellFacade::ReportingErrors([&] {
        fLatitude = latitude * lum::kDegreesPerRadian;
        fLongitude = longitude * lum::kDegreesPerRadian;
        fTransversal = rotation * lum::kDegreesPerRadian;
        WriteCenterFields(*fControls);
        UpdateGlobe(*fControls);
    });
}

// The preference is stored at once, so cancelling the dialog does not bring back the earlier view
// type.
void WinForms::ProjectionCenterDlgManager::ChooseViewType(IControls& controls, std::int32_t type) {
    CheckRadio(controls, {kPhysiographic, kPolitical}, type == 0 ? kPhysiographic : kPolitical);
    if (fGlobe) {
        fGlobe->SetViewType(type);
        fGlobe->InvalidateOverlay();
    }
    SetEarthGLStyle(type);
}

// Reads the texts again instead of using the members, which may still hold the last acceptable
// centre while a field is wrong. Only the first failure is reported, in the order latitude,
// longitude, transversal, and the dialog stays open.
void WinForms::ProjectionCenterDlgManager::Accept(IControls& controls) {
    const CenterTexts t = ReadCenterTexts(controls);
    const char* refusal = !t.latitudeOK      ? "Latitude must be between -90 and 90 inclusive"
                          : !t.longitudeOK   ? "Longitude must be between -180 and 180 inclusive"
                          : !t.transversalOK ? "Transversal must be between -180 and 180 inclusive"
                                             : nullptr;
    if (refusal) {
        CoreUI::ShowErrorMessage(UTF8String(refusal));
        return;
    }
    fResult.center.SetDegrees(t.latitude, t.longitude, t.transversal);
    controls.End(kOK);
}

// OK and Cancel act whatever the notification is, the text fields react only to changed text, and
// the remaining controls only to clicks.
void WinForms::ProjectionCenterDlgManager::OnCommand(IControls& controls, int id, int notification) {
    switch (id) {
    case kOK: Accept(controls); return;
    case kCancel: controls.End(0); return;
    case kLatitude:
    case kLongitude:
    case kTransversal:
        if (notification == kTextChanged) Typed(controls);
        return;
    default: break;
    }
    if (notification != kClicked) return;
    switch (id) {
    case kFixedToGraticule:
    case kMovesWithCenter:
        fResult.policy = id == kFixedToGraticule ? 0 : 1;
        CheckRadio(controls, {kFixedToGraticule, kMovesWithCenter}, id);
        UpdateGlobe(controls);
        break;
    case kPhysiographic: ChooseViewType(controls, 0); break;
    case kPolitical: ChooseViewType(controls, 1); break;
    // The aspect cases only set members; the shared step after the switch shows them. Transverse,
    // polar and equatorial keep the current longitude, while oblique restores all three angles.
    case kTransverse:
        fLatitude = 0;
        fTransversal = fTransverseRotation;
        break;
    case kPolar:
        // Returns to the pole last seen: 90 at first, or -90 once a south polar centre has been
        // shown.
        fLatitude = fPolarLatitude;
        fTransversal = 0;
        break;
    case kEquatorial:
        fLatitude = 0;
        fTransversal = 0;
        break;
    case kOblique:
        fLatitude = fObliqueLatitude;
        fLongitude = fObliqueLongitude;
        fTransversal = fObliqueTransversal;
        break;
    default: return;
    }
    // The policy and view type cases also reach this point, but they have done their own refresh
    // and leave the centre unchanged.
    if (id == kTransverse || id == kPolar || id == kEquatorial || id == kOblique) {
        WriteCenterFields(controls);
        UpdateGlobe(controls);
    }
}
