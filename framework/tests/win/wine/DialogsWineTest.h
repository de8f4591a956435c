#pragma once
// The form dialogs and the run-time dialogs under Wine, in a process of their own (see
// DialogsWineTest.cc).

#include <windows.h>

#include <string>

namespace DialogsWineTest {
// Runs every check on the program's frame; `screenshots` starts the names of the BMP files the
// dialogs are captured into (none when empty). Returns the number of failed checks.
int Run(HINSTANCE instance, const std::string& screenshots);
}  // namespace DialogsWineTest
