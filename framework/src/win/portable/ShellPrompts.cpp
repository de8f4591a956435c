#include "win/portable/ShellPrompts.h"

#include <mutex>
#include <utility>

namespace ShellPrompts {
namespace {

// A user who closes every prompt without choosing.
class CancellingPrompts final : public IPrompts {
public:
    Answer Message(const MessageRequest& request) override { return Dismissed(request.buttons); }
    std::vector<std::string> OpenFiles(const OpenRequest&) override { return {}; }
    std::optional<SaveAnswer> SaveFile(const SaveRequest&) override { return std::nullopt; }
    std::optional<std::string> BrowseForFolder(const FolderRequest&) override { return std::nullopt; }
    ColorAnswer PickColor(const ColorRequest& request) override { return {false, request.color, request.customColors}; }
    // A default PrintAnswer is kCancel with no handles, so the caller has nothing to free.
    PrintAnswer Print(const PrintRequest&) override { return {}; }
    int PopUpMenu(const MenuRequest&) override { return 0; }
};

struct Installed {
    std::mutex lock;
    // Never null: it starts as the cancelling prompts, and Install puts those back when given
    // null.
    std::shared_ptr<IPrompts> prompts = std::make_shared<CancellingPrompts>();
};

Installed& TheInstalled() {
    static Installed installed;
    return installed;
}

// The next scripted answer, or `otherwise` once the queue is empty.
template <class T>
T Take(std::vector<T>& queue, T otherwise) {
    if (queue.empty()) return otherwise;
    // Moved out before erase, which shifts the later answers down over the front. A queue of kYes,
    // kNo gives kYes, then kNo, then otherwise.
    T answer = std::move(queue.front());
    queue.erase(queue.begin());
    return answer;
}

}  // namespace

Answer Dismissed(Buttons buttons) noexcept {
    switch (buttons) {
    case Buttons::kOk: return Answer::kOk;
    case Buttons::kYesNo: return Answer::kNo;
    // Both remaining sets, kOkCancel and kYesNoCancel, have a Cancel button.
    default: return Answer::kCancel;
    }
}

std::shared_ptr<IPrompts> Install(std::shared_ptr<IPrompts> prompts) {
    auto& installed = TheInstalled();
    std::lock_guard<std::mutex> hold(installed.lock);
    auto previous = std::move(installed.prompts);
    installed.prompts = prompts ? std::move(prompts) : std::make_shared<CancellingPrompts>();
    return previous;
}

std::shared_ptr<IPrompts> Current() {
    auto& installed = TheInstalled();
    // Held only while the pointer is copied, so a prompt that is still open does not block
    // Install.
    std::lock_guard<std::mutex> hold(installed.lock);
    return installed.prompts;
}

Answer ScriptedPrompts::Message(const MessageRequest& request) {
    // The kind goes into the order shared by all prompts and the request into its own list, both
    // before an answer is taken.
    asked.push_back(Kind::kMessage);
    messages.push_back(request);
    return Take(messageAnswers, Dismissed(request.buttons));
}

std::vector<std::string> ScriptedPrompts::OpenFiles(const OpenRequest& request) {
    asked.push_back(Kind::kOpen);
    opens.push_back(request);
    return Take(openAnswers, std::vector<std::string>{});
}

std::optional<SaveAnswer> ScriptedPrompts::SaveFile(const SaveRequest& request) {
    asked.push_back(Kind::kSave);
    saves.push_back(request);
    return Take(saveAnswers, std::optional<SaveAnswer>{});
}

std::optional<std::string> ScriptedPrompts::BrowseForFolder(const FolderRequest& request) {
    asked.push_back(Kind::kFolder);
    folders.push_back(request);
    return Take(folderAnswers, std::optional<std::string>{});
}

ColorAnswer ScriptedPrompts::PickColor(const ColorRequest& request) {
    asked.push_back(Kind::kColor);
    colors.push_back(request);
    // The fallback returns the request's own colours, so a caller that stores customColors after a
    // cancel loses none.
    return Take(colorAnswers, ColorAnswer{false, request.color, request.customColors});
}

PrintAnswer ScriptedPrompts::Print(const PrintRequest& request) {
    asked.push_back(Kind::kPrint);
    prints.push_back(request);
    return Take(printAnswers, PrintAnswer{});
}

int ScriptedPrompts::PopUpMenu(const MenuRequest& request) {
    asked.push_back(Kind::kMenu);
    menus.push_back(request);
    return Take(menuAnswers, 0);
}

}  // namespace ShellPrompts
