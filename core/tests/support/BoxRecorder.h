/*
 * Installs a handler that stores each box's text, caption and style as UTF-8 and returns the
 * preset answer. Boxes may come from several threads, so a lock guards the list, while the answer
 * and counters are atomic. The WhileOpen action is read without the lock, so set it before boxes
 * can appear.
 */
#pragma once
// Replaces message boxes with a recorder that answers as told, for the lifetime of the object.

#include "runtime/encoding/Encodings.h"
#include "platform/MessageBox.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct RecordedBox {
    std::string text;
    std::string caption;
    unsigned style;
};

class BoxRecorder {
public:
    explicit BoxRecorder(int answer = platform::kAnswerOk) : fAnswer(answer) {
        fPrevious = platform::SetMessageBoxHandler(
            [this](platform::WindowHandle, const std::u16string& text, const std::u16string& caption, unsigned style) {
                const int open = ++fOpen;
                int maxOpen = fMaxOpen.load();
                // A failed exchange reloads maxOpen, so the loop ends once another thread has
                // stored an equal or higher peak.
                while (open > maxOpen && !fMaxOpen.compare_exchange_weak(maxOpen, open)) {}
                {
                    std::lock_guard lock(fLock);
                    fBoxes.push_back({ToUTF8(UTF16String(text)).s, ToUTF8(UTF16String(caption)).s, style});
                }
                // Runs with the lock released, so the action may itself call Boxes or Texts.
                if (fWhileOpen) fWhileOpen();
                --fOpen;
                return fAnswer.load();
            });
    }
    // The handler captures this object, so it must be replaced here. Nested recorders have to be
    // destroyed newest first.
    ~BoxRecorder() { platform::SetMessageBoxHandler(fPrevious); }

    std::vector<RecordedBox> Boxes() {
        std::lock_guard lock(fLock);
        return fBoxes;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& box : Boxes()) texts.push_back(box.text);
        return texts;
    }
    void SetAnswer(int answer) { fAnswer = answer; }
    // Runs inside every box, while it is "open".
    void WhileOpen(std::function<void()> action) { fWhileOpen = std::move(action); }
    int MaxOpenAtOnce() const { return fMaxOpen; }

private:
    std::atomic<int> fAnswer;
    std::atomic<int> fOpen{0};
    std::atomic<int> fMaxOpen{0};
    std::mutex fLock;
    std::vector<RecordedBox> fBoxes;
    std::function<void()> fWhileOpen;
    platform::MessageBoxHandler fPrevious;
};
