// The animation progress dialog's run without its window: the preview's fit of the page, the
// ticks up to the export's end (a failure shown once, captioned "Animation Export Error"), Cancel,
// the preview following the document the current frame is composed in; and the Export Animation
// Frames command through its dialog and a real export on real maps, cancelled half way (only
// finished frames left on disk) and run to its end.

#include "win/portable/AnimationProgressRun.h"

#include "win/portable/ShellViewUI.h"
#include "win/portable/dialogs/ExportAnimationFramesDlgManager.h"
#include "win/portable/dialogs/FormDialogs.h"

#include "controller/animation/AnimationExport.h"
#include "controller/documents/DocumentController.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/Model.h"
#include "runtime/persist/PreferenceStore.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/coreui/Headless.h"
#include "views/document/LumDocumentView.h"

#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

namespace {

namespace fs = std::filesystem;
using WinAnimation::AnimationProgressRun;
using WinAnimation::LayOutPreview;

// The side that limits the page loses 8 pixels, the other follows from the page's shape, and the
// offsets are half of what is left, rounded down. In the first case 416 - 8 = 408 across and 408 *
// 100 / 1000 = 40.8 down, so the top is (416 - 40.8) / 2 = 187.6, cut to 187. In the third case
// both shapes are 2 to 1, and the width decides: the height rule would have given 584 by 292
// instead of 592 by 296.
TEST(AnimationPreviewLayout, FitsThePageWithAFourPixelMarginKeepingItsShape) {
    struct Case {
        int w, h;
        double pageW, pageH;
        double drawnW, drawnH;
        int left, top;
    } cases[] = {
        // A very wide page in a square area: 8 pixels narrower, centred down.
        {416, 416, 1000, 100, 408, 40.8, 4, 187},
        // A tall one: 8 pixels shorter, centred across.
        {416, 416, 100, 1000, 40.8, 408, 187, 4},
        // As wide as the area, relatively: the first rule.
        {600, 300, 200, 100, 592, 296, 4, 2},
        {417, 300, 842, 595, 409, 409 * 595.0 / 842, 4, 5},
        {300, 417, 595, 842, 409 * 595.0 / 842, 409, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " page " << c.pageW << "x" << c.pageH);
        const WinAnimation::PreviewLayout layout = LayOutPreview(c.w, c.h, c.pageW, c.pageH);
        // The offset is expressed as a scroll position, so a page drawn 4 pixels in from the left
        // has a scroll of -4.
        EXPECT_EQ(layout.scroll, (WinViews::PointI{-c.left, -c.top}));
        const WinViews::PointD corner = WinViews::Transform({c.pageW, c.pageH}, layout.documentToView);
        EXPECT_NEAR(corner.x, c.drawnW, 1e-9);
        EXPECT_NEAR(corner.y, c.drawnH, 1e-9);
        EXPECT_EQ(WinViews::Transform({0, 0}, layout.documentToView), (WinViews::PointD{0, 0}));
        // Bounds are cut to whole pixels, 40.8 becoming 40, while the matrix checked above keeps
        // the exact scale.
        EXPECT_EQ(layout.pixelBounds, (WinViews::RectI{0, 0, int(c.drawnW), int(c.drawnH)}));
        EXPECT_EQ(layout.viewSpace, (WinViews::RectD{0, 0, double(int(c.drawnW)), double(int(c.drawnH))}));
    }
    // An area without width, a page without width and a page of negative height must each give
    // empty bounds and a zero scale, rather than a division by zero or a mirrored page.
    for (const auto& [w, h, pw, ph] : {std::tuple{0, 100, 10.0, 10.0}, {100, 100, 0.0, 10.0}, {100, 100, 10.0, -1.0}}) {
        const WinAnimation::PreviewLayout layout = LayOutPreview(w, h, pw, ph);
        EXPECT_EQ(layout.pixelBounds, (WinViews::RectI{0, 0, 0, 0}));
        EXPECT_EQ(layout.documentToView.a, 0.0);
    }
}

// An export that ends after a number of steps, completing or failing.
class ScriptedExport final : public IAnimationProgress {
public:
    std::shared_ptr<Model> GetDocument() override { return document; }
    // With steps at 3 the first two calls return true and the third returns false, setting the
    // final status and, if asked to, the failure. Later calls change nothing except the call
    // count, which is how a test notices a tick too many.
    bool TimerCallback() override {
        ++calls;
        if (steps == 0) return false;
        if (--steps == 0) {
            failed = fail;
            status = fail ? "Drawing frame 2 of 3" : "Animation export complete";
            changed = true;
            return false;
        }
        changed = true;
        return true;
    }
    // Only counts the request. The script itself would go on stepping, so a run that stops after
    // Cancel does so by its own doing.
    void Cancel() override { ++cancels; }
    bool Failed() const override { return failed; }
    UTF8String GetErrorMessage() const override { return UTF8String(failed ? "Error while rendering frame 2: no disk" : ""); }
    bool ProgressChanged() const override { return changed; }
    void GetProgressTexts(UTF8String& s, UTF8String& r, UTF8String& e, UTF8String& m) override {
        s = UTF8String(status);
        r = UTF8String("Recovered 1 drawn frames");
        e = UTF8String("0:01 Elapsed draw time");
        m = UTF8String("");
        // Reading the texts clears the flag that ProgressChanged reports, and the next effective
        // step sets it again. It starts out true, so there are lines to read before the first
        // tick.
        changed = false;
    }

