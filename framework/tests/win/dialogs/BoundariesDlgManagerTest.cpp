// The Boundaries dialog over headless controls and a range of cells the test chooses: the
// boundary kinds switched by typing and by drags on the globe, OK's three refusals, the cropping
// dragged on the diagram (free and to a ratio), the globe's view kept in the preferences also on
// Cancel, a map's cropping shown again on reopening, and the Custom Boundaries dialog's text kept
// line end for line end.

#include "win/portable/dialogs/BoundariesDlgManager.h"
#include "win/portable/dialogs/CustomBoundariesDlgManager.h"

#include "FormTestSupport.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/math/Constants.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Dlg = WinForms::BoundariesDlgManager;
using WinForms::HeadlessControls;
using WinForms::MouseAction;

// The diagram's placeholder is 20 x 16 pixels: a 16-cell grid.
constexpr std::uint32_t kCells = 16;

// Cells whose plane point is (column, -row): x grows right, y up; state `state` inside the
// chosen square of cells, 0 elsewhere. A closed gate holds every sampling until it opens.
class CellRange final : public IRangeState {
public:
    CellRange(std::uint32_t n, std::vector<std::uint8_t> states) : fN(n), fStates(std::move(states)) {}
    void ComputeStates(std::vector<std::uint8_t>& states) const override { states = fStates; }
    void CellOfPoint(Vector2 p, int& column, int& row) const override {
        column = int(p.x);
        row = int(-p.y);
    }
    Vector2 PointOfCell(std::uint32_t column, std::uint32_t row) const override { return Vector2(column, -double(row)); }
    std::uint32_t GridSize() const override { return fN; }

private:
    std::uint32_t fN;
    std::vector<std::uint8_t> fStates;
};

class CellRanges final : public IRangeStateFactory {
public:
    std::shared_ptr<IRangeState> Create(std::uint32_t n, const std::shared_ptr<const UserPathSpec>&, bool,
                                        const Rect2&) const override {
        std::unique_lock<std::mutex> hold(fLock);
        fOpened.wait(hold, [&] { return fOpen; });
        ++creates;
        // What the range map says of a boundary that leaves no map area.
        if (first > last) throw IRangeMap::Error(IRangeMap::Error::kCantFindInterior);
        std::vector<std::uint8_t> states(std::size_t(n) * n, 0);
        for (std::uint32_t row = 0; row < n; ++row)
            for (std::uint32_t column = 0; column < n; ++column)
                if (column >= first && column <= last && row >= first && row <= last) states[column + row * n] = state;
        return std::make_shared<CellRange>(n, states);
    }
    void SetOpen(bool open) {
        {
            const std::lock_guard<std::mutex> hold(fLock);
            fOpen = open;
        }
        fOpened.notify_all();
    }
    std::uint32_t first = 2, last = 13;
    std::uint8_t state = 2;
    mutable int creates = 0;

private:
    mutable std::mutex fLock;
    mutable std::condition_variable fOpened;
    bool fOpen = true;
};

