#pragma once
// Making, reaching and storing document models.
//
// Every document model has one shape: the root is a LumDocument; its children are, at position
// 0, the top-level LumPageItemGroup and, at position 1, the DocumentPreferences. Page items are
// members of the top-level group or of groups inside it. Code finds the group and the preferences
// by these positions; a document file that opens always has this shape.
//
// A document file (".lum3"), little-endian, tags as the persist streams write them:
//   16 raw signature bytes; file version 0x3000001 (0x3000000 files have no header text);
//   the header text (a UTF8String for whoever opens the file in an editor; never interpreted);
//   the compressed flag (char 1 or 0); the body, straight or through a compressed stream:
//     body version 0x3000002 (0x3000001 bodies have no persist history);
//     the persist history: version 0x3000000, uint32 count, per entry two scrambled UTF8Strings
//       (time text, operation text);
//     the object tree: per object its type name (ClassID), its own fields, a uint32 count of its
//       children and the children.
//
// Saving never damages the file it replaces: the new file is written beside it under a
// temporary name, flushed to the device and renamed over it (File::SafeReplacement). A save that
// fails, is cancelled or is killed leaves the old file as it was; the temporary file of a killed
// save is removed by the next save or open in the same folder.
//
// Opening refuses, with a reported error and an empty result, anything that is not a whole,
// well-formed document: a wrong signature ("Not a valid Lumora document file"), an unknown
// version word, a damaged compressed body, a type name no class is registered under, a tree of
// another shape or nested beyond kMaxDepth, bytes missing or left over.

#include "document/model/Model.h"

#include "numerics/geometry/Vector2.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/persist/PersistStream.h"
#include "runtime/threads/thread_base.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

class DocumentPreferences;
class ModelObject;
class ModelTransactionManager;

