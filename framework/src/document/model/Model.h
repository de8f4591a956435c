#pragma once
// Model: one open document. It owns the tree of model objects under its root (the document
// object), the transaction manager that records changes and keeps the undo history, the observer
// and view managers that tell the views, and the document's persist history.
//
// A model is made in four steps: construct it, hold it by a shared pointer, Initialize, then
// build its objects inside a transaction. The document file handler holds it by shared pointer,
// views and controllers by weak pointer. One thread at a time uses a model and its objects.
//
// The transaction manager belongs to the undo history (document/undo), which stands on the model:
// the model owns it, and its objects record their changes through the recorder interface it
// implements (ModelChangeRecorder.h), so that nothing here includes the undo history.

#include "document/model/ModelChangeRecorder.h"

#include "runtime/encoding/UTFString.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>

class ModelObject;
class ModelTransactionManager;
class ModelObserverManager;
class ModelViewManager;

class Model : public std::enable_shared_from_this<Model> {
public:
    // (time text, operation text), oldest first.
    using PersistHistoryEntry = std::pair<UTF8String, UTF8String>;
    using PersistHistory = std::deque<PersistHistoryEntry>;

    // Every field empty: Initialize must follow before anything else is used.
    Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    // Releases the persist history, the root (and the tree), the view, observer and transaction
    // managers, in that order.
    ~Model();

    // Creates the transaction, observer and view managers, in that order, each knowing the model
    // weakly. The model must already be held by a shared pointer (std::bad_weak_ptr otherwise).
    // The transaction manager's class is the undo history's: a caller includes
    // "document/undo/ModelTransactionManager.h", which defines it.
    template <class TransactionManager = ModelTransactionManager>
    void Initialize() {
        const std::weak_ptr<Model> self = shared_from_this();
        auto transactions = std::make_shared<TransactionManager>(self);
        fChangeRecorder = transactions.get();
        fTransactionManager = std::move(transactions);
        CreateObserverAndViewManagers(self);
    }

    void SetRoot(std::shared_ptr<ModelObject> root);
    const std::shared_ptr<ModelObject>& GetRoot() const noexcept { return fRoot; }

    ModelTransactionManager& GetTransactionManager() const noexcept { return *fTransactionManager; }
    ModelObserverManager& GetObserverManager() const noexcept { return *fObserverManager; }
    ModelViewManager& GetViewManager() const noexcept { return *fViewManager; }
    // The transaction manager as the model's objects see it.
    IModelChangeRecorder& GetChangeRecorder() const noexcept { return *fChangeRecorder; }
    // False until Initialize ran.
    bool IsInitialized() const noexcept { return fTransactionManager != nullptr; }

    // A new object of the registered type; an empty pointer for an unknown name. Needs the
    // model's own shared pointer (std::bad_weak_ptr otherwise).
    std::shared_ptr<ModelObject> CreateObject(const std::string& typeName);

    // Appends `entry`; with `coalesce`, when the newest entry holds the same operation text byte
    // for byte, that entry takes the new time text instead and the history does not grow.
    void AddPersistHistoryEntry(const PersistHistoryEntry& entry, bool coalesce);
    PersistHistory& GetPersistHistory() noexcept { return fPersistHistory; }
    const PersistHistory& GetPersistHistory() const noexcept { return fPersistHistory; }

private:
    void CreateObserverAndViewManagers(const std::weak_ptr<Model>& self);

    std::shared_ptr<ModelTransactionManager> fTransactionManager;
    IModelChangeRecorder* fChangeRecorder = nullptr;  // the transaction manager
    std::shared_ptr<ModelObserverManager> fObserverManager;
    std::shared_ptr<ModelViewManager> fViewManager;
    std::shared_ptr<ModelObject> fRoot;
    PersistHistory fPersistHistory;
};
