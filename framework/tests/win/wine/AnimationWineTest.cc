// The animation dialogs under Wine, in a process of their own, opened from the Export Animation
// Frames command of a document view on two real maps: the settings dialog (its fields, typing a
// coordinate, a refusal, the folder from the prompts' folder browser), then the progress dialog
// over the real export: opened with OK disabled, its preview the core's render of the frame being
// composed (pixel for pixel), Cancel half way leaving only finished frames on disk; a second
// export run to its end (OK enabled and default, Cancel disabled, the Return key pressing OK, the
// folder shown as a Windows path holding the final frames and nothing else); and a failing
// export's one error box with only Cancel usable. A thread timer steers each dialog from inside
// its modal loop, one step per dialog state.

#include "AnimationWineTest.h"

#include "AnimationTestSupport.h"
#include "DialogSteering.h"
#include "DialogsTestSupport.h"
#include "WineChecks.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/AnimationProgressRun.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"
#include "win/dialogs/AnimationProgressDlgManager.h"
#include "win/windows/AnimationPreviewWindow.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AnimationWineTest {

using WineChecks::Check;

namespace {

std::string gScreenshots;

using DialogSteering::Choose;
using DialogSteering::Click;
using DialogSteering::Press;
using DialogSteering::Text;
using DialogSteering::Type;

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
std::string Caption(HWND window) { return WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(window)); }

void Capture(HWND dialog, const std::string& name) {
    if (gScreenshots.empty()) return;
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WineChecks::SaveBMP(WineChecks::CaptureScreen(), gScreenshots + "-" + name + ".bmp");
}

// ---- steering dialogs that follow each other ------------------------------------------------------

// Each step is handed the standing dialog on every tick until it answers true; then the next
// step is. A script not done after `limit` milliseconds cancels the standing dialog.
using Step = std::function<bool(HWND dialog)>;
struct Script {
    std::vector<Step> steps;
    std::size_t next = 0;
    DWORD started = 0;
    DWORD limit = 60000;
    bool gaveUp = false;
};
Script* gScript = nullptr;

void CALLBACK Drive(HWND, UINT, UINT_PTR, DWORD) {
    Script* script = gScript;
    // A step that pumps messages must not be entered again from its own pump.
    static bool driving = false;
    if (!script || script->next >= script->steps.size() || driving) return;
    driving = true;
    struct Done {
        ~Done() { driving = false; }
    } done;
    const HWND dialog = WineChecks::StandingDialog();
    if (GetTickCount() - script->started > script->limit) {
        script->gaveUp = true;
        script->next = script->steps.size();
        if (dialog) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    if (dialog && IsWindowEnabled(dialog) && script->steps[script->next](dialog)) ++script->next;
}

// Runs `open` (which shows the dialogs) under the script; true when every step ran in time.
bool Steer(const std::string& what, std::vector<Step> steps, const std::function<void()>& open) {
    Script script;
    script.steps = std::move(steps);
    script.started = GetTickCount();
    gScript = &script;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Drive);
    open();
    KillTimer(nullptr, timer);
    gScript = nullptr;
    const bool done = !script.gaveUp && script.next == script.steps.size();
    Check(done, what + ": every dialog stood and was closed as the test asked (" + std::to_string(script.next) + " of " +
                    std::to_string(script.steps.size()) + " steps)");
    return done;
}

// ---- the settings dialog ------------------------------------------------------------------------