class BoundariesDialog : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        fPreviousRunner = WinForms::InstallRunner([this](WinForms::IForm& form) { return fForms.Run(form); });
        fInput.rangeStates = fCells;
    }
    void TearDown() override {
        fCells->SetOpen(true);
        fDialog.reset();
        WinForms::InstallRunner(fPreviousRunner);
        FormTest::TearDown();
    }

    // Opens the dialog over placeholders laid out as the template's, and lets the sampling end.
    Dlg& OpenDialog() {
        fDialog = std::make_unique<Dlg>(fInput, fResult);
        fControls.SetBounds(Dlg::kGlobe, {10, 10, 560, 260});
        fControls.SetBounds(Dlg::kDiagram, {400, 300, 420, 316});
        Open(*fDialog, fControls);
        Settle();
        return *fDialog;
    }
    // Ticks the dialog's timer until the diagram's sampling has ended.
    void Settle() {
        for (int i = 0; i < 5000 && (fControls.Tick(*fDialog), fDialog->Cropping().IsSampling()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(fDialog->Cropping().IsSampling());
    }
    void Type(int id, const std::string& text) {
        fControls.Type(*fDialog, id, text);
        Settle();
    }
    void Click(int id) {
        fControls.Click(*fDialog, id);
        Settle();
    }
    void Drag(int fromX, int fromY, int toX, int toY) {
        fControls.Mouse(*fDialog, Dlg::kDiagram, MouseAction::kPress, fromX, fromY);
        fControls.Mouse(*fDialog, Dlg::kDiagram, MouseAction::kDrag, (fromX + toX) / 2, (fromY + toY) / 2);
        fControls.Mouse(*fDialog, Dlg::kDiagram, MouseAction::kDrag, toX, toY);
        fControls.Mouse(*fDialog, Dlg::kDiagram, MouseAction::kRelease, toX, toY);
    }
    // The open dialog's globe, as its window holds it.
    EarthGLWindowLogic& Globe() {
        EarthGLWindowLogic* globe = fControls.Globe(Dlg::kGlobe);
        EXPECT_TRUE(globe);
        return *globe;
    }
    // A press at `points[0]`, moves through the rest and a release, on a globe of `width` x
    // `height` pixels, as the window hands them on; then the sampling the drag began ends.
    void DragOnGlobe(std::initializer_list<std::pair<int, int>> points, int width, int height) {
        EarthGLWindowLogic& globe = Globe();
        const auto& [x, y] = *points.begin();
        globe.ButtonDown(x, y, width, height, 0);
        for (auto p = points.begin() + 1; p != points.end(); ++p) globe.MouseMove(p->first, p->second, width, height);
        globe.ButtonUp();
        Settle();
    }
    // The globe shades the boundary model's region and its memoised range.
    bool GlobeShadesTheBoundary() {
        return Globe().FirstRegion() == fDialog->Boundary().GetRegion() &&
               Globe().SecondRegion() == fDialog->Boundary().GetRangeRegion() && Globe().FirstRegion();
    }
    // The kind radio checked, 0 for none, -1 for more than one.
    int CheckedKind() const {
        int checked = 0;
        for (const int id : {Dlg::kUnconstrained, Dlg::kCorners, Dlg::kSmallCircle, Dlg::kCustom})
            if (fControls.IsChecked(id)) checked = checked ? -1 : id;
        return checked;
    }
    int CheckedCropMode() const {
        int checked = 0;
        for (const int id : {Dlg::kCropNone, Dlg::kCropArbitrary, Dlg::kCropConstrained})
            if (fControls.IsChecked(id)) checked = checked ? -1 : id;
        return checked;
    }

    std::shared_ptr<CellRanges> fCells = std::make_shared<CellRanges>();
    Dlg::Input fInput;
    Dlg::Result fResult;
    std::unique_ptr<Dlg> fDialog;
    HeadlessControls fControls;
    WinForms::ScriptedForms fForms;

private:
    WinForms::Runner fPreviousRunner;
};

TEST(BoundariesDialogLayout, TheGlobeIsTwoSquaresAndTheDiagramOneCentredInTheirPlaceholders) {
    const struct {
        WinForms::Rect placeholder, globe, diagram;
    } cases[] = {
        {{7, 7, 558, 257}, {32, 7, 532, 257}, {157, 7, 407, 257}},
        {{0, 0, 100, 20}, {30, 0, 70, 20}, {40, 0, 60, 20}},
        {{10, 20, 11, 120}, {10, 70, 10, 70}, {10, 69, 11, 70}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dlg::GlobeBounds(c.placeholder), c.globe) << c.placeholder.right;
        EXPECT_EQ(Dlg::DiagramBounds(c.placeholder), c.diagram) << c.placeholder.right;
    }
}

TEST_F(BoundariesDialog, AMapWithoutBoundaryOpensUnconstrainedAndOKGivesTheWholeGlobe) {
    OpenDialog();
    EXPECT_EQ(CheckedKind(), Dlg::kUnconstrained);
    EXPECT_TRUE(fControls.IsChecked(Dlg::kFixedToGraticule));
    EXPECT_FALSE(fControls.IsChecked(Dlg::kMovesWithCenter));
    EXPECT_EQ(CheckedCropMode(), Dlg::kCropNone);
    for (const int id : {Dlg::kNorth, Dlg::kSouth, Dlg::kWest, Dlg::kEast, Dlg::kCenterLatitude, Dlg::kRadius})
        EXPECT_EQ(fControls.Text(id), "") << id;
    EXPECT_EQ(fControls.Text(Dlg::kCropWidth), "1");
    EXPECT_FALSE(fControls.IsChecked(Dlg::kZoomToCrop));
    // The default view: physiographic and flat; the globe in place of its placeholder as two
    // squares, shading the boundary.
    EXPECT_TRUE(fControls.IsChecked(Dlg::kPhysiographic));
    EXPECT_TRUE(fControls.IsChecked(Dlg::kFlat));
    const auto& globe = fControls.At(Dlg::kGlobe);
    EXPECT_TRUE(globe.custom);
    EXPECT_EQ(globe.kind, WinForms::CustomWindow::kGlobe);
    EXPECT_EQ(globe.bounds, (WinForms::Rect{35, 10, 535, 260}));
    EXPECT_EQ(Globe().ViewTypeValue(), EarthGLWindowLogic::kPhysiographic);
    EXPECT_EQ(Globe().ViewModeValue(), EarthGLWindowLogic::kFlatMap);
    EXPECT_TRUE(GlobeShadesTheBoundary());
    // The diagram shows the sampled cells, one per pixel, in the square of its placeholder.
    const auto& diagram = fControls.At(Dlg::kDiagram);
    EXPECT_TRUE(diagram.custom);
    EXPECT_EQ(diagram.kind, WinForms::CustomWindow::kPicture);
    EXPECT_EQ(diagram.bounds, (WinForms::Rect{402, 300, 418, 316}));
    ASSERT_EQ(diagram.picture.pixels.size(), std::size_t(kCells * kCells));
    EXPECT_EQ(diagram.picture.pixels[5 + 5 * kCells], PostProjectionCroppingHelper::ColorTable()[2 + 128]);
    EXPECT_EQ(diagram.picture.pixels[0], PostProjectionCroppingHelper::ColorTable()[128]);

    Click(WinForms::kOK);
    ASSERT_TRUE(fControls.Ended());
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    ASSERT_TRUE(fResult.spec);
    EXPECT_TRUE(dynamic_cast<const GlobalUserPathSpec*>(fResult.spec.get()));
    EXPECT_EQ(fResult.policy, 0);
    EXPECT_EQ(fResult.cropping, nullptr);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(BoundariesDialog, TypingSwitchesTheKindAndOKRefusesTextsThatMakeNoBoundary) {
    OpenDialog();
    struct Step {
        int field;
        const char* text;
        int kind;      // the radio checked after typing
        bool valid;    // whether the texts make a boundary
    } steps[] = {
        {Dlg::kRadius, "20", Dlg::kSmallCircle, false},  // no centre yet
        {Dlg::kNorth, "40N", Dlg::kCorners, false},     // south, west and east still empty
        {Dlg::kSouth, "10N", Dlg::kCorners, false},
        {Dlg::kWest, "20W", Dlg::kCorners, false},
        {Dlg::kEast, "30E", Dlg::kCorners, true},
        {Dlg::kCenterLatitude, "45", Dlg::kSmallCircle, false},  // no longitude yet
        {Dlg::kCenterLongitude, "10W", Dlg::kSmallCircle, true},
        {Dlg::kRadius, "180", Dlg::kSmallCircle, false},
        {Dlg::kRadius, "0.5", Dlg::kSmallCircle, true},
        {Dlg::kSouth, "40N", Dlg::kCorners, false},  // equal north and south
        {Dlg::kSouth, "39N", Dlg::kCorners, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.field) + " " + s.text);
        const auto regionBefore = Globe().FirstRegion();
        Type(s.field, s.text);
        EXPECT_EQ(CheckedKind(), s.kind);
        EXPECT_NE(Globe().FirstRegion(), regionBefore);
        EXPECT_TRUE(GlobeShadesTheBoundary());
        EXPECT_EQ(fDialog->Boundary().GetSpec() != nullptr, s.valid);
        // An invalid boundary leaves nothing to sample: the diagram says so.
        if (!s.valid) {
            EXPECT_EQ(fControls.At(Dlg::kDiagram).picture.caption, "Out of bounds");
        }
    }
    Type(Dlg::kSouth, "40N");
    Click(WinForms::kOK);
    EXPECT_FALSE(fControls.Ended());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Please select a valid boundary"});
    EXPECT_EQ(fControls.Text(Dlg::kSouth), "40N");

    Type(Dlg::kSouth, "5S");
    Click(Dlg::kMovesWithCenter);
    EXPECT_FALSE(fControls.IsChecked(Dlg::kFixedToGraticule));
    Click(WinForms::kOK);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
    ASSERT_TRUE(fControls.Ended());
    const auto* corners = dynamic_cast<const CornersUserPathSpec*>(fResult.spec.get());
    ASSERT_TRUE(corners);
    EXPECT_DOUBLE_EQ(corners->North(), 40);
    EXPECT_DOUBLE_EQ(corners->South(), -5);
    EXPECT_DOUBLE_EQ(corners->West(), -20);
    EXPECT_DOUBLE_EQ(corners->East(), 30);
    EXPECT_EQ(fResult.policy, 1);
}

TEST_F(BoundariesDialog, DragsOnTheGlobeFillTheCornersOrTheCircle) {
    OpenDialog();
    // On the flat map of 360 x 180 pixels a pixel is a degree: x = 180 + longitude, y = 89 - latitude.
    // A drag while Unconstrained is checked makes corners first.
    Globe().ButtonDown(170, 39, 360, 180, 0);  // 50N 10W
    EXPECT_EQ(CheckedKind(), Dlg::kCorners);
    EXPECT_NE(fControls.Text(Dlg::kNorth), "");
    EXPECT_EQ(fControls.Text(Dlg::kSouth), "");
    Globe().MouseMove(195, 69, 360, 180);
    Globe().MouseMove(205, 79, 360, 180);  // 10N 25E
    Globe().ButtonUp();
    Settle();
    const auto* corners = dynamic_cast<const CornersUserPathSpec*>(fDialog->Boundary().GetSpec().get());
    ASSERT_TRUE(corners);
    EXPECT_NEAR(corners->North(), 50, 1e-9);
    EXPECT_NEAR(corners->South(), 10, 1e-9);
    EXPECT_NEAR(corners->West(), -10, 1e-9);
    EXPECT_NEAR(corners->East(), 25, 1e-9);
    EXPECT_EQ(fControls.Text(Dlg::kSouth), fDialog->Boundary().South().s);
    EXPECT_TRUE(GlobeShadesTheBoundary());
    // A move without the button held selects nothing.
    Globe().MouseMove(250, 100, 360, 180);
    EXPECT_NEAR(dynamic_cast<const CornersUserPathSpec*>(fDialog->Boundary().GetSpec().get())->East(), 25, 1e-9);

    // In 3D (400 x 200: the front globe's disc has its centre at (100, 99) and a radius of 80
    // pixels, facing 0N 0E), with Small Circle checked the press is the centre and the drag the
    // radius: half a disc radius east is 30 degrees.
    Click(Dlg::kThreeD);
    Click(Dlg::kSmallCircle);
    DragOnGlobe({{100, 99}, {120, 99}, {140, 99}}, 400, 200);
    EXPECT_EQ(CheckedKind(), Dlg::kSmallCircle);
    const auto* circle = dynamic_cast<const SmallCircleUserPathSpec*>(fDialog->Boundary().GetSpec().get());
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->Radius(), 30, 1e-9);
    EXPECT_EQ(fControls.Text(Dlg::kRadius), fDialog->Boundary().Radius().s);
    Click(Dlg::kAntipodal);
    circle = dynamic_cast<const SmallCircleUserPathSpec*>(fDialog->Boundary().GetSpec().get());
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->Radius(), 150, 1e-9);
    EXPECT_EQ(fControls.Text(Dlg::kRadius), fDialog->Boundary().Radius().s);
    EXPECT_TRUE(GlobeShadesTheBoundary());
}

