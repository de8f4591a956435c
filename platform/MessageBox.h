#pragma once
// Message boxes. Without a window system a box writes its caption and text to standard error and
// answers as a box closed without a choice would (OK, or RETRY for an abort/retry/ignore box).
// The application shell installs the real boxes with SetMessageBoxHandler.

#include "platform/Messages.h"

#include <functional>
#include <string>

namespace platform {

enum MessageBoxStyle : unsigned {
    kMessageBoxOk = 0x0,
    kMessageBoxAbortRetryIgnore = 0x2,
    kMessageBoxIconError = 0x10,
    kMessageBoxIconWarning = 0x30,
    kMessageBoxSystemModal = 0x1000,
};

enum MessageBoxAnswer : int {
    kAnswerNone = 0,  // the box could not be shown
    kAnswerOk = 1,
    kAnswerAbort = 3,
    kAnswerRetry = 4,
    kAnswerIgnore = 5,
};

using MessageBoxHandler =
    std::function<int(WindowHandle owner, const std::u16string& text, const std::u16string& caption, unsigned style)>;

// Shows a box and returns the answer; returns when the user has closed it.
int MessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& caption, unsigned style);

// Replaces the way boxes are shown (an empty handler restores the console form); returns the old one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
