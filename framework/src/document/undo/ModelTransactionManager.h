#pragma once
// Transactions and the undo history of one model. Every change to a model happens inside a
// transaction; transactions nest, and while the outermost one is open a record collects, for
// each object changed, its content and hierarchy snapshots from before its first change. Closing
// the outermost transaction adds the "after" snapshots, drops the pairs that did not change and
// pushes the record on the undo stack (at most "undoHistorySteps" records, default 20); undo and
// redo replay the "before" or "after" snapshots with the views told in two phases. A transaction
// marked cancelled is rolled back when it closes.
//
// Each closed transaction takes the next change count; undo and redo put back the count a record
// started or ended with, so a document handler compares counts to tell unsaved changes. Every
// close of any level, undo and redo send the notification "manageChangeCounts".
//
// Failure policy: a std::exception while a transaction begins or ends, or while undo or redo
// replays a record, leaves the model half restored, which nothing can repair: the program ends
// through ErrorMessages::FatalError with "Exception during BeginTransaction not supported: ^1",
// "... EndTransaction ..." or, for undo and redo alike, "... Undo ...".
//
// No locks: a manager and its records are used by the thread that owns the model.

#include "document/model/ModelChangeRecorder.h"
#include "document/model/ModelSnapshots.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

class Model;
class ModelObject;
class ModelViewManagerSnapshot;

class ModelTransactionRecord {
public:
    // The snapshots of one changed object; a pair is empty when it did not change.
    struct Entry {
        std::shared_ptr<ModelObject> object;
        std::shared_ptr<IModelObjectContentSnapshot> contentBefore, contentAfter;
        std::shared_ptr<IModelObjectHierarchySnapshot> hierarchyBefore, hierarchyAfter;
    };
    // Keyed by the objects' creation sequence numbers, so undo and redo visit the objects in
    // the order they were made, the same in every run.
    using Entries = std::map<std::uint64_t, Entry>;

    // Takes the views' snapshot and the change count as the "before" state.
    ModelTransactionRecord(const std::shared_ptr<Model>& model, std::uint64_t changeCountBefore);

    // The first call for an object takes its "before" snapshots and tells the observers that it
    // will change; later calls in the same transaction do nothing.
    void RecordChange(const std::shared_ptr<ModelObject>& object);

    // Used by the manager only.
    void Finish(std::uint64_t changeCountAfter);
    // Returns the change count to restore.
    std::uint64_t Revert();
    std::uint64_t Reapply();

    const Entries& GetEntries() const noexcept { return fEntries; }
    std::uint64_t ChangeCountBefore() const noexcept { return fChangeCountBefore; }
    std::uint64_t ChangeCountAfter() const noexcept { return fChangeCountAfter; }

private:
    void Restore(bool after);

    std::weak_ptr<Model> fModel;
    std::uint64_t fChangeCountBefore;
    std::uint64_t fChangeCountAfter = 0;
    std::shared_ptr<ModelViewManagerSnapshot> fViewsBefore;
    std::shared_ptr<ModelViewManagerSnapshot> fViewsAfter;
    Entries fEntries;
};

class ModelTransactionManager : public IModelChangeRecorder {
public:
    // The most records the undo stack keeps, unless the preference says otherwise.
    static constexpr std::uint32_t kDefaultUndoHistorySteps = 20;

    explicit ModelTransactionManager(std::weak_ptr<Model> model) : fModel(std::move(model)) {}
    ModelTransactionManager(const ModelTransactionManager&) = delete;
    ModelTransactionManager& operator=(const ModelTransactionManager&) = delete;

    // Opens a transaction, or one more nesting level of the open one. The outermost level clears
    // the cancel flag, starts a record and empties the redo stack.
    void BeginTransaction();
    // Closes one level; the outermost finishes the record and pushes it (or rolls it back when
    // cancelled), dropping the oldest record when the stack holds more than the limit.
    void EndTransaction();
    // The outermost EndTransaction will roll the whole transaction back.
    void CancelTransaction() noexcept { fCancelled = true; }

    // Callers test CanUndo / CanRedo first; neither operation checks.
    void Undo();
    void Redo();
    bool CanUndo() const noexcept { return !fUndoStack.empty(); }
    bool CanRedo() const noexcept { return !fRedoStack.empty(); }
    void ClearRedoHistory() noexcept { fRedoStack.clear(); }
    void ClearUndoRedoHistory() noexcept {
        fUndoStack.clear();
        fRedoStack.clear();
    }

    std::uint64_t GetChangeCount() const noexcept { return fChangeCount; }
    // The preference "undoHistorySteps" (an integer taken as unsigned; default 20), read anew.
    // The default too when the stored record cannot be read.
    static std::uint32_t GetUndoHistorySteps();

    // The open record, or empty between transactions.
    const std::shared_ptr<ModelTransactionRecord>& CurrentRecord() const noexcept { return fCurrent; }
    // Into the open record (ModelObject::MarkChanged calls it); false between transactions.
    bool RecordChange(const std::shared_ptr<ModelObject>& object) override;
    std::int32_t NestingDepth() const noexcept { return fDepth; }
    std::size_t UndoCount() const noexcept { return fUndoStack.size(); }
    std::size_t RedoCount() const noexcept { return fRedoStack.size(); }

private:
    std::weak_ptr<Model> fModel;
    std::uint64_t fChangeCount = 0;
    std::uint64_t fNextChangeCount = 1;
    bool fCancelled = false;
    std::int32_t fDepth = 0;
    std::shared_ptr<ModelTransactionRecord> fCurrent;
    std::deque<std::shared_ptr<ModelTransactionRecord>> fUndoStack;  // oldest first
    std::deque<std::shared_ptr<ModelTransactionRecord>> fRedoStack;  // next to redo first
};

// The scope every command puts around its changes: it opens a transaction, and when it ends
// uncommitted (an exception left the command, or it returned early) it rolls the transaction
// back. An uncommitted inner scope rolls back the whole outermost transaction.
class ModelTransaction {
public:
    explicit ModelTransaction(const std::shared_ptr<Model>& model);
    ModelTransaction(const ModelTransaction&) = delete;
    ModelTransaction& operator=(const ModelTransaction&) = delete;
    // Never throws (the failure policy above ends the program instead).
    ~ModelTransaction();

    void Commit() noexcept { fCommitted = true; }

private:
    ModelTransactionManager* fManager;
    bool fCommitted = false;
};
