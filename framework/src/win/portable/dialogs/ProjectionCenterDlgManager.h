#pragma once
// The Projection Center dialog (template 132): a map's projection centre (latitude, longitude and
// the transversal rotation about it, in degree-minute-second fields or by turning the globe), the
// four classic aspects as shortcuts, whether the map's pre-projection boundary stays on the
// graticule or moves with the centre, and the globe's view type (kept in the preferences as soon
// as it is clicked). The globe shades the boundary's region. The fields and the globe always show
// the same centre: the dialog is the globe's navigation listener and turns it itself. Typing out
// of range leaves the globe as it is and is refused only at OK; the result's centre comes from
// the field texts at OK. Core side only; UI thread only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/EarthGLWindowLogic.h"
#include "win/portable/dialogs/FormDialogs.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "projectionbase/ProjectionCenter.h"

#include <cstdint>
#include <memory>

class ProjectionCenterModel;

namespace WinForms {

class ProjectionCenterDlgManager final : public IForm, public IEarthGLWindowNavRequest {
public:
    static constexpr int kTemplate = 132;
    enum Control : int {
        kLatitude = IDC_PROJECTION_CENTER_LATITUDE, kLongitude = IDC_PROJECTION_CENTER_LONGITUDE,
        kTransversal = IDC_PROJECTION_CENTER_TRANSVERSAL, kGlobe = IDC_PROJECTION_CENTER_GLOBE,
        kEquatorial = IDC_PROJECTION_CENTER_EQUATORIAL, kPolar = IDC_PROJECTION_CENTER_POLAR,
        kTransverse = IDC_PROJECTION_CENTER_TRANSVERSE, kOblique = IDC_PROJECTION_CENTER_OBLIQUE,
        kFixedToGraticule = IDC_PROJECTION_CENTER_FIXED_TO_GRATICULE,
        kMovesWithCenter = IDC_PROJECTION_CENTER_MOVES_WITH_CENTER,
        kPhysiographic = IDC_PROJECTION_CENTER_PHYSIOGRAPHIC, kPolitical = IDC_PROJECTION_CENTER_POLITICAL,
    };

    struct Input {
        SharedUserPathSpec boundary;
        ProjectionCenter center;
        std::int32_t policy = 0;  // 0 fixed to the graticule, 1 moves with the centre
    };
    struct Result {
        ProjectionCenter center;
        std::int32_t policy = 0;
    };

    // True on OK, `result` then holding the centre typed in the fields and the chosen policy.
    static bool Run(const Input& input, Result& result);

    ProjectionCenterDlgManager(const Input& input, Result& result);
    ~ProjectionCenterDlgManager() override;
    int Template() const override { return kTemplate; }

    // The globe's report of a turn (radians): the fields show it, then the globe turns.
    void OrientationChanged(double latitude, double longitude, double rotation) override;

    // The view type's preference ("earthGLStyle"): 0 physiographic, 1 political.
    static std::int32_t GetEarthGLStyle();
    static void SetEarthGLStyle(std::int32_t style);

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;
    void WriteCenterFields(IControls& controls) const;
    void UpdateGlobe(IControls& controls);
    void SetAspectButtons(IControls& controls);
    void Typed(IControls& controls);
    void ChooseViewType(IControls& controls, std::int32_t type);
    void Accept(IControls& controls);

    Result& fResult;
    double fLatitude = 0, fLongitude = 0, fTransversal = 0;  // degrees
    double fObliqueLatitude = 0, fObliqueLongitude = 0, fObliqueTransversal = 0;
    double fPolarLatitude = 90, fTransverseRotation = 90;
    IControls* fControls = nullptr;
    EarthGLWindowLogic* fGlobe = nullptr;
    std::unique_ptr<ProjectionCenterModel> fModel;
};

}  // namespace WinForms
