/*
 * Paints two rulers with their cursor marks and lets a drag from the corner box move their zero
 * points. A ruler's setters change its scale or mark and invalidate; Paint then asks the scale for
 * ticks and labels and draws them through one along/across mapping that serves both directions.
 * The corner box borrows pointers to both rulers: moving with the button down creates a
 * colour-keyed popup with a cross, and letting go sets both zeros and destroys the popup. The
 * window classes must be registered before any Create, which the start-up callback at the end
 * arranges.
 */
#include "win/windows/RulerWindows.h"

#include <cmath>

namespace {

// The overlay's key colour; it must equal the white OverWindow fills with, or the fill would hide
// the document.
constexpr COLORREF kWhite = 0xFFFFFF;

// A dotted line (every other pixel) inverted, from (x, y) `length` pixels right or down.
void InvertDots(HDC dc, int x, int y, int length, bool down) {
    // Inversion keeps the dots visible on light and dark pixels alike. A length of 5 touches
    // offsets 0, 2 and 4.
    for (int i = 0; i < length; i += 2) PatBlt(dc, down ? x : x + i, down ? y + i : y, 1, 1, DSTINVERT);
}

// A dotted black cross through (x, y) over a white client.
void DottedCross(HDC dc, const RECT& client, int x, int y) {
    // Dots are counted from the client's edges and not from the crossing, so they don't crawl
    // along a line while the cross moves.
    for (int i = client.left; i < client.right; i += 2) SetPixel(dc, i, y, 0);
    for (int i = client.top; i < client.bottom; i += 2) SetPixel(dc, x, i, 0);
}

// The cross over the document window, its white keyed out.
class OverWindow final : public WindowBase {
public:
    POINT cross{0, 0};
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(hwnd, &paint);
        RECT client{};
        GetClientRect(hwnd, &client);
        // Filling the whole client removes the previous cross.
        FillRect(dc, &client, HBRUSH(GetStockObject(WHITE_BRUSH)));
        DottedCross(dc, client, cross.x, cross.y);
        EndPaint(hwnd, &paint);
        return 0;
    }
};

}  // namespace

// ---- rulers ----

RulerWindow* RulerWindow::Create(HWND parent, bool vertical) {
    return static_cast<RulerWindow*>(WindowBase::Create(new RulerWindow(vertical), 0, vertical ? L"VRulerWindow" : L"HRulerWindow",
                                                        L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr));
}