    std::shared_ptr<Model> document;
    int steps = 3;
    bool fail = false;
    int calls = 0, cancels = 0;
    bool failed = false, changed = true;
    std::string status = "Drawing frame 1 of 3";
};

class AnimationRun : public testing::Test {
protected:
    // The message boxes are shared by the whole process, so the previous ones are kept and put
    // back in TearDown. GoogleTest builds a new fixture object for each test, which gives each its
    // own empty fBoxes.
    void SetUp() override { fPrevious = CoreUI::SetMessageBoxes(fBoxes); }
    void TearDown() override { CoreUI::SetMessageBoxes(fPrevious); }
    std::shared_ptr<CoreUI::ScriptedMessageBoxes> fBoxes = std::make_shared<CoreUI::ScriptedMessageBoxes>();

private:
    std::shared_ptr<CoreUI::IMessageBoxes> fPrevious;
};

TEST_F(AnimationRun, TicksUntilTheExportEndsThenShowsItsFailureOnce) {
    // Both passes share fBoxes, so the completing one has to go first, while there is no error box
    // for it to find.
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing" : "completing");
        ScriptedExport progress;
        progress.fail = fail;
        AnimationProgressRun run(progress);
        EXPECT_TRUE(run.StatusChanged());
        EXPECT_EQ(run.TakeStatusLines(),
                  (WinAnimation::StatusLines{"Drawing frame 1 of 3", "Recovered 1 drawn frames", "0:01 Elapsed draw time", ""}));
        EXPECT_FALSE(run.StatusChanged()) << "taking the lines clears the flag";
        EXPECT_TRUE(run.Tick());
        EXPECT_TRUE(run.Tick());
        EXPECT_FALSE(run.Tick());
        EXPECT_FALSE(run.Tick()) << "an ended export is not stepped again";
        // Four ticks but three calls: the run remembers the end and does not pass the fourth on.
        EXPECT_EQ(progress.calls, 3);
        EXPECT_TRUE(run.StatusChanged());
        EXPECT_EQ(run.TakeStatusLines()[0], fail ? "Drawing frame 2 of 3" : "Animation export complete");
        EXPECT_EQ(run.Finish(), !fail);
        // Asking again must give the same answer, and the check below shows that it adds no second
        // box.
        EXPECT_EQ(run.Finish(), !fail);
        const auto shown = fBoxes->Shown();
        if (fail) {
            ASSERT_EQ(shown.size(), 1u) << "one error box, however often the dialog asks";
            EXPECT_EQ(shown[0].caption.s, "Animation Export Error");
            EXPECT_EQ(shown[0].text.s, "Error while rendering frame 2: no disk");
            EXPECT_EQ(shown[0].icon, CoreUI::BoxIcon::kError);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(progress.cancels, 0);
    }
}

TEST_F(AnimationRun, CancelStopsTheExportAndTheTicks) {
    ScriptedExport progress;
    // Far more steps than the test uses, so the false from the tick after Cancel cannot come from
    // the export reaching its end.
    progress.steps = 100;
    AnimationProgressRun run(progress);
    EXPECT_TRUE(run.Tick());
    run.Cancel();
    EXPECT_EQ(progress.cancels, 1);
    EXPECT_FALSE(run.Tick());
    EXPECT_EQ(progress.calls, 1);
    EXPECT_FALSE(run.Finish()) << "a cancelled export did not complete";
    EXPECT_TRUE(fBoxes->Shown().empty());
}

// ---- the command and a real export ------------------------------------------------------------

// The files an export left in its folder, by name, sorted.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no particular order, and one test compares the whole
    // list with expected names.
    std::sort(names.begin(), names.end());
    return names;
}

