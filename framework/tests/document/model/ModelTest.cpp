// The model, its objects and the factory: creation by type name, ownership moves with what they
// record, and the two snapshots of an object.

#include "../DocumentTestSupport.h"

#include "document/model/ModelSnapshots.h"

#include "BoxRecorder.h"

#include <gtest/gtest.h>

namespace {

using namespace DocumentTest;

// Exercises a model's object tree: making objects by registered type name, moving them between
// owners, and putting one object back from a snapshot. Tests on the fixture build a small tree
// inside Commit or MarkedDuring, then compare the children lists through Describe and the recorded
// changes through a FakeView's log. Tests that look at the lifetime, the initialisation or the
// persist history of a model make one of their own instead of using the fixture's. Because changes
// must happen inside a transaction, a tree is built in a committed action before anything is
// measured on it.
class ModelObjects : public ModelFixture {
protected:
    // The objects whose first change a transaction recorded, in the order they were marked.
    std::vector<std::string> MarkedDuring(const std::function<void()>& action) {
        // Declared before the view that writes into it, so the log outlives the view.
        std::vector<std::string> log;
        FakeView view(model, "v", &log);
        ModelTransaction transaction(model);
        action();
        transaction.Commit();
        std::vector<std::string> marked;
        // A line "v:will a1" yields "a1", the prefix being seven characters long; other lines the
        // view logged are passed over.
        for (const auto& line : log)
            if (line.rfind("v:will ", 0) == 0) marked.push_back(line.substr(7));
        return marked;
    }
};

TEST_F(ModelObjects, TheFactoryNamesWhatItMakesAndNothingElse) {
    // An object constructed directly, not through the factory, still carries the placeholder name.
    EXPECT_EQ(TestObject().TypeName(), "NotInitd");
    const auto made = model->CreateObject(TestObject::kTypeName);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->TypeName(), "TestObject");
    EXPECT_EQ(made->GetModel(), model);
    EXPECT_EQ(made->GetOwner(), nullptr);
    EXPECT_EQ(made->ChildCount(), 0u);
    // An unknown or empty type name yields a null pointer, not an exception, so callers have to
    // test the result.
    EXPECT_EQ(model->CreateObject("NeverRegistered"), nullptr);
    EXPECT_EQ(model->CreateObject(""), nullptr);
    // Creation sequence numbers grow, so the object made later compares greater even though it is
    // a temporary.
    EXPECT_GT(model->CreateObject(TestObject::kTypeName)->CreationSequence(), made->CreationSequence());
}

// Both makers are registered under one name. The first captures `calls` by reference and would
// count its runs; the second captures nothing and sets a label, so the label shows which of them
// ran.
TEST_F(ModelObjects, ALaterRegistrationReplacesTheEarlierOne) {
    int calls = 0;
    ModelObjectFactory::Register("ReplacedType", [&](const std::shared_ptr<Model>& m) {
        ++calls;
        return std::shared_ptr<ModelObject>(ModelObjectFactory::Construct<TestObject>(m, "ReplacedType"));
    });
    ModelObjectFactory::Register("ReplacedType", [](const std::shared_ptr<Model>& m) {
        auto object = ModelObjectFactory::Construct<TestObject>(m, "ReplacedType");
        object->label = "second";
        return std::shared_ptr<ModelObject>(object);
    });
    const auto made = model->CreateObject("ReplacedType");
    // Still zero: the replaced maker is not run in addition to the new one.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(LabelOf(made), "second");
}

// Initialize and CreateObject both need a shared pointer to the model itself. A Model on the stack
// is owned by none, so both throw std::bad_weak_ptr, and the failed Initialize leaves the model
// uninitialised.
TEST(Model, NeedsItsOwnSharedPointer) {
    Model loose;
    EXPECT_THROW(loose.Initialize(), std::bad_weak_ptr);
    EXPECT_FALSE(loose.IsInitialized());
    EXPECT_THROW(loose.CreateObject(TestObject::kTypeName), std::bad_weak_ptr);
}

