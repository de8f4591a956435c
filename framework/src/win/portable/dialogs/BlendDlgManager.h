#pragma once
// The Blend dialog (template 146): the proportion P of a new map blended from two maps, the left
// one (P = 0) and the right one (P = 1), each shown in a preview with its description below it:
// the settings in which the two maps differ so that they cannot simply be blended first, in red,
// then the other differences. OK accepts P from 0 to 1. The previews and panes are the base's,
// which the Export Animation Frames dialog shares. Core side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include <memory>
#include <string>

class ModelObject;

namespace WinForms {

// The upper half of the dialogs over two maps: the maps' previews in place of their placeholders
// and, below each, its differences from the other.
class BlendDlgBaseManager : public IForm {
public:
    enum PreviewControl : int { kLeftPreview = 1184, kRightPreview = 1035, kLeftPane = 1052, kRightPane = 1053 };
    // Red, as the panes colour the differences that block a blend.
    static constexpr std::uint32_t kDifferenceColor = 0x0000FF;

    struct Maps {
        std::shared_ptr<ModelObject> left, right;
    };

    // Fills the two panes with the maps compared at `p` (a range error outside 0 to 1); a failure
    // of the comparison is shown at the top of both panes instead.
    void ShowDifferences(IControls& controls, double p) const;

protected:
    // `maps` must outlive the dialog.
    explicit BlendDlgBaseManager(const Maps& maps) : fMaps(maps) {}
    // Puts each map's picture in place of its preview placeholder (waiting a little for a map
    // still being drawn).
    void InitPreviews(IControls& controls) const;

    const Maps& fMaps;
};

class BlendDlgManager final : public BlendDlgBaseManager {
public:
    static constexpr int kTemplate = 146;
    enum Control : int { kProportion = IDC_BLEND_PROPORTION };

    // `p` starts the field and receives the accepted proportion on OK.
    static bool Run(const Maps& maps, double& p);

    BlendDlgManager(const Maps& maps, double& p) : BlendDlgBaseManager(maps), fP(p) {}
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    double& fP;
};

}  // namespace WinForms
