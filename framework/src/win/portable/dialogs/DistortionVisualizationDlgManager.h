#pragma once
// The Distortion Visualization dialog (template 142): whether a map shows its raster databases or
// a picture of its projection's distortion, and for the picture the measure and its scale (seven
// options), the limits or pivot of the scale, the number of colour gradations and one of two
// colour schemes, chosen with two owner-drawn buttons that show the schemes' ramps (PNG resources
// 151 and 152). The dialog edits a copy of the map's specification; OK checks only the option
// chosen (and the gradations) and stores its limits. Core side only.

#include "win/portable/dialogs/FormDialogs.h"

#include <cstdint>
#include <memory>

class DistortionSpec;

namespace WinForms {

class DistortionVisualizationDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 142;
    enum Control : int {
        kRasterDatabases = 1141,
        kAngular = 1104, kScaleFactor = 1105, kArealLogarithmic = 1107, kArealFinitized = 1108,
        kMixedLogarithmic = 1109, kMixedFinitized = 1110,
        kAngularMin = 1143, kAngularMax = 1144,
        kScaleFactorMin = 1023, kScaleFactorMax = 1025,
        kArealLogarithmicPivot = 1145, kArealLogarithmicLimit = 1146,
        kArealFinitizedPivot = 1024, kArealFinitizedLimit = 1150,
        kMixedLogarithmicPivot = 1147, kMixedLogarithmicLimit = 1148,
        kMixedFinitizedPivot = 1028, kMixedFinitizedLimit = 1149,
        kGradations = 1026,
        kSchemeA = 1035, kSchemeB = 1039,
        kExplanation = 1151,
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
