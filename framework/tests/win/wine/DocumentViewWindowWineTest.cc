// The document view window under Wine, in the document window the frame opened for the page
// fixture: the client's pixels, read back through GDI, equal the core's own painting of the
// visible part of the page at the window's zoom and scroll; the zoom commands, the wheel, the
// keys and mouse sequences sent as messages zoom, scroll, select and move, and the title follows.

#include "DocumentViewWindowWineTest.h"

#include "WineChecks.h"
#include "win/base/WinUIGlobals.h"
#include "win/core/DocumentViewTools.h"
#include "win/core/ShellFacade.h"
#include "win/shell/DocumentWindows.h"
#include "win/shell/MDIFrameWindow.h"
#include "win/windows/DocumentViewWindow.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using WineChecks::Check;
using WineChecks::Pump;

std::string Title(HWND window) { return WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(window)); }

std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06lx", static_cast<unsigned long>(value));
    return text;
}

// A premultiplied pixel of the core over the white page.
DWORD OverWhite(std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> 24;
    DWORD out = 0;
    for (int shift = 0; shift < 24; shift += 8) out |= ((((pixel >> shift) & 0xFF) + 255 - alpha) & 0xFF) << shift;
    return out;
}

bool Near(DWORD a, DWORD b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
    return true;
}

SIZE ClientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The window base's own scroll position and page pixels.
const ViewBaseWindow& Base(const DocumentViewWindow& view) { return view; }

// The client's pixels against the core's painting of the same view rectangle over white (the
// grey beyond the page aside); how many differ, with the first.
int CompareWithCore(DocumentViewWindow& view, bool highlight, std::string& first, int& opaque) {
    UpdateWindow(view.hwnd);
    const SIZE size = ClientSize(view.hwnd);
    const HDC dc = GetDC(view.hwnd);
    const std::vector<DWORD> shown = WineChecks::ReadPixels(dc, size.cx, size.cy);
    ReleaseDC(view.hwnd, dc);
    const WinViews::PointI scroll = Base(view).ScrollPosition();
    const WinViews::RectI page = Base(view).DocumentPixelBounds();
    const int right = std::min<int>(size.cx, page.right - scroll.x), bottom = std::min<int>(size.cy, page.bottom - scroll.y);
    if (right <= 0 || bottom <= 0) return -1;
    ShellFacade::DocumentPaintRequest request;
    request.paint.area = {scroll.x, scroll.y, scroll.x + right, scroll.y + bottom};
    request.paint.visible = {scroll.x, scroll.y, scroll.x + size.cx, scroll.y + size.cy};
    request.paint.viewSpace = {0, 0, double(page.right), double(page.bottom)};
    request.highlight = highlight;
    std::vector<std::uint32_t> core(std::size_t(right) * std::size_t(bottom));
    bool busy = false;
    if (!ShellFacade::PaintDocumentView(view.View(), request, core.data(), busy)) return -1;
    int differ = 0;
    opaque = 0;
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < right; ++x) {
            const std::uint32_t drawn = core[std::size_t(y) * std::size_t(right) + std::size_t(x)];
            if ((drawn >> 24) == 255) ++opaque;
            const DWORD expected = OverWhite(drawn), got = shown[std::size_t(y) * std::size_t(size.cx) + std::size_t(x)];
            if (Near(got, expected)) continue;
            if (first.empty())
                first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + Hex(got) + " for " + Hex(expected);
            ++differ;
        }
    return differ;
}

void TestPixels(DocumentViewWindow& view, const std::string& when) {
    std::string first;
    int opaque = 0;
    const int differ = CompareWithCore(view, true, first, opaque);
    Check(differ == 0 && opaque > 5000, "the view window shows the core's painting of the page " + when + " (" +
                                            std::to_string(opaque) + " opaque, " + std::to_string(differ) + " differ)" + first);
}

}  // namespace

