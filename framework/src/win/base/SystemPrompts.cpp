/*
 * Answers the shell's prompt requests with the system's own modal dialogs and a pop-up menu. Each
 * method turns UTF-8 texts and POSIX paths into wide ones, fills the Windows structure, finds an
 * owner window through OwnerOf, and translates the outcome back. The dialog structures hold bare
 * pointers, so the converted strings and buffers are named locals that outlive the call.
 */
#include "win/base/SystemPrompts.h"

#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"

#include <windows.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>

namespace {

using WinUIGlobals::FromUTF8;
using WinUIGlobals::Wide;
using WinUIGlobals::WideText;

// Tries the requested window, then the calling thread's active one, then the main window. The last
// is checked with IsWindow, since a stale handle is no valid owner; with null the dialog has no
// owner.
HWND OwnerOf(ShellPrompts::Handle owner) {
    if (owner) return reinterpret_cast<HWND>(owner);
    if (const HWND active = GetActiveWindow()) return active;
    return IsWindow(gMainWindow) ? gMainWindow : nullptr;
}

// Counted in 16-bit units, not bytes. One buffer has to take the folder and all the names of a
// multiple selection.
constexpr std::size_t kDefaultBufferUnits = 32768;

// "description\0pattern\0...\0\0", as the common dialogs take their filters.
WideText FilterText(const std::vector<ShellPrompts::FileFilter>& filters) {
    WideText text;
    for (const auto& filter : filters) {
        text += FromUTF8(filter.description);
        text += u'\0';
        text += FromUTF8(filter.pattern);
        text += u'\0';
    }
    // The extra zero forms an empty string, which is how the dialog finds the end of the list.
    text += u'\0';
    return text;
}

// wchar_t has 16 bits on Windows, so the cast changes the type and not the data. Callers drop an
// empty result.
std::string PosixOf(const char16_t* dosPath) { return WinUIGlobals::ToPosixPath(reinterpret_cast<const wchar_t*>(dosPath)); }

}  // namespace

ShellPrompts::Answer SystemPrompts::Message(const ShellPrompts::MessageRequest& request) {
    using ShellPrompts::Answer;
    using ShellPrompts::Buttons;
    using ShellPrompts::Icon;
    UINT style = 0;
    switch (request.buttons) {
    case Buttons::kOk: style = MB_OK; break;
    case Buttons::kOkCancel: style = MB_OKCANCEL; break;
    case Buttons::kYesNo: style = MB_YESNO; break;
    case Buttons::kYesNoCancel: style = MB_YESNOCANCEL; break;
    }
    switch (request.icon) {
    case Icon::kNone: break;
    case Icon::kError: style |= MB_ICONERROR; break;
    case Icon::kWarning: style |= MB_ICONWARNING; break;
    case Icon::kInformation: style |= MB_ICONINFORMATION; break;
    case Icon::kQuestion: style |= MB_ICONQUESTION; break;
    }
    // Any value other than 1 or 2 leaves the first button as the default.
    if (request.defaultButton == 1) style |= MB_DEFBUTTON2;
    if (request.defaultButton == 2) style |= MB_DEFBUTTON3;
    const WideText text = FromUTF8(request.text), caption = FromUTF8(request.caption);
    switch (MessageBoxW(OwnerOf(request.owner), Wide(text), Wide(caption), style)) {
    case IDOK: return Answer::kOk;
    case IDYES: return Answer::kYes;
    case IDNO: return Answer::kNo;
    case IDCANCEL: return Answer::kCancel;
    // Reached when MessageBoxW fails and returns 0; the answer then depends on which buttons were
    // asked for.
    default: return ShellPrompts::Dismissed(request.buttons);
    }
}

