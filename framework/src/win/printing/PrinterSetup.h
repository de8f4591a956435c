#pragma once
// A printer for a Wine prefix without a print system: Wine's PostScript driver over the generic
// PostScript description that Wine's spooler library carries, on the port "LPT1:", which Wine's
// spooler maps to a file. Every document printed to it is written to that file as PostScript
// (each print run replaces the file). The program's launcher installs one in a new prefix; the
// shell's tests install theirs. Plain Win32 only, so that the launcher's small helper links it
// alone.

#include <windows.h>

namespace PrinterSetup {

// The printer's name as the launcher installs it.
inline constexpr const wchar_t* kLauncherPrinterName = L"Lumora PostScript Printer";

// Installs the driver (once per prefix) and the printer `name` on "LPT1:", maps that port to the
// Unix file `unixOutput`, and makes the printer the default. False when a step failed (nothing
// is undone). An installed printer of that name is kept and only its port's file is set again.
bool AddFilePrinter(const wchar_t* name, const wchar_t* unixOutput);

// Whether a printer of that name is installed.
bool HasPrinter(const wchar_t* name);

}  // namespace PrinterSetup
