#include "win/portable/Placement.h"
#include "win/portable/Pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using WinPlacement::RectD;
using WinPlacement::RectI;

TEST(WinPlacement, RoundingIsFloorOfValuePlusHalfAndSaturates) {
    struct Case {
        double value;
        int rounded;
    } cases[] = {{2.5, 3}, {-2.5, -2}, {-2.6, -3}, {0.49999999999999994, 1} /* the sum rounds up to 1 */, {1e300, std::numeric_limits<int>::max()},
                 {-1e300, std::numeric_limits<int>::min()}, {std::nan(""), std::numeric_limits<int>::min()}};
    for (const Case& c : cases) EXPECT_EQ(WinPlacement::RoundCoordinate(c.value), c.rounded) << c.value;
}

TEST(WinPlacement, OverlapScoreIsTheSharedAreaOrMinusTheGaps) {
    EXPECT_EQ(WinPlacement::RectOverlapScore({0, 0, 100, 100}, {50, 50, 200, 200}), 2500);
    // Touching edges share no area: the score is the (zero) gap.
    EXPECT_EQ(WinPlacement::RectOverlapScore({0, 0, 100, 100}, {100, 0, 200, 100}), 0 + (0 - 100));
    // 300 to the right and 50 below: the second and third smallest of each axis.
    EXPECT_EQ(WinPlacement::RectOverlapScore({0, 0, 100, 100}, {400, 150, 500, 250}), (100 - 400) + (100 - 150));
    // Rounding decides whether there is area: 99.6 rounds to 100, so nothing is shared.
    EXPECT_LE(WinPlacement::RectOverlapScore({0, 0, 99.6, 10}, {100, 0, 200, 10}), 0);
}

TEST(WinPlacement, FitKeepsTheSizeOnTheBestMonitorAndCutsWhatIsLarger) {
    const std::vector<RectI> monitors{{0, 0, 1000, 800}, {1000, 0, 2000, 800}};
    struct Case {
        RectI stored;
        RectI fitted;
        int monitor;
    } cases[] = {
        {{100, 100, 500, 400}, {100, 100, 500, 400}, 0},          // fits: unchanged
        {{900, 100, 1300, 400}, {1000, 100, 1400, 400}, 1},       // more on the second: moved into it
        {{3000, 100, 3400, 400}, {1600, 100, 2000, 400}, 1},      // a removed monitor's place: the nearest
        {{-200, -50, 1500, 900}, {0, 0, 1000, 800}, 0},           // larger than the work area: cut
        {{800, 100, 1200, 400}, {600, 100, 1000, 400}, 0},        // equally on both: the first wins
    };
    for (const Case& c : cases) {
        RectI chosen{};
        EXPECT_EQ(WinPlacement::FitRectToMonitors(c.stored, monitors, &chosen), c.fitted)
            << c.stored.left << "," << c.stored.top;
        EXPECT_EQ(chosen, monitors[std::size_t(c.monitor)]);
    }
    EXPECT_EQ(WinPlacement::FitRectToMonitors({1, 2, 3, 4}, {}), (RectI{1, 2, 3, 4}));
}

TEST(WinPlacement, ConstrainShiftsWithoutRounding) {
    const RectD r = WinPlacement::ConstrainRect({10.25, 5.5, 20.75, 55.5}, {0, 0, 100, 50});
    EXPECT_DOUBLE_EQ(r.left, 10.25);
    EXPECT_DOUBLE_EQ(r.right, 20.75);
    EXPECT_DOUBLE_EQ(r.top, 0);
    EXPECT_DOUBLE_EQ(r.bottom, 50);
    const RectD cut = WinPlacement::ConstrainRect({-10.25, -1, 120.5, 20}, {0, 0, 100, 50});
    EXPECT_DOUBLE_EQ(cut.left, 0);
    EXPECT_DOUBLE_EQ(cut.right, 100);
    EXPECT_DOUBLE_EQ(cut.top, 0);
    EXPECT_DOUBLE_EQ(cut.bottom, 21);
}

