#pragma once
// Every question the shell puts to the user goes through one interface: message boxes, the Open
// dialog (one file or several), the Save dialog, the folder browser, the colour chooser, the
// print dialog and pop-up menus. The program installs the one over the system's common dialogs; tests install
// ScriptedPrompts, which answers from queues and records what it was asked. The core's message
// boxes and its document Open and Save dialogs come here too (the facade installs them).
//
// Plain types only, for the Winelib side includes this header: texts are UTF-8, paths POSIX, and
// windows, device contexts and global memory are the window system's handles held as integers.
// UI thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ShellPrompts {

// A window, device-context or global-memory handle of the window system; 0 for none.
using Handle = std::uintptr_t;

enum class Buttons : int { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class Icon : int { kNone, kError, kWarning, kInformation, kQuestion };
enum class Answer : int { kOk, kCancel, kYes, kNo };

struct MessageRequest {
    Handle owner = 0;  // 0: the active window, else the frame
    std::string text;
    std::string caption;
    Buttons buttons = Buttons::kOk;
    Icon icon = Icon::kNone;
    int defaultButton = 0;  // 0 the first button, 1 the second, 2 the third
};

struct FileFilter {
    std::string description;
    std::string pattern;  // "*.lum3", several joined by ';'
};

struct OpenRequest {
    Handle owner = 0;
    std::string title;
    std::vector<FileFilter> filters;
    std::string folder;  // where the dialog starts; empty: where it last was
    bool multiple = false;
    std::size_t bufferUnits = 0;  // UTF-16 units the dialog may fill; 0: 32768
};

struct SaveRequest {
    Handle owner = 0;
    std::string title;
    std::vector<FileFilter> filters;
    std::uint32_t filter = 1;  // the filter shown first, counted from 1
    std::string proposedName;
    std::size_t bufferUnits = 0;
    // The dialog neither appends an extension nor asks before a file is replaced: the caller
    // decides both.
};

struct SaveAnswer {
    std::string path;
    std::uint32_t filter = 1;  // the filter chosen, counted from 1
};

struct FolderRequest {
    Handle owner = 0;
    std::string title;
    std::string folder;  // selected first; empty: none
};

// Colours are 0x00BBGGRR. The chooser's sixteen custom colours come back as the user left them,
// whether a colour was chosen (OK) or not (Cancel): colours added before a Cancel are kept.
struct ColorRequest {
    Handle owner = 0;
    std::uint32_t color = 0;
    std::array<std::uint32_t, 16> customColors{};
};

struct ColorAnswer {
    bool chosen = false;  // OK; `color` means nothing after Cancel
    std::uint32_t color = 0;
    std::array<std::uint32_t, 16> customColors{};
};

// The print dialog over the printer settings a document keeps (device mode and device names as
// global memory, 0 for none: the system's default printer).
struct PrintRequest {
    Handle owner = 0;
    Handle devMode = 0;
    Handle devNames = 0;
};

// A pop-up menu shown at the mouse pointer, its items in order; commands are positive.
struct MenuItem {
    int command = 0;
    std::string text;
};
struct MenuRequest {
    Handle owner = 0;
    std::vector<MenuItem> items;
};

enum class PrintResult : int { kFailed, kCancel, kPrint, kApply };

// For kPrint and kApply: the chosen printer's device context (the caller deletes it) and its
// settings, which replace the request's handles when they differ (the caller frees the old ones).
struct PrintAnswer {
    PrintResult result = PrintResult::kCancel;
    Handle dc = 0;
    Handle devMode = 0;
    Handle devNames = 0;
};

class IPrompts {
public:
    virtual ~IPrompts() = default;
    virtual Answer Message(const MessageRequest& request) = 0;
    // The chosen files as full paths, in the order given; empty when cancelled.
    virtual std::vector<std::string> OpenFiles(const OpenRequest& request) = 0;
    // Nothing when cancelled.
    virtual std::optional<SaveAnswer> SaveFile(const SaveRequest& request) = 0;
    virtual std::optional<std::string> BrowseForFolder(const FolderRequest& request) = 0;
    virtual ColorAnswer PickColor(const ColorRequest& request) = 0;
    virtual PrintAnswer Print(const PrintRequest& request) = 0;
    // The chosen item's command; 0 when the menu was closed without a choice.
    virtual int PopUpMenu(const MenuRequest& request) = 0;
};

// What a box closed without a choice answers: OK for a box with one button, No for Yes and No,
// Cancel otherwise.
Answer Dismissed(Buttons buttons) noexcept;

// Installs the process's prompts (null: ones that answer as a user who cancels every prompt) and
// returns the previous ones.
std::shared_ptr<IPrompts> Install(std::shared_ptr<IPrompts> prompts);
// The installed prompts, held by the caller for the length of its prompt: a prompt's own message
// loop may install others meanwhile.
std::shared_ptr<IPrompts> Current();

// Answers each kind of prompt from its own queue, then as a user who cancels, and records every
// request in the order asked.
class ScriptedPrompts final : public IPrompts {
public:
    enum class Kind : int { kMessage, kOpen, kSave, kFolder, kColor, kPrint, kMenu };

    Answer Message(const MessageRequest& request) override;
    std::vector<std::string> OpenFiles(const OpenRequest& request) override;
    std::optional<SaveAnswer> SaveFile(const SaveRequest& request) override;
    std::optional<std::string> BrowseForFolder(const FolderRequest& request) override;
    // Once the queue is empty: cancelled, the request's custom colours unchanged.
    ColorAnswer PickColor(const ColorRequest& request) override;
    PrintAnswer Print(const PrintRequest& request) override;
    int PopUpMenu(const MenuRequest& request) override;

    std::vector<Answer> messageAnswers;
    std::vector<std::vector<std::string>> openAnswers;
    std::vector<std::optional<SaveAnswer>> saveAnswers;
    std::vector<std::optional<std::string>> folderAnswers;
    std::vector<ColorAnswer> colorAnswers;
    std::vector<PrintAnswer> printAnswers;
    std::vector<int> menuAnswers;

    std::vector<Kind> asked;
    std::vector<MessageRequest> messages;
    std::vector<OpenRequest> opens;
    std::vector<SaveRequest> saves;
    std::vector<FolderRequest> folders;
    std::vector<ColorRequest> colors;
    std::vector<PrintRequest> prints;
    std::vector<MenuRequest> menus;
};

}  // namespace ShellPrompts
