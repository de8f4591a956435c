#pragma once
// Printing: the whole document page goes to the printer as a raster image. The printer settings
// are kept per document; the print dialog (through the shell's prompts) chooses and sets up the
// printer; the core renders the page at the printer's resolution (at most 300 dots per inch)
// under the progress dialog, and the image is printed tile by tile, one printer page per tile,
// stretched over the printable area. The same settings give the views their page boundaries.
// UI thread only.

#include "win/portable/PrintLayout.h"
#include "win/portable/ShellFacade.h"

#include <windows.h>

#include <memory>

namespace WinPrinting {

// A document's printer: its device mode and names (global memory, owned, freed with the
// configuration) and its printable area.
struct Config {
    HGLOBAL fDevMode = nullptr;
    HGLOBAL fDevNames = nullptr;
    WinPrint::PrintableArea area;

    Config() = default;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;
    ~Config();
};

// The document's configuration; the first lookup takes the system's default printer's (and keeps
// it with the document). Null when there is none and no default printer. Every lookup forgets the
// configurations of documents closed meanwhile.
std::shared_ptr<Config> GetConfig(ShellFacade::DocumentId document);
// A new configuration of the system's default printer (the print dialog's return-default mode,
// no dialog shown), or null.
std::shared_ptr<Config> GetDefaultConfig();
// The document's printable page in points; kNoPrinterPageSize both ways without a printer.
WinViews::PointD PageSizeInPoints(ShellFacade::DocumentId document);
// Whether any printer is installed.
bool PrinterInstalled();

// What File > Print says where no printer is installed.
inline constexpr const char* kNoPrinterCaption = "Print";
inline constexpr const char* kNoPrinterText =
    "No printer is installed, so the document cannot be printed.\n\n"
    "Add a printer to the program's Wine prefix, then choose Print again. The program's launcher "
    "(tools/win/lumora) gives the prefix it makes \"Lumora PostScript Printer\", which prints into "
    "the PostScript file lumora-printout.ps in your home folder; File > Export Document... writes "
    "PDF, TIFF, JPEG and PSB files without a printer.";

// File > Print: without any printer installed, a message box that says so and what to do, and
// nothing else; otherwise the print dialog over the document's settings; Apply stores the chosen printer
// for the document, Print stores it too and prints; both have every view redraw its page
// boundaries. Cancel, a failed dialog or a rendering that did not finish print nothing. A printer
// page's bitmap that cannot be made ends the run with std::bad_alloc.
void Print(ShellFacade::DocumentId document);

}  // namespace WinPrinting
