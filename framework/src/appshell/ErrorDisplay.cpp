/*
 * Turns error notifications into message boxes: the window made here receives them and runs the
 * drain loop, and a flag lets just one loop run at a time, so a notification arriving while a box
 * is open returns 0 and leaves its text to the loop already running.
 */
#include "appshell/ErrorDisplay.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/errors/ErrorMessages.h"
#include "platform/MessageBox.h"

#include <atomic>

namespace ErrorDisplay {
namespace {
std::atomic<bool> gDraining{false};
}

int ShowPendingErrors(platform::WindowHandle owner) {
    if (gDraining.exchange(true)) return 0;
    // Whatever happens inside a box, the next notification must be able to drain again.
    struct EndOfDrain {
        ~EndOfDrain() { gDraining = false; }
    } endOfDrain;
    int shown = 0;
    UTF8String text;
    while (ErrorMessages::Pop(text)) {
        platform::MessageBox(owner, ToUTF16(text).s, u"Error", platform::kMessageBoxIconError);
        ++shown;
        // Copies posted while the box was open must go too, so this follows the box.
        ErrorMessages::RemoveMatching(text);
    }
    return shown;
}

HeadlessMainWindow::HeadlessMainWindow() {
    fHandle = platform::CreateWindow([this](std::uint32_t message, std::uintptr_t, std::intptr_t) {
        if (message == ErrorMessages::kErrorNotification) fBoxesShown += ShowPendingErrors(fHandle);
    });
    ErrorMessages::SetMainWindow(fHandle);
}

HeadlessMainWindow::~HeadlessMainWindow() {
    // A window registered since then keeps its place.
    if (ErrorMessages::MainWindow() == fHandle) ErrorMessages::SetMainWindow(0);
    platform::DestroyWindow(fHandle);
}

}  // namespace ErrorDisplay
