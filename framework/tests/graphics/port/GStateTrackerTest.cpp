/*
 * Checks the stack of graphics states kept for nested saves and transparency groups. Both kinds of
 * level share one stack above a bottom state, and a level can be closed only by the call that
 * matches its kind. Misuse shows up in two ways: a refused call throws, and its message is read
 * through TextOf, while levels still open at destruction raise assertion boxes, which a
 * BoxRecorder collects. Tests that expect no boxes therefore close their levels before the tracker
 * goes, and the recorder is declared first so that it is still there when the destructor runs.
 */
#include "BoxRecorder.h"
#include "ExceptionText.h"

#include "graphics/port/GStateTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

namespace GStateTrackerTestFile {
namespace {

// ResetState fills a state in place; this wraps it as a value for the tracker's constructor. The
// tests count on its line width 1, font size 10 and Helvetica.
GStateTracker::State Defaults() {
    GStateTracker::State s;
    GStateTracker::ResetState(s);
    return s;
}

// One message serves both kinds of push, since they share one limit.
const char* const kTooDeep = "GStateTracker too many nested save()s or begin_transparency_group()s";

// Assertion boxes are answered "skip"; their first lines are the reports.
std::vector<std::string> Reports(BoxRecorder& boxes) {
    std::vector<std::string> reports;
    // Without a newline find gives npos, and substr then keeps the whole text.
    for (const std::string& text : boxes.Texts()) reports.push_back(text.substr(0, text.find('\n')));
    return reports;
}

TEST(GStateTracker, SixtyFourLevelsNestAndTheNextIsRefusedLeavingTheStackAsItWas) {
    BoxRecorder boxes(platform::kAnswerRetry);
    // The same run is made with saves alone and with groups alone, to show that the limit doesn't
    // depend on the kind.
    for (auto push : {std::function<void(GStateTracker&)>([](GStateTracker& t) { t.save(); }),
                      std::function<void(GStateTracker&)>([](GStateTracker& t) { t.begin_transparency_group(0.5f); })}) {
        GStateTracker tracker(Defaults());
        for (int i = 0; i < 64; ++i) push(tracker);
        // 64 pushed levels plus the bottom state.
        EXPECT_EQ(tracker.Depth(), 65u);
        EXPECT_EQ(TextOf([&] { push(tracker); }), kTooDeep);
        EXPECT_EQ(TextOf([&] { tracker.save(); }), kTooDeep);
        EXPECT_EQ(TextOf([&] { tracker.begin_transparency_group(1); }), kTooDeep);
        EXPECT_EQ(tracker.Depth(), 65u);
        // The kind on top picks the closing call, as the other one would be refused. The loop
        // stops at depth 1 because the bottom state can't be popped. Leaving levels open would
        // raise boxes at the end of the scope and fail the last check.
        while (tracker.Depth() > 1) {
            if (tracker.Current().kind == GStateTracker::kSave) tracker.restore();
            else tracker.end_transparency_group();
        }
    }
    // Saves and groups count together.
    GStateTracker tracker(Defaults());
    // 40 saves and 24 groups make 64, so the next push is refused although neither kind has
    // reached the limit by itself.
    for (int i = 0; i < 40; ++i) tracker.save();
    for (int i = 0; i < 24; ++i) tracker.begin_transparency_group(1);
    EXPECT_EQ(TextOf([&] { tracker.save(); }), kTooDeep);
    // Only groups have an opacity here: 24 entries for 64 levels.
    EXPECT_EQ(tracker.GroupOpacities().size(), 24u);
    // The groups were pushed last, so they have to be closed first.
    for (int i = 0; i < 24; ++i) tracker.end_transparency_group();
    for (int i = 0; i < 40; ++i) tracker.restore();
    EXPECT_EQ(tracker.Depth(), 1u);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(GStateTracker, MismatchedNestingIsRefusedWithItsMessage) {
    BoxRecorder boxes(platform::kAnswerRetry);
    const char* const kRestore = "GStateTracker restore() without matching save()";
    const char* const kEnd = "GStateTracker end_transparency_group() without matching begin_transparency_group()";
    // The first function builds the nesting, the second makes the call that must be refused.
    struct Case { std::function<void(GStateTracker&)> before; std::function<void(GStateTracker&)> refused; const char* text; };
    // Only the top level counts. In the third case a save lies open beneath the group, and restore
    // is refused all the same; in the last, everything is already closed.
    const Case cases[] = {
        {[](GStateTracker&) {}, [](GStateTracker& t) { t.restore(); }, kRestore},
        {[](GStateTracker&) {}, [](GStateTracker& t) { t.end_transparency_group(); }, kEnd},
        {[](GStateTracker& t) { t.save(); t.begin_transparency_group(1); }, [](GStateTracker& t) { t.restore(); }, kRestore},
        {[](GStateTracker& t) { t.save(); }, [](GStateTracker& t) { t.end_transparency_group(); }, kEnd},
        {[](GStateTracker& t) { t.begin_transparency_group(1); t.save(); t.restore(); t.end_transparency_group(); },
         [](GStateTracker& t) { t.end_transparency_group(); }, kEnd},
    };
    for (const Case& c : cases) {
        GStateTracker tracker(Defaults());
        c.before(tracker);
        // Taken before the refused call to show that it changes nothing: the third case stays at
        // depth 3 with one group.
        const std::size_t depth = tracker.Depth();
        const std::size_t groups = tracker.GroupOpacities().size();
        EXPECT_EQ(TextOf([&] { c.refused(tracker); }), c.text);
        EXPECT_EQ(tracker.Depth(), depth);
        EXPECT_EQ(tracker.GroupOpacities().size(), groups);
        while (tracker.Depth() > 1) {
            if (tracker.Current().kind == GStateTracker::kSave) tracker.restore();
            else tracker.end_transparency_group();
        }
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(GStateTracker, RestoreAndGroupEndBringBackEveryAttribute) {
    GStateTracker tracker(Defaults());
    // Values other than the defaults, so that going back to the saved state can be told from a
    // reset to the defaults.
    tracker.set_source_rgba(0.1f, 0.2f, 0.3f, 0.4f);
    tracker.set_dashes({1, 2}, 3);
    // Both rounds use the same tracker, so the second also shows that the first left nothing
    // behind.
    for (int kind = 0; kind < 2; ++kind) {
        if (kind == 0) tracker.save();
        else tracker.begin_transparency_group(0.25f);
        EXPECT_EQ(tracker.Current().kind, kind == 0 ? GStateTracker::kSave : GStateTracker::kGroup);
        tracker.set_source_rgba(1, 1, 1, 1);
        tracker.set_line_width(5);
        tracker.set_font_size(7);
        tracker.set_tracking(2);
        tracker.set_font_face(UTF8String("Times", 9));
        tracker.set_dashes({}, 0);
        tracker.transform(GraphicsMatrix(2, 0, 0, 2, 1, 1));
        if (kind == 0) tracker.restore();
        else tracker.end_transparency_group();
        const GStateTracker::State& s = tracker.Current();
        EXPECT_EQ(s.red, 0.1f);
        EXPECT_EQ(s.alpha, 0.4f);
        EXPECT_EQ(s.lineWidth, 1);
        EXPECT_EQ(s.fontSize, 10);
        EXPECT_EQ(s.tracking, 0);
        EXPECT_EQ(s.fontFace, UTF8String("Helvetica"));
        EXPECT_EQ(s.dashes, (std::vector<float>{1, 2}));
        EXPECT_EQ(s.dashOffset, 3);
        EXPECT_TRUE(s.matrix.IsIdentity());
        // The kind belongs to the level, not to the attributes: back at depth 1 it is the bottom's
        // again.
        EXPECT_EQ(s.kind, GStateTracker::kBottom);
    }
    EXPECT_TRUE(tracker.GroupOpacities().empty());
}

TEST(GStateTracker, UndefinedStateEqualsNothing) {
    GStateTracker::State s;
    GStateTracker::UndefinedState(s);
    // NaN is unequal to everything, itself included, so comparing such a field with any real value
    // reports a difference.
    EXPECT_TRUE(std::isnan(s.red) && std::isnan(s.alpha) && std::isnan(s.lineWidth) && std::isnan(s.fontSize));
    EXPECT_TRUE(std::isnan(s.tracking) && std::isnan(s.dashOffset));
    EXPECT_TRUE(s.fontFace.s.empty());
    // One NaN rather than an empty list, because an empty list is a valid dash setting and would
    // compare equal to it.
    ASSERT_EQ(s.dashes.size(), 1u);
    EXPECT_TRUE(std::isnan(s.dashes[0]));
    EXPECT_TRUE(std::isnan(s.matrix[0].x) && std::isnan(s.matrix[2].y));
}

TEST(GStateTracker, ATransformAppliesBeforeTheMatrixInForce) {
    GStateTracker tracker(Defaults());
    tracker.transform(GraphicsMatrix(1, 0, 0, 1, 10, 0));
    tracker.transform(GraphicsMatrix(0, 1, -1, 0, 0, 0));
    // Points are row vectors, so the newest transform acts first: (1, 0) is turned to (0, 1) and
    // then moved to (10, 1). In the opposite order it would be moved to (11, 0) and end at (0,
    // 11).
    EXPECT_EQ(tracker.Current().matrix, GraphicsMatrix(0, 1, -1, 0, 10, 0));
    const Vector2 p = Vector2(1, 0) * tracker.Current().matrix;
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 1);
}

TEST(GStateTracker, DestructionReportsWhatWasLeftOpen) {
    const std::string kGroups = "Assert: GStateTracker: more begin_transparency_group()s than end_transparency_group()s";
    const std::string kSaves = "Assert: GStateTracker: more save()s than restore()s";
    struct Case { std::function<void(GStateTracker&)> draw; std::vector<std::string> reports; };
    // Open groups are reported before open saves, whichever was begun last, as the last two cases
    // show.
    const Case cases[] = {
        {[](GStateTracker& t) { t.save(); t.restore(); t.begin_transparency_group(1); t.end_transparency_group(); }, {}},
        {[](GStateTracker& t) { t.save(); }, {kSaves}},
        {[](GStateTracker& t) { t.begin_transparency_group(1); }, {kGroups}},
        {[](GStateTracker& t) { t.save(); t.begin_transparency_group(1); }, {kGroups, kSaves}},
        {[](GStateTracker& t) { t.begin_transparency_group(1); t.save(); }, {kGroups, kSaves}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case starts with no texts. The inner block ends the tracker's
        // life while the recorder is still there to be read.
        BoxRecorder boxes(platform::kAnswerRetry);
        {
            GStateTracker tracker(Defaults());
            c.draw(tracker);
        }
        EXPECT_EQ(Reports(boxes), c.reports);
    }
    // While an exception unwinds, nothing is reported.
    BoxRecorder boxes(platform::kAnswerRetry);
    try {
        GStateTracker tracker(Defaults());
        tracker.save();
        tracker.begin_transparency_group(1);
        // The save and group are still open when the throw destroys the tracker. The same calls
        // gave two reports above, where the scope ended normally.
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace

}  // namespace GStateTrackerTestFile
