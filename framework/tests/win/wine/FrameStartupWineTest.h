#pragma once
// The frame's start-up, heartbeat, dropped files and splash under Wine, and the runner's helpers
// that answer and look for the running program's message boxes.

#include <windows.h>

#include <string>

namespace FrameStartupWineTest {
// `document` is the test document's DOS path (on drive Z:), also read as the command line's
// document; its folder takes the tests' files. Returns the number of failed checks.
int Run(HINSTANCE instance, const std::string& document);
// Waits up to a minute for a message box of that caption in the running program, checks that
// its text starts with `textStart`, and presses its OK. 0 when it did.
int AnswerBox(const std::string& caption, const std::string& textStart);
// 0 when no message box of that caption stands.
int NoBox(const std::string& caption);
}  // namespace FrameStartupWineTest
