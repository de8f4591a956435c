#pragma once
// The frame window's side of the error queue: on each error notification it shows the queued
// texts one box at a time, each text once however often it was posted.

#include "platform/Messages.h"

namespace ErrorDisplay {

// Drains the error queue into boxes captioned "Error" owned by `owner`. A call made while a drain
// is already running (from inside a box's own message loop) does nothing: that drain continues.
// Returns the number of boxes shown.
int ShowPendingErrors(platform::WindowHandle owner);

// A stand-in main window for programs without the window system: it answers error notifications
// with ShowPendingErrors and is registered as the main window while it lives.
class HeadlessMainWindow {
public:
    HeadlessMainWindow();
    ~HeadlessMainWindow();
    HeadlessMainWindow(const HeadlessMainWindow&) = delete;
    HeadlessMainWindow& operator=(const HeadlessMainWindow&) = delete;
    platform::WindowHandle Handle() const { return fHandle; }
    int BoxesShown() const { return fBoxesShown; }

private:
    platform::WindowHandle fHandle;
    int fBoxesShown = 0;
};

}  // namespace ErrorDisplay
