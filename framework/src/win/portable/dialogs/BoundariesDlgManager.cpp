/*
 * Lets the user edit a map's boundary and its cropping after projection, keeping two models in
 * step with the controls: fBoundary for the region and fCropping for the sampled grid drawn in the
 * diagram. Edits of the boundary, from fields, radio buttons or the globe, go into fBoundary and
 * then through ApplyBoundaryChange, which restarts the sampling and passes the new regions to the
 * globe. Edits of the cropping go into fCropping and only refresh the diagram. OnOpen must come
 * first, as it creates fBoundary; the caller's result is written only when OK has passed its
 * checks.
 */
#include "win/portable/dialogs/BoundariesDlgManager.h"

#include "win/portable/dialogs/CustomBoundariesDlgManager.h"
#include "win/portable/ReportingErrors.h"
#include "win/portable/dialogs/FormControls.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "runtime/persist/PreferenceStore.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

namespace {

using WinForms::BoundariesDlgManager;
using WinForms::IControls;

// Where no window system lays the dialog out (a placeholder without size), the diagram takes its
// template's side, one pixel a dialog unit.
constexpr int kBoundariesDiagramTemplateSide = 139;
// OK waits this many polls of a running sampling, this far apart, before it gives up.
constexpr int kBoundariesSamplingPolls = 100;
// 100 polls 50 ms apart keep OK waiting for about 5 seconds at most, plus the time the polls take.
constexpr int kBoundariesSamplingPollMilliseconds = 50;

// Clears every other id of the group, so an id that is not in it leaves the whole group unchecked.
void CheckOneOf(IControls& controls, std::initializer_list<int> group, int checked) {
    for (const int id : group) controls.SetChecked(id, id == checked);
}

// Radio ids by kind, cropping mode and view, in the models' order.
constexpr int kBoundariesKindRadios[] = {BoundariesDlgManager::kUnconstrained, BoundariesDlgManager::kCorners,
                                         BoundariesDlgManager::kSmallCircle, BoundariesDlgManager::kCustom};
constexpr int kBoundariesCropRadios[] = {BoundariesDlgManager::kCropNone, BoundariesDlgManager::kCropArbitrary,
                                         BoundariesDlgManager::kCropConstrained};

// Style 0 stands in both when there is no preference store and when nothing is stored.
int StoredGlobeStyle() {
    const auto store = PreferenceStore::Get();
    return store ? CoreUI::ReadIntPreference(*store, UTF8String(BoundariesDlgManager::kStylePreference), 0) : 0;
}

}  // namespace

// `result` is filled in just before the dialog ends with kOK, so on false it still holds what the
// caller put there.
bool WinForms::BoundariesDlgManager::Run(const Input& input, Result& result) {
    BoundariesDlgManager form(input, result);
    return WinForms::Run(form) == kOK;
}

// The pause between OnOK's polls is kept as a callable; this one blocks the calling thread.
WinForms::BoundariesDlgManager::BoundariesDlgManager(const Input& input, Result& result)
    : fInput(input), fResult(result),
      fSleep([](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }) {}

// The largest rectangle twice as wide as high that fits the placeholder, centred in it. A
// placeholder of 300 by 100 gives s = 100, so 200 by 100 moved in by 50; one of 100 by 100 gives s
// = 50, so 100 by 50 moved down by 25.
WinForms::Rect WinForms::BoundariesDlgManager::GlobeBounds(const Rect& placeholder) {
    const int w = placeholder.right - placeholder.left, h = placeholder.bottom - placeholder.top;
    const int s = std::min(h, w / 2);
    const int left = placeholder.left + (w - 2 * s) / 2, top = placeholder.top + (h - s) / 2;
    return {left, top, left + 2 * s, top + s};
}

// The largest centred square: 200 by 139 gives a side of 139, moved in by 30 (61 / 2, rounded
// down).
WinForms::Rect WinForms::BoundariesDlgManager::DiagramBounds(const Rect& placeholder) {
    const int w = placeholder.right - placeholder.left, h = placeholder.bottom - placeholder.top;
    const int s = std::min(w, h);
    const int left = placeholder.left + (w - s) / 2, top = placeholder.top + (h - s) / 2;
    return {left, top, left + s, top + s};
}

