#pragma once
// Help > User's Manual and Help > Sample Documents under Wine (HelpCommandsWineTest.cc).

namespace HelpCommandsWineTest {
// Runs the checks (WineChecks) on a frame of its own, the menus loaded afresh; the desktop's
// ShellExecuteW is replaced by a recorder for their length.
void Run();
}  // namespace HelpCommandsWineTest
