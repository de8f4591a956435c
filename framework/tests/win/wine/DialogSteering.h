#pragma once
// What the Wine tests do to a standing dialog as a user would: read a control's text, type into a
// field (the edit control tells the dialog), click a button through itself, choose in a list (the
// list tells the dialog), and press a button by posting its click (for a button that ends a
// modal loop the test is running inside); and the frame the dialogs are opened over.

#include "win/base/WinUIGlobals.h"
#include "win/portable/ShellPrompts.h"

#include <windows.h>
#include <commctrl.h>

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

// A tree view as the user meets it: an item's text, state and neighbours, its label's rectangle
// in the tree's client coordinates, and a click at a point (Wine's tree runs a tracking loop on
// the press, so the release is posted first).
inline std::string TreeItemText(HWND tree, HTREEITEM item) {
    wchar_t text[256] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 256;
    SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&data));
    return WinUIGlobals::ToUTF8(text);
}
inline UINT ItemState(HWND tree, HTREEITEM item, UINT mask) {
    return UINT(SendMessageW(tree, TVM_GETITEMSTATE, WPARAM(item), LPARAM(mask)));
}
inline HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT relation) {
    return HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, relation, LPARAM(item)));
}
inline RECT ItemLabel(HWND tree, HTREEITEM item) {
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = item;
    SendMessageW(tree, TVM_GETITEMRECT, TRUE, LPARAM(&r));
    return r;
}
// The first leaf labelled `text` at or after `first`, depth first; null when there is none.
inline HTREEITEM FindLeaf(HWND tree, HTREEITEM first, const std::string& text) {
    for (HTREEITEM item = first; item; item = NextItem(tree, item, TVGN_NEXT)) {
        const HTREEITEM child = NextItem(tree, item, TVGN_CHILD);
        if (!child && TreeItemText(tree, item) == text) return item;
        if (child)
            if (const HTREEITEM found = FindLeaf(tree, child, text)) return found;
    }
    return nullptr;
}
void ClickTreeAt(HWND tree, POINT at);

// The shell started as the program starts it, its prompts scripted: the window classes
// registered, the menus loaded, the frame made and placed at 900 x 700, the common controls and
// rich edits of the templates loadable and the forms' dialog installed. Null (a failed check) when
// the frame could not be made.
MDIFrameWindow* StartFrame(HINSTANCE instance, const std::shared_ptr<ShellPrompts::ScriptedPrompts>& prompts);
// Uninstalls the forms' dialog, closes the frame and stops the shell.
void StopFrame(MDIFrameWindow* frame);

}  // namespace DialogSteering