// Weak pointers watch two objects without owning them: `a` is still in the tree at the end, `b`
// was taken out by a recorded transaction. Once the inner scope drops its pointers both must be
// gone; a cycle of shared pointers between model, tree and history would keep them alive and fail
// the test.
TEST(Model, ReleasingTheLastPointerReleasesTheTreeAndTheHistory) {
    std::weak_ptr<ModelObject> child;
    std::weak_ptr<ModelObject> removed;
    {
        auto model = NewModel();
        auto root = NewObject(model, "root");
        model->SetRoot(root);
        auto a = NewObject(model, "a");
        auto b = NewObject(model, "b");
        {
            ModelTransaction t(model);
            a->SetOwner(root);
            b->SetOwner(root);
            t.Commit();
        }
        {
            // A transaction of its own, so that the removal is a separate undo step from the
            // insertion.
            ModelTransaction t(model);
            b->SetOwner(nullptr);
            t.Commit();
        }
        child = a;
        removed = b;
        EXPECT_FALSE(removed.expired());  // the undo history holds it
    }
    EXPECT_TRUE(child.expired());
    EXPECT_TRUE(removed.expired());
}

// With the flag set, an entry replaces the newest one if their operations are equal: t2 takes the
// place of t1. With it clear, t3 is appended although the operation is the same. The list ends as
// t2 Save, t3 Save, t4 Open, t5 Save.
TEST(Model, PersistHistoryCoalescesOnlyAnEqualNewestOperation) {
    auto model = NewModel();
    model->AddPersistHistoryEntry({"t1", "Save"}, true);
    model->AddPersistHistoryEntry({"t2", "Save"}, true);
    ASSERT_EQ(model->GetPersistHistory().size(), 1u);
    EXPECT_EQ(model->GetPersistHistory().back().first.s, "t2");
    model->AddPersistHistoryEntry({"t3", "Save"}, false);
    model->AddPersistHistoryEntry({"t4", "Open"}, true);
    model->AddPersistHistoryEntry({"t5", "Save"}, true);  // equal to an older entry only
    ASSERT_EQ(model->GetPersistHistory().size(), 4u);
    EXPECT_EQ(model->GetPersistHistory()[1].first.s, "t3");
    EXPECT_EQ(model->GetPersistHistory()[3].second.s, "Save");
}

