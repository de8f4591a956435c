// Releasing a closing document's thread-rendered objects: each found object leaves the tree with
// everything below it, in one undo step; nothing happens when the views know none; objects that
// are not model objects are passed over; errors reach the caller with the transaction closed.

#include "../DocumentTestSupport.h"

#include "document/file/LumDocumentUtils.h"
#include "document/threadrendered/ThreadRenderedObject.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

using DocumentTest::TestObject;
namespace Utils = LumDocumentUtils;

// A page item as the views render it: a model object and a thread-rendered object at once.
class RenderedObject : public TestObject, public IThreadRenderedObject {
public:
    static constexpr const char* kTypeName = "TestRendered";

    void OwnerChanged(const std::shared_ptr<ModelObject>& newOwner) override {
        TestObject::OwnerChanged(newOwner);
        if (!newOwner && failWhenReleased) throw std::runtime_error("drawing would not stop");
    }

    bool failWhenReleased = false;
};

const ModelObjectRegistration<RenderedObject> kRegistration(RenderedObject::kTypeName);

// Drawn on threads but no part of any document.
class LooseRendered : public IThreadRenderedObject {};

// Stands in for the views' list of thread-rendered objects: answers, per model, the objects
// listed for it.
class FakeCollector {
public:
    FakeCollector() { Install(); }
    ~FakeCollector() { ThreadRenderedObjectManager::InstallCollector(nullptr); }

    void Install() {
        ThreadRenderedObjectManager::InstallCollector([this](const std::shared_ptr<Model>& model, auto& drawing) {
            ++calls;
            if (fail) throw std::runtime_error("views busy");
            const auto found = listed.find(model.get());
            if (found != listed.end()) drawing.insert(drawing.end(), found->second.begin(), found->second.end());
        });
    }

    std::map<const Model*, ThreadRenderedObjectManager::Drawing> listed;
    int calls = 0;
    bool fail = false;
};

std::shared_ptr<RenderedObject> NewRendered(const std::shared_ptr<Model>& model, const std::string& label) {
    auto object = std::dynamic_pointer_cast<RenderedObject>(model->CreateObject(RenderedObject::kTypeName));
    object->label = label;
    return object;
}

std::shared_ptr<TestObject> AsTest(const std::shared_ptr<ModelObject>& object) {
    return std::dynamic_pointer_cast<TestObject>(object);
}

// A new document whose top group holds:
//   map (rendered) with children legend (holding key) and inset (rendered, holding frame),
//   text (plain), and a group holding photo (rendered).
class Released : public testing::Test {
protected:
    void SetUp() override {
        model = Utils::NewDocument({});
        top = Utils::GetTopGroup(model);
        map = NewRendered(model, "map");
        inset = NewRendered(model, "inset");
        photo = NewRendered(model, "photo");
        DocumentTest::Commit(model, [&] {
            map->SetOwner(top);
            DocumentTest::NewObject(model, "legend")->SetOwner(map);
            DocumentTest::NewObject(model, "key")->SetOwner(map->GetChild(0));
            inset->SetOwner(map);
            DocumentTest::NewObject(model, "frame")->SetOwner(inset);
            DocumentTest::NewObject(model, "text")->SetOwner(top);
            group = model->CreateObject("Group");
            group->SetOwner(top);
            photo->SetOwner(group);
        });
        model->GetTransactionManager().ClearUndoRedoHistory();
    }

    std::shared_ptr<Model> model;
    std::shared_ptr<ModelObject> top, group;
    std::shared_ptr<RenderedObject> map, inset, photo;
    FakeCollector collector;
};

