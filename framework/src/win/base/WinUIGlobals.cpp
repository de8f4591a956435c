/*
 * Wraps Win32 and Wine calls so that callers deal in strings, rectangles and finished bitmaps.
 * Placement goes from GetWindowRect into the preferences through ShellFacade, and comes back
 * through ApplyWindowPlacement, which fits it to the work areas gathered afresh by
 * MonitorWorkAreas. CreateDIB32 supplies the pixels behind translucent fills, offscreen buffers
 * and decoded PNG pictures. BeginOffscreenPaint and EndOffscreenPaint work as a pair, and the
 * buffer must outlive the paint between them.
 */
#include "win/base/WinUIGlobals.h"

#include "win/base/WindowBase.h"
#include "win/portable/Pixels.h"
#include "win/portable/ShellFacade.h"

#include <cstring>

// Shown beside menu items that SetMenuItemCheckState puts in state 1; while it is null, those
// items get the system's mark.
HBITMAP gCheckMarkBitmap = nullptr;

namespace WinUIGlobals {

WideText FromUTF8(const std::string& text) {
    // MultiByteToWideChar treats a source length of 0 as an error, so empty text returns before
    // it.
    if (text.empty()) return {};
    // The first call only measures and the second fills. The byte count is passed explicitly, so
    // no terminator is counted: a two-byte character such as é gives a length of 1.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    WideText out(std::size_t(length), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), reinterpret_cast<wchar_t*>(out.data()), length);
    return out;
}

std::string ToUTF8(const wchar_t* text, int length) {
    if (!text) return {};
    // A negative length means terminated text. lstrlenW leaves the terminator out, so it never
    // ends up inside the returned string; a length of 0 returns early because the conversion
    // rejects it.
    if (length < 0) length = lstrlenW(text);
    if (length == 0) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::string ToPosixPath(const wchar_t* path) {
    // Wine returns the name in a process heap block that the caller owns, so it is copied and then
    // released with HeapFree. A null result becomes an empty string.
    char* unixName = wine_get_unix_file_name(path);
    if (!unixName) return {};
    std::string out(unixName);
    HeapFree(GetProcessHeap(), 0, unixName);
    return out;
}

WideText FromPosixPath(const std::string& path) {
    // Same ownership as in ToPosixPath: copy the name, then free Wine's block.
    WCHAR* dosName = wine_get_dos_file_name(path.c_str());
    if (!dosName) return {};
    WideText out(reinterpret_cast<const char16_t*>(dosName));
    HeapFree(GetProcessHeap(), 0, dosName);
    return out;
}

WinPlacement::RectI FromRECT(const RECT& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
RECT ToRECT(const WinPlacement::RectI& r) { return {r.left, r.top, r.right, r.bottom}; }

namespace {
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* areas = reinterpret_cast<std::vector<WinPlacement::RectI>*>(data);
    ShellAssert(monitor != nullptr, "monitors [i] != 0");
    MONITORINFO info{};
    // GetMonitorInfoW fails unless cbSize is set first. A monitor that gives no information is
    // left out, and the TRUE returned below lets the enumeration go on to the next.
    info.cbSize = sizeof info;
    const bool got = monitor && GetMonitorInfoW(monitor, &info);
    ShellAssert(got, "gotMonitorInfo");
    if (got) areas->push_back(FromRECT(info.rcWork));
    return TRUE;
}
}  // namespace

std::vector<WinPlacement::RectI> MonitorWorkAreas() {
    std::vector<WinPlacement::RectI> areas;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, LPARAM(&areas));
    ShellAssert(!areas.empty(), "!monitors.empty ()");
    return areas;
}

WinPlacement::RectI GetPrimaryWorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The primary monitor holds the origin of the virtual screen. If its information cannot be
    // read, an 800 x 600 area at the origin stands in.
    const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    const bool got = GetMonitorInfoW(monitor, &info);
    ShellAssert(got, "gotMonitorInfo");
    if (!got) return {0, 0, 800, 600};
    return FromRECT(info.rcWork);
}

RECT FitRectToMonitors(const RECT& r, RECT* workArea) {
    WinPlacement::RectI chosen{};
    const WinPlacement::RectI fitted = WinPlacement::FitRectToMonitors(FromRECT(r), MonitorWorkAreas(), &chosen);
    // The caller may pass null when only the fitted rectangle matters, not the work area chosen
    // for it.
    if (workArea) *workArea = ToRECT(chosen);
    return ToRECT(fitted);
}