// Sets up the models first, then the two custom windows, then the controls from the models' state.
// The handlers use fBoundary without a check, so none of them may run before it is created here.
void WinForms::BoundariesDlgManager::OnOpen(IControls& controls) {
    fControls = &controls;
    const ProjectionCenter zero(0, 0, 0);
    // A missing natural region is replaced by InEverything, so the helper gets a region object
    // either way.
    fBoundary = std::make_unique<CustomBoundariesDialogHelper>(
        fInput.naturalRegion ? fInput.naturalRegion : std::make_shared<EarthGLCore::InEverything>(), fInput.spec,
        std::make_shared<CoordinateRotation>(fInput.center, zero),
        std::make_shared<InverseCoordinateRotation>(fInput.center, zero), fInput.policy);

    // The globe before the diagram; it learns of this dialog only once its view is set.
    const Rect globe = GlobeBounds(controls.Bounds(kGlobe));
    // The placeholder's bounds were read before it is replaced; the fitted ones are then set on
    // the window that takes over its id.
    controls.ReplacePlaceholder(kGlobe, CustomWindow::kGlobe);
    controls.SetBounds(kGlobe, globe);
    fGlobe = controls.Globe(kGlobe);

    Rect diagram = controls.Bounds(kDiagram);
    if (diagram.right <= diagram.left || diagram.bottom <= diagram.top)
        diagram = {diagram.left, diagram.top, diagram.left + kBoundariesDiagramTemplateSide,
                   diagram.top + kBoundariesDiagramTemplateSide};
    diagram = DiagramBounds(diagram);
    controls.ReplacePlaceholder(kDiagram, CustomWindow::kPicture);
    controls.SetBounds(kDiagram, diagram);
    // One grid cell per pixel of the square's side, which is what lets OnMouse pass pixels on as
    // cells. It must be known before ApplyBoundaryChange below, which starts the sampling with it.
    fGridSize = std::uint32_t(diagram.right - diagram.left);
    // Without a cropping to start from, the helper keeps its initial settings, and the controls
    // below show those.
    if (fInput.cropping) fCropping.SetCropping(fInput.cropping);

    CheckOneOf(controls, {kFixedToGraticule, kMovesWithCenter},
               fBoundary->GetRelativeToProjectionCenter() == 0 ? kFixedToGraticule : kMovesWithCenter);
    CheckKind(controls, fBoundary->GetKind());
    CheckCropMode(controls, fCropping.CropMode());
    FormField width(controls, kCropWidth), height(controls, kCropHeight);
    CoreUI::SetControlDouble(width, fCropping.CropWidth(), 4);
    CoreUI::SetControlDouble(height, fCropping.CropHeight(), 4);
    controls.SetChecked(kZoomToCrop, fCropping.ZoomToCrop());

    ShowBoundaryTexts(controls);
    ApplyBoundaryChange(controls);

    // A stored style other than 0 or 1 checks neither and goes to the globe as it is.
    const int style = StoredGlobeStyle();
    controls.SetChecked(kPhysiographic, style == 0);
    controls.SetChecked(kPolitical, style == 1);
    if (fGlobe) fGlobe->SetViewType(style);
    // The flat map is the view when no preference is stored.
    ShowViewMode(controls, PreferenceStore::GetBool(UTF8String(kThreeDPreference), false));
    if (fGlobe) fGlobe->SetSelectionRequest(this);
    RefreshDiagram(controls);
}

void WinForms::BoundariesDlgManager::ShowBoundaryTexts(IControls& controls) {
    const CustomBoundariesDialogHelper& b = *fBoundary;
    controls.SetText(kNorth, b.North().s);
    controls.SetText(kSouth, b.South().s);
    controls.SetText(kWest, b.West().s);
    controls.SetText(kEast, b.East().s);
    controls.SetText(kCenterLatitude, b.CenterLatitude().s);
    controls.SetText(kCenterLongitude, b.CenterLongitude().s);
    controls.SetText(kRadius, b.Radius().s);
}

// Carries a changed boundary to the cropping, the globe and the diagram. The flag is cleared last,
// so if a step throws, the change stays pending and the next call repeats all of them.
void WinForms::BoundariesDlgManager::ApplyBoundaryChange(IControls& controls) {
    if (!fBoundary->fChanged) return;
    fCropping.Start(fInput.rangeStates, fGridSize, fBoundary->GetSpec(), fBoundary->GetRelativeToProjectionCenter());
    if (fGlobe) fGlobe->SetRegions(fBoundary->GetRegion(), fBoundary->GetRangeRegion());
    RefreshDiagram(controls);
    fBoundary->fChanged = false;
}

