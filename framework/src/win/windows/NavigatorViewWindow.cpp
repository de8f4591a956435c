/*
 * Shows a whole page scaled into the client area, frames the part another document window
 * displays, and turns presses and drags into recentring of that window. SetDocumentViewWindow
 * opens a second view of the same document; UpdateLayout derives its matrix, scroll position and
 * pixel bounds from the client size; the base class's Paint then reaches Draw, which relies on
 * them. Input runs the other way, from WindowProc through the drag state to Recentre, which calls
 * ZoomTo on the followed window. The pointer to that window is borrowed, and while it is null
 * neither Draw nor Recentre does anything.
 */
#include "win/windows/NavigatorViewWindow.h"

#include "win/windows/DocumentViewWindow.h"

#include <cmath>
#include <limits>

namespace {

// NaN stands for "not set", because any finite number, zero and negatives included, can be a real
// coordinate.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
constexpr COLORREF kFrameColour = 0x0000FF;  // red

bool IsSet(const WinViews::RectD& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

}  // namespace

NavigatorViewWindow::NavigatorViewWindow(std::function<void()> refreshed)
    : fRefreshed(std::move(refreshed)), fVisibleRect{kUnset, kUnset, kUnset, kUnset} {}

NavigatorViewWindow* NavigatorViewWindow::Create(HWND palette, std::function<void()> refreshed) {
    return static_cast<NavigatorViewWindow*>(WindowBase::Create(new NavigatorViewWindow(std::move(refreshed)), 0,
                                                                L"NavigatorViewWindow", L"", WS_CHILD, CW_USEDEFAULT,
                                                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, palette, nullptr));
}

void NavigatorViewWindow::RegisterWindowClass() {
    WindowBase::RegisterClass(L"NavigatorViewWindow", LoadIconW(nullptr, IDI_APPLICATION), LoadCursorW(nullptr, IDC_ARROW),
                              nullptr);
}

void NavigatorViewWindow::SetDocumentViewWindow(DocumentViewWindow* window) {
    // Focus coming back to the window followed keeps the overview's view and its drawn pictures.
    if (window && window == fDocumentViewWindow && View()) {
        UpdateVisibleRect();
        return;
    }
    fDocumentViewWindow = window;
    bool following = false;
    if (window) {
        try {
            // The overview's own plain view of the followed document.
            following = OpenView(window->Document());
            if (following) {
                // Read before Refresh, so that the palette's callback already finds the new window
                // and its rectangle.
                fVisibleRect = window->GetVisibleDocumentRect();
                Refresh();
            }
        } catch (...) {
            ReportCurrentException();
            following = false;
        }
    }
    // Also reached when an exception came after the view was opened, which is why the view is
    // closed here as well.
    if (!following) {
        fDocumentViewWindow = nullptr;
        CloseView();
        fVisibleRect = {kUnset, kUnset, kUnset, kUnset};
    }
    UpdateLayout();
}

void NavigatorViewWindow::UpdateVisibleRect() {
    if (!fDocumentViewWindow) return;
    fVisibleRect = fDocumentViewWindow->GetVisibleDocumentRect();
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
    Refresh();
}

void NavigatorViewWindow::Refresh() {
    if (fRefreshed) fRefreshed();
    if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
}

void NavigatorViewWindow::UpdateLayout() {
    if (!hwnd) return;
    if (fDocumentViewWindow) {
        RECT client{};
        GetClientRect(hwnd, &client);
        const WinViews::RectD page = ShellFacade::PageBounds(View());
        // Matrix, scroll and bounds belong together: Paint clips to the bounds shifted by the
        // scroll, so replacing only some of them would misplace the page.
        const WinViews::OverviewLayout layout =
            WinViews::LayOutOverview({client.right - client.left, client.bottom - client.top},
                                     {page.right - page.left, page.bottom - page.top});
        ShellFacade::SetViewMatrix(View(), layout.documentToView);
        fScrollPosition = layout.scroll;
        fDocumentPixelBounds = layout.documentPixelBounds;
        fViewSpace = layout.viewSpace;
    } else {
        fScrollPosition = {};
        fDocumentPixelBounds = {0, 0, 0, 0};
    }
    Refresh();
}

// `area` is in view pixels; Paint's world transform takes the scroll off, so nothing here
// subtracts it.
void NavigatorViewWindow::Draw(const WinViews::RectI& area, const ViewDrawContext& context) {
    if (!fDocumentViewWindow) return;
    const RECT r{area.left, area.top, area.right, area.bottom};
    FillRect(context.dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
    // The followed window's view decides whether boundaries show, but they are drawn with the
    // overview's own matrix.
    if (context.hasVisibleRects && ShellFacade::ViewDrawsPageBoundaries(fDocumentViewWindow->View()))
        DrawPageBoundaries(GetPrintPageSize(), context);
    DrawPageItems(area, context);
    if (!IsSet(fVisibleRect)) return;
    // The followed window's part of the page: two nested one-pixel outlines, the outer one on the
    // pixels of the rectangle's left and top edges and just inside its right and bottom ones.
    const WinViews::RectI v = DocumentRectToViewRect(fVisibleRect);
    const HBRUSH red = CreateSolidBrush(kFrameColour);
    RECT frame{v.left, v.top, v.right, v.bottom};
    FrameRect(context.dc, &frame, red);
    // With edges at 10 and 50 the first outline covers pixels 10 and 49, the second 11 and 48.
    InflateRect(&frame, -1, -1);
    FrameRect(context.dc, &frame, red);
    DeleteObject(red);
}

void NavigatorViewWindow::Recentre(LPARAM clientPoint) {
    if (!fDocumentViewWindow || !fDrag.Move(std::int64_t(clientPoint))) return;
    // The casts to short keep the sign: under capture the pointer may be left of the client, where
    // -5 would otherwise read as 65531.
    const WinViews::PointI view{short(LOWORD(clientPoint)) + fScrollPosition.x,
                                short(HIWORD(clientPoint)) + fScrollPosition.y};
    // Handing back the current zoom leaves the scale alone and moves only the centre.
    fDocumentViewWindow->ZoomTo(fDocumentViewWindow->Zoom(), ViewPixelToDocument(view));
    UpdateWindow(hwnd);
}

LRESULT NavigatorViewWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_CREATE: return 0;
        case WM_SIZE: UpdateLayout(); return 0;
        case WM_PAINT:
            Paint();
            // Painted at once, since WM_PAINT otherwise waits until the queue holds no more mouse
            // messages.
            if (fDocumentViewWindow) UpdateWindow(fDocumentViewWindow->hwnd);
            return 0;
        case WM_LBUTTONDOWN:
            // Press has to precede Recentre, which asks the same drag state whether to act.
            fDrag.Press();
            SetCapture(hwnd);
            Recentre(lParam);
            return 0;
        case WM_MOUSEMOVE: Recentre(lParam); return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            // Not done for WM_CAPTURECHANGED, where it would take the capture from the window that
            // has just got it.
            if (message == WM_LBUTTONUP) ReleaseCapture();
            fDrag.Release();
            return 0;
        default: break;
        }
    } catch (...) {
        ReportCurrentException();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

namespace {
// Constructing this global puts the registration on the start-up list; Create needs the class to
// exist.
struct RegisterNavigatorViewWindowClass {
    RegisterNavigatorViewWindowClass() { StartupCallbacks::Add(NavigatorViewWindow::RegisterWindowClass); }
} gRegisterNavigatorViewWindowClass;
}  // namespace
