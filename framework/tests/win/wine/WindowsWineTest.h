#pragma once
// The windows and dialogs standing on the window bases, under Wine, in a process of their own
// (test_win_shell /windows DOCUMENT [SCREENSHOT.bmp]): the information palette, the progress
// dialog (with a screenshot of the frame, its document, the palette and the dialog) and the view
// window base (WindowsWineTest.cc).

#include <windows.h>

#include <string>

namespace WindowsWineTest {
// Runs the checks; the number that failed.
int Run(HINSTANCE instance, const std::string& documentPath, const std::string& screenshot);
}  // namespace WindowsWineTest