TEST_F(Released, EveryObjectAndItsSubtreeLeaveTheTreeInOneUndoStep) {
    // The views may list an object below another one, and things that are no model object.
    collector.listed[model.get()] = {std::make_shared<LooseRendered>(), map, photo, inset};
    const std::vector<std::shared_ptr<ModelObject>> subtree = {map, map->GetChild(0), map->GetChild(0)->GetChild(0), inset,
                                                               inset->GetChild(0), photo};
    std::map<const ModelObject*, int> callsBefore;
    for (const auto& object : subtree) callsBefore[object.get()] = AsTest(object)->ownerChangedCalls;
    const std::string before = DocumentTest::Describe(top);
    ASSERT_EQ(before, "Group(map=0(legend=0(key=0) inset=0(frame=0)) text=0 Group(photo=0))");

    Utils::ReleaseThreadRenderedObjects(model);

    EXPECT_EQ(collector.calls, 1);
    for (const auto& object : subtree) {
        SCOPED_TRACE(DocumentTest::LabelOf(object));
        const auto test = AsTest(object);
        EXPECT_EQ(object->GetOwner(), nullptr);
        EXPECT_EQ(object->ChildCount(), 0u);
        // Told once that its owner is none, even when it was listed after an object above it.
        EXPECT_EQ(test->ownerChangedCalls, callsBefore[object.get()] + 1);
        EXPECT_TRUE(test->lastNewOwner.expired());
    }
    // What is not drawn on threads stays, the group that held the photo too.
    EXPECT_EQ(DocumentTest::Describe(top), "Group(text=0 Group)");
    EXPECT_EQ(group->GetOwner(), top);

    auto& transactions = model->GetTransactionManager();
    EXPECT_EQ(transactions.NestingDepth(), 0);
    ASSERT_EQ(transactions.UndoCount(), 1u);
    transactions.Undo();
    EXPECT_EQ(DocumentTest::Describe(top), before);
    EXPECT_EQ(photo->GetOwner(), group);
}

TEST_F(Released, NothingHappensWithoutModelObjectsToRelease) {
    const auto otherDocument = Utils::NewDocument({});
    const auto stranger = NewRendered(otherDocument, "stranger");
    struct Case {
        const char* what;
        bool installed;
        ThreadRenderedObjectManager::Drawing listedHere;
    };
    const Case cases[] = {
        {"no collector installed", false, {}},
        {"none drawn for this document", true, {}},
        {"only objects of no document", true, {std::make_shared<LooseRendered>(), std::make_shared<LooseRendered>()}},
    };
    const std::string before = DocumentTest::Describe(top);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        collector.listed.clear();
        collector.listed[otherDocument.get()] = {stranger, map};
        collector.listed[model.get()] = c.listedHere;
        if (c.installed)
            collector.Install();
        else
            ThreadRenderedObjectManager::InstallCollector(nullptr);
        const int calls = collector.calls;
        const auto changeCount = model->GetTransactionManager().GetChangeCount();

        Utils::ReleaseThreadRenderedObjects(model);

        EXPECT_EQ(collector.calls, calls + (c.installed ? 1 : 0));
        EXPECT_EQ(DocumentTest::Describe(top), before);
        EXPECT_EQ(model->GetTransactionManager().UndoCount(), 0u);
        EXPECT_EQ(model->GetTransactionManager().GetChangeCount(), changeCount);
        EXPECT_EQ(stranger->GetOwner(), nullptr);
    }
}

TEST_F(Released, ErrorsReachTheCallerWithTheTransactionClosed) {
    auto& transactions = model->GetTransactionManager();
    const std::string before = DocumentTest::Describe(top);

    // The views cannot say what they draw: nothing is touched.
    collector.listed[model.get()] = {map, photo};
    collector.fail = true;
    EXPECT_THROW(Utils::ReleaseThreadRenderedObjects(model), std::runtime_error);
    EXPECT_EQ(transactions.NestingDepth(), 0);
    EXPECT_EQ(transactions.UndoCount(), 0u);
    EXPECT_EQ(DocumentTest::Describe(top), before);

    // An object fails as it is let go: what went before it stays released, as one undo step.
    collector.fail = false;
    photo->failWhenReleased = true;
    EXPECT_THROW(Utils::ReleaseThreadRenderedObjects(model), std::runtime_error);
    EXPECT_EQ(transactions.NestingDepth(), 0);
    EXPECT_EQ(map->GetOwner(), nullptr);
    EXPECT_EQ(photo->GetOwner(), nullptr);
    ASSERT_EQ(transactions.UndoCount(), 1u);
    photo->failWhenReleased = false;
    transactions.Undo();
    EXPECT_EQ(DocumentTest::Describe(top), before);
}

TEST(ThreadRenderedObjects, ToModelObjectSharesOwnershipOrAnswersEmpty) {
    const auto model = DocumentTest::NewModel();
    const std::shared_ptr<IThreadRenderedObject> rendered = NewRendered(model, "map");
    const long owners = rendered.use_count();
    {
        const auto object = ThreadRenderedObject::ToModelObject(rendered);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object.get(), static_cast<ModelObject*>(std::dynamic_pointer_cast<RenderedObject>(rendered).get()));
        EXPECT_EQ(rendered.use_count(), owners + 1);
    }
    EXPECT_EQ(ThreadRenderedObject::ToModelObject(std::make_shared<LooseRendered>()), nullptr);
    EXPECT_EQ(ThreadRenderedObject::ToModelObject(nullptr), nullptr);
}

}  // namespace
