#pragma once
// The Stretch and Rotation dialog (template 130): the linear part of a map's placement on the
// page, a 2 x 2 matrix, edited either as its decomposition (width and height multipliers, a
// counter-clockwise rotation in degrees) or as its four elements, with the multipliers optionally
// constrained to an equal-area (height = 1 / width) or conformal (height = width) stretch. Every
// valid edit updates the matrix at once and rewrites the other fields from it. Core side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include <cstdint>

namespace WinForms {

class StretchFactorDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 130;
    enum Control : int {
        kWidth = IDC_STRETCH_WIDTH, kHeight = IDC_STRETCH_HEIGHT,
        kUnconstrained = IDC_STRETCH_UNCONSTRAINED, kEqualArea = IDC_STRETCH_EQUAL_AREA,
        kConformal = IDC_STRETCH_CONFORMAL,
        kRotation = IDC_STRETCH_ROTATION,
        kA = IDC_STRETCH_A, kB = IDC_STRETCH_B, kC = IDC_STRETCH_C, kD = IDC_STRETCH_D,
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
