#pragma once
// The rulers of a document window: a horizontal ruler along its top, a vertical one along its
// left, and the corner box between them. A ruler draws what its scale (RulerScale.h) computes for
// the view's origin and zoom in the user's unit, with the cursor's mark; the corner box puts both
// rulers' zero where a drag from it ends, showing a colour-keyed cross over the document window
// meanwhile, and a double-click puts the zero back at the page's origin. UI thread only.

#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/RulerScale.h"

class RulerWindow final : public WindowBase {
public:
    // A ruler along the top (or, `vertical`, the left) of `parent`; null when no window results.
    static RulerWindow* Create(HWND parent, bool vertical);
    static void RegisterWindowClasses();

    // The document coordinate (points) at the ruler's first pixel and the points a pixel spans;
    // the unit is read afresh. Repaints the ruler.
    void SetView(double origin, double pointsPerPixel);
    // Moves the cursor's mark to a pixel along the ruler (the old and new strips repaint).
    void SetCursorMark(int pixel);
    void SetZeroAt(int pixel);
    void ResetZero();
    const WinRulers::RulerScale& Scale() const { return fScale; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    explicit RulerWindow(bool vertical) : fVertical(vertical) {}
    void Paint();
    RECT Strip(int pixel) const;

    bool fVertical;
    WinRulers::RulerScale fScale;
    bool fMarkShown = false;
    int fMark = 0;
    WinUIGlobals::OffscreenBuffer fBuffer;
};

// The corner box: a dotted cross at 40 % of its width and height.
class RulerCentererWindow final : public WindowBase {
public:
    static RulerCentererWindow* Create(HWND parent, RulerWindow* horizontal, RulerWindow* vertical);
    // The cross over the document window while a drag runs; null otherwise.
    HWND Overlay() const { return fOverlay; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    RulerCentererWindow(RulerWindow* horizontal, RulerWindow* vertical) : fHorizontal(horizontal), fVertical(vertical) {}
    void EndOverlay();

    RulerWindow* fHorizontal;
    RulerWindow* fVertical;
    bool fDragging = false;
    HWND fOverlay = nullptr;
};
