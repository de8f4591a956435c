#pragma once
// What every check of the shell's tests under Wine shares: one printed line per check, the
// counts for the program's exit code, and running the message queue for a while.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace WineChecks {
// Prints "[  OK  ] what" or "[ FAIL ] what" and counts the check.
void Check(bool holds, const std::string& what);
int ChecksRun();
int ChecksFailed();
// Runs the queue (timers included) for about `milliseconds`.
void Pump(DWORD milliseconds);
// Pumps until `done` holds or `milliseconds` have passed; whether it held.
template <class Done>
bool PumpUntil(DWORD milliseconds, Done done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= milliseconds) return false;
        Pump(10);
    }
    return true;
}

// Runs `open`, which shows a modal dialog, while a thread timer firing inside the dialog's own
// modal loop hands the first dialog that stands (a visible "#32770" of this thread) to `act` once:
// `act` fills it and presses its button. A dialog that has not stood, or still stands, 10 s after
// the start is cancelled, so that a test cannot hang. True when `act` ran and nothing had to be
// cancelled.
bool SteerDialog(const std::function<void(HWND dialog)>& act, const std::function<void()>& open);
// The visible "#32770" window of this thread; null when none stands.
HWND StandingDialog();

// Sends `window` a drop of the files (POSIX paths) as Explorer hands one over: WM_DROPFILES with
// their Windows paths, then runs the queue for 100 ms.
void DropFiles(HWND window, const std::vector<std::string>& posixPaths);

// The clipboard's Unicode text as UTF-8 ("<no clipboard>" when it cannot be opened).
std::string ClipboardText();

// The whole screen as GDI reads it back: top-down rows, 0x00RRGGBB.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
    DWORD At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
Screen CaptureScreen();
// The pixels a device context shows from (0, 0) on, read back through GDI, as Screen has them.
std::vector<DWORD> ReadPixels(HDC dc, int width, int height);
// Writes the screen as a plain 32-bit BMP (POSIX path), which the runner turns into PNG; false
// when the file cannot be written.
bool SaveBMP(const Screen& screen, const std::string& path);

// A premultiplied pixel of the core (0xAARRGGBB) over white, as GDI reads it back (0x00RRGGBB).
DWORD OverWhite(std::uint32_t pixel);
// Whether two read-back pixels differ by at most 1 in each channel.
bool Near(DWORD a, DWORD b);
// "rrggbb".
std::string Hex(DWORD value);
}  // namespace WineChecks
