/*
 * Lets the user pick or build a datum: an ellipsoid, a transform of shifts, rotations and scale,
 * and the auxiliary latitude to go with it. Picking a listed entry rewrites the fields it governs;
 * editing a field rebuilds a datum from the numbers and looks for list entries that match it. The
 * axes and flattening live in fA, fB and fF, while the transform's numbers are read back from
 * their fields at each build. One of the three ellipsoid values is held fixed, and editing a
 * second recalculates the third. OK builds the datum once more and questions the auxiliary
 * latitude before handing over a result.
 */
#include "win/portable/dialogs/DatumDlgManager.h"

#include "win/portable/dialogs/FormControls.h"

#include "uimodel/coreui/CoreUI.h"
#include "uimodel/databaselists/DatabaseListTexts.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include "earth/Datum.h"
#include "earth/DatumTable.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/parsing/Parsing.h"

#include <cmath>
#include <exception>

namespace {

using DatumDlg = WinForms::DatumDlgManager;

// Last entry of each list here, and also the name BuildDatum gives an ellipsoid or datum when its
// name list has no listed entry selected.
const char* const kDatumOther = "Other";

// The auxiliary-latitude buttons with the latitude each stands for.
struct DatumAuxButton {
    int id;
    std::int32_t latitude;
};
const DatumAuxButton kDatumAuxButtons[] = {
    {DatumDlg::kAuxNone, 2},       {DatumDlg::kAuxConformal, 3},  {DatumDlg::kAuxAuthalic, 4},
    {DatumDlg::kAuxRectifying, 5}, {DatumDlg::kAuxGeocentric, 7}, {DatumDlg::kAuxParametric, 6},
};

// The tables and CoreUI use UTF8String, the controls and the list members std::string. This and
// DatumUTF8 copy a list across in the same order and length, so a position means the same entry on
// both sides.
std::vector<std::string> DatumTexts(const std::vector<UTF8String>& texts) {
    std::vector<std::string> plain;
    for (const UTF8String& text : texts) plain.push_back(text.s);
    return plain;
}

std::vector<UTF8String> DatumUTF8(const std::vector<std::string>& texts) {
    std::vector<UTF8String> list;
    for (const std::string& text : texts) list.emplace_back(text);
    return list;
}

// "Other" goes in at position texts.size(), which is why selecting the entry count picks it
// throughout this dialog. With 3 texts, positions 0 to 2 index the matching vector and 3 is
// "Other"; an empty list still offers "Other" at 0.
void DatumFillList(WinForms::IControls& controls, int id, const std::vector<std::string>& texts) {
    controls.ClearItems(id);
    for (const std::string& text : texts) controls.AddItem(id, text);
    controls.AddItem(id, kDatumOther);
}

// The list's selected position, the count of its entries ("Other") when nothing is selected.
std::size_t DatumSelected(const WinForms::IControls& controls, int id, std::size_t entries) {
    const int selection = controls.Selection(id);
    // With 3 entries, -1 (no selection) gives 3, 1 gives 1, and "Other" at 3 gives 3. Callers must
    // compare the result with the count before indexing.
    return selection < 0 || std::size_t(selection) > entries ? entries : std::size_t(selection);
}

void DatumSetDouble(WinForms::IControls& controls, int id, double value, unsigned decimals) {
    WinForms::FormField field(controls, id);
    CoreUI::SetControlDouble(field, value, decimals);
}

bool DatumReadDouble(WinForms::IControls& controls, int id, double& value) {
    WinForms::FormField field(controls, id);
    return CoreUI::GetControlDouble(field, value);
}

// Falls back to the semi-major axis, so callers get one of the three ids even when no button is
// checked.
int DatumCheckedConstraint(const WinForms::IControls& controls) {
    for (int id : {DatumDlg::kConstrainSemiMinor, DatumDlg::kConstrainFlattening})
        if (controls.IsChecked(id)) return id;
    return DatumDlg::kConstrainSemiMajor;
}

// A checked field within ±limit, else the message.
bool DatumReadWithin(WinForms::IControls& controls, int id, double limit, const char* refusal, double& value,
                     std::string& message) {
    // Both limits are included: 10000 passes a limit of 10000. A NaN fails the comparisons and is
    // refused.
    if (DatumReadDouble(controls, id, value) && value >= -limit && value <= limit) return true;
    message = refusal;
    return false;
}

}  // namespace

