// The information palette under Wine: its Rich Edit control keeps every character and shows line
// feeds as line ends, Copy Info Palette Text puts exactly that text on the clipboard as Unicode,
// nothing stays selected, the hint line keeps to the bottom edge as the palette is resized, and
// the close box hides the palette and stores it hidden.

#include "InfoPaletteWineTest.h"

#include "WineChecks.h"
#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"
#include "win/portable/ShellFacade.h"
#include "win/palettes/InfoPanelDialog.h"
#include "win/shell/MDIFrameWindow.h"

#include <windows.h>
#include <richedit.h>

#include <string>

namespace {

using WineChecks::Check;

// The control's whole text as it shows it, paragraphs ended by CR LF.
std::string ShownText(HWND edit) {
    GETTEXTLENGTHEX length{GTL_USECRLF | GTL_NUMCHARS, 1200};
    const LRESULT units = SendMessageW(edit, EM_GETTEXTLENGTHEX, WPARAM(&length), 0);
    std::u16string text(std::size_t(units) + 1, u'\0');
    GETTEXTEX get{};
    get.cb = DWORD(text.size() * sizeof(char16_t));
    get.flags = GT_USECRLF;
    get.codepage = 1200;
    const LRESULT got = SendMessageW(edit, EM_GETTEXTEX, WPARAM(&get), LPARAM(text.data()));
    text.resize(std::size_t(got > 0 ? got : 0));
    return WinUIGlobals::ToUTF8(text);
}

RECT RectInParent(HWND window) { return WinUIGlobals::GetWindowRectInParent(window); }

}  // namespace

namespace InfoPaletteWineTest {

void Run(HWND frame) {
    InfoPanelDialog* palette = InfoPanelDialog::Get();
    Check(palette && GetWindow(palette->hwnd, GW_OWNER) == frame && !IsWindowVisible(palette->hwnd),
          "the information palette is created hidden, owned by the frame");
    if (!palette) return;
    const HWND edit = palette->GetItem(IDC_INFORMATION_TEXT);
    wchar_t className[32] = {};
    GetClassNameW(edit, className, 32);
    Check(lstrcmpW(className, L"RichEdit20W") == 0, "its text is a RichEdit20W control");
    SendMessageW(frame, WM_COMMAND, 40108, 0);  // Window > Information
    Check(IsWindowVisible(palette->hwnd) && ShellFacade::ReadPlacement("infoPanel", {}).visible,
          "Window > Information shows it and stores it shown");

    struct Case {
        const char* what;
        std::string text;       // given (UTF-8)
        std::string shown;      // read back from the control, CR LF between paragraphs
        std::string clipboard;  // copied
        int lines;
    } cases[] = {
        {"two lines with non-Latin letters", "\xE2\x88\x82" "f/\xE2\x88\x82x at T\xC5\x8Dky\xC5\x8D\n35\xC2\xB0" "41' N",
         "\xE2\x88\x82" "f/\xE2\x88\x82x at T\xC5\x8Dky\xC5\x8D\r\n35\xC2\xB0" "41' N",
         "\xE2\x88\x82" "f/\xE2\x88\x82x at T\xC5\x8Dky\xC5\x8D\r\n35\xC2\xB0" "41' N", 2},
        {"a text with CR LF gets a second CR", "a\r\nb", "", "a\r\r\nb", 0},
        {"an empty text", "", "", "", 1},
    };
    for (const Case& c : cases) {
        palette->SetText(c.text);
        SendMessageW(frame, WM_COMMAND, 40188, 0);  // Copy Info Palette Text
        Check(WineChecks::ClipboardText() == c.clipboard, std::string(c.what) + ": copied as Unicode text");
        if (c.lines > 0) {
            const std::string shown = ShownText(edit);
            Check(shown == c.shown && SendMessageW(edit, EM_GETLINECOUNT, 0, 0) == c.lines,
                  std::string(c.what) + ": shown as " + std::to_string(c.lines) + " line(s): " + shown);
        }
        CHARRANGE selection{};
        SendMessageW(edit, EM_EXGETSEL, 0, LPARAM(&selection));
        Check(selection.cpMin == selection.cpMax, std::string(c.what) + ": nothing is selected");
    }

    // Resizing: the hint line 3 pixels above the bottom edge, the text above it growing.
    SetWindowPos(palette->hwnd, nullptr, 0, 0, 420, 320, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(palette->hwnd, &client);
    const RECT hint = RectInParent(palette->GetItem(IDC_INFORMATION_HINT));
    const RECT text = RectInParent(edit);
    Check(hint.bottom == client.bottom - 3 && hint.left == 3 && hint.right == client.right - 3,
          "after a resize the hint line keeps 3 pixels from the bottom and the sides");
    Check(text.left == 0 && text.top == 0 && text.right == client.right && text.bottom == hint.top - 3,
          "and the text fills the client above it");
    const ShellFacade::Placement stored = ShellFacade::ReadPlacement("infoPanel", {});
    Check(stored.right - stored.left == 420 && stored.bottom - stored.top == 320, "the new size is stored");

    SendMessageW(palette->hwnd, WM_CLOSE, 0, 0);
    Check(IsWindow(palette->hwnd) && !IsWindowVisible(palette->hwnd) && !ShellFacade::ReadPlacement("infoPanel", {}).visible,
          "the close box hides the palette and stores it hidden");
    Check(SendMessageW(frame, MDIFrameWindow::kMsgIsCommandEnabled, 40188, 0) == 0,
          "Copy Info Palette Text is greyed while it is hidden");
}

}  // namespace InfoPaletteWineTest
