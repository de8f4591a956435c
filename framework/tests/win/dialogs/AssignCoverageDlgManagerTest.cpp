// The Assign Coverage dialog: the coverages of both lists and the caller's own path offered with
// the roots "Map" and "Graticule", "Coverage" and the caller's path open, OK handing back the
// selected path and Cancel nothing.

#include "win/portable/dialogs/AssignCoverageDlgManager.h"

#include "FormTestSupport.h"

#include "mapdata/styles/CoverageMapper.h"

namespace {

using AssignCoverageDlg = WinForms::AssignCoverageDlgManager;
using WinForms::HeadlessControls;

// Drives the dialog over headless controls against two small, known coverage lists. SetUp copies
// both shared mappers before parsing test lists into them, and TearDown assigns the copies back,
// so later tests see the lists as they were. Each test calls OpenOn first, because it creates the
// dialog the clicks act on, then reads the result from fPath, which the dialog changes on OK.
class AssignCoverageDialog : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        fSavedSystem = GetSystemCoverageMapper();
        fSavedUser = GetUserCoverageMapper();
        // Neither list names Map or Graticule, so finding them in the tree shows that the dialog
        // adds them itself.
        GetSystemCoverageMapper().Parse(UTF8String("\"Coverage/Drainage/River\"\n\"Coverage/Ocean/Coast\", \"*/coast*\"\n"));
        GetUserCoverageMapper().Parse(UTF8String("\"Coverage/Roads/Highway\"\n"));
    }
    void TearDown() override {
        GetSystemCoverageMapper() = fSavedSystem;
        GetUserCoverageMapper() = fSavedUser;
        FormTest::TearDown();
    }
    // Opens the dialog on `path`; the tree as the user sees it.
    std::string OpenOn(const char* path) {
        fPath = Path::Intern(UTF8String(path));
        fDialog = std::make_unique<AssignCoverageDlg>(fPath);
        Open(*fDialog, fControls);
        return fControls.TreeText(AssignCoverageDlg::kTree);
    }
    void ClickItem(const std::vector<std::string>& texts) {
        const WinForms::TreeItem item = fControls.FindTreeItem(AssignCoverageDlg::kTree, texts);
        // A failed ASSERT returns from this helper only; the calling test carries on and still
        // clicks its button.
        ASSERT_NE(item, 0u);
        fControls.ClickTreeItem(*fDialog, AssignCoverageDlg::kTree, item);
    }

    Path fPath;
    std::unique_ptr<AssignCoverageDlg> fDialog;
    HeadlessControls fControls;

private:
    CoverageMapper fSavedSystem, fSavedUser;
};

TEST_F(AssignCoverageDialog, OffersBothListsTheCallersPathAndTheRoots) {
    // In the tree text "+" marks an open item, "*" the selected one, and two spaces each level.
    // Private/Trails is in neither list, so it can come only from the caller's path.
    EXPECT_EQ(OpenOn("Coverage/Private/Trails"),
              "Map\nGraticule\n+Coverage\n  Drainage\n    River\n  Ocean\n    Coast\n  +Private\n    Trails*\n"
              "  Roads\n    Highway\n");
    EXPECT_EQ(fControls.FocusedControl(), AssignCoverageDlg::kTree);
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_EQ(fPath.GetString().s, "Coverage/Private/Trails");
}

TEST_F(AssignCoverageDialog, CoverageOpensOnTheRootAndOkWithoutTouchingReturnsIt) {
    EXPECT_EQ(OpenOn("Coverage"),
              "Map\nGraticule\n+Coverage*\n  Drainage\n    River\n  Ocean\n    Coast\n  Roads\n    Highway\n");
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fPath.GetString().s, "Coverage");
}

TEST_F(AssignCoverageDialog, TheChosenItemIsHandedBackOnOkOnly) {
    const struct {
        std::vector<std::string> item;
        int button;
        const char* path;
    } cases[] = {
        {{"Coverage", "Ocean", "Coast"}, WinForms::kOK, "Coverage/Ocean/Coast"},
        {{"Graticule"}, WinForms::kOK, "Graticule"},
        {{"Map"}, WinForms::kOK, "Map"},
        {{"Coverage", "Drainage"}, WinForms::kCancel, "Coverage/City"},
    };
    for (const auto& c : cases) {
        // Fresh controls keep the previous case's end code and tree out of this one.
        fControls = HeadlessControls();
        OpenOn("Coverage/City");
        ClickItem(c.item);
        fControls.Click(*fDialog, c.button);
        // Cancel is expected to leave code 0. Its case clicks Drainage first, yet the path must
        // stay Coverage/City.
        EXPECT_EQ(fControls.Code(), c.button == WinForms::kOK ? WinForms::kOK : 0);
        EXPECT_EQ(fPath.GetString().s, c.path);
    }
}

}  // namespace
