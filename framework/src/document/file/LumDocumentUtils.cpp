/*
 * Builds, saves and loads a document as a tree of model objects. An object is stored as its class
 * name, its own data, a child count and then the children, depth first; reading follows the same
 * order and attaches children after they have all been read. The body threads put a version in
 * front of the tree, followed by the scrambled history where that version has one. A loaded tree
 * becomes the model's root only after its shape is checked, and the model is handed over as the
 * last step, so a failed read yields no result.
 */
#include "document/file/LumDocumentUtils.h"

#include "document/file/LumDocument.h"
#include "document/model/ModelObject.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/LumPageItemGroup.h"
#include "document/threadrendered/ThreadRenderedObject.h"
#include "document/undo/ModelTransactionManager.h"

#include "runtime/appinfo/AppInfo.h"
#include "runtime/files/FileException.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/parsing/Parsing.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/Cores.h"

#include <ctime>

namespace LumDocumentUtils {
namespace {

// The persist history is no secret; the key only keeps its texts from being read or edited by
// someone who opens the file in an editor.
constexpr std::array<std::uint8_t, 16> kScrambleKey = {0x5a, 0xc3, 0x17, 0x8e, 0x61, 0xf2, 0x2b, 0x94,
                                                       0x3d, 0xa6, 0x70, 0x0f, 0xb8, 0x45, 0xe9, 0x1c};

// Runs at the start of each object, so a cancel takes effect between objects. A thread without a
// flag cannot be cancelled here. Relaxed order is enough because the flag guards no other data.
void CheckCancel() {
    const CancelFlag* flag = CurrentCancelFlag();
    if (flag && flag->load(std::memory_order_relaxed) != 0) ThrowCancelled();
}

void WriteObjectAt(PersistOStream& stream, const std::shared_ptr<ModelObject>& object, std::uint32_t depth) {
    CheckCancel();
    // The root has depth 1 and depth kMaxDepth is still accepted, the same limit as in reading. A
    // refusal comes after the ancestors have been written, so the stream then holds a partial
    // tree.
    if (depth > kMaxDepth) throw Formatting::Exception("The document's groups are nested too deeply to be saved.");
    stream.WriteClassID(ClassID(object->TypeName()));
    object->Write(stream);
    // The count and the loop both use this one local list, so the number written matches the
    // objects that follow.
    const std::vector<std::shared_ptr<ModelObject>> children = object->GetChildren();
    stream.WriteUInt32(static_cast<std::uint32_t>(children.size()));
    for (const auto& child : children) WriteObjectAt(stream, child, depth + 1);
}

// `strict`: a type name without a class, or a tree nested beyond kMaxDepth, ends the read with an
// error instead of an empty object, as a document file must be read whole.
std::shared_ptr<ModelObject> ReadObjectAt(const std::shared_ptr<Model>& model, PersistIStream& stream,
                                          std::uint32_t depth, bool strict);

void ReadObjectsAt(const std::shared_ptr<Model>& model, PersistIStream& stream,
                   std::vector<std::shared_ptr<ModelObject>>& objects, std::uint32_t depth, bool strict) {
    // Objects are appended to what the list already holds. In strict mode no object comes back
    // empty, so a completed read adds exactly `count` of them.
    std::uint32_t count = 0;
    stream.ReadUInt32(count);
    // No reservation: the count is outside input; every object read consumes bytes, so a false
    // count ends at the stream's end.
    for (std::uint32_t i = 0; i < count; ++i)
        if (auto object = ReadObjectAt(model, stream, depth, strict)) objects.push_back(std::move(object));
}

std::shared_ptr<ModelObject> ReadObjectAt(const std::shared_ptr<Model>& model, PersistIStream& stream,
                                          std::uint32_t depth, bool strict) {
    CheckCancel();
    // Too deep a tree throws whatever `strict` says. An object at kMaxDepth can still be read if
    // its child count is 0, since this check runs per object and not per list.
    if (depth > kMaxDepth) throw Formatting::Exception("Not a valid Lumora document file");
    ClassID name;
    stream.ReadClassID(name);
    std::shared_ptr<ModelObject> object = ModelObjectFactory::Create(model, name);
    if (!object) {
        if (strict)
            throw Formatting::Exception(UTF8String("Cannot construct class ^1.  Lumora may be missing a plug-in."),
                                        UTF8String(name));
        return nullptr;
    }
    object->Read(stream);
    std::vector<std::shared_ptr<ModelObject>> children;
    ReadObjectsAt(model, stream, children, depth + 1, strict);
    // Appending in stored order keeps each child's index, on which the document relies: child 0 is
    // the page-item group, child 1 the preferences.
    for (const auto& child : children) child->SetOwner(object, ModelObject::kAppend);
    return object;
}

// Every member below a group is a page item (the group's hit tests and bounds ask only those).
bool OnlyPageItemsBelow(const ModelObject& group) {
    for (std::uint32_t i = 0; i < group.ChildCount(); ++i) {
        const auto& member = group.GetChild(i);
        // The member's own type is tested before its members are. The group passed in is not
        // tested itself, and an empty one passes.
        if (!dynamic_cast<ILumPageItem*>(member.get()) || !OnlyPageItemsBelow(*member)) return false;
    }
    return true;
}

// The documents' shape (see the header).
bool HasDocumentShape(const std::shared_ptr<ModelObject>& root) {
    // The cast also turns an empty root away before ChildCount is asked, and the exact count makes
    // both GetChild calls below valid.
    if (!dynamic_cast<LumDocument*>(root.get()) || root->ChildCount() != 2) return false;
    const auto& group = root->GetChild(0);
    const auto& preferences = root->GetChild(1);
    return dynamic_cast<LumPageItemGroup*>(group.get()) && OnlyPageItemsBelow(*group) &&
           dynamic_cast<DocumentPreferences*>(preferences.get()) && preferences->ChildCount() == 0;
}

// Large enough for kMaxDepth nested objects, with room for the sanitizers' larger frames.
constexpr std::size_t kBodyThreadStackSize = std::size_t{8} << 20;

}  // namespace

// ---- the model's shape ----

std::shared_ptr<Model> NewDocument(Vector2) {
    auto model = std::make_shared<Model>();
    model->Initialize();
    ModelTransactionManager& transactions = BeginTransaction(model);
    try {
        auto document = model->CreateObject(LumDocument::kTypeName);
        model->SetRoot(document);
        dynamic_cast<ILumDocument&>(*document).SetSize(Vector2(kNewPageSide, kNewPageSide));
        // The order of these two appends matters: the group must become child 0 and the
        // preferences child 1, as GetTopGroup and HasDocumentShape expect.
        model->CreateObject(LumPageItemGroup::kTypeName)->SetOwner(document, ModelObject::kAppend);
        model->CreateObject(DocumentPreferences::kTypeName)->SetOwner(document, ModelObject::kAppend);
    } catch (...) {
        // Ends the transaction before passing the error on, so the manager is not left with one
        // open.
        EndTransaction(transactions);
        throw;
    }
    EndTransaction(transactions);
    // Building the page is no step the user may undo. This has to follow EndTransaction, which
    // puts that step on the undo stack.
    transactions.ClearUndoRedoHistory();
    return model;
}

// The model must have a root with at least one child; nothing is checked here, unlike in
// DocumentPreferences::Get.
std::shared_ptr<ModelObject> GetTopGroup(const std::shared_ptr<Model>& model) { return model->GetRoot()->GetChild(0); }

std::shared_ptr<DocumentPreferences> GetDocumentPreferences(const std::shared_ptr<Model>& model) {
    return DocumentPreferences::Get(model);
}

// Each call must be matched by one EndTransaction on the returned manager, on error paths too.
ModelTransactionManager& BeginTransaction(const std::shared_ptr<Model>& model) {
    ModelTransactionManager& manager = model->GetTransactionManager();
    manager.BeginTransaction();
    return manager;
}

// Being noexcept lets it run in catch blocks and destructors; an exception from the manager would
// end the program.
void EndTransaction(ModelTransactionManager& manager) noexcept { manager.EndTransaction(); }

// Works from the bottom up: for a group holding A and B, A and B lose their owner first, then the
// group. It opens no transaction itself, so the caller has to.
void DetachRecursively(const std::vector<std::shared_ptr<ModelObject>>& objects) {
    for (const auto& object : objects) {
        DetachRecursively(object->GetChildren());
        object->SetOwner(nullptr, ModelObject::kAppend);
    }
}

void ReleaseThreadRenderedObjects(const std::shared_ptr<Model>& model) {
    ThreadRenderedObjectManager::Drawing drawing;
    ThreadRenderedObjectManager::Instance().CollectDrawing(model, drawing);
    // These shared pointers keep the objects alive while their owners let go of them. Entries that
    // yield no model object are skipped.
    std::vector<std::shared_ptr<ModelObject>> objects;
    objects.reserve(drawing.size());
    for (const auto& object : drawing)
        if (auto modelObject = ThreadRenderedObject::ToModelObject(object)) objects.push_back(std::move(modelObject));
    // An empty transaction would still leave a step on the undo stack.
    if (objects.empty()) return;
    ModelTransactionManager& transactions = BeginTransaction(model);
    try {
        DetachRecursively(objects);
    } catch (...) {
        // What was detached before the error stays detached and is closed as one step.
        EndTransaction(transactions);
        throw;
    }
    EndTransaction(transactions);
}

// ---- the persist history ----

void RecordOperation(const std::shared_ptr<Model>& model, const UTF8String& operation,
                     const std::optional<UTF8String>& fileType) {
    // Fields are separated by "\r", with none after the last one. Without a file type, "Build:"
    // directly follows the operation.
    std::string text = "Operation:" + operation.s + "\r";
    if (fileType) text += "File Type:" + fileType->s + "\r";
    text += "Build:" + AppInfo::Version().s + "\r";
    text += "Config:" + AppInfo::Platform().s + "\r";
    text += "Platform:" + AppInfo::OSDescription().s + "\r";
    text += "Cores:" + std::to_string(GetNumberOfCores());

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The _r forms write into the caller's own buffers, so other threads cannot disturb the
    // result. asctime_r needs at least 26 bytes and ends its text with a newline, which is why the
    // text is trimmed.
    localtime_r(&now, &local);
    char buffer[64] = {};
    const char* formatted = asctime_r(&local, buffer);
    const UTF8String time = Parsing::RemoveWhitespace(UTF8String(formatted ? formatted : ""), true, true);
    model->AddPersistHistoryEntry({time, UTF8String(text)}, true);
}

// XOR with the same key undoes itself, so one function serves writing and reading: 0x41 becomes
// 0x1b under the first key byte 0x5a, and 0x1b becomes 0x41 again. The key repeats after 16 bytes
// and the length stays the same.
void ScrambleText(UTF8String& text) {
    for (std::size_t i = 0; i < text.s.size(); ++i)
        text.s[i] = static_cast<char>(static_cast<std::uint8_t>(text.s[i]) ^ kScrambleKey[i % kScrambleKey.size()]);
}

void WritePersistHistory(const std::shared_ptr<Model>& model, PersistOStream& stream) {
    const Model::PersistHistory& history = model->GetPersistHistory();
    stream.WriteVersion(kHistoryVersion);
    stream.WriteUInt32(static_cast<std::uint32_t>(history.size()));
    for (const auto& [time, operation] : history) {
        // Scrambling works in place, so it is done on copies; the model's own history stays
        // readable.
        UTF8String scrambledTime = time, scrambledOperation = operation;
        ScrambleText(scrambledTime);
        ScrambleText(scrambledOperation);
        stream.WriteUTF8String(scrambledTime);
        stream.WriteUTF8String(scrambledOperation);
    }
}

void ReadPersistHistory(const std::shared_ptr<Model>& model, PersistIStream& stream) {
    // The version is checked before the history is cleared, so a refused version leaves the old
    // entries. An error further on leaves those read so far.
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kHistoryVersion) PersistIStream::RaiseUnexpectedVersion(v);
    Model::PersistHistory& history = model->GetPersistHistory();
    history.clear();
    std::uint32_t count = 0;
    stream.ReadUInt32(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        UTF8String time, operation;
        stream.ReadUTF8String(time);
        stream.ReadUTF8String(operation);
        ScrambleText(time);
        ScrambleText(operation);
        history.emplace_back(std::move(time), std::move(operation));
    }
}

