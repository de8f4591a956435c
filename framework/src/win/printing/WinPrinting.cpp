#include "win/printing/WinPrinting.h"

#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/ShellPrompts.h"

#include <commdlg.h>
#include <winspool.h>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace WinPrinting {
namespace {

// Every configuration a document keeps, in the order taken; a closed document's goes at the next
// lookup.
std::vector<std::pair<ShellFacade::DocumentId, std::shared_ptr<Config>>> gPrintConfigs;

// The print dialog's flags: no selection, no page numbers, a device context returned, copies
// and collation kept in the device mode, no current page.
constexpr DWORD kPrintFlags = PD_NOSELECTION | PD_NOPAGENUMS | PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOCURRENTPAGE;

WinPrint::PrintableArea AreaOf(HDC dc) {
    return {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), double(GetDeviceCaps(dc, HORZSIZE)),
            double(GetDeviceCaps(dc, VERTSIZE))};
}

// Deletes a device context when the run ends, whatever happens.
struct DeviceContext {
    HDC dc;
    ~DeviceContext() {
        if (dc) DeleteDC(dc);
    }
};

// Replaces a handle the dialog gave back instead of the configuration's own, freeing the old one.
void TakeHandle(HGLOBAL& kept, ShellPrompts::Handle returned) {
    const auto handle = reinterpret_cast<HGLOBAL>(returned);
    if (!handle || handle == kept) return;
    if (kept) GlobalFree(kept);
    kept = handle;
}

// A handle the dialog gave back that no configuration took.
void FreeUnkept(ShellPrompts::Handle returned, HGLOBAL kept) {
    const auto handle = reinterpret_cast<HGLOBAL>(returned);
    if (handle && handle != kept) GlobalFree(handle);
}

// One printer page: the image rectangle of `tile` at the top-left of a white bitmap of a whole
// tile, stretched over the printable area.
void PrintPage(HDC printer, const WinPrint::PrintableArea& area, const WinPrint::Tiling& tiling,
               const ShellFacade::PrintImage& image, const WinPrint::Tile& tile) {
    void* bits = nullptr;
    const HBITMAP bitmap = WinUIGlobals::CreateDIB32(tiling.tileWidth, tiling.tileHeight, true, &bits, printer);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        throw std::bad_alloc();
    }
    const std::int32_t stride = tiling.tileWidth * 4;
    std::memset(bits, 255, std::size_t(stride) * std::size_t(tiling.tileHeight));
    image.CopyRect(tile.x, tile.y, tile.width, tile.height, static_cast<std::uint8_t*>(bits), stride);
    const HDC memory = CreateCompatibleDC(printer);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    StretchBlt(printer, 0, 0, area.horzRes, area.vertRes, memory, 0, 0, tiling.tileWidth, tiling.tileHeight, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

void PrintImage(HDC printer, const WinPrint::PrintableArea& area, const WinPrint::Tiling& tiling,
                const ShellFacade::PrintImage& image) {
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = L"LumoraDoc";
    if (StartDocW(printer, &document) <= 0) return;
    for (const WinPrint::Tile& tile : WinPrint::Tiles(image.Width(), image.Height(), tiling.tileWidth, tiling.tileHeight)) {
        // A page the spooler refuses is skipped; it is ended all the same.
        if (StartPage(printer) > 0) PrintPage(printer, area, tiling, image, tile);
        EndPage(printer);
    }
    EndDoc(printer);
}

}  // namespace

Config::~Config() {
    if (fDevMode) GlobalFree(fDevMode);
    if (fDevNames) GlobalFree(fDevNames);
}

std::shared_ptr<Config> GetDefaultConfig() {
    PRINTDLGEXW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = gMainWindow;
    dialog.Flags = kPrintFlags | PD_RETURNDEFAULT;
    dialog.nStartPage = START_PAGE_GENERAL;
    if (FAILED(PrintDlgExW(&dialog)) || !dialog.hDC) {
        if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
        if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
        return nullptr;
    }
    auto config = std::make_shared<Config>();
    config->fDevMode = dialog.hDevMode;
    config->fDevNames = dialog.hDevNames;
    config->area = AreaOf(dialog.hDC);
    DeleteDC(dialog.hDC);
    return config;
}

std::shared_ptr<Config> GetConfig(ShellFacade::DocumentId document) {
    std::shared_ptr<Config> found;
    std::vector<std::pair<ShellFacade::DocumentId, std::shared_ptr<Config>>> kept;
    for (auto& entry : gPrintConfigs) {
        if (!ShellFacade::DocumentIsOpen(entry.first)) continue;
        if (entry.first == document) found = entry.second;
        kept.push_back(std::move(entry));
    }
    gPrintConfigs = std::move(kept);
    if (!found && (found = GetDefaultConfig())) gPrintConfigs.emplace_back(document, found);
    return found;
}

WinViews::PointD PageSizeInPoints(ShellFacade::DocumentId document) {
    const auto config = GetConfig(document);
    if (!config) return {WinViews::kNoPrinterPageSize, WinViews::kNoPrinterPageSize};
    return WinPrint::PageSizeInPoints(config->area);
}

bool PrinterInstalled() {
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    return needed > 0;
}

void Print(ShellFacade::DocumentId document) {
    if (!PrinterInstalled()) {
        ShellPrompts::MessageRequest message;
        message.owner = ShellPrompts::Handle(gMainWindow);
        message.caption = kNoPrinterCaption;
        message.text = kNoPrinterText;
        message.icon = ShellPrompts::Icon::kInformation;
        ShellPrompts::Current()->Message(message);
        return;
    }
    std::shared_ptr<Config> config = GetConfig(document);
    ShellPrompts::PrintRequest request;
    request.owner = ShellPrompts::Handle(gMainWindow);
    request.devMode = ShellPrompts::Handle(config ? config->fDevMode : nullptr);
    request.devNames = ShellPrompts::Handle(config ? config->fDevNames : nullptr);
    const ShellPrompts::PrintAnswer answer = ShellPrompts::Current()->Print(request);
    if (answer.result == ShellPrompts::PrintResult::kFailed) return;
    const DeviceContext printer{reinterpret_cast<HDC>(answer.dc)};
    if (answer.result == ShellPrompts::PrintResult::kCancel || !printer.dc) {
        FreeUnkept(answer.devMode, config ? config->fDevMode : nullptr);
        FreeUnkept(answer.devNames, config ? config->fDevNames : nullptr);
        return;
    }
    // Without a configuration the run makes one of its own, which is not kept.
    if (!config) config = std::make_shared<Config>();
    TakeHandle(config->fDevMode, answer.devMode);
    TakeHandle(config->fDevNames, answer.devNames);
    config->area = AreaOf(printer.dc);
    struct RedrawWhenDone {
        ~RedrawWhenDone() { ShellFacade::RedrawAllViews(); }
    } redraw;
    if (answer.result != ShellPrompts::PrintResult::kPrint) return;
    const WinPrint::Tiling tiling = WinPrint::TilingFor(config->area);
    if (tiling.tileWidth <= 0 || tiling.tileHeight <= 0) return;
    const auto image = ShellFacade::RenderForPrinting(document, tiling.pixelsPerPoint);
    if (image) PrintImage(printer.dc, config->area, tiling, *image);
}

}  // namespace WinPrinting
