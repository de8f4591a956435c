#pragma once
// The user-interface services that windows, dialogs, menus and commands call instead of talking
// to a window system: message boxes, opening a file or web address with the desktop, opening a
// text file in the editor, showing an HTML page, the modifier keys, the screen's resolution and
// integer preferences.
//
// Each window-system concept sits behind a narrow interface below; the process holds one
// implementation of each, installed with the Set... functions (which return the one they
// replace). Until a window shell installs its own, headless implementations answer: boxes are
// written to standard error and answered with their default button, the shell and editor are
// started as programs through argument vectors (never a command shell), HTML pages are handed to
// the shell's opener, no modifier key is down and the screen has 72 logical pixels per inch. Used on the UI thread; installing is thread-safe.

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <memory>

class PreferenceStore;

namespace CoreUI {

// ---- message boxes ------------------------------------------------------------------------------

enum class BoxButtons { kOk, kOkCancel, kYesNo };
enum class BoxIcon { kError, kWarning, kInformation, kQuestion };
enum class BoxAnswer { kOk, kCancel, kYes, kNo };

// One modal box: caption and text (UTF-8), its buttons and icon, and whether its second button
// (Cancel or No) is the default one that Enter presses.
struct BoxRequest {
    UTF8String caption;
    UTF8String text;
    BoxButtons buttons = BoxButtons::kOk;
    BoxIcon icon = BoxIcon::kInformation;
    bool secondIsDefault = false;
};

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // Shows the box owned by the foreground window and returns the button pressed; a box closed
    // without a choice answers as its Cancel or No button would (OK for a box with one button).
    virtual BoxAnswer Show(const BoxRequest& request) = 0;
};

std::shared_ptr<IMessageBoxes> SetMessageBoxes(std::shared_ptr<IMessageBoxes> boxes);

void ShowError(const UTF8String& caption, const UTF8String& text);        // OK, error icon
void ShowWarning(const UTF8String& caption, const UTF8String& text);      // OK, warning icon
void ShowInformation(const UTF8String& caption, const UTF8String& text);  // OK, information icon
void ShowErrorMessage(const UTF8String& text);                            // ShowError with "Error"
// OK and Cancel, question icon, OK the default; true when OK was pressed.
bool AskOKCancel(const UTF8String& caption, const UTF8String& text);
// Yes and No, question icon; No is the default unless `yesIsDefault`; true when Yes was pressed.
bool AskYesNo(const UTF8String& caption, const UTF8String& text, bool yesIsDefault);

// ---- the desktop shell and the text editor --------------------------------------------------------

class IShell {
public:
    virtual ~IShell() = default;
    // Opens a file path or web address (UTF-8) with the program the desktop associates with it.
    // Failures are not reported.
    virtual void OpenWithShell(const UTF8String& target) = 0;
    // Opens a text file in the system's text editor without waiting for it. Failures are not
    // reported.
    virtual void OpenInTextEditor(const UTF8String& path) = 0;
};

std::shared_ptr<IShell> SetShell(std::shared_ptr<IShell> shell);

void OpenWithShell(const UTF8String& target);
void OpenInNotepad(const UTF8String& path);

// ---- HTML pages ---------------------------------------------------------------------------------

class IPageViewer {
public:
    virtual ~IPageViewer() = default;
    // Shows the HTML file at `path` under the caption. True when it was shown in a window of the
    // program that has closed again: the file may go. False when it was handed to another program
    // that reads it in its own time: the file must stay.
    virtual bool ShowHTML(const UTF8String& path, const UTF8String& caption) = 0;
};

std::shared_ptr<IPageViewer> SetPageViewer(std::shared_ptr<IPageViewer> viewer);

bool ShowHTML(const UTF8String& path, const UTF8String& caption);

// ---- keyboard and screen ------------------------------------------------------------------------

// Modifier-key set: a bit is set while the left or the right key of its kind is down.
enum ModifierKey : unsigned { kShiftKey = 1, kControlKey = 2, kAltKey = 4 };

class IInputState {
public:
    virtual ~IInputState() = default;
    // The modifier keys down now, as a set of ModifierKey bits.
    virtual unsigned ModifierKeys() = 0;
    // The screen's horizontal logical resolution in pixels per inch, read anew on every call.
    virtual double ScreenPixelsPerInch() = 0;
};

std::shared_ptr<IInputState> SetInputState(std::shared_ptr<IInputState> input);

unsigned GetModifierKeys();
// The screen's logical pixels per typographic point (pixels per inch / 72).
double ScreenPixelsPerPoint();

// ---- preferences --------------------------------------------------------------------------------

// The 32-bit integer stored under `key` (the record PreferenceStore::SetInt32 writes), or
// `defaultValue` when the key is absent or holds a value of another type. A stored record with
// another version word throws the persist streams' version error; one too short for its fields
// the memory stream's read-past-end error.
int ReadIntPreference(PreferenceStore& store, const UTF8String& key, int defaultValue);

}  // namespace CoreUI
