/*
 * Connects one open document to its file, from the menu commands down to the readers and writers.
 * Saving commands ask for a name where one is needed, add a history entry under a guard and pass a
 * writer to SafeSave; the handler's path, kind and saved count change only after the write has
 * succeeded. Opening looks in the process-wide list first, then LoadFile probes the content, picks
 * a reader and wraps the model in a new handler. The window manager, not the loader, puts handlers
 * into that list, so a loaded handler is unlisted until OpenWindow is called.
 */
#include "controller/documents/DocumentFileHandler.h"

#include "controller/documents/DocumentUI.h"
#include "controller/documents/RecentFiles.h"
#include "controller/documents/SafeSave.h"
#include "controller/reprojectiondb/GeneralReprojectionDatabase.h"

#include "document/file/LumDocumentUtils.h"
#include "document/undo/ModelTransactionManager.h"
#include "uimodel/coreui/CoreUI.h"

#include "runtime/archive/ArchiveFile.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/FileException.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/notifications/Notifications.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>

namespace {

constexpr const char* kDocumentExtension = ".lum3";
constexpr const char* kDatabaseExtension = ".lum3db";
constexpr const char* kUntitled = "Untitled";
// The platform's path limit, the capacity of the Save dialogs' name buffer in UTF-16 units.
constexpr std::size_t kSaveBufferUnits = 260;
// Larger than the Save buffer because the Open dialog allows several files, whose names share one
// buffer.
constexpr std::size_t kOpenBufferUnits = 32768;

// Built on first use. The list holds owning pointers, so a listed document stays alive even when
// nobody else refers to it.
std::vector<std::shared_ptr<DocumentFileHandler>>& OpenList() {
    static std::vector<std::shared_ptr<DocumentFileHandler>> list;
    return list;
}

void SendChangeCounts() { Notifications::Instance().Send("manageChangeCounts"); }

// Puts the model's persist history back as it was when the guard was made, however the save ends.
class PersistHistoryGuard {
public:
    // The history is read through fModel because the parameter has already been moved from. Create
    // the guard before RecordOperation, or the new entry becomes part of the state that is
    // restored.
    explicit PersistHistoryGuard(std::shared_ptr<Model> model)
        : fModel(std::move(model)), fSaved(fModel->GetPersistHistory()) {}
    ~PersistHistoryGuard() { fModel->GetPersistHistory() = std::move(fSaved); }
    PersistHistoryGuard(const PersistHistoryGuard&) = delete;
    PersistHistoryGuard& operator=(const PersistHistoryGuard&) = delete;

private:
    // Must stay declared before fSaved: members are initialised in this order, and fSaved is read
    // from fModel.
    std::shared_ptr<Model> fModel;
    Model::PersistHistory fSaved;
};

// UTF-16 code units of the text, as the dialog's buffer would hold it.
std::size_t Utf16Units(const UTF8String& text) {
    std::size_t units = 0;
    for (const unsigned char byte : text.s) {
        // Only lead bytes count. A two-byte character such as C3 A9 gives one unit from C3 and
        // nothing from A9; a four-byte character starts at F0 or above and gives two, its
        // surrogate pair.
        if ((byte & 0xC0) == 0x80) continue;  // continuation
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// A proposal the Save dialog's buffer takes with its terminator: the name as given, else the
// file name alone, else "Untitled".
UTF8String FittingProposal(const UTF8String& proposal) {
    // Strictly less, to leave a unit for the terminator: 259 units fit, 260 do not.
    if (Utf16Units(proposal) < kSaveBufferUnits) return proposal;
    const UTF8String name = File::NameWithoutPath(proposal);
    if (Utf16Units(name) < kSaveBufferUnits) return name;
    return UTF8String(kUntitled);
}

// The path less the last extension of its file name; a dot in a folder's name is no extension.
UTF8String WithoutExtension(const UTF8String& path) {
    const UTF8String name = File::NameWithoutPath(path);
    // Cuts by length, as the file name is the tail of the path. "/a.b/map.lum3" has 13 bytes and
    // its name 8, so the first 5, "/a.b/", are kept and "map" is appended.
    return UTF8String(path.s.substr(0, path.s.size() - name.s.size()) + File::RemoveExtension(name).s);
}

UTF8String WithExtension(const UTF8String& name, const char* extension) {
    if (File::HasExtension(name, UTF8String(extension))) return name;
    return UTF8String(name.s + extension);
}

}  // namespace

// Takes a plain integer, so a value outside the enum reaches the default branch and throws.
UTF8String DocumentFileHandler::FileKindName(std::int32_t kind) {
    switch (kind) {
        case kDocument: return UTF8String("Document");
        case kGeneralReprojectionDatabase: return UTF8String("General Reprojection Database");
        default: throw Formatting::Exception("Unknown file type");
    }
}

DocumentFileHandler::DocumentFileHandler(std::shared_ptr<Model> model, FileKind kind, UTF8String path)
    : fModel(std::move(model)), fPath(std::move(path)), fKind(kind) {
    // Reads the model's transaction manager, so the model must not be null.
    MarkSaved();
}

// An exception leaving a destructor would end the process, so whatever the release throws is
// swallowed here.
DocumentFileHandler::~DocumentFileHandler() {
    try {
        if (fModel) LumDocumentUtils::ReleaseThreadRenderedObjects(fModel);
    } catch (...) {
    }
}

std::uint64_t DocumentFileHandler::CurrentChangeCount() const { return fModel->GetTransactionManager().GetChangeCount(); }

// Compares for inequality, so a count below the saved one also means modified. The flag covers
// changes that the transaction count does not show.
bool DocumentFileHandler::IsModified() const { return fModified || CurrentChangeCount() != fSavedChangeCount; }

void DocumentFileHandler::MarkSaved() {
    fSavedChangeCount = CurrentChangeCount();
    fModified = false;
    SendChangeCounts();
}

void DocumentFileHandler::MarkModified() {
    if (fModified) return;
    fModified = true;
    SendChangeCounts();
}

UTF8String DocumentFileHandler::GetTitle() const {
    return HasPath() ? File::NameWithoutPath(fPath) : UTF8String(kUntitled);
}

void DocumentFileHandler::SetPath(const UTF8String& path) {
    fPath = path;
    // Comes after the assignment so that windows asking for the title get the new name.
    // shared_from_this requires the handler to be owned by a shared_ptr.
    DocumentUI::WindowManager().UpdateWindows(shared_from_this());
}

// Exchanges the contents but not the identity: shared pointers to either handler keep pointing at
// the same object, which now carries the other's document.
void DocumentFileHandler::Swap(DocumentFileHandler& other) noexcept {
    std::swap(fModel, other.fModel);
    std::swap(fPath, other.fPath);
    std::swap(fSavedChangeCount, other.fSavedChangeCount);
    std::swap(fModified, other.fModified);
    std::swap(fKind, other.fKind);
}

// Only writes: path, kind and the saved mark are left to the callers. The writer is given a
// temporary name and must write there, not to the final path.
void DocumentFileHandler::SafeSave(const UTF8String& path, FileKind kind) {
    const std::shared_ptr<Model> model = fModel;
    SafeSaving::Save(path, [&](const UTF8String& temporary) {
        return kind == kGeneralReprojectionDatabase ? GeneralReprojectionDatabase::Save(model, temporary)
                                                    : LumDocumentUtils::SaveDocument(model, temporary);
    });
}

void DocumentFileHandler::Save() {
    if (!HasPath()) throw Formatting::Exception("Can't save untitled document.");
    // Lives until the method returns or throws, so the "Save" entry is in the model during the
    // write and gone afterwards in both cases.
    const PersistHistoryGuard guard(fModel);
    LumDocumentUtils::RecordOperation(fModel, UTF8String("Save"), FileKindName(fKind));
    SafeSave(fPath, fKind);
    MarkSaved();
}

void DocumentFileHandler::SaveOrSaveAs() {
    if (HasPath())
        Save();
    else
        SaveAs();
}

// Loops until a name is free, replacing is confirmed or the dialog is cancelled. The outputs may
// already hold a refused name when it returns false, so callers use them only on true.
bool DocumentFileHandler::AskSaveName(const UTF8String& title, bool databaseOnly, UTF8String& name, FileKind& kind) const {
    DocumentUI::SaveRequest request;
    request.title = title;
    if (databaseOnly) {
        request.filters = {{UTF8String("Lumora database"), UTF8String("*.lum3db")}};
        request.selectedFilter = 1;
    } else {
        request.filters = {{UTF8String("Lumora document"), UTF8String("*.lum3")},
                           {UTF8String("Lumora database"), UTF8String("*.lum3db")}};
        // Filters count from 1 and kinds from 0: a document (0) preselects filter 1, a database
        // (1) filter 2. The order of the filter list must match the enum.
        request.selectedFilter = static_cast<std::uint32_t>(fKind) + 1;
    }
    // The old extension is dropped so that the chosen filter can supply its own. With "map.lum3"
    // proposed, picking the database filter would give "map.lum3.lum3db" instead of "map.lum3db".
    request.proposedName = FittingProposal(HasPath() ? WithoutExtension(fPath) : UTF8String(kUntitled));
    request.bufferUnits = kSaveBufferUnits;
    for (;;) {
        const auto answer = DocumentUI::FileDialogs().AskSave(request);
        if (!answer) return false;
        const bool database = databaseOnly || answer->filter == 2;
        // The extension is added before the existence check, since the dialog does neither. "map"
        // with filter 2 becomes "map.lum3db", and that is the name tested and shown in the
        // question.
        name = WithExtension(answer->name, database ? kDatabaseExtension : kDocumentExtension);
        kind = database ? kGeneralReprojectionDatabase : kDocument;
        if (!File::Exist(name)) return true;
        const UTF8String question =
            Formatting::Substitute(UTF8String("^1 already exists.\n\nDo you want to replace it?"), name);
        if (CoreUI::AskYesNo(UTF8String("File already exists"), question, false)) return true;
        // Back to the dialog as it was left.
        request.proposedName = answer->name;
        request.selectedFilter = databaseOnly ? 1 : answer->filter;
    }
}

void DocumentFileHandler::SaveAs() {
    UTF8String name;
    FileKind kind = kDocument;
    if (AskSaveName(UTF8String("Save as"), false, name, kind)) SaveAsTo(name, kind);
}

void DocumentFileHandler::SaveACopy() {
    UTF8String name;
    FileKind kind = kDocument;
    if (AskSaveName(UTF8String("Save a copy"), false, name, kind)) SaveCopyTo(name, kind);
}

void DocumentFileHandler::SaveAsTo(const UTF8String& path, FileKind kind) {
    const PersistHistoryGuard guard(fModel);
    LumDocumentUtils::RecordOperation(fModel, UTF8String("Save As"), FileKindName(fKind));
    // Everything below depends on this write. If it throws, the document keeps its old path, kind
    // and modified state.
    SafeSave(path, kind);
    // The path written, also for a name such as map.lum3.lum3db: dropping its last extension
    // would point the document at another file.
    SetPath(path);
    fKind = kind;
    MarkSaved();
    RecentFiles::Add(fPath);
}

// Leaves path, kind and saved mark alone: a modified document is still modified after a copy is
// written, and the next Save goes to its own file.
void DocumentFileHandler::SaveCopyTo(const UTF8String& path, FileKind kind) {
    const PersistHistoryGuard guard(fModel);
    LumDocumentUtils::RecordOperation(fModel, UTF8String("Save A Copy"), FileKindName(fKind));
    SafeSave(path, kind);
    RecentFiles::Add(path);
}

void DocumentFileHandler::ExportGeneralReprojectionDatabase() {
    if (!GeneralReprojectionDatabase::CanExport(fModel)) {
        CoreUI::ShowInformation(UTF8String("Export as general reprojection database"),
                                UTF8String("Make a document with one placed image to reproject, and a one reference map "
                                           "over the image, and select export again."));
        return;
    }
    ExportDatabaseAs();
}

// Goes through SaveCopyTo, so exporting does not turn the open document into a database.
void DocumentFileHandler::ExportDatabaseAs() {
    UTF8String name;
    FileKind kind = kGeneralReprojectionDatabase;
    if (AskSaveName(UTF8String("Export as general reprojection database"), true, name, kind))
        SaveCopyTo(name, kGeneralReprojectionDatabase);
}

void DocumentFileHandler::Revert() {
    if (!CanRevert()) return;
    if (!CoreUI::AskYesNo(UTF8String("Revert"),
                          UTF8String("Reverting to the last saved state is a change that cannot be undone.  Are you sure?"),
                          true))
        return;
    RevertToSaved();
}

void DocumentFileHandler::RevertToSaved() {
    // Loaded before anything is touched, so an exception or an empty result leaves the document
    // and its windows as they were. OpenPath would not do here: it would find this handler by its
    // path and load nothing.
    std::shared_ptr<DocumentFileHandler> loaded = LoadFile(fPath);
    if (!loaded) return;
    // Makes IsModified false before the windows are closed.
    MarkSaved();
    // Closing the windows takes the handler off the open list, which may hold the last other
    // reference; this one keeps it alive for the swap and the reopening.
    const std::shared_ptr<DocumentFileHandler> self = shared_from_this();
    DocumentUI::WindowManager().CloseWindows(self);
    // Done between closing and opening, so no window is open on this handler while its model
    // changes. Holders of the handler see the reloaded model through the same pointer.
    Swap(*loaded);
    DocumentUI::WindowManager().OpenWindow(self);
    // `loaded` now holds the old model and takes it along.
}

void DocumentFileHandler::New() { DocumentUI::WindowManager().OpenWindow(CreateNew()); }

std::shared_ptr<DocumentFileHandler> DocumentFileHandler::CreateNew() {
    const auto model = LumDocumentUtils::NewDocument(Vector2(LumDocumentUtils::kNewPageSide, LumDocumentUtils::kNewPageSide));
    auto handler = std::make_shared<DocumentFileHandler>(model, kDocument, UTF8String());
    // No guard here, unlike in the saves: the "New" entry stays in the model's history.
    LumDocumentUtils::RecordOperation(model, UTF8String("New"), std::nullopt);
    return handler;
}

void DocumentFileHandler::Open() {
    DocumentUI::OpenRequest request;
    request.title = UTF8String("Open");
    // The trailing star lets one pattern match both ".lum3" and ".lum3db".
    request.filters = {{UTF8String("Lumora files"), UTF8String("*.lum3*")}};
    request.allowMultiple = true;
    request.bufferUnits = kOpenBufferUnits;
    const DocumentUI::OpenAnswer answer = DocumentUI::FileDialogs().AskOpen(request);
    // With a single file, errors pass on to the caller. With several, each is handled in the loop
    // so that one bad file does not stop the rest; a cancelled one is skipped without a report. A
    // cancelled dialog gives no paths, and the loop does nothing.
    if (answer.paths.size() == 1) {
        OpenPath(answer.paths.front());
        return;
    }
    for (const UTF8String& path : answer.paths) {
        try {
            OpenPath(path);
        } catch (const cancel_exception&) {
        } catch (const std::exception& e) {
            ErrorMessages::ReportException(e);
        } catch (...) {
            ErrorMessages::ReportUnknownException();
        }
    }
}

std::shared_ptr<DocumentFileHandler> DocumentFileHandler::OpenPath(const UTF8String& path) {
    // Without this check the same file could be open as two separate models, each saving over the
    // other.
    if (auto open = FindByPath(OpenList(), path)) {
        DocumentUI::WindowManager().ShowWindows(open);
        return open;
    }
    auto handler = LoadFile(path);
    if (handler) DocumentUI::WindowManager().OpenWindow(handler);
    return handler;
}

std::shared_ptr<DocumentFileHandler> DocumentFileHandler::LoadFile(const UTF8String& path) {
    // A save of this file that was cut short is put in order before the file is read.
    SafeSaving::RecoverInterruptedSave(path);
    bool database = false;
    {
        std::shared_ptr<File::IFileAccess> file;
        try {
            file = File::Open(path, File::kRead);
        } catch (const File::Exception& failure) {
            // Several files may be opened at once: the message says which one failed.
            throw Formatting::Exception(UTF8String(LumDocumentUtils::kCannotOpenText), path, UTF8String(failure.what()));
        }
        // A damaged database (its head, but no readable archive) goes to the database reader too,
        // which says what is wrong; read as a document it would only be "not a document".
        try {
            const ArchiveFile::Reader reader(std::move(file), GeneralReprojectionDatabase::kArchiveType);
            // A readable archive of the database type settles the kind. The reader is gone at the
            // end of this block, before the path is handed on for loading.
            database = reader.IsReadable();
        } catch (const std::exception&) {
            database = true;
        }
        // The head is looked at only when the archive test did not already say database.
        database = database || GeneralReprojectionDatabase::HasDatabaseHead(path);
    }
    std::shared_ptr<Model> model;
    FileKind kind = kDocument;
    if (database) {
        model = GeneralReprojectionDatabase::Load(path);
        if (!model) return nullptr;  // the reader reported why
        kind = kGeneralReprojectionDatabase;
    } else {
        model = LumDocumentUtils::OpenDocument(path);
    }
    if (!model) return nullptr;
    auto handler = std::make_shared<DocumentFileHandler>(model, kind, path);
    RecentFiles::Add(path);
    return handler;
}

// Compares pointers, not contents. Only handlers in the open list are searched, so one from
// LoadFile without a window is not found.
std::shared_ptr<DocumentFileHandler> DocumentFileHandler::FindByModel(const std::shared_ptr<Model>& model) {
    for (const auto& handler : OpenList())
        if (handler->fModel == model) return handler;
    return nullptr;
}

std::shared_ptr<DocumentFileHandler> DocumentFileHandler::FindByPath(
    const std::vector<std::shared_ptr<DocumentFileHandler>>& handlers, const UTF8String& path) {
    for (const auto& handler : handlers)
        if (handler->fPath.s == path.s) return handler;
    return nullptr;
}

UTF8String DocumentFileHandler::GetExportBaseName(const std::shared_ptr<Model>& model) {
    const auto handler = FindByModel(model);
    if (!handler || !handler->HasPath()) return UTF8String(kUntitled);
    return File::RemoveExtension(File::NameWithoutPath(handler->fPath));
}

void DocumentFileHandler::AddOpenDocument(const std::shared_ptr<DocumentFileHandler>& handler) {
    auto& list = OpenList();
    // Keeps each handler in the list at most once, however often it is added.
    if (std::find(list.begin(), list.end(), handler) == list.end()) list.push_back(handler);
}

void DocumentFileHandler::RemoveOpenDocument(const std::shared_ptr<DocumentFileHandler>& handler) {
    auto& list = OpenList();
    // Does nothing for a handler that is not listed. Removing may release the last reference and
    // so destroy the document.
    list.erase(std::remove(list.begin(), list.end(), handler), list.end());
}

// This is the live list, not a copy: opening or closing a document changes it and can invalidate
// iterators, so a loop that does either needs its own copy.
const std::vector<std::shared_ptr<DocumentFileHandler>>& DocumentFileHandler::OpenDocuments() { return OpenList(); }
