#pragma once
// The Undistorted Location dialog (template 147, "Set coordinate of no distortion:"): an optional
// geographic point at which a map's projection is to have no distortion, typed as degree-minute-
// second latitude and longitude; Clear removes it. Core side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

namespace WinForms {

class UndistortedLocationDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 147;
    enum Control : int {
        kLatitude = IDC_UNDISTORTED_LOCATION_LATITUDE, kLongitude = IDC_UNDISTORTED_LOCATION_LONGITUDE,
        kClear = IDC_UNDISTORTED_LOCATION_CLEAR,
    };

    // Degrees; `set` tells whether the map has a location at all.
    struct Location {
        double latitude = 0, longitude = 0;
        bool set = false;
    };

    // Runs the dialog; true on OK, `result` then holding the location (when set, both angles read).
    static bool Run(const Location& input, Location& result);

    UndistortedLocationDlgManager(const Location& input, Location& result) : fInput(input), fResult(result) {}
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    const Location& fInput;
    Location& fResult;
    bool fLatitudeValid = false;
    bool fLongitudeValid = false;
    bool fEntered = false;
};

}  // namespace WinForms