void RulerWindow::RegisterWindowClasses() {
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    // The rulers get no background brush: Paint covers the whole client from its buffer, and
    // erasing first would flicker.
    WindowBase::RegisterClass(L"HRulerWindow", icon, arrow, nullptr);
    WindowBase::RegisterClass(L"VRulerWindow", icon, arrow, nullptr);
    // Without CS_DBLCLKS the corner box would never receive WM_LBUTTONDBLCLK.
    WindowBase::RegisterClass(L"RulerCentererWindow", icon, arrow, HBRUSH(GetStockObject(WHITE_BRUSH)),
                              CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    WindowBase::RegisterClass(L"OverWindow", icon, arrow, HBRUSH(GetStockObject(WHITE_BRUSH)), 0);
}

void RulerWindow::SetView(double origin, double pointsPerPixel) {
    fScale.SetView(origin, pointsPerPixel, WinRulers::UserUnit());
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The mark's pixel with one to spare on either side, over the full depth: pixel 40 gives 39 to 42,
// the end excluded.
RECT RulerWindow::Strip(int pixel) const {
    return fVertical ? RECT{-1, pixel - 1, WinRulers::kWindowDepth, pixel + 2} : RECT{pixel - 1, -1, pixel + 2, WinRulers::kWindowDepth};
}

void RulerWindow::SetCursorMark(int pixel) {
    // The first call has no old mark to remove. Later ones repaint the old strip, because the mark
    // is inverted into the picture and goes only when that part is drawn anew.
    if (fMarkShown) {
        const RECT old = Strip(fMark);
        InvalidateRect(hwnd, &old, TRUE);
    }
    fMarkShown = true;
    fMark = pixel;
    const RECT now = Strip(fMark);
    InvalidateRect(hwnd, &now, TRUE);
}

void RulerWindow::SetZeroAt(int pixel) {
    fScale.SetZeroAt(pixel);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void RulerWindow::ResetZero() {
    fScale.ResetZero();
    InvalidateRect(hwnd, nullptr, TRUE);
}

void RulerWindow::Paint() {
    PAINTSTRUCT paint;
    const HDC target = BeginPaint(hwnd, &paint);
    WinUIGlobals::OffscreenPaint pass = WinUIGlobals::BeginOffscreenPaint(fBuffer, hwnd, target);
    const HDC dc = pass.memory;
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, HBRUSH(GetStockObject(WHITE_BRUSH)));
    const int first = 0, last = fVertical ? client.bottom : client.right;
    // Swaps the axes for the vertical ruler: point(30, 4) is x 30, y 4 on the horizontal ruler and
    // x 4, y 30 on the vertical one.
    const auto point = [this](int along, int across) { return fVertical ? POINT{across, along} : POINT{along, across}; };

    const WinRulers::Marks marks = fScale.MarksBetween(first, last);
    for (const WinRulers::TickColumn& tick : marks.ticks) {
        const HBRUSH grey = CreateSolidBrush(RGB(tick.grey, tick.grey, tick.grey));
        // FillRect leaves out the right and bottom edges, so along + 1 makes the tick one pixel
        // wide; after the swap `a` is still the upper left corner.
        const POINT a = point(tick.along, tick.top), b = point(tick.along + 1, WinRulers::kDepth);
        const RECT r{a.x, a.y, b.x, b.y};
        FillRect(dc, &r, grey);
        DeleteObject(grey);
    }
    const HFONT font = CreateFontW(10, 6, 0, 0, 100, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   CLEARTYPE_QUALITY, FF_SWISS, nullptr);
    const HGDIOBJ previousFont = SelectObject(dc, font);
    SetTextColor(dc, 0);
    SetBkMode(dc, TRANSPARENT);
    for (const WinRulers::LabelAt& label : marks.labels) {
        const WinUIGlobals::WideText text = WinUIGlobals::FromUTF8(label.text);
        if (!fVertical) {
            // The text starts two pixels past its tick. The far right edge has no effect on
            // left-aligned, unclipped text.
            RECT box{label.along + 2, 1, label.along + 1000, WinRulers::kDepth};
            DrawTextW(dc, WinUIGlobals::Wide(text), int(text.size()), &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
            continue;
        }
        // A quarter turn clockwise: text (tx, ty) lands at (depth - ty, along + tx), reading down.
        const int saved = SaveDC(dc);
        // World transforms work only in GM_ADVANCED. RestoreDC brings back the mode and the
        // transform together, so turns don't pile up from label to label.
        SetGraphicsMode(dc, GM_ADVANCED);
        // For a label at 50 the box's left edge, 2, lands at y 52: the same gap after the tick as
        // on the horizontal ruler.
        const XFORM turn{0, 1, -1, 0, FLOAT(WinRulers::kDepth), FLOAT(label.along)};
        ModifyWorldTransform(dc, &turn, MWT_LEFTMULTIPLY);
        RECT box{2, 0, 1000, WinRulers::kDepth - 1};
        // DT_BOTTOM sets the text's lower edge at depth - 1, which the turn maps to x 1, next to
        // the ruler's outer edge.
        DrawTextW(dc, WinUIGlobals::Wide(text), int(text.size()), &box, DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
        RestoreDC(dc, saved);
    }
    // The font must be out of the device context before it can be deleted.
    SelectObject(dc, previousFont);
    DeleteObject(font);
    const POINT from = point(first, WinRulers::kDepth), to = point(last, WinRulers::kDepth);
    MoveToEx(dc, from.x, from.y, nullptr);
    // LineTo omits its end point, which lies just outside the client, so the base line still
    // reaches the last pixel.
    LineTo(dc, to.x, to.y);
    // Drawn last, so that it inverts the finished ticks, labels and base line; the extra pixel of
    // length takes it as far as that line.
    if (fMarkShown) {
        const POINT at = point(fMark, 0);
        InvertDots(dc, at.x, at.y, WinRulers::kDepth + 1, !fVertical);
    }
    WinUIGlobals::EndOffscreenPaint(pass);
    EndPaint(hwnd, &paint);
}

LRESULT RulerWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_CREATE: return 0;
        case WM_PAINT: Paint(); return 0;
        default: break;
        }
    } catch (...) {
        ReportCurrentException();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- the corner box ----

RulerCentererWindow* RulerCentererWindow::Create(HWND parent, RulerWindow* horizontal, RulerWindow* vertical) {
    // The box is placed at the parent's client origin, and the drag code depends on it: it uses
    // the box's coordinates as the parent's.
    return static_cast<RulerCentererWindow*>(WindowBase::Create(new RulerCentererWindow(horizontal, vertical), 0,
                                                                L"RulerCentererWindow", L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                                                WinRulers::kWindowDepth, WinRulers::kWindowDepth, parent, nullptr));
}

// Harmless without an overlay, so a finished drag and WM_DESTROY can both call it. The handle
// leaves the list of floating windows while it is still valid.
void RulerCentererWindow::EndOverlay() {
    if (!fOverlay) return;
    WindowBase::RemoveFloatingWindow(fOverlay);
    DestroyWindow(fOverlay);
    fOverlay = nullptr;
}

LRESULT RulerCentererWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        // Meaningful for the mouse messages only; the sign matters because a captured pointer can
        // go left of or above the box.
        const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
        switch (message) {
        case WM_CREATE: return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = BeginPaint(hwnd, &paint);
            RECT client{};
            GetClientRect(hwnd, &client);
            // A client 21 pixels wide puts the crossing at round(8.4) = 8.
            DottedCross(dc, client, int(std::lround(0.4 * client.right)), int(std::lround(0.4 * client.bottom)));
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_LBUTTONDOWN:
            SetCapture(hwnd);
            // The overlay is not made yet: a press released without a move must leave the zeros
            // alone, and button-up takes the overlay's existence as the sign of a move.
            fDragging = true;
            return 0;
        case WM_MOUSEMOVE: {
            if (!fDragging) break;
            const HWND parent = GetParent(hwnd);
            if (!fOverlay) {
                // Over the document window's client area; white is keyed out, so only the cross shows.
                RECT area{};
                GetClientRect(parent, &area);
                POINT origin{0, 0};
                // A popup is placed in screen coordinates, unlike a child window.
                ClientToScreen(parent, &origin);
                auto* over = new OverWindow;
                // WS_EX_NOACTIVATE leaves the activation where it was. If creation fails, fOverlay
                // stays null and the next move tries again.
                if (WindowBase::Create(over, WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"OverWindow", L"",
                                       WS_POPUP, origin.x, origin.y, area.right, area.bottom, parent, nullptr)) {
                    fOverlay = over->hwnd;
                    // The key is set before the window is shown, as a layered window stays
                    // invisible until it has its attributes.
                    SetLayeredWindowAttributes(fOverlay, kWhite, 0, LWA_COLORKEY);
                    WindowBase::AddFloatingWindow(fOverlay);
                    ShowWindow(fOverlay, SW_SHOWNOACTIVATE);
                }
            }
            if (auto* over = static_cast<OverWindow*>(WindowBase::FromHandle(fOverlay))) {
                // The box lies at the parent's client origin: the same coordinates.
                over->cross = {x, y};
                InvalidateRect(fOverlay, nullptr, TRUE);
                // Paints now, so the cross keeps up with the pointer.
                UpdateWindow(fOverlay);
            }
            return 0;
        }
        case WM_LBUTTONUP:
            if (!fDragging) break;
            fDragging = false;
            ReleaseCapture();
            if (fOverlay) {
                // The point counts from the parent's origin, the rulers from the far side of the
                // box, hence the subtraction. A release inside the box gives a negative pixel, a
                // zero before the ruler's start.
                if (fHorizontal) fHorizontal->SetZeroAt(x - WinRulers::kWindowDepth);
                if (fVertical) fVertical->SetZeroAt(y - WinRulers::kWindowDepth);
                EndOverlay();
            }
            return 0;
        // The first click has gone through down and up without effect, and the second release
        // finds fDragging false and is passed over.
        case WM_LBUTTONDBLCLK:
            if (fHorizontal) fHorizontal->ResetZero();
            if (fVertical) fVertical->ResetZero();
            return 0;
        // Removes the cross if the box is destroyed in the middle of a drag; the default handling
        // still follows.
        case WM_DESTROY: EndOverlay(); break;
        default: break;
        }
    } catch (...) {
        ReportCurrentException();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

namespace {
// One callback registers all four classes, the overlay's included.
struct RegisterRulerClasses {
    RegisterRulerClasses() { StartupCallbacks::Add(RulerWindow::RegisterWindowClasses); }
} gRegisterRulerClasses;
}  // namespace
