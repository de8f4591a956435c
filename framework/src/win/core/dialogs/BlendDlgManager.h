#pragma once
// The Blend dialog (template 146): the proportion P of a new map blended from two maps, the left
// one (P = 0) and the right one (P = 1), each shown in a preview with its description below it:
// the settings in which the two maps differ so that they cannot simply be blended first, in red,
// then the other differences. OK accepts P from 0 to 1. Core side only.

#include "win/core/dialogs/FormDialogs.h"

#include <memory>
#include <string>

class ModelObject;

namespace WinForms {

class BlendDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 146;
    enum Control : int { kLeftPreview = 1184, kRightPreview = 1035, kLeftPane = 1052, kRightPane = 1053, kProportion = 1185 };
    // Red, as the panes colour the differences that block a blend.
    static constexpr std::uint32_t kDifferenceColor = 0x0000FF;

    struct Maps {
        std::shared_ptr<ModelObject> left, right;
    };

    // `p` starts the field and receives the accepted proportion on OK.
    static bool Run(const Maps& maps, double& p);

    BlendDlgManager(const Maps& maps, double& p) : fMaps(maps), fP(p) {}
    int Template() const override { return kTemplate; }

    // Fills the two panes with the maps compared at `p` (a range error outside 0 to 1); a failure
    // of the comparison is shown at the top of both panes instead.
    void ShowDifferences(IControls& controls, double p) const;

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    const Maps& fMaps;
    double& fP;
};

}  // namespace WinForms
