// The Stretch and Rotation dialog: the matrix and its decomposition kept in step, the two
// constraints, and the OK checks.

#include "win/portable/dialogs/StretchFactorDlgManager.h"

#include "FormTestSupport.h"

#include "numerics/geometry/GraphicsMatrix.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

#include <cmath>

namespace {

using StretchDlg = WinForms::StretchFactorDlgManager;
using WinForms::HeadlessControls;

// Checked() scans these ids and can report "none" as 0 only because no button has that id.
const int kStretchRadios[] = {StretchDlg::kUnconstrained, StretchDlg::kEqualArea, StretchDlg::kConformal};

// The tests read fResult while the dialog is still open, not just after OK: the dialog writes each
// accepted edit straight through to it. The values are declared before fDialog, so they are
// destroyed after the dialog built over them.
class StretchDialog : public FormTest {
protected:
    void OpenOn(const StretchDlg::Values& input) {
        // Callers pass a braced temporary that is gone once OpenOn returns, so the dialog is built
        // over the member copy.
        fInput = input;
        fDialog = std::make_unique<StretchDlg>(fInput, fResult);
        Open(*fDialog, fControls);
    }
    std::vector<std::string> Elements() const {
        return {fControls.Text(StretchDlg::kA), fControls.Text(StretchDlg::kB), fControls.Text(StretchDlg::kC), fControls.Text(StretchDlg::kD)};
    }
    // Gives the id of the one checked button, 0 when none is checked and -1 when several are.
    // Comparing it with an id therefore also proves that the other two buttons are off.
    int Checked() const {
        int checked = 0;
        for (int id : kStretchRadios)
            if (fControls.IsChecked(id)) checked = checked ? -1 : id;
        return checked;
    }
    // The elements a, b form the first row and c, d the second; the dialog has no translation, so
    // it is 0, 0.
    GraphicsMatrix Result() const { return GraphicsMatrix::FromElements(fResult.a, fResult.b, fResult.c, fResult.d, 0, 0); }