void SaveWindowPlacement(HWND window, const std::string& keyName) {
    // A minimized window reports a parked position rather than its real one, so the placement
    // stored earlier is left alone.
    if (IsIconic(window)) return;
    RECT r;
    GetWindowRect(window, &r);
    ShellFacade::Placement placement;
    placement.left = r.left;
    placement.top = r.top;
    placement.right = r.right;
    placement.bottom = r.bottom;
    placement.maximized = IsZoomed(window) != FALSE;
    placement.visible = IsWindowVisible(window) != FALSE;
    ShellFacade::WritePlacement(keyName, placement);
}

void RestoreWindowPlacement(HWND window, const std::string& keyName, const RECT& defaultRect, bool defaultVisible) {
    ShellFacade::Placement defaults;
    defaults.left = defaultRect.left;
    defaults.top = defaultRect.top;
    defaults.right = defaultRect.right;
    defaults.bottom = defaultRect.bottom;
    defaults.visible = defaultVisible;
    const ShellFacade::Placement p = ShellFacade::ReadPlacement(keyName, defaults);
    ApplyWindowPlacement(window, {p.left, p.top, p.right, p.bottom}, p.maximized, p.visible);
}

void RestoreWindowPosition(HWND window, int width, int height, const std::string& keyName, const RECT& defaultRect) {
    ShellFacade::Placement defaults;
    defaults.left = defaultRect.left;
    defaults.top = defaultRect.top;
    defaults.right = defaultRect.right;
    defaults.bottom = defaultRect.bottom;
    const ShellFacade::Placement p = ShellFacade::ReadPlacement(keyName, defaults);
    // Only the stored left and top count here; the size comes from the caller. A stored 100, 50,
    // 900, 650 with a size of 300 x 200 becomes 100, 50, 400, 250.
    ApplyWindowPlacement(window, {p.left, p.top, p.left + width, p.top + height}, p.maximized, p.visible);
}

