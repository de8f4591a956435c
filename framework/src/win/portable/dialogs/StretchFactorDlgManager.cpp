/*
 * Edits a 2 x 2 matrix that lives in the caller's result from the moment the dialog opens. Each
 * text change passes through OnCommand to OnEdit, which alters the matrix by way of its scales,
 * its rotation or a single element, stores it and has WriteFields refresh other fields. The
 * constraint ties the two multipliers together, and a validity flag for each decides whether OK is
 * accepted. Since edits reach the result before OK, callers should use it only when Run returns
 * true.
 */
#include "win/portable/dialogs/StretchFactorDlgManager.h"

#include "win/portable/dialogs/FormControls.h"

#include "numerics/geometry/GraphicsMatrix.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include <cmath>

namespace {

using Stretch = WinForms::StretchFactorDlgManager;

// The dialog has no translation, so the last two elements are 0 and StretchStore does not read
// them back.
GraphicsMatrix StretchMatrix(const Stretch::Values& v) { return GraphicsMatrix::FromElements(v.a, v.b, v.c, v.d, 0, 0); }

void StretchStore(const GraphicsMatrix& m, Stretch::Values& v) {
    v.a = m[0].x;
    v.b = m[0].y;
    v.c = m[1].x;
    v.d = m[1].y;
}

// Returns a reference so that OnEdit can assign through it. Any id other than kA, kB or kC yields
// d, so callers must pass one of the four element ids.
double& StretchElement(Stretch::Values& v, int id) {
    switch (id) {
    case Stretch::kA: return v.a;
    case Stretch::kB: return v.b;
    case Stretch::kC: return v.c;
    default: return v.d;
    }
}

// A zero is never shown signed: "-0" reads to a user as a sign that matters.
std::string StretchUnsignedZero(std::string text) { return text == "-0" ? std::string("0") : text; }

// A multiplier field's text: empty for 0.
void StretchShowMultiplier(WinForms::IControls& controls, int id, double value) {
    // The comparison also catches a negative zero, and a tiny negative value whose text comes out
    // as "-0" is shown as "0".
    controls.SetText(id, value == 0 ? std::string() : StretchUnsignedZero(Formatting::Double(value, 8).s));
}

}  // namespace

bool WinForms::StretchFactorDlgManager::Run(const Values& input, Values& result) {
    StretchFactorDlgManager dialog(input, result);
    return WinForms::Run(dialog) == kOK;
}

// Works from the stored matrix, never from the texts. Skipping the edited field keeps the user's
// typing from being replaced by a reformatted number.
void WinForms::StretchFactorDlgManager::WriteFields(IControls& controls, int edited) const {
    const GraphicsMatrix m = StretchMatrix(fResult);
    if (edited != kWidth && edited != kHeight && edited != kRotation) {
        StretchShowMultiplier(controls, kWidth, m.GetScaleX());
        StretchShowMultiplier(controls, kHeight, m.GetScaleY());
        FormField rotation(controls, kRotation);
        CoreUI::SetControlDMS(rotation, m.GetRotation().ToScalar() * lum::kDegreesPerRadian);
    }
    Values copy = fResult;
    for (int id : {kA, kB, kC, kD}) {
        if (id == edited) continue;
        controls.SetText(id, StretchUnsignedZero(CoreUI::DoubleOrInfinityText(StretchElement(copy, id), 4).s));
    }
}

// Any constraint value other than the two named ones is shown as unconstrained.
void WinForms::StretchFactorDlgManager::CheckConstraint(IControls& controls) const {
    const int chosen = fResult.constraint == kEqualAreaStretch   ? kEqualArea
                       : fResult.constraint == kConformalStretch ? kConformal
                                                                 : kUnconstrained;
    CheckRadio(controls, {kUnconstrained, kEqualArea, kConformal}, chosen);
}

void WinForms::StretchFactorDlgManager::OnOpen(IControls& controls) {
    // Comes first because WriteFields and CheckConstraint read only the result.
    fResult = fInput;
    WriteFields(controls, 0);
    fWidthValid = fHeightValid = true;
    CheckConstraint(controls);
}

