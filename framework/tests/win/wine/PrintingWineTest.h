#pragma once
// Printing under Wine (PrintingWineTest.cc).

#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"

#include <windows.h>

#include <string>

namespace PrintingWineTest {
// Installs Wine's PostScript printer on a port whose output the spooler writes to `output` (a
// POSIX path), and makes it the default; false when any step fails.
bool AddTestPrinter(const std::string& output);
// A device context of the test printer (installed, the default) at `dotsPerInch`; null without it.
HDC TestPrinterAt(int dotsPerInch);
// The document of the frame's active document window; 0 when none.
ShellFacade::DocumentId DocumentOfWindow(HWND frame);
// The checks without a printer, on the frame with the document open.
void RunWithoutPrinter(HWND frame, ShellFacade::DocumentId document, ShellPrompts::ScriptedPrompts& prompts);
// File > Print of a fixture page written into `folder` (POSIX), printed into `output` (the test
// printer's file); what the printed sheets must show goes to `expectations` (POSIX): "pages N",
// then one line a sample, "PAGE X Y RRGGBB" with X and Y fractions of the paper. Then Apply, and
// the settings of a second document.
void RunPrint(HWND frame, ShellPrompts::ScriptedPrompts& prompts, const std::string& folder, const std::string& output,
              const std::string& expectations);
}  // namespace PrintingWineTest
