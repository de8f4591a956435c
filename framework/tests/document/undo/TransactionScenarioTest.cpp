// Transactions and the undo history, scenario by scenario over one small document: the root with
// x, y and z (values 1, 2, 3), built in a first transaction whose record is then cleared, as a
// new document's is. Each scenario states the tree afterwards, the change count, the lengths of
// both stacks and how many "manageChangeCounts" notices the steps sent.

#include "../DocumentTestSupport.h"

#include "BoxRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace DocumentTest;

// Holds one model with its root and gives the scenarios short steps on them: Commit, Abandon and
// Fail wrap edits in a transaction scope that ends in three different ways, while Undo and Redo go
// straight to the model's transaction manager. The table below pairs such steps with the state
// they must end in, and the parameterised test builds a new Document for each row, runs the steps
// and compares. The rows rely on the starting point made here: change count 1 and both stacks
// empty.
class Document {
public:
    Document() : model(NewModel()), root(NewObject(model, "root")) {
        model->SetRoot(root);
        Commit([&] {
            for (auto [label, value] : {std::pair{"x", 1}, {"y", 2}, {"z", 3}}) NewObject(model, label, value)->SetOwner(root);
        });
        // Clearing drops the record but not its number: the count stays at 1, so a scenario's
        // first commit makes it 2.
        manager().ClearUndoRedoHistory();
    }

    ModelTransactionManager& manager() { return model->GetTransactionManager(); }
    // Searches from the root on every call and dereferences the result unchecked, so the label has
    // to be in the tree at that moment.
    TestObject& operator[](const std::string& label) { return static_cast<TestObject&>(*Find(root, label)); }

    // The namespace has to be spelled out: inside the class the plain name finds this member,
    // which hides the free function.
    void Commit(const std::function<void()>& changes) { DocumentTest::Commit(model, changes); }
    // A command that ends without committing.
    void Abandon(const std::function<void()>& changes) {
        // With no Commit call, the destructor rolls the changes back at the closing brace.
        ModelTransaction transaction(model);
        changes();
    }
    // A command that throws before its commit.
    void Fail(const std::function<void()>& changes) {
        // The throw unwinds the transaction's scope first, so the rollback is over before the
        // handler is entered. An exception not derived from std::runtime_error would pass through
        // to the test.
        try {
            ModelTransaction transaction(model);
            changes();
            throw std::runtime_error("the command failed");
        } catch (const std::runtime_error&) {
        }
    }
    // One call is one whole transaction: one change number, one notice and, unless the limit is 0,
    // one record. The figures in the table count on this.
    void Set(const std::string& label, std::int32_t value) {
        Commit([&] { (*this)[label].SetValue(value); });
    }
    void Undo() { manager().Undo(); }
    void Redo() { manager().Redo(); }

    // Declared before root because members are initialised in this order and root is created in
    // the model.
    std::shared_ptr<Model> model;
    std::shared_ptr<TestObject> root;
};

struct Scenario {
    const char* name;
    std::function<void(Document&)> steps;
    const char* tree;
    // Absolute, starting from 1. A commit takes the next unused number, undo goes back to the
    // earlier count, and numbers are not handed out again: two commits (2 and 3), two undos (back
    // to 1) and another commit end at 4.
    std::uint64_t changeCount;
    std::size_t undo, redo;
    // A commit, a rollback, an undo and a redo send one each. A nested scope sends its own, so an
    // outer commit around an inner one gives 2.
    int notices;
};

// Stores the preference and no more; records already held stay until later transactions push them
// out.
void SetSteps(std::int32_t steps) { PreferenceStore::SetInt32(UTF8String("undoHistorySteps"), steps); }

