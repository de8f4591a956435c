#pragma once
// A cartographer's whole session through the program's own commands, under Wine, in a process of
// its own (test_win_shell /session FOLDER): a new document, a map of the Earth image, Change
// Projection to Robinson, Boundaries, Export Document to PDF (through the real Save dialog) and
// to TIFF, Export Selected Items to JPEG, the export failures, Print to the test printer, scripts
// from the Script menu (one that adds page items, one that never ends and is cancelled), Save,
// Close and Open again. The outputs go to FOLDER with "session.txt", which names them and what
// each must show, for tools/win/check-session.py to check with the standard tools.

#include <windows.h>

#include <string>

namespace SessionWineTest {
// Runs the session; the number of checks that failed.
int Run(HINSTANCE instance, const std::string& folder);
}  // namespace SessionWineTest