// The dialog writes to a local selection, so `result` stays untouched unless OK ended it. Only the
// datum and the latitude are copied; the handler in `result` is left as it was.
bool WinForms::DatumDlgManager::Run(const Selection& input, Selection& result) {
    Selection edited;
    DatumDlgManager dialog(input, edited);
    if (WinForms::Run(dialog) != kOK) return false;
    result.datum = edited.datum;
    result.auxiliaryLatitude = edited.auxiliaryLatitude;
    return true;
}

void WinForms::DatumDlgManager::OnOpen(IControls& controls) {
    controls.SetText(kShiftXLabel, "\xE2\x88\x86x");
    controls.SetText(kShiftYLabel, "\xE2\x88\x86y");
    controls.SetText(kShiftZLabel, "\xE2\x88\x86z");
    fEllipsoidNames = DatumTexts(DatumTable::EllipsoidNames());
    fEllipsoidCodes = DatumTexts(DatumTable::EllipsoidCodes());
    fDatumNames = DatumTexts(DatumTable::DatumNames());
    fDatumCodes = DatumTexts(DatumTable::DatumCodes());
    DatumFillList(controls, kEllipsoidName, fEllipsoidNames);
    DatumFillList(controls, kEllipsoidCode, fEllipsoidCodes);
    DatumFillList(controls, kDatumName, fDatumNames);
    DatumFillList(controls, kDatumCode, fDatumCodes);
    // Offers only "Other" until ShowDatumSelection below fills in the datum's own transforms.
    DatumFillList(controls, kTransform, {});

    // Must be set before the first ShowEllipsoidSelection, which reads it through
    // ShowAuxiliaryChoice to decide which button is checked.
    fAuxChoice = fInput.auxiliaryLatitude;
    const Datum datum = fInput.datum ? *fInput.datum : Datum::WGS84();
    ShowEllipsoidSelection(controls, datum, true, false);
    ShowEllipsoidValues(controls, datum);
    ShowDatumSelection(controls, datum, false);
    ShowTransformParameters(controls, datum);
    UpdateFieldEnabling(controls);
}

// Loads fA, fB and fF from the datum itself, not from the rounded text the fields show, so later
// calculations start from the unrounded values.
void WinForms::DatumDlgManager::ShowEllipsoidValues(IControls& controls, const Datum& datum) {
    fA = datum.GetSemiMajorAxis().ToMeters();
    fB = datum.GetSemiMinorAxis().ToMeters();
    fF = datum.GetFlattening();
    DatumSetDouble(controls, kSemiMajor, fA, 6);
    DatumSetDouble(controls, kSemiMinor, fB, 6);
    FormField inverse(controls, kInverseFlattening);
    // A sphere has fF = 0, which makes 1 / fF infinite, hence the setter that accepts infinity.
    CoreUI::SetControlDoubleOrInfinity(inverse, 1 / fF, 6);
    ShowEccentricity(controls);
}

// Derived from the axes alone, so fA and fB must both be current before the call. Axes of 1000 and
// 900 give sqrt(1 - 0.81), about 0.4358898944; equal axes give 0.
void WinForms::DatumDlgManager::ShowEccentricity(IControls& controls) const {
    DatumSetDouble(controls, kEccentricity, std::sqrt(1 - fB * fB / (fA * fA)), 10);
}

// `byCode` tells the lookup that the user chose from the code list. `resetConstraint` returns to
// holding the semi-major axis, which suits a newly picked ellipsoid but not an edit in progress.
// The auxiliary buttons are refreshed either way, since they depend on whether the datum is a
// sphere.
void WinForms::DatumDlgManager::ShowEllipsoidSelection(IControls& controls, const Datum& datum, bool resetConstraint,
                                                       bool byCode) {
    const CoreUI::EllipsoidSelection selection =
        CoreUI::SelectEllipsoidEntries(datum, byCode, DatumUTF8(fEllipsoidNames), DatumUTF8(fEllipsoidCodes));
    controls.SetSelection(kEllipsoidName, int(selection.nameIndex));
    controls.SetSelection(kEllipsoidCode, int(selection.codeIndex));
    if (resetConstraint) {
        CheckRadio(controls, {kConstrainSemiMajor, kConstrainSemiMinor, kConstrainFlattening}, kConstrainSemiMajor);
        UpdateFieldEnabling(controls);
    }
    ShowAuxiliaryChoice(controls, datum, selection.sphere);
}

