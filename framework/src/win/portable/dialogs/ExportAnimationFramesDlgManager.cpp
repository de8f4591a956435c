/*
 * Edits a copy of an animation's settings through a dialog and reports whether the user accepted
 * it. Run makes the copy and starts the form; OnOpen fills the controls from the copy, and
 * OnCommand reacts to clicks and to typing in the coordinate fields. The other fields are not
 * looked at until OK, when Accept reads them back into the same copy one after another. Values
 * stored before a refusal stay stored, and the dialog stays open for another try.
 */
#include "win/portable/dialogs/ExportAnimationFramesDlgManager.h"

#include "win/portable/ShellPrompts.h"
#include "win/portable/dialogs/FormControls.h"

#include "uimodel/coreui/CoreUI.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include "runtime/files/Folders.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Dlg = WinForms::ExportAnimationFramesDlgManager;

// The result is false every time, so a check in Accept can show its message and leave in one
// statement.
bool Refuse(const char* message) {
    CoreUI::ShowErrorMessage(UTF8String(message));
    return false;
}

// A proportion P read from the field: false unless it parses and lies in 0 to 1.
bool ReadProportion(WinForms::IControls& controls, int id, double& p) {
    WinForms::FormField field(controls, id);
    double value = 0;
    // The range test is a negated "inside" test so that NaN is refused too: both comparisons with
    // NaN are false, and the negation turns that into a refusal.
    if (!CoreUI::GetControlDouble(field, value) || !(value >= 0 && value <= 1)) return false;
    // Written only after the checks, so a refused text leaves the caller's earlier value in place.
    p = value;
    return true;
}

}  // namespace

bool Dlg::Run(const AnimationSettings& input, AnimationSettings& output) {
    // This copy must come first: the dialog keeps a reference to `output`, and OnOpen shows what
    // it finds there, not what is in `input`.
    output = input;
    ExportAnimationFramesDlgManager dialog(input, output);
    // Cancel ends the dialog with 0, which is also the answer when no runner is installed; both
    // count as not accepted.
    return WinForms::Run(dialog) == kOK;
}

// The base keeps a reference to the pair, which is built before the base uses it (at opening).
Dlg::ExportAnimationFramesDlgManager(const AnimationSettings& input, AnimationSettings& output)
    : BlendDlgBaseManager(fPair), fPair{input.firstMap, input.secondMap}, fOutput(output) {}

void Dlg::OnOpen(IControls& controls) {
    InitPreviews(controls);
    ShowDifferences(controls, fOutput.startWeight);
    FormField startP(controls, kStartP), endP(controls, kEndP), frames(controls, kFrameCount);
    CoreUI::SetControlDouble(startP, fOutput.startWeight, 4);
    CoreUI::SetControlDouble(endP, fOutput.endWeight, 4);
    CoreUI::SetControlUnsigned(frames, fOutput.frameCount);
    FormPopUp unit(controls, kResolutionUnit);
    // The units go in before the resolution is set, since a selection made in a list without items
    // would be cleared.
    CoreUI::FillResolutionUnitPopUp(unit);
    FormField resolution(controls, kResolution);
    CoreUI::SetControlResolution(resolution, unit, fOutput.scale);
    controls.SetPathText(kOutputFolder, fOutput.outputFolder.s);
    // With an alignment other than these two, neither button is checked, and Accept refuses until
    // the user picks one.
    controls.SetChecked(kCenterMaps, fOutput.alignment == AnimationSettings::kAlignCentres);
    controls.SetChecked(kAlignCoordinate, fOutput.alignment == AnimationSettings::kAlignGeographicPoint);
    FormField latitude(controls, kAlignLatitude), longitude(controls, kAlignLongitude);
    // NaN means no coordinate, and the field is then left as it is. Filling the fields does not
    // select coordinate alignment, because writes made by the form raise no kTextChanged.
    if (!std::isnan(fOutput.alignLatitude)) CoreUI::SetControlLatitude(latitude, fOutput.alignLatitude);
    if (!std::isnan(fOutput.alignLongitude)) CoreUI::SetControlLongitude(longitude, fOutput.alignLongitude);
}

