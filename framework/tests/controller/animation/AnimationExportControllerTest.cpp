// The export controller's state machine under ticks driven by the test, with a frame factory that
// places a plain rectangle per frame (its size and alignment point depend on the frame number)
// and a clock the test sets, so that durations and progress texts are exact.

#include "AnimationTestSupport.h"

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/undo/ModelTransactionManager.h"

#include "runtime/formatting/Formatting.h"

#include <fstream>

namespace {

using namespace AnimationTest;

// Frame N: an opaque rectangle of (72 + 4N) x (80 + 2N) points; alignment point (10 + N, 20).
class RectangleFactory final : public IAnimationFrameFactory {
public:
    explicit RectangleFactory(std::uint32_t count) : fCount(count) {}
    std::uint32_t FrameCount() const override { return fCount; }
    bool MakeFrame(AnimationDocumentController& controller, std::uint32_t frame, Vector2& alignment) override {
        // Recorded before the hook runs, so a frame whose hook throws still counts as made; the
        // failure tests rely on this when they look at the last entry.
        made.push_back(frame);
        if (before) before(frame);
        const auto model = controller.LockModel();
        // With side at 0, frame 1 is 76 x 82 and frame 3 is 84 x 86; a nonzero side replaces both
        // dimensions for every frame.
        const double w = side ? side : 72 + 4.0 * frame, h = side ? side : 80 + 2.0 * frame;
        {
            // The inner block commits the rectangle and closes its transaction before the page is
            // fitted to the content below.
            ModelTransaction transaction(model);
            const auto poly = ModelObjectFactory::Construct<ColoredPoly>(model, ColoredPoly::kTypeName);
            poly->SetColor(0x0000FF);
            for (const Vector2 p : {Vector2(30, 30), Vector2(30 + w, 30), Vector2(30 + w, 30 + h), Vector2(30, 30 + h)})
                poly->AddPoint(p);
            poly->SetOwner(LumDocumentUtils::GetTopGroup(model), 0);
            transaction.Commit();
        }
        // Fits the page to the rectangle, so the offset of 30 points used for the corners does not
        // show in the frame's size: frame 1 becomes a file of 76 x 82 pixels.
        controller.SizeDocumentToContent(0);
        // The alignment point moves right by one point per frame while its height stays at 20, so
        // finalized frames are shifted against each other only horizontally.
        alignment = Vector2(10.0 + frame, 20);
        return true;
    }

