#pragma once
// The windows and dialogs standing on the window bases, under Wine, in a process of their own
// (test_win_shell /windows DOCUMENT [SCREENSHOT.bmp]): the information palette, printing without
// a printer, the progress dialog (with a screenshot of the frame, its document, the palette and
// the dialog) and the view window base; and printing once a printer is installed.

#include <windows.h>

#include <string>

namespace WindowsWineTest {
// Runs the checks; the number that failed.
int Run(HINSTANCE instance, const std::string& documentPath, const std::string& screenshot);
// Printing with the test printer installed (test_win_shell /print FOLDER PRINTED.ps
// EXPECTATIONS): a fixture page written into FOLDER is printed into PRINTED.ps; what the sheets
// must show goes to EXPECTATIONS.
int RunPrint(HINSTANCE instance, const std::string& folder, const std::string& output, const std::string& expectations);
}  // namespace WindowsWineTest
