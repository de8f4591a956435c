/*
 * Draws and runs the two child windows a form can put in its dialog, a colour well and a picture
 * that reports mouse drags. State flows inward through SetWell and SetPicture, which store the new
 * value and invalidate the window; the WM_PAINT that follows passes through PaintFormWindow to a
 * const Paint that works from the stored value alone. Input flows outward as messages sent to the
 * parent, marked with the control's id, so neither window acts on a click itself. Their classes
 * are registered by a start-up callback, which has to run before either Create.
 */
#include "win/dialogs/FormWindows.h"

#include "win/base/WinUIGlobals.h"
#include "win/portable/dialogs/ColorWells.h"

#include <cstring>

namespace {

const wchar_t kColorWellClass[] = L"ColorWellWindow";
const wchar_t kPreviewClass[] = L"PageItemPreviewWindow";

void RegisterFormWindows() {
    WindowBase::RegisterClass(kColorWellClass, LoadIconW(nullptr, IDI_APPLICATION), LoadCursorW(nullptr, IDC_ARROW), nullptr, 0);
    WindowBase::RegisterClass(kPreviewClass, LoadIconW(nullptr, IDI_APPLICATION), LoadCursorW(nullptr, IDC_CROSS), nullptr);
}

// Initialising this constant is what adds the callback; the comma expression discards the result
// of Add and yields true. Both Create functions name the constant so that it counts as used.
const bool kFormWindowsRegistered = (StartupCallbacks::Add(&RegisterFormWindows), true);

// Polyline through the four corners, closed.
void FormWindowOutline(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    // The right and bottom given here are drawn on, so a caller with a RECT, whose right and
    // bottom lie just outside, subtracts one first.
    const HPEN pen = CreatePen(PS_SOLID, 1, color);
    const HGDIOBJ previous = SelectObject(dc, pen);
    const POINT corners[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    Polyline(dc, corners, 5);
    // A pen cannot be deleted while it is selected into a device context, so the previous one goes
    // back first.
    SelectObject(dc, previous);
    DeleteObject(pen);
}

// WM_PAINT of a form window: its Paint over the whole client area.
template <class Window>
void PaintFormWindow(HWND hwnd, const Window& window) {
    PAINTSTRUCT paint;
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    const HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    window.Paint(dc, client);
    EndPaint(hwnd, &paint);
}

}  // namespace

ColorWellWindow* ColorWellWindow::Create(HWND parent, int id) {
    (void)kFormWindowsRegistered;
    // The style lacks WS_VISIBLE, and CW_USEDEFAULT gives a child window no useful place or size,
    // so the caller has to position and show it. For a child window the menu parameter carries the
    // control id.
    return static_cast<ColorWellWindow*>(WindowBase::Create(new ColorWellWindow, 0, kColorWellClass, L"", WS_CHILD,
                                                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                                            parent, reinterpret_cast<HMENU>(INT_PTR(id))));
}

void ColorWellWindow::SetWell(const WinForms::ColorWell& well) {
    fWell = well;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void ColorWellWindow::Paint(HDC dc, const RECT& client) const {
    const COLORREF color =
        COLORREF(WinForms::ColorToCOLORREF(fWell.red, fWell.green, fWell.blue));
    RECT r = client;
    // Only an alpha of exactly 1 takes the plain fill; any other value is blended over the two
    // halves below.
    if (fWell.hasColor && fWell.alpha == 1) {
        const HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    } else if (fWell.hasColor) {
        // The colour over white and black halves shows its transparency.
        FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
        // The triangle covers the upper left half: in a client of 100 by 40 its corners are (0,0),
        // (100,0) and (0,40), and the lower right half stays white.
        const POINT triangle[3] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}};
        const HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        const HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
        Polygon(dc, triangle, 3);
        SelectObject(dc, brush);
        SelectObject(dc, pen);
        WinUIGlobals::DrawTranslucentRect(dc, r, color, fWell.alpha);
    } else {
        FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
        const HPEN red = CreatePen(PS_SOLID, 5, RGB(255, 0, 0));
        const HGDIOBJ previous = SelectObject(dc, red);
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right, r.bottom);
        SelectObject(dc, previous);
        DeleteObject(red);
    }
    // Four nested one-pixel rings drawn last, over the fill. In a client 20 pixels wide they run
    // from 0 to 19, 1 to 18, 2 to 17 and 3 to 16. The outermost is dark grey, or lighter when the
    // well is disabled; the inner three have the face colour and set the colour apart from the
    // edge.
    for (int i = 0; i < 4; ++i)
        FormWindowOutline(dc, r.left + i, r.top + i, r.right - i - 1, r.bottom - i - 1,
                          i > 0 ? GetSysColor(COLOR_BTNFACE) : fWell.enabled ? RGB(0x40, 0x40, 0x40) : RGB(0x80, 0x80, 0x80));
}

