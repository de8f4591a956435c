#pragma once
// The information palette under Wine (InfoPaletteWineTest.cc).

#include <windows.h>

namespace InfoPaletteWineTest {
// Runs the checks on the palette of the given frame; leaves it hidden.
void Run(HWND frame);
}  // namespace InfoPaletteWineTest