// A dialog stands over its owner and wholly on the screen's work area: a dialog wider than its
// owner at the screen's left edge (the Line Styles dialog over a 900-pixel frame) is moved right,
// not left hanging off the screen.
TEST(WinPlacement, ADialogIsCentredOverItsOwnerAndMovedOntoTheWorkArea) {
    const std::vector<RectI> monitors{{0, 30, 1280, 900}, {1280, 0, 2560, 1024}};
    struct Case {
        const char* what;
        int width, height;
        RectI owner;
        RectI placed;
    } cases[] = {
        {"fits over its owner: centred", 101, 51, {100, 100, 300, 200}, {149, 124, 250, 175}},
        {"wider than its owner at the left edge", 980, 668, {0, 30, 900, 730}, {0, 46, 980, 714}},
        {"above the work area's top (a bar there)", 300, 400, {100, 0, 500, 200}, {150, 30, 450, 430}},
        {"past the right and bottom edges", 600, 300, {1000, 700, 1400, 1000}, {680, 600, 1280, 900}},
        {"larger than the work area: its top-left corner on it", 1400, 1000, {0, 30, 900, 730}, {0, 30, 1400, 1030}},
        {"over an owner on the second monitor: kept there", 600, 300, {2200, 100, 2700, 400}, {1960, 100, 2560, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinPlacement::CenterOverOnWorkArea(c.width, c.height, c.owner, monitors), c.placed) << c.what;
    EXPECT_EQ(WinPlacement::CenterOverOnWorkArea(201, 10, {0, 0, 100, 10}, {}), (RectI{-50, 0, 151, 10}));
}

TEST(WinPlacement, CentringTruncatesTowardZeroAndTheSplashSitsAtFortyPercent) {
    EXPECT_EQ(WinPlacement::CenterOver(101, 51, {0, 0, 200, 100}), (RectI{49, 24, 150, 75}));
    // A window wider than its owner: (100 - 201) / 2 truncates to -50, not -51.
    EXPECT_EQ(WinPlacement::CenterOver(201, 10, {0, 0, 100, 10}).left, -50);
    EXPECT_EQ(WinPlacement::SplashRect({0, 0, 1280, 900}), (RectI{320, 155, 960, 565}));
    // 0.4 x 1005 = 402 exactly; 0.4 x 1025 = 410; a second monitor's offsets are kept.
    EXPECT_EQ(WinPlacement::SplashRect({1280, 0, 2561, 1025}).left, (1280 + 2561) / 2 - 320);
    EXPECT_EQ(WinPlacement::SplashRect({1280, 0, 2561, 1025}).top, 410 - 205);
    EXPECT_EQ(WinPlacement::DefaultFrameRect({0, 0, 1280, 900}), (RectI{2, 2, 1278, 898}));
}

// The palettes' first places: down the right edge below the frame's menu, none over another,
// a new column where the work area ends (the Navigator, Information and Tools palettes of a
// fresh start, then a short screen).
TEST(WinPlacement, FirstPalettePlacesStackWithoutOverlapBelowTheMenu) {
    using WinPlacement::RectI;
    const std::vector<RectI> sizes = {{0, 0, 350, 300}, {0, 0, 300, 250}, {0, 0, 60, 400}};
    struct Case {
        RectI workArea;
        int top;
        std::vector<RectI> expected;
    } cases[] = {
        {{0, 0, 1280, 1200}, 50, {{922, 58, 1272, 358}, {972, 366, 1272, 616}, {1212, 624, 1272, 1024}}},
        // 768 high: the tall palette goes into a second column left of the first.
        {{0, 0, 1024, 768}, 50, {{666, 58, 1016, 358}, {716, 366, 1016, 616}, {598, 58, 658, 458}}},
    };
    for (const Case& c : cases) {
        const std::vector<RectI> placed = WinPlacement::FirstPaletteRects(c.workArea, c.top, sizes, 8);
        EXPECT_EQ(placed, c.expected);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_GE(placed[i].top, c.top) << i;
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(std::max(placed[i].left, placed[j].left) < std::min(placed[i].right, placed[j].right) &&
                             std::max(placed[i].top, placed[j].top) < std::min(placed[i].bottom, placed[j].bottom))
                    << i << " and " << j;
        }
    }
}

TEST(WinPixels, PremultiplyRoundsToNearest) {
    std::uint8_t pixels[] = {0, 0, 255, 128, 200, 100, 50, 255, 77, 88, 99, 0, 1, 2, 3, 1};
    WinPixels::PremultiplyBGRA(pixels, 4);
    const std::uint8_t expected[] = {0, 0, 128, 128, 200, 100, 50, 255, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_TRUE(std::equal(std::begin(pixels), std::end(pixels), std::begin(expected)));
}

TEST(WinPixels, ExpandingRGBWorksInPlaceFromTheEnd) {
    std::uint8_t pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    WinPixels::ExpandBGRToBGRA(pixels, 3);
    const std::uint8_t expected[] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};
    EXPECT_TRUE(std::equal(std::begin(pixels), std::end(pixels), std::begin(expected)));
}

TEST(WinPixels, TranslucentFillTruncatesAlphaAndScalesEachChannel) {
    EXPECT_EQ(WinPixels::TranslucentFillPixel(0x00FF8040, 0.5), 0x7F1F3F7Fu);  // alpha 127
    EXPECT_EQ(WinPixels::TranslucentFillPixel(0x00FFFFFF, 1.0), 0xFFFFFFFFu);
    EXPECT_EQ(WinPixels::TranslucentFillPixel(0x00FFFFFF, std::nan("")), 0u);
    EXPECT_EQ(WinPixels::TranslucentFillPixel(0x00FFFFFF, 7), 0xFFFFFFFFu);
}

TEST(WinPixels, DocumentTitlesRoundTheZoomHalfUp) {
    struct Case {
        double zoom;
        bool modified;
        const char* title;
    } cases[] = {{1, false, "x.lum3 @ 100%"}, {0.333, false, "x.lum3 @ 33%"}, {0.125, false, "x.lum3 @ 13%"},
                 {1.5, true, "x.lum3 @ 150% *"}, {std::nan(""), false, "x.lum3 @ 0%"}};
    for (const Case& c : cases) EXPECT_EQ(WinPixels::DocumentWindowTitle("x.lum3", c.zoom, c.modified), c.title);
}

}  // namespace