class AnimationCommand : public AnimationRun {
protected:
    void SetUp() override {
        AnimationRun::SetUp();
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        // The runner captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed.
        fPreviousRunner = WinForms::InstallRunner([this](WinForms::IForm& form) { return fForms.Run(form); });
        fModel = LumDocumentUtils::NewDocument(Vector2(2000, 1500));
        fController = std::make_shared<DocumentController>(fModel);
        // The selection below takes children 0 and 1, so both maps must exist. A failed ASSERT in
        // SetUp skips the test body, but TearDown still runs.
        for (const char* projection : {"sinusoidal", "Mollweide"}) ASSERT_TRUE(fController->AddMap(1, UTF8String(projection), 0, 2.0));
        fView = std::make_unique<LumDocumentView>(fModel, nullptr, fController, std::make_shared<ShellViewUI>());
        const auto group = fModel->GetRoot()->GetChild(0);
        fView->SelectList({group->GetChild(0), group->GetChild(1)});
        // The process id keeps test processes running side by side out of each other's folder.
        // Removing it first clears what an interrupted run with the same id may have left; a
        // missing folder is no error.
        fFolder = fs::temp_directory_path() / ("lumora-animation-run-" + std::to_string(::getpid()));
        fs::remove_all(fFolder);
        fs::create_directories(fFolder);
    }
    void TearDown() override {
        WinAnimation::InstallDialog(nullptr);
        // The view goes first, then the objects rendered for the model are released while fModel
        // still holds it.
        fView.reset();
        LumDocumentUtils::ReleaseThreadRenderedObjects(fModel);
        WinForms::InstallRunner(fPreviousRunner);
        fs::remove_all(fFolder);
        AnimationRun::TearDown();
    }
    // The command with its dialog filled in for `frames` frames at a small resolution.
    void RunCommand(int frames) {
        // The script must be queued before DoCommand, because the command runs the settings dialog
        // through the installed runner and comes back only when it is over.
        fForms.Queue([this, frames](WinForms::IForm& form, WinForms::HeadlessControls& c) {
            using Dlg = WinForms::ExportAnimationFramesDlgManager;
            c.Type(form, Dlg::kFrameCount, std::to_string(frames));
            c.Choose(form, Dlg::kResolutionUnit, 3);
            c.Type(form, Dlg::kResolution, "0.25");
            c.SetText(Dlg::kOutputFolder, fFolder.string());
            c.Click(form, WinForms::kOK);
        });
        EXPECT_TRUE(fView->DoCommand(40231));
        // No step left over proves that the dialog really opened and used the script.
        EXPECT_EQ(fForms.PendingSteps(), 0u);
    }

    WinForms::ScriptedForms fForms;
    std::shared_ptr<Model> fModel;
    std::shared_ptr<DocumentController> fController;
    std::unique_ptr<LumDocumentView> fView;
    fs::path fFolder;

private:
    WinForms::Runner fPreviousRunner;
};

// What the installed dialog does with the run: ticks every 20 ms as the dialog's timer would until
// `stop` says so or the export ends; then cancels, or finishes.
std::function<bool(AnimationProgressRun&, const WinAnimation::StatusLines&)> gStop;
// These globals carry results out of TickingDialog and outlive a test, so each test resets the
// ones it checks before it runs the command.
std::vector<WinAnimation::StatusLines> gLines;
int gPreviewsOpened = 0;
std::size_t gPainted = 0;
bool gCompleted = false;

void TickingDialog(AnimationProgressRun& run) {
    // Taken before the loop, so that gLines.back() is valid from the first pass on. It also
    // replaces whatever was there, so a filled gLines shows that the dialog ran.
    gLines = {run.TakeStatusLines()};
    ShellFacade::ViewHost host;
    ShellFacade::ViewId view = 0;
    const auto paint = [&] {
        // The preview as the window paints it: the core's render of the current frame's page.
        const WinViews::RectD page = ShellFacade::PageBounds(view);
        // A 2000 by 1500 page fits the 200 by 200 area at 192 by 144 pixels.
        const WinAnimation::PreviewLayout layout = LayOutPreview(200, 200, page.right, page.bottom);
        ShellFacade::SetViewMatrix(view, layout.documentToView);
        ShellFacade::PaintRequest request;
        request.area = request.visible = layout.pixelBounds;
        request.viewSpace = layout.viewSpace;
        const int w = layout.pixelBounds.right, h = layout.pixelBounds.bottom;
        // LayOutPreview gives empty bounds for a page without size, and then there is nothing to
        // allocate or paint.
        if (w <= 0 || h <= 0) return;
        std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
        // Counts pixels whose top eight bits are not zero and keeps the highest count so far, so a
        // sparse frame painted later cannot hide a good one.
        if (ShellFacade::PaintPageItems(view, request, pixels.data()))
            gPainted = std::max<std::size_t>(gPainted, std::count_if(pixels.begin(), pixels.end(), [](auto p) { return p >> 24; }));
    };
    for (;;) {
        // Opens the first preview, and replaces it once the frame is composed in another document.
        // The old view is closed before the next is opened, so there is at most one at a time.
        if (!view || run.PreviewOutdated()) {
            ShellFacade::CloseView(view);
            view = run.OpenPreview(host);
            gPreviewsOpened += view != 0;
        }
        if (view) paint();
        // Asked before the tick, so a stop on a given status cancels before the export takes
        // another step.
        if (gStop && gStop(run, gLines.back())) {
            run.Cancel();
            break;
        }
        const bool more = run.Tick();
        // Read before the loop can end, so the status set by the very last tick is kept as well.
        if (run.StatusChanged()) gLines.push_back(run.TakeStatusLines());
        if (!more) {
            // Reached only when the export ends by itself; the cancel path leaves gCompleted as
            // the test set it.
            gCompleted = run.Finish();
            break;
        }
        platform::Sleep(WinAnimation::kTimerMilliseconds);
    }
    ShellFacade::CloseView(view);
}