// Fills the settings dialog for `frames` frames at a quarter pixel per point into `folder` and
// presses OK.
Step Settings(ShellPrompts::ScriptedPrompts& prompts, const std::string& folder, int frames, bool checkFields) {
    return [&prompts, folder, frames, checkFields](HWND d) {
        if (Caption(d) != "Export Animation Frames") return false;
        if (checkFields) {
            Check(Text(d, 1178) == "0" && Text(d, 1179) == "1" && Text(d, 1180) == "10",
                  "the settings open with P from 0 to 1 in 10 frames: " + Text(d, 1178) + ", " + Text(d, 1179) + ", " + Text(d, 1180));
            Check(Text(d, 1025) == "2.834646" && Text(d, 1023) == "pixels/mm",
                  "the resolution opens as 1 pixel per point in pixels/mm: " + Text(d, 1025) + " " + Text(d, 1023));
            Check(Checked(d, 1181) && !Checked(d, 1182) && Text(d, 1064).empty(), "centred frames and no folder at first");
            Type(d, 1183, "10N");
            Check(Checked(d, 1182) && !Checked(d, 1181), "typing a latitude chooses to align on a coordinate");
            const std::size_t asked = prompts.messages.size();
            Click(d, IDOK);
            Check(prompts.messages.size() == asked + 1 &&
                      prompts.messages.back().text == "Please specify a valid latitude and longitude to align to" &&
                      prompts.messages.back().caption == "Error" && IsWindowVisible(d),
                  "OK with half a coordinate is refused in an error box and the dialog stays");
            Type(d, 1183, "");
            Click(d, 1181);
            Check(Checked(d, 1181) && !Checked(d, 1182), "the radio buttons set each other");
            Click(d, IDOK);
            Check(prompts.messages.size() == asked + 2 &&
                      prompts.messages.back().text == "Please specify an output folder for the animation frames",
                  "OK before a folder was picked asks for one");
        }
        prompts.folderAnswers.push_back(folder);
        const std::size_t browsed = prompts.folders.size();
        Click(d, 1036);
        // The folder as Wine's programs name it (a drive letter, backslashes), never the POSIX
        // path inside the prefix; OK reads it back into the POSIX path the export writes into.
        const std::string shown = WinUIGlobals::ToUTF8(WinUIGlobals::FromPosixPath(folder));
        Check(prompts.folders.size() == browsed + 1 &&
                  prompts.folders.back().title == "Pick an empty folder unless resuming an aborted animation:" &&
                  shown.size() > 3 && shown.compare(1, 2, ":\\") == 0 && Text(d, 1064) == shown,
              "Output Folder... asks the folder browser and shows its folder as a Windows path: " + Text(d, 1064));
        Type(d, 1180, std::to_string(frames));
        Choose(d, 1023, 3);
        Type(d, 1025, "0.25");
        if (checkFields) Capture(d, "export-animation-frames");
        Press(d, IDOK);
        return true;
    };
}

AnimationPreviewWindow* PreviewOf(HWND dialog) {
    return dynamic_cast<AnimationPreviewWindow*>(WindowBase::FromHandle(GetDlgItem(dialog, WinAnimation::kPreview)));
}

// The core's render of the preview's page (w x h premultiplied pixels); empty without one.
std::vector<std::uint32_t> CoreRender(AnimationPreviewWindow& preview, int& w, int& h) {
    const WinViews::RectI page = preview.DocumentPixelBounds();
    w = page.right - page.left;
    h = page.bottom - page.top;
    std::vector<std::uint32_t> core(std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)));
    ShellFacade::PaintRequest request;
    request.area = request.visible = page;
    request.viewSpace = {0, 0, double(w), double(h)};
    if (core.empty() || !ShellFacade::PaintPageItems(preview.View(), request, core.data())) core.clear();
    return core;
}

// Whether the core has drawn something of the frame being composed.
bool PreviewDrawn(HWND dialog) {
    AnimationPreviewWindow* preview = PreviewOf(dialog);
    if (!preview || !preview->View()) return false;
    int w = 0, h = 0;
    const std::vector<std::uint32_t> core = CoreRender(*preview, w, h);
    return std::count_if(core.begin(), core.end(), [](std::uint32_t p) { return (p >> 24) != 0; }) > 1000;
}

