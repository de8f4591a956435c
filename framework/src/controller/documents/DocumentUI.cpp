/*
 * Holds the process's current file dialogs and window manager in two slots that are filled on
 * first use. The setters replace null with a default and hand back the previous object, so the
 * slots are never empty and the accessors can dereference them unchecked. The headless window
 * manager also maintains the handler class's list of open documents, which opening and finding
 * files rely on.
 */
#include "controller/documents/DocumentUI.h"

#include "controller/documents/DocumentFileHandler.h"

namespace DocumentUI {
namespace {

// Makes every command that asks for a file end quietly: Open gets no paths and AskSaveName returns
// false.
class CancellingFileDialogs final : public IFileDialogs {
public:
    OpenAnswer AskOpen(const OpenRequest&) override { return {}; }
    std::optional<SaveAnswer> AskSave(const SaveRequest&) override { return std::nullopt; }
};

std::shared_ptr<IFileDialogs>& Dialogs() {
    static std::shared_ptr<IFileDialogs> dialogs = std::make_shared<CancellingFileDialogs>();
    return dialogs;
}

std::shared_ptr<IDocumentWindowManager>& Manager() {
    static std::shared_ptr<IDocumentWindowManager> manager = std::make_shared<HeadlessWindowManager>();
    return manager;
}

}  // namespace

std::shared_ptr<IFileDialogs> SetFileDialogs(std::shared_ptr<IFileDialogs> dialogs) {
    if (!dialogs) dialogs = std::make_shared<CancellingFileDialogs>();
    // After the swap the parameter holds the previous dialogs. References obtained earlier from
    // FileDialogs stay valid only while someone keeps that object.
    std::swap(Dialogs(), dialogs);
    return dialogs;
}

IFileDialogs& FileDialogs() { return *Dialogs(); }

OpenAnswer ScriptedFileDialogs::AskOpen(const OpenRequest& request) {
    // Recorded before the queue is checked, so requests answered by the default cancel are kept
    // too.
    openRequests.push_back(request);
    if (fOpen.empty()) return {};
    OpenAnswer answer = std::move(fOpen.front());
    fOpen.pop_front();
    return answer;
}

std::optional<SaveAnswer> ScriptedFileDialogs::AskSave(const SaveRequest& request) {
    saveRequests.push_back(request);
    // An empty queue cancels; a queued nullopt also cancels, but for one request only, so a script
    // can cancel first and answer later.
    if (fSave.empty()) return std::nullopt;
    std::optional<SaveAnswer> answer = std::move(fSave.front());
    fSave.pop_front();
    return answer;
}

void ScriptedFileDialogs::QueueOpen(std::vector<UTF8String> paths) { fOpen.push_back(OpenAnswer{std::move(paths)}); }

void ScriptedFileDialogs::QueueSave(std::optional<SaveAnswer> answer) { fSave.push_back(std::move(answer)); }

std::shared_ptr<IDocumentWindowManager> SetWindowManager(std::shared_ptr<IDocumentWindowManager> manager) {
    if (!manager) manager = std::make_shared<HeadlessWindowManager>();
    std::swap(Manager(), manager);
    return manager;
}

IDocumentWindowManager& WindowManager() { return *Manager(); }

void HeadlessWindowManager::OpenWindow(const std::shared_ptr<DocumentFileHandler>& handler) {
    // A new map entry starts at 0, so only the first window lists the document; a second just
    // raises the count to 2.
    if (fWindows[handler.get()]++ == 0) DocumentFileHandler::AddOpenDocument(handler);
}

void HeadlessWindowManager::ShowWindows(const std::shared_ptr<DocumentFileHandler>&) { ++shown; }

void HeadlessWindowManager::CloseWindows(const std::shared_ptr<DocumentFileHandler>& handler) {
    // Drops the whole count, however many windows were open. The next OpenWindow therefore starts
    // from 0 and lists the handler again, as reverting needs.
    fWindows.erase(handler.get());
    DocumentFileHandler::RemoveOpenDocument(handler);
}

void HeadlessWindowManager::UpdateWindows(const std::shared_ptr<DocumentFileHandler>&) { ++updated; }

int HeadlessWindowManager::WindowCount(const DocumentFileHandler* handler) const {
    // Uses find because indexing would insert an entry. The keys are plain pointers that own
    // nothing and are only compared.
    const auto found = fWindows.find(handler);
    return found == fWindows.end() ? 0 : found->second;
}

}  // namespace DocumentUI
