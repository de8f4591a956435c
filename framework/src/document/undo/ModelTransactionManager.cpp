/*
 * Records changes to a model as snapshots from before and after, and replays them for undo and
 * redo. The outermost BeginTransaction opens a record, RecordChange saves an object's state before
 * it is changed, and the matching EndTransaction adds the later state and either keeps the record
 * for undo or reverts it. Undo and Redo move records between two stacks and bring back the change
 * count stored with each. An object must be recorded before it is modified, or its earlier state
 * is lost.
 */
#include "document/undo/ModelTransactionManager.h"

#include "document/model/Model.h"
#include "document/model/ModelObject.h"
#include "document/views/ModelViews.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/notifications/Notifications.h"
#include "runtime/persist/PreferenceStore.h"

namespace {

// The model is half changed when one of these fails, and nothing can put it right.
[[noreturn]] void Unrecoverable(const char* message, const std::exception& e) {
    ErrorMessages::FatalError(Formatting::Substitute(UTF8String(message), ErrorMessages::FromException(e)));
}

void SendChangeCounts() { Notifications::Instance().Send(Notifications::kManageChangeCounts); }

}  // namespace

// ---- the record --------------------------------------------------------------------------------

ModelTransactionRecord::ModelTransactionRecord(const std::shared_ptr<Model>& model, std::uint64_t changeCountBefore)
    : fModel(model), fChangeCountBefore(changeCountBefore), fViewsBefore(model->GetViewManager().TakeSnapshot()) {}

void ModelTransactionRecord::RecordChange(const std::shared_ptr<ModelObject>& object) {
    // Only an object's first call in a transaction takes snapshots. If a value goes from 1 to 2 to
    // 3 with a call before each step, the record keeps 1, and undo returns to the start of the
    // transaction, not to the step between.
    const auto [entry, added] = fEntries.try_emplace(object->CreationSequence());
    if (!added) return;
    try {
        entry->second.contentBefore = object->TakeContentSnapshot();
        entry->second.hierarchyBefore = object->TakeHierarchySnapshot();
    } catch (...) {
        // An object that cannot be snapshotted is not recorded; its caller sees the error.
        fEntries.erase(entry);
        throw;
    }
    // The record shares ownership of the object, so one that has been taken out of the model still
    // exists when undo puts it back.
    entry->second.object = object;
    if (const auto model = fModel.lock()) model->GetObserverManager().NotifyWillChange(object);
}

void ModelTransactionRecord::Finish(std::uint64_t changeCountAfter) {
    const auto model = fModel.lock();
    for (auto& [sequence, entry] : fEntries) {
        entry.contentAfter = entry.object->TakeContentSnapshot();
        // Equal snapshots are dropped as a pair and Restore skips empty ones, so an object that
        // only moved in the hierarchy keeps its hierarchy pair and its content is left alone.
        if (entry.contentBefore->Equals(entry.contentAfter)) {
            entry.contentBefore.reset();
            entry.contentAfter.reset();
        }
        entry.hierarchyAfter = entry.object->TakeHierarchySnapshot();
        if (entry.hierarchyBefore->Equals(entry.hierarchyAfter)) {
            entry.hierarchyBefore.reset();
            entry.hierarchyAfter.reset();
        }
        if (model) model->GetObserverManager().NotifyDidChange(entry.object);
    }
    // Taken after the observers were told, so that view changes they make in response belong to
    // the after state.
    if (model) fViewsAfter = model->GetViewManager().TakeSnapshot();
    fChangeCountAfter = changeCountAfter;
}

void ModelTransactionRecord::Restore(bool after) {
    const auto model = fModel.lock();
    // With the model gone nothing is restored, though Revert and Reapply still return their
    // counts.
    if (!model) return;
    ModelViewManager& views = model->GetViewManager();
    ModelObserverManager& observers = model->GetObserverManager();
    const auto& viewSnapshot = after ? fViewsAfter : fViewsBefore;
    views.BeginRestore(viewSnapshot);
    for (auto& [sequence, entry] : fEntries) {
        // Observers hear of every recorded object, even one whose snapshots were both dropped as
        // equal.
        observers.NotifyWillChange(entry.object);
        if (const auto& content = after ? entry.contentAfter : entry.contentBefore)
            entry.object->RestoreContentSnapshot(content);
        if (const auto& hierarchy = after ? entry.hierarchyAfter : entry.hierarchyBefore)
            entry.object->RestoreHierarchySnapshot(hierarchy);
        observers.NotifyDidChange(entry.object);
    }
    views.EndRestore(viewSnapshot);
}

std::uint64_t ModelTransactionRecord::Revert() {
    Restore(false);
    return fChangeCountBefore;
}

std::uint64_t ModelTransactionRecord::Reapply() {
    Restore(true);
    return fChangeCountAfter;
}