namespace DocumentViewWindowWineTest {

void Run(const std::string& title, const std::string& screenshot) {
    MDIChildDocumentWindow* child = nullptr;
    for (auto* window : DocumentWindowManagerWin::AllWindows())
        if (ShellFacade::DocumentTitle(window->GetDocument()) == title) child = window;
    DocumentViewWindow* view = child ? child->ViewWindow() : nullptr;
    Check(view != nullptr && view->View() != 0, "the document window shows its page in a document view window");
    if (!view) return;
    SendMessageW(GetParent(child->hwnd), WM_MDIACTIVATE, WPARAM(child->hwnd), 0);
    SetWindowPos(child->hwnd, HWND_TOP, 0, 0, 640, 480, SWP_SHOWWINDOW);
    Pump(100);
    const SIZE client = ClientSize(view->hwnd);
    Check(client.cx > 500 && client.cy > 300, "the view window fills the child's client area");
    const auto command = [&](int id) { SendMessageW(child->hwnd, WM_COMMAND, WPARAM(id), 0); };

    // 100 %: 1224 x 792 points at the display resolution, wider and taller than the client.
    const double ppp = ShellFacade::DisplayResolution();
    const WinViews::RectI page = Base(*view).DocumentPixelBounds();
    Check(Title(child->hwnd) == title + " @ 100%" && std::abs(page.right - 1224 * ppp) < 1 && std::abs(page.bottom - 792 * ppp) < 1,
          "at 100 % the page is 1224 x 792 points at " + std::to_string(ppp) + " pixels a point");
    TestPixels(*view, "at 100 %");

    // The scroll bars' requests, the wheel and its Ctrl.
    SendMessageW(view->hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
    const int line = client.cy / 10 + 1;
    Check(Base(*view).ScrollPosition().y == line, "a line down scrolls a tenth of the client and a pixel (" +
                                                std::to_string(Base(*view).ScrollPosition().y) + ")");
    SendMessageW(view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), 0);
    Check(Base(*view).ScrollPosition().y == 3 * line, "two notches of the wheel scroll two lines down");
    SendMessageW(view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, -WHEEL_DELTA), 0);
    Check(Base(*view).ScrollPosition().x == client.cx / 10 + 1, "with Shift the wheel scrolls across");
    SendMessageW(view->hwnd, WM_HSCROLL, SB_RIGHT, 0);
    Check(Base(*view).ScrollPosition().x == page.right - client.cx, "to the end: the page's right edge at the client's");
    TestPixels(*view, "scrolled");
    SendMessageW(view->hwnd, WM_HSCROLL, SB_LEFT, 0);
    SendMessageW(view->hwnd, WM_VSCROLL, SB_TOP, 0);

