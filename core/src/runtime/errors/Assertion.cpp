#include "runtime/errors/Assertion.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/errors/BoxThread.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace {

// Recursive, as a check may fail again while its own report is being built.
std::recursive_mutex& AssertionLock() {
    static std::recursive_mutex lock;
    return lock;
}
std::set<std::pair<std::string, int>>& IgnoreSet() {
    static std::set<std::pair<std::string, int>> ignored;
    return ignored;
}

// The assertion box's texts and the user's answer, shown on a thread of its own so that it
// appears even while the user-interface thread waits.
struct AssertionBox {
    UTF16String caption;
    UTF16String text;
    char choice = 's';  // kept when the box's thread cannot be started

    static void Show(void* self) {
        auto* box = static_cast<AssertionBox*>(self);
        const int answer = platform::MessageBox(0, box->text.s, box->caption.s,
            platform::kMessageBoxSystemModal | platform::kMessageBoxIconWarning | platform::kMessageBoxAbortRetryIgnore);
        // A box that cannot be shown skips, as the console box does, so that a run without a
        // window system never ends itself on a failed check.
        box->choice = answer == platform::kAnswerRetry || answer == platform::kAnswerNone ? 's'
                    : answer == platform::kAnswerIgnore                                     ? 'i'
                                                                                            : 'd';
    }
};

}  // namespace

char AssertionFailedDialog(const UTF8String& firstLine, const UTF8String& secondLine) {
    const UTF8String text = firstLine + "\n" + secondLine + "\n\n" + "ABORT debugs, RETRY skips, IGNORE ignores these";
    AssertionBox box{ToUTF16(UTF8String("Lumora ASSERTION FAILED")), ToUTF16(text)};
    ErrorMessages::ShowOnOwnThread(&AssertionBox::Show, &box);
    return box.choice;
}

void AssertionFailed(const char* path, int line, const char* expression) {
    std::lock_guard lock(AssertionLock());
    path = path ? path : "";
    expression = expression ? expression : "";
    if (IgnoreSet().count({path, line})) return;
    std::fprintf(stderr, "Assertion failed: '%s' File: %s Line: %d", expression, path, line);
    std::fflush(stderr);
    char choice = 'd';
    try {
        choice = AssertionFailedDialog(Formatting::Printf("Assert: %s", expression),
                                       Formatting::Printf("File: %s Line: %d", path, line));
    } catch (const std::bad_alloc&) {
        return;
    }
    if (choice == 's') return;
    if (choice == 'i') IgnoreSet().insert({path, line});
    else platform::DebugBreak();
}
