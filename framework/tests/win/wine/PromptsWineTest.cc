// The system's prompts under Wine, each real dialog that a test can steer driven once: a thread
// timer keeps firing inside the dialog's own modal loop, finds the dialog, fills its controls and
// presses its button. The Open dialog (two files chosen at once), a Yes/No message box, the
// colour chooser and a pop-up menu. The folder browser cannot be steered under Wine and is reached only through
// the prompts' interface.

#include "PromptsWineTest.h"

#include "WineChecks.h"
#include "win/base/SystemPrompts.h"
#include "win/base/WinUIGlobals.h"

#include <windows.h>
#include <colordlg.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using WineChecks::Check;

// Runs `prompt` with `act` steering the dialog it opens.
template <class Prompt>
auto Driven(const std::function<void(HWND)>& act, Prompt prompt) {
    decltype(prompt()) result{};
    Check(WineChecks::SteerDialog(act, [&] { result = prompt(); }), "the dialog stood and took the driver's answer");
    return result;
}

void PressOK(HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

void SetItemText(HWND dialog, int id, const std::string& text) {
    SetWindowTextW(GetDlgItem(dialog, id), WinUIGlobals::Wide(WinUIGlobals::FromUTF8(text)));
}

void MakeFile(const std::string& path) {
    const HANDLE file = CreateFileW(WinUIGlobals::Wide(WinUIGlobals::FromPosixPath(path)), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void TestOpenDialog(SystemPrompts& prompts, const std::string& folder) {
    MakeFile(folder + "/a.shp");
    MakeFile(folder + "/b.shp");
    ShellPrompts::OpenRequest request;
    request.title = "Choose shapes";
    request.filters = {{"Shapefiles", "*.shp"}, {"All files", "*.*"}};
    request.folder = folder;
    request.multiple = true;
    const auto paths = Driven(
        [](HWND dialog) {
            // The file-name field: the combo of the explorer dialog, else the plain edit.
            const int field = GetDlgItem(dialog, 0x47c) ? 0x47c : 0x480;
            SetItemText(dialog, field, "\"a.shp\" \"b.shp\"");
            PressOK(dialog);
        },
        [&] { return prompts.OpenFiles(request); });
    Check(paths == std::vector<std::string>{folder + "/a.shp", folder + "/b.shp"},
          "the Open dialog gives both chosen files as POSIX paths, first " + (paths.empty() ? std::string("none") : paths[0]));
}

void TestMessageBox(SystemPrompts& prompts) {
    ShellPrompts::MessageRequest request;
    request.text = "Replace the map of T\xC5\x8Dky\xC5\x8D (\xE2\x88\x82)?";
    request.caption = "Lumora";
    request.buttons = ShellPrompts::Buttons::kYesNo;
    request.icon = ShellPrompts::Icon::kQuestion;
    std::string shown;
    const auto answer = Driven(
        [&](HWND dialog) {
            shown = WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(GetDlgItem(dialog, 0xFFFF)));
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
        },
        [&] { return prompts.Message(request); });
    Check(shown == request.text, "the message box shows the text, accents and symbols kept: " + shown);
    Check(answer == ShellPrompts::Answer::kNo, "its No button answers No");
}

void TestColorChooser(SystemPrompts& prompts) {
    ShellPrompts::ColorRequest request;
    request.color = 0x00FF0000;
    request.customColors[3] = 0x00123456;
    const auto answer = Driven(
        [](HWND dialog) {
            // Red, green and blue edits; each change announced as typing would.
            const int ids[] = {0x2c2, 0x2c3, 0x2c4};
            const char* values[] = {"12", "34", "56"};
            for (int i = 0; i < 3; ++i) {
                SetItemText(dialog, ids[i], values[i]);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(ids[i], EN_CHANGE), LPARAM(GetDlgItem(dialog, ids[i])));
            }
            PressOK(dialog);
        },
        [&] { return prompts.PickColor(request); });
    Check(answer.chosen && answer.color == RGB(12, 34, 56) && answer.customColors[3] == 0x00123456,
          "the colour chooser gives the typed colour and keeps the custom colours");

    // A colour added to the custom colours, then Cancel: no colour chosen, the custom colours as
    // the user left them.
    const auto cancelled = Driven(
        [](HWND dialog) {
            const int ids[] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
            const char* values[] = {"200", "0", "0"};
            for (int i = 0; i < 3; ++i) {
                SetItemText(dialog, ids[i], values[i]);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(ids[i], EN_CHANGE), LPARAM(GetDlgItem(dialog, ids[i])));
            }
            SendMessageW(GetDlgItem(dialog, COLOR_ADD), BM_CLICK, 0, 0);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        },
        [&] { return prompts.PickColor(request); });
    const auto& custom = cancelled.customColors;
    Check(!cancelled.chosen && std::count(custom.begin(), custom.end(), RGB(200, 0, 0)) == 1 &&
              std::count(custom.begin(), custom.end(), 0x00123456u) == 1,
          "after Cancel the colour chooser gives no colour and the custom colours with the one added");
}

// The pop-up menu (the recent databases' list): a thread timer finds the visible "#32768" menu
// window inside the menu's own loop and presses Down twice and Return, as a user picks the
// second item from the keyboard.
int gMenuTicks = 0;
void CALLBACK PickSecondItem(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND menu = FindWindowW(L"#32768", nullptr);
    if ((!menu || !IsWindowVisible(menu)) && ++gMenuTicks < 100) return;
    KillTimer(nullptr, timer);
    if (!menu) return;
    for (const WPARAM key : {WPARAM(VK_DOWN), WPARAM(VK_DOWN), WPARAM(VK_RETURN)}) PostMessageW(menu, WM_KEYDOWN, key, 0);
}

void TestPopUpMenu(SystemPrompts& prompts) {
    const HWND owner = CreateWindowExW(0, L"STATIC", L"menu owner", WS_POPUP | WS_VISIBLE, 50, 50, 200, 100, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(owner);
    ShellPrompts::MenuRequest request;
    request.owner = ShellPrompts::Handle(owner);
    request.items = {{501, "/maps/earth.jpg"}, {502, "/maps/c\xC3\xB4te.shp"}, {503, "/maps/roads.shp"}};
    gMenuTicks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, PickSecondItem);
    const DWORD started = GetTickCount();
    const int chosen = prompts.PopUpMenu(request);
    KillTimer(nullptr, timer);
    DestroyWindow(owner);
    Check(chosen == 502, "the pop-up menu answers the command of the item picked (" + std::to_string(chosen) + ", in " +
                             std::to_string(GetTickCount() - started) + " ms)");
}

}  // namespace

namespace PromptsWineTest {

void Run(const std::string& scratchFolder) {
    SystemPrompts prompts;
    TestOpenDialog(prompts, scratchFolder);
    TestMessageBox(prompts);
    TestColorChooser(prompts);
    TestPopUpMenu(prompts);
}

}  // namespace PromptsWineTest