// Owner A holds a0, a1, a2; owner B holds b0; x belongs to nobody. Each case moves one object
// and states both children lists afterwards, the objects recorded (in the order they were first
// marked) and the OwnerChanged calls of the moved object.
TEST_F(ModelObjects, SetOwnerMovesRecordsAndTellsAsStated) {
    struct Case {
        const char* mover;
        const char* newOwner;  // nullptr: no owner
        // Index in the new owner's list as it stands before the move, with the mover still
        // counted: a0 sent to 2 goes before a2 and ends between a1 and a2. An index past the end,
        // such as 7 in B, appends.
        std::uint32_t position;
        const char* expected;  // Describe of the root
        // For a change of owner the order is old owner, new owner, moved object; a move within one
        // owner marks that owner alone.
        std::vector<std::string> marked;
        int ownerChangedCalls;
    };
    const std::uint32_t kEnd = ModelObject::kAppend;
    const Case cases[] = {
        {"a1", "A", 1, "root=0(A=0(a0=0 a1=0 a2=0) B=0(b0=0))", {}, 0},
        {"a0", "A", kEnd, "root=0(A=0(a1=0 a2=0 a0=0) B=0(b0=0))", {"A"}, 0},
        {"a2", "A", 0, "root=0(A=0(a2=0 a0=0 a1=0) B=0(b0=0))", {"A"}, 0},
        {"a0", "A", 2, "root=0(A=0(a1=0 a0=0 a2=0) B=0(b0=0))", {"A"}, 0},
        // One step back is its own place again: the owner is marked, the order stays.
        {"a0", "A", 1, "root=0(A=0(a0=0 a1=0 a2=0) B=0(b0=0))", {"A"}, 0},
        {"a1", "B", 0, "root=0(A=0(a0=0 a2=0) B=0(a1=0 b0=0))", {"A", "B", "a1"}, 1},
        {"a1", "B", 7, "root=0(A=0(a0=0 a2=0) B=0(b0=0 a1=0))", {"A", "B", "a1"}, 1},
        {"a1", nullptr, 0, "root=0(A=0(a0=0 a2=0) B=0(b0=0))", {"A", "a1"}, 1},
        {"x", "A", 1, "root=0(A=0(a0=0 x=0 a1=0 a2=0) B=0(b0=0))", {"A", "x"}, 1},
        {"x", nullptr, 3, "root=0(A=0(a0=0 a1=0 a2=0) B=0(b0=0))", {}, 0},
        {"A", "B", kEnd, "root=0(B=0(b0=0 A=0(a0=0 a1=0 a2=0)))", {"root", "B", "A"}, 1},
    };
    for (const Case& c : cases) {
        // Starts the case with a new model and root, so that no move of an earlier case shows in
        // the expected tree.
        SetUp();
        std::shared_ptr<TestObject> objects[] = {NewObject(model, "A"), NewObject(model, "B"), NewObject(model, "a0"),
                                                 NewObject(model, "a1"), NewObject(model, "a2"), NewObject(model, "b0")};
        const auto x = NewObject(model, "x");
        // The tree is built in one transaction and its marks are thrown away; only the later
        // call's result is compared.
        MarkedDuring([&] {
            objects[0]->SetOwner(root);
            objects[1]->SetOwner(root);
            for (int i = 2; i < 5; ++i) objects[i]->SetOwner(objects[0]);
            objects[5]->SetOwner(objects[1]);
        });
        // x has no owner, so a search from the root does not find it and the local pointer is
        // used. The raw pointer stays valid when the object leaves the tree, since `objects` and
        // `x` still own it.
        auto* mover = static_cast<TestObject*>(Find(root, c.mover) ? Find(root, c.mover).get() : x.get());
        // Building the tree has already called OwnerChanged on the owned objects, so the case
        // compares the difference.
        const int callsBefore = mover->ownerChangedCalls;
        const auto newOwner = c.newOwner ? Find(root, c.newOwner) : nullptr;
        const auto marked = MarkedDuring([&] { mover->SetOwner(newOwner, c.position); });
        SCOPED_TRACE(std::string(c.mover) + " to " + (c.newOwner ? c.newOwner : "none") + " at " + std::to_string(c.position));
        EXPECT_EQ(Describe(root), c.expected);
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(mover->ownerChangedCalls - callsBefore, c.ownerChangedCalls);
        EXPECT_EQ(mover->GetOwner(), newOwner);
        // Without a call in this move, lastNewOwner would only show what building the tree left
        // there.
        if (c.ownerChangedCalls) {
            EXPECT_EQ(mover->lastNewOwner.lock(), newOwner);
        }
    }
}

// Putting `a` under its child b, or under itself, would make a cycle of owners. Both moves are
// refused with a failed check, one box for each, and the tree stays as it was.
TEST_F(ModelObjects, AnObjectCannotMoveIntoItsOwnSubtree) {
    const auto a = NewObject(model, "a");
    const auto b = NewObject(model, "b");
    Commit([&] {
        a->SetOwner(root);
        b->SetOwner(a);
    });
    // Records the box of a failed check and answers it, so the test runs on and can count them.
    BoxRecorder boxes(platform::kAnswerRetry);
    Commit([&] {
        a->SetOwner(b);
        a->SetOwner(a);
    });
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(Describe(root), "root=0(a=0(b=0))");
}

// The change is made without Commit on purpose. The box must name the condition that failed, and
// no undo step may come of it.
TEST_F(ModelObjects, ChangingOutsideATransactionFailsACheckAndRecordsNothing) {
    const auto a = NewObject(model, "a");
    BoxRecorder boxes(platform::kAnswerRetry);
    a->SetValue(5);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("inTransaction"), std::string::npos);
    EXPECT_FALSE(model->GetTransactionManager().CanUndo());
}

