#pragma once
// The headless implementations of the user-interface services (CoreUI.h): what a program without
// a window system uses, and what tests script. The window shell replaces them with its own.

#include "uimodel/coreui/CoreUI.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace CoreUI {

// The default button of a box: Cancel or No when `secondIsDefault`, else OK or Yes.
BoxAnswer DefaultAnswer(const BoxRequest& request);

// Hands each box to the process's platform message box (platform/MessageBox.h: standard error
// unless a handler is installed) with the window styles of its buttons and icon, and reads the
// answer back; an answer that is not one of the box's buttons counts as its default button.
class PlatformMessageBoxes final : public IMessageBoxes {
public:
    BoxAnswer Show(const BoxRequest& request) override;
};

// Records every box and answers from a script: the queued answers in order, then the default
// button of each box.
class ScriptedMessageBoxes final : public IMessageBoxes {
public:
    BoxAnswer Show(const BoxRequest& request) override;
    void QueueAnswer(BoxAnswer answer);
    std::vector<BoxRequest> Shown() const;

private:
    mutable std::mutex fLock;
    std::deque<BoxAnswer> fAnswers;
    std::vector<BoxRequest> fShown;
};

// Starts programs with argument vectors: the desktop opener for OpenWithShell and the editor
// program for OpenInTextEditor, each given the target as its one argument (see LaunchProgram).
// Both default to "xdg-open", found on the search path.
class ProgramShell final : public IShell {
public:
    explicit ProgramShell(std::string opener = "xdg-open", std::string editor = "xdg-open");
    void OpenWithShell(const UTF8String& target) override;
    void OpenInTextEditor(const UTF8String& path) override;

private:
    std::string fOpener;
    std::string fEditor;
};

// Records what would have been opened.
class RecordingShell final : public IShell {
public:
    void OpenWithShell(const UTF8String& target) override;
    void OpenInTextEditor(const UTF8String& path) override;
    std::vector<std::string> Opened() const;  // each target, in order
    std::vector<std::string> Edited() const;  // each path, in order

private:
    mutable std::mutex fLock;
    std::vector<std::string> fOpened;
    std::vector<std::string> fEdited;
};

// Hands each page to the installed shell's opener (OpenWithShell), which reads it in its own
// time: the file stays.
class DesktopPageViewer final : public IPageViewer {
public:
    bool ShowHTML(const UTF8String& path, const UTF8String& caption) override;
};

// Records each page shown, with the file's text as it was while shown, and closes it at once.
class RecordingPageViewer final : public IPageViewer {
public:
    struct Page {
        std::string path;
        std::string caption;
        std::string text;  // empty when the file could not be read
    };
    bool ShowHTML(const UTF8String& path, const UTF8String& caption) override;
    std::vector<Page> Shown() const;

private:
    mutable std::mutex fLock;
    std::vector<Page> fShown;
};

// Modifier keys and screen resolution as set; none down and 72 pixels per inch at first.
class FixedInputState final : public IInputState {
public:
    unsigned ModifierKeys() override { return fKeys; }
    double ScreenPixelsPerInch() override { return fPixelsPerInch; }
    void SetModifierKeys(unsigned keys) { fKeys = keys; }
    void SetScreenPixelsPerInch(double pixelsPerInch) { fPixelsPerInch = pixelsPerInch; }

private:
    unsigned fKeys = 0;
    double fPixelsPerInch = 72;
};

// Starts `program` (a path, or a name looked up on the search path) with `arguments` as its
// argument vector, each element reaching the program as one argument whatever blanks, quotes or
// other characters it holds; no command shell reads them. An argument that begins with "-" is
// passed as "./" followed by it, so that no program reads a relative file name as an option.
// Does not wait for the program, whose end is collected in the background. Returns the process
// identifier, or -1 when the program could not be started.
long LaunchProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace CoreUI