// Kinds count from 1 and the radio table from 0, hence k - 1: kind 2 belongs to entry 1. A kind
// added to the helper needs its radio at the matching place in the table.
void WinForms::BoundariesDlgManager::CheckKind(IControls& controls, int kind) {
    for (int k = CustomBoundariesDialogHelper::kUnconstrained; k <= CustomBoundariesDialogHelper::kCustom; ++k)
        controls.SetChecked(kBoundariesKindRadios[k - 1], k == kind);
}

// The radio buttons are set here because callers also come from typed text and from the globe,
// where no radio button was clicked.
void WinForms::BoundariesDlgManager::ChooseKind(IControls& controls, int kind) {
    CheckKind(controls, kind);
    fBoundary->SetKind(kind);
    ApplyBoundaryChange(controls);
}

// Cropping modes count from 0, so unlike the kinds they index their table directly.
void WinForms::BoundariesDlgManager::CheckCropMode(IControls& controls, int mode) {
    for (int m = PostProjectionCroppingHelper::kNone; m <= PostProjectionCroppingHelper::kConstrained; ++m)
        controls.SetChecked(kBoundariesCropRadios[m], m == mode);
}

// The radio buttons follow the choice even without a globe window; only the globe's part is
// skipped then.
void WinForms::BoundariesDlgManager::ShowViewMode(IControls& controls, bool threeD) {
    CheckOneOf(controls, {kFlat, kThreeD}, threeD ? kThreeD : kFlat);
    if (!fGlobe) return;
    fGlobe->SetViewMode(threeD ? EarthGLWindowLogic::kTwoGlobes : EarthGLWindowLogic::kFlatMap);
    fGlobe->OrientationChanged(0, 0, 0);
}

void WinForms::BoundariesDlgManager::OnCommand(IControls& controls, int id, int notification) {
    if (notification == kTextChanged) {
        OnEditChange(controls, id);
        return;
    }
    if (notification != kClicked) return;
    switch (id) {
    case kOK: OnOK(controls); break;
    // Any result but kOK makes Run return false, and fResult has not been touched.
    case kCancel: controls.End(kCancel); break;
    case kFixedToGraticule:
    case kMovesWithCenter:
        CheckOneOf(controls, {kFixedToGraticule, kMovesWithCenter}, id);
        // The policy is a number in the model: 1 for a boundary that moves with the projection
        // centre, 0 for one fixed to the graticule.
        fBoundary->SetRelativeToProjectionCenter(id == kMovesWithCenter ? 1 : 0);
        ApplyBoundaryChange(controls);
        break;
    case kUnconstrained: ChooseKind(controls, CustomBoundariesDialogHelper::kUnconstrained); break;
    case kCorners: ChooseKind(controls, CustomBoundariesDialogHelper::kCorners); break;
    case kSmallCircle: ChooseKind(controls, CustomBoundariesDialogHelper::kSmallCircle); break;
    case kCustom: OnCustom(controls); break;
    case kAntipodal:
        fBoundary->MakeAntipodal();
        // The boundary changed without any typing, so the fields are read back from the model.
        ShowBoundaryTexts(controls);
        ApplyBoundaryChange(controls);
        break;
    case kPhysiographic:
    case kPolitical: {
        const int style = id == kPolitical ? 1 : 0;
        CheckOneOf(controls, {kPhysiographic, kPolitical}, id);
        if (fGlobe) fGlobe->SetViewType(style);
        // Stored at once rather than on OK, so the choice outlasts a cancelled dialog; the flat or
        // 3D view below is kept the same way.
        PreferenceStore::SetInt32(UTF8String(kStylePreference), style);
        break;
    }
    case kFlat:
    case kThreeD:
        ShowViewMode(controls, id == kThreeD);
        PreferenceStore::SetBool(UTF8String(kThreeDPreference), id == kThreeD);
        break;
    case kCropNone:
    case kCropArbitrary:
    case kCropConstrained: {
        const int mode = id == kCropNone ? PostProjectionCroppingHelper::kNone
                         : id == kCropArbitrary ? PostProjectionCroppingHelper::kArbitrary
                                                : PostProjectionCroppingHelper::kConstrained;
        fCropping.SetCropMode(mode);
        CheckCropMode(controls, mode);
        RefreshDiagram(controls);
        break;
    }
    case kZoomToCrop:
        if (controls.IsChecked(kZoomToCrop) != fCropping.ZoomToCrop()) {
            fCropping.SetZoomToCrop(controls.IsChecked(kZoomToCrop));
            RefreshDiagram(controls);
        }
        break;
    default: break;
    }
}