// The twin has the same label as b but is another object, so it is not found. A failed search
// leaves the output position alone, which the 99 shows, and the position pointer may be left out.
TEST_F(ModelObjects, IndexOfChildFindsByIdentityOnly) {
    const auto a = NewObject(model, "a");
    const auto b = NewObject(model, "b");
    Commit([&] {
        a->SetOwner(root);
        b->SetOwner(root);
    });
    std::uint32_t position = 99;
    EXPECT_TRUE(root->IndexOfChild(b.get(), &position));
    EXPECT_EQ(position, 1u);
    const auto twin = NewObject(model, "b");
    position = 99;
    EXPECT_FALSE(root->IndexOfChild(twin.get(), &position));
    EXPECT_EQ(position, 99u);
    EXPECT_TRUE(root->IndexOfChild(a.get()));
}

// Two snapshots taken separately are equal when the content is, so equality does not depend on
// being the same snapshot object.
TEST_F(ModelObjects, ContentSnapshotsCompareTheStoredBytes) {
    const auto a = NewObject(model, "a", 7);
    const auto first = a->TakeContentSnapshot();
    EXPECT_TRUE(first->Equals(a->TakeContentSnapshot()));
    Commit([&] {
        a->SetValue(8);
    });
    const auto second = a->TakeContentSnapshot();
    EXPECT_FALSE(first->Equals(second));
    a->RestoreContentSnapshot(first);
    EXPECT_EQ(a->Value(), 7);
    // A value read over a changed one: Read replaces, it does not merge.
    a->RestoreContentSnapshot(second);
    EXPECT_EQ(a->Value(), 8);
}

// A hierarchy snapshot covers one object's own owner and children list. Restoring it changes
// nothing in the objects at the other end of those links, so putting a moved object back takes the
// snapshots of both the object and its owner.
TEST_F(ModelObjects, HierarchySnapshotsRestoreOneObjectAndTellOnlyAnOwnerChange) {
    const auto group = NewObject(model, "g");
    const auto a = NewObject(model, "a");
    const auto b = NewObject(model, "b");
    Commit([&] {
        group->SetOwner(root);
        a->SetOwner(group);
        b->SetOwner(group);
    });
    const auto rootBefore = root->TakeHierarchySnapshot();
    EXPECT_EQ(static_cast<const ModelObjectHierarchySnapshot&>(*rootBefore).Owner(), nullptr);
    // The root had no owner before and has none after, so restoring must not count as an owner
    // change.
    const int rootCalls = root->ownerChangedCalls;
    root->RestoreHierarchySnapshot(rootBefore);
    EXPECT_EQ(root->ownerChangedCalls, rootCalls);

    // Both snapshots are taken while a is still in the group, before the removal they are to
    // reverse.
    const auto aBefore = a->TakeHierarchySnapshot();
    const auto groupBefore = group->TakeHierarchySnapshot();
    Commit([&] {
        a->SetOwner(nullptr);
    });
    const int calls = a->ownerChangedCalls;
    a->RestoreHierarchySnapshot(aBefore);
    EXPECT_EQ(a->ownerChangedCalls, calls + 1);
    EXPECT_EQ(a->lastNewOwner.lock(), group);
    // Only the object itself: the group's list is restored from its own snapshot.
    EXPECT_EQ(Describe(root), "root=0(g=0(b=0))");
    // The group's own list brings a back, in its old place ahead of b.
    group->RestoreHierarchySnapshot(groupBefore);
    EXPECT_EQ(Describe(root), "root=0(g=0(a=0 b=0))");

    Commit([&] {
        b->SetOwner(group, 0);
    });
    EXPECT_FALSE(groupBefore->Equals(group->TakeHierarchySnapshot()));  // same children, other order
    // Reordering the group changes neither a's owner nor a's children, so its snapshot still
    // matches.
    EXPECT_TRUE(aBefore->Equals(a->TakeHierarchySnapshot()));
}

}  // namespace
