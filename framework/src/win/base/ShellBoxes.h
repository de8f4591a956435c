#pragma once
// Every message box of the shell goes through one replaceable interface, so that tests script
// the answers; the installed one shows a real MessageBoxW.

#include <windows.h>

#include <memory>
#include <string>

class IShellMessageBoxes {
public:
    virtual ~IShellMessageBoxes() = default;
    // As MessageBoxW: the owner, UTF-8 texts, the MB_ style bits; returns IDOK, IDYES, ...
    virtual int Show(HWND owner, const std::string& text, const std::string& caption, UINT style) = 0;
};

namespace ShellBoxes {
// Installs `boxes` (null: the real ones) and returns the previous ones.
std::shared_ptr<IShellMessageBoxes> Set(std::shared_ptr<IShellMessageBoxes> boxes);
int Show(HWND owner, const std::string& text, const std::string& caption, UINT style);
// The core's boxes, in the facade's terms (buttons 0 OK, 1 OK-Cancel, 2 Yes-No; icons 0..3).
int ShowForCore(const std::string& caption, const std::string& text, int buttons, int icon, bool secondIsDefault);
}  // namespace ShellBoxes
