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
        kEllipsoidName = 1112, kEllipsoidCode = 1123,
        kConstrainSemiMajor = 1104, kSemiMajor = 1114,
        kConstrainSemiMinor = 1105, kSemiMinor = 1115,
        kConstrainFlattening = 1106, kInverseFlattening = 1116,
        kEccentricity = 1113,
        kAuxNone = 1030, kAuxConformal = 1031, kAuxAuthalic = 1032, kAuxRectifying = 1033, kAuxGeocentric = 1034,
        kAuxParametric = 1035,
        kDatumName = 1111, kDatumCode = 1120, kTransform = 1121,
        kShiftX = 1013, kShiftY = 1014, kShiftZ = 1015,
        kShiftXLabel = 1117, kShiftYLabel = 1118, kShiftZLabel = 1119,
        kRotationX = 1016, kRotationY = 1017, kRotationZ = 1018,
        kScale = 1019,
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
