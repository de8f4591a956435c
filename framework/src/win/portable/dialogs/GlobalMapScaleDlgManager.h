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
    // resolution in pixels per point; width and height: the map's image in pixels at that scale and
    // resolution (0: unknown, and no scale is refused for the size it would give).
    struct Input {
        double scale = 0, semimajorAxis = 0, resolution = 0;
        double width = 0, height = 0;
    };
    struct Output {
        double scale = 0, resolution = 0;
    };

    // Runs the dialog; true on OK, the output then holding a positive, finite scale and
    // resolution to apply, at which the map's image stays within the size a map may have. The
    // output is meaningless after false.
    static bool Run(const Input& input, Output& output);

    // The scales at which the map can be drawn, as the least and the greatest denominator N of
    // 1:N (the greatest infinite where no scale is too small), keeping the resolution or, with
    // `preservesMap`, the map's pixels. The image grows in proportion to scale x resolution; the
    // limits are the expert settings "map/max_linear_pixels" (on the diagonal) and
    // "map/max_linear_points", and at least kLeastPixels on the shorter side. False when the input
    // has no size or no usable scale and resolution (nothing is known then).
    static constexpr double kLeastPixels = 2;
    static bool DrawableScales(const Input& input, bool preservesMap, double& leastDenominator,
                               double& greatestDenominator);

    GlobalMapScaleDlgManager(const Input& input, Output& output) : fInput(input), fOutput(output) {}
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;
    // Writes the scale fields except `typed` (0: all of them), or empties them while the scale
    // is not positive.
    void ShowScale(IControls& controls, int typed) const;
    void UpdateResolution(IControls& controls);
    // Why OK cannot take the dialog's values, "" when it can.
    std::string Refusal(const IControls& controls) const;

    const Input& fInput;
    Output& fOutput;
    std::string fCurrentTemplate, fNewTemplate;
    // The scale field the user typed into last (0: none since opening).
    int fTyped = 0;
};

}  // namespace WinForms