namespace LumDocumentUtils {

constexpr std::array<std::uint8_t, 16> kSignature = {0xbd, 0xe1, 0x0d, 0x7e, 0x9d, 0xc5, 0x4d, 0xbf,
                                                     0xa9, 0x08, 0x5d, 0x0b, 0xf3, 0x27, 0xb6, 0x76};
constexpr PersistObjectVersion kFileVersion = 0x3000001;
constexpr PersistObjectVersion kFileVersionWithoutHeader = 0x3000000;
constexpr PersistObjectVersion kBodyVersion = 0x3000002;
constexpr PersistObjectVersion kBodyVersionWithoutHistory = 0x3000001;
constexpr PersistObjectVersion kHistoryVersion = 0x3000000;
// The deepest nesting of objects a document may have (the root is depth 1): deeper trees are
// neither written nor read, so that no hostile file can exhaust the reader's stack.
constexpr std::uint32_t kMaxDepth = 256;
// Every page a new document gets, in points.
constexpr double kNewPageSide = 1275;

// ---- the model's shape ----

// A new model: the document (a 1275 by 1275 point page, whatever is proposed), its top-level
// group and its preferences, with nothing to undo and an empty persist history.
std::shared_ptr<Model> NewDocument(Vector2 proposedSize);
// The root's child at position 0. The model must have the documents' shape.
std::shared_ptr<ModelObject> GetTopGroup(const std::shared_ptr<Model>& model);
// The root's child at position 1 as document preferences; empty when it is not one.
std::shared_ptr<DocumentPreferences> GetDocumentPreferences(const std::shared_ptr<Model>& model);
// Opens one transaction level on the model and returns its manager for EndTransaction.
ModelTransactionManager& BeginTransaction(const std::shared_ptr<Model>& model);
// Closes one level; never throws, so it may run while an exception unwinds.
void EndTransaction(ModelTransactionManager& manager) noexcept;
// Each object of the list in order: its children first (recursively), then the object itself
// leaves its owner. Inside a transaction.
void DetachRecursively(const std::vector<std::shared_ptr<ModelObject>>& objects);
// Takes the model's thread-rendered objects (ThreadRenderedObjectManager::CollectDrawing) out of
// its tree, each with everything below it, in one transaction of its own, so that every one of
// them sees its owner become none and stops its drawing. Objects that are not model objects are
// passed over; with none that are, nothing happens and no transaction is made. Errors pass to the
// caller (a document's holders call this while being destroyed, inside a catch-all); the
// transaction is closed on that path too, keeping what was detached before the error.
void ReleaseThreadRenderedObjects(const std::shared_ptr<Model>& model);

// ---- the persist history ----

// Adds (coalescing with an equal last operation) the entry of an operation such as "Save", with
// the file type ("Document") when one is given: the local time as asctime writes it, without
// surrounding white space, and the lines "Operation:", ["File Type:",] "Build:", "Config:",
// "Platform:" and "Cores:" separated by single CRs.
void RecordOperation(const std::shared_ptr<Model>& model, const UTF8String& operation,
                     const std::optional<UTF8String>& fileType);
// XORs byte i with byte i mod 16 of a fixed key: its own inverse.
void ScrambleText(UTF8String& text);
void WritePersistHistory(const std::shared_ptr<Model>& model, PersistOStream& stream);
// Replaces the model's history by the one read.
void ReadPersistHistory(const std::shared_ptr<Model>& model, PersistIStream& stream);

// ---- object trees (documents, databases and the clipboard) ----

// Checks the calling thread's cancel flag, then writes the object's type name, its fields and
// its children. Formatting::Exception when the tree is nested deeper than kMaxDepth.
void WriteObject(PersistOStream& stream, const std::shared_ptr<ModelObject>& object);
// A uint32 count, then each object.
void WriteObjects(PersistOStream& stream, const std::vector<std::shared_ptr<ModelObject>>& objects);
// Reads what WriteObject wrote into a new object of `model` with its children attached, inside
// the model's open transaction. An empty pointer when no class is registered under the type name
// (whatever follows is then read out of step). Checks the cancel flag before each object.
std::shared_ptr<ModelObject> ReadObject(const std::shared_ptr<Model>& model, PersistIStream& stream);
// A uint32 count, then that many objects; the non-empty ones are appended to `objects`.
void ReadObjects(const std::shared_ptr<Model>& model, PersistIStream& stream,
                 std::vector<std::shared_ptr<ModelObject>>& objects);

// ---- document files ----

// The preferences "saveCompressed2", "saveCompressedFast" and "saveEmbedsImages", each true by
// default.
bool SaveCompressed();
bool SaveCompressedFast();
bool SaveEmbedsImages();

// The header text of a file written by this program.
UTF8String HeaderText();

// Writes the model as a document file at `path` (safely, see above), compressed as the
// preferences say; true on success. Errors are reported to the error queue (a cancellation is
// not) and give false.
bool SaveDocument(const std::shared_ptr<Model>& model, const UTF8String& path);
// What a file that cannot be opened is reported as: the path, then the reason (a file error, "Not
// a valid Lumora document file", ...).
constexpr const char* kCannotOpenText = "The file ^1 could not be opened: ^2";
// The model of the document file at `path`; empty on failure, the error reported as
// kCannotOpenText (a cancellation is not).
std::shared_ptr<Model> OpenDocument(const UTF8String& path);

// The whole file into `file`, a typed stream at the file's start: head, then the body, through a
// compressed stream of `method` (1 LZJB, 2 zlib; 0 for none). The body runs as
// RunPersistThread(withProgress) runs it; false when that thread did not succeed (its error
// reported, or it was cancelled), with the stream then abandoned. Other errors are thrown.
bool WriteDocumentFile(const std::shared_ptr<Model>& model, PersistOStream& file, int method, bool withProgress);
// Reads a whole document file from `file`, a typed stream at the file's start: the model, or
// empty when the body's thread was cancelled. Every error is thrown.
std::shared_ptr<Model> ReadDocumentFile(PersistIStream& file, bool withProgress);

// The body writer and reader as threads. With `withProgress` each runs on its own thread behind
// the progress dialog (ProgressDialog::RunThread); the writer's failure is reported by the thread
// and answered as false, the reader's thrown on the calling thread (a cancellation answers
// empty). Without, on the calling thread, whose errors are thrown.
bool RunPersistThread(const std::shared_ptr<Model>& model, PersistOStream& stream, bool withProgress);
std::shared_ptr<Model> RunReconstituteThread(PersistIStream& stream, bool withProgress);

class PersistDocumentToStreamThread : public thread_base {
public:
    PersistDocumentToStreamThread(std::shared_ptr<Model> model, PersistOStream* stream)
        : fModel(std::move(model)), fStream(stream) {}
    bool Succeeded() const noexcept { return fSuccess; }
    // The body on the calling thread.
    void RunHere() { run(); }

protected:
    void run() override;
    std::size_t StackSize() const override;

private:
    bool fSuccess = false;
    std::shared_ptr<Model> fModel;
    PersistOStream* fStream;
};

class ReconstituteDocumentFromStreamThread : public thread_base {
public:
    explicit ReconstituteDocumentFromStreamThread(PersistIStream* stream) : fStream(stream) {}
    // Empty until a run completed.
    const std::shared_ptr<Model>& Result() const noexcept { return fResult; }
    void RunHere() { run(); }
    // From now on a failure of the run (not a cancellation) is kept for Failure instead of being
    // reported by the thread: the caller reports it with what it knows (the file's name).
    void KeepFailure() noexcept { fKeepFailure = true; }
    std::exception_ptr Failure() const noexcept { return fFailure; }

protected:
    void run() override;
    std::size_t StackSize() const override;

private:
    void Reconstitute();

    PersistIStream* fStream;
    std::shared_ptr<Model> fResult;
    bool fKeepFailure = false;
    std::exception_ptr fFailure;
};

// ---- other preferences ----

// "sizeDocumentToContentMargin": the margin, in points, that sizing a document to its content
// offers; 36 by default.
double SizeToContentMargin();
void SetSizeToContentMargin(double margin);

}  // namespace LumDocumentUtils
