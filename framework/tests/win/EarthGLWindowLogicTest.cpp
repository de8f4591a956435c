/*
 * Drives the globe window's logic without a real window. Each test passes pixel positions together
 * with the window's size, or timer ticks, and then reads the globes back. What the logic sends out
 * is caught by small recorders: one stands in for the renderer, others for the owner's selection
 * and navigation callbacks. A gesture is a press, any number of moves and a release, and the place
 * and modifiers of the press decide what the later moves do. Angles go in and come out in radians,
 * while expectations are written in degrees.
 */
#include "win/portable/EarthGLWindowLogic.h"

#include "win/portable/RegionPredicates.h"

#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace EarthGLCore;
// Multiply by this to pass degrees in, divide by it to read radians back as degrees.
constexpr double kLogicDegree = lum::kRadiansPerDegree;

// Keeps just the calls that the tests count or inspect; the other overrides are empty because the
// interface requires them. The counts run on over the recorder's whole life, so a test either
// takes a baseline first or starts a fresh recorder.
class CountingRenderer final : public IRenderer {
public:
    std::shared_ptr<Texture> CreateTexture(int w, int h, const std::uint8_t*) override {
        // Sizes are stored in order of creation, so the length of the list is the number of
        // textures made and an index tells which came first.
        sizes.push_back({w, h});
        return std::make_shared<Texture>();
    }
    void Clear(const Color&) override { ++clears; }
    void PushMatrix(const Matrix4& m) override { matrices.push_back(m); }
    void PopMatrix() override {}
    void BeginTexture(const Texture&, bool) override { ++texturedDraws; }
    void EndTexture(bool) override {}
    void SetColor(const Color& c) override { colors.push_back(c); }
    void SetLineWidth(float) override {}
    void Begin(Primitive) override {}
    void TexCoord(float, float) override {}
    void Vertex(float, float, float) override {}
    void End() override {}
    std::vector<std::array<int, 2>> sizes;
    std::vector<Matrix4> matrices;
    std::vector<Color> colors;
    int clears = 0, texturedDraws = 0;
};

// Writes all three callbacks into one log, so a test can check their order as well as their
// number.
struct Selections final : IEarthGLWindowSelectionRequest {
    void SelectionStart(double lat, double lon) override { log.push_back("start " + Degrees(lat, lon)); }
    void SelectionDrag(double lat, double lon) override { log.push_back("drag " + Degrees(lat, lon)); }
    void SelectionEnd() override { log.push_back("end"); }
    static std::string Degrees(double lat, double lon) {
        // Rounds to whole degrees to keep the log readable: 20.4, 30.6 becomes "20,31".
        // Differences under a degree can therefore vanish in the log.
        return std::to_string(std::lround(lat / kLogicDegree)) + "," + std::to_string(std::lround(lon / kLogicDegree));
    }
    std::vector<std::string> log;
};

// Takes degrees and compares longitude without folding full turns, so 210.6 and -149.4 count as
// different. The ASSERT leaves only this helper on a null globe, which avoids the dereference; the
// calling test carries on.
void ExpectOrientation(const Globe* globe, double lat, double lon, double rot) {
    ASSERT_NE(globe, nullptr);
    EXPECT_NEAR(globe->Latitude() / kLogicDegree, lat, 1e-9);
    EXPECT_NEAR(globe->Longitude() / kLogicDegree, lon, 1e-9);
    EXPECT_NEAR(globe->Rotation() / kLogicDegree, rot, 1e-9);
}

TEST(EarthGLWindowLogic, HeldPadButtonStepsAtOnceThenEveryTickAfterTenTicks) {
    int invalidations = 0;
    EarthGLWindowLogic window([&] { ++invalidations; });
    // The press itself makes the first step of one degree north, before any tick. The true result
    // goes with a press on the pad; a click on the globe returns false in the next test.
    EXPECT_TRUE(window.ButtonDown(30, 20, 300, 300, 0));
    ExpectOrientation(window.FrontGlobe(), 1, 0, 0);
    EXPECT_GT(invalidations, 0);
    for (int tick = 0; tick < 10; ++tick) window.TimerTick();
    ExpectOrientation(window.FrontGlobe(), 1, 0, 0);
    // The first ten ticks are a delay without movement. Ticks eleven and twelve step once each, so
    // the latitude goes from 1 to 3.
    window.TimerTick();
    window.TimerTick();
    ExpectOrientation(window.FrontGlobe(), 3, 0, 0);
    // A move while the pad repeats neither rotates nor selects.
    window.MouseMove(200, 200, 300, 300);
    ExpectOrientation(window.FrontGlobe(), 3, 0, 0);
    EXPECT_TRUE(window.ButtonUp());
    window.TimerTick();
    ExpectOrientation(window.FrontGlobe(), 3, 0, 0);
    // The first release ended the hold and reported true; with nothing held, a second one reports
    // false.
    EXPECT_FALSE(window.ButtonUp());
}