    StretchDlg::Values fInput, fResult;
    std::unique_ptr<StretchDlg> fDialog;
    HeadlessControls fControls;
};

TEST_F(StretchDialog, OpensWithTheDecompositionAndTheElements) {
    // Scale 2 by 0.5, turned 30 degrees counter-clockwise.
    GraphicsMatrix m;
    // Scale goes before rotation, so each row is a turned axis times its own multiplier and the
    // matrix has no shear.
    m.SetScaleXY(2, 0.5);
    m.SetRotation(30 * lum::kRadiansPerDegree);
    OpenOn({m[0].x, m[0].y, m[1].x, m[1].y, StretchDlg::kNone});
    EXPECT_EQ(fControls.Text(StretchDlg::kWidth), "2");
    EXPECT_EQ(fControls.Text(StretchDlg::kHeight), "0.5");
    EXPECT_EQ(fControls.Text(StretchDlg::kRotation), "30\xC2\xB0");
    // The rows are 2 * (cos 30, sin 30) = (1.7321, 1) and 0.5 * (-sin 30, cos 30) = (-0.25,
    // 0.433), shown to four decimals.
    EXPECT_EQ(Elements(), (std::vector<std::string>{"1.7321", "1", "-0.25", "0.433"}));
    EXPECT_EQ(Checked(), StretchDlg::kUnconstrained);
}

TEST_F(StretchDialog, EqualAreaDerivesTheHeightAndRewritesOnlyTheElements) {
    OpenOn({1, 0, 0, 1, StretchDlg::kNone});
    // The identity already has a product of 1, so the button changes no number here and the next
    // edit shows the constraint at work.
    fControls.Check(*fDialog, StretchDlg::kEqualArea, true);
    EXPECT_EQ(Checked(), StretchDlg::kEqualArea);
    fControls.Type(*fDialog, StretchDlg::kWidth, "2");
    // Equal area keeps width times height at 1, so a width of 2 gives a height of 1 / 2 = 0.5.
    EXPECT_EQ(Result().GetScaleY(), 0.5);
    EXPECT_EQ(Elements(), (std::vector<std::string>{"2", "0", "0", "0.5"}));
    EXPECT_EQ(fControls.Text(StretchDlg::kHeight), "1") << "the height keeps its text until every field is written";
    // Zero has no reciprocal, so no height can be derived and its field is emptied.
    fControls.Type(*fDialog, StretchDlg::kWidth, "0");
    EXPECT_EQ(fControls.Text(StretchDlg::kHeight), "");
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_FALSE(fControls.Ended());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Please provide a non-zero width and height multiplier."});
    // A usable width clears the refusal: the height becomes 1 / 4 = 0.25, and OK now accepts both.
    fControls.Type(*fDialog, StretchDlg::kWidth, "4");
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_EQ(fResult.a, 4);
    EXPECT_EQ(fResult.d, 0.25);
}

TEST_F(StretchDialog, AnInvalidWidthUnconstrainedLeavesTheHeightAlone) {
    OpenOn({1, 0, 0, 3, StretchDlg::kNone});
    // Without a constraint the height does not depend on the width, so only the width becomes
    // invalid; the matrix keeps the last good value, 1.
    fControls.Type(*fDialog, StretchDlg::kWidth, "wide");
    EXPECT_EQ(fControls.Text(StretchDlg::kHeight), "3");
    EXPECT_EQ(fResult.a, 1);
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Please provide a non-zero width and height multiplier."});
}

TEST_F(StretchDialog, AnElementTypedByHandDropsTheConstraintAndRewritesTheRest) {
    // These are the stored constraint values the dialog opens with, not the ids of the radio
    // buttons.
    for (const int constraint : {StretchDlg::kEqualAreaStretch, StretchDlg::kConformalStretch}) {
        // Fresh controls keep the texts and checks of the first round from passing for results of
        // the second.
        fControls = HeadlessControls();
        OpenOn({2, 0, 0, 2, constraint});
        EXPECT_NE(Checked(), StretchDlg::kUnconstrained);
        // The leading space reads as part of a valid number but would vanish if the dialog
        // formatted the field again, so it shows that the field being typed in is left alone.
        fControls.Type(*fDialog, StretchDlg::kA, " 3");
        EXPECT_EQ(Checked(), StretchDlg::kUnconstrained);
        EXPECT_EQ(fResult.constraint, StretchDlg::kNone);
        EXPECT_EQ(fControls.Text(StretchDlg::kA), " 3") << "the typed field keeps its text";
        EXPECT_EQ(fResult.a, 3);
        // The matrix is now (3, 0, 0, 2), which decomposes into width 3, height 2 and no turn.
        EXPECT_EQ(fControls.Text(StretchDlg::kWidth), "3");
        EXPECT_EQ(fControls.Text(StretchDlg::kHeight), "2");
        EXPECT_EQ(fControls.Text(StretchDlg::kRotation), "0\xC2\xB0");
        EXPECT_EQ(fControls.Text(StretchDlg::kD), "2");
    }
}

TEST_F(StretchDialog, InfiniteAndUnreadableElementsAreIgnored) {
    OpenOn({1, 0, 0, 1, StretchDlg::kNone});
    // C's number parsing accepts "infinity", so this covers a value that reads but is not finite,
    // while "x" below does not read at all.
    fControls.Type(*fDialog, StretchDlg::kC, "infinity");
    fControls.Type(*fDialog, StretchDlg::kD, "x");
    // Both elements keep the values the dialog opened with.
    EXPECT_EQ(fResult.c, 0);
    EXPECT_EQ(fResult.d, 1);
    EXPECT_EQ(fControls.Text(StretchDlg::kC), "infinity");
}

TEST_F(StretchDialog, ARotationThatDoesNotReadKeepsTheMatrixAndFailsOK) {
    OpenOn({2, 0, 0, 2, StretchDlg::kNone});
    fControls.Type(*fDialog, StretchDlg::kRotation, "abc");
    // The last good rotation stays in the matrix; only OK reports the unreadable text.
    EXPECT_EQ(Result(), GraphicsMatrix::FromElements(2, 0, 0, 2, 0, 0));
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Please provide a valid rotation."});
    fControls.Type(*fDialog, StretchDlg::kRotation, "90");
    // A quarter turn of the multipliers 2 and 2 gives the rows 2 * (0, 1) and 2 * (-1, 0).
    EXPECT_EQ(Elements(), (std::vector<std::string>{"0", "2", "-2", "0"}));
    EXPECT_EQ(fControls.Text(StretchDlg::kWidth), "2") << "the decomposition is not rewritten while the rotation is typed";
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
}

TEST_F(StretchDialog, AZeroScaleOpensEmptyAndPassesOKUntouched) {
    // The first row has no length, so the width multiplier is 0 and its field opens empty.
    OpenOn({0, 0, 0, 1, StretchDlg::kNone});
    EXPECT_EQ(fControls.Text(StretchDlg::kWidth), "");
    // OK refuses a multiplier that was typed as zero, but not one the dialog opened with and
    // nobody edited.
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
}

TEST_F(StretchDialog, TheConstraintButtonsMakeTheMatrixEqualAreaOrConformalWithoutShear) {
    // A sheared, turned, unequal stretch.
    GraphicsMatrix m;
    m.SetScaleXY(3, 0.5);
    m.SetRotation(20 * lum::kRadiansPerDegree);
    m.SkewY(0.4);
    // Measured after the skew, on the same matrix the dialog opens with, so the expected angle
    // holds whatever the skew does to the rotation.
    const double rotation = m.GetRotation().ToScalar();
    for (const int button : {StretchDlg::kEqualArea, StretchDlg::kConformal}) {
        fControls = HeadlessControls();
        // Each button starts from the same sheared matrix with no constraint, so the second result
        // does not build on the first.
        OpenOn({m[0].x, m[0].y, m[1].x, m[1].y, StretchDlg::kNone});
        fControls.Check(*fDialog, button, true);
        EXPECT_EQ(Checked(), button);
        const GraphicsMatrix r = Result();
        // The matrix is rebuilt through sines and cosines, hence a tolerance rather than equality.
        EXPECT_NEAR(r.GetShear(), 0, 1e-12);
        const double product = r.GetScaleX() * r.GetScaleY();
        if (button == StretchDlg::kEqualArea) {
            EXPECT_NEAR(product, 1, 1e-12);
        } else {
            EXPECT_NEAR(r.GetScaleX(), r.GetScaleY(), 1e-12);
            // A conformal matrix keeps angles: its rows are perpendicular and equally long.
            EXPECT_NEAR(r[0].x * r[1].x + r[0].y * r[1].y, 0, 1e-12);
        }
        EXPECT_NEAR(r.GetRotation().ToScalar(), rotation, 1e-12);
        // Elements are formatted with 4 and multipliers with 8, so the two kinds of field need
        // different expected texts.
        EXPECT_EQ(fControls.Text(StretchDlg::kA), Formatting::Double(r[0].x, 4).s);
        EXPECT_EQ(fControls.Text(StretchDlg::kHeight), Formatting::Double(r.GetScaleY(), 8).s);
        fControls.Click(*fDialog, WinForms::kOK);
        EXPECT_EQ(fControls.Code(), WinForms::kOK);
    }
}

TEST_F(StretchDialog, AConstraintWithoutItsSourceMultiplierMarksThePartnerInvalid) {
    OpenOn({2, 0, 0, 2, StretchDlg::kNone});
    // The zero marks the width invalid but leaves the matrix at 2 by 2, so checking equal area
    // next finds no width to derive a height from.
    fControls.Type(*fDialog, StretchDlg::kWidth, "0");
    fControls.Check(*fDialog, StretchDlg::kEqualArea, true);
    EXPECT_EQ(Result(), GraphicsMatrix::FromElements(2, 0, 0, 2, 0, 0));
    // The width is valid again and the height follows as 1 / 2 = 0.5, replacing the 2 the matrix
    // had.
    fControls.Type(*fDialog, StretchDlg::kWidth, "2");
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK) << "a valid width under equal area makes the height valid again";
    EXPECT_EQ(fResult.d, 0.5);
}

}  // namespace