TEST_F(BoundariesDialog, DraggingOnTheDiagramCropsFreelyOrToTheTypedRatio) {
    OpenDialog();
    // A press on a cell outside the map starts nothing.
    fControls.Mouse(*fDialog, Dlg::kDiagram, MouseAction::kPress, 0, 0);
    fControls.Mouse(*fDialog, Dlg::kDiagram, MouseAction::kRelease, 0, 0);
    EXPECT_EQ(CheckedCropMode(), Dlg::kCropNone);
    // On the map, None becomes Arbitrary Rectangle.
    Drag(3, 4, 9, 6);
    EXPECT_EQ(CheckedCropMode(), Dlg::kCropArbitrary);
    const Rect2 arbitrary = fDialog->Cropping().CropRectangle();
    EXPECT_EQ(arbitrary, Rect2(3, -4, 9, -6));
    // Dragged beyond the diagram (the mouse stays captured), the rectangle keeps its last cells.
    fControls.Mouse(*fDialog, Dlg::kDiagram, MouseAction::kPress, 3, 4);
    fControls.Mouse(*fDialog, Dlg::kDiagram, MouseAction::kDrag, 9, 6);
    for (const auto& [x, y] : {std::pair{-5, 6}, {9, -1}, {int(kCells) + 3, 6}, {9, 40000}})
        fControls.Mouse(*fDialog, Dlg::kDiagram, MouseAction::kDrag, x, y);
    fControls.Mouse(*fDialog, Dlg::kDiagram, MouseAction::kRelease, -5, -5);
    EXPECT_EQ(fDialog->Cropping().CropRectangle(), arbitrary);
    // The diagram marks the rectangle's cells.
    EXPECT_EQ(fControls.At(Dlg::kDiagram).picture.pixels[5 + 5 * kCells], PostProjectionCroppingHelper::ColorTable()[2 + 128]);
    EXPECT_EQ(fControls.At(Dlg::kDiagram).picture.pixels[12 + 12 * kCells], PostProjectionCroppingHelper::ColorTable()[2]);

    // Typing a width checks Constrained Rectangle; the new ratio clears the rectangle.
    Type(Dlg::kCropWidth, "2");
    EXPECT_EQ(CheckedCropMode(), Dlg::kCropConstrained);
    EXPECT_TRUE(std::isnan(fDialog->Cropping().CropRectangle().x0));
    Drag(3, 4, 9, 6);
    EXPECT_EQ(fDialog->Cropping().CropRectangle(), Rect2(3, -4, 9, -7));  // 6 wide, 3 high
    // An unparsable or non-positive side allows no rectangle.
    for (const char* text : {"abc", "0", "-1"}) {
        Type(Dlg::kCropHeight, text);
        Drag(3, 4, 9, 6);
        EXPECT_TRUE(std::isnan(fDialog->Cropping().CropRectangle().x0)) << text;
    }
    Type(Dlg::kCropHeight, "1");
    Drag(3, 4, 9, 6);
    Click(WinForms::kOK);
    ASSERT_TRUE(fControls.Ended());
    ASSERT_TRUE(fResult.cropping);
    EXPECT_TRUE(fResult.cropping->fConstrained);
    EXPECT_EQ(fResult.cropping->fCropRectangle, Rect2(3, -4, 9, -7));
    EXPECT_DOUBLE_EQ(fResult.cropping->fWidthRatio, 2.0 / 6);
}