void WinForms::DatumDlgManager::ShowAuxiliaryChoice(IControls& controls, const Datum& datum, bool sphere) {
    // Accept reads this flag as well: with the buttons disabled, it skips the questions about the
    // auxiliary latitude.
    fAuxEnabled = !sphere && fInput.auxiliaryLatitude != kAuxDisabled;
    for (const DatumAuxButton& button : kDatumAuxButtons) controls.SetEnabled(button.id, fAuxEnabled);
    if (!fAuxEnabled) return;
    // The handler reports how the projection takes this datum; kAuxNoneValue means directly, and
    // that is also assumed when there is no handler.
    const std::int32_t answer = fInput.handler ? fInput.handler(datum) : kAuxNoneValue;
    // "Unspecified" shows as rectifying; "None" only while the projection takes the datum.
    const std::int32_t shown = fAuxChoice == kAuxUnspecified ? 5 : fAuxChoice;
    // If the user's choice is "None" but the projection does not take the datum, no button ends up
    // checked. fAuxChoice still remembers "None", so it is checked again once a datum comes along
    // that the projection takes.
    for (const DatumAuxButton& button : kDatumAuxButtons)
        controls.SetChecked(button.id, button.latitude == shown && (shown != kAuxNoneValue || answer == kAuxNoneValue));
    controls.SetEnabled(kAuxNone, answer == kAuxNoneValue);
}

// Passes the present selections of both lists to the lookup, so the lists must be filled before
// the call.
void WinForms::DatumDlgManager::ShowDatumSelection(IControls& controls, const Datum& datum, bool byCode) {
    const CoreUI::DatumSelection selection = CoreUI::SelectDatumEntries(
        datum, byCode, DatumSelected(controls, kDatumName, fDatumNames.size()),
        DatumSelected(controls, kDatumCode, fDatumCodes.size()), DatumUTF8(fDatumNames), DatumUTF8(fDatumCodes));
    controls.SetSelection(kDatumName, int(selection.nameIndex));
    controls.SetSelection(kDatumCode, int(selection.codeIndex));
    // Names and labels run in parallel with the list just below: the user sees the label, while
    // the name at the same position looks the transform up. Replace all three together or a
    // selection will point at the wrong transform.
    fTransformNames = DatumTexts(selection.transformNames);
    fTransformLabels = DatumTexts(selection.transformTexts);
    DatumFillList(controls, kTransform, fTransformLabels);
    controls.SetSelection(kTransform, int(selection.transformIndex));
}

void WinForms::DatumDlgManager::ShowTransformParameters(IControls& controls, const Datum& datum) {
    const GeodeticTransform& record = datum.GetTransformRecord();
    DatumSetDouble(controls, kShiftX, record.GetDX(), 6);
    DatumSetDouble(controls, kShiftY, record.GetDY(), 6);
    DatumSetDouble(controls, kShiftZ, record.GetDZ(), 6);
    // The record keeps radians and the fields show arc seconds; BuildDatum converts back. One
    // degree, about 0.0174533 rad, shows as 3600.
    const double secondsPerRadian = lum::kDegreesPerRadian * 3600;
    DatumSetDouble(controls, kRotationX, record.GetRX() * secondsPerRadian, 6);
    DatumSetDouble(controls, kRotationY, record.GetRY() * secondsPerRadian, 6);
    DatumSetDouble(controls, kRotationZ, record.GetRZ() * secondsPerRadian, 6);
    // Shown as parts per million away from 1: a factor of 1.0000012 appears as 1.2.
    DatumSetDouble(controls, kScale, (record.GetScale() - 1) * 1e6, 5);
}

