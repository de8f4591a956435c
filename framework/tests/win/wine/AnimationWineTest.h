#pragma once
// The animation dialogs under Wine, in a process of their own (see AnimationWineTest.cc).

#include <windows.h>

#include <string>

namespace AnimationWineTest {
// Runs every check on the program's frame; `screenshots` starts the names of the BMP files the
// dialogs are captured into (none when empty). Returns the number of failed checks.
int Run(HINSTANCE instance, const std::string& screenshots);
}  // namespace AnimationWineTest