// ---- object trees ----

void WriteObject(PersistOStream& stream, const std::shared_ptr<ModelObject>& object) { WriteObjectAt(stream, object, 1); }

// Writes no version, only the count and the trees; ReadObjects expects exactly this form.
void WriteObjects(PersistOStream& stream, const std::vector<std::shared_ptr<ModelObject>>& objects) {
    stream.WriteUInt32(static_cast<std::uint32_t>(objects.size()));
    for (const auto& object : objects) WriteObjectAt(stream, object, 1);
}

// Not strict: a class name the factory cannot construct gives an empty pointer here, where a
// document body would fail.
std::shared_ptr<ModelObject> ReadObject(const std::shared_ptr<Model>& model, PersistIStream& stream) {
    return ReadObjectAt(model, stream, 1, false);
}

void ReadObjects(const std::shared_ptr<Model>& model, PersistIStream& stream,
                 std::vector<std::shared_ptr<ModelObject>>& objects) {
    ReadObjectsAt(model, stream, objects, 1, false);
}

// ---- the body threads ----

void PersistDocumentToStreamThread::run() {
    // Reconstitute reads these three parts in the same order. The success flag comes last, so an
    // error or a cancel in between skips it.
    fStream->WriteVersion(kBodyVersion);
    WritePersistHistory(fModel, *fStream);
    WriteObject(*fStream, fModel->GetRoot());
    fSuccess = true;
}