    std::vector<std::uint32_t> made;
    std::function<void(std::uint32_t)> before;  // runs first; may throw
    double side = 0;                            // nonzero: every rectangle side x side

private:
    std::uint32_t fCount;
};

// Gives each test a controller that writes to the fixture's output and reads the time from `now`.
// Time stands still until a test assigns `now`, so durations depend on the test and not on how
// long the rendering really takes.
class ExportController : public FramesFixture {
protected:
    std::unique_ptr<AnimationExportController> Make(RectangleFactory& factory) {
        // The controller keeps a pointer to the factory and a clock that reads this fixture, so a
        // test declares its factory before its controller and both outlive it.
        return std::make_unique<AnimationExportController>(&factory, output, [this] { return now; });
    }
    // Counts what lies in the top group of the controller's own document; 0 means the document has
    // been emptied.
    std::uint32_t TopMembers(AnimationExportController& controller) {
        return LumDocumentUtils::GetTopGroup(controller.GetDocument())->ChildCount();
    }
    double now = 0;
};

TEST_F(ExportController, ThreeFramesAreDrawnThenFinalizedAlignedOnOnePixel) {
    RectangleFactory factory(3);
    const auto controller = Make(factory);
    EXPECT_EQ(controller->GetState(), AnimationExportController::kNotStarted);
    // Texts joins four fields with " | ": the progress, the recovered frames, the elapsed draw
    // time and the remaining draw time. All are empty before the first tick.
    EXPECT_EQ(Texts(*controller), " |  |  | ");
    std::vector<std::string> seen;
    std::vector<std::int32_t> states;
    bool more = true;
    // Real time bounds the loop so that a stuck export fails instead of hanging. The controller's
    // clock stays at 0 meanwhile, which is why the time fields stay empty in the expected texts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (more && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        BetweenTicks();
        more = controller->TimerCallback();
        // Reading the texts resets the changed flag, so each distinct progress text is collected
        // once, however many ticks pass while a frame is being rendered.
        if (controller->ProgressChanged()) seen.push_back(Texts(*controller));
        EXPECT_FALSE(controller->ProgressChanged()) << "reading the texts clears the flag";
        // Keeps only the changes of state: 1 while drawing, 2 while finalizing, 3 when complete.
        if (states.empty() || states.back() != controller->GetState()) states.push_back(controller->GetState());
    }
    ASSERT_FALSE(controller->Failed()) << controller->GetErrorMessage().s;
    EXPECT_EQ(states, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(seen, (std::vector<std::string>{"Drawing frame 1 of 3 |  |  | ", "Drawing frame 2 of 3 |  |  | ",
                                              "Drawing frame 3 of 3 |  |  | ", "Finalizing frame 1 of 3 |  |  | ",
                                              "Finalizing frame 2 of 3 |  |  | ", "Finalizing frame 3 of 3 |  |  | ",
                                              "Animation export complete |  |  | "}));
    EXPECT_FALSE(controller->TimerCallback()) << "a complete export stays complete";
    EXPECT_EQ(factory.made, (std::vector<std::uint32_t>{1, 2, 3}));

    // Frame N is (72 + 4N) x (80 + 2N) pixels with its alignment pixel at (10 + N, 20): the final
    // frames reach 13 pixels left of it (frame 3), 70 right (frame 3), 20 up and 65 down. The
    // completed export leaves only them, its temporary frames removed.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"Animation-frame-00001.tif", "Animation-frame-00002.tif",
                                                       "Animation-frame-00003.tif"}));
    const auto final = controller->FinalFrame();
    // The width counts the alignment pixel itself: 13 to its left, 1, and 70 to its right make 84.
    // In the same way 20 + 1 + 65 make a height of 86.
    EXPECT_EQ((std::array<std::int32_t, 4>{final.width, final.height, final.x, final.y}),
              (std::array<std::int32_t, 4>{84, 86, 13, 20}));
    for (std::uint32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const Pixels frame = ReadTiff(Path(Formatting::Printf("Animation-frame-%05u.tif", n).s));
        ASSERT_EQ(frame.width, 84u);
        ASSERT_EQ(frame.height, 86u);
        // The final alignment pixel is at x = 13 and frame n has its own at 10 + n, so the frame
        // is moved right by 3 - n. Frame 1 thus covers columns 2 to 77 and rows 0 to 81; no
        // vertical shift is needed, as every alignment y is 20.
        const std::uint32_t dx = 3 - n, w = 72 + 4 * n, h = 80 + 2 * n;
        EXPECT_EQ(frame.At(dx, 0)[3], 255);
        EXPECT_EQ(frame.At(dx + w - 1, h - 1)[3], 255);
        EXPECT_EQ(frame.At(dx, 0)[2], 255) << "blue";
        // The three guards keep the probes for transparent surroundings inside the image. Frame 3
        // fills all 84 x 86 pixels, so for it none of them applies.
        if (dx > 0) {
            EXPECT_EQ(frame.At(dx - 1, 0)[3], 0);
        }
        if (dx + w < 84) {
            EXPECT_EQ(frame.At(dx + w, 0)[3], 0);
        }
        if (h < 86) {
            EXPECT_EQ(frame.At(dx, h)[3], 0);
        }
    }
}

