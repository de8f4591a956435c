#pragma once
// The navigator and tool palettes under Wine over an open document window (PalettesWineTest.cc).

#include <string>

namespace PalettesWineTest {
// Runs the checks on the document window of that title; captures the palettes beside it into
// `screenshot` (a BMP; none when empty). Leaves the Selection tool current.
void Run(const std::string& title, const std::string& screenshot);
}  // namespace PalettesWineTest
