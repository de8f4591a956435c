/*
 * Opens the sample-documents folder and the user's manual through the desktop and explains a
 * failure in a message box. Each command gets its path from ShellFacade, and Open converts it,
 * calls the current gShellOpen and turns an error result into words with Refusal. Because the
 * desktop call goes through that pointer, SetShellOpen can divert both commands at once.
 */
#include "win/shell/HelpCommands.h"

#include "win/base/WinUIGlobals.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"

#include <string>

namespace {

HINSTANCE SystemShellOpen(HWND owner, const wchar_t* verb, const wchar_t* file) {
    return ShellExecuteW(owner, verb, file, nullptr, nullptr, SW_SHOWNORMAL);
}

HelpCommands::ShellOpen gShellOpen = SystemShellOpen;

// Why ShellExecuteW refused, from its result code, in words for the user.
std::string Refusal(INT_PTR code) {
    switch (code) {
    // ShellExecuteW uses 0 for a lack of memory or resources.
    case 0:
    case SE_ERR_OOM: return "the system is out of memory";
    case ERROR_FILE_NOT_FOUND: return "it was not found";
    case ERROR_PATH_NOT_FOUND: return "its folder was not found";
    case SE_ERR_ACCESSDENIED: return "access to it was denied";
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE: return "no program is set up to open it";
    case SE_ERR_SHARE: return "it is in use";
    case SE_ERR_DLLNOTFOUND: return "a library the desktop needs is missing";
    default: return "the desktop refused it with code " + std::to_string(code);
    }
}

void Tell(HWND owner, const char* caption, const std::string& text, ShellPrompts::Icon icon) {
    ShellPrompts::MessageRequest box;
    box.owner = reinterpret_cast<ShellPrompts::Handle>(owner);
    box.caption = caption;
    box.text = text;
    box.buttons = ShellPrompts::Buttons::kOk;
    box.icon = icon;
    ShellPrompts::Current()->Message(box);
}

// Hands the POSIX path to the desktop with the verb; on a refusal, the box under `caption`
// beginning with `what` (which names the path) says why.
void Open(HWND owner, const wchar_t* verb, const std::string& path, const char* caption, const std::string& what) {
    const WinUIGlobals::WideText file = WinUIGlobals::FromPosixPath(path);
    const INT_PTR result = reinterpret_cast<INT_PTR>(gShellOpen(owner, verb, WinUIGlobals::Wide(file)));
    // The returned handle is only a number: above 32 means success. With ERROR_FILE_NOT_FOUND (2)
    // the text ends in "could not be opened: it was not found."
    if (result <= 32)
        Tell(owner, caption, what + " could not be opened: " + Refusal(result) + ".", ShellPrompts::Icon::kError);
}

// POSIX paths are the core's form; this turns one into the Windows form for text the user reads.
std::string Shown(const std::string& path) { return WinUIGlobals::ToUTF8(WinUIGlobals::FromPosixPath(path)); }

bool PDFReaderRegistered() {
    HKEY key = nullptr;
    // Only the key's existence counts; whichever program it names, if any, is not looked at.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L".pdf", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

namespace HelpCommands {

ShellOpen SetShellOpen(ShellOpen open) {
    const ShellOpen previous = gShellOpen;
    // Null restores the real call, so gShellOpen can be called without a test.
    gShellOpen = open ? open : SystemShellOpen;
    return previous;
}

void OpenSampleDocuments(HWND owner) {
    const std::string folder = ShellFacade::SampleDocumentsFolder();
    if (folder.empty()) return;  // why is queued for the frame's error box
    Open(owner, L"open", folder, "Sample Documents", "The sample documents folder " + Shown(folder));
}

void OpenUsersManual(HWND owner) {
    // Asked before the manual is looked for, so without a reader a missing manual goes
    // unmentioned.
    if (!PDFReaderRegistered()) {
        ShellFacade::OfferPDFReader();
        return;
    }
    const std::string manual = ShellFacade::UsersManualPath();
    const WinUIGlobals::WideText file = WinUIGlobals::FromPosixPath(manual);
    // An empty path is tested first, so the file system is asked only about a real name; the same
    // test then picks which of the two messages is shown.
    if (manual.empty() || GetFileAttributesW(WinUIGlobals::Wide(file)) == INVALID_FILE_ATTRIBUTES) {
        Tell(owner, "User's Manual",
             manual.empty() ? std::string("The User's Manual is not installed.")
                            : "The User's Manual is not installed: there is no " + Shown(manual) + ".",
             ShellPrompts::Icon::kWarning);
        return;
    }
    Open(owner, nullptr, manual, "User's Manual", "The User's Manual " + Shown(manual));
}

}  // namespace HelpCommands
