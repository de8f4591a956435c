// The Projection Center dialog: the centre it opens with and what OK returns from the fields,
// typing that turns the globe only when every field reads, the aspect shortcuts with what they
// remember, turns of the globe written back into the fields, the boundary that moves with the
// centre only when told to, and the view type kept in the preferences even on Cancel.

#include "win/portable/dialogs/ProjectionCenterDlgManager.h"

#include "win/portable/EarthGLWindowLogic.h"
#include "win/portable/RegionPredicates.h"
#include "win/portable/dialogs/FormControls.h"

#include "FormTestSupport.h"

#include "runtime/math/Constants.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include <cmath>

namespace {

using CenterDlg = WinForms::ProjectionCenterDlgManager;
using WinForms::HeadlessControls;
// Globe angles are in radians, while the fields and the tests use degrees.
constexpr double kCenterDegree = lum::kRadiansPerDegree;

// Drives the projection centre dialog with its globe and checks that fields, globe, aspect buttons
// and boundary agree. OpenOn fills the input, opens the dialog and fetches the globe the controls
// now hold. From there a test may type, which turns the globe, or press on the globe, which
// rewrites the fields. The helpers read each side on its own, so a change that fails to cross over
// shows.
class ProjectionCenterDialog : public FormTest {
protected:
    void OpenOn(double latitude, double longitude, double rotation, SharedUserPathSpec boundary = nullptr,
                std::int32_t policy = 0) {
        fInput.boundary = std::move(boundary);
        fInput.center = ProjectionCenter::FromDegrees(latitude, longitude, rotation);
        fInput.policy = policy;
        // Starts the result at the input's policy, so a later difference comes from a click.
        fResult.policy = policy;
        fDialog = std::make_unique<CenterDlg>(fInput, fResult);
        // The bounds must be set before Open, which is where the dialog makes the globe square.
        fControls.SetBounds(CenterDlg::kGlobe, {10, 10, 335, 311});
        Open(*fDialog, fControls);
        // Fetched anew on each opening, since a test may replace the controls and open a second
        // dialog.
        fGlobe = fControls.Globe(CenterDlg::kGlobe);
        ASSERT_NE(fGlobe, nullptr);
    }
    double Field(int id) const {
        // NaN compares unequal to every number, so if the reader leaves the value unset no
        // EXPECT_EQ on it can pass.
        double degrees = std::nan("");
        // FormField wants controls it could change. The cast is for reading only.
        const WinForms::FormField field(const_cast<HeadlessControls&>(fControls), id);
        if (id == CenterDlg::kLatitude) CoreUI::GetControlLatitude(field, degrees);
        else if (id == CenterDlg::kLongitude) CoreUI::GetControlLongitude(field, degrees);
        else CoreUI::GetControlDMS(field, degrees);
        return degrees;
    }
    int CheckedAspect() const {
        int checked = 0, count = 0;
        for (int id : {CenterDlg::kEquatorial, CenterDlg::kPolar, CenterDlg::kTransverse, CenterDlg::kOblique})
            if (fControls.IsChecked(id)) {
                checked = id;
                ++count;
            }
        // Exactly one button should be checked. Otherwise the negated count comes back, such as -2
        // for two, which also tells what went wrong.
        return count == 1 ? checked : -count;
    }
    void ExpectGlobe(double latitude, double longitude, double rotation) const {
        const EarthGLCore::Globe* g = fGlobe->FrontGlobe();
        // The tolerance allows for rounding between degrees and radians.
        EXPECT_NEAR(g->Latitude() / kCenterDegree, latitude, 1e-9);
        EXPECT_NEAR(g->Longitude() / kCenterDegree, longitude, 1e-9);
        EXPECT_NEAR(g->Rotation() / kCenterDegree, rotation, 1e-9);
    }
    bool Shades(double latitude, double longitude) const {
        // The first region is the boundary's interior, asked in radians on the graticule.
        return fGlobe->FirstRegion()->Contains(Spherical(latitude * kCenterDegree, longitude * kCenterDegree, 0));
    }

