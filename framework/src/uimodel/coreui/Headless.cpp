/*
 * Implements the services for use without a window system. Box requests become style bits for the
 * platform's message box, whose numeric answer is mapped back; shell requests become child
 * processes started by LaunchProgram; the desktop page viewer goes through whichever shell is
 * installed. The scripted and recording classes store what they are given under a mutex of their
 * own and hand out copies, so a caller can inspect them while other threads add to them.
 */
#include "uimodel/coreui/Headless.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/files/FileAccess.h"
#include "platform/MessageBox.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

// POSIX leaves this declaration to the program. LaunchProgram passes it on so that the child gets
// this process's environment.
extern char** environ;

namespace {

// The window styles and answers of the platform's boxes.
enum : unsigned {
    kCoreUIBoxOkCancel = 0x1,
    kCoreUIBoxYesNo = 0x4,
    kCoreUIBoxIconError = 0x10,
    kCoreUIBoxIconQuestion = 0x20,
    // Icon values are not independent bits: 0x30 equals 0x10 | 0x20, so a style may carry only one
    // of them.
    kCoreUIBoxIconWarning = 0x30,
    kCoreUIBoxIconInformation = 0x40,
    kCoreUIBoxSecondDefault = 0x100,
};
// These numbers are not those of BoxAnswer: 1 is OK here but kCancel there, so Show maps them by
// name and must not cast.
enum : int { kCoreUIIdOk = 1, kCoreUIIdCancel = 2, kCoreUIIdYes = 6, kCoreUIIdNo = 7 };

unsigned CoreUIBoxStyle(const CoreUI::BoxRequest& request) {
    unsigned style = 0;
    switch (request.buttons) {
    case CoreUI::BoxButtons::kOk: break;
    case CoreUI::BoxButtons::kOkCancel: style |= kCoreUIBoxOkCancel; break;
    case CoreUI::BoxButtons::kYesNo: style |= kCoreUIBoxYesNo; break;
    }
    switch (request.icon) {
    case CoreUI::BoxIcon::kError: style |= kCoreUIBoxIconError; break;
    case CoreUI::BoxIcon::kWarning: style |= kCoreUIBoxIconWarning; break;
    case CoreUI::BoxIcon::kInformation: style |= kCoreUIBoxIconInformation; break;
    case CoreUI::BoxIcon::kQuestion: style |= kCoreUIBoxIconQuestion; break;
    }
    // A box with one button has no second one to make the default. A Yes/No question that defaults
    // to No gives 0x4 | 0x20 | 0x100 = 0x124.
    if (request.secondIsDefault && request.buttons != CoreUI::BoxButtons::kOk) style |= kCoreUIBoxSecondDefault;
    return style;
}

// A relative name that begins with "-" would be read as an option by most programs.
std::string ProgramArgumentOf(const std::string& argument) {
    // "-notes.txt" becomes "./-notes.txt", which names the same file; absolute paths, web
    // addresses and empty strings pass unchanged.
    return !argument.empty() && argument[0] == '-' ? "./" + argument : argument;
}

}  // namespace

CoreUI::BoxAnswer CoreUI::DefaultAnswer(const BoxRequest& request) {
    switch (request.buttons) {
    case BoxButtons::kOkCancel: return request.secondIsDefault ? BoxAnswer::kCancel : BoxAnswer::kOk;
    case BoxButtons::kYesNo: return request.secondIsDefault ? BoxAnswer::kNo : BoxAnswer::kYes;
    case BoxButtons::kOk: break;
    }
    return BoxAnswer::kOk;
}

