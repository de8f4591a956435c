#pragma once
// What the Wine tests do to a standing dialog as a user would: read a control's text, type into a
// field (the edit control tells the dialog), click a button through itself, choose in a list (the
// list tells the dialog), and press a button by posting its click (for a button that ends a
// modal loop the test is running inside); and the frame the dialogs are opened over.

#include "win/base/WinUIGlobals.h"
#include "win/portable/ShellPrompts.h"

#include <windows.h>

#include <memory>
#include <string>

class MDIFrameWindow;

namespace DialogSteering {

inline std::string Text(HWND dialog, int id) {
    const HWND control = GetDlgItem(dialog, id);
    return control ? WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(control)) : std::string("<no control>");
}
inline void Type(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextW(dialog, id, WinUIGlobals::Wide(WinUIGlobals::FromUTF8(text)));
}
inline void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
inline void Choose(HWND dialog, int id, int position) {
    const HWND list = GetDlgItem(dialog, id);
    SendMessageW(list, CB_SETCURSEL, WPARAM(position), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list));
}
inline void Press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}

// The shell started as the program starts it, its prompts scripted: the window classes
// registered, the menus loaded, the frame made and placed at 900 x 700, the common controls and
// rich edits of the templates loadable and the forms' dialog installed. Null (a failed check) when
// the frame could not be made.
MDIFrameWindow* StartFrame(HINSTANCE instance, const std::shared_ptr<ShellPrompts::ScriptedPrompts>& prompts);
// Uninstalls the forms' dialog, closes the frame and stops the shell.
void StopFrame(MDIFrameWindow* frame);

}  // namespace DialogSteering
