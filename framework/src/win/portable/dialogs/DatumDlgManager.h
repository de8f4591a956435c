#pragma once
// The Datum dialog (template 134): one geodetic datum, its ellipsoid (by name or EPSG code, or as
// typed axes and flattening, one of the three held while the other two follow), its geodetic
// datum and transformation to WGS 84 (by name, EPSG code and method, or the seven parameters as
// typed), and for a map the auxiliary latitude through which a projection that does not take the
// ellipsoid itself uses it. Nothing reaches the caller before OK, which builds a new datum from
// the working axes and flattening and the seven fields, checking them in a fixed order. Core
// side only.
//
// Where the dialog goes beyond the letter of its description: choosing a datum by name or code
// shows that datum's transformation parameters as well, so the seven fields always belong to the
// datum shown; the auxiliary-latitude choice shown is the user's last choice (the input's at
// first), kept when a typed value or a chosen ellipsoid re-shows the datum; and OK refuses
// "None" (or no choice) with a datum the projection does not take directly, and asks before
// another choice with one it does, both only while the choice is offered (an ellipsoid that is
// not a sphere, an input latitude other than 0).

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Datum;

namespace WinForms {

class DatumDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 134;
    enum Control : int {
        kEllipsoidName = IDC_DATUM_ELLIPSOID_NAME, kEllipsoidCode = IDC_DATUM_ELLIPSOID_CODE,
        kConstrainSemiMajor = IDC_DATUM_CONSTRAIN_SEMI_MAJOR, kSemiMajor = IDC_DATUM_SEMI_MAJOR,
        kConstrainSemiMinor = IDC_DATUM_CONSTRAIN_SEMI_MINOR, kSemiMinor = IDC_DATUM_SEMI_MINOR,
        kConstrainFlattening = IDC_DATUM_CONSTRAIN_FLATTENING, kInverseFlattening = IDC_DATUM_INVERSE_FLATTENING,
        kEccentricity = IDC_DATUM_ECCENTRICITY,
        kAuxNone = IDC_DATUM_AUX_NONE, kAuxConformal = IDC_DATUM_AUX_CONFORMAL, kAuxAuthalic = IDC_DATUM_AUX_AUTHALIC,
        kAuxRectifying = IDC_DATUM_AUX_RECTIFYING, kAuxGeocentric = IDC_DATUM_AUX_GEOCENTRIC,
        kAuxParametric = IDC_DATUM_AUX_PARAMETRIC,
        kDatumName = IDC_DATUM_DATUM_NAME, kDatumCode = IDC_DATUM_DATUM_CODE, kTransform = IDC_DATUM_TRANSFORM,
        kShiftX = IDC_DATUM_SHIFT_X, kShiftY = IDC_DATUM_SHIFT_Y, kShiftZ = IDC_DATUM_SHIFT_Z,
        kShiftXLabel = IDC_DATUM_SHIFT_X_LABEL, kShiftYLabel = IDC_DATUM_SHIFT_Y_LABEL,
        kShiftZLabel = IDC_DATUM_SHIFT_Z_LABEL,
        kRotationX = IDC_DATUM_ROTATION_X, kRotationY = IDC_DATUM_ROTATION_Y, kRotationZ = IDC_DATUM_ROTATION_Z,
        kScale = IDC_DATUM_SCALE,
    };
    // Auxiliary latitudes (ProjectionSpec::AuxiliaryLatitude): 0 no choice offered, 1 unspecified,
    // 2 none, 3 conformal, 4 authalic, 5 rectifying, 6 parametric, 7 geocentric.
    static constexpr std::int32_t kAuxDisabled = 0, kAuxUnspecified = 1, kAuxNoneValue = 2;

    struct Selection {
        std::shared_ptr<const Datum> datum;
        std::int32_t auxiliaryLatitude = kAuxDisabled;
        // For a proposed datum, the auxiliary latitude the projection needs: 2 when it takes the
        // datum directly. Read from the input only; none answers 2.
        std::function<std::int32_t(const Datum&)> handler;
    };

    // True on OK, `result` then holding a new datum and the chosen auxiliary latitude (2 when no
    // choice is offered or none is checked); `result` untouched otherwise.
    static bool Run(const Selection& input, Selection& result);

    DatumDlgManager(const Selection& input, Selection& result) : fInput(input), fResult(result) {}
    int Template() const override { return kTemplate; }

    // The datum the dialog holds now: false with the first refusal's message.
    bool BuildDatum(IControls& controls, Datum& datum, std::string& message) const;

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    void ShowEllipsoidValues(IControls& controls, const Datum& datum);
    void ShowEllipsoidSelection(IControls& controls, const Datum& datum, bool resetConstraint, bool byCode);
    void ShowAuxiliaryChoice(IControls& controls, const Datum& datum, bool sphere);
    void ShowDatumSelection(IControls& controls, const Datum& datum, bool byCode);
    static void ShowTransformParameters(IControls& controls, const Datum& datum);
    void ShowEccentricity(IControls& controls) const;
    static void UpdateFieldEnabling(IControls& controls);
    void EllipsoidChosen(IControls& controls, int list);
    void DatumChosen(IControls& controls, int list);
    void FieldChanged(IControls& controls, int id);
    void Revalidate(IControls& controls);
    void Accept(IControls& controls);
    // The auxiliary latitude the checked button stands for, 2 when none is checked.
    static std::int32_t CheckedAuxiliary(const IControls& controls);

    const Selection& fInput;
    Selection& fResult;
    double fA = 0, fB = 0, fF = 0;  // metres, metres, flattening
    bool fAuxEnabled = false;
    std::int32_t fAuxChoice = kAuxDisabled;
    std::vector<std::string> fEllipsoidNames, fEllipsoidCodes, fDatumNames, fDatumCodes;
    // The shown datum's transforms: their method names and their labels in the list.
    std::vector<std::string> fTransformNames, fTransformLabels;
};

}  // namespace WinForms
