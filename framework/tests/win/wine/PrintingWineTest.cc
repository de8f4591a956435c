// Printing under Wine. Without a printer: Print is offered, and choosing it says in a message box
// that there is no printer and how to get one; the views get no page boundaries. With Wine's
// PostScript driver on a port the spooler maps to a file (no CUPS): File > Print of a fixture
// page twice a printer page wide and high writes four PostScript pages; the test writes what each
// page must show (by the tile arithmetic) beside the PostScript for the runner to check.

#include "PrintingWineTest.h"

#include "../support/PageFixtures.h"
#include "WineChecks.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/PrintLayout.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"
#include "win/printing/PrinterSetup.h"
#include "win/printing/WinPrinting.h"
#include "win/shell/DocumentWindows.h"
#include "win/shell/MDIFrameWindow.h"

#include <windows.h>
#include <winspool.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using WineChecks::Check;

const wchar_t kPrinterName[] = L"Lumora Test Printer";

}  // namespace

namespace PrintingWineTest {

bool AddTestPrinter(const std::string& output) {
    const WinUIGlobals::WideText file = WinUIGlobals::FromUTF8(output);
    return PrinterSetup::AddFilePrinter(kPrinterName, WinUIGlobals::Wide(file));
}

void RunWithoutPrinter(HWND frame, ShellFacade::DocumentId document, ShellPrompts::ScriptedPrompts& prompts) {
    Check(!WinPrinting::PrinterInstalled() && !WinPrinting::GetConfig(document), "no printer is installed");
    Check(SendMessageW(frame, MDIFrameWindow::kMsgIsCommandEnabled, 57607, 0) == 1,
          "without a printer File > Print is offered all the same");
    prompts.messages.clear();
    prompts.prints.clear();
    SendMessageW(frame, WM_COMMAND, 57607, 0);
    Check(prompts.prints.empty() && prompts.messages.size() == 1 &&
              prompts.messages[0].text == WinPrinting::kNoPrinterText &&
              prompts.messages[0].caption == WinPrinting::kNoPrinterCaption &&
              prompts.messages[0].text.find("tools/win/lumora") != std::string::npos,
          "and choosing it says in one box that no printer is installed and how to get one, asking no print dialog");
    const WinViews::PointD page = WinPrinting::PageSizeInPoints(document);
    Check(page.x == WinViews::kNoPrinterPageSize && page.y == WinViews::kNoPrinterPageSize,
          "and the views get no page boundaries");
}

// A device context of the test printer at `dotsPerInch`.
HDC TestPrinterAt(int dotsPerInch) {
    const auto config = WinPrinting::GetDefaultConfig();
    if (!config || !config->fDevMode) return nullptr;
    const auto* stored = static_cast<const DEVMODEW*>(GlobalLock(config->fDevMode));
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(stored),
                            reinterpret_cast<const BYTE*>(stored) + stored->dmSize + stored->dmDriverExtra);
    GlobalUnlock(config->fDevMode);
    auto* mode = reinterpret_cast<DEVMODEW*>(bytes.data());
    mode->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
    mode->dmPrintQuality = short(dotsPerInch);
    mode->dmYResolution = short(dotsPerInch);
    return CreateDCW(nullptr, kPrinterName, nullptr, mode);
}