// The workers need not wait for the UI thread: frame N + 1 is made while frame N is still being
// drawn, and N + 2 once frame N's document has no drawing left (these rectangles have none, so at
// once), each in a document of its own, so that every file still shows its own frame.
TEST_F(ExportController, TheNextFramesAreMadeWhileTheCurrentOneIsDrawn) {
    RectangleFactory factory(6);
    const auto controller = Make(factory);
    std::vector<std::uint32_t> currentWhenMade;
    // Notes which frame the controller was on at each call of the factory; entry n - 1 belongs to
    // frame n.
    factory.before = [&](std::uint32_t) { currentWhenMade.push_back(controller->CurrentFrame()); };
    // Every file shows its own frame: looked at once all are drawn (the completed export removes them).
    ASSERT_TRUE(TickUntil(*controller, [&] { return controller->GetState() == AnimationExportController::kFinalizing; }));
    const auto names = Names(folder);
    for (std::uint32_t n = 1; n <= 6; ++n)
        EXPECT_EQ(std::count(names.begin(), names.end(), TempName(n, 72 + 4 * n, 80 + 2 * n, 10 + n, 20)), 1) << n;
    TickToEnd(*controller);
    ASSERT_FALSE(controller->Failed()) << controller->GetErrorMessage().s;
    EXPECT_EQ(factory.made, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(currentWhenMade.size(), 6u);
    EXPECT_EQ(currentWhenMade[0], 1u);
    EXPECT_EQ(currentWhenMade[1], 1u) << "the tick after frame 1 began";
    // Whether frame N + 2 is made before frame N's file is written depends on the render thread.
    for (std::uint32_t n = 3; n <= 6; ++n) {
        // The factory is at most two frames ahead: frame 3 may be made while frame 1 or frame 2 is
        // current, but not later.
        EXPECT_GE(currentWhenMade[n - 1], n - 2) << n;
        EXPECT_LE(currentWhenMade[n - 1], n - 1) << n;
    }
}

TEST_F(ExportController, TheRemainingTimeAveragesTheMostRecentFramesAsManyAsRemain) {
    RectangleFactory factory(10);
    const auto controller = Make(factory);
    // Builds a condition for TickUntil: the controller is drawing (state 1) and frame n is
    // current. The number is captured by value because the returned condition outlives this call.
    const auto drawing = [&](std::uint32_t n) {
        return [&, n] { return controller->GetState() == 1 && controller->CurrentFrame() == n; };
    };
    // Frames 1, 2 and 3 take 10, 12 and 14 s.
    ASSERT_TRUE(TickUntil(*controller, drawing(1)));
    EXPECT_EQ(Texts(*controller), "Drawing frame 1 of 10 |  |  | ");
    for (const auto& [frame, at] : {std::pair<std::uint32_t, double>{2, 10}, {3, 22}, {4, 36}}) {
        // The clock is moved before the ticks that finish the previous frame, so that frame ends
        // at exactly this time: frame 1 runs from 0 to 10, frame 2 from 10 to 22 and frame 3 from
        // 22 to 36.
        now = at;
        ASSERT_TRUE(TickUntil(*controller, drawing(frame)));
    }
    // Drawing frame 4: 6 frames remain, averaged over the 3 durations: 72 s.
    EXPECT_EQ(Texts(*controller), "Drawing frame 4 of 10 |  | 00:36 Elapsed draw time | 01:12 Remaining draw time");
    // Frames 4 to 7 take 20, 20, 30 and 50 s; drawing frame 8, 2 remain: only the last 2 count.
    for (const auto& [frame, at] : {std::pair<std::uint32_t, double>{5, 56}, {6, 76}, {7, 106}, {8, 156}}) {
        now = at;
        ASSERT_TRUE(TickUntil(*controller, drawing(frame)));
    }
    // The last two durations, 30 and 50 s, average 40 s, which for the two frames after this one
    // gives 80 s, shown as 01:20. The 156 s on the clock are shown as 02:36.
    EXPECT_EQ(Texts(*controller), "Drawing frame 8 of 10 |  | 02:36 Elapsed draw time | 01:20 Remaining draw time");
    EXPECT_EQ(controller->FrameDurations(), (std::vector<double>{10, 12, 14, 20, 20, 30, 50}));
    // Between frames the texts do not change.
    for (int i = 0; i < 3; ++i) {
        BetweenTicks();
        controller->TimerCallback();
        // The render thread may finish frame 8 during these ticks, and moving on to frame 9
        // rightly changes the texts, so the flag is checked only while frame 8 is still current.
        if (controller->CurrentFrame() == 8) {
            EXPECT_FALSE(controller->ProgressChanged());
        }
    }
    controller->Cancel();
}

TEST_F(ExportController, TheElapsedLineWaitsForAWholeSecondAndRecoveredFramesAreNotTimed) {
    RectangleFactory factory(10);
    const auto controller = Make(factory);
    // Plants a temporary frame 1 under the name the controller itself would give it, so the export
    // counts it as recovered and starts with frame 2.
    WriteTiff(Path(TempName(1, 76, 82, 11, 20)), 76, 82, true, [](auto, auto) { return std::array<std::uint8_t, 4>{}; });
    const auto drawing = [&](std::uint32_t n) {
        return [&, n] { return controller->GetState() == 1 && controller->CurrentFrame() == n; };
    };
    ASSERT_TRUE(TickUntil(*controller, drawing(2)));
    EXPECT_EQ(Texts(*controller), "Drawing frame 2 of 10 | Recovered 1 drawn frames |  | ");
    now = 0.6;
    ASSERT_TRUE(TickUntil(*controller, drawing(3)));
    // Frame 2 took 0.6 s and seven frames remain after frame 3: 4.2 s, shown as 00:04. Had the
    // recovered frame counted as taking no time, the average would be halved and the text would
    // say 00:02. The elapsed time is still below one second, so its field is empty.
    EXPECT_EQ(Texts(*controller), "Drawing frame 3 of 10 | Recovered 1 drawn frames |  | 00:04 Remaining draw time");
    now = 1.1;
    ASSERT_TRUE(TickUntil(*controller, drawing(4)));
    // The durations are now 0.6 and 0.5 s, averaging 0.55 s; six remaining frames need 3.3 s,
    // shown as 00:03, and the elapsed 1.1 s are shown as 00:01.
    EXPECT_EQ(Texts(*controller),
              "Drawing frame 4 of 10 | Recovered 1 drawn frames | 00:01 Elapsed draw time | 00:03 Remaining draw time");
    // Frame 5 may already have been made ahead of frame 4.
    ASSERT_GE(factory.made.size(), 3u);
    EXPECT_LE(factory.made.size(), 4u);
    EXPECT_EQ(std::vector<std::uint32_t>(factory.made.begin(), factory.made.begin() + 3), (std::vector<std::uint32_t>{2, 3, 4}));
    controller->Cancel();
}

// A first export cancelled while it finalized its third frame leaves every temporary frame and
// the first two final frames.
TEST_F(ExportController, AFolderHoldingEveryTemporaryFrameIsOnlyFinalizedAgain) {
    {
        RectangleFactory first(3);
        const auto controller = Make(first);
        ASSERT_TRUE(TickUntil(*controller, [&] {
            return controller->GetState() == AnimationExportController::kFinalizing && controller->CurrentFrame() == 3;
        }));
        controller->Cancel();
        ASSERT_FALSE(controller->Failed()) << controller->GetErrorMessage().s;
    }
    for (std::uint32_t n = 1; n <= 3; ++n) ASSERT_TRUE(AnimationFrames::TempFrameExists(output, n)) << n;
    const std::string before = ReadWholeBytes(Path("Animation-frame-00002.tif"));
    ASSERT_FALSE(before.empty());
    // With the first run's final frames deleted, the files checked below can only come from the
    // second run.
    for (std::uint32_t n = 1; n <= 3; ++n) std::filesystem::remove(Path(Formatting::Printf("Animation-frame-%05u.tif", n).s));
    RectangleFactory second(3);
    const auto controller = Make(second);
    TickToEnd(*controller);
    ASSERT_FALSE(controller->Failed()) << controller->GetErrorMessage().s;
    EXPECT_TRUE(second.made.empty()) << "no frame is drawn again";
    EXPECT_EQ(controller->RecoveredCount(), 3u);
    // Both time fields stay empty because no frame was drawn in this run, only recovered.
    EXPECT_EQ(Texts(*controller), "Animation export complete | Recovered 3 drawn frames |  | ");
    // Finalizing from the same temporary frames gives the same bytes, so a resumed export does not
    // differ from an uninterrupted one.
    EXPECT_EQ(ReadWholeBytes(Path("Animation-frame-00002.tif")), before);
    EXPECT_EQ(Names(folder).size(), 3u) << "only the final frames stay";
}

// An export interrupted while it drew frame 4: three temporary frames and the provisional file of
// the fourth (the render that was killed) are in the folder. Running the export again draws frames
// 4 and 5 only and finalizes all five.
TEST_F(ExportController, AnInterruptedExportResumesWithTheFramesNotYetDrawn) {
    {
        RectangleFactory first(5);
        const auto controller = Make(first);
        // Once frame 4 is current, the files of frames 1 to 3 are written and can be recovered.
        ASSERT_TRUE(TickUntil(*controller, [&] { return controller->CurrentFrame() == 4; }));
        controller->Cancel();
        EXPECT_EQ(TopMembers(*controller), 0u) << "cancel empties the animation document";
    }
    // All-zero geometry in the name marks a provisional file. It is planted after the cancel, so
    // that it stays in the folder for the second run to find.
    std::ofstream(Path(TempName(4, 0, 0, 0, 0)), std::ios::binary) << "II*";
    RectangleFactory second(5);
    const auto controller = Make(second);
    TickToEnd(*controller);
    ASSERT_FALSE(controller->Failed()) << controller->GetErrorMessage().s;
    EXPECT_EQ(second.made, (std::vector<std::uint32_t>{4, 5}));
    EXPECT_EQ(controller->RecoveredCount(), 3u);
    const auto names = Names(folder);
    EXPECT_EQ(names.size(), 5u) << "only the final frames stay";
    EXPECT_EQ(std::count(names.begin(), names.end(), TempName(4, 0, 0, 0, 0)), 0) << "the provisional file was replaced";
    // Frame 5 is the widest at 72 + 20 = 92 pixels, with 15 to the left of its alignment pixel and
    // 76 to the right. No other frame reaches further either way, so every final frame is 92 wide,
    // including those made from recovered frames.
    for (std::uint32_t n = 1; n <= 5; ++n) EXPECT_EQ(ReadTiff(Path(Formatting::Printf("Animation-frame-%05u.tif", n).s)).width, 84u + 8u);
}

TEST_F(ExportController, ATemporaryFrameLostBetweenThePassesFailsAsFrameCountPlusOne) {
    RectangleFactory factory(10);
    const auto controller = Make(factory);
    ASSERT_TRUE(TickUntil(*controller, [&] { return controller->CurrentFrame() == 10; }));
    // Frame 4 is 72 + 16 = 88 by 80 + 8 = 88 with its alignment at (14, 20). It is removed while
    // frame 10 is drawn, so its loss shows only when the drawing is over.
    std::filesystem::remove(Path(TempName(4, 88, 88, 14, 20)));
    TickToEnd(*controller);
    ASSERT_TRUE(controller->Failed());
    // The frame counter has already passed the last frame when the missing file is noticed, hence
    // 11 for an export of 10 frames, and the state is still that of drawing.
    EXPECT_EQ(controller->GetErrorMessage().s, "Error while rendering frame 11: Could not find animation temp frame 4 to finalize");
    EXPECT_EQ(controller->GetState(), AnimationExportController::kDrawing);
    EXPECT_FALSE(controller->TimerCallback());
}

TEST_F(ExportController, AFailureWhileMakingAFrameEndsTheExportNamingThatFrame) {
    // One way for the factory to fail: how to arrange it on a fresh factory, and how the
    // controller's error text must begin.
    struct Row {
        const char* what;
        std::function<void(RectangleFactory&)> arrange;
        std::string message;
    };
    const Row rows[] = {
        {"the factory throws",
         [](RectangleFactory& f) {
             f.before = [](std::uint32_t n) {
                 if (n == 3) throw Formatting::Exception(UTF8String("Failed to map alignment point for frame ^1"), Formatting::Unsigned(n));
             };
         },
         "Error while rendering frame 3: Failed to map alignment point for frame 3"},
        {"something that is no std::exception",
         [](RectangleFactory& f) {
             f.before = [](std::uint32_t n) {
                 // An int carries no text of its own, so the controller has to supply a fixed one.
                 if (n == 3) throw 42;
             };
         },
         "Error while rendering frame 3: Unknown exception (not a std::exception)"},
        {"a document command refuses (the page would be too small)",
         [](RectangleFactory& f) { f.side = 20; },
         "Error while rendering frame 1: The resulting document width or height would not meet the required minimum of "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RectangleFactory factory(5);
        row.arrange(factory);
        const auto controller = Make(factory);
        TickToEnd(*controller);
        ASSERT_TRUE(controller->Failed());
        // Only the beginning is compared, since the third row leaves out the minimum size that
        // ends its message.
        EXPECT_EQ(controller->GetErrorMessage().s.substr(0, row.message.size()), row.message);
        EXPECT_FALSE(controller->TimerCallback());
        // Frames are made ahead of the current one, so this also shows that no later frame was
        // requested after the one that failed.
        EXPECT_EQ(factory.made.back(), factory.side ? 1u : 3u) << "nothing is made after the failure";
        controller->Cancel();
        // The rows share one folder. Frames 1 and 2 left by one row would be recovered by the
        // next, which would then not start at frame 1.
        for (const auto& name : Names(folder)) std::filesystem::remove(Path(name));
    }
}

TEST_F(ExportController, AFailureWhileFinalizingNamesTheFinalizedFrame) {
    RectangleFactory factory(3);
    const auto controller = Make(factory);
    ASSERT_TRUE(TickUntil(*controller, [&] { return controller->GetState() == AnimationExportController::kFinalizing; }));
    // Spoils the content but keeps the name. The final size is worked out before any image is
    // read, so frame 1 is still finalized and the error appears only when frame 2 is opened.
    std::ofstream(Path(TempName(2, 80, 84, 12, 20)), std::ios::binary | std::ios::trunc) << "garbage";
    TickToEnd(*controller);
    ASSERT_TRUE(controller->Failed());
    EXPECT_EQ(controller->GetErrorMessage().s, "Error while finalizing frame 2: Animation temp frame does not appear to be a TIFF");
    EXPECT_EQ(controller->GetState(), AnimationExportController::kFinalizing);
    // A failed export keeps its temporary frames for the next run to resume from.
    for (std::uint32_t n = 1; n <= 3; ++n) EXPECT_TRUE(AnimationFrames::TempFrameExists(output, n)) << n;
}

TEST_F(ExportController, AStateWithoutHandlerAssertsAndStops) {
    RectangleFactory factory(2);
    const auto controller = Make(factory);
    // No handler exists for state 7. The tick then reports an assertion on stderr and returns
    // false, so the caller stops ticking, but the export is not marked as failed.
    controller->ForceStateForTest(7);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(controller->TimerCallback());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Missing state handler in AnimationExportController::TimerCallback"), std::string::npos) << said;
    EXPECT_FALSE(controller->Failed());
}

TEST_F(ExportController, TheHeadlessDialogRunsTheExportAndQueuesItsFailure) {
    RectangleFactory factory(2);
    {
        // Built without the test's clock, so the controller uses its default one; this test
        // therefore checks no times.
        AnimationExportController controller(&factory, output);
        AnimationExport::HeadlessProgressDialog(0).Run(controller);
        EXPECT_EQ(controller.GetState(), AnimationExportController::kComplete);
    }
    EXPECT_EQ(Names(folder).size(), 2u) << "the two final frames";
    UTF8String text;
    // Nothing may be queued after a successful run, which also ensures that the text popped below
    // comes from the failing export.
    EXPECT_FALSE(ErrorMessages::Pop(text));
    RectangleFactory failing(2);
    failing.side = 20;
    // The failing export gets a folder of its own, away from the first export's files.
    output.folder = UTF8String(folder + "/other");
    std::filesystem::create_directories(folder + "/other");
    {
        AnimationExportController controller(&failing, output);
        AnimationExport::HeadlessProgressDialog(0).Run(controller);
    }
    ASSERT_TRUE(ErrorMessages::Pop(text));
    // Searching backwards from position 0 finds the text only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(text.s.rfind("Error while rendering frame 1: ", 0), 0u) << text.s;
}

}  // namespace
