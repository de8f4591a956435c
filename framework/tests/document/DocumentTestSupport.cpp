/*
 * Gives the document tests a small object type, ways to build, describe and store object trees,
 * and a fake view that records what the model tells it. Objects come from the model's own factory
 * and are named in all texts by their label. The view registers with both the view manager and the
 * observer manager, keeps a selection, and carries it through snapshots and restores. Its log and
 * selection text are plain strings, so tests can compare them directly.
 */
#include "DocumentTestSupport.h"

#include "PrivatePreferences.h"

#include "runtime/notifications/Notifications.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace DocumentTest {

namespace {

const ModelObjectRegistration<TestObject> kRegistration(TestObject::kTypeName);

// GoogleTest takes ownership of the environment, so nothing here deletes it. Being added during
// static initialization, it is set up before the first test runs.
[[maybe_unused]] testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new PrivatePreferences);

// Each view its own number, as the views draw them from one counter.
std::int32_t gNextViewId = 1;

// Parent first, then children in order, each node as class ID, own data and child count. A root
// with one leaf gives: root's ID, data, 1, leaf's ID, data, 0.
void WriteTree(PersistOStream& stream, const std::shared_ptr<ModelObject>& object) {
    stream.WriteClassID(ClassID(object->TypeName()));
    object->Write(stream);
    stream.WriteUInt32(object->ChildCount());
    for (std::uint32_t i = 0; i < object->ChildCount(); ++i) WriteTree(stream, object->GetChild(i));
}

// Holds shared pointers, so an object deleted after the snapshot stays alive and can be selected
// again by a restore.
class SelectionSnapshot : public IModelViewSnapshot {
public:
    explicit SelectionSnapshot(std::vector<std::shared_ptr<ModelObject>> selection) : selection(std::move(selection)) {}
    const std::vector<std::shared_ptr<ModelObject>> selection;
};

bool Holds(const std::vector<std::shared_ptr<ModelObject>>& list, const ModelObject* object) {
    return std::any_of(list.begin(), list.end(), [object](const auto& o) { return o.get() == object; });
}

}  // namespace

// The label isn't stored, only the version and value. Read and the bytes built by hand in
// NewObject follow this same layout, so the three must change together.
void TestObject::Write(PersistOStream& stream) {
    stream.WriteVersion(kPersistVersion);
    stream.WriteInt32(fValue);
}

void TestObject::Read(PersistIStream& stream) {
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(v);
    stream.ReadInt32(fValue);
}

std::shared_ptr<Model> NewModel() {
    auto model = std::make_shared<Model>();
    model->Initialize();
    return model;
}

std::shared_ptr<TestObject> NewObject(const std::shared_ptr<Model>& model, const std::string& label, std::int32_t value) {
    auto object = std::dynamic_pointer_cast<TestObject>(model->CreateObject(TestObject::kTypeName));
    object->label = label;
    // Not in a transaction: a fresh object is nobody's business yet, so its field is set directly.
    PersistMemIOBuffer bytes;
    {
        // The writing stream goes out of scope before the reading stream opens the same buffer.
        PersistMemOStream out(bytes);
        out.WriteVersion(kPersistVersion);
        out.WriteInt32(value);
    }
    PersistMemIStream in(bytes);
    object->Read(in);
    return object;
}

std::string LabelOf(const std::shared_ptr<ModelObject>& object) {
    if (!object) return "-";
    if (const auto* test = dynamic_cast<const TestObject*>(object.get())) return test->label;
    return object->TypeName();
}

// A root of value 0 with children a and b of values 1 and 2 gives "root=0(a=1 b=2)". Unlike
// LabelOf, this needs a non-null object.
std::string Describe(const std::shared_ptr<ModelObject>& object) {
    std::string text = LabelOf(object);
    if (const auto* test = dynamic_cast<const TestObject*>(object.get())) text += "=" + std::to_string(test->Value());
    if (object->ChildCount() > 0) {
        text += "(";
        for (std::uint32_t i = 0; i < object->ChildCount(); ++i) text += (i ? " " : "") + Describe(object->GetChild(i));
        text += ")";
    }
    return text;
}

// Searches depth first, a parent before its children, so with duplicate labels the first in that
// order is returned. Objects of other types are found by their type name.
std::shared_ptr<ModelObject> Find(const std::shared_ptr<ModelObject>& root, const std::string& label) {
    if (LabelOf(root) == label) return root;
    for (std::uint32_t i = 0; i < root->ChildCount(); ++i)
        if (auto found = Find(root->GetChild(i), label)) return found;
    return nullptr;
}

// Compares addresses only and never dereferences `object`.
bool InTree(const std::shared_ptr<ModelObject>& root, const ModelObject* object) {
    if (root.get() == object) return true;
    for (std::uint32_t i = 0; i < root->ChildCount(); ++i)
        if (InTree(root->GetChild(i), object)) return true;
    return false;
}

PersistMemIOBuffer StoredTree(const std::shared_ptr<ModelObject>& root) {
    PersistMemIOBuffer bytes;
    {
        PersistMemOStream stream(bytes);
        WriteTree(stream, root);
    }
    return bytes;
}

// An exception from `changes` skips the Commit call.
void Commit(const std::shared_ptr<Model>& model, const std::function<void()>& changes) {
    ModelTransaction transaction(model);
    changes();
    transaction.Commit();
}

void ModelFixture::SetUp() {
    model = NewModel();
    root = NewObject(model, "root");
    model->SetRoot(root);
}

