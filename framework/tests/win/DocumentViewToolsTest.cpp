// The document window's tools as state machines over a scripted window: what each press, move and
// release asks of the window and of the view's selection, the rubber band and its overlay, moves,
// the hand's scrolling, the zoom tool's click, Alt-click, 4-pixel rule and frozen mode, and the
// cursors.

#include "win/portable/DocumentViewTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace DocumentViewTools;
using WinViews::PointD;
using WinViews::PointI;
using WinViews::RectD;
using WinViews::RectI;

// The log entries are compared as whole strings, so these overloads fix one spelling for each
// point and rectangle.
std::string Text(PointI p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
// The cast cuts fractions off toward zero, so an expected string is exact only for whole
// coordinates. The scripted window's doubling of whole pixels keeps them whole.
std::string Text(PointD p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
std::string Text(const RectI& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// A window two document points a view pixel, page 400 x 300 view pixels, scrolled by (10, 20);
// every call is logged.
class ScriptedWindow final : public IDVWWindow {
public:
    void SetCursor(Cursor c) override { cursors.push_back(c); }
    // The factor has no offset, since view pixels already include the scroll: a press at (50, 60)
    // reaches the document at (100, 120) whatever the scroll position.
    PointD ViewPixelToDocument(PointI v) override { return {v.x * 2.0, v.y * 2.0}; }
    RectD ViewRectToDocument(const RectI& r) override {
        return {r.left * 2.0, r.top * 2.0, r.right * 2.0, r.bottom * 2.0};
    }
    // The right and bottom edges lie outside: the tests expect x = 400 and y = 300 to miss the
    // page.
    RectI DocumentPixelBounds() override { return {0, 0, 400, 300}; }
    PointI ScrollPosition() override { return scroll; }
    // Keeps each position within 0 to 100 and logs what was kept, not what was asked, so a test
    // sees the limits act.
    void SetScrollPositions(PointI p) override {
        scroll = {std::clamp(p.x, 0, 100), std::clamp(p.y, 0, 100)};
        log.push_back("scroll " + Text(scroll));
    }
    // A null rectangle stands for the whole client area, which the log spells "all".
    void InvalidateClient(const RectI* r) override { log.push_back(r ? "invalidate " + Text(*r) : "invalidate all"); }
    void AutoScroll() override { log.push_back("autoscroll"); }
    // Both comparisons are strict, so a zoom set exactly to 40 or 0.05 is already at its end.
    bool CanZoomIn() override { return zoom < 40; }
    bool CanZoomOut() override { return zoom > 0.05; }
    void ZoomInAt(PointI v) override { log.push_back("zoom in at " + Text(v)); }
    void ZoomOut() override { log.push_back("zoom out"); }
    void ZoomToRect(const RectI& r) override { log.push_back("zoom to " + Text(r)); }
    // Logs the press, then gives the scripted answer, which decides how the tool goes on: a miss
    // starts a band, a grab a move, and a toggle neither.
    SelectionPress PressSelection(PointD d, bool extend) override {
        log.push_back(std::string("press ") + Text(d) + (extend ? " extending" : ""));
        return press;
    }
    void SelectInRect(const RectD& r) override {
        log.push_back("select in " + std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + "," +
                      std::to_string(int(r.right)) + "," + std::to_string(int(r.bottom)));
    }
    void DropBaseSelection() override { log.push_back("drop base"); }
    void MoveSelection(PointD offset, bool replace) override {
        log.push_back("move " + Text(offset) + (replace ? " replacing" : ""));
    }
    void EndMoveSelection() override { log.push_back("end move"); }
    void DeferChangeCounts() override { log.push_back("defer"); }
    void ResumeChangeCounts() override { log.push_back("resume"); }

    // Hands over the log and leaves it empty, so the next expectation covers only the calls made
    // since this one.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    // Client position is view position minus this, so view (50, 60) is client (40, 40) at the
    // start. Being unequal in x and y, it also shows up swapped axes.
    PointI scroll{10, 20};
    double zoom = 1;
    SelectionPress press = SelectionPress::kMissed;
    std::vector<std::string> log;
    // Kept apart from the log, so that cursor changes don't disturb the exact comparisons of the
    // other calls.
    std::vector<Cursor> cursors;
};

class RecordingCanvas final : public IToolCanvas {
public:
    void Outline(const RectI& r, std::uint32_t color) override { drawn.push_back("outline " + Text(r) + " " + std::to_string(color)); }
    void TranslucentRect(const RectI& r, std::uint32_t color, double opacity) override {
        drawn.push_back("wash " + Text(r) + " " + std::to_string(color) + " " + std::to_string(int(opacity * 100)));
    }
    std::vector<std::string> drawn;
};

using Log = std::vector<std::string>;

// Follows one band from press to release. Selection and overlay work from the band in view space,
// while invalidation needs client space, so each expected rectangle tells which space was used.
TEST(SelectionTool, APressOnPaperBandsFromTheBaseSelectionAndDrawsTheBand) {
    ScriptedWindow window;
    DVWSelectionTool tool(window);
    tool.MouseDown(0, {50, 60});
    // The deferral must begin before the press, so that whatever the press selects already falls
    // inside it.
    EXPECT_EQ(window.Take(), (Log{"defer", "press 100,120"}));
    EXPECT_TRUE(tool.Banding());
    tool.MouseMove(0, {30, 90});
    EXPECT_EQ(window.Take(), (Log{"invalidate 17,37,43,73", "select in 60,120,100,180"}))
        << "the band (30,60)-(50,90) in client space grown by 3, then the items in it";
    tool.MouseMove(0, {70, 65});
    // The band flips to the other side of its anchor (50, 60). The old area is invalidated first,
    // to erase it, then the new one: (50,60)-(70,65) less the scroll is (40,40)-(60,45), and grown
    // by 3 it is (37,37)-(63,48).
    EXPECT_EQ(window.Take(), (Log{"invalidate 17,37,43,73", "invalidate 37,37,63,48", "select in 100,120,140,130"}));
    RecordingCanvas canvas;
    tool.DrawOverlay({0, 0, 400, 300}, canvas);
    EXPECT_EQ(canvas.drawn, (Log{"wash 50,60,70,65 8421504 15", "outline 50,60,70,65 8421504"}));
    tool.MouseUp(0, {70, 65});
    // The release ends the deferral, lets go of the base selection and erases the last band, in
    // that order.
    EXPECT_EQ(window.Take(), (Log{"resume", "drop base", "invalidate 37,37,63,48"}));
    EXPECT_FALSE(tool.Tracking() || tool.Banding() || tool.BandShown());
    canvas.drawn.clear();
    tool.DrawOverlay({0, 0, 400, 300}, canvas);
    EXPECT_TRUE(canvas.drawn.empty());
}

// Offsets are measured from the press, not from the previous move. The second move is (110 - 100)
// x 2 = 20 and (95 - 100) x 2 = -10, and it replaces the first instead of adding to it, so steps
// can't pile up.
TEST(SelectionTool, APressOnAnItemMovesTheSelectionByTheWholeDragEachTime) {
    ScriptedWindow window;
    window.press = SelectionPress::kGrabbed;
    DVWSelectionTool tool(window);
    tool.MouseDown(0, {100, 100});
    EXPECT_TRUE(tool.Moving());
    // Discards the entries of the press, leaving only the drag to compare.
    window.Take();
    tool.MouseMove(0, {103, 101});
    tool.MouseMove(0, {110, 95});
    tool.MouseUp(0, {110, 95});
    EXPECT_EQ(window.Take(), (Log{"move 6,2", "move 20,-10 replacing", "resume", "end move"}));
    EXPECT_FALSE(tool.Tracking() || tool.Moving());
}

// Either key makes the press an extending one. The deferral still opens and closes around it, but
// the drag in between asks nothing of the window.
TEST(SelectionTool, ShiftOrCtrlOnAnItemTogglesItAndMovesNothing) {
    for (const std::uint64_t keys : {kShiftKey, kControlKey}) {
        ScriptedWindow window;
        window.press = SelectionPress::kToggled;
        DVWSelectionTool tool(window);
        tool.MouseDown(keys, {100, 100});
        tool.MouseMove(keys, {150, 150});
        tool.MouseUp(keys, {150, 150});
        EXPECT_EQ(window.Take(), (Log{"defer", "press 200,200 extending", "resume"})) << keys;
    }
}

// The first two points are the nearest pixels past the right and bottom edges, the third is just
// before the left one. The later move is well inside the page and still starts nothing, because no
// press was taken.
TEST(SelectionTool, APressOutsideThePageChangesNothingNotEvenTheSelection) {
    ScriptedWindow window;
    DVWSelectionTool tool(window);
    for (const PointI outside : {PointI{400, 10}, PointI{10, 300}, PointI{-1, 10}}) {
        tool.MouseDown(0, outside);
        tool.MouseMove(0, {200, 200});
        EXPECT_FALSE(tool.Tracking());
    }
    tool.MouseUp(0, {200, 200});
    EXPECT_EQ(window.Take(), (Log{"resume"})) << "only the harmless end of a deferral never begun";
}

// The inner scopes destroy the tool in mid-gesture. Without a resume from the destructor the
// window would stay deferred, yet a tool that never began a drag must not send one.
TEST(SelectionTool, AToolReplacedDuringADragEndsItsDeferral) {
    ScriptedWindow window;
    {
        DVWSelectionTool tool(window);
        tool.MouseDown(0, {10, 10});
        window.Take();
    }
    EXPECT_EQ(window.Take(), (Log{"resume"}));
    {
        DVWSelectionTool idle(window);
    }
    EXPECT_TRUE(window.Take().empty());
    ScriptedWindow other;
    DVWSelectionTool tool(other);
    // The tick passes straight to the window, even with no drag under way.
    tool.AutoScrollTick();
    EXPECT_EQ(other.Take(), (Log{"autoscroll"}));
}

// Scrolling shifts the view coordinates under a still hand, so the drag has to be measured in
// client space. Each point passed here is the client point plus the scroll position of that
// moment.
TEST(HandTool, TheContentFollowsTheHandAndStopsAtTheScrollLimits) {
    ScriptedWindow window;
    DVWHandTool tool(window);
    tool.SetCursor();
    tool.MouseDown(0, {60, 70});  // client (50, 50); works on the grey area too
    tool.MouseMove(0, {50, 60});  // the hand moved 10 left and up: the content follows
    EXPECT_EQ(window.Take(), (Log{"scroll 20,30", "invalidate all"}));
    // From client (40, 40) to (200, 200) the scroll would go from (20, 30) to (-140, -130), and
    // the window keeps (0, 0).
    tool.MouseMove(0, {20 + 200, 30 + 200});  // client (200, 200): 160 right and down
    EXPECT_EQ(window.Take(), (Log{"scroll 0,0", "invalidate all"})) << "held at the limits";
    // The step counts from the last hand position, not from the press: 200 - 150 = 50 scrolls at
    // once to (50, 50). Measured from the press it would stay at the limit until the hand had come
    // all the way back.
    tool.MouseMove(0, {0 + 150, 0 + 150});  // client (150, 150): 50 back
    EXPECT_EQ(window.Take(), (Log{"scroll 50,50", "invalidate all"}));
    tool.MouseUp(0, {150, 150});
    tool.MouseMove(0, {0, 0});
    EXPECT_TRUE(window.Take().empty());
    EXPECT_EQ(window.cursors, (std::vector<Cursor>{Cursor::kOpenHand, Cursor::kClosedHand, Cursor::kOpenHand}));
}

TEST(ZoomTool, AClickZoomsInAboutItsPointAndAnAltClickOutAboutTheCentre) {
    ScriptedWindow window;
    DVWZoomTool tool(window);
    tool.MouseDown(0, {100, 100});
    tool.MouseUp(0, {100, 100});
    // On the grey area outside the page the click still zooms, about its point.
    tool.MouseDown(0, {500, 500});
    tool.MouseUp(0, {500, 500});
    // Alt is reported while no button is down, so the mode changes at once and holds for both
    // clicks below.
    tool.ModifierChanged(true);
    tool.MouseDown(0, {100, 100});
    tool.MouseMove(0, {200, 200});
    tool.MouseUp(0, {200, 200});
    tool.MouseDown(0, {500, 500});
    tool.MouseUp(0, {500, 500});
    EXPECT_EQ(window.Take(), (Log{"zoom in at 100,100", "zoom in at 500,500", "zoom out", "zoom out"}))
        << "an Alt drag draws no rectangle";
}

// One side of 4 pixels is enough for a rectangle, so 4 x 1 zooms to it while 3 x 3 stays a click
// about the press point. The last case drags up and left, and its corners are put in order.
TEST(ZoomTool, ADragOfFourPixelsEitherWayZoomsToItsRectangleAndThreeByThreeIsAClick) {
    struct Case {
        PointI from, to;
        const char* zoom;
    } cases[] = {
        {{10, 10}, {13, 13}, "zoom in at 10,10"},
        {{10, 10}, {14, 11}, "zoom to 10,10,14,11"},
        {{10, 10}, {11, 14}, "zoom to 10,10,11,14"},
        {{50, 50}, {20, 30}, "zoom to 20,30,50,50"},
    };
    for (const Case& c : cases) {
        ScriptedWindow window;
        DVWZoomTool tool(window);
        tool.MouseDown(0, c.from);
        tool.MouseMove(0, c.to);
        // The rectangle shows even for the 3 x 3 drag; whether it was a click is settled at the
        // release.
        EXPECT_TRUE(tool.RectShown());
        RecordingCanvas canvas;
        tool.DrawOverlay({0, 0, 400, 300}, canvas);
        EXPECT_EQ(canvas.drawn.size(), 1u);
        tool.MouseUp(0, c.to);
        const Log log = window.Take();
        // Taking the last entry of an empty log would be undefined, so the test must stop here.
        ASSERT_FALSE(log.empty());
        // Only the last entry is compared, because the drag may log other calls before the zoom.
        EXPECT_EQ(log.back(), c.zoom) << Text(c.to);
        EXPECT_FALSE(tool.RectShown());
    }
}

TEST(ZoomTool, TheModeFollowsAltWhileIdleAndIsFrozenDuringAGesture) {
    ScriptedWindow window;
    DVWZoomTool tool(window);
    tool.MouseDown(0, {100, 100});
    tool.ModifierChanged(true);  // during the gesture: the mode stays "in"
    EXPECT_FALSE(tool.ZoomingOut());
    tool.MouseMove(0, {150, 150});
    tool.MouseUp(0, {150, 150});
    EXPECT_EQ(window.Take().back(), "zoom to 100,100,150,150");
    EXPECT_TRUE(tool.ZoomingOut()) << "after the release the mode takes Alt's state";
    // The same the other way round: the press begins in the "out" mode, so letting go of Alt
    // before the release still zooms out.
    tool.MouseDown(0, {100, 100});
    tool.ModifierChanged(false);
    tool.MouseUp(0, {100, 100});
    EXPECT_EQ(window.Take().back(), "zoom out");
    EXPECT_FALSE(tool.ZoomingOut());
}

// Walks through both ends of the zoom range. A change of modifier sets the cursor by itself, and
// repeating the same Alt state refreshes it, which is how the last entry turns to the "none"
// cursor at 0.05.
TEST(ZoomTool, TheCursorShowsWhatAClickWouldDo) {
    ScriptedWindow window;
    DVWZoomTool tool(window);
    tool.SetCursor();
    window.zoom = 40;
    tool.SetCursor();
    tool.ModifierChanged(true);
    window.zoom = 0.05;
    tool.ModifierChanged(true);
    EXPECT_EQ(window.cursors, (std::vector<Cursor>{Cursor::kZoomIn, Cursor::kZoomNone, Cursor::kZoomOut, Cursor::kZoomNone}));
}

TEST(Tools, ThePalettesIndicesMakeTheirToolsWithTheirCursors) {
    ScriptedWindow window;
    // An index without a tool of its own, here 7, falls back to the arrow of index 0. Each tool
    // lives only until its statement ends.
    for (int index : {0, 1, 2, 3, 7}) MakeTool(index, window)->SetCursor();
    EXPECT_EQ(window.cursors, (std::vector<Cursor>{Cursor::kArrow, Cursor::kOpenHand, Cursor::kZoomIn, Cursor::kCross,
                                                   Cursor::kArrow}));
    EXPECT_NE(dynamic_cast<DVWMeasureTool*>(MakeTool(kMeasureTool, window).get()), nullptr);
}

}  // namespace
