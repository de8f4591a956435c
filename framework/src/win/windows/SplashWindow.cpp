/*
 * Shows a picture with per-pixel transparency and keeps the caller in a message loop until it is
 * dismissed. The constructor decodes the picture and writes the version line into its pixels; Show
 * creates the window, hands the finished bitmap to the system, disables the main window and pumps
 * messages until fDone is set, by WindowProc or on WM_QUIT. A nesting count makes only the
 * outermost Show switch the floating palettes off and on again.
 */
#include "win/windows/SplashWindow.h"

#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"
#include "win/portable/ShellFacade.h"

#include <cstdint>
#include <vector>

namespace {
int gSplashNesting = 0;
UINT gSplashTimeLimit = 5000;
constexpr int kVersionLeft = 386;
constexpr int kVersionTop = 69;
}  // namespace

// Read when Show starts its timer, so it must be set beforehand; a splash already up, or one shown
// without a limit, is not affected.
void SplashWindow::SetTimeLimitMilliseconds(UINT milliseconds) { gSplashTimeLimit = milliseconds; }

void SplashWindow::RegisterWindowClass() {
    WindowBase::RegisterClass(L"SplashWindow", LoadIconW(gInstance, MAKEINTRESOURCEW(IDI_LUMORA)),
                              LoadCursorW(nullptr, IDC_ARROW), nullptr, 0);
}

SplashWindow::SplashWindow() {
    WinUIGlobals::PictureInfo info;
    fBitmap = WinUIGlobals::LoadPNGResource(MAKEINTRESOURCEW(IDP_SPLASH), &info);
    // The bitmap stays null when loading fails; Show tests it before drawing and the destructor
    // before deleting.
    if (!fBitmap) return;
    fWidth = info.width;
    fHeight = info.height;
    fPixels = info.pixels;
    auto* pixels = static_cast<std::uint8_t*>(fPixels);
    const std::size_t count = std::size_t(fWidth) * fHeight;
    // GDI text clears alpha where it draws: the picture's own transparency is put back afterwards.
    std::vector<std::uint8_t> alpha(count);
    // Four bytes a pixel with alpha last: pixel 2 has its alpha at byte 11.
    for (std::size_t i = 0; i < count; ++i) alpha[i] = pixels[4 * i + 3];
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previousBitmap = SelectObject(dc, fBitmap);
    const HFONT font = CreateFontW(15, 0, 0, 0, FW_THIN, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, L"Arial");
    const HGDIOBJ previousFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(120, 120, 120));
    SetBkMode(dc, TRANSPARENT);
    RECT line{kVersionLeft, kVersionTop, fWidth, fHeight};
    const WinUIGlobals::WideText text = WinUIGlobals::FromUTF8(ShellFacade::VersionLine());
    DrawTextW(dc, WinUIGlobals::Wide(text), int(text.size()), &line, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    // GDI may still hold the text in its batch, and the loop below touches the pixels directly, so
    // drawing must be complete first.
    GdiFlush();
    SelectObject(dc, previousFont);
    DeleteObject(font);
    // A bitmap can be selected into only one device context at a time, and Show selects this one
    // into another.
    SelectObject(dc, previousBitmap);
    DeleteDC(dc);
    // Text over an opaque part gets its 255 back; with 0 left there the desktop would show through
    // the letters.
    for (std::size_t i = 0; i < count; ++i) pixels[4 * i + 3] = alpha[i];
}

SplashWindow::~SplashWindow() {
    if (fBitmap) DeleteObject(fBitmap);
}

LRESULT SplashWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return 0;
    // The picture comes from UpdateLayeredWindow, so there is nothing to draw; without the
    // validation WM_PAINT would keep coming.
    case WM_PAINT: ValidateRect(hwnd, nullptr); return 0;
    case WM_LBUTTONDOWN:
    case WM_TIMER:
    // Only the flag is set, even for WM_CLOSE, whose default would destroy the window while Show
    // is still using it.
    case WM_CLOSE: fDone = true; return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void SplashWindow::Show(bool withTimeLimit) {
    if (gSplashNesting++ == 0) WindowBase::EnableFloatingPalettes(false);
    const HWND owner = gMainWindow;
    RECT frame{0, 0, 0, 0};
    if (owner) GetWindowRect(owner, &frame);
    RECT workArea = WinUIGlobals::ToRECT(WinUIGlobals::GetPrimaryWorkArea());
    // Without a main window the primary monitor's work area stands.
    if (owner) WinUIGlobals::FitRectToMonitors(frame, &workArea);
    const WinPlacement::RectI place = WinPlacement::SplashRect(WinUIGlobals::FromRECT(workArea));
    auto* splash = new SplashWindow;
    if (WindowBase::Create(splash, WS_EX_LAYERED, L"SplashWindow", L"", WS_POPUP, place.left, place.top,
                           WinPlacement::kSplashWidth, WinPlacement::kSplashHeight, owner, nullptr)) {
        ShowWindow(splash->hwnd, SW_SHOW);
        if (splash->fBitmap) {
            const HDC screen = GetDC(nullptr);
            const HDC source = CreateCompatibleDC(screen);
            const HGDIOBJ previous = SelectObject(source, splash->fBitmap);
            POINT at{place.left, place.top};
            SIZE size{WinPlacement::kSplashWidth, WinPlacement::kSplashHeight};
            POINT origin{0, 0};
            // The constant alpha of 255 leaves the picture's own alpha as the only transparency.
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            UpdateLayeredWindow(splash->hwnd, screen, &at, &size, source, &origin, 0, &blend, ULW_ALPHA);
            SelectObject(source, previous);
            DeleteDC(source);
            ReleaseDC(nullptr, screen);
        }
        if (withTimeLimit) splash->fTimer = SetTimer(splash->hwnd, 1, gSplashTimeLimit, nullptr);
        // Blocks input to the main window while this loop still dispatches its other messages,
        // such as painting.
        if (owner) EnableWindow(owner, FALSE);
        splash->fDone = false;
        MSG message;
        while (!splash->fDone) {
            if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                // Sleeps only once the queue is empty, so the loop uses no processor time while
                // waiting.
                WaitMessage();
                continue;
            }
            if (message.message == WM_QUIT) {
                splash->fDone = true;
                PostQuitMessage(int(message.wParam));  // the main loop ends after the splash
                break;
            }
            if (!IsDialogMessageW(splash->hwnd, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        // Enabled before the splash goes: with its owner still disabled, the system would activate
        // some other window.
        if (owner) EnableWindow(owner, TRUE);
        if (splash->fTimer) KillTimer(splash->hwnd, splash->fTimer);
        DestroyWindow(splash->hwnd);  // deletes the object and its picture
    }
    // Also runs when the window could not be created, which keeps the count balanced.
    if (--gSplashNesting == 0) WindowBase::EnableFloatingPalettes(true);
}

namespace {
struct RegisterSplashWindowClass {
    RegisterSplashWindowClass() { StartupCallbacks::Add(SplashWindow::RegisterWindowClass); }
} gRegisterSplashWindowClass;
}  // namespace