TEST(EarthGLWindowLogic, ClickOnTheSingleGlobeCentresTheClickedPoint) {
    EarthGLWindowLogic window;
    window.OrientationChanged(10 * kLogicDegree, 20 * kLogicDegree, 0);
    // Half the radius right of the centre of a 300 x 300 window: 30 degrees east of the centre's
    // meridian on a globe tilted 10 degrees.
    EXPECT_FALSE(window.ButtonDown(150 + 60, 149, 300, 300, 0));
    // The expected centre comes from SphereAt for the same disc point, then is rounded, because
    // recentring by a click lands on whole degrees. Sixty pixels are half the radius, so the
    // radius is 120 here, and row 149 is the middle row of 300.
    double lat, lon;
    SphereAt(DiscPoint{0.5, 0, 0}, 10 * kLogicDegree, 20 * kLogicDegree, 0, lat, lon);
    ExpectOrientation(window.FrontGlobe(), std::round(lat / kLogicDegree), std::round(lon / kLogicDegree), 0);
    EXPECT_FALSE(window.Rotating());
    window.ButtonUp();
}

TEST(EarthGLWindowLogic, TwoGlobesSelectWithoutModifiersAndRecentreWithShift) {
    EarthGLWindowLogic window;
    Selections selections;
    window.SetSelectionRequest(&selections);
    window.SetViewMode(EarthGLWindowLogic::kTwoGlobes);
    window.OrientationChanged(20.4 * kLogicDegree, 30.6 * kLogicDegree, 0);
    // The back globe shows the antipode: the latitude changes sign and the longitude gains 180, so
    // 30.6 becomes 210.6.
    ExpectOrientation(window.BackGlobe(), -20.4, 210.6, 0);
    // 600 x 300: the left globe's centre is (150, 149).
    window.ButtonDown(150, 149, 600, 300, 0);
    window.MouseMove(150, 149, 600, 300);  // the first move counts, even where the press was
    window.MouseMove(150, 149, 600, 300);  // no move: nothing
    window.MouseMove(150, 130, 600, 300);
    window.MouseMove(450, 130, 600, 300);  // the other globe: not this selection's
    window.ButtonUp();
    // Four entries: the press, the first move, the move to row 130 and the release. The repeated
    // position and the move onto the other globe add none.
    ASSERT_EQ(selections.log.size(), 4u);
    EXPECT_EQ(selections.log[0], "start 20,31");
    EXPECT_EQ(selections.log[1], "drag 20,31");
    EXPECT_EQ(selections.log[2].substr(0, 5), "drag ");
    EXPECT_NE(selections.log[2], selections.log[1]);
    EXPECT_EQ(selections.log[3], "end");
    // Selecting leaves the orientation alone, fractions included.
    ExpectOrientation(window.FrontGlobe(), 20.4, 30.6, 0);

    // With Shift the same press recentres instead of selecting. The clicked point is the present
    // centre, so all that changes is the rounding, from 20.4, 30.6 to 20, 31, and the log stays at
    // four entries.
    window.ButtonDown(150, 149, 600, 300, EarthGLWindowLogic::kShift);
    window.ButtonUp();
    ExpectOrientation(window.FrontGlobe(), 20, 31, 0);
    EXPECT_EQ(selections.log.size(), 4u);

    // Shift on the right globe: the point becomes its centre, the left one shows the antipode.
    window.OrientationChanged(0, 0, 0);
    window.ButtonDown(450 + 60, 149, 600, 300, EarthGLWindowLogic::kShift);
    window.ButtonUp();
    // The back globe looks at (0, 180); half its radius right is 30 degrees east: -150.
    const Globe* back = window.BackGlobe();
    // The remainder folds whole turns away, so the test accepts 210 as well as -150: 210 + 150 is
    // 360, which leaves 0.
    EXPECT_NEAR(std::remainder(back->Longitude() / kLogicDegree + 150, 360), 0, 1e-9);
    EXPECT_NEAR(back->Latitude(), 0, 1e-12);
    EXPECT_NEAR(std::remainder(window.FrontGlobe()->Longitude() / kLogicDegree - 30, 360), 0, 1e-9);
    EXPECT_EQ(selections.log.size(), 4u);
}

