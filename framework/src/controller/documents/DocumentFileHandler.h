#pragma once
// One open document bound to its file: the model, the file's path, its kind (a document ".lum3"
// or a general reprojection database ".lum3db") and whether the document changed since that file
// was written; and, as statics, the process-wide list of open documents with the File menu's
// commands (New, Open, Save, Save As, Save a Copy, Export as general reprojection database,
// Revert). UI thread only; the list and the handlers take no lock.
//
// A file's kind is decided by its content, never by its name. Paths compare as exact bytes.
// Every save goes through SafeSaving::Save (SafeSave.h) and adds a persist-history entry only for
// the time of the write: the saved file carries it, the document in memory keeps its history.
// A failed save changes no state. Exceptions leave the commands towards the window procedure,
// which reports them (cancel_exception silently).

#include "document/model/Model.h"

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <memory>
#include <vector>

class DocumentFileHandler : public std::enable_shared_from_this<DocumentFileHandler> {
public:
    enum FileKind : std::int32_t { kDocument = 0, kGeneralReprojectionDatabase = 1 };

    // "Document", "General Reprojection Database"; Formatting::Exception "Unknown file type" for
    // any other value.
    static UTF8String FileKindName(std::int32_t kind);

    // Starts as saved (MarkSaved).
    DocumentFileHandler(std::shared_ptr<Model> model, FileKind kind, UTF8String path);
    // Takes the model's rendering objects out of its tree before letting it go.
    ~DocumentFileHandler();
    DocumentFileHandler(const DocumentFileHandler&) = delete;
    DocumentFileHandler& operator=(const DocumentFileHandler&) = delete;

    const std::shared_ptr<Model>& GetModel() const noexcept { return fModel; }
    const UTF8String& GetPath() const noexcept { return fPath; }
    FileKind GetKind() const noexcept { return fKind; }
    void SetKind(FileKind kind) noexcept { fKind = kind; }
    bool HasPath() const noexcept { return !fPath.s.empty(); }
    // Marked modified, or the model's change count differs from the one saved.
    bool IsModified() const;
    bool CanRevert() const { return HasPath() && IsModified(); }
    // Records the change count as saved, clears the mark and sends "manageChangeCounts".
    void MarkSaved();
    // For changes outside transactions; sends "manageChangeCounts" when it sets the mark.
    void MarkModified();
    // The file name with its extension, or "Untitled".
    UTF8String GetTitle() const;
    void SetPath(const UTF8String& path);
    // Exchanges model, path, saved change count, mark and kind.
    void Swap(DocumentFileHandler& other) noexcept;

    // Formatting::Exception "Can't save untitled document." without a path.
    void Save();
    void SaveOrSaveAs();
    void SaveAs();
    void SaveACopy();
    void SaveAsTo(const UTF8String& path, FileKind kind);
    void SaveCopyTo(const UTF8String& path, FileKind kind);
    void SafeSave(const UTF8String& path, FileKind kind);
    void ExportGeneralReprojectionDatabase();
    void ExportDatabaseAs();
    // Asks first (only when CanRevert), then RevertToSaved.
    void Revert();
    void RevertToSaved();

    // ---- the list of open documents ----
    static void New();
    static std::shared_ptr<DocumentFileHandler> CreateNew();
    static void Open();
    // The open document of that path (its windows shown, nothing loaded), else LoadFile and a
    // window; empty when the file did not load.
    static std::shared_ptr<DocumentFileHandler> OpenPath(const UTF8String& path);
    // Decides the kind by content, loads, enters the path in the recent files; no window. Empty
    // when it did not load (the reader reported why). Formatting::Exception "The file <path> could
    // not be opened: <the file error>" when the file cannot be opened.
    static std::shared_ptr<DocumentFileHandler> LoadFile(const UTF8String& path);
    static std::shared_ptr<DocumentFileHandler> FindByModel(const std::shared_ptr<Model>& model);
    static std::shared_ptr<DocumentFileHandler> FindByPath(const std::vector<std::shared_ptr<DocumentFileHandler>>& handlers,
                                                           const UTF8String& path);
    // The file name without folder and extension of the model's open document, or "Untitled".
    static UTF8String GetExportBaseName(const std::shared_ptr<Model>& model);
    static void AddOpenDocument(const std::shared_ptr<DocumentFileHandler>& handler);
    static void RemoveOpenDocument(const std::shared_ptr<DocumentFileHandler>& handler);
    static const std::vector<std::shared_ptr<DocumentFileHandler>>& OpenDocuments();

private:
    // The Save dialog loop; false when cancelled. `kind` receives the chosen kind.
    bool AskSaveName(const UTF8String& title, bool databaseOnly, UTF8String& name, FileKind& kind) const;
    std::uint64_t CurrentChangeCount() const;

    std::shared_ptr<Model> fModel;
    UTF8String fPath;
    std::uint64_t fSavedChangeCount = 0;
    bool fModified = false;
    FileKind fKind;
};