TEST_F(AnimationCommand, CancelHalfWayLeavesOnlyFinishedFrames) {
    WinAnimation::InstallDialog(TickingDialog);
    // The status names frame 3 as being drawn, which means frames 1 and 2 are done when the cancel
    // comes.
    gStop = [](AnimationProgressRun&, const WinAnimation::StatusLines& lines) { return lines[0] == "Drawing frame 3 of 5"; };
    gLines.clear();
    gCompleted = false;
    RunCommand(5);
    ASSERT_FALSE(gLines.empty()) << "the dialog ran";
    EXPECT_FALSE(gCompleted);
    // Frames 1 and 2 are drawn (and perhaps the one built ahead); no provisional file is left.
    const std::vector<std::string> files = FilesIn(fFolder);
    // Accepts a frame number from 1 to 5, two positive whole numbers without leading zeros and two
    // that may be negative. A file with any other name or ending fails the test.
    const std::regex complete(R"(Animation-tempframe-0000([1-5])_[1-9][0-9]*_[1-9][0-9]*_-?[0-9]+_-?[0-9]+\.tif)");
    std::size_t drawn = 0;
    for (const std::string& name : files) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(name, match, complete)) << name << " is no finished frame";
        // A match holds the whole name and one group, so its size is 2; a failed match has size 0
        // and is not counted.
        drawn += match.size() > 1;
        EXPECT_GT(fs::file_size(fFolder / name), 8u) << name;
    }
    // A range, because the frame built ahead depends on timing. Fewer than 2 would mean finished
    // frames were lost, and 5 that the cancel stopped nothing.
    EXPECT_GE(drawn, 2u);
    EXPECT_LE(drawn, 4u);
}

TEST_F(AnimationCommand, RunsToTheEndShowingEachFrameInThePreview) {
    WinAnimation::InstallDialog(TickingDialog);
    // Without a stop function the loop never cancels and ends through Finish.
    gStop = nullptr;
    gLines.clear();
    gPreviewsOpened = 0;
    gPainted = 0;
    gCompleted = false;
    RunCommand(3);
    EXPECT_TRUE(gCompleted);
    ASSERT_FALSE(gLines.empty());
    EXPECT_EQ(gLines.back()[0], "Animation export complete");
    // Searched for in all the collected lines, since its place among them depends on how many
    // updates came before.
    EXPECT_NE(std::find_if(gLines.begin(), gLines.end(), [](const auto& l) { return l[0] == "Drawing frame 2 of 3"; }), gLines.end());
    EXPECT_GE(gPreviewsOpened, 2) << "the preview follows the documents the frames are composed in";
    EXPECT_GT(gPainted, 100u) << "the preview shows a frame's map";
    // Compares the whole folder, so a temporary frame file left behind would fail here too.
    EXPECT_EQ(FilesIn(fFolder),
              (std::vector<std::string>{"Animation-frame-00001.tif", "Animation-frame-00002.tif", "Animation-frame-00003.tif"}))
        << "the finished export leaves its final frames alone";
    // Reports each box with its caption and text, so a failing export says why.
    for (const auto& box : fBoxes->Shown()) ADD_FAILURE() << box.caption.s << ": " << box.text.s;

    // Cancel in the settings dialog exports nothing.
    fs::remove_all(fFolder);
    fs::create_directories(fFolder);
    gLines.clear();
    fForms.Queue([](WinForms::IForm& form, WinForms::HeadlessControls& c) { c.Click(form, WinForms::kCancel); });
    // The command still returns true when its dialog is cancelled, so the result alone does not
    // tell whether anything was exported.
    EXPECT_TRUE(fView->DoCommand(40231));
    // TickingDialog fills gLines as its first act, so an empty list means the progress dialog
    // never opened.
    EXPECT_TRUE(gLines.empty());
    EXPECT_TRUE(FilesIn(fFolder).empty());
}

}  // namespace
