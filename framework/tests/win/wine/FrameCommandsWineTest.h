#pragma once
// The frame's application commands, the palettes' placement, the shared activation look and the
// spin timer, under Wine (FrameCommandsWineTest.cc).

namespace FrameCommandsWineTest {
// Runs the checks (WineChecks) on a frame of its own, the menus loaded afresh.
void Run();
}  // namespace FrameCommandsWineTest
