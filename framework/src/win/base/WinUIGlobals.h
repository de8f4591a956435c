#pragma once
// Small Windows helpers the windows and dialogs share: UTF-8 texts and paths at the shell's
// boundary, window placement kept in the preferences and fitted to the monitors, centring,
// pictures decoded from the program's PNG resources, translucent rectangles, double-buffered
// painting and menu-item state. UI thread only.

#include "win/portable/Placement.h"

#include <windows.h>

#include <string>
#include <vector>

extern HBITMAP gCheckMarkBitmap;

namespace WinUIGlobals {

// UTF-16 texts of the window system. Never std::wstring: the shell's wchar_t has 2 bytes, while
// the C++ library's compiled wstring code assumes 4 (mixing them corrupts the heap).
using WideText = std::u16string;
inline const wchar_t* Wide(const WideText& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
WideText FromUTF8(const std::string& text);
std::string ToUTF8(const wchar_t* text, int length = -1);
inline std::string ToUTF8(const WideText& text) { return ToUTF8(Wide(text), int(text.size())); }
// A path as Wine's programs see it (C:\..., Z:\...) into the core's POSIX form, and back; empty
// when it has no POSIX form.
std::string ToPosixPath(const wchar_t* path);
WideText FromPosixPath(const std::string& path);

WinPlacement::RectI FromRECT(const RECT& r);
RECT ToRECT(const WinPlacement::RectI& r);

// The work areas of every monitor, in enumeration order.
std::vector<WinPlacement::RectI> MonitorWorkAreas();
WinPlacement::RectI GetPrimaryWorkArea();
RECT FitRectToMonitors(const RECT& r, RECT* workArea = nullptr);

// Placement under the preference key name N (N.windowRect, N.isMaximized, N.visible).
void SaveWindowPlacement(HWND window, const std::string& keyName);
void RestoreWindowPlacement(HWND window, const std::string& keyName, const RECT& defaultRect, bool defaultVisible);
void RestoreWindowPosition(HWND window, int width, int height, const std::string& keyName, const RECT& defaultRect);
void ApplyWindowPlacement(HWND window, const WinPlacement::RectD& rect, bool maximized, bool visible);

// Moves the window, without resizing, activating or reordering it, centred over `over` (a screen
// rectangle) and onto the work area it meets best (WinPlacement::CenterOverOnWorkArea).
void CenterWindowOver(HWND window, const RECT& over);
// The same over the window's owner; nothing when it has none.
void CenterWindowOverOwner(HWND window);
RECT GetWindowRectInParent(HWND window);
WideText GetWindowTextUTF16(HWND window);

void EnableMenuItemByCommand(HMENU menu, UINT command, bool enabled);
// 0: unchecked, no bitmaps; 1: checked with the application's mark; other: the system's mark.
void SetMenuItemCheckState(HMENU menu, UINT command, int state);

void DrawRectOutline(HDC dc, const RECT& r);
// Outline, then the rectangle filled with `color` (0x00BBGGRR) at `opacity` (0..1).
void DrawTranslucentRect(HDC dc, const RECT& r, COLORREF color, double opacity);

// A 32-bit DIB section of width x height (1000 pixels per metre), rows top-down or bottom-up, its
// pixels in `bits`; null when it cannot be made. `dc` only names the device (the screen's when
// null). The caller owns the bitmap.
HBITMAP CreateDIB32(int width, int height, bool topDown, void** bits, HDC dc = nullptr);

struct OffscreenBuffer {
    int width = 0;
    int height = 0;
    HBITMAP fBitmap = nullptr;
    ~OffscreenBuffer();
};
struct OffscreenPaint {
    OffscreenBuffer* buffer;
    HDC target;
    HDC memory;
    HGDIOBJ previous;
};
OffscreenPaint BeginOffscreenPaint(OffscreenBuffer& buffer, HWND window, HDC target);
void EndOffscreenPaint(OffscreenPaint& paint);

struct PictureInfo {
    int width = 0;
    int height = 0;
    void* pixels = nullptr;  // 32-bit, premultiplied, top-down rows
};
// The RCDATA resource `name` decoded into a top-down 32-bit bitmap with premultiplied alpha;
// null for a missing, damaged or unsupported picture. The caller owns the bitmap.
HBITMAP LoadPNGResource(const wchar_t* name, PictureInfo* info = nullptr);

}  // namespace WinUIGlobals
