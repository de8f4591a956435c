#pragma once
// The Distortion Visualization dialog (template 142): whether a map shows its raster databases or
// a picture of its projection's distortion, and for the picture the measure and its scale (seven
// options), the limits or pivot of the scale, the number of colour gradations and one of two
// colour schemes, chosen with two owner-drawn buttons that show the schemes' ramps (PNG resources
// 151 and 152). The dialog edits a copy of the map's specification; OK checks only the option
// chosen (and the gradations) and stores its limits. Core side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include <cstdint>
#include <memory>

class DistortionSpec;

namespace WinForms {

class DistortionVisualizationDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 142;
    enum Control : int {
        kRasterDatabases = IDC_DISTORTION_RASTER_DATABASES,
        kAngular = IDC_DISTORTION_ANGULAR, kScaleFactor = IDC_DISTORTION_SCALE_FACTOR,
        kArealLogarithmic = IDC_DISTORTION_AREAL_LOGARITHMIC, kArealFinitized = IDC_DISTORTION_AREAL_FINITIZED,
        kMixedLogarithmic = IDC_DISTORTION_MIXED_LOGARITHMIC, kMixedFinitized = IDC_DISTORTION_MIXED_FINITIZED,
        kAngularMin = IDC_DISTORTION_ANGULAR_MIN, kAngularMax = IDC_DISTORTION_ANGULAR_MAX,
        kScaleFactorMin = IDC_DISTORTION_SCALE_FACTOR_MIN, kScaleFactorMax = IDC_DISTORTION_SCALE_FACTOR_MAX,
        kArealLogarithmicPivot = IDC_DISTORTION_AREAL_LOGARITHMIC_PIVOT,
        kArealLogarithmicLimit = IDC_DISTORTION_AREAL_LOGARITHMIC_LIMIT,
        kArealFinitizedPivot = IDC_DISTORTION_AREAL_FINITIZED_PIVOT,
        kArealFinitizedLimit = IDC_DISTORTION_AREAL_FINITIZED_LIMIT,
        kMixedLogarithmicPivot = IDC_DISTORTION_MIXED_LOGARITHMIC_PIVOT,
        kMixedLogarithmicLimit = IDC_DISTORTION_MIXED_LOGARITHMIC_LIMIT,
        kMixedFinitizedPivot = IDC_DISTORTION_MIXED_FINITIZED_PIVOT,
        kMixedFinitizedLimit = IDC_DISTORTION_MIXED_FINITIZED_LIMIT,
        kGradations = IDC_DISTORTION_GRADATIONS,
        kSchemeA = IDC_DISTORTION_SCHEME_A, kSchemeB = IDC_DISTORTION_SCHEME_B,
        kExplanation = IDC_DISTORTION_EXPLANATION,
    };
    // The ramps of the two colour schemes.
    static constexpr int kSchemeAPicture = 151;
    static constexpr int kSchemeBPicture = 152;

    // mode: 0 the raster databases, 1 the distortion, 2 the distortion of a mixed specification
    // (handed in; as 1 except that its gradations field stays disabled).
    struct Settings {
        std::int32_t mode = 0;
        std::shared_ptr<const DistortionSpec> spec;
    };

    // Runs the dialog on `input` (its spec not null); true on OK, `output` then holding the mode
    // and a new specification.
    static bool Run(const Settings& input, Settings& output);

    DistortionVisualizationDlgManager(const Settings& input, Settings& output);
    ~DistortionVisualizationDlgManager() override;
    int Template() const override { return kTemplate; }
    bool Picture(int id, PictureButton& button) const override;

private:
    struct Values;
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;
    void ShowValues(IControls& controls) const;
    void UpdateStates(IControls& controls) const;
    // The option checked for the current mode, measure and mapping.
    int CheckedOption() const;
    bool Accept(IControls& controls);

    const Settings& fInput;
    Settings& fOutput;
    std::unique_ptr<Values> fValues;
    std::string fExplanation;
};

}  // namespace WinForms