TEST_F(BoundariesDialog, ReopeningOnAConstrainedCroppingShowsItAsTyped) {
    auto cropping = std::make_shared<PostProjectionCropping>();
    cropping->fCropRectangle = Rect2(3, -4, 9, -7);
    cropping->fConstrained = true;
    cropping->fWidthRatio = 2.0 / 6;
    fInput.cropping = cropping;
    OpenDialog();
    EXPECT_EQ(CheckedCropMode(), Dlg::kCropConstrained);
    EXPECT_EQ(fControls.Text(Dlg::kCropWidth), "2");
    EXPECT_EQ(fControls.Text(Dlg::kCropHeight), "1");
    EXPECT_TRUE(fControls.IsChecked(Dlg::kZoomToCrop));
    EXPECT_EQ(fDialog->Cropping().CropRectangle(), cropping->fCropRectangle);
    // Zoom off samples the whole range again.
    const int creates = fCells->creates;
    fControls.Check(*fDialog, Dlg::kZoomToCrop, false);
    Settle();
    EXPECT_FALSE(fDialog->Cropping().ZoomToCrop());
    EXPECT_EQ(fCells->creates, creates + 1);
}

TEST_F(BoundariesDialog, OKWaitsForTheSamplingAndRefusesACropOffTheMap) {
    OpenDialog();
    int sleeps = 0;
    fDialog->SetSleep([&](int milliseconds) {
        EXPECT_EQ(milliseconds, 50);
        if (++sleeps == 3) fCells->SetOpen(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    // A sampling that ends while OK waits.
    fCells->SetOpen(false);
    Type(Dlg::kNorth, "60N");
    Type(Dlg::kSouth, "");
    fControls.Type(*fDialog, Dlg::kSouth, "10S");
    fControls.Type(*fDialog, Dlg::kWest, "10W");
    fControls.Type(*fDialog, Dlg::kEast, "10E");
    EXPECT_EQ(fControls.At(Dlg::kDiagram).picture.caption, "Working...");
    Click(WinForms::kOK);
    EXPECT_GE(sleeps, 3);
    EXPECT_TRUE(fControls.Ended());
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(BoundariesDialog, OKGivesUpOnASamplingThatTakesLongerThanAHundredWaits) {
    OpenDialog();
    int sleeps = 0;
    fDialog->SetSleep([&](int) { ++sleeps; });
    Type(Dlg::kCenterLatitude, "10");
    Type(Dlg::kCenterLongitude, "20");
    fCells->SetOpen(false);
    fControls.Type(*fDialog, Dlg::kRadius, "30");
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(sleeps, 100);
    EXPECT_FALSE(fControls.Ended());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Can't determine post-projection area.  Select a different boundary."});
    fCells->SetOpen(true);
    Settle();
}

TEST_F(BoundariesDialog, OKRefusesACroppingThatMissesTheMap) {
    OpenDialog();
    Drag(3, 3, 6, 6);
    // The map moves away from the rectangle: only the lower right corner stays.
    fCells->first = 12;
    Click(Dlg::kMovesWithCenter);
    Click(WinForms::kOK);
    EXPECT_FALSE(fControls.Ended());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Your post-projection cropping area doesn't intersect the map."});
    // Without cropping, a boundary that leaves no map area is refused too.
    Click(Dlg::kCropNone);
    fCells->first = 14;
    fCells->last = 13;
    Click(Dlg::kFixedToGraticule);
    EXPECT_EQ(fControls.At(Dlg::kDiagram).picture.caption, "Out of bounds");
    EXPECT_TRUE(fControls.At(Dlg::kDiagram).picture.pixels.empty());
    Click(WinForms::kOK);
    EXPECT_FALSE(fControls.Ended());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Your post-projection cropping area doesn't intersect the map."});
    fCells->first = 2;
    Click(Dlg::kMovesWithCenter);
    Click(WinForms::kOK);
    EXPECT_TRUE(fControls.Ended());
    EXPECT_EQ(fResult.cropping, nullptr);
    EXPECT_EQ(fResult.policy, 1);
}

TEST_F(BoundariesDialog, TheGlobesViewIsKeptInThePreferencesAlsoOnCancel) {
    OpenDialog();
    Click(Dlg::kPolitical);
    EXPECT_EQ(Globe().ViewTypeValue(), EarthGLWindowLogic::kPolitical);
    Click(Dlg::kThreeD);
    EXPECT_TRUE(fControls.IsChecked(Dlg::kPolitical) && !fControls.IsChecked(Dlg::kPhysiographic));
    EXPECT_TRUE(fControls.IsChecked(Dlg::kThreeD) && !fControls.IsChecked(Dlg::kFlat));
    EXPECT_EQ(Globe().ViewModeValue(), EarthGLWindowLogic::kTwoGlobes);
    // Turned on its pad, the globe faces 0N 0E again whenever a view is chosen; its antipodal
    // view beside it faces the other side.
    Globe().ButtonDown(30, 20, 400, 200, 0);
    Globe().ButtonUp();
    ASSERT_TRUE(Globe().FrontGlobe() && Globe().BackGlobe());
    EXPECT_NE(Globe().FrontGlobe()->Latitude(), 0);
    for (const int view : {Dlg::kFlat, Dlg::kThreeD}) {
        Globe().OrientationChanged(0.3, 0.2, 0.1);
        Click(view);
        EXPECT_EQ(Globe().ViewModeValue(),
                  view == Dlg::kFlat ? EarthGLWindowLogic::kFlatMap : EarthGLWindowLogic::kTwoGlobes);
    }
    ASSERT_TRUE(Globe().FrontGlobe() && Globe().BackGlobe());
    EXPECT_EQ(Globe().FrontGlobe()->Latitude(), 0);
    EXPECT_EQ(Globe().FrontGlobe()->Longitude(), 0);
    EXPECT_EQ(Globe().FrontGlobe()->Rotation(), 0);
    EXPECT_NEAR(std::abs(Globe().BackGlobe()->Longitude()), lum::kPi, 1e-15);
    Click(WinForms::kCancel);
    EXPECT_EQ(fControls.Code(), WinForms::kCancel);
    EXPECT_EQ(fResult.spec, nullptr);
    EXPECT_EQ(PreferenceStore::GetInt32(UTF8String(Dlg::kStylePreference), 0), 1);
    EXPECT_TRUE(PreferenceStore::GetBool(UTF8String(Dlg::kThreeDPreference), false));

    // The next dialog opens as they were left; a style never written checks neither radio.
    fControls = HeadlessControls();
    OpenDialog();
    EXPECT_TRUE(fControls.IsChecked(Dlg::kPolitical));
    EXPECT_TRUE(fControls.IsChecked(Dlg::kThreeD));
    EXPECT_EQ(Globe().ViewTypeValue(), EarthGLWindowLogic::kPolitical);
    EXPECT_EQ(Globe().ViewModeValue(), EarthGLWindowLogic::kTwoGlobes);
    PreferenceStore::SetInt32(UTF8String(Dlg::kStylePreference), 7);
    fControls = HeadlessControls();
    OpenDialog();
    EXPECT_FALSE(fControls.IsChecked(Dlg::kPolitical) || fControls.IsChecked(Dlg::kPhysiographic));
    EXPECT_EQ(Globe().ViewTypeValue(), 7);
}

TEST_F(BoundariesDialog, CustomOpensTheXMLEditorAndKeepsTheOldTextOnCancel) {
    OpenDialog();
    const std::string defaultText = CustomBoundariesDialogHelper::DefaultCustomXML().s;
    std::string shown;
    fForms.Queue([&](WinForms::IForm& form, HeadlessControls& c) {
        shown = c.Text(WinForms::CustomBoundariesDlgManager::kText);
        c.Type(form, WinForms::CustomBoundariesDlgManager::kText, "<boundary/>");
        c.Click(form, WinForms::kCancel);
    });
    Click(Dlg::kCustom);
    EXPECT_EQ(fForms.Shown(), std::vector<int>{WinForms::CustomBoundariesDlgManager::kTemplate});
    EXPECT_EQ(shown, WinForms::CustomBoundariesDlgManager::ToControlText(UTF8String(defaultText)));
    EXPECT_EQ(CheckedKind(), Dlg::kCustom);
    EXPECT_EQ(fDialog->Boundary().CustomXML().s, defaultText);
    ASSERT_TRUE(fDialog->Boundary().GetSpec());  // the example boundary

    // A cap north of 60 degrees, typed with CR LF line ends, comes back as the spec's text.
    const std::string cap = "<boundary inside='90,0'>\r\n  <path>\r\n"
                            "    <segment start='60,0' middle='60,120' end='60,-120' />\r\n"
                            "    <segment start='60,-120' middle='60,-60' end='60,0' />\r\n  </path>\r\n</boundary>";
    fForms.Queue([&](WinForms::IForm& form, HeadlessControls& c) {
        c.Type(form, WinForms::CustomBoundariesDlgManager::kText, cap);
        c.Click(form, WinForms::kOK);
    });
    Click(Dlg::kCustom);
    Click(WinForms::kOK);
    ASSERT_TRUE(fControls.Ended());
    const auto* xml = dynamic_cast<const XMLUserPathSpec*>(fResult.spec.get());
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->XML().s, WinForms::CustomBoundariesDlgManager::FromControlText(cap).s);
    EXPECT_EQ(xml->XML().s.find('\r'), std::string::npos);
}

class CustomBoundariesDialog : public FormTest {};

TEST_F(CustomBoundariesDialog, TheTextComesBackByteForByteWithLineFeedsAndItsCharacters) {
    // Non-Latin characters in a comment, and an empty line.
    const UTF8String text("<!-- \xE2\x88\x82 Grenze \xC3\xA4 \xE5\xA2\x83\xE7\x95\x8C -->\n\n<boundary inside='90,0'>\n"
                          "<path><segment start='50,0' middle='50,90' end='50,180' />\n"
                          "<segment start='50,180' middle='50,-90' end='50,0' /></path></boundary>\n",
                          5);
    UTF8String edited = text;
    WinForms::CustomBoundariesDlgManager form(edited);
    HeadlessControls controls;
    Open(form, controls);
    const std::string shown = controls.Text(WinForms::CustomBoundariesDlgManager::kText);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\r'), 5);
    EXPECT_NE(shown.find("\r\n\r\n<boundary"), std::string::npos);
    controls.Click(form, WinForms::kOK);
    EXPECT_TRUE(controls.Ended());
    EXPECT_EQ(controls.Code(), WinForms::kOK);
    EXPECT_EQ(edited, text);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(CustomBoundariesDialog, TextThatIsNoBoundaryKeepsTheDialogOpenWithTheReadersMessage) {
    const struct {
        const char* text;
        const char* message;  // the start of the error shown
    } cases[] = {
        {"", ""},
        {"<boundry inside='0,0'/>", "Boundary XML Error: "},
        {"<boundary inside='0,0'><path>", ""},
        {"<boundary inside='90,0'><path><segment start='50,0' middle='50,90' end='50,180' /></path></boundary>",
         "Boundary XML Error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UTF8String text("<boundary/>");
        WinForms::CustomBoundariesDlgManager form(text);
        HeadlessControls controls;
        Open(form, controls);
        controls.Type(form, WinForms::CustomBoundariesDlgManager::kText, c.text);
        controls.Click(form, WinForms::kOK);
        EXPECT_FALSE(controls.Ended());
        const auto errors = TakeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_FALSE(errors[0].empty());
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
        EXPECT_EQ(controls.Text(WinForms::CustomBoundariesDlgManager::kText), c.text);
        // Cancel after the edit leaves the caller's text as it was.
        controls.Click(form, WinForms::kCancel);
        EXPECT_EQ(controls.Code(), WinForms::kCancel);
        EXPECT_EQ(text.s, "<boundary/>");
    }
}

}  // namespace