// ---- the manager -------------------------------------------------------------------------------

std::uint32_t ModelTransactionManager::GetUndoHistorySteps() {
    try {
        return static_cast<std::uint32_t>(
            PreferenceStore::GetInt32(UTF8String("undoHistorySteps"), std::int32_t{kDefaultUndoHistorySteps}));
    } catch (const std::exception&) {
        // A damaged record in the preferences file: it is read at the end of every transaction,
        // where an error would end the program, so the default serves instead.
        return kDefaultUndoHistorySteps;
    }
}

bool ModelTransactionManager::RecordChange(const std::shared_ptr<ModelObject>& object) {
    // False tells the caller that nothing was saved. This is also the answer while EndTransaction
    // finishes or reverts a record, because fCurrent has been emptied by then.
    if (!fCurrent) return false;
    fCurrent->RecordChange(object);
    return true;
}

void ModelTransactionManager::BeginTransaction() {
    // Nested transactions only raise the depth and share the outermost record.
    if (fDepth++ != 0) return;
    try {
        fCancelled = false;
        fCurrent = std::make_shared<ModelTransactionRecord>(fModel.lock(), fChangeCount);
        // New changes start from the present state, so undone records no longer fit. They are
        // dropped at the beginning, even if this transaction is cancelled later.
        fRedoStack.clear();
    } catch (const std::exception& e) {
        Unrecoverable("Exception during BeginTransaction not supported: ^1", e);
    }
}

void ModelTransactionManager::EndTransaction() {
    if (--fDepth == 0) {
        try {
            // Numbers are not reused after an undo. If the count is 5 and the next is 6, this
            // transaction gets 6; undoing it returns to 5, and the following transaction gets 7,
            // so 6 still stands for the undone state alone.
            fChangeCount = fNextChangeCount++;
            // Left empty before anything can throw, so a record is never finished twice.
            const std::shared_ptr<ModelTransactionRecord> record = std::move(fCurrent);
            // A cancelled record is finished too: this gives observers the DidChange that matches
            // their earlier WillChange, and drops unchanged parts before Revert.
            record->Finish(fChangeCount);
            // The flag is reset only by the outermost begin, so once set it covers the whole nest,
            // including changes made by inner transactions that were committed.
            if (fCancelled) {
                fChangeCount = record->Revert();
                fRedoStack.clear();
            } else {
                // With a limit of 50 the 51st record pushes out the oldest; with 0 a record is
                // dropped as soon as it is added, and nothing can be undone.
                fUndoStack.push_back(record);
                // One record at most: after the limit is lowered the stack keeps its length.
                if (fUndoStack.size() > GetUndoHistorySteps()) fUndoStack.pop_front();
            }
        } catch (const std::exception& e) {
            Unrecoverable("Exception during EndTransaction not supported: ^1", e);
        }
    }
    // Sent at the end of nested transactions as well, not just the outermost.
    SendChangeCounts();
}

void ModelTransactionManager::Undo() {
    try {
        // The caller must make sure there is a record: back() on an empty stack is undefined
        // behaviour, not an exception the handler could catch.
        const std::shared_ptr<ModelTransactionRecord> record = fUndoStack.back();
        fChangeCount = record->Revert();
        // Going in at the front keeps redo in order. After transactions A, B and C, two undos
        // leave B, C here, and Redo takes B first.
        fRedoStack.push_front(record);
        fUndoStack.pop_back();
    } catch (const std::exception& e) {
        Unrecoverable("Exception during Undo not supported: ^1", e);
    }
    SendChangeCounts();
}

void ModelTransactionManager::Redo() {
    try {
        // As in Undo, the stack must not be empty.
        const std::shared_ptr<ModelTransactionRecord> record = fRedoStack.front();
        fChangeCount = record->Reapply();
        // No limit check is needed, since only records that Undo took from this stack come back to
        // it.
        fUndoStack.push_back(record);
        fRedoStack.pop_front();
    } catch (const std::exception& e) {
        // The same text for redo: both replay a record.
        Unrecoverable("Exception during Undo not supported: ^1", e);
    }
    SendChangeCounts();
}

// ---- the scope ---------------------------------------------------------------------------------

ModelTransaction::ModelTransaction(const std::shared_ptr<Model>& model) : fManager(&model->GetTransactionManager()) {
    // The scope keeps a plain pointer to the model's manager, so the model must outlive it.
    fManager->BeginTransaction();
}

ModelTransaction::~ModelTransaction() {
    // A scope left without a commit, by an early return or an exception, cancels. This must come
    // before EndTransaction, which reads the flag when it decides between keeping and reverting.
    if (!fCommitted) fManager->CancelTransaction();
    fManager->EndTransaction();
}