std::size_t PersistDocumentToStreamThread::StackSize() const { return kBodyThreadStackSize; }

void ReconstituteDocumentFromStreamThread::run() {
    // The inner try turns an early end of file into the document error, and the outer one then
    // catches that too, so the converted error is the one kept.
    try {
        try {
            Reconstitute();
        } catch (const File::Exception& e) {
            // A file that ends before its document does was cut short: not a document.
            if (e.GetErrorCode() == File::kErrorEndOfFile) throw Formatting::Exception("Not a valid Lumora document file");
            throw;
        }
    } catch (const cancel_exception&) {
        // A cancel is passed on even when failures are kept, so it is not taken for an error in
        // the document.
        throw;
    } catch (...) {
        if (!fKeepFailure) throw;
        // Kept for the thread that started this one, which can rethrow it there;
        // RunReconstituteThread does so.
        fFailure = std::current_exception();
    }
}

void ReconstituteDocumentFromStreamThread::Reconstitute() {
    const PersistObjectVersion version = fStream->ReadVersion();
    auto model = std::make_shared<Model>();
    model->Initialize();
    // In the version without history the tree follows at once, and the new model's history is left
    // as it is.
    if (version == kBodyVersion)
        ReadPersistHistory(model, *fStream);
    else if (version != kBodyVersionWithoutHistory)
        PersistIStream::RaiseUnexpectedVersion(version);
    {
        ModelTransactionManager& transactions = BeginTransaction(model);
        // Ends the transaction on both ways out of this block, after SetRoot or when reading or
        // the shape check throws. The block closes before the history is cleared, so the loading
        // step is cleared with it.
        struct Closer {
            ModelTransactionManager& manager;
            ~Closer() { EndTransaction(manager); }
        } closer{transactions};
        const auto root = ReadObjectAt(model, *fStream, 1, true);
        if (!HasDocumentShape(root)) throw Formatting::Exception("Not a valid Lumora document file");
        model->SetRoot(root);
    }
    model->GetTransactionManager().ClearUndoRedoHistory();
    // Until here the model is only a local, so an error above discards it whole.
    fResult = std::move(model);
}

std::size_t ReconstituteDocumentFromStreamThread::StackSize() const { return kBodyThreadStackSize; }

// ---- other preferences ----

double SizeToContentMargin() { return PreferenceStore::GetDouble(UTF8String("sizeDocumentToContentMargin"), 36.0); }

void SetSizeToContentMargin(double margin) { PreferenceStore::SetDouble(UTF8String("sizeDocumentToContentMargin"), margin); }

}  // namespace LumDocumentUtils