    // The dialog is built from the input and the result, so both are declared before it and
    // destroyed after it.
    CenterDlg::Input fInput;
    CenterDlg::Result fResult;
    std::unique_ptr<CenterDlg> fDialog;
    HeadlessControls fControls;
    EarthGLWindowLogic* fGlobe = nullptr;
};

TEST_F(ProjectionCenterDialog, OpensOnTheCentreWithASquareGlobeAndReturnsTheTypedCentre) {
    OpenOn(0, 120, 0);
    // The control is 325 x 301, so the square has side 301 and moves right by (325 - 301) / 2 =
    // 12, from 10 to 22.
    EXPECT_EQ(fControls.At(CenterDlg::kGlobe).bounds, (WinForms::Rect{22, 10, 323, 311}));
    EXPECT_EQ(Field(CenterDlg::kLongitude), 120);
    EXPECT_EQ(CheckedAspect(), CenterDlg::kEquatorial);
    // Oblique has no value of its own to set. It is enabled once there is an oblique centre to go
    // back to.
    EXPECT_FALSE(fControls.IsEnabled(CenterDlg::kOblique));
    EXPECT_TRUE(fControls.IsChecked(CenterDlg::kFixedToGraticule));
    EXPECT_TRUE(fControls.IsChecked(CenterDlg::kPhysiographic));
    ExpectGlobe(0, 120, 0);
    // The literal is split because the hex escape would otherwise take in the digits 30. The text
    // is 12 degrees 30 minutes south, read as -12.5.
    fControls.Type(*fDialog, CenterDlg::kLatitude, "12\xC2\xB0" "30'S");
    fControls.Type(*fDialog, CenterDlg::kTransversal, "-45");
    ExpectGlobe(-12.5, 120, -45);
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_TRUE(fResult.center.Equals(ProjectionCenter::FromDegrees(-12.5, 120, -45)));
    EXPECT_EQ(fResult.policy, 0);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ProjectionCenterDialog, OutOfRangeTypingLeavesTheGlobeAndIsRefusedAtOK) {
    struct Case {
        int field;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {CenterDlg::kLatitude, "95", "Latitude must be between -90 and 90 inclusive"},
        {CenterDlg::kLatitude, "north", "Latitude must be between -90 and 90 inclusive"},
        {CenterDlg::kLongitude, "200", "Longitude must be between -180 and 180 inclusive"},
        {CenterDlg::kTransversal, "-181", "Transversal must be between -180 and 180 inclusive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fControls = HeadlessControls();
        OpenOn(10, 20, 30);
        fControls.Type(*fDialog, c.field, c.text);
        // The globe keeps the opening centre, and no message appears until OK.
        ExpectGlobe(10, 20, 30);
        EXPECT_TRUE(TakeErrors().empty());
        fControls.Click(*fDialog, WinForms::kOK);
        EXPECT_FALSE(fControls.Ended());
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{c.message});
    }
}

TEST_F(ProjectionCenterDialog, AspectButtonsFollowTheCentreAndRestoreWhatTheyRemember) {
    OpenOn(0, 0, 0);
    fControls.Type(*fDialog, CenterDlg::kTransversal, "-90");
    EXPECT_EQ(CheckedAspect(), CenterDlg::kTransverse);
    fControls.Type(*fDialog, CenterDlg::kLatitude, "-90");
    // The transversal is still -90, so a latitude at a pole decides before the transverse test.
    EXPECT_EQ(CheckedAspect(), CenterDlg::kPolar);
    // Equatorial, transverse and polar centres have been shown so far, none of which gives Oblique
    // anything to restore.
    EXPECT_FALSE(fControls.IsEnabled(CenterDlg::kOblique));
    fControls.Type(*fDialog, CenterDlg::kLatitude, "40");
    fControls.Type(*fDialog, CenterDlg::kLongitude, "-70");
    EXPECT_EQ(CheckedAspect(), CenterDlg::kOblique);
    EXPECT_TRUE(fControls.IsEnabled(CenterDlg::kOblique));

    // Transverse sets the latitude to 0 and the transversal to the -90 typed before, and leaves
    // the longitude alone.
    fControls.Click(*fDialog, CenterDlg::kTransverse);
    EXPECT_EQ(Field(CenterDlg::kLatitude), 0);
    EXPECT_EQ(Field(CenterDlg::kTransversal), -90);
    EXPECT_EQ(Field(CenterDlg::kLongitude), -70);
    EXPECT_EQ(CheckedAspect(), CenterDlg::kTransverse);
    ExpectGlobe(0, -70, -90);

    fControls.Click(*fDialog, CenterDlg::kPolar);
    // The south pole comes back because -90 was the last polar latitude typed.
    EXPECT_EQ(Field(CenterDlg::kLatitude), -90);
    EXPECT_EQ(Field(CenterDlg::kTransversal), 0);
    EXPECT_EQ(CheckedAspect(), CenterDlg::kPolar);

    fControls.Click(*fDialog, CenterDlg::kEquatorial);
    EXPECT_EQ(Field(CenterDlg::kLatitude), 0);
    EXPECT_EQ(Field(CenterDlg::kTransversal), 0);
    EXPECT_EQ(CheckedAspect(), CenterDlg::kEquatorial);
    EXPECT_TRUE(fControls.IsEnabled(CenterDlg::kOblique));

    // The oblique centre survived three shortcuts, with its latitude and its transversal, both of
    // which the equatorial click had set to 0.
    fControls.Click(*fDialog, CenterDlg::kOblique);
    EXPECT_EQ(Field(CenterDlg::kLatitude), 40);
    EXPECT_EQ(Field(CenterDlg::kLongitude), -70);
    EXPECT_EQ(Field(CenterDlg::kTransversal), -90);
    ExpectGlobe(40, -70, -90);
}

TEST_F(ProjectionCenterDialog, TurningTheGlobeRewritesTheFieldsAndOKReturnsThem) {
    OpenOn(89, 10, 0);
    // The pad's latitude button: one step north reaches the pole.
    EXPECT_TRUE(fGlobe->ButtonDown(30, 20, 301, 301, 0));
    // The release ends the press, so that the next one starts afresh.
    fGlobe->ButtonUp();
    EXPECT_EQ(Field(CenterDlg::kLatitude), 90);
    EXPECT_EQ(CheckedAspect(), CenterDlg::kPolar);
    ExpectGlobe(90, 10, 0);
    // A click half a radius right of the centre re-centres there (whole degrees).
    fGlobe->ButtonDown(150 + 60, 150, 301, 301, 0);
    fGlobe->ButtonUp();
    const EarthGLCore::Globe* g = fGlobe->FrontGlobe();
    // The click's exact target is not spelled out. The fields only have to agree with the globe.
    EXPECT_NEAR(Field(CenterDlg::kLatitude), g->Latitude() / kCenterDegree, 1e-9);
    EXPECT_NEAR(Field(CenterDlg::kLongitude), g->Longitude() / kCenterDegree, 1e-9);
    EXPECT_LT(g->Latitude() / kCenterDegree, 90);
    fControls.Click(*fDialog, WinForms::kOK);
    // The transversal is expected to be 0 still, so neither turn may have tilted the globe.
    EXPECT_TRUE(fResult.center.Equals(ProjectionCenter(g->Latitude(), g->Longitude(), 0)));
}

TEST_F(ProjectionCenterDialog, ACircleMovesWithTheCentreOnlyWhenTheBoundaryMovesWithIt) {
    const auto circle = std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(0, 0, 0), 10);
    OpenOn(0, 0, 0, circle, 0);
    // Keeps the region object itself, so that the comparison below tests identity and not equal
    // shape.
    const auto fixed = fGlobe->FirstRegion();
    EXPECT_TRUE(Shades(0, 0));
    // The point is in radians, about 57 and 115 degrees, far outside the circle, and the second
    // region still holds it.
    EXPECT_EQ(fGlobe->SecondRegion()->Contains(Spherical(1, 2, 0)), true);
    fControls.Type(*fDialog, CenterDlg::kLatitude, "30");
    EXPECT_EQ(fGlobe->FirstRegion(), fixed) << "a boundary on the graticule is not rebuilt";
    EXPECT_TRUE(Shades(0, 0));
    EXPECT_FALSE(Shades(30, 0));