TEST(EarthGLWindowLogic, DragAroundTheDiscAddsAQuarterTurn) {
    EarthGLWindowLogic window;
    window.OrientationChanged(5 * kLogicDegree, 6 * kLogicDegree, 10 * kLogicDegree);
    // 300 x 300, outside the disc to the right of the centre, then above it.
    window.ButtonDown(290, 149, 300, 300, 0);
    // A press off the disc starts a rotation, where one on the disc selects or recentres.
    EXPECT_TRUE(window.Rotating());
    // The pointer goes from 140 pixels right of the centre to 140 above it, a counter-clockwise
    // quarter turn, so the rotation grows from 10 to 100.
    window.MouseMove(150, 9, 300, 300);
    ExpectOrientation(window.FrontGlobe(), 5, 6, 100);
    // This point is about 100 pixels from the centre and so inside the disc, yet the drag still
    // rotates, because the press decided the gesture.
    window.MouseMove(150 + 100, 149 - 1, 300, 300);
    const double r = window.FrontGlobe()->Rotation() / kLogicDegree;
    // One pixel up over a hundred across is an angle of roughly 0.57 degrees, so an unrounded
    // result would not be a whole number of quarter degrees as required here.
    EXPECT_EQ(r * 4, std::round(r * 4));
    window.ButtonUp();
    EXPECT_FALSE(window.Rotating());
    window.MouseMove(150, 280, 300, 300);  // released: nothing
    EXPECT_EQ(window.FrontGlobe()->Rotation() / kLogicDegree, r);
}

TEST(EarthGLWindowLogic, ADragTurnsAboutTheGlobeItStartedOnWhereverItGoes) {
    EarthGLWindowLogic window;
    window.SetViewMode(EarthGLWindowLogic::kTwoGlobes);
    // 600 x 300: above the left globe (off its disc), then across into the right half, level with
    // the left globe's centre: a quarter turn clockwise about the left globe.
    window.ButtonDown(150, 10, 600, 300, 0);
    ASSERT_TRUE(window.Rotating());
    window.MouseMove(450, 149, 600, 300);
    ExpectOrientation(window.FrontGlobe(), 0, 0, -90);
    window.ButtonUp();
    // Begun on the right globe, whose view is the antipodal one: its rotation turns the other way
    // on the front globe.
    window.OrientationChanged(0, 0, 0);
    // The orientation was reset just before, since the first drag left the front globe at -90.
    // This drag runs from above the right globe's centre to its left, counter-clockwise, which
    // gives +90 on the back globe and -90 on the front one.
    window.ButtonDown(450, 10, 600, 300, 0);
    window.MouseMove(150, 149, 600, 300);
    window.ButtonUp();
    EXPECT_NEAR(window.BackGlobe()->Rotation() / kLogicDegree, 90, 1e-9);
    EXPECT_NEAR(window.FrontGlobe()->Rotation() / kLogicDegree, -90, 1e-9);
}

TEST(EarthGLWindowLogic, FlatMapSelectsFromTheTopLeftPixel) {
    EarthGLWindowLogic window;
    Selections selections;
    window.SetViewMode(EarthGLWindowLogic::kFlatMap);
    // There is no globe in flat map mode, so callers must expect null here.
    EXPECT_EQ(window.FrontGlobe(), nullptr);
    window.ButtonDown(0, 0, 500, 250, 0);  // no selection callback: nothing
    window.ButtonUp();
    window.SetSelectionRequest(&selections);
    window.ButtonDown(0, 0, 500, 250, 0);
    window.MouseMove(250, 124, 500, 250);
    window.ButtonUp();
    // The map spans 360 degrees over 500 pixels and 180 over 250, or 0.72 degrees a pixel. Row 0
    // comes out one pixel below the pole, 89.28, logged as 89; column 250 and row 124 give 0,0.
    EXPECT_EQ(selections.log, (std::vector<std::string>{"start 89,-180", "drag 0,0", "end"}));
}

