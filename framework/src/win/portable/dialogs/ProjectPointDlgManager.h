#pragma once
// The Project Point dialog (template 155, "Project the point:"): where a latitude and longitude
// typed as degree-minute-second text fall in the plane of a map's projection. Project (the OK
// command) writes x and y and keeps the dialog open for the next point; only Cancel, the default
// button, closes it. Nothing is written back to the map. Core side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include <functional>

namespace WinForms {

class ProjectPointDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 155;
    enum Control : int {
        kLatitude = IDC_PROJECT_POINT_LATITUDE, kLongitude = IDC_PROJECT_POINT_LONGITUDE, kX = IDC_PROJECT_POINT_X,
        kY = IDC_PROJECT_POINT_Y, kProject = kOK,
    };

    // The map's forward projection: latitude and longitude in radians (height 0) to the plane, in
    // the projection plane's own units; NaN for a point that does not project.
    using Projector = std::function<void(double latitude, double longitude, double& x, double& y)>;

    // Runs the dialog until it is cancelled; always false.
    static bool Run(Projector projector);

    explicit ProjectPointDlgManager(Projector projector) : fProject(std::move(projector)) {}
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    Projector fProject;
    bool fLatitudeValid = false;
    bool fLongitudeValid = false;
    double fLatitude = 0;   // radians
    double fLongitude = 0;  // radians
};

}  // namespace WinForms