    fControls.Click(*fDialog, CenterDlg::kMovesWithCenter);
    // The policy reaches the result on the click, before OK.
    EXPECT_EQ(fResult.policy, 1);
    EXPECT_TRUE(fControls.IsChecked(CenterDlg::kMovesWithCenter));
    EXPECT_FALSE(fControls.IsChecked(CenterDlg::kFixedToGraticule));
    // The click itself moves the circle to the current centre at latitude 30, without waiting for
    // the next turn.
    EXPECT_TRUE(Shades(30, 0));
    EXPECT_FALSE(Shades(0, 0));
    fControls.Type(*fDialog, CenterDlg::kLongitude, "100E");
    EXPECT_TRUE(Shades(30, 100));
    EXPECT_FALSE(Shades(30, 0));

    fControls.Click(*fDialog, CenterDlg::kFixedToGraticule);
    // The boundary returns to its original place, not to where it was when last moved.
    EXPECT_TRUE(Shades(0, 0));
    EXPECT_FALSE(Shades(30, 100));
}

// The whole globe lies inside its boundary; the empty boundary leaves every point outside.
TEST_F(ProjectionCenterDialog, TheWholeGlobeHoldsEverythingAndTheEmptyBoundaryNothing) {
    OpenOn(20, 30, 0, std::make_shared<GlobalUserPathSpec>(), 1);
    EXPECT_TRUE(fControls.IsChecked(CenterDlg::kMovesWithCenter));
    EXPECT_TRUE(Shades(-80, 170));
    EXPECT_TRUE(Shades(20, 30));
    // Fresh controls, so that no checked button or globe of the first dialog is left.
    fControls = HeadlessControls();
    OpenOn(20, 30, 0, std::make_shared<NullUserPathSpec>(), 0);
    EXPECT_FALSE(Shades(-80, 170));
    EXPECT_FALSE(Shades(20, 30));
}

