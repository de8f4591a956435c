#pragma once
// The program's start-up, message loop and shut-down, apart from the entry point so that the
// shell's tests run the same steps.

#include <windows.h>

namespace ShellStartup {

// The exit codes of the program.
constexpr int kExitNormal = 0;
constexpr int kExitNoRichEdit = 1;
constexpr int kExitNoFrame = -1;

// Tells the core where the program lies: its module file name, converted to POSIX form.
void NameProgramLocation();
// Process DPI awareness unless "/noscale": per monitor when the preference asks and shcore has
// it, else system-wide. Returns 0 (no call), 1 (system-wide) or 2 (per monitor).
int SetDpiAwareness(bool experimentalHighDPI);
// Loads "MdiMenuInit" and takes its pop-ups; removes Script, then Test, unless the special
// settings show them. False when the menu is missing.
bool LoadMenus(bool showScriptMenu, bool showTestMenu);
// What a test may change about the start-up to reach its failures: the Rich Edit library's
// name, and a frame window the window system refuses to create.
struct Options {
    const wchar_t* richEditLibrary = L"Riched20.dll";
    bool refuseFrameWindow = false;
};
// The options the environment asks for: LUMORA_TEST_RICHEDIT names the Rich Edit library,
// LUMORA_TEST_REFUSE_FRAME=1 refuses the frame window. Only the shell's tests set them.
Options OptionsFromEnvironment();
// The whole run: start-up, message loop, shut-down; the exit code.
int Run(HINSTANCE instance, const Options& options = {});
// Runs the message loop until WM_QUIT; its exit code.
int MessageLoop(HWND mdiClient, HWND frame, HACCEL accelerators);

}  // namespace ShellStartup