std::vector<std::string> SystemPrompts::OpenFiles(const ShellPrompts::OpenRequest& request) {
    const WideText filters = FilterText(request.filters);
    const WideText title = FromUTF8(request.title);
    const WideText folder = request.folder.empty() ? WideText() : WinUIGlobals::FromPosixPath(request.folder);
    // The zero fill matters: the dialog reads this buffer as the initial file name, and a leading
    // zero means none.
    std::u16string buffer(request.bufferUnits ? request.bufferUnits : kDefaultBufferUnits, u'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = OwnerOf(request.owner);
    dialog.lpstrFilter = request.filters.empty() ? nullptr : Wide(filters);
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = reinterpret_cast<wchar_t*>(buffer.data());
    dialog.nMaxFile = DWORD(buffer.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : Wide(folder);
    dialog.lpstrTitle = title.empty() ? nullptr : Wide(title);
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   (request.multiple ? OFN_ALLOWMULTISELECT : 0);
    std::vector<std::string> paths;
    // Cancel and failure, such as a buffer too small for the selection, both give an empty list.
    if (!GetOpenFileNameW(&dialog)) return paths;
    // Several files come as the folder, then each name, each ended by a zero (the folder's own
    // zero stands where one file's path would have its separator).
    const char16_t* first = buffer.c_str();
    // nFileOffset is where the first file name starts. For one file, C:\maps\a.x, it is 8 and unit
    // 7 is a backslash; for several files in C:\maps it is also 8, but unit 7 is the zero that
    // ends the folder.
    if (dialog.nFileOffset > 0 && buffer[dialog.nFileOffset - 1] == u'\0') {
        const std::u16string folderPath(first);
        // Steps over each name and its zero; the empty name after the last one ends the loop.
        for (const char16_t* name = first + dialog.nFileOffset; *name; name += std::char_traits<char16_t>::length(name) + 1) {
            std::u16string path = folderPath;
            if (!path.empty() && path.back() != u'\\') path += u'\\';
            path += name;
            const std::string posix = PosixOf(path.c_str());
            if (!posix.empty()) paths.push_back(posix);
        }
    } else {
        const std::string posix = PosixOf(first);
        if (!posix.empty()) paths.push_back(posix);
    }
    return paths;
}

std::optional<ShellPrompts::SaveAnswer> SystemPrompts::SaveFile(const ShellPrompts::SaveRequest& request) {
    const WideText filters = FilterText(request.filters);
    const WideText title = FromUTF8(request.title);
    std::u16string buffer(request.bufferUnits ? request.bufferUnits : kDefaultBufferUnits, u'\0');
    const WideText proposed = FromUTF8(request.proposedName);
    // Copies at most one unit less than the buffer holds, so a long proposal is cut and still ends
    // in a zero.
    std::copy_n(proposed.begin(), std::min(proposed.size(), buffer.size() - 1), buffer.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = OwnerOf(request.owner);
    dialog.lpstrFilter = request.filters.empty() ? nullptr : Wide(filters);
    // Counts from 1. The dialog writes the user's choice back to the same field, and the answer
    // below returns it.
    dialog.nFilterIndex = request.filter;
    dialog.lpstrFile = reinterpret_cast<wchar_t*>(buffer.data());
    dialog.nMaxFile = DWORD(buffer.size());
    dialog.lpstrTitle = title.empty() ? nullptr : Wide(title);
    // Without OFN_OVERWRITEPROMPT the dialog returns the name of an existing file without asking.
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog)) return std::nullopt;
    const std::string posix = PosixOf(buffer.c_str());
    if (posix.empty()) return std::nullopt;
    return ShellPrompts::SaveAnswer{posix, dialog.nFilterIndex};
}

namespace {
// Selects the request's folder once the browser stands.
int CALLBACK SelectStartingFolder(HWND browser, UINT message, LPARAM, LPARAM folder) {
    // The folder arrives through lParam as a wide string; TRUE says that it is a path and not an
    // item list. It can be selected only after BFFM_INITIALIZED, when the dialog exists.
    if (message == BFFM_INITIALIZED && folder) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, folder);
    return 0;
}
}  // namespace

