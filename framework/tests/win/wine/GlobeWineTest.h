#pragma once
// The globe window and the Projection Center dialog under Wine, in a process of their own
// (test_win_shell /globe [SCREENSHOTS]): the globe's read-back frame against the orthographic
// view, the pad's repeat on its timer, a drag that rotates, a click that picks; and the dialog
// opened from its command on a real map, OK one undo step, Cancel nothing.

#include <windows.h>

#include <string>

namespace GlobeWineTest {
// Runs the checks; the number that failed. Screenshots go to SCREENSHOTS-NAME.bmp when named.
int Run(HINSTANCE instance, const std::string& screenshots);
}  // namespace GlobeWineTest
