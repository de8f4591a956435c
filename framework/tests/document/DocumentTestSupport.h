#pragma once
// What the tests of the document model share: a small model object with one stored number, a
// root to hang documents from, views that log what they are told and keep a selection as the
// document views do, the stored form of a whole tree, and counters of "manageChangeCounts".
//
// Every test of the program runs with a private home folder and an empty preference store (set
// up once, before the first test), so the undo limit is the default unless a test sets it.

#include "document/model/Model.h"
#include "document/model/ModelObject.h"
#include "document/model/ModelObjectFactory.h"
#include "document/undo/ModelTransactionManager.h"
#include "document/views/ModelViews.h"

#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DocumentTest {

// A model object holding one int32 (its stored form: version 0x3000000, the number) and a label
// that is not stored, so that tests can name objects. Type name "TestObject"; counts its
// OwnerChanged calls.
class TestObject : public ModelObject {
public:
    static constexpr const char* kTypeName = "TestObject";

    void SetValue(std::int32_t value) {
        MarkChanged();
        fValue = value;
    }
    std::int32_t Value() const { return fValue; }

    void Write(PersistOStream& stream) override;
    void Read(PersistIStream& stream) override;
    void OwnerChanged(const std::shared_ptr<ModelObject>& newOwner) override {
        ++ownerChangedCalls;
        lastNewOwner = newOwner;
    }

    std::string label;
    int ownerChangedCalls = 0;
    std::weak_ptr<ModelObject> lastNewOwner;

private:
    std::int32_t fValue = 0;
};

// A new model, initialised, held by a shared pointer.
std::shared_ptr<Model> NewModel();
// A TestObject of `model` with a label and a value, set without recording (it is not in the tree).
std::shared_ptr<TestObject> NewObject(const std::shared_ptr<Model>& model, const std::string& label, std::int32_t value = 0);
// Runs `changes` inside one transaction of `model` and commits it.
void Commit(const std::shared_ptr<Model>& model, const std::function<void()>& changes);

// Where most tests start: a fresh model whose root is a TestObject labelled "root".
class ModelFixture : public testing::Test {
protected:
    void SetUp() override;
    void Commit(const std::function<void()>& changes) { DocumentTest::Commit(model, changes); }

    std::shared_ptr<Model> model;
    std::shared_ptr<TestObject> root;
};

// The labels and values of `object`'s subtree: "x=1" for a leaf, "x=1(a=2 b=3)" with children.
std::string Describe(const std::shared_ptr<ModelObject>& object);
// The object by label, searched from `root` downwards; empty when absent.
std::shared_ptr<ModelObject> Find(const std::shared_ptr<ModelObject>& root, const std::string& label);
std::string LabelOf(const std::shared_ptr<ModelObject>& object);

// The stored form of a whole tree as the document file keeps it: per object its type name (as a
// class identifier), its own fields, a uint32 count of its children and the children.
PersistMemIOBuffer StoredTree(const std::shared_ptr<ModelObject>& root);

// Counts the notification "manageChangeCounts" while alive.
class ChangeCountNotices {
public:
    ChangeCountNotices();
    ~ChangeCountNotices();
    int count = 0;
};

// Replaces the process's preference store with an empty one while alive.
class FreshPreferences {
public:
    FreshPreferences();
    ~FreshPreferences();

private:
    std::shared_ptr<PreferenceStore> fSaved;
};

// A view as the document views behave (observer and view at once), logging every call into a
// log it may share with other views as "<name>:<event> <label>". Its selection survives undo the
// way the views' selections do. With `checkTree` set it checks at every call that each selected
// object is in the tree under the model's root, which two-phase restoring promises.
class FakeView : public IModelToViewObserver, public IModelView {
public:
    FakeView(std::shared_ptr<Model> model, std::string name, std::vector<std::string>* log);
    ~FakeView() override;

    void ModelObjectWillChange(std::shared_ptr<ModelObject> object) override;
    void ModelObjectDidChange(std::shared_ptr<ModelObject> object) override;
    std::int32_t GetViewId() override { return fId; }
    std::shared_ptr<IModelViewSnapshot> TakeSnapshot() override;
    void BeginRestore(std::shared_ptr<IModelViewSnapshot> snapshot) override;
    void EndRestore(std::shared_ptr<IModelViewSnapshot> snapshot) override;
    void BeginRestoreWithoutSnapshot() override;
    void EndRestoreWithoutSnapshot() override;
    void ImageRectsChanged(std::shared_ptr<ModelObject> object, const ChangedImageTiles& tiles) override;
    void ReleaseDrawCache(std::shared_ptr<ModelObject> object) override;

    void Select(const std::shared_ptr<ModelObject>& object);
    void Deselect(const ModelObject* object);
    bool IsSelected(const ModelObject* object) const;
    // The labels of the selection, sorted.
    std::string SelectionText() const;
    const std::vector<std::shared_ptr<ModelObject>>& Selection() const { return fSelection; }

    bool checkTree = false;
    // Set when a check of checkTree failed, with the call where it happened.
    std::string treeFault;
    // Runs inside the next ModelObjectWillChange call, once.
    std::function<void()> duringNextWillChange;

private:
    void Log(const std::string& event, const std::shared_ptr<ModelObject>& object = nullptr);
    void CheckTree(const char* where);

    std::weak_ptr<Model> fModel;
    std::string fName;
    std::vector<std::string>* fLog;
    std::int32_t fId;
    std::vector<std::shared_ptr<ModelObject>> fSelection;
};

// Whether `object` hangs under `root` (or is it).
bool InTree(const std::shared_ptr<ModelObject>& root, const ModelObject* object);

}  // namespace DocumentTest
