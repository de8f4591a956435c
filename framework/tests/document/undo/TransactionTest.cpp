// What the scenarios do not show: an object taken out and put back by undo is the same object,
// the record keeps only what changed, and a failure while a record is replayed ends the program.

#include "../DocumentTestSupport.h"

#include "runtime/errors/ErrorMessages.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace DocumentTest;

// Its stored form fails on demand, as a broken object's would.
class FragileObject : public TestObject {
public:
    // Shared by all objects of the class and by all tests in the process, so a test that sets a
    // flag has to clear it again before it ends.
    static inline bool failWrite = false;
    static inline bool failRead = false;
    // Snapshots go through here, both at an object's first change in a transaction and when the
    // transaction ends, so the moment the flag is set decides which of the two fails.
    void Write(PersistOStream& stream) override {
        if (failWrite) throw std::runtime_error("cannot write");
        TestObject::Write(stream);
    }
    void Read(PersistIStream& stream) override {
        if (failRead) throw std::runtime_error("cannot read");
        TestObject::Read(stream);
    }
};

class Transactions : public ModelFixture {
protected:
    // The base fixture comes first because it supplies the model and root used here. The commit
    // leaves one record in the history, which the undo counts below include.
    void SetUp() override {
        ModelFixture::SetUp();
        group = NewObject(model, "g");
        Commit([&] {
            group->SetOwner(root);
            for (const char* label : {"a", "b", "c"}) NewObject(model, label)->SetOwner(group);
        });
    }

    std::shared_ptr<TestObject> group;
};

TEST_F(Transactions, AnObjectRemovedAndRestoredKeepsItsIdentity) {
    const std::shared_ptr<ModelObject> b = group->GetChild(1);
    const ModelObject* address = b.get();
    const std::weak_ptr<ModelObject> watcher = b;
    Commit([&] { b->SetOwner(nullptr); });
    auto& manager = model->GetTransactionManager();
    // Each round starts and ends with b taken out, so repeated replays of the same record are
    // covered, not just the first.
    for (int round = 0; round < 3; ++round) {
        manager.Undo();
        ASSERT_EQ(group->ChildCount(), 3u);
        EXPECT_EQ(group->GetChild(1).get(), address);
        // The same shared ownership: a weak pointer taken before the removal reaches it.
        EXPECT_EQ(watcher.lock(), group->GetChild(1));
        EXPECT_EQ(b->GetOwner(), group);
        manager.Redo();
        EXPECT_EQ(group->ChildCount(), 2u);
        EXPECT_EQ(b->GetOwner(), nullptr);
    }
}

TEST_F(Transactions, ARemovedObjectLivesAsLongAsTheHistoryNamesIt) {
    std::weak_ptr<ModelObject> watcher;
    Commit([&] {
        // Kept as a weak pointer alone, so that after the commit nothing in the test owns the
        // object and the history is what keeps it alive.
        watcher = group->GetChild(0);
        group->GetChild(0)->SetOwner(nullptr);
    });
    EXPECT_FALSE(watcher.expired());
    model->GetTransactionManager().ClearUndoRedoHistory();
    EXPECT_TRUE(watcher.expired());
}

TEST_F(Transactions, AnObjectChangedAndChangedBackLeavesNoSnapshots) {
    auto& a = static_cast<TestObject&>(*group->GetChild(0));
    auto& manager = model->GetTransactionManager();
    manager.BeginTransaction();
    // The value goes 0, 9, 0. The two moves below cancel out as well: c goes to the front (c a b),
    // then the new first child, c again, goes back to the end (a b c).
    a.SetValue(9);
    a.SetValue(0);
    group->GetChild(2)->SetOwner(group, 0);
    group->GetChild(0)->SetOwner(group, ModelObject::kAppend);
    // Fetched while the transaction is open, since the manager has no current record once it has
    // ended.
    const auto record = manager.CurrentRecord();
    manager.EndTransaction();
    // Entries stay even when nothing differs in the end; it is their before and after snapshots
    // that are dropped. A reorder touches the owner's child list, so c has no entry.
    ASSERT_EQ(record->GetEntries().size(), 2u);  // the group and a
    for (const auto& [sequence, entry] : record->GetEntries()) {
        EXPECT_EQ(entry.contentBefore, nullptr);
        EXPECT_EQ(entry.contentAfter, nullptr);
        EXPECT_EQ(entry.hierarchyBefore, nullptr);
        EXPECT_EQ(entry.hierarchyAfter, nullptr);
    }
    // The record made in SetUp and this one, which is kept although it changes nothing.
    EXPECT_EQ(manager.UndoCount(), 2u);
}