// The document of the active document window.
ShellFacade::DocumentId DocumentOfWindow(HWND frame) {
    const HWND client = GetWindow(frame, GW_CHILD);
    const HWND active = client ? HWND(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
    for (auto* child : DocumentWindowManagerWin::AllWindows())
        if (child->hwnd == active) return child->GetDocument();
    return 0;
}

namespace {

LONGLONG FileBytes(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(WinUIGlobals::Wide(WinUIGlobals::FromPosixPath(path)), GetFileExInfoStandard, &data)) return -1;
    return (LONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct Sample {
    const char* colour;  // RRGGBB
    double x, y;         // the tile's pixel, from its top-left corner
};

}  // namespace

void RunPrint(HWND frame, ShellPrompts::ScriptedPrompts& prompts, const std::string& folder, const std::string& output,
              const std::string& expectations) {
    Check(WinPrinting::PrinterInstalled() && SendMessageW(frame, MDIFrameWindow::kMsgIsCommandEnabled, 57607, 0) == 0,
          "with a printer installed, Print is still greyed while no document is open");
    const HDC printer = TestPrinterAt(150);
    Check(printer != nullptr, "a device context of the test printer at 150 dpi");
    if (!printer) return;
    const WinPrint::PrintableArea area{GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES),
                                       double(GetDeviceCaps(printer, HORZSIZE)), double(GetDeviceCaps(printer, VERTSIZE))};
    const WinPrint::Tiling tiling = WinPrint::TilingFor(area);
    // A page one and a half printer pages wide and high: four sheets, the right and bottom ones
    // half white. Red, blue, green and yellow each fill what one sheet shows.
    const double tw = tiling.tileWidth / tiling.pixelsPerPoint, th = tiling.tileHeight / tiling.pixelsPerPoint;
    const double width = 1.5 * tw, height = 1.5 * th;
    const std::string path = folder + "/Printed.lum3";
    const bool written = PageFixtures::WriteDocument(path, width, height,
                                                     {{0xFF0000, 0, 0, tw, th},
                                                      {0x0000FF, tw, 0, width, th},
                                                      {0x00FF00, 0, th, tw, height},
                                                      {0xFFFF00, tw, th, width, height}});
    std::string error;
    Check(written && ShellFacade::OpenDocumentFile(path, error), "the print fixture opens " + error);
    Check(SendMessageW(frame, MDIFrameWindow::kMsgIsCommandEnabled, 57607, 0) == 1, "with a document open Print is offered");

    // The dialog answers Print on the 150 dpi printer, keeping the document's settings.
    ShellPrompts::PrintAnswer answer;
    answer.result = ShellPrompts::PrintResult::kPrint;
    answer.dc = ShellPrompts::Handle(printer);
    prompts.printAnswers = {answer};
    prompts.prints.clear();
    SendMessageW(frame, WM_COMMAND, 57607, 0);
    Check(prompts.prints.size() == 1 && prompts.prints[0].devMode != 0 && prompts.prints[0].devNames != 0,
          "File > Print asks the dialog with the document's printer (the default one, kept for it)");

    // Apply keeps the printer the dialog chose for the document without printing: its settings
    // come back in the document's next print dialog; another document keeps its own.
    if (prompts.prints.empty() || !prompts.prints[0].devMode) return;
    const ShellFacade::DocumentId printed = DocumentOfWindow(frame);
    const auto* chosenMode = reinterpret_cast<const BYTE*>(GlobalLock(HGLOBAL(prompts.prints[0].devMode)));
    const SIZE_T modeBytes = GlobalSize(HGLOBAL(prompts.prints[0].devMode));
    const HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, modeBytes);
    std::memcpy(GlobalLock(copy), chosenMode, modeBytes);
    GlobalUnlock(copy);
    GlobalUnlock(HGLOBAL(prompts.prints[0].devMode));
    const LONGLONG printedBytes = FileBytes(output);
    ShellPrompts::PrintAnswer apply;
    apply.result = ShellPrompts::PrintResult::kApply;
    apply.dc = ShellPrompts::Handle(TestPrinterAt(150));
    apply.devMode = ShellPrompts::Handle(copy);
    prompts.printAnswers = {apply, ShellPrompts::PrintAnswer{}};
    WinPrinting::Print(printed);
    WinPrinting::Print(printed);
    Check(prompts.prints.size() == 3 && prompts.prints[2].devMode == ShellPrompts::Handle(copy) &&
              FileBytes(output) == printedBytes,
          "Apply keeps the chosen printer for the document and prints nothing");
    const std::string otherPath = folder + "/Other.lum3";
    PageFixtures::WriteDocument(otherPath, 100, 100, {});
    ShellFacade::OpenDocumentFile(otherPath, error);
    WinPrinting::Print(DocumentOfWindow(frame));
    Check(prompts.prints.size() == 4 && prompts.prints[3].devMode != 0 && prompts.prints[3].devMode != ShellPrompts::Handle(copy),
          "another document keeps printer settings of its own");

    // What each sheet shows: the tile's content at its centre, and where the tile is only partly
    // filled, white in its empty part.
    const double tileW = tiling.tileWidth, tileH = tiling.tileHeight;
    const double restW = std::ceil(width * tiling.pixelsPerPoint) - tileW, restH = std::ceil(height * tiling.pixelsPerPoint) - tileH;
    const std::vector<std::vector<Sample>> sheets{
        {{"FF0000", tileW / 2, tileH / 2}},
        {{"0000FF", restW / 2, tileH / 2}, {"FFFFFF", restW + (tileW - restW) / 2, tileH / 2}},
        {{"00FF00", tileW / 2, restH / 2}, {"FFFFFF", tileW / 2, restH + (tileH - restH) / 2}},
        {{"FFFF00", restW / 2, restH / 2}, {"FFFFFF", tileW - 5, tileH - 5}},
    };
    const auto tiles = WinPrint::Tiles(std::uint32_t(tileW + restW), std::uint32_t(tileH + restH), tiling.tileWidth,
                                       tiling.tileHeight);
    Check(tiles.size() == 4, "the tile arithmetic gives four sheets");
    // Sheet pixels on the paper: the printable area stretched over HORZRES x VERTRES, offset by the
    // printer's margins.
    const HDC caps = TestPrinterAt(150);
    const double paperW = GetDeviceCaps(caps, PHYSICALWIDTH), paperH = GetDeviceCaps(caps, PHYSICALHEIGHT);
    const double offsetX = GetDeviceCaps(caps, PHYSICALOFFSETX), offsetY = GetDeviceCaps(caps, PHYSICALOFFSETY);
    DeleteDC(caps);
    std::string text = "pages " + std::to_string(tiles.size()) + "\n";
    for (std::size_t page = 0; page < sheets.size(); ++page)
        for (const Sample& sample : sheets[page]) {
            const double x = (offsetX + sample.x * area.horzRes / tileW) / paperW;
            const double y = (offsetY + sample.y * area.vertRes / tileH) / paperH;
            char line[96];
            std::snprintf(line, sizeof line, "%zu %.5f %.5f %s\n", page + 1, x, y, sample.colour);
            text += line;
        }
    const WinUIGlobals::WideText target = WinUIGlobals::FromPosixPath(expectations);
    const HANDLE out = CreateFileW(WinUIGlobals::Wide(target), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    Check(out != INVALID_HANDLE_VALUE && WriteFile(out, text.data(), DWORD(text.size()), &wrote, nullptr),
          "what the sheets must show is written for the runner");
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
}

}  // namespace PrintingWineTest