LRESULT ColorWellWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: PaintFormWindow(hwnd, *this); return 0;
    // Sends the same WM_COMMAND a push button would, so the dialog needs no special case for a
    // well. It goes out on the press, not the release, and a disabled well swallows the click.
    case WM_LBUTTONDOWN:
        // The dialog's form opens the colour chooser.
        if (fWell.enabled)
            SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED), LPARAM(hwnd));
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

PageItemPreviewWindow* PageItemPreviewWindow::Create(HWND parent, int id) {
    (void)kFormWindowsRegistered;
    return static_cast<PageItemPreviewWindow*>(WindowBase::Create(new PageItemPreviewWindow, 0, kPreviewClass, L"", WS_CHILD,
                                                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                                                  CW_USEDEFAULT, parent,
                                                                  reinterpret_cast<HMENU>(INT_PTR(id))));
}

void PageItemPreviewWindow::SetPicture(const WinForms::Picture& picture) {
    fPicture = picture;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The position is passed on still packed. During capture it can lie outside the window, so the
// receiver must read signed halves: (-3, 10) arrives as 0x000AFFFD.
void PageItemPreviewWindow::TellMouse(WinForms::MouseAction action, LPARAM position) const {
    SendMessageW(GetParent(hwnd), kFormMouseMessage, MAKEWPARAM(GetDlgCtrlID(hwnd), WORD(action)), position);
}

LRESULT PageItemPreviewWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: PaintFormWindow(hwnd, *this); return 0;
    case WM_LBUTTONDOWN:
        fDragging = true;
        // Forgets where the previous drag ended, so that the first move of this one is told even
        // at the same spot.
        fLastPosition = -1;
        SetCapture(hwnd);
        TellMouse(WinForms::MouseAction::kPress, lParam);
        return 0;
    case WM_MOUSEMOVE:
        // Windows can send WM_MOUSEMOVE without any movement; a repeated position is not told
        // again.
        if (!fDragging || lParam == fLastPosition) break;
        fLastPosition = lParam;
        TellMouse(WinForms::MouseAction::kDrag, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (!fDragging) break;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this window before it
        // returns. The release is told last, when the drag state is already settled.
        fDragging = false;
        ReleaseCapture();
        TellMouse(WinForms::MouseAction::kRelease, lParam);
        return 0;
    // Losing the capture to another window ends the drag too, so later moves are not told until
    // the next press.
    case WM_CAPTURECHANGED:
        fDragging = false;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void PageItemPreviewWindow::Paint(HDC dc, const RECT& client) const {
    const HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &client, face);
    DeleteObject(face);
    const WinForms::Picture& p = fPicture;
    // The copy below relies on this count: 40 by 30 needs exactly 1200 pixels, copied as 4800
    // bytes. The factors are widened first so that the product cannot overflow int. A picture that
    // fails the test falls back to its caption.
    if (p.width > 0 && p.height > 0 && p.pixels.size() == std::size_t(p.width) * std::size_t(p.height)) {
        void* bits = nullptr;
        if (const HBITMAP bitmap = WinUIGlobals::CreateDIB32(p.width, p.height, true, &bits, dc)) {
            std::memcpy(bits, p.pixels.data(), p.pixels.size() * 4);
            const HDC memory = CreateCompatibleDC(dc);
            const HGDIOBJ previous = SelectObject(memory, bitmap);
            // The constant alpha of 255 leaves the blending to each pixel's own alpha. AlphaBlend
            // expects colour channels already multiplied by that alpha.
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(dc, p.x, p.y, p.width, p.height, memory, 0, 0, p.width, p.height, blend);
            SelectObject(memory, previous);
            DeleteDC(memory);
            DeleteObject(bitmap);
        }
    } else if (!p.caption.empty()) {
        // In the dialog's font, as the controls around it.
        const HGDIOBJ font = SelectObject(dc, HFONT(SendMessageW(GetParent(hwnd), WM_GETFONT, 0, 0)));
        const int mode = SetBkMode(dc, TRANSPARENT);
        RECT r = client;
        const WinUIGlobals::WideText caption = WinUIGlobals::FromUTF8(p.caption);
        // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX shows an ampersand as
        // itself instead of underlining the next letter.
        DrawTextW(dc, WinUIGlobals::Wide(caption), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SetBkMode(dc, mode);
        SelectObject(dc, font);
    }
}