// The value being held is the one that cannot be edited; the other two stay open, and FieldChanged
// derives one from the other.
void WinForms::DatumDlgManager::UpdateFieldEnabling(IControls& controls) {
    const int constrained = DatumCheckedConstraint(controls);
    controls.SetEnabled(kSemiMajor, constrained != kConstrainSemiMajor);
    controls.SetEnabled(kSemiMinor, constrained != kConstrainSemiMinor);
    controls.SetEnabled(kInverseFlattening, constrained != kConstrainFlattening);
}

void WinForms::DatumDlgManager::OnCommand(IControls& controls, int id, int notification) {
    switch (id) {
    case kOK:
        if (notification == kClicked) Accept(controls);
        return;
    case kCancel:
        if (notification == kClicked) controls.End(0);
        return;
    case kConstrainSemiMajor:
    case kConstrainSemiMinor:
    case kConstrainFlattening:
        if (notification != kClicked) return;
        CheckRadio(controls, {kConstrainSemiMajor, kConstrainSemiMinor, kConstrainFlattening}, id);
        UpdateFieldEnabling(controls);
        return;
    case kEllipsoidName:
    case kEllipsoidCode:
        if (notification == kSelectionChanged) EllipsoidChosen(controls, id);
        return;
    case kDatumName:
    case kDatumCode:
        if (notification == kSelectionChanged) DatumChosen(controls, id);
        return;
    case kTransform: {
        if (notification != kSelectionChanged) return;
        const std::size_t transform = DatumSelected(controls, kTransform, fTransformNames.size());
        const std::size_t name = DatumSelected(controls, kDatumName, fDatumNames.size());
        // A transform can be looked up only under a listed datum name. With "Other" in either list
        // the parameters stay as they are.
        if (transform < fTransformNames.size() && name < fDatumNames.size())
            ShowTransformParameters(controls, Datum::FromTransform(GeodeticTransform::FromName(
                                                  UTF8String(fDatumNames[name]), UTF8String(fTransformNames[transform]))));
        return;
    }
    case kSemiMajor:
    case kSemiMinor:
    case kInverseFlattening:
    case kShiftX:
    case kShiftY:
    case kShiftZ:
    case kRotationX:
    case kRotationY:
    case kRotationZ:
    case kScale:
        if (notification == kTextChanged) FieldChanged(controls, id);
        return;
    default: break;
    }
    for (const DatumAuxButton& button : kDatumAuxButtons)
        if (id == button.id && notification == kClicked) {
            // Recorded apart from the check marks, because ShowAuxiliaryChoice redraws those from
            // this value each time the datum changes.
            fAuxChoice = button.latitude;
            for (const DatumAuxButton& other : kDatumAuxButtons) controls.SetChecked(other.id, other.id == id);
        }
}

void WinForms::DatumDlgManager::EllipsoidChosen(IControls& controls, int list) {
    const bool byCode = list == kEllipsoidCode;
    const auto& entries = byCode ? fEllipsoidCodes : fEllipsoidNames;
    const std::size_t chosen = DatumSelected(controls, list, entries.size());
    // "Other" names no ellipsoid to load, so the numbers stay and only the companion list follows
    // to "Other".
    if (chosen == entries.size()) {
        const auto& otherEntries = byCode ? fEllipsoidNames : fEllipsoidCodes;
        controls.SetSelection(byCode ? kEllipsoidName : kEllipsoidCode, int(otherEntries.size()));
        return;
    }
    Ellipsoid ellipsoid;
    if (byCode) {
        unsigned code = 0;
        if (!Parsing::Unsigned(UTF8String(entries[chosen]), code)) return;
        ellipsoid = Ellipsoid::FromEPSG(std::int32_t(code));
    } else {
        ellipsoid = Ellipsoid::FromName(UTF8String(entries[chosen]));
    }
    // Wrapped in a datum only because the display methods take one; the transform fields are not
    // filled from it.
    const Datum datum = Datum::FromEllipsoid(ellipsoid);
    ShowEllipsoidValues(controls, datum);
    ShowEllipsoidSelection(controls, datum, true, byCode);
    // A datum built on another ellipsoid is no longer the datum shown.
    const std::size_t datumName = DatumSelected(controls, kDatumName, fDatumNames.size());
    if (datumName < fDatumNames.size() && !(GeodeticDatum::FromName(UTF8String(fDatumNames[datumName])) == ellipsoid)) {
        // Only the selections go to "Other". The shift, rotation and scale fields keep their
        // numbers, and BuildDatum will combine them with the new ellipsoid.
        controls.SetSelection(kDatumName, int(fDatumNames.size()));
        controls.SetSelection(kDatumCode, int(fDatumCodes.size()));
        controls.SetSelection(kTransform, int(fTransformNames.size()));
    }
}