    POINT centre{client.cx / 2, client.cy / 2};
    ClientToScreen(view->hwnd, &centre);
    SendMessageW(view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), MAKELPARAM(centre.x, centre.y));
    Check(Title(child->hwnd) == title + " @ 125%", "Ctrl and the wheel zoom in: " + Title(child->hwnd));
    command(40132);
    Check(Title(child->hwnd) == title + " @ 100%", "Zoom Out goes back a level: " + Title(child->hwnd));
    command(40133);
    const WinViews::RectI fitted = Base(*view).DocumentPixelBounds();
    Check(fitted.right <= client.cx && fitted.bottom <= client.cy &&
              (fitted.right >= client.cx - 1 || fitted.bottom >= client.cy - 1) && Base(*view).ScrollPosition().x == 0,
          "Fit in Window shows the whole page across the client: " + Title(child->hwnd));
    TestPixels(*view, "fitted");
    command(40131);
    command(40134);
    Check(Title(child->hwnd) == title + " @ 100%", "Actual Size gives 100 % again");
    // The tools below work in client pixels from the page's top-left corner.
    SendMessageW(view->hwnd, WM_HSCROLL, SB_LEFT, 0);
    SendMessageW(view->hwnd, WM_VSCROLL, SB_TOP, 0);

    // The tools by their keys; a band from the paper over the red rectangle selects it.
    SendMessageW(view->hwnd, WM_CHAR, 'z', 0);
    const int zoomTool = view->ToolIndex();
    SendMessageW(view->hwnd, WM_CHAR, 'x', 0);
    const int stillZoom = view->ToolIndex();
    SendMessageW(view->hwnd, WM_CHAR, 'S', 0);
    Check(zoomTool == DocumentViewTools::kZoomTool && stillZoom == zoomTool && view->ToolIndex() == DocumentViewTools::kSelectionTool,
          "Z chooses the zoom tool, X nothing, S the selection tool");
    const int red = int(120 * ppp);  // inside the red rectangle, (101, 101) to (401.5, 303.25)
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    SendMessageW(view->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(red, red));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, At(red, red));
    Check(ShellFacade::HasSelection(view->View()) && ShellFacade::RepaintSelectedItems(view->View()) == 1,
          "a band dragged from the paper over the red rectangle selects it alone");
    std::string first;
    int opaque = 0;
    Check(CompareWithCore(*view, true, first, opaque) == 0, "the selection's wash and outlines show as the core paints them" + first);
    if (!screenshot.empty()) WineChecks::SaveBMP(WineChecks::CaptureScreen(), screenshot);

    // Arrows nudge by a pixel, with Shift by ten: one undo step each.
    const std::string before = ShellFacade::DescribeItemAt(view->View(), {int(102 * ppp), red});
    SendMessageW(view->hwnd, WM_KEYDOWN, VK_RIGHT, 0);
    Check(SendMessageW(child->hwnd, MDIFrameWindow::kMsgIsCommandEnabled, 57643, 0) == 1, "the arrow key moved the selection");
    command(57643);
    // A drag of the selected item moves it by the whole drag.
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(red, red));
    SendMessageW(view->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(red - 60, red));
    SendMessageW(view->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(red - 100, red));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, At(red - 100, red));
    const int leftEdge = int(101 * ppp) - 100;
    Check(ShellFacade::DescribeItemAt(view->View(), {leftEdge + 3, red}) == before &&
              ShellFacade::DescribeItemAt(view->View(), {leftEdge - 3, red}) != before,
          "dragging the selected rectangle 100 pixels left moves it by the whole drag");
    command(57643);
    Check(ShellFacade::DescribeItemAt(view->View(), {leftEdge + 3, red}) != before, "one Undo takes the whole drag back");

    // The zoom tool: a click zooms in about the point, Alt-click out; the space bar holds the hand.
    SendMessageW(view->hwnd, WM_CHAR, 'z', 0);
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, At(100, 100));
    const std::string zoomedIn = Title(child->hwnd);
    SendMessageW(view->hwnd, WM_SYSKEYDOWN, VK_MENU, 0);
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, At(100, 100));
    SendMessageW(view->hwnd, WM_SYSKEYUP, VK_MENU, 0);
    // The document changed: its title ends in " *".
    Check(zoomedIn.rfind(title + " @ 125%", 0) == 0 && Title(child->hwnd).rfind(title + " @ 100%", 0) == 0,
          "the zoom tool's click zooms in (" + zoomedIn + ") and its Alt-click out (" + Title(child->hwnd) + ")");
    SendMessageW(view->hwnd, WM_HSCROLL, SB_LEFT, 0);
    SendMessageW(view->hwnd, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(view->hwnd, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(300, 300));
    SendMessageW(view->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(250, 260));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, At(250, 260));
    SendMessageW(view->hwnd, WM_KEYUP, VK_SPACE, 0);
    Check(Base(*view).ScrollPosition().x == 50 && Base(*view).ScrollPosition().y == 40 && view->ToolIndex() == DocumentViewTools::kZoomTool,
          "with the space bar down a drag moves the page as the hand does, and the zoom tool comes back");
    SendMessageW(view->hwnd, WM_CHAR, 's', 0);
    TestPixels(*view, "after the tools");
}

}  // namespace DocumentViewWindowWineTest
