/*
 * Keeps the process's current message boxes, shell, input state and page viewer in one locked set
 * and routes the CoreUI functions to them. The Set functions swap an entry and return the previous
 * one; the calling functions copy the pointer under the lock and use it after releasing the lock.
 * Static initialization also registers the screen query with AppInfo. ReadIntPreference stands
 * apart and uses no service.
 */
#include "uimodel/coreui/CoreUI.h"

#include "uimodel/coreui/Headless.h"

#include "runtime/appinfo/AppInfo.h"
#include "runtime/persist/PreferenceStore.h"

#include <mutex>
#include <utility>

namespace {

// The installed implementations; each starts out headless.
struct CoreUIServiceSet {
    // Guards the four pointers, not the objects behind them: an implementation called from several
    // threads needs its own locking.
    std::mutex lock;
    std::shared_ptr<CoreUI::IMessageBoxes> boxes = std::make_shared<CoreUI::PlatformMessageBoxes>();
    std::shared_ptr<CoreUI::IShell> shell = std::make_shared<CoreUI::ProgramShell>();
    std::shared_ptr<CoreUI::IInputState> input = std::make_shared<CoreUI::FixedInputState>();
    std::shared_ptr<CoreUI::IPageViewer> pages = std::make_shared<CoreUI::DesktopPageViewer>();
};

// Built on first use, so a call made while other static objects are still being initialized finds
// the defaults in place.
CoreUIServiceSet& CoreUIServices() {
    static CoreUIServiceSet services;
    return services;
}

// The previous pointer leaves as the return value, so an implementation that dies with it is
// destroyed after the lock is released.
template <class T>
std::shared_ptr<T> ExchangeCoreUIService(std::shared_ptr<T> CoreUIServiceSet::*slot, std::shared_ptr<T> next) {
    CoreUIServiceSet& services = CoreUIServices();
    std::lock_guard guard(services.lock);
    return std::exchange(services.*slot, std::move(next));
}

// The copy keeps the implementation alive through a call even if another thread replaces it
// meanwhile. The lock is not recursive and must be free during that call:
// DesktopPageViewer::ShowHTML comes back here through OpenWithShell.
template <class T>
std::shared_ptr<T> CurrentCoreUIService(std::shared_ptr<T> CoreUIServiceSet::*slot) {
    CoreUIServiceSet& services = CoreUIServices();
    std::lock_guard guard(services.lock);
    return services.*slot;
}

CoreUI::BoxAnswer ShowCoreUIBox(const UTF8String& caption, const UTF8String& text, CoreUI::BoxButtons buttons,
                                CoreUI::BoxIcon icon, bool secondIsDefault) {
    return CurrentCoreUIService(&CoreUIServiceSet::boxes)->Show({caption, text, buttons, icon, secondIsDefault});
}

// The screen resolution the program draws for asks the installed input state.
const bool kScreenQueryInstalled = [] {
    AppInfo::SetScreenQuery(&CoreUI::ScreenPixelsPerPoint);
    return true;
}();

}  // namespace

// Null restores the headless default, as in the other Set functions, so a slot never holds null
// and callers use it unchecked.
std::shared_ptr<CoreUI::IMessageBoxes> CoreUI::SetMessageBoxes(std::shared_ptr<IMessageBoxes> boxes) {
    if (!boxes) boxes = std::make_shared<PlatformMessageBoxes>();
    return ExchangeCoreUIService(&CoreUIServiceSet::boxes, std::move(boxes));
}

std::shared_ptr<CoreUI::IShell> CoreUI::SetShell(std::shared_ptr<IShell> shell) {
    if (!shell) shell = std::make_shared<ProgramShell>();
    return ExchangeCoreUIService(&CoreUIServiceSet::shell, std::move(shell));
}

std::shared_ptr<CoreUI::IPageViewer> CoreUI::SetPageViewer(std::shared_ptr<IPageViewer> viewer) {
    if (!viewer) viewer = std::make_shared<DesktopPageViewer>();
    return ExchangeCoreUIService(&CoreUIServiceSet::pages, std::move(viewer));
}

bool CoreUI::ShowHTML(const UTF8String& path, const UTF8String& caption) {
    return CurrentCoreUIService(&CoreUIServiceSet::pages)->ShowHTML(path, caption);
}

std::shared_ptr<CoreUI::IInputState> CoreUI::SetInputState(std::shared_ptr<IInputState> input) {
    if (!input) input = std::make_shared<FixedInputState>();
    return ExchangeCoreUIService(&CoreUIServiceSet::input, std::move(input));
}

void CoreUI::ShowError(const UTF8String& caption, const UTF8String& text) {
    ShowCoreUIBox(caption, text, BoxButtons::kOk, BoxIcon::kError, false);
}

void CoreUI::ShowWarning(const UTF8String& caption, const UTF8String& text) {
    ShowCoreUIBox(caption, text, BoxButtons::kOk, BoxIcon::kWarning, false);
}

void CoreUI::ShowInformation(const UTF8String& caption, const UTF8String& text) {
    ShowCoreUIBox(caption, text, BoxButtons::kOk, BoxIcon::kInformation, false);
}

void CoreUI::ShowErrorMessage(const UTF8String& text) { ShowError(UTF8String("Error"), text); }

bool CoreUI::AskOKCancel(const UTF8String& caption, const UTF8String& text) {
    return ShowCoreUIBox(caption, text, BoxButtons::kOkCancel, BoxIcon::kQuestion, false) == BoxAnswer::kOk;
}

bool CoreUI::AskYesNo(const UTF8String& caption, const UTF8String& text, bool yesIsDefault) {
    // The request names the second button, hence the inversion: yesIsDefault false sets
    // secondIsDefault, which makes No the default.
    return ShowCoreUIBox(caption, text, BoxButtons::kYesNo, BoxIcon::kQuestion, !yesIsDefault) == BoxAnswer::kYes;
}

void CoreUI::OpenWithShell(const UTF8String& target) {
    CurrentCoreUIService(&CoreUIServiceSet::shell)->OpenWithShell(target);
}

void CoreUI::OpenInNotepad(const UTF8String& path) {
    CurrentCoreUIService(&CoreUIServiceSet::shell)->OpenInTextEditor(path);
}

unsigned CoreUI::GetModifierKeys() {
    // Drops bits that are not in ModifierKey: 13 (binary 1101) comes back as 5, Shift and Alt.
    return CurrentCoreUIService(&CoreUIServiceSet::input)->ModifierKeys() & (kShiftKey | kControlKey | kAltKey);
}

double CoreUI::ScreenPixelsPerPoint() {
    // At 72 pixels per inch the result is 1.0, at 144 it is 2.0.
    return CurrentCoreUIService(&CoreUIServiceSet::input)->ScreenPixelsPerInch() / 72.0;
}

int CoreUI::ReadIntPreference(PreferenceStore& store, const UTF8String& key, int defaultValue) {
    // Remains the result when the callback below does not run.
    int value = defaultValue;
    PreferenceStore::GetRecord(store, key, PersistTag::kUInt32, [&](PersistIStream& stream) {
        std::uint32_t stored = 0;
        stream.ReadUInt32(stored);
        // The record is unsigned; the cast brings back the sign, so a stored 4294967295 reads as
        // -1.
        value = static_cast<int>(stored);
    });
    return value;
}
