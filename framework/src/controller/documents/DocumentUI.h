#pragma once
// What the document file handler asks of the window system, each behind a narrow interface with a
// headless form that tests script: the platform's Open and Save dialogs, and the manager of the
// document windows. The window shell installs its own implementations; until then the headless
// ones answer (dialogs: cancelled; windows: counted, not shown). UI thread only.

#include "runtime/encoding/UTFString.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DocumentFileHandler;

namespace DocumentUI {

struct FileFilter {
    UTF8String description;
    UTF8String pattern;  // "*.lum3"
};

struct OpenRequest {
    UTF8String title;
    std::vector<FileFilter> filters;
    bool allowMultiple = false;
    // The capacity, in UTF-16 code units, of the buffer the dialog fills.
    std::size_t bufferUnits = 0;
};

// The chosen files as full paths, in the order given; empty when cancelled. (A shell whose dialog
// hands back a folder and names joins them with File::Concat.)
struct OpenAnswer {
    std::vector<UTF8String> paths;
};

struct SaveRequest {
    UTF8String title;
    std::vector<FileFilter> filters;
    std::uint32_t selectedFilter = 1;  // counted from 1
    UTF8String proposedName;
    std::size_t bufferUnits = 0;
    // The dialog neither appends an extension nor asks before replacing a file.
};

struct SaveAnswer {
    UTF8String name;
    std::uint32_t filter = 1;  // the filter chosen, counted from 1
};

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    virtual OpenAnswer AskOpen(const OpenRequest& request) = 0;
    // Nothing when cancelled.
    virtual std::optional<SaveAnswer> AskSave(const SaveRequest& request) = 0;
};

// Installs the process's dialogs (null puts the headless, cancelling ones back); returns the
// previous ones.
std::shared_ptr<IFileDialogs> SetFileDialogs(std::shared_ptr<IFileDialogs> dialogs);
IFileDialogs& FileDialogs();

// Answers from queues (then cancels) and records every request.
class ScriptedFileDialogs final : public IFileDialogs {
public:
    OpenAnswer AskOpen(const OpenRequest& request) override;
    std::optional<SaveAnswer> AskSave(const SaveRequest& request) override;
    void QueueOpen(std::vector<UTF8String> paths);
    void QueueSave(std::optional<SaveAnswer> answer);

    std::vector<OpenRequest> openRequests;
    std::vector<SaveRequest> saveRequests;

private:
    std::deque<OpenAnswer> fOpen;
    std::deque<std::optional<SaveAnswer>> fSave;
};

// The document windows. A handler is in the list of open documents exactly while a window shows
// its document: the manager adds it with its first window and removes it with its last.
class IDocumentWindowManager {
public:
    virtual ~IDocumentWindowManager() = default;
    virtual void OpenWindow(const std::shared_ptr<DocumentFileHandler>& handler) = 0;
    // Brings the document's windows forward, changing nothing.
    virtual void ShowWindows(const std::shared_ptr<DocumentFileHandler>& handler) = 0;
    virtual void CloseWindows(const std::shared_ptr<DocumentFileHandler>& handler) = 0;
    // Refreshes the titles of the document's windows.
    virtual void UpdateWindows(const std::shared_ptr<DocumentFileHandler>& handler) = 0;
};

std::shared_ptr<IDocumentWindowManager> SetWindowManager(std::shared_ptr<IDocumentWindowManager> manager);
IDocumentWindowManager& WindowManager();

// Counts windows per document and keeps the list of open documents as a shell would.
class HeadlessWindowManager final : public IDocumentWindowManager {
public:
    void OpenWindow(const std::shared_ptr<DocumentFileHandler>& handler) override;
    void ShowWindows(const std::shared_ptr<DocumentFileHandler>& handler) override;
    void CloseWindows(const std::shared_ptr<DocumentFileHandler>& handler) override;
    void UpdateWindows(const std::shared_ptr<DocumentFileHandler>& handler) override;

    int WindowCount(const DocumentFileHandler* handler) const;
    int shown = 0;
    int updated = 0;

private:
    std::map<const DocumentFileHandler*, int> fWindows;
};

}  // namespace DocumentUI