// Handles each change of a field's text as it is typed. The boundary fields are not written back
// on this path, so a half-typed value stays as the user left it.
void WinForms::BoundariesDlgManager::OnEditChange(IControls& controls, int id) {
    const UTF8String text(controls.Text(id));
    switch (id) {
    case kNorth:
    case kSouth:
    case kWest:
    case kEast:
        if (id == kNorth) fBoundary->SetNorth(text);
        if (id == kSouth) fBoundary->SetSouth(text);
        if (id == kWest) fBoundary->SetWest(text);
        if (id == kEast) fBoundary->SetEast(text);
        // The text rebuilt the corners if they were the kind; otherwise they become it.
        ChooseKind(controls, CustomBoundariesDialogHelper::kCorners);
        break;
    case kCenterLatitude:
    case kCenterLongitude:
    case kRadius:
        if (id == kCenterLatitude) fBoundary->SetCenterLatitude(text);
        if (id == kCenterLongitude) fBoundary->SetCenterLongitude(text);
        if (id == kRadius) fBoundary->SetRadius(text);
        ChooseKind(controls, CustomBoundariesDialogHelper::kSmallCircle);
        break;
    case kCropWidth:
    case kCropHeight: {
        double value = 0;
        // Text that does not read as a number is passed on as NaN, so the previous size does not
        // stay in force behind a field that no longer shows it.
        if (!CoreUI::GetControlDouble(FormField(controls, id), value)) value = std::nan("");
        if (id == kCropWidth) fCropping.SetCropWidth(value);
        else fCropping.SetCropHeight(value);
        // Typing a size selects the constrained mode, just as typing a boundary value selects its
        // kind.
        fCropping.SetCropMode(PostProjectionCroppingHelper::kConstrained);
        CheckCropMode(controls, PostProjectionCroppingHelper::kConstrained);
        RefreshDiagram(controls);
        break;
    }
    default: break;
    }
}

// The kind is switched before the text dialog opens and is not put back, so Custom stays chosen
// with its present text when that dialog is cancelled.
void WinForms::BoundariesDlgManager::OnCustom(IControls& controls) {
    CheckKind(controls, CustomBoundariesDialogHelper::kCustom);
    fBoundary->SetKind(CustomBoundariesDialogHelper::kCustom);
    UTF8String text = fBoundary->CustomXML();
    // Storing the text rebuilds the boundary from it (the kind is Custom now).
    if (CustomBoundariesDlgManager::Run(text)) fBoundary->SetCustomXML(text);
    // Needed after a cancel too, since switching the kind may itself have changed the boundary.
    ApplyBoundaryChange(controls);
}

// Checks in turn that there is a boundary, that its sampling has ended and that the cropping meets
// the map. Each failure shows a message and returns with the dialog still open and fResult
// unchanged.
void WinForms::BoundariesDlgManager::OnOK(IControls& controls) {
    if (!fBoundary->GetSpec()) {
        CoreUI::ShowErrorMessage(UTF8String("Please select a valid boundary"));
        return;
    }
    fCropping.Poll();
    // The poll before the loop lets a finished sampling through without any sleep. The limit is
    // tested before each sleep, so the message comes after 100 sleeps and one more poll than that.
    for (int polls = 0; fCropping.IsSampling(); ++polls) {
        if (polls == kBoundariesSamplingPolls) {
            CoreUI::ShowErrorMessage(UTF8String("Can't determine post-projection area.  Select a different boundary."));
            return;
        }
        fSleep(kBoundariesSamplingPollMilliseconds);
        fCropping.Poll();
    }
    // Brings the diagram up to date with what the polls above found, before the cropping is
    // judged.
    RefreshDiagram(controls);
    if (!fCropping.IsCropUseful()) {
        CoreUI::ShowErrorMessage(UTF8String("Your post-projection cropping area doesn't intersect the map."));
        return;
    }
    // All three parts are written together, after the last check, so the caller gets a boundary,
    // policy and cropping that belong to each other.
    fResult.spec = fBoundary->GetSpec();
    fResult.policy = fBoundary->GetRelativeToProjectionCenter();
    fResult.cropping = fCropping.GetCropping();
    controls.End(kOK);
}