void ApplyWindowPlacement(HWND window, const WinPlacement::RectD& rect, bool maximized, bool visible) {
    // Fitting happens on each restore because the monitors may have changed since the placement
    // was saved.
    const RECT fitted = FitRectToMonitors(ToRECT(WinPlacement::Round(rect)));
    SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The fitted rectangle is set before showing, so a window shown maximized has it to return to.
    // When `visible` is false the window is not hidden, just not shown.
    if (visible) ShowWindow(window, maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void CenterWindowOver(HWND window, const RECT& over) {
    RECT r;
    GetWindowRect(window, &r);
    const WinPlacement::RectI placed =
        WinPlacement::CenterOverOnWorkArea(r.right - r.left, r.bottom - r.top, FromRECT(over), MonitorWorkAreas());
    // The zero width and height are ignored because of SWP_NOSIZE.
    SetWindowPos(window, nullptr, placed.left, placed.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void CenterWindowOverOwner(HWND window) {
    const HWND owner = GetWindow(window, GW_OWNER);
    if (!owner) return;
    RECT over;
    GetWindowRect(owner, &over);
    CenterWindowOver(window, over);
}

RECT GetWindowRectInParent(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    // The RECT is mapped as two POINTs, from the screen to the parent's client area. With that
    // area's origin at 100, 80, a window at 130, 100 comes out at 30, 20. Without a parent the
    // result stays in screen coordinates.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

WideText GetWindowTextUTF16(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // GetWindowTextLengthW may report more than the text really has, so the buffer takes that
    // length plus a terminator and is then cut to what was copied. A failed read gives empty text.
    WideText text(std::size_t(length) + 1, u'\0');
    const int got = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(std::size_t(got > 0 ? got : 0));
    return text;
}

void EnableMenuItemByCommand(HMENU menu, UINT command, bool enabled) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void SetMenuItemCheckState(HMENU menu, UINT command, int state) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STATE | MIIM_CHECKMARKS;
    // The present state is read first so that its other bits, such as greyed, survive the write
    // below. An unknown command changes nothing.
    if (!GetMenuItemInfoW(menu, command, FALSE, &item)) return;
    if (state == 0) {
        item.fState &= ~UINT(MFS_CHECKED);
        item.hbmpChecked = nullptr;
    } else {
        item.fState |= MFS_CHECKED;
        item.hbmpChecked = state == 1 ? gCheckMarkBitmap : nullptr;
    }
    item.hbmpUnchecked = nullptr;
    SetMenuItemInfoW(menu, command, FALSE, &item);
}

// LineTo leaves out its end point, but the next line starts there, so the corners are drawn. Right
// and bottom lie on the outline itself: with a one-pixel pen, 0, 0, 10, 5 covers 11 x 6 pixels.
// The pen is the one selected in `dc`.
void DrawRectOutline(HDC dc, const RECT& r) {
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right, r.top);
    LineTo(dc, r.right, r.bottom);
    LineTo(dc, r.left, r.bottom);
    LineTo(dc, r.left, r.top);
}

HBITMAP CreateDIB32(int width, int height, bool topDown, void** bits, HDC dc) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height is how a DIB says that its first row is the top one.
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biXPelsPerMeter = 1000;
    info.bmiHeader.biYPelsPerMeter = 1000;
    // The screen's device context is fetched only when the caller gave none, and only that one is
    // released here.
    const HDC screen = dc ? nullptr : GetDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(dc ? dc : screen, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    if (screen) ReleaseDC(nullptr, screen);
    return bitmap;
}

void DrawTranslucentRect(HDC dc, const RECT& r, COLORREF color, double opacity) {
    DrawRectOutline(dc, r);
    void* bits = nullptr;
    // One pixel is enough, since AlphaBlend stretches it over the whole rectangle. If it cannot be
    // made, just the outline has been drawn.
    const HBITMAP pixel = CreateDIB32(1, 1, false, &bits);
    ShellAssert(pixel != nullptr, "dibSection.get()");
    if (!pixel) return;
    *static_cast<std::uint32_t*>(bits) = WinPixels::TranslucentFillPixel(std::uint32_t(color), opacity);
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(memory, pixel);
    // The constant alpha of 255 adds nothing, so the opacity comes from the pixel's own alpha;
    // AC_SRC_ALPHA expects its colour to be premultiplied.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, 1, 1, blend);
    // A bitmap still selected in a device context cannot be deleted, so the previous object goes
    // back first.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(pixel);
}

OffscreenBuffer::~OffscreenBuffer() {
    if (fBitmap) DeleteObject(fBitmap);
}

OffscreenPaint BeginOffscreenPaint(OffscreenBuffer& buffer, HWND window, HDC target) {
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    // The bitmap is kept from paint to paint while the client size is unchanged, so it still holds
    // the last picture when drawing begins.
    if (!buffer.fBitmap || width != buffer.width || height != buffer.height) {
        if (buffer.fBitmap) DeleteObject(buffer.fBitmap);
        buffer.width = width;
        buffer.height = height;
        void* bits = nullptr;
        // A DIB section cannot have a zero side, so an empty client area gets a 1 x 1 bitmap. The
        // buffer still records the real size, which keeps the comparison above right.
        buffer.fBitmap = CreateDIB32(width > 0 ? width : 1, height > 0 ? height : 1, false, &bits);
        ShellAssert(buffer.fBitmap != nullptr, "buffer.fBitmap.get()");
    }
    const HDC memory = CreateCompatibleDC(target);
    const HGDIOBJ previous = SelectObject(memory, buffer.fBitmap);
    return {&buffer, target, memory, previous};
}

// Copies the finished picture to the target in one step, then deselects the bitmap so that the
// buffer can reuse or delete it. Only the memory device context dies here.
void EndOffscreenPaint(OffscreenPaint& paint) {
    BitBlt(paint.target, 0, 0, paint.buffer->width, paint.buffer->height, paint.memory, 0, 0, SRCCOPY);
    SelectObject(paint.memory, paint.previous);
    DeleteDC(paint.memory);
}

HBITMAP LoadPNGResource(const wchar_t* name, PictureInfo* info) {
    // Cleared first, so that a failure further down leaves zeros and a null pointer instead of old
    // values.
    if (info) *info = {};
    const HRSRC found = FindResourceW(gInstance, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return nullptr;
    const DWORD size = SizeofResource(gInstance, found);
    const HGLOBAL loaded = LoadResource(gInstance, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size == 0) return nullptr;
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    // Decoding is the core's: the picture library's headers do not compile for the shell.
    if (!ShellFacade::DecodePNG(data, size, width, height, pixels)) return nullptr;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIB32(width, height, true, &bits);
    if (!bitmap) return nullptr;
    // Rows of 32-bit pixels need no padding, so one copy moves the whole picture: 16 x 16 takes
    // 1024 bytes. `pixels` must not hold more than width x height x 4 bytes.
    std::memcpy(bits, pixels.data(), pixels.size());
    // The pixel pointer leads into the bitmap's own memory and is valid only until the bitmap is
    // deleted.
    if (info) *info = {width, height, bits};
    return bitmap;
}

}  // namespace WinUIGlobals