const Scenario kScenarios[] = {
    {"one committed transaction", [](Document& d) { d.Set("x", 10); }, "root=0(x=10 y=2 z=3)", 2, 1, 0, 1},
    {"undo", [](Document& d) { d.Set("x", 10); d.Undo(); }, "root=0(x=1 y=2 z=3)", 1, 0, 1, 2},
    {"undo then redo", [](Document& d) { d.Set("x", 10); d.Undo(); d.Redo(); }, "root=0(x=10 y=2 z=3)", 2, 1, 0, 3},
    {"two undone, one redone",
     [](Document& d) { d.Set("x", 10); d.Set("y", 20); d.Undo(); d.Undo(); d.Redo(); },
     "root=0(x=10 y=2 z=3)", 2, 1, 1, 5},
    {"nested transactions make one record",
     [](Document& d) {
         d.Commit([&] {
             // Set before and after the inner scope: the single record takes x from 1 to 11, and
             // the inner commit adds a notice but no record of its own.
             d["x"].SetValue(10);
             d.Commit([&] { d["y"].SetValue(20); });
             d["x"].SetValue(11);
         });
     },
     "root=0(x=11 y=20 z=3)", 2, 1, 0, 2},
    {"the undo of a nested transaction restores all of it",
     [](Document& d) {
         d.Commit([&] {
             d["x"].SetValue(10);
             d.Commit([&] { d["y"].SetValue(20); });
         });
         d.Undo();
     },
     "root=0(x=1 y=2 z=3)", 1, 0, 1, 3},
    {"an uncommitted scope rolls back", [](Document& d) { d.Abandon([&] { d["x"].SetValue(10); }); },
     "root=0(x=1 y=2 z=3)", 1, 0, 0, 1},
    {"an uncommitted inner scope rolls back the committed outer one",
     [](Document& d) {
         d.Commit([&] {
             d["x"].SetValue(10);
             // The inner rollback decides for the whole transaction: the later edit of z is lost
             // too, and the outer Commit leaves no record and the count at 1.
             d.Abandon([&] { d["y"].SetValue(20); });
             d["z"].SetValue(30);
         });
     },
     "root=0(x=1 y=2 z=3)", 1, 0, 0, 2},
    {"a rolled-back transaction uses up a change number",
     [](Document& d) { d.Abandon([&] { d["x"].SetValue(10); }); d.Set("y", 20); },
     "root=0(x=1 y=20 z=3)", 3, 1, 0, 2},
    {"a failed command restores its objects and empties the redo stack",
     [](Document& d) {
         d.Set("x", 10);
         d.Set("y", 20);
         // Leaves x=10 at count 2 with one record on each stack, so the failing command has a redo
         // record to empty.
         d.Undo();
         d.Fail([&] {
             d["z"].SetValue(30);
             d["x"].SetValue(11);
             d["z"].SetOwner(nullptr);
         });
     },
     "root=0(x=10 y=2 z=3)", 2, 1, 0, 4},
    {"an unchanged mark still makes a record that undo counts back",
     [](Document& d) { d.Commit([&] { d["x"].MarkChanged(); }); }, "root=0(x=1 y=2 z=3)", 2, 1, 0, 1},
    {"... and undoing it returns the count",
     [](Document& d) { d.Commit([&] { d["x"].MarkChanged(); }); d.Undo(); }, "root=0(x=1 y=2 z=3)", 1, 0, 1, 2},
    {"an empty transaction counts too", [](Document& d) { d.Commit([] {}); }, "root=0(x=1 y=2 z=3)", 2, 1, 0, 1},
    {"a new transaction after undo empties the redo stack",
     [](Document& d) { d.Set("x", 10); d.Set("y", 20); d.Undo(); d.Undo(); d.Set("z", 30); },
     "root=0(x=1 y=2 z=30)", 4, 1, 0, 5},
    {"history steps 0 keep nothing",
     [](Document& d) { SetSteps(0); d.Set("x", 10); d.Set("y", 20); d.Set("z", 30); }, "root=0(x=10 y=20 z=30)", 4, 0,
     0, 3},
    {"history steps 20 after 20 transactions keep all",
     [](Document& d) {
         SetSteps(20);
         // Twenty records exactly fill the limit, so undoing them all reaches the starting values.
         // The 40 notices are 20 commits and 20 undos.
         for (int i = 1; i <= 20; ++i) d.Set("x", 100 + i);
         while (d.manager().CanUndo()) d.Undo();
     },
     "root=0(x=1 y=2 z=3)", 1, 0, 20, 40},
    {"history steps 20 after 21 transactions lose the first",
     [](Document& d) {
         SetSteps(20);
         // The 21st record pushes out the oldest, the change from 1 to 101. Undoing the other 20
         // therefore stops at x=101 and count 2.
         for (int i = 1; i <= 21; ++i) d.Set("x", 100 + i);
         while (d.manager().CanUndo()) d.Undo();
     },
     "root=0(x=101 y=2 z=3)", 2, 0, 20, 41},
    {"the default limit is 20",
     [](Document& d) {
         for (int i = 1; i <= 25; ++i) d.Set("x", 100 + i);
     },
     "root=0(x=125 y=2 z=3)", 26, 20, 0, 25},
    {"a lowered limit drops one record per transaction",
     [](Document& d) {
         SetSteps(20);
         for (int i = 1; i <= 5; ++i) d.Set("x", 100 + i);
         SetSteps(2);
         // Five records are held when the limit becomes 2. This sixth one drops a single old
         // record, not four, so 5 remain.
         d.Set("y", 20);
     },
     "root=0(x=105 y=20 z=3)", 7, 5, 0, 6},
    {"a negative limit is a huge unsigned one",
     [](Document& d) {
         SetSteps(-1);
         for (int i = 1; i <= 30; ++i) d.Set("x", 100 + i);
     },
     "root=0(x=130 y=2 z=3)", 31, 30, 0, 30},
    {"redo is not limited",
     [](Document& d) {
         SetSteps(3);
         for (int i = 1; i <= 3; ++i) d.Set("x", 100 + i);
         d.Undo();
         SetSteps(1);
         // Two records are on the undo stack and the limit is 1, yet the redone one joins them and
         // nothing is dropped: 3 remain.
         d.Redo();
     },
     "root=0(x=103 y=2 z=3)", 4, 3, 0, 5},
    {"a removal undone puts the object back in its place",
     [](Document& d) { d.Commit([&] { d["y"].SetOwner(nullptr); }); d.Undo(); }, "root=0(x=1 y=2 z=3)", 1, 0, 1, 2},
    {"a removal redone takes it out again",
     [](Document& d) { d.Commit([&] { d["y"].SetOwner(nullptr); }); d.Undo(); d.Redo(); }, "root=0(x=1 z=3)", 2, 1,
     0, 3},
    {"a move between owners undone restores both sides",
     [](Document& d) {
         d.Commit([&] { d["y"].SetOwner(Find(d.root, "x"), 0); d["x"].SetValue(10); });
         d.Undo();
     },
     "root=0(x=1 y=2 z=3)", 1, 0, 1, 2},
    {"a move between owners redone",
     [](Document& d) {
         d.Commit([&] { d["y"].SetOwner(Find(d.root, "x"), 0); d["x"].SetValue(10); });
         d.Undo();
         d.Redo();
     },
     "root=0(x=10(y=2) z=3)", 2, 1, 0, 3},
    {"a reorder undone", [](Document& d) { d.Commit([&] { d["z"].SetOwner(d.root, 0); }); d.Undo(); },
     "root=0(x=1 y=2 z=3)", 1, 0, 1, 2},
    {"a change and removal of one object in one transaction",
     [](Document& d) {
         // The order matters: once z is out of the tree, the lookup by label no longer reaches it.
         d.Commit([&] { d["z"].SetValue(30); d["z"].SetOwner(nullptr); });
         d.Undo();
     },
     "root=0(x=1 y=2 z=3)", 1, 0, 1, 2},
    {"an object created, changed and inserted, then undone",
     [](Document& d) {
         d.Commit([&] {
             auto w = NewObject(d.model, "w", 4);
             w->SetOwner(d.root, 1);
             w->SetValue(40);
         });
         const std::string after = Describe(d.root);
         d.Undo();
         // The row states just the final tree, so the states in between are checked here; an
         // exception that leaves the steps fails the test.
         if (Describe(d.root) != "root=0(x=1 y=2 z=3)") throw std::runtime_error("undo: " + Describe(d.root));
         d.Redo();
         if (Describe(d.root) != after) throw std::runtime_error("redo: " + Describe(d.root));
         d.Undo();
     },
     "root=0(x=1 y=2 z=3)", 1, 0, 1, 4},
};

class TransactionScenarios : public testing::TestWithParam<Scenario> {};

TEST_P(TransactionScenarios, EndAsStated) {
    const Scenario& s = GetParam();
    FreshPreferences preferences;
    Document d;
    ASSERT_EQ(d.manager().GetChangeCount(), 1u);
    // Created after the document, so the notice of the building transaction is not counted.
    ChangeCountNotices notices;
    s.steps(d);
    EXPECT_EQ(Describe(d.root), s.tree);
    EXPECT_EQ(d.manager().GetChangeCount(), s.changeCount);
    EXPECT_EQ(d.manager().UndoCount(), s.undo);
    EXPECT_EQ(d.manager().RedoCount(), s.redo);
    EXPECT_EQ(d.manager().CanUndo(), s.undo > 0);
    EXPECT_EQ(d.manager().CanRedo(), s.redo > 0);
    EXPECT_EQ(notices.count, s.notices);
    EXPECT_EQ(d.manager().NestingDepth(), 0);
    EXPECT_EQ(d.manager().CurrentRecord(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Undo, TransactionScenarios, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, so other characters are dropped and the index
                             // is added: "undo then redo" becomes undothenredo_2.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name + "_" + std::to_string(info.index);
                         });

}  // namespace
