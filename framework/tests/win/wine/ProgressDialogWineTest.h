#pragma once
// The progress dialog under Wine (ProgressDialogWineTest.cc).

#include <string>

namespace ProgressDialogWineTest {
// Runs the checks; with a path (POSIX), the screen is captured into it as a BMP while the first
// dialog stands.
void Run(const std::string& screenshot);
}  // namespace ProgressDialogWineTest
