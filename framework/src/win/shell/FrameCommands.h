#pragma once
// The frame's application commands beyond documents and windows: the palettes (Window >
// Navigator and Information, Copy Info Palette Text), the preferences and the new-map choices,
// the self-tests and benchmarks of the Test menu, and the Help menu's pages. The frame hands each
// command id here first; what is not ours goes on to the active document. UI thread only.

#include <windows.h>

#include <memory>

namespace FrameCommands {

// What some commands open lies in parts of the program still to come (the preferences dialog,
// the credits and font-list pages, the user's manual): they go through this interface, which
// tests replace. The installed one shows nothing yet.
class IServices {
public:
    virtual ~IServices() = default;
    virtual void ShowPreferences() = 0;
    virtual void ShowCredits() = 0;
    virtual void ShowFontList() = 0;
    virtual void ShowUsersManual() = 0;
};

// Installs `services` (null: the installed ones) and returns the previous ones.
std::shared_ptr<IServices> SetServices(std::shared_ptr<IServices> services);

// For an id whose enabled state the frame answers itself (Copy Info Palette Text and the three
// Reset New Map commands): true, with the answer (1 enabled, 0 greyed) in `enabled`. False for
// every other id.
bool AnswersEnabled(int command, LRESULT& enabled);

// Runs the command when it is one of the frame's application commands; false when it is not.
bool Run(int command);

}  // namespace FrameCommands
