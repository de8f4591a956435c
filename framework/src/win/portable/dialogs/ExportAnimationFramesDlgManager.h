#pragma once
// The Export Animation Frames dialog (template 145): over the two maps' previews and differences
// (the Blend dialog's upper half), the settings of an animation export: the blend proportions P of
// the first and last frame, the frame count, the output resolution in a unit of the user's
// choice, the output folder (picked through the folder browser only) and how the frames are
// aligned. OK checks the fields in a fixed order, storing each into the output as it is read, and
// shows the first refusal in an error box; a folder that already holds files is accepted only
// after the user confirms resuming into it. Core side only; UI thread only.

#include "win/portable/dialogs/BlendDlgManager.h"

#include "controller/animation/AnimationSettings.h"

namespace WinForms {

class ExportAnimationFramesDlgManager final : public BlendDlgBaseManager {
public:
    static constexpr int kTemplate = 145;
    enum Control : int {
        kStartP = 1178,
        kEndP = 1179,
        kFrameCount = 1180,
        kResolution = 1025,
        kResolutionUnit = 1023,
        kChooseFolder = 1036,
        kOutputFolder = 1064,
        kCenterMaps = 1181,
        kAlignCoordinate = 1182,
        kAlignLatitude = 1183,
        kAlignLongitude = 1120,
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
