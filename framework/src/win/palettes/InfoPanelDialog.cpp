/*
 * Shows a text in a floating palette, copies it to the clipboard and remembers where the palette
 * stands. SetText keeps the converted text in fText, and both Text and CopyTextToClipboard read
 * that copy, not the control. Moving, sizing, showing and closing all end in SavePlacement, which
 * RestorePlacement holds off while it places the window.
 */
#include "win/palettes/InfoPanelDialog.h"

#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {
InfoPanelDialog* gInfoPanel = nullptr;
constexpr const char* kPlacementKey = "infoPanel";
}  // namespace

InfoPanelDialog* InfoPanelDialog::Get() {
    if (gInfoPanel) return gInfoPanel;
    auto* palette = new InfoPanelDialog;
    if (!FloatingPaletteDialogBase::Create(palette, MAKEINTRESOURCEW(IDD_INFORMATION_PALETTE))) return nullptr;
    // Set only after creation succeeded, so a failed call leaves it null and the next one tries
    // again.
    gInfoPanel = palette;
    return palette;
}

InfoPanelDialog* InfoPanelDialog::Existing() { return gInfoPanel; }

InfoPanelDialog::~InfoPanelDialog() {
    if (gInfoPanel == this) gInfoPanel = nullptr;
}

void InfoPanelDialog::SetText(const std::string& text) {
    std::string lines;
    // Leaves room for one line feed in sixteen characters: 1600 bytes reserve 1700. With more line
    // ends the string simply grows.
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    fText = WinUIGlobals::FromUTF8(lines);
    // Code page 1200 tells the Rich Edit control that the string is UTF-16.
    SETTEXTEX replace{ST_DEFAULT, 1200};
    const HWND edit = GetItem(IDC_INFORMATION_TEXT);
    SendMessageW(edit, EM_SETTEXTEX, WPARAM(&replace), LPARAM(fText.c_str()));
    SendMessageW(edit, EM_SETSEL, WPARAM(-1), LPARAM(-1));
}

std::string InfoPanelDialog::Text() const { return WinUIGlobals::ToUTF8(fText); }

bool InfoPanelDialog::CopyTextToClipboard() {
    // CF_UNICODETEXT needs the terminating null, so three characters take 8 bytes.
    const std::size_t bytes = (fText.size() + 1) * sizeof(char16_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) throw std::bad_alloc();
    void* locked = GlobalLock(memory);
    if (!locked) {
        GlobalFree(memory);
        throw std::bad_alloc();
    }
    std::memcpy(locked, fText.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(hwnd)) {
        GlobalFree(memory);
        return false;
    }
    // Emptying makes the window that opened the clipboard its owner, so it comes before
    // SetClipboardData.
    EmptyClipboard();
    // Once the clipboard took the memory it is the clipboard's.
    const bool taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!taken) GlobalFree(memory);
    CloseClipboard();
    return taken;
}

void InfoPanelDialog::Show() {
    ShowWindow(hwnd, SW_SHOW);
    SavePlacement();
}

void InfoPanelDialog::SavePlacement() {
    if (fSuppressPlacementSaving == 0) WinUIGlobals::SaveWindowPlacement(hwnd, kPlacementKey);
}

void InfoPanelDialog::RestorePlacement(const RECT& firstPlace) {
    PlacementSavingSuppressed placing(*this);
    WinUIGlobals::RestoreWindowPlacement(hwnd, kPlacementKey, firstPlace, false);
}

void InfoPanelDialog::Layout() {
    RECT client{}, hintClient{};
    GetClientRect(hwnd, &client);
    const HWND hint = GetItem(IDC_INFORMATION_HINT);
    GetClientRect(hint, &hintClient);
    const int hintHeight = hintClient.bottom - hintClient.top;
    // With a client 200 high and a hint of 15, the hint starts at 182 and the text area is 179
    // high.
    const int hintTop = client.bottom - hintHeight - 3;
    const int hintLeft = client.left + 3;
    // In a client narrower than 6 pixels the hint gets width 0 instead of a negative one.
    const int hintRight = std::max(int(client.right) - 3, hintLeft);
    MoveWindow(hint, hintLeft, hintTop, hintRight - hintLeft, hintHeight, TRUE);
    MoveWindow(GetItem(IDC_INFORMATION_TEXT), client.left, client.top, client.right - client.left,
               (hintTop - 3) - client.top, TRUE);
}

INT_PTR InfoPanelDialog::DlgProc(UINT message, WPARAM, LPARAM) {
    // No exception may pass through the system code that calls a dialog procedure, so each is
    // reported here.
    try {
        switch (message) {
        case WM_INITDIALOG: Layout(); return TRUE;
        case WM_MOVE: SavePlacement(); return 0;
        case WM_SIZE:
            SavePlacement();
            Layout();
            return TRUE;
        case WM_CLOSE:
            // Hidden before saving, so that the stored visibility is the new one. The window lives
            // on and keeps its text.
            ShowWindow(hwnd, SW_HIDE);
            SavePlacement();
            return TRUE;
        default: return 0;
        }
    } catch (...) {
        ReportCurrentException();
    }
    return 0;
}
