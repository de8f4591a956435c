#pragma once
// The custom windows a form puts where its dialog template has a placeholder
// (FormDialogs.h, CustomWindow): the colour well ("ColorWellWindow"), which shows a colour and
// tells its dialog of a click while enabled, and the picture ("PageItemPreviewWindow"), which
// shows the pixels a form made (a page item's preview) over the dialog's face colour, or its
// caption when it has none, and which tells its dialog of the left button pressed, the mouse
// dragged while it is held (captured) and the button released, by kFormMouseMessage.
// Both classes are registered at start-up. UI thread only.

#include "win/base/WindowBase.h"
#include "win/portable/dialogs/FormDialogs.h"

#include <windows.h>

class ColorWellWindow final : public WindowBase {
public:
    // A well (enabled, without a colour) as the child `id` of `parent`; null on failure.
    static ColorWellWindow* Create(HWND parent, int id);
    void SetWell(const WinForms::ColorWell& well);
    const WinForms::ColorWell& Well() const { return fWell; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc, const RECT& client) const;

private:
    WinForms::ColorWell fWell;
};

// What a picture sends its parent: wParam the control's id (low word) and the
// WinForms::MouseAction (high word), lParam the client position as two signed 16-bit halves.
constexpr UINT kFormMouseMessage = WM_APP + 0x40;

class PageItemPreviewWindow final : public WindowBase {
public:
    static PageItemPreviewWindow* Create(HWND parent, int id);
    void SetPicture(const WinForms::Picture& picture);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Draws the window's face on `dc` (WM_PAINT).
    void Paint(HDC dc, const RECT& client) const;

private:
    void TellMouse(WinForms::MouseAction action, LPARAM position) const;

    WinForms::Picture fPicture;
    bool fDragging = false;
    // The last position told during a drag; -1 for none.
    LPARAM fLastPosition = -1;
};
