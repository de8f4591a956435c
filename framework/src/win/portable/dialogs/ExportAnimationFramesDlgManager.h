#pragma once
// The Export Animation Frames dialog (template 145): over the two maps' previews and differences
// (the Blend dialog's upper half), the settings of an animation export: the blend proportions P of
// the first and last frame, the frame count, the output resolution in a unit of the user's
// choice, the output folder (picked through the folder browser only, and shown as the window
// system's programs name it) and how the frames are aligned. OK checks the fields in a fixed order, storing each into the output as it is read, and
// shows the first refusal in an error box; a folder that already holds files is accepted only
// after the user confirms resuming into it. Core side only; UI thread only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/BlendDlgManager.h"

#include "controller/animation/AnimationSettings.h"

namespace WinForms {

class ExportAnimationFramesDlgManager final : public BlendDlgBaseManager {
public:
    static constexpr int kTemplate = 145;
    enum Control : int {
        kStartP = IDC_EXPORT_FRAMES_START_P,
        kEndP = IDC_EXPORT_FRAMES_END_P,
        kFrameCount = IDC_EXPORT_FRAMES_FRAME_COUNT,
        kResolution = IDC_EXPORT_FRAMES_RESOLUTION,
        kResolutionUnit = IDC_EXPORT_FRAMES_RESOLUTION_UNIT,
        kChooseFolder = IDC_EXPORT_FRAMES_CHOOSE_FOLDER,
        kOutputFolder = IDC_EXPORT_FRAMES_OUTPUT_FOLDER,
        kCenterMaps = IDC_EXPORT_FRAMES_CENTER_MAPS,
        kAlignCoordinate = IDC_EXPORT_FRAMES_ALIGN_COORDINATE,
        kAlignLatitude = IDC_EXPORT_FRAMES_ALIGN_LATITUDE,
        kAlignLongitude = IDC_EXPORT_FRAMES_ALIGN_LONGITUDE,
    };
    static constexpr const char* kFolderTitle = "Pick an empty folder unless resuming an aborted animation:";

    // Copies `input` into `output` (the maps shared), then runs the dialog over `output`, which
    // holds what OK read (meaningful only when this returns true). `input`'s maps are the previews.
    static bool Run(const AnimationSettings& input, AnimationSettings& output);

    ExportAnimationFramesDlgManager(const AnimationSettings& input, AnimationSettings& output);
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;
    void ChooseFolder(IControls& controls);
    // The OK checks; false (after the error box or a No) keeps the dialog open.
    bool Accept(IControls& controls);

    Maps fPair;
    AnimationSettings& fOutput;
};

}  // namespace WinForms