TEST_F(ProjectionCenterDialog, CancelReturnsFalseButTheViewTypeStaysChosen) {
    WinForms::ScriptedForms forms;
    // Run passes its form to the installed runner, which here plays the next queued script instead
    // of showing a window.
    const auto previous = WinForms::InstallRunner([&](WinForms::IForm& form) { return forms.Run(form); });
    forms.Queue([](WinForms::IForm& form, HeadlessControls& c) {
        c.Click(form, CenterDlg::kMovesWithCenter);
        c.Click(form, CenterDlg::kPolitical);
        EXPECT_TRUE(c.IsChecked(CenterDlg::kPolitical));
        EXPECT_FALSE(c.IsChecked(CenterDlg::kPhysiographic));
        EXPECT_EQ(c.Globe(CenterDlg::kGlobe)->ViewTypeValue(), 1);
        c.Click(form, WinForms::kCancel);
    });
    CenterDlg::Input input;
    input.center = ProjectionCenter(0, 0, 0);
    CenterDlg::Result result;
    EXPECT_FALSE(CenterDlg::Run(input, result));
    // The style was stored when the view was clicked, so Cancel does not take it back.
    EXPECT_EQ(CenterDlg::GetEarthGLStyle(), 1);
    // The next dialog opens on the political view.
    forms.Queue([](WinForms::IForm& form, HeadlessControls& c) {
        EXPECT_TRUE(c.IsChecked(CenterDlg::kPolitical));
        EXPECT_EQ(c.Globe(CenterDlg::kGlobe)->ViewTypeValue(), 1);
        c.Click(form, WinForms::kOK);
    });
    EXPECT_TRUE(CenterDlg::Run(input, result));
    // The cancelled dialog had clicked the moving policy. The second one starts from the input
    // again, so that click does not come through.
    EXPECT_EQ(result.policy, 0);
    EXPECT_TRUE(result.center.Equals(ProjectionCenter(0, 0, 0)));
    // The runner refers to the local forms, so it must be replaced before they go out of scope.
    WinForms::InstallRunner(previous);
}

}  // namespace
