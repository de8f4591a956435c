#pragma once
// The Nominal Scale dialog (template 108): one map's nominal scale typed in any of five forms (the
// representative fraction 1:N, kilometres per centimetre, metres per millimetre, miles per inch,
// the radius of the generating globe in metres), the others following as the user types; and what
// a change of scale does to the rendering resolution: keep it (the map is rendered again) or keep
// the rendered map (the resolution changes in proportion). The choice is remembered in the
// preference "globalMapScaleDialogPreservesMap" when the user confirms. Core side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

namespace WinForms {

class GlobalMapScaleDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 108;
    enum Control : int {
        kDenominator = IDC_NOMINAL_SCALE_DENOMINATOR,           // 1:N
        kKilometresPerCentimetre = IDC_NOMINAL_SCALE_KILOMETRES_PER_CENTIMETRE,
        kMetresPerMillimetre = IDC_NOMINAL_SCALE_METRES_PER_MILLIMETRE,
        kMilesPerInch = IDC_NOMINAL_SCALE_MILES_PER_INCH,
        kGlobeRadius = IDC_NOMINAL_SCALE_GLOBE_RADIUS,           // metres
        kPreserveResolution = IDC_NOMINAL_SCALE_PRESERVE_RESOLUTION,
        kPreserveMap = IDC_NOMINAL_SCALE_PRESERVE_MAP,
        kCurrentResolution = IDC_NOMINAL_SCALE_CURRENT_RESOLUTION,     // "The current map resolution is ^1."
        kNewResolution = IDC_NOMINAL_SCALE_NEW_RESOLUTION,         // "The new map resolution will be ^1."
    };
    static constexpr const char* kPreference = "globalMapScaleDialogPreservesMap";

    // scale: paper length over ground length (1:10,000,000 is 1e-7); semimajorAxis in metres;
    // resolution in pixels per point.
    struct Input {
        double scale = 0, semimajorAxis = 0, resolution = 0;
    };
    struct Output {
        double scale = 0, resolution = 0;
    };

    // Runs the dialog; true on OK, the output then holding a positive, finite scale and
    // resolution to apply. The output is meaningless after false.
    static bool Run(const Input& input, Output& output);

    GlobalMapScaleDlgManager(const Input& input, Output& output) : fInput(input), fOutput(output) {}
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;
    // Writes the scale fields except `typed` (0: all of them), or empties them while the scale
    // is not positive.
    void ShowScale(IControls& controls, int typed) const;
    void UpdateResolution(IControls& controls);

    const Input& fInput;
    Output& fOutput;
    std::string fCurrentTemplate, fNewTemplate;
};

}  // namespace WinForms
