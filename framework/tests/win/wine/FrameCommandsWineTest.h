#pragma once
// The frame's application commands, the palettes' placement, the shared activation look and the
// spin timer, under Wine (FrameCommandsWineTest.cc).

namespace FrameCommandsWineTest {
// Runs the checks on a frame of its own (the menus loaded afresh); prints one line per check and
// returns the number of failed checks. `checks` grows by the number run.
int Run(int& checks);
}  // namespace FrameCommandsWineTest