// The preview as the screen shows it against the core's render of its page over white.
void CheckPreviewPixels(HWND dialog) {
    const HWND window = GetDlgItem(dialog, WinAnimation::kPreview);
    AnimationPreviewWindow* preview = PreviewOf(dialog);
    Check(preview != nullptr && preview->View() != 0, "the preview window stands in its placeholder's place with a view");
    if (!preview || !preview->View()) return;
    RECT client{};
    GetClientRect(window, &client);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const HDC dc = GetDC(window);
    const std::vector<DWORD> shown = WineChecks::ReadPixels(dc, int(client.right), int(client.bottom));
    ReleaseDC(window, dc);
    const WinViews::RectI page = preview->DocumentPixelBounds();
    const WinViews::PointI scroll = preview->ScrollPosition();
    const int w = page.right - page.left, h = page.bottom - page.top;
    Check(w > 0 && h > 0 && (w == int(client.right) - 8 || h == int(client.bottom) - 8) && -scroll.x >= 4 && -scroll.y >= 4,
          "the page fills the preview but for a 4-pixel margin (" + std::to_string(w) + " x " + std::to_string(h) + " in " +
              std::to_string(client.right) + " x " + std::to_string(client.bottom) + ")");
    if (w <= 0 || h <= 0) return;
    int coreWidth = 0, coreHeight = 0;
    const std::vector<std::uint32_t> core = CoreRender(*preview, coreWidth, coreHeight);
    Check(!core.empty(), "the core paints the frame's page");
    if (core.empty()) return;
    int drawn = 0, mismatches = 0;
    std::string first;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t pixel = core[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            const int cx = x - scroll.x, cy = y - scroll.y;
            if (cx >= int(client.right) || cy >= int(client.bottom)) continue;
            const DWORD on = shown[std::size_t(cy) * std::size_t(client.right) + std::size_t(cx)] & 0xFFFFFF;
            drawn += (pixel >> 24) != 0;
            if (!WineChecks::Near(on, WineChecks::OverWhite(pixel))) {
                if (first.empty())
                    first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + WineChecks::Hex(on) +
                            " for " + WineChecks::Hex(WineChecks::OverWhite(pixel));
                ++mismatches;
            }
        }
    Check(drawn > 1000 && mismatches == 0, "the preview shows the core's render of the frame being composed (" +
                                               std::to_string(drawn) + " pixels drawn, " + std::to_string(mismatches) +
                                               " differ)" + first);
}

bool IsProgress(HWND d) { return Caption(d) == "Animation Progress"; }

// Cancel once the third of five frames is being drawn: only finished frames are left.
void CancelHalfWay(ShellPrompts::ScriptedPrompts& prompts) {
    const std::string folder = AnimationTestSupport::MakeEmptyFolder("lumora-animation-wine-cancel");
    Check(!folder.empty(), "an empty folder for the frames");
    std::vector<Step> steps;
    steps.push_back(Settings(prompts, folder, 5, true));
    steps.push_back([](HWND d) {
        if (!IsProgress(d)) return false;
        Check(!Enabled(d, IDOK) && Enabled(d, IDCANCEL), "the progress dialog opens with OK disabled and Cancel enabled");
        wchar_t name[64] = {};
        GetClassNameW(GetDlgItem(d, WinAnimation::kPreview), name, 64);
        Check(WinUIGlobals::ToUTF8(name) == "AnimationPreviewWindow", "the preview replaces its placeholder");
        // The Return key's command while OK is disabled.
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        Check(IsWindowVisible(d) && WineChecks::StandingDialog() == d, "a disabled OK does not end the export");
        return true;
    });
    steps.push_back([](HWND d) {
        // Once a frame is done and the current one's map has drawn something.
        const std::string status = Text(d, WinAnimation::kStatus);
        if (!IsProgress(d) || status.rfind("Drawing frame ", 0) != 0 || status == "Drawing frame 1 of 5" ||
            !PreviewDrawn(d))
            return false;
        CheckPreviewPixels(d);
        Capture(d, "animation-progress");
        Press(d, IDCANCEL);
        return true;
    });
    Steer("Export Animation Frames, cancelled", steps, [] { DialogsTestSupport::Command(40231); });
    const std::vector<std::string> files = AnimationTestSupport::FilesIn(folder);
    int finished = 0, other = 0;
    for (const std::string& name : files) {
        const bool temporary = name.rfind("Animation-tempframe-", 0) == 0 && name.find("_0_0_0_0") == std::string::npos &&
                               name.size() > 4 && name.compare(name.size() - 4, 4, ".tif") == 0;
        finished += temporary;
        other += !temporary;
    }
    Check(finished >= 1 && finished <= 5 && other == 0,
          "Cancel leaves only finished frames: " + std::to_string(finished) + " drawn, " + std::to_string(other) + " others");
    AnimationTestSupport::RemoveFolder(folder);
}

