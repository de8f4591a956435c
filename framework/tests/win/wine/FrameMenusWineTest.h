#pragma once
// The frame menus' tests under Wine, run by test_win_shell.exe.so /menus DOCUMENT [SCREENSHOT.bmp].

#include <windows.h>

#include <string>

namespace FrameMenusWineTest {
// The number of failed checks.
int Run(HINSTANCE instance, const std::string& documentPath, const std::string& screenshot);
}  // namespace FrameMenusWineTest