TEST_F(Transactions, RecordsVisitTheirObjectsInCreationOrder) {
    auto& manager = model->GetTransactionManager();
    manager.BeginTransaction();
    // Changes c, b, a and then root, the reverse of their creation. Setting a to 0, the value it
    // already has, still gives it an entry.
    for (int i = 2; i >= 0; --i) static_cast<TestObject&>(*group->GetChild(static_cast<std::uint32_t>(i))).SetValue(i);
    root->SetValue(5);
    const auto record = manager.CurrentRecord();
    manager.EndTransaction();
    std::vector<std::string> order;
    for (const auto& [sequence, entry] : record->GetEntries()) order.push_back(LabelOf(entry.object));
    EXPECT_EQ(order, (std::vector<std::string>{"root", "a", "b", "c"}));
}

TEST_F(Transactions, AnObjectThatCannotBeSnapshottedIsNotRecordedAndItsCommandRollsBack) {
    auto fragile = ModelObjectFactory::Construct<FragileObject>(model, "Fragile");
    fragile->label = "f";
    Commit([&] { fragile->SetOwner(root); });
    // Set after fragile is in the tree, so its snapshot fails at the first change below. That
    // SetValue throws before the value is altered, and unwinding the scope takes a back from 4 to
    // 0.
    FragileObject::failWrite = true;
    EXPECT_THROW(Commit([&] {
                     static_cast<TestObject&>(*group->GetChild(0)).SetValue(4);
                     fragile->SetValue(3);
                 }),
                 std::runtime_error);
    FragileObject::failWrite = false;
    EXPECT_EQ(Describe(root), "root=0(g=0(a=0 b=0 c=0) f=0)");
}

TEST_F(Transactions, ADamagedLimitInThePreferencesIsTheDefault) {
    FreshPreferences preferences;
    EXPECT_EQ(ModelTransactionManager::GetUndoHistorySteps(), 20u);
    PreferenceStore::SetInt32(UTF8String("undoHistorySteps"), 3);
    EXPECT_EQ(ModelTransactionManager::GetUndoHistorySteps(), 3u);
    PreferenceStore::SetBool(UTF8String("undoHistorySteps"), true);  // not an integer
    EXPECT_EQ(ModelTransactionManager::GetUndoHistorySteps(), 20u);
    // A record with another version word, as a damaged file would hold it.
    PersistMemIOBuffer damaged;
    {
        // The inner block ends the stream's life before the buffer is handed over. The value 2
        // differs from the default, so accepting the record would show in the check below.
        PersistMemOStream stream(damaged);
        stream.WriteVersion(0x3000005);
        stream.WriteTypeID(PersistTag::kUInt32);
        stream.WriteUInt32(2);
    }
    PreferenceStore::Get()->SetValue(UTF8String("undoHistorySteps"), damaged);
    EXPECT_EQ(ModelTransactionManager::GetUndoHistorySteps(), 20u);
    // SetUp's record and these 25 make 26; the default limit leaves 20.
    for (int i = 0; i < 25; ++i) Commit([&] { root->SetValue(i); });
    EXPECT_EQ(model->GetTransactionManager().UndoCount(), 20u);
}

using TransactionsDeathTest = Transactions;

TEST_F(TransactionsDeathTest, AFailureWhileUndoingEndsTheProgram) {
    // In this style the child process runs the test again from its start up to the death
    // statement, so the setup and flags set before it hold there too.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    auto fragile = ModelObjectFactory::Construct<FragileObject>(model, "Fragile");
    Commit([&] { fragile->SetOwner(root); });
    Commit([&] { fragile->SetValue(1); });
    FragileObject::failRead = true;
    // Undo runs in the child alone. The parent's history is untouched, which is why the same
    // record can be undone for real below once the flag is cleared.
    EXPECT_EXIT(model->GetTransactionManager().Undo(), testing::ExitedWithCode(ErrorMessages::kFatalExitCode),
                "Exception during Undo not supported: cannot read");
    FragileObject::failRead = false;
    model->GetTransactionManager().Undo();
    EXPECT_EQ(fragile->Value(), 0);
    FragileObject::failRead = true;
    // Redo reports its failure with the same text as Undo.
    EXPECT_EXIT(model->GetTransactionManager().Redo(), testing::ExitedWithCode(ErrorMessages::kFatalExitCode),
                "Exception during Undo not supported: cannot read");
    FragileObject::failRead = false;
}

TEST_F(TransactionsDeathTest, AFailureWhileFinishingATransactionEndsTheProgram) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    auto fragile = ModelObjectFactory::Construct<FragileObject>(model, "Fragile");
    Commit([&] { fragile->SetOwner(root); });
    // The first snapshot, taken by SetValue, still succeeds; the flag then makes the one at the
    // commit fail. At that point the program ends instead of rolling back. The flag is set in the
    // child only, so the parent has nothing to reset.
    EXPECT_EXIT(Commit([&] {
                    fragile->SetValue(1);
                    FragileObject::failWrite = true;
                }),
                testing::ExitedWithCode(ErrorMessages::kFatalExitCode),
                "Exception during EndTransaction not supported: cannot write");
}

}  // namespace
