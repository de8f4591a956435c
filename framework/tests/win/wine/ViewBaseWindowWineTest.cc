// The view window base under Wine, over a window of the test's own that lays a 1224 x 792 point
// page out at half a pixel a point: the window's pixels, read back through GDI, equal the page
// items as the core draws them over the white page, with the grey around the page; the printer
// boundaries of letter pages cross it once, at x = 612 points; scrolling moves the picture by the
// scroll position; a window without a document paints stock grey; the view's and the
// notification's repaints reach the window.

#include "ViewBaseWindowWineTest.h"

#include "../support/PageFixtures.h"
#include "WineChecks.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/ShellFacade.h"
#include "win/windows/ViewBaseWindow.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using WineChecks::Check;
using WineChecks::Pump;

constexpr int kClientWidth = 700, kClientHeight = 450;
constexpr double kScale = 0.5;
// The page in view pixels: 1224 x 792 points at half a pixel a point.
constexpr int kPageWidth = 612, kPageHeight = 396;

class TestViewWindow final : public ViewBaseWindow {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_PAINT: Paint(); return 0;
        case WM_ERASEBKGND: return 1;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }
    void UpdateLayout() override {
        ShellFacade::SetViewMatrix(View(), {kScale, 0, 0, kScale, 0, 0});
        const WinViews::RectD page = ShellFacade::PageBounds(View());
        fViewSpace = {page.left * kScale, page.top * kScale, page.right * kScale, page.bottom * kScale};
        fDocumentPixelBounds = {0, 0, int(std::ceil(fViewSpace.right)), int(std::ceil(fViewSpace.bottom))};
        ++layouts;
    }
    void Draw(const WinViews::RectI& area, const ViewDrawContext& context) override {
        ++draws;
        const RECT r{area.left, area.top, area.right, area.bottom};
        FillRect(context.dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
        // Letter pages, as a printer of that paper would give them.
        DrawPageBoundaries({612, 792}, context);
        DrawPageItems(area, context);
    }
    bool Show(ShellFacade::DocumentId document) {
        if (document && !OpenView(document)) return false;
        if (document) UpdateLayout();
        return true;
    }
    void ScrollTo(WinViews::PointI position) {
        fScrollPosition = position;
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
    int draws = 0;
    int layouts = 0;
};

void RegisterTestViewClass() {
    static bool registered = false;
    if (registered) return;
    WindowBase::RegisterClass(L"ShellTestViewWindow", nullptr, LoadCursorW(nullptr, IDC_ARROW), nullptr);
    registered = true;
}

TestViewWindow* MakeWindow(ShellFacade::DocumentId document) {
    RegisterTestViewClass();
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW);
    auto* window = new TestViewWindow;
    if (!WindowBase::Create(window, WS_EX_TOOLWINDOW, L"ShellTestViewWindow", L"view", WS_POPUP | WS_BORDER, 250, 120,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr))
        return nullptr;
    if (!window->Show(document)) {
        DestroyWindow(window->hwnd);
        return nullptr;
    }
    ShowWindow(window->hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(window->hwnd);
    return window;
}

// The window's client pixels as GDI reads them back: 0x00RRGGBB, top-down.
std::vector<DWORD> ClientPixels(HWND window) {
    const HDC dc = GetDC(window);
    std::vector<DWORD> pixels = WineChecks::ReadPixels(dc, kClientWidth, kClientHeight);
    ReleaseDC(window, dc);
    return pixels;
}

DWORD At(const std::vector<DWORD>& pixels, int x, int y) { return pixels[std::size_t(y) * kClientWidth + std::size_t(x)]; }

using WineChecks::Hex;
using WineChecks::Near;
using WineChecks::OverWhite;

void TestWithoutADocument() {
    TestViewWindow* window = MakeWindow(0);
    Check(window != nullptr, "a view window without a document is made");
    if (!window) return;
    const auto pixels = ClientPixels(window->hwnd);
    Check(At(pixels, 10, 10) == 0x808080 && At(pixels, kClientWidth - 1, kClientHeight - 1) == 0x808080 && window->draws == 0,
          "without a document the window paints stock grey and draws nothing");
    DestroyWindow(window->hwnd);
}

void TestPagePixels(ShellFacade::DocumentId document, const std::string& screenshot) {
    TestViewWindow* window = MakeWindow(document);
    Check(window != nullptr && window->View() != 0, "a view window shows the document");
    if (!window) return;
    const auto pixels = ClientPixels(window->hwnd);
    if (!screenshot.empty()) WineChecks::SaveBMP(WineChecks::CaptureScreen(), screenshot);
    Check(At(pixels, kPageWidth + 20, 50) == 0xF0F0F0 && At(pixels, 50, kPageHeight + 20) == 0xF0F0F0 &&
              At(pixels, kClientWidth - 1, kClientHeight - 1) == 0xF0F0F0,
          "around the page the window is 0xF0F0F0");

    // The core's own picture of the page, over white.
    std::vector<std::uint32_t> core(std::size_t(kPageWidth) * kPageHeight);
    ShellFacade::PaintRequest request;
    request.area = {0, 0, kPageWidth, kPageHeight};
    request.visible = {0, 0, kClientWidth, kClientHeight};
    request.viewSpace = {0, 0, kPageWidth, kPageHeight};
    Check(ShellFacade::PaintPageItems(window->View(), request, core.data()), "the core paints the page items");
    constexpr int kBoundary = 306;  // x = 612 points
    int mismatches = 0, opaque = 0, dots = 0, strays = 0;
    std::string first;
    for (int y = 0; y < kPageHeight; ++y)
        for (int x = 0; x < kPageWidth; ++x) {
            const std::uint32_t drawn = core[std::size_t(y) * kPageWidth + std::size_t(x)];
            const DWORD expected = OverWhite(drawn), shown = At(pixels, x, y);
            if (x == kBoundary && (drawn >> 24) == 0) {
                // The dotted boundary where no item lies over it: its grey or the page's white.
                if (shown == 0xC0C0C0) ++dots;
                else if (shown != 0xFFFFFF) ++strays;
                continue;
            }
            if ((drawn >> 24) == 255) ++opaque;
            if (!Near(shown, expected)) {
                if (first.empty())
                    first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + Hex(shown) + " for " + Hex(expected);
                ++mismatches;
            }
            if (shown == 0xC0C0C0 && expected == 0xFFFFFF) ++strays;
        }
    Check(opaque > 10000 && mismatches == 0,
          "the window's page pixels equal the core's page items over white (" + std::to_string(opaque) + " opaque, " +
              std::to_string(mismatches) + " differ)" + first);
    Check(dots > 50 && strays == 0,
          "the letter-page boundary is dotted at x = 612 points only (" + std::to_string(dots) + " dots, " +
              std::to_string(strays) + " elsewhere)");

    // Scrolled by (100, 50): the client shows the view from (100, 50) on, the page's grey beyond it.
    window->ScrollTo({100, 50});
    const auto scrolled = ClientPixels(window->hwnd);
    int moved = 0;
    for (int y = 0; y + 50 < kPageHeight; y += 7)
        for (int x = 0; x + 100 < kPageWidth; x += 7)
            if (At(scrolled, x, y) != At(pixels, x + 100, y + 50)) ++moved;
    Check(moved == 0 && At(scrolled, kPageWidth - 100 + 5, 20) == 0xF0F0F0,
          "scrolled by (100, 50) the client shows the page from there on (" + std::to_string(moved) + " pixels differ)");
    const WinViews::RectD visible = window->GetVisibleDocumentRect();
    Check(visible == WinViews::RectD{200, 100, 1224, 792},
          "its visible rectangle is the page's part, (200, 100) to the page's corner");

    // Repaints: a document rectangle (grown by 3), and every view on "redrawAllModelViews".
    window->ScrollTo({0, 0});
    ValidateRect(window->hwnd, nullptr);
    window->InvalidateDocumentRect({100, 100, 120, 140});
    RECT update{};
    GetUpdateRect(window->hwnd, &update, FALSE);
    Check(update.left == 47 && update.top == 47 && update.right == 63 && update.bottom == 73,
          "a document rectangle repaints its pixels grown by 3");
    ValidateRect(window->hwnd, nullptr);
    ShellFacade::RedrawAllViews();
    GetUpdateRect(window->hwnd, &update, FALSE);
    Check(update.right - update.left == kClientWidth && update.bottom - update.top == kClientHeight,
          "\"redrawAllModelViews\" repaints the whole window");
    DestroyWindow(window->hwnd);
}

}  // namespace

namespace ViewBaseWindowWineTest {

void Run(const std::string& scratchFolder, const std::string& screenshot) {
    TestWithoutADocument();
    // Red, then blue, then a green one over the edge of both, on a 1224 x 792 point page.
    const std::string path = scratchFolder + "/Page.lum3";
    const bool written = PageFixtures::WriteDocument(path, 1224, 792,
                                                     {{0x00A000, 300, 300, 760, 500},
                                                      {0xFF0000, 101, 101, 401.5, 303.25},
                                                      {0x0000FF, 700, 400, 1100, 700}});
    std::string error;
    Check(written && ShellFacade::OpenDocumentFile(path, error), "the page fixture opens " + error);
    // The document window the facade opened holds the document; the test's view shows it too.
    ShellFacade::DocumentId document = 0;
    for (ShellFacade::DocumentId id = 1; id < 100; ++id)
        if (ShellFacade::DocumentIsOpen(id) && ShellFacade::DocumentTitle(id) == "Page.lum3") document = id;
    TestPagePixels(document, screenshot);
    Pump(50);
}

}  // namespace ViewBaseWindowWineTest