// The globe calls from its window procedure: an error is reported, as a command's is.
void WinForms::BoundariesDlgManager::SelectionStart(double latitude, double longitude) {
    if (!fControls) return;
    ShellFacade::ReportingErrors([&] {
        // An unconstrained boundary is turned into corners before the selection starts; the other
        // kinds are kept.
        if (fBoundary->GetKind() == CustomBoundariesDialogHelper::kUnconstrained)
            ChooseKind(*fControls, CustomBoundariesDialogHelper::kCorners);
        fBoundary->StartSelection(Spherical(latitude, longitude, 0));
        ShowBoundaryTexts(*fControls);
        ApplyBoundaryChange(*fControls);
    });
}

// The kind is left as SelectionStart settled it. Every step that changes the boundary restarts the
// sampling through ApplyBoundaryChange, so the work done here repeats throughout a drag.
void WinForms::BoundariesDlgManager::SelectionDrag(double latitude, double longitude) {
    if (!fControls) return;
    ShellFacade::ReportingErrors([&] {
        fBoundary->DragSelection(Spherical(latitude, longitude, 0));
        ShowBoundaryTexts(*fControls);
        ApplyBoundaryChange(*fControls);
    });
}

// Only the low 16 bits of a position count, read as a signed number: x = -1 and x = 65535 both
// become column 4294967295.
void WinForms::BoundariesDlgManager::OnMouse(IControls& controls, int id, MouseAction action, int x, int y) {
    if (id != kDiagram) return;
    // Pixels are cells; a position left of or above the diagram (while the mouse is captured)
    // wraps far beyond the grid, which the model ignores.
    const auto column = std::uint32_t(std::int16_t(x)), row = std::uint32_t(std::int16_t(y));
    switch (action) {
    case MouseAction::kPress: {
        // A press can change the cropping mode inside the model, so the radio buttons are set
        // again when it did.
        const int before = fCropping.CropMode();
        fCropping.StartCropDrag(column, row);
        if (fCropping.CropMode() != before) CheckCropMode(controls, fCropping.CropMode());
        break;
    }
    case MouseAction::kDrag: fCropping.DragCropRectangle(column, row); break;
    case MouseAction::kRelease: fCropping.EndCropDrag(); break;
    }
    RefreshDiagram(controls);
}

// Redraws only when the count from Poll or the sampling state differs from those of the last
// drawing. A change in the cropping model therefore shows only if it moves one of the two. The
// state is compared as well because sampling can end on an unchanged count, and the caption
// depends on it.
void WinForms::BoundariesDlgManager::RefreshDiagram(IControls& controls) {
    const std::uint64_t count = fCropping.Poll();
    const bool sampling = fCropping.IsSampling();
    if (fDrawn && count == fDrawnCount && sampling == fDrawnSampling) return;
    fDrawn = true;
    fDrawnCount = count;
    fDrawnSampling = sampling;
    DrawDiagram(controls);
}

void WinForms::BoundariesDlgManager::DrawDiagram(IControls& controls) {
    WinForms::Picture picture;
    if (fCropping.HasStates()) {
        const std::uint32_t n = fCropping.GridSize();
        picture.width = picture.height = int(n);
        picture.pixels.assign(std::size_t(n) * n, 0);
        // The last argument is the length of a row in bytes, at 4 a pixel: a grid of 139 fills
        // 19321 pixels in rows of 556 bytes.
        fCropping.RenderCells(picture.pixels.data(), std::size_t(n) * 4);
    } else {
        // Without states there are no cells to draw, so a caption tells a sampling still under way
        // from one that ended with nothing.
        picture.caption = fCropping.IsSampling() ? "Working..." : "Out of bounds";
    }
    controls.SetPicture(kDiagram, picture);
}
