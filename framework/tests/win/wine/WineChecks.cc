/*
 * Counts and prints check results, and gives the tests the means to drive windows and compare
 * pixels. Pump dispatches messages for a set time. SteerDialog blocks in a modal dialog while a
 * timer callback finds that dialog and acts on it, the two sharing state through a global pointer.
 * ReadPixels underlies the screen capture that SaveBMP stores, while OverWhite and Near turn core
 * pixels into expected ones and compare them. The counters and the pointer have no lock, so calls
 * belong on the one thread that owns the windows.
 */
#include "WineChecks.h"

#include "win/base/WinUIGlobals.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace WineChecks {
namespace {
int gWineChecksRun = 0;
int gWineChecksFailed = 0;
}  // namespace

void Check(bool holds, const std::string& what) {
    ++gWineChecksRun;
    if (!holds) ++gWineChecksFailed;
    std::printf("%s %s\n", holds ? "[  OK  ]" : "[ FAIL ]", what.c_str());
    // Flushed line by line, so the results so far survive if a later check ends the process.
    std::fflush(stdout);
}

int ChecksRun() { return gWineChecksRun; }
int ChecksFailed() { return gWineChecksFailed; }

void Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    MSG message;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}

namespace {

// Lives on SteerDialog's stack for the length of one call; act points at the caller's function and
// is not owned.
struct Steering {
    const std::function<void(HWND)>* act = nullptr;
    DWORD started = 0;
    bool acted = false;
    bool gaveUp = false;
};
Steering* gSteering = nullptr;

// "#32770" is the system's class name for dialog boxes. Returning FALSE ends the enumeration at
// the first visible one.
BOOL CALLBACK FindStandingDialog(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK Steer(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!gSteering) return;
    const HWND dialog = StandingDialog();
    if (dialog && !gSteering->acted) {
        // Set before the action runs: if that pumps messages, the timer can come back in here and
        // must not act twice.
        gSteering->acted = true;
        (*gSteering->act)(dialog);
    } else if (GetTickCount() - gSteering->started > 10000) {
        // Reached after 10 seconds, whether no dialog came or it still stands after the action.
        // The cancel is posted, so the dialog handles it after this callback returns, and open()
        // can then come back.
        KillTimer(nullptr, timer);
        gSteering->gaveUp = true;
        if (dialog) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

}  // namespace

HWND StandingDialog() {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindStandingDialog, LPARAM(&dialog));
    return dialog;
}

// open() has to run a message loop on this thread, as a modal dialog does, because the timer's
// callback is only called from one. The previous steering is put back afterwards, so calls may
// nest.
bool SteerDialog(const std::function<void(HWND dialog)>& act, const std::function<void()>& open) {
    Steering steering;
    steering.act = &act;
    steering.started = GetTickCount();
    Steering* const outer = gSteering;
    gSteering = &steering;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Steer);
    open();
    KillTimer(nullptr, timer);
    gSteering = outer;
    return steering.acted && !steering.gaveUp;
}

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "<no clipboard>";
    // The handle stays the clipboard's: it is read before CloseClipboard and not freed. Without
    // Unicode text the result is empty.
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = WinUIGlobals::ToUTF8(static_cast<const wchar_t*>(GlobalLock(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Pixel (x, y) is at y * width + x; the result is empty when no bitmap can be made.
std::vector<DWORD> ReadPixels(HDC dc, int width, int height) {
    void* bits = nullptr;
    const HBITMAP bitmap = WinUIGlobals::CreateDIB32(width, height, true, &bits, dc);
    if (!bitmap) return {};
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    // GDI may batch its drawing, so the copy must be finished before the bits are read directly.
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    // Copied out because the bits go away with the bitmap.
    std::vector<DWORD> out(pixels, pixels + std::size_t(width) * std::size_t(height));
    for (DWORD& pixel : out) pixel &= 0xFFFFFFu;
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return out;
}

Screen CaptureScreen() {
    Screen shot;
    shot.width = GetSystemMetrics(SM_CXSCREEN);
    shot.height = GetSystemMetrics(SM_CYSCREEN);
    const HDC screen = GetDC(nullptr);
    shot.pixels = ReadPixels(screen, shot.width, shot.height);
    ReleaseDC(nullptr, screen);
    return shot;
}

bool SaveBMP(const Screen& screen, const std::string& path) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = screen.width;
    // A negative height marks the rows as top-down, the order ReadPixels gives.
    header.biHeight = -screen.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    // Opaque: GDI leaves the fourth byte 0.
    std::vector<DWORD> opaque(screen.pixels);
    for (DWORD& pixel : opaque) pixel |= 0xFF000000u;
    const DWORD imageBytes = DWORD(opaque.size() * sizeof(DWORD));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // The pixels follow both headers directly: 14 + 40 = 54 bytes in.
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + imageBytes;
    const WinUIGlobals::WideText name = WinUIGlobals::FromPosixPath(path);
    const HANDLE out = CreateFileW(WinUIGlobals::Wide(name), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool wrote = WriteFile(out, &file, sizeof file, &written, nullptr) &&
                       WriteFile(out, &header, sizeof header, &written, nullptr) &&
                       WriteFile(out, opaque.data(), imageBytes, &written, nullptr);
    CloseHandle(out);
    return wrote;
}

// The colour is already multiplied by alpha, so white adds 255 - alpha to each channel: 0x80800000
// has alpha 128 and gives 0xFF7F7F, and 0 gives white.
DWORD OverWhite(std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> 24;
    DWORD out = 0;
    for (int shift = 0; shift < 24; shift += 8) out |= ((((pixel >> shift) & 0xFF) + 255 - alpha) & 0xFF) << shift;
    return out;
}

// Allows one step of rounding per channel: 0x808080 is near 0x81807F but not 0x828080. The top
// byte is ignored.
bool Near(DWORD a, DWORD b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
    return true;
}

std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06lx", static_cast<unsigned long>(value));
    return text;
}

void DropFiles(HWND window, const std::vector<std::string>& posixPaths) {
    std::vector<WinUIGlobals::WideText> names;
    std::size_t units = 0;
    for (const auto& path : posixPaths) {
        names.push_back(WinUIGlobals::FromPosixPath(path));
        units += names.back().size() + 1;
    }
    // Each name counts its terminator and one more ends the list: names of 5 and 7 units need 6 +
    // 8 + 1 = 15. GHND zeroes the block, so the terminators are already there.
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + (units + 1) * sizeof(WCHAR));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* out = reinterpret_cast<WCHAR*>(drop + 1);
    for (const auto& name : names) {
        std::copy(name.begin(), name.end(), reinterpret_cast<char16_t*>(out));
        out += name.size() + 1;
    }
    GlobalUnlock(memory);
    // The block passes to the receiver, which by the WM_DROPFILES convention frees it with
    // DragFinish, so it is not freed here.
    SendMessageW(window, WM_DROPFILES, WPARAM(memory), 0);
    Pump(100);
}

}  // namespace WineChecks
