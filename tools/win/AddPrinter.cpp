// The launcher's helper (tools/win/lumora): gives the program's Wine prefix a printer that prints
// into a PostScript file, so that File > Print works in a prefix without a print system. Usage,
// under Wine: lumora-add-printer.exe.so UNIX_FILE. Exit code 0 when the printer stands.

#include "win/printing/PrinterSetup.h"

#include <cstdio>

extern "C" int wmain(int argc, wchar_t** argv) {
    if (argc != 2 || !argv[1][0]) {
        std::fprintf(stderr, "usage: lumora-add-printer UNIX_FILE\n");
        return 2;
    }
    if (!PrinterSetup::AddFilePrinter(PrinterSetup::kLauncherPrinterName, argv[1])) {
        std::fprintf(stderr, "lumora-add-printer: the printer could not be installed (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    return 0;
}