void WinForms::DatumDlgManager::DatumChosen(IControls& controls, int list) {
    const bool byCode = list == kDatumCode;
    const auto& entries = byCode ? fDatumCodes : fDatumNames;
    const std::size_t chosen = DatumSelected(controls, list, entries.size());
    // As with ellipsoids, "Other" leaves every number alone and just brings the companion list and
    // the transform list into line.
    if (chosen == entries.size()) {
        if (byCode) controls.SetSelection(kDatumName, int(fDatumNames.size()));
        else controls.SetSelection(kDatumCode, int(fDatumCodes.size()));
        controls.SetSelection(kTransform, int(fTransformNames.size()));
        return;
    }
    Datum datum;
    if (byCode) {
        unsigned code = 0;
        if (!Parsing::Unsigned(UTF8String(entries[chosen]), code)) return;
        datum = Datum::FromEPSG(std::int32_t(code));
    } else {
        datum = Datum::FromName(UTF8String(entries[chosen]));
    }
    ShowDatumSelection(controls, datum, byCode);
    ShowEllipsoidValues(controls, datum);
    // `byCode` is false even for a datum picked by code, as it refers to the ellipsoid lists,
    // which the user did not touch.
    ShowEllipsoidSelection(controls, datum, true, false);
    ShowTransformParameters(controls, datum);
}

// Stores the typed axis or flattening, then recalculates whichever of the other two is not held,
// using f = (a - b) / a. With 1/f held at 10, typing a = 1000 gives b = (1 - 0.1) * 1000 = 900. If
// no usable value follows, the dependent field is blanked.
void WinForms::DatumDlgManager::FieldChanged(IControls& controls, int id) {
    const int constrained = DatumCheckedConstraint(controls);
    double value = 0;
    FormField field(controls, id);
    const auto clear = [&](int cleared) { controls.SetText(cleared, ""); };
    const auto show = [&](int shown, double number) { DatumSetDouble(controls, shown, number, 6); };
    const auto showInverse = [&] {
        FormField inverse(controls, kInverseFlattening);
        CoreUI::SetControlDoubleOrInfinity(inverse, 1 / fF, 6);
    };
    if (id == kSemiMajor && CoreUI::GetControlDoubleOrInfinity(field, value)) {
        fA = value;
        // Blanking a field does not reset its member. fF survives a passing zero, so the next
        // usable axis can still be worked out from it.
        if (fA <= 0 || fB <= 0) {
            clear(constrained == kConstrainSemiMinor ? kInverseFlattening : kSemiMinor);
        } else if (constrained != kConstrainSemiMinor) {
            fB = (1 - fF) * fA;
            show(kSemiMinor, fB);
            ShowEccentricity(controls);
        } else if (fA >= fB) {
            fF = (fA - fB) / fA;
            showInverse();
            ShowEccentricity(controls);
        } else {
            // Reached routinely while typing. With b held at 6356752, entering 6378137 stays below
            // b until the last digit, so 1/f is blank until then and BuildDatum refuses the axes.
            clear(kInverseFlattening);
        }
    } else if (id == kSemiMinor && CoreUI::GetControlDoubleOrInfinity(field, value)) {
        fB = value;
        if (fA > 0 && fB > 0) {
            if (constrained != kConstrainSemiMajor) {
                // The same relation solved for a: b = 900 with f = 0.1 gives a = 1000.
                fA = fB / (1 - fF);
                show(kSemiMajor, fA);
                ShowEccentricity(controls);
            } else if (fB <= fA) {
                fF = (fA - fB) / fA;
                showInverse();
                ShowEccentricity(controls);
            } else {
                clear(kInverseFlattening);
            }
        } else {
            clear(constrained == kConstrainSemiMajor ? kInverseFlattening : kSemiMajor);
        }
    } else if (id == kInverseFlattening && CoreUI::GetControlDoubleOrInfinity(field, value)) {
        // Infinity gives fF = 0, a sphere with equal axes. A value of 1 or less gives a flattening
        // of at least 1 or a negative one, which BuildDatum does not let through.
        fF = 1 / value;
        if (value > 0) {
            if (constrained == kConstrainSemiMajor) {
                fB = (1 - fF) * fA;
                show(kSemiMinor, fB);
            } else {
                fA = fB / (1 - fF);
                show(kSemiMajor, fA);
            }
            ShowEccentricity(controls);
        } else {
            clear(constrained == kConstrainSemiMajor ? kSemiMinor : kSemiMajor);
        }
    }
    // Edits of a shift, rotation or scale match no branch above and come straight here; BuildDatum
    // reads them from the controls.
    Revalidate(controls);
}