// The Return key as the keyboard gives it, to the window with the focus (a key posted to the
// dialog itself would press its default button whatever had the focus).
void PressReturnKey() {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_RETURN;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

// Runs the queue as the dialog's own modal loop does (keys through the dialog's keyboard
// handling) until `done` holds or `milliseconds` have passed; whether it held. For a step that
// waits inside the timer of that loop.
template <class Done>
bool PumpDialogUntil(HWND dialog, DWORD milliseconds, Done done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= milliseconds) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (IsDialogMessageW(dialog, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
    return true;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "nothing" : text;
}

// Run to its end: OK enabled, Cancel disabled, and Return presses OK; the folder then holds the
// final frames and nothing else.
void RunToTheEnd(ShellPrompts::ScriptedPrompts& prompts) {
    const std::string folder = AnimationTestSupport::MakeEmptyFolder("lumora-animation-wine-end");
    std::vector<Step> steps;
    steps.push_back(Settings(prompts, folder, 3, false));
    steps.push_back([](HWND d) {
        if (!IsProgress(d) || !Enabled(d, IDOK)) return false;
        Check(!Enabled(d, IDCANCEL) && Text(d, WinAnimation::kStatus) == "Animation export complete",
              "after the last frame OK is enabled, Cancel disabled, and the status reads \"" + Text(d, WinAnimation::kStatus) + "\"");
        Capture(d, "animation-progress-complete");
        const HWND ok = GetDlgItem(d, IDOK);
        Check(GetFocus() == ok && (GetWindowLongW(ok, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON &&
                  LOWORD(SendMessageW(d, DM_GETDEFID, 0, 0)) == IDOK,
              "the finished export's OK has the focus and is the default button");
        PressReturnKey();
        const bool closed = PumpDialogUntil(d, 3000, [d] { return !IsWindowVisible(d); });
        Check(closed, "Return presses the enabled OK of the finished export");
        if (!closed) Press(d, IDOK);
        return true;
    });
    Steer("Export Animation Frames, to the end", steps, [] { DialogsTestSupport::Command(40231); });
    const std::vector<std::string> expected{"Animation-frame-00001.tif", "Animation-frame-00002.tif", "Animation-frame-00003.tif"};
    const std::vector<std::string> files = AnimationTestSupport::FilesIn(folder);
    Check(files == expected, "the finished export leaves its three final frames and nothing else: " + Joined(files));
    AnimationTestSupport::RemoveFolder(folder);
}

// A failing export: one error box, captioned "Animation Export Error", and only Cancel usable.
void Failure(ShellPrompts::ScriptedPrompts& prompts) {
    AnimationTestSupport::FailingExport failing;
    const std::size_t asked = prompts.messages.size();
    bool confirmed = true;
    std::vector<Step> steps;
    steps.push_back([&](HWND d) { return IsProgress(d) && prompts.messages.size() > asked; });
    // A later tick: the box came once.
    steps.push_back([&](HWND d) {
        Check(prompts.messages.size() == asked + 1 && prompts.messages.back().caption == "Animation Export Error" &&
                  prompts.messages.back().text == "Error while rendering frame 1: no disk",
              "a failed export shows its message once, captioned \"Animation Export Error\"");
        Check(!Enabled(d, IDOK) && Enabled(d, IDCANCEL), "after a failure only Cancel is usable");
        Press(d, IDCANCEL);
        return true;
    });
    Steer("Animation Progress, failing", steps, [&] { confirmed = AnimationProgressDlgManager::Run(failing.Run()); });
    Check(!confirmed && failing.Cancels() == 1, "Cancel closes the dialog with false and cancels the export");
}

int Summary() {
    std::printf("%d checks, %d failed\n", WineChecks::ChecksRun(), WineChecks::ChecksFailed());
    return WineChecks::ChecksFailed();
}

}  // namespace

int Run(HINSTANCE instance, const std::string& screenshots) {
    gScreenshots = screenshots;
    auto prompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    MDIFrameWindow* frame = DialogSteering::StartFrame(instance, prompts);
    if (!frame) return Summary();
    WinAnimation::InstallDialog(AnimationProgressDlgManager::Show);

    Check(DialogsTestSupport::OpenMapDocument(), "a document with two maps is open in a document view");
    DialogsTestSupport::SelectBothMaps();
    CancelHalfWay(*prompts);
    RunToTheEnd(*prompts);
    Failure(*prompts);
    DialogsTestSupport::CloseMapDocument();

    WinAnimation::InstallDialog(nullptr);
    DialogSteering::StopFrame(frame);
    return Summary();
}

}  // namespace AnimationWineTest
