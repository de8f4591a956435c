#include "runtime/errors/Assertion.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/formatting/Formatting.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "runtime/threads/thread_base.h"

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

// Shows the box on a thread of its own, so it appears even while the user-interface thread waits.
class ASSERTION_FAILED_UI_THREAD : public thread_base {
public:
    ASSERTION_FAILED_UI_THREAD(const UTF8String& caption, const UTF8String& text)
        : fCaption(ToUTF16(caption)), fText(ToUTF16(text)) {}
    ~ASSERTION_FAILED_UI_THREAD() override { if (IsJoinable()) Join(); }
    char Choice() const { return fChoice; }

protected:
    void run() override {
        const int answer = platform::MessageBox(0, fText.s, fCaption.s,
            platform::kMessageBoxSystemModal | platform::kMessageBoxIconWarning | platform::kMessageBoxAbortRetryIgnore);
        // A box that cannot be shown skips, as the console box does, so that a run without a
        // window system never ends itself on a failed check.
        fChoice = answer == platform::kAnswerRetry || answer == platform::kAnswerNone ? 's'
                : answer == platform::kAnswerIgnore                                     ? 'i'
                                                                                        : 'd';
    }

private:
    UTF16String fCaption;
    UTF16String fText;
    char fChoice = 's';  // kept when the box's thread cannot be started
};

}  // namespace

char AssertionFailedDialog(const UTF8String& firstLine, const UTF8String& secondLine) {
    const UTF8String text = firstLine + "\n" + secondLine + "\n\n" + "ABORT debugs, RETRY skips, IGNORE ignores these";
    ASSERTION_FAILED_UI_THREAD box(UTF8String("Lumora ASSERTION FAILED"), text);
    box.Start();
    box.Join();
    return box.Choice();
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
