#pragma once
// The splash: the product picture with the version line, centred on the monitor that holds most of
// the frame, holding the rest of the interface until it is clicked, closed, the program is asked
// to quit, or (at start-up) five seconds have passed.

#include "win/base/WindowBase.h"

class SplashWindow : public WindowBase {
public:
    // Shows the splash and returns when it has been dismissed. Calls may nest.
    static void Show(bool withTimeLimit);
    // Set by a test to dismiss the splash at once (it then still shows and paints).
    static void SetTimeLimitMilliseconds(UINT milliseconds);

    SplashWindow();
    ~SplashWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    static void RegisterWindowClass();

private:
    int fWidth = 0;
    int fHeight = 0;
    void* fPixels = nullptr;
    HBITMAP fBitmap = nullptr;
    bool fDone = false;
    UINT_PTR fTimer = 0;
};