// The handler captures `this`, and the same pointer is the key for unsubscribing, so the object
// has to stay at one address while subscribed.
ChangeCountNotices::ChangeCountNotices() {
    Notifications::Instance().Subscribe(Notifications::kManageChangeCounts, this, [this] { ++count; });
}

ChangeCountNotices::~ChangeCountNotices() { Notifications::Instance().UnsubscribeWindow(this); }

// The current store is saved in the initializer list, before the body replaces it. Nested
// instances must end in reverse order for the outermost store to come back.
FreshPreferences::FreshPreferences() : fSaved(PreferenceStore::Get()) {
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
}

FreshPreferences::~FreshPreferences() { PreferenceStore::Install(fSaved); }

// ---- the fake view -----------------------------------------------------------------------------

FakeView::FakeView(std::shared_ptr<Model> model, std::string name, std::vector<std::string>* log)
    : fModel(model), fName(std::move(name)), fLog(log), fId(gNextViewId++) {
    // The managers are given a raw `this`, which the destructor takes back. `model` was copied,
    // not moved, into fModel because it is still needed here.
    model->GetViewManager().AddView(this);
    model->GetObserverManager().AddObserver(this);
}

FakeView::~FakeView() {
    // The view doesn't keep the model alive; if the model went first, there is nothing left to
    // unregister from.
    if (const auto model = fModel.lock()) {
        model->GetViewManager().RemoveView(this);
        model->GetObserverManager().RemoveObserver(this);
    }
}

// An entry reads like "v:will a" for a view named v and an object labelled a. Without a log the
// event is dropped.
void FakeView::Log(const std::string& event, const std::shared_ptr<ModelObject>& object) {
    if (fLog) fLog->push_back(fName + ":" + event + (object ? " " + LabelOf(object) : ""));
}

// Records a selected object that can't be reached from the root. Once a fault is noted later
// checks return at once, so the text names the earliest failing step.
void FakeView::CheckTree(const char* where) {
    const auto model = fModel.lock();
    if (!checkTree || !model || !treeFault.empty()) return;
    for (const auto& selected : fSelection)
        if (!InTree(model->GetRoot(), selected.get())) treeFault = std::string(where) + " holds " + LabelOf(selected);
}

void FakeView::ModelObjectWillChange(std::shared_ptr<ModelObject> object) {
    Log("will", object);
    // The action is taken out and the member cleared before the call, so it runs once even if it
    // causes another change notice, and it may set a new action for the next one.
    if (auto action = std::move(duringNextWillChange)) {
        duringNextWillChange = nullptr;
        action();
    }
}

void FakeView::ModelObjectDidChange(std::shared_ptr<ModelObject> object) {
    Log("did", object);
    // An object that left the tree leaves the selection.
    if (!object->GetOwner())
        fSelection.erase(std::remove(fSelection.begin(), fSelection.end(), object), fSelection.end());
}

std::shared_ptr<IModelViewSnapshot> FakeView::TakeSnapshot() {
    Log("snapshot");
    return std::make_shared<SelectionSnapshot>(fSelection);
}

// Only narrows the selection; objects missing from it are added in EndRestore. With a and b
// selected and a snapshot of b and c, b is left here and the end gives b and c. The cast requires
// a snapshot made by TakeSnapshot.
void FakeView::BeginRestore(std::shared_ptr<IModelViewSnapshot> snapshot) {
    Log("begin");
    const auto& keep = static_cast<const SelectionSnapshot&>(*snapshot).selection;
    std::erase_if(fSelection, [&](const auto& o) { return !Holds(keep, o.get()); });
    CheckTree("BeginRestore");
}

void FakeView::EndRestore(std::shared_ptr<IModelViewSnapshot> snapshot) {
    Log("end");
    // Objects that survived BeginRestore are skipped, so none is selected twice.
    for (const auto& object : static_cast<const SelectionSnapshot&>(*snapshot).selection)
        if (!IsSelected(object.get())) fSelection.push_back(object);
    CheckTree("EndRestore");
}

// With no snapshot to compare against, the whole selection is dropped, and the matching end call
// selects nothing again.
void FakeView::BeginRestoreWithoutSnapshot() {
    Log("begin-without");
    fSelection.clear();
}

void FakeView::EndRestoreWithoutSnapshot() { Log("end-without"); }

// Logs the number of tiles, not which ones, as in "v:image-rects 3 a".
void FakeView::ImageRectsChanged(std::shared_ptr<ModelObject> object, const ChangedImageTiles& tiles) {
    Log("image-rects " + std::to_string(tiles.size()), object);
}

void FakeView::ReleaseDrawCache(std::shared_ptr<ModelObject> object) { Log("release", object); }

void FakeView::Select(const std::shared_ptr<ModelObject>& object) {
    if (!IsSelected(object.get())) fSelection.push_back(object);
}

void FakeView::Deselect(const ModelObject* object) {
    std::erase_if(fSelection, [object](const auto& o) { return o.get() == object; });
}

bool FakeView::IsSelected(const ModelObject* object) const { return Holds(fSelection, object); }

// Labels are sorted, so the order of selecting doesn't matter: b then a gives "a b". An empty
// selection gives an empty string.
std::string FakeView::SelectionText() const {
    std::vector<std::string> labels;
    for (const auto& o : fSelection) labels.push_back(LabelOf(o));
    std::sort(labels.begin(), labels.end());
    std::string text;
    for (const auto& l : labels) text += (text.empty() ? "" : " ") + l;
    return text;
}

}  // namespace DocumentTest
