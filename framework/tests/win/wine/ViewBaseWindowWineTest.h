#pragma once
// The view window base under Wine (ViewBaseWindowWineTest.cc).

#include <string>

namespace ViewBaseWindowWineTest {
// Runs the checks; the page fixture is written into `scratchFolder` (POSIX) and opened. With a
// screenshot path (POSIX), the screen is captured into it as a BMP while the page shows.
void Run(const std::string& scratchFolder, const std::string& screenshot);
}  // namespace ViewBaseWindowWineTest