// While a navigation request is set, a step is only proposed to the owner and the globe keeps its
// orientation until told otherwise. Clearing the request lets the same press move the globe
// directly.
TEST(EarthGLWindowLogic, AnOwnerThatTakesNavigationDecidesWhatTheGlobeShows) {
    struct Veto final : IEarthGLWindowNavRequest {
        void OrientationChanged(double lat, double lon, double rot) override { asked.push_back({lat, lon, rot}); }
        std::vector<std::array<double, 3>> asked;
    } owner;
    EarthGLWindowLogic window;
    window.SetNavRequest(&owner);
    window.ButtonDown(30, 50, 300, 300, 0);  // pad: latitude down
    window.ButtonUp();
    ASSERT_EQ(owner.asked.size(), 1u);
    EXPECT_NEAR(owner.asked[0][0] / kLogicDegree, -1, 1e-12);
    ExpectOrientation(window.FrontGlobe(), 0, 0, 0);
    window.SetNavRequest(nullptr);
    window.ButtonDown(30, 50, 300, 300, 0);
    window.ButtonUp();
    ExpectOrientation(window.FrontGlobe(), -1, 0, 0);
}

TEST(EarthGLWindowLogic, OverlayIsComposedOnceUntilRegionsOrTypeChange) {
    Pictures pictures;
    auto base = std::make_shared<LoadedTexture>();
    base->width = 8;
    base->height = 4;
    // Four bytes for each of the 8 x 4 pixels, all 100, so that shading shows up as a changed
    // byte.
    base->pixels.assign(8 * 4 * 4, 100);
    pictures.physiographic = base;
    // Copies the base picture and swaps its sides: 4 x 8 needs the same 128 bytes, and the
    // distinct shape identifies the pad among the created textures.
    auto pad = std::make_shared<LoadedTexture>(*base);
    pad->width = 4;
    pad->height = 8;
    pictures.pad = pad;
    EarthGLWindowLogic window;
    CountingRenderer r;
    window.Paint(r, 300, 300, pictures);
    window.Paint(r, 300, 300, pictures);
    EXPECT_EQ(window.OverlayBuilds(), 1);
    ASSERT_EQ(r.sizes.size(), 2u);  // the overlay and the pad
    EXPECT_EQ(r.sizes[1], (std::array<int, 2>{4, 8}));
    EXPECT_EQ(window.OverlayPixels(), base->pixels);  // no regions: nothing shaded
    // New regions make the composed overlay stale, but the rebuild is only counted after the next
    // paint.
    window.SetRegions(std::make_shared<InNothing>(), std::make_shared<InEverything>());
    window.Paint(r, 300, 300, pictures);
    EXPECT_EQ(window.OverlayBuilds(), 2);
    EXPECT_EQ(window.OverlayPixels()[0], 30);  // 100 x 77 >> 8
    EXPECT_EQ(r.sizes.size(), 3u);             // the pad's texture is kept
    // The political type has no picture here: the globe is drawn with its lines alone.
    window.SetViewType(EarthGLWindowLogic::kPolitical);
    // Earlier paints have already drawn textures, so the check below compares against this
    // baseline.
    const int textured = r.texturedDraws;
    window.Paint(r, 300, 300, pictures);
    EXPECT_EQ(r.texturedDraws, textured + 1);  // the pad only
    EXPECT_EQ(window.CurrentStyle()->background, (Color{0.7f, 0.7f, 0.7f, 1}));
}

TEST(EarthGLWindowLogic, TwoGlobesDrawSideBySideWithoutTheCrosshair) {
    EarthGLWindowLogic window;
    window.SetViewMode(EarthGLWindowLogic::kTwoGlobes);
    CountingRenderer r;
    window.Paint(r, 600, 300, {});
    EXPECT_EQ(r.clears, 1);
    ASSERT_GE(r.matrices.size(), 2u);
    // Each globe is squeezed to half width and shifted by half: x becomes 0.5x - 0.5, which maps
    // -1..1 to -1..0 for the left globe, and the right one gets 0..1.
    EXPECT_EQ(r.matrices[0][0], 0.5);
    EXPECT_EQ(r.matrices[0][12], -0.5);
    EXPECT_EQ(r.matrices[1][12], 0.5);
    for (const Color& c : r.colors) EXPECT_FALSE(c == (Color{0, 0, 0, 1})) << "a crosshair was drawn";
    window.SetViewMode(EarthGLWindowLogic::kOneGlobe);
    // A fresh recorder keeps the colours of the two-globe paint out of the count. Opaque black is
    // what marks the crosshair, and it must be set exactly once.
    CountingRenderer one;
    window.Paint(one, 300, 300, {});
    EXPECT_EQ(std::count(one.colors.begin(), one.colors.end(), Color{0, 0, 0, 1}), 1);
}

}  // namespace