// Starts from the stored matrix, so an entry that cannot be used leaves the last good matrix in
// place.
void WinForms::StretchFactorDlgManager::OnEdit(IControls& controls, int id) {
    GraphicsMatrix m = StretchMatrix(fResult);
    double value = 0;
    switch (id) {
    case kWidth:
    case kHeight: {
        const bool width = id == kWidth;
        bool& valid = width ? fWidthValid : fHeightValid;
        bool& partnerValid = width ? fHeightValid : fWidthValid;
        // Zero is refused because an equal-area partner is 1 / value, and a width or height of
        // zero would flatten the map.
        if (!CoreUI::GetControlDouble(FormField(controls, id), value) || value == 0 || !std::isfinite(value)) {
            valid = false;
            // Under a constraint the partner cannot be derived from an unusable entry, so it is
            // emptied and marked invalid as well.
            if (fResult.constraint != kNone) {
                controls.SetText(width ? kHeight : kWidth, std::string());
                partnerValid = false;
            }
            return;
        }
        valid = true;
        if (width) m.SetScaleX(value);
        else m.SetScaleY(value);
        // With a width of 2, equal area gives a height of 0.5 and conformal gives 2. Without a
        // constraint the partner is not applied.
        const double partner = fResult.constraint == kEqualAreaStretch ? 1 / value : value;
        if (fResult.constraint != kNone) {
            if (width) m.SetScaleY(partner);
            else m.SetScaleX(partner);
            partnerValid = true;
        }
        StretchStore(m, fResult);
        WriteFields(controls, id);
        return;
    }
    case kRotation:
        // An unreadable rotation sets no flag; the OK command finds it by reading the field again.
        if (!CoreUI::GetControlDMS(FormField(controls, id), value) || !std::isfinite(value)) return;
        m.SetRotation(value * lum::kRadiansPerDegree);
        StretchStore(m, fResult);
        WriteFields(controls, id);
        return;
    default:
        // An element typed by hand frees the multipliers from any constraint.
        fResult.constraint = kNone;
        // The constraint is already gone at this point, so even an unreadable element releases the
        // multipliers.
        if (!CoreUI::GetControlDouble(FormField(controls, id), value) || !std::isfinite(value)) return;
        StretchElement(fResult, id) = value;
        WriteFields(controls, id);
        return;
    }
}

void WinForms::StretchFactorDlgManager::OnCommand(IControls& controls, int id, int notification) {
    switch (id) {
    case kWidth:
    case kHeight:
    case kRotation:
    case kA:
    case kB:
    case kC:
    case kD: {
        if (notification != kTextChanged) return;
        // Only typing in an element field can change the constraint here, and the radio buttons
        // are refreshed just in that case.
        const std::int32_t before = fResult.constraint;
        OnEdit(controls, id);
        if (fResult.constraint != before) CheckConstraint(controls);
        return;
    }
    default: break;
    }
    if (notification != kClicked) return;
    switch (id) {
    case kUnconstrained:
        // The matrix keeps its current values; only the tie between the multipliers ends.
        fResult.constraint = kNone;
        CheckConstraint(controls);
        return;
    case kEqualArea:
    case kConformal: {
        // Equal area derives the height from a valid width; conformal derives the width from a
        // valid height. Either way the shear goes and the matrix keeps its rotation.
        const bool equalArea = id == kEqualArea;
        fResult.constraint = equalArea ? kEqualAreaStretch : kConformalStretch;
        // A width of 4 gives an equal-area height of 0.25, and a height of 3 gives a conformal
        // width of 3. If the source multiplier is invalid, the matrix is left alone and the other
        // multiplier becomes invalid too, so OK is refused.
        const bool sourceValid = equalArea ? fWidthValid : fHeightValid;
        if (sourceValid) {
            GraphicsMatrix m = StretchMatrix(fResult);
            m.SetShear(0);
            m.SetSkew(0);
            if (equalArea) m.SetScaleY(1 / m.GetScaleX());
            else m.SetScaleX(m.GetScaleY());
            StretchStore(m, fResult);
        }
        (equalArea ? fHeightValid : fWidthValid) = sourceValid;
        CheckConstraint(controls);
        WriteFields(controls, 0);
        return;
    }
    case kOK: {
        if (!fWidthValid || !fHeightValid) {
            CoreUI::ShowErrorMessage(UTF8String("Please provide a non-zero width and height multiplier."));
            return;
        }
        // The number is read only to test the text and is then dropped, because OnEdit has already
        // put the last readable rotation into the matrix.
        double rotation = 0;
        if (!CoreUI::GetControlDMS(FormField(controls, kRotation), rotation)) {
            CoreUI::ShowErrorMessage(UTF8String("Please provide a valid rotation."));
            return;
        }
        controls.End(kOK);
        return;
    }
    case kCancel: controls.End(0); return;
    default: return;
    }
}