void Dlg::OnCommand(IControls& controls, int id, int notification) {
    // Handled before the click filter below, which would drop a text change.
    if (id == kAlignLatitude || id == kAlignLongitude) {
        // Typing a coordinate chooses to align on it.
        if (notification == kTextChanged && !controls.IsChecked(kAlignCoordinate))
            CheckRadio(controls, {kCenterMaps, kAlignCoordinate}, kAlignCoordinate);
        return;
    }
    if (notification != kClicked) return;
    switch (id) {
    case kOK:
        // End is reached only when every check has passed; otherwise the user can correct the
        // field and press OK again.
        if (Accept(controls)) controls.End(kOK);
        break;
    case kCancel: controls.End(0); break;
    case kChooseFolder: ChooseFolder(controls); break;
    case kCenterMaps:
    // `id` is the button just clicked, so clicking kCenterMaps checks it and unchecks
    // kAlignCoordinate.
    case kAlignCoordinate: CheckRadio(controls, {kCenterMaps, kAlignCoordinate}, id); break;
    default: break;
    }
}

void Dlg::ChooseFolder(IControls& controls) {
    ShellPrompts::FolderRequest request;
    request.owner = controls.Handle(0);
    request.title = kFolderTitle;
    request.folder = controls.PathText(kOutputFolder);
    const auto prompts = ShellPrompts::Current();
    // Without a chosen folder the field keeps its present path.
    if (const auto chosen = prompts->BrowseForFolder(request)) controls.SetPathText(kOutputFolder, *chosen);
}

bool Dlg::Accept(IControls& controls) {
    if (!ReadProportion(controls, kStartP, fOutput.startWeight))
        return Refuse("Legal values for Start P are between 0.0 and 1.0");
    if (!ReadProportion(controls, kEndP, fOutput.endWeight)) return Refuse("Legal values for End P are between 0.0 and 1.0");
    // Only equality is refused, so a descending run such as 1.0 to 0.0 is accepted while 0.5 to
    // 0.5 is not.
    if (fOutput.startWeight == fOutput.endWeight) return Refuse("Choose different values for Start P and End P");

    FormField frames(controls, kFrameCount);
    unsigned count = 0;
    // The two ends of the run each need a frame, hence at least 2. The count goes into a local
    // first, so a refused one never reaches the output.
    if (!CoreUI::GetControlUnsigned(frames, count) || count < 2)
        return Refuse("The number of frames must be greater than or equal to 2");
    fOutput.frameCount = count;

    // The sign is the export's business: zero and negative resolutions pass unchanged.
    FormField resolution(controls, kResolution);
    FormPopUp unit(controls, kResolutionUnit);
    if (!CoreUI::GetControlResolution(resolution, unit, fOutput.scale))
        return Refuse("Please specify an output resolution for each frame of the animation");

    // Both coordinates are read whatever the alignment; a field that does not read is no coordinate.
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    FormField latitude(controls, kAlignLatitude), longitude(controls, kAlignLongitude);
    if (double degrees = 0; CoreUI::GetControlLatitude(latitude, degrees)) fOutput.alignLatitude = degrees;
    else fOutput.alignLatitude = kNone;
    if (double degrees = 0; CoreUI::GetControlLongitude(longitude, degrees)) fOutput.alignLongitude = degrees;
    else fOutput.alignLongitude = kNone;

    if (controls.IsChecked(kCenterMaps)) {
        fOutput.alignment = AnimationSettings::kAlignCentres;
    } else if (controls.IsChecked(kAlignCoordinate)) {
        fOutput.alignment = AnimationSettings::kAlignGeographicPoint;
        // One missing coordinate is enough to refuse. Under kAlignCentres the same NaN values are
        // accepted and stored.
        if (std::isnan(fOutput.alignLatitude) || std::isnan(fOutput.alignLongitude))
            return Refuse("Please specify a valid latitude and longitude to align to");
    } else {
        return Refuse("Choose an alignment");
    }

    fOutput.outputFolder = UTF8String(controls.PathText(kOutputFolder));
    // Tested before existence so that an empty field gets its own message.
    if (fOutput.outputFolder.s.empty()) return Refuse("Please specify an output folder for the animation frames");
    if (!File::Exist(fOutput.outputFolder)) return Refuse("The specified output folder does not exist.");

    std::vector<UTF8String> files;
    File::ListFolder(files, fOutput.outputFolder, UTF8String("*"), File::kListFiles);
    // An empty listing skips the question; answering No returns to the dialog without an error
    // box.
    if (!files.empty() &&
        !CoreUI::AskYesNo(UTF8String("Output folder not empty"),
                          UTF8String("Select a new, empty output folder when making a new animation.  Only pick a "
                                     "non-empty folder to resume drawing that was previously aborted.  Are you sure "
                                     "you want to continue?"),
                          false))
        return false;
    return true;
}