// Runs after each edit to find the list entries that fit the numbers. The refusal text is dropped
// on purpose: a half-typed number should not raise a message box, so only Accept shows it.
void WinForms::DatumDlgManager::Revalidate(IControls& controls) {
    Datum datum;
    std::string message;
    if (BuildDatum(controls, datum, message)) {
        ShowDatumSelection(controls, datum, false);
        // The constraint must not be reset here. Going back to a held semi-major axis would
        // disable that field while the user is typing in it.
        ShowEllipsoidSelection(controls, datum, false, false);
    } else {
        controls.SetSelection(kEllipsoidName, int(fEllipsoidNames.size()));
        controls.SetSelection(kDatumName, int(fDatumNames.size()));
    }
}

// Stops at the first refusal and puts its text in `message`; `datum` is assigned only when
// everything succeeds. The axes and flattening come from the members, the rest from the controls.
bool WinForms::DatumDlgManager::BuildDatum(IControls& controls, Datum& datum, std::string& message) const {
    // Written as a negated comparison so that NaN is refused too; the checks on fB and fF do the
    // same.
    if (!(fA > 0)) {
        message = "Invalid semimajor axis";
        return false;
    }
    if (!(fB > 0)) {
        message = "Invalid semiminor axis";
        return false;
    }
    if (fA < fB) {
        message = "Semimajor axis must be greater than or equal to semiminor axis.";
        return false;
    }
    if (!(fF >= 0 && fF < 1)) {
        message = "Invalid eccentricity.";
        return false;
    }
    double shifts[3] = {}, rotations[3] = {}, ppm = 0;
    const int shiftIds[3] = {kShiftX, kShiftY, kShiftZ};
    const int rotationIds[3] = {kRotationX, kRotationY, kRotationZ};
    for (int k = 0; k < 3; ++k)
        if (!DatumReadWithin(controls, shiftIds[k], 10000, "Origin offset must be within +/- 10000 meters", shifts[k], message))
            return false;
    for (int k = 0; k < 3; ++k) {
        if (!DatumReadWithin(controls, rotationIds[k], 100, "Rotations must be within +/- 100 seconds", rotations[k], message))
            return false;
        rotations[k] = rotations[k] / 3600 * lum::kRadiansPerDegree;
    }
    if (!DatumReadWithin(controls, kScale, 100000, "Scale must be within -100000 ppm and 100000 ppm", ppm, message))
        return false;

    const auto selectedText = [&](int id, const std::vector<std::string>& entries, std::string otherwise) {
        const std::size_t at = DatumSelected(controls, id, entries.size());
        return at < entries.size() ? entries[at] : otherwise;
    };
    // Gives -1 when "Other" or nothing is selected, or when the entry does not parse as a number.
    const auto selectedCode = [&](int id, const std::vector<std::string>& entries) {
        unsigned code = 0;
        const std::string text = selectedText(id, entries, "");
        return !text.empty() && Parsing::Unsigned(UTF8String(text), code) ? std::int32_t(code) : -1;
    };
    const UTF8String ellipsoidName(selectedText(kEllipsoidName, fEllipsoidNames, kDatumOther));
    const std::int32_t ellipsoidCode = selectedCode(kEllipsoidCode, fEllipsoidCodes);
    const UTF8String datumName(selectedText(kDatumName, fDatumNames, kDatumOther));
    const std::int32_t datumCode = selectedCode(kDatumCode, fDatumCodes);
    const UTF8String method(selectedText(kTransform, fTransformNames, ""));
    // The number that starts the transform's label ("1133: Mean Molodensky"), from its first six
    // characters.
    std::int32_t transformCode = -1;
    // "1133: Mean Molodensky" stops at the colon and yields 1133. A label that does not start with
    // a number fails to parse and leaves -1.
    if (const std::size_t at = DatumSelected(controls, kTransform, fTransformNames.size()); at < fTransformNames.size()) {
        const std::string& label = fTransformLabels[at];
        std::string digits;
        for (std::size_t k = 0; k < label.size() && k < 6 && label[k] != ':'; ++k) digits += label[k];
        unsigned code = 0;
        if (!digits.empty() && Parsing::Unsigned(UTF8String(digits), code)) transformCode = std::int32_t(code);
    }

    try {
        // When the flattening is held, the ellipsoid is built from fA and fF, so the flattening
        // goes in as it stands instead of being derived again from two axes.
        const Ellipsoid ellipsoid =
            DatumCheckedConstraint(controls) == kConstrainFlattening
                ? Ellipsoid::FromFlattening(ellipsoidName, DistanceUnits::Meters(fA), fF, ellipsoidCode)
                : Ellipsoid::FromAxes(ellipsoidName, DistanceUnits::Meters(fA), DistanceUnits::Meters(fB), ellipsoidCode);
        const GeodeticDatum geodetic = GeodeticDatum::FromEllipsoid(datumName, ellipsoid, 0, datumCode);
        datum = Datum::FromTransform(GeodeticTransform::FromParameters(method, geodetic, shifts[0], shifts[1], shifts[2],
                                                                       rotations[0], rotations[1], rotations[2],
                                                                       ppm / 1e6 + 1, transformCode));
    } catch (const std::exception& error) {
        // Axes the datum cannot be made of (an infinite one, say): refused with the datum's reason.
        message = error.what();
        return false;
    }
    return true;
}

