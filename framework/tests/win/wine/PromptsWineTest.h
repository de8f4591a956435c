#pragma once
// The system's prompts driven under Wine (see PromptsWineTest.cc).

#include <string>

namespace PromptsWineTest {
// Runs the driven checks; `scratchFolder` (POSIX) takes the Open dialog's files.
void Run(const std::string& scratchFolder);
}  // namespace PromptsWineTest
