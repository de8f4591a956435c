#pragma once
// The shell's prompts over the system's own: MessageBoxW, the common Open, Save, Color and Print
// dialogs, the shell's folder browser and pop-up menus. Paths cross into the core's POSIX form
// here; a file the dialog names that has no POSIX form is dropped. A prompt without an owner is
// owned by the thread's active window, else by the frame. UI thread only.

#include "win/portable/ShellPrompts.h"

class SystemPrompts final : public ShellPrompts::IPrompts {
public:
    ShellPrompts::Answer Message(const ShellPrompts::MessageRequest& request) override;
    std::vector<std::string> OpenFiles(const ShellPrompts::OpenRequest& request) override;
    std::optional<ShellPrompts::SaveAnswer> SaveFile(const ShellPrompts::SaveRequest& request) override;
    std::optional<std::string> BrowseForFolder(const ShellPrompts::FolderRequest& request) override;
    ShellPrompts::ColorAnswer PickColor(const ShellPrompts::ColorRequest& request) override;
    // PrintDlgExW with the print path's flags (no selection, no page numbers, no current page,
    // device context returned, copies and collation in the device mode) on the General page.
    ShellPrompts::PrintAnswer Print(const ShellPrompts::PrintRequest& request) override;
    // TrackPopupMenu at the cursor, returning the command without notifying the owner.
    int PopUpMenu(const ShellPrompts::MenuRequest& request) override;
};