std::optional<std::string> SystemPrompts::BrowseForFolder(const ShellPrompts::FolderRequest& request) {
    const WideText title = FromUTF8(request.title);
    const WideText folder = request.folder.empty() ? WideText() : WinUIGlobals::FromPosixPath(request.folder);
    BROWSEINFOW browse{};
    browse.hwndOwner = OwnerOf(request.owner);
    browse.lpszTitle = title.empty() ? nullptr : Wide(title);
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = SelectStartingFolder;
    browse.lParam = folder.empty() ? 0 : LPARAM(Wide(folder));
    // The new dialog style needs the apartment; a thread that has one already keeps it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<std::string> chosen;
    if (LPITEMIDLIST item = SHBrowseForFolderW(&browse)) {
        wchar_t path[MAX_PATH] = {};
        // Fails for an item that has no file system path; `chosen` then stays empty, as after
        // Cancel.
        if (SHGetPathFromIDListW(item, path)) {
            const std::string posix = WinUIGlobals::ToPosixPath(path);
            if (!posix.empty()) chosen = posix;
        }
        // The item list belongs to the caller of SHBrowseForFolderW and is freed whether or not it
        // gave a path.
        CoTaskMemFree(item);
    }
    // S_FALSE, for a thread already initialized the same way, is a success too and needs its
    // matching call. A thread in another apartment mode makes CoInitializeEx fail, and must then
    // not be uninitialized here.
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}

ShellPrompts::ColorAnswer SystemPrompts::PickColor(const ShellPrompts::ColorRequest& request) {
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i) custom[i] = COLORREF(request.customColors[std::size_t(i)]);
    CHOOSECOLORW chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = OwnerOf(request.owner);
    chooser.rgbResult = COLORREF(request.color);
    chooser.lpCustColors = custom;
    chooser.Flags = CC_RGBINIT | CC_FULLOPEN;
    // The chooser writes the custom colours the user adds straight into the array, Cancel or not.
    ShellPrompts::ColorAnswer answer;
    answer.chosen = ChooseColorW(&chooser) != FALSE;
    // After Cancel the requested colour is returned, so the caller may use the field without
    // looking at `chosen`.
    answer.color = answer.chosen ? std::uint32_t(chooser.rgbResult) : request.color;
    for (int i = 0; i < 16; ++i) answer.customColors[std::size_t(i)] = std::uint32_t(custom[i]);
    return answer;
}

ShellPrompts::PrintAnswer SystemPrompts::Print(const ShellPrompts::PrintRequest& request) {
    PRINTDLGEXW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = OwnerOf(request.owner);
    // The caller's settings go in as global memory handles. The dialog may put other handles in
    // their place, so the caller must go on with those in the answer.
    dialog.hDevMode = reinterpret_cast<HGLOBAL>(request.devMode);
    dialog.hDevNames = reinterpret_cast<HGLOBAL>(request.devNames);
    dialog.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOCURRENTPAGE;
    dialog.nStartPage = START_PAGE_GENERAL;
    ShellPrompts::PrintAnswer answer;
    // Cancel is no failure here: the call succeeds and dwResultAction tells the outcome. After a
    // real failure the handle fields are not filled in.
    if (FAILED(PrintDlgExW(&dialog))) {
        answer.result = ShellPrompts::PrintResult::kFailed;
        return answer;
    }
    // PD_RETURNDC makes the dialog create a device context. It and both memory handles pass to the
    // caller; nothing is released here.
    answer.dc = ShellPrompts::Handle(dialog.hDC);
    answer.devMode = ShellPrompts::Handle(dialog.hDevMode);
    answer.devNames = ShellPrompts::Handle(dialog.hDevNames);
    switch (dialog.dwResultAction) {
    case PD_RESULT_PRINT: answer.result = ShellPrompts::PrintResult::kPrint; break;
    // Apply without printing: the user changed settings and then closed the dialog, so the new
    // handles count although no job follows.
    case PD_RESULT_APPLY: answer.result = ShellPrompts::PrintResult::kApply; break;
    default: answer.result = ShellPrompts::PrintResult::kCancel; break;
    }
    return answer;
}

int SystemPrompts::PopUpMenu(const ShellPrompts::MenuRequest& request) {
    const HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    UINT position = 0;
    for (const ShellPrompts::MenuItem& item : request.items) {
        const WideText text = FromUTF8(item.text);
        InsertMenuW(menu, position++, MF_BYPOSITION | MF_STRING, UINT_PTR(item.command), Wide(text));
    }
    POINT at{};
    GetCursorPos(&at);
    // TPM_RETURNCMD makes the call wait and return the chosen command instead of posting it to the
    // owner. Dismissing the menu returns 0, the same as a failed CreatePopupMenu above, so an item
    // whose command is 0 could not be told from no choice.
    const int chosen = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0,
                                          OwnerOf(request.owner), nullptr));
    DestroyMenu(menu);
    return chosen;
}