CoreUI::BoxAnswer CoreUI::PlatformMessageBoxes::Show(const BoxRequest& request) {
    const int answer = platform::MessageBox(0, ToUTF16(request.text).s, ToUTF16(request.caption).s,
                                            CoreUIBoxStyle(request));
    switch (request.buttons) {
    case BoxButtons::kOkCancel:
        if (answer == kCoreUIIdOk) return BoxAnswer::kOk;
        if (answer == kCoreUIIdCancel) return BoxAnswer::kCancel;
        break;
    case BoxButtons::kYesNo:
        if (answer == kCoreUIIdYes) return BoxAnswer::kYes;
        if (answer == kCoreUIIdNo) return BoxAnswer::kNo;
        break;
    case BoxButtons::kOk: break;
    }
    // Reached by an OK box whatever the platform answered, and by a number that matches none of
    // the box's buttons.
    return DefaultAnswer(request);
}

CoreUI::BoxAnswer CoreUI::ScriptedMessageBoxes::Show(const BoxRequest& request) {
    std::lock_guard guard(fLock);
    fShown.push_back(request);
    if (fAnswers.empty()) return DefaultAnswer(request);
    // The queued answer is not checked against the box's buttons: kYes queued for an OK/Cancel box
    // makes AskOKCancel return false.
    const BoxAnswer answer = fAnswers.front();
    fAnswers.pop_front();
    return answer;
}

void CoreUI::ScriptedMessageBoxes::QueueAnswer(BoxAnswer answer) {
    std::lock_guard guard(fLock);
    fAnswers.push_back(answer);
}

std::vector<CoreUI::BoxRequest> CoreUI::ScriptedMessageBoxes::Shown() const {
    std::lock_guard guard(fLock);
    return fShown;
}

CoreUI::ProgramShell::ProgramShell(std::string opener, std::string editor)
    : fOpener(std::move(opener)), fEditor(std::move(editor)) {}

void CoreUI::ProgramShell::OpenWithShell(const UTF8String& target) { LaunchProgram(fOpener, {target.s}); }

void CoreUI::ProgramShell::OpenInTextEditor(const UTF8String& path) { LaunchProgram(fEditor, {path.s}); }

void CoreUI::RecordingShell::OpenWithShell(const UTF8String& target) {
    std::lock_guard guard(fLock);
    fOpened.push_back(target.s);
}

void CoreUI::RecordingShell::OpenInTextEditor(const UTF8String& path) {
    std::lock_guard guard(fLock);
    fEdited.push_back(path.s);
}

bool CoreUI::DesktopPageViewer::ShowHTML(const UTF8String& path, const UTF8String& /*caption*/) {
    OpenWithShell(path);
    return false;
}

bool CoreUI::RecordingPageViewer::ShowHTML(const UTF8String& path, const UTF8String& caption) {
    Page page{path.s, caption.s, {}};
    try {
        // The text has to be read before returning, since true lets the caller delete the file.
        // Reading stays outside the lock, and a failed read leaves the text empty even if part of
        // it had arrived.
        File::ReadAll(path, page.text);
    } catch (const std::exception&) {
        page.text.clear();
    }
    std::lock_guard guard(fLock);
    fShown.push_back(std::move(page));
    return true;
}

std::vector<CoreUI::RecordingPageViewer::Page> CoreUI::RecordingPageViewer::Shown() const {
    std::lock_guard guard(fLock);
    return fShown;
}

std::vector<std::string> CoreUI::RecordingShell::Opened() const {
    std::lock_guard guard(fLock);
    return fOpened;
}

std::vector<std::string> CoreUI::RecordingShell::Edited() const {
    std::lock_guard guard(fLock);
    return fEdited;
}

long CoreUI::LaunchProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(program);
    for (const std::string& argument : arguments) texts.push_back(ProgramArgumentOf(argument));
    std::vector<char*> argv;
    // Pointers are taken only once texts is complete, because growing it could move the strings
    // and leave argv dangling. For the same reason texts must outlive the spawn call.
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    // The caller does not wait; the end is collected so that no finished child lingers.
    std::thread([child] {
        // The child's number is captured by value because the detached thread outlives this call.
        // Only a wait interrupted by a signal is repeated; any other result ends the thread.
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    // The child may already have ended and been collected by now, so the number shows that the
    // start succeeded but is no lasting handle.
    return static_cast<long>(child);
}