// Reads the buttons, not fAuxChoice. No checked button counts as "None", which is how Accept
// notices that a choice is still needed.
std::int32_t WinForms::DatumDlgManager::CheckedAuxiliary(const IControls& controls) {
    for (const DatumAuxButton& button : kDatumAuxButtons)
        if (controls.IsChecked(button.id)) return button.latitude;
    return kAuxNoneValue;
}

// Each refusal returns without ending the dialog, so the user can correct the entry. The datum is
// built first because the handler has to judge the final one.
void WinForms::DatumDlgManager::Accept(IControls& controls) {
    Datum datum;
    std::string message;
    if (!BuildDatum(controls, datum, message)) {
        CoreUI::ShowErrorMessage(UTF8String(message));
        return;
    }
    const std::int32_t chosen = CheckedAuxiliary(controls);
    if (fInput.auxiliaryLatitude != kAuxDisabled && fAuxEnabled) {
        const std::int32_t answer = fInput.handler ? fInput.handler(datum) : kAuxNoneValue;
        // "None" works only if the projection takes the datum directly. This also catches the case
        // where ShowAuxiliaryChoice left every button unchecked.
        if (chosen == kAuxNoneValue && answer != kAuxNoneValue) {
            CoreUI::ShowErrorMessage(UTF8String("The projection does not support the selected datum; please choose an "
                                                "auxiliary latitude or else use a spherical datum."));
            return;
        }
        // The opposite case is allowed but unusual, so it asks for confirmation; Cancel returns to
        // the dialog with nothing stored.
        if (chosen != kAuxNoneValue && answer == kAuxNoneValue &&
            !CoreUI::AskOKCancel(UTF8String("Datum Availability Warning"),
                                 UTF8String("The projection directly supports the datum you have selected. Normally you "
                                            "should choose \"None\" for an auxiliary latitude if the projection allows. "
                                            "Press OK to continue with your choice, or \"Cancel\" to change it.")))
            return;
    }
    // `datum` is local to this call, so the result gets a clone. It must be stored before
    // End(kOK), since Run copies it out once the dialog has closed.
    fResult.datum = datum.Clone();
    fResult.auxiliaryLatitude = chosen;
    controls.End(kOK);
}
