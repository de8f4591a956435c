/*
 * Shows message boxes through a replaceable handler and falls back to a line on standard error
 * while none is installed. SetMessageBoxHandler and MessageBox share one lock around that handler.
 * The console form converts caption and text to UTF-8 and answers at once, without waiting for
 * anyone.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex gHandlerLock;
MessageBoxHandler gHandler;

std::string Narrow(const std::u16string& text) {
    // Enough for a console echo: UTF-16 to UTF-8 without validation.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Joins a surrogate pair and steps over its second half: 0xD83D 0xDE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600. A lone surrogate stays as it is and becomes three bytes.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) out += char(c);
        else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
        else if (c < 0x10000) { out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
        else { out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
    }
    return out;
}

int ConsoleBox(WindowHandle, const std::u16string& text, const std::u16string& caption, unsigned style) {
    std::fprintf(stderr, "[%s] %s\n", Narrow(caption).c_str(), Narrow(text).c_str());
    std::fflush(stderr);
    return (style & 0xF) == kMessageBoxAbortRetryIgnore ? kAnswerRetry : kAnswerOk;
}

}  // namespace

int MessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& caption, unsigned style) {
    MessageBoxHandler handler;
    {
        // Held for the copy only: a handler that itself shows a box or replaces the handler would
        // otherwise block on this non-recursive mutex.
        std::lock_guard lock(gHandlerLock);
        handler = gHandler;
    }
    return handler ? handler(owner, text, caption, style) : ConsoleBox(owner, text, caption, style);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(gHandlerLock);
    std::swap(gHandler, handler);
    return handler;
}

}  // namespace platform
