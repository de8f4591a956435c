#pragma once
// The Stretch and Rotation dialog (template 130): the linear part of a map's placement on the
// page, a 2 x 2 matrix, edited either as its decomposition (width and height multipliers, a
// counter-clockwise rotation in degrees) or as its four elements, with the multipliers optionally
// constrained to an equal-area (height = 1 / width) or conformal (height = width) stretch. Every
// valid edit updates the matrix at once and rewrites the other fields from it. Core side only.

#include "win/portable/dialogs/FormDialogs.h"

#include <cstdint>

namespace WinForms {

class StretchFactorDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 130;
    enum Control : int {
        kWidth = 1057, kHeight = 1058,
        kUnconstrained = 1059, kEqualArea = 1060, kConformal = 1061,
        kRotation = 1062,
        kA = 1063, kB = 1064, kC = 1065, kD = 1066,
    };
    enum Constraint : std::int32_t { kNone = 0, kEqualAreaStretch = 1, kConformalStretch = 2 };

    // The matrix's rows (a, b) and (c, d), as the map's affine transformation holds them.
    struct Values {
        double a = 1, b = 0, c = 0, d = 1;
        std::int32_t constraint = kNone;
    };

    // Runs the dialog; true on OK, `result` then holding the edited elements.
    static bool Run(const Values& input, Values& result);

    StretchFactorDlgManager(const Values& input, Values& result) : fInput(input), fResult(result) {}
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;
    void OnEdit(IControls& controls, int id);
    // Writes every field from the result's matrix except the one being edited (0: none); editing
    // a multiplier or the rotation leaves those three alone.
    void WriteFields(IControls& controls, int edited) const;
    void CheckConstraint(IControls& controls) const;

    const Values& fInput;
    Values& fResult;
    bool fWidthValid = true;
    bool fHeightValid = true;
};

}  // namespace WinForms
