// The Undistorted Location dialog: the location it opens with, Clear, and what OK accepts.

#include "win/portable/dialogs/UndistortedLocationDlgManager.h"

#include "FormTestSupport.h"

#include <cmath>

namespace {

using LocationDlg = WinForms::UndistortedLocationDlgManager;
using WinForms::HeadlessControls;

// Tests compare it as a one-element list, so a second error from the same OK would fail them too.
const char* const kLocationMessage = "Please provide a valid latitude and longitude or clear the settings.";

// As the dialog writes into fResult while it is open, tests can look at an edit before OK. The
// values are declared before the dialog and so outlive it.
class UndistortedLocationDialog : public FormTest {
protected:
    void OpenOn(const LocationDlg::Location& input) {
        fInput = input;
        fDialog = std::make_unique<LocationDlg>(fInput, fResult);
        Open(*fDialog, fControls);
    }
    // The result starts as a set location, so a test that finds it unset knows the dialog wrote
    // that.
    LocationDlg::Location fInput, fResult{1, 2, true};
    std::unique_ptr<LocationDlg> fDialog;
    HeadlessControls fControls;
};

TEST_F(UndistortedLocationDialog, AMapWithoutALocationOpensEmptyAndOKKeepsItUnset) {
    OpenOn({0, 0, false});
    EXPECT_EQ(fControls.Text(LocationDlg::kLatitude), "");
    EXPECT_EQ(fControls.Text(LocationDlg::kLongitude), "");
    // Two empty fields count as "no location" and are accepted; only a partly filled or unreadable
    // pair is refused.
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_FALSE(fResult.set);
}

TEST_F(UndistortedLocationDialog, ALocationOpensInHemisphereLettersAndIsKeptByOK) {
    OpenOn({-33.5, -120, true});
    // Half a degree is 30 minutes, and the minus sign becomes S. The literal is split because the
    // hex escape would otherwise take the digits of "30" as its own.
    EXPECT_EQ(fControls.Text(LocationDlg::kLatitude), "33\xC2\xB0" "30'S");
    EXPECT_EQ(fControls.Text(LocationDlg::kLongitude), "120\xC2\xB0W");
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_TRUE(fResult.set);
    EXPECT_EQ(fResult.latitude, -33.5);
    EXPECT_EQ(fResult.longitude, -120);
}

TEST_F(UndistortedLocationDialog, ClearThenOKUnsetsTheLocation) {
    OpenOn({10, 20, true});
    // Clear empties the fields without closing the dialog, so OK is still needed to confirm.
    fControls.Click(*fDialog, LocationDlg::kClear);
    EXPECT_EQ(fControls.Text(LocationDlg::kLatitude), "");
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_FALSE(fResult.set);
}

TEST_F(UndistortedLocationDialog, AHalfTypedLocationIsRefusedUntilBothAnglesRead) {
    OpenOn({10, 20, true});
    fControls.Click(*fDialog, LocationDlg::kClear);
    // The longitude is still empty after Clear, so the pair is incomplete.
    fControls.Type(*fDialog, LocationDlg::kLatitude, "45N");
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_FALSE(fControls.Ended());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{kLocationMessage});
    fControls.Type(*fDialog, LocationDlg::kLongitude, "95N");  // a latitude's letter
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{kLocationMessage});
    // Up to 360 degrees east, as typed.
    fControls.Type(*fDialog, LocationDlg::kLongitude, "200");
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_TRUE(fResult.set);
    EXPECT_EQ(fResult.latitude, 45);
    // The angle is kept as 200, not wrapped to -160.
    EXPECT_EQ(fResult.longitude, 200);
}

TEST_F(UndistortedLocationDialog, AnUnreadableEditKeepsTheLastGoodAngle) {
    OpenOn({10, 20, true});
    // A latitude ends at 90 degrees, so 91N does not read and the result keeps the 10 it opened
    // with.
    fControls.Type(*fDialog, LocationDlg::kLatitude, "91N");
    EXPECT_EQ(fResult.latitude, 10);
    fControls.Click(*fDialog, WinForms::kCancel);
    EXPECT_EQ(fControls.Code(), 0);
}

}  // namespace
