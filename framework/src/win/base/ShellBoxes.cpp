/*
 * Routes message boxes through one installed object, which Set swaps and Show calls. ShowForCore
 * translates plain numbers into MB_ styles, goes through the same Show, and turns the button
 * pressed back into a number.
 */
#include "win/base/ShellBoxes.h"

#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"

namespace {

class RealMessageBoxes final : public IShellMessageBoxes {
public:
    int Show(HWND owner, const std::string& text, const std::string& caption, UINT style) override {
        return MessageBoxW(owner, WinUIGlobals::Wide(WinUIGlobals::FromUTF8(text)), WinUIGlobals::Wide(WinUIGlobals::FromUTF8(caption)), style);
    }
};

std::shared_ptr<IShellMessageBoxes>& InstalledBoxes() {
    static std::shared_ptr<IShellMessageBoxes> boxes = std::make_shared<RealMessageBoxes>();
    return boxes;
}

}  // namespace

namespace ShellBoxes {

std::shared_ptr<IShellMessageBoxes> Set(std::shared_ptr<IShellMessageBoxes> boxes) {
    auto previous = InstalledBoxes();
    // Null never gets stored, so Show can call the installed object without a test.
    InstalledBoxes() = boxes ? std::move(boxes) : std::make_shared<RealMessageBoxes>();
    return previous;
}

int Show(HWND owner, const std::string& text, const std::string& caption, UINT style) {
    // A local copy: a box's own message loop may install other boxes meanwhile.
    const auto boxes = InstalledBoxes();
    return boxes->Show(owner, text, caption, style);
}

int ShowForCore(const std::string& caption, const std::string& text, int buttons, int icon, bool secondIsDefault) {
    static const UINT kButtons[] = {MB_OK, MB_OKCANCEL, MB_YESNO};
    static const UINT kIcons[] = {MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION, MB_ICONQUESTION};
    // Numbers out of range fall back to a lone OK button and to no icon.
    UINT style = (buttons >= 0 && buttons < 3 ? kButtons[buttons] : MB_OK) | (icon >= 0 && icon < 4 ? kIcons[icon] : 0);
    if (secondIsDefault) style |= MB_DEFBUTTON2;
    switch (Show(GetForegroundWindow(), text, caption, style)) {
    case IDOK: return 0;
    case IDYES: return 2;
    case IDNO: return 3;
    // Cancel and a failed box end here and count as the mildest answer offered: 0 for OK, 3 (No)
    // for Yes-No, otherwise 1 (Cancel).
    default: return buttons == 0 ? 0 : (buttons == 2 ? 3 : 1);
    }
}

}  // namespace ShellBoxes
