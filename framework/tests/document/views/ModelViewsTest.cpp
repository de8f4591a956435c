// What the views are told, and when: the order of the notifications of a transaction, of undo
// and redo, and selections that survive undo in two phases.

#include "../DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace DocumentTest;

// Builds a model with two objects under the root, then checks what FakeView instances are told and
// what stays selected as transactions commit, cancel, undo and redo. The views write into a shared
// log as name, colon, event, and the tests compare whole logs or positions in them. A
// transaction's snapshots hold the selection of views that existed when it ran, so several tests
// turn on whether a view is made before or after the commit.
class ViewNotifications : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // Made in this order, so x comes before y in every record.
        x = NewObject(model, "x");
        y = NewObject(model, "y");
        Commit([&] {
            x->SetOwner(root);
            y->SetOwner(root);
        });
        // Without this the set-up commit would be an undo step of its own, and an extra Undo in a
        // test could take x and y out of the tree.
        model->GetTransactionManager().ClearUndoRedoHistory();
    }


    // The lines of one view, without its name.
    static std::vector<std::string> Of(const std::vector<std::string>& log, const std::string& view) {
        // The colon belongs to the prefix, so v1 does not match v10: "v1:will y" gives "will y".
        std::vector<std::string> lines;
        for (const auto& line : log)
            if (line.rfind(view + ":", 0) == 0) lines.push_back(line.substr(view.size() + 1));
        return lines;
    }
    static std::ptrdiff_t IndexOf(const std::vector<std::string>& log, const std::string& line) {
        // A line missing from the log gives log.size(), which would pass a check that it comes
        // late, so the full lists are compared before the positions.
        return std::find(log.begin(), log.end(), line) - log.begin();
    }

    // Shared ownership keeps an object alive while it has no owner, so y can still be asked for
    // its owner after being removed.
    std::shared_ptr<TestObject> x, y;
};

TEST_F(ViewNotifications, ATransactionTellsEachObjectOnceBeforeAndOnceAfterInCreationOrder) {
    std::vector<std::string> log;
    FakeView first(model, "v1", &log), second(model, "v2", &log);
    Commit([&] {
        // y is changed first and twice. "will" comes at an object's first change, hence y before x
        // and no second line for the 7; "did" waits for the end and goes x before y.
        y->SetValue(5);
        x->SetValue(6);
        y->SetValue(7);
    });
    const std::vector<std::string> expected = {"snapshot", "will y", "will x", "did x", "did y", "snapshot"};
    EXPECT_EQ(Of(log, "v1"), expected);
    EXPECT_EQ(Of(log, "v2"), expected);
    // The views' snapshots go in view-number order; the closing one after every "did".
    EXPECT_EQ(log.front(), "v1:snapshot");
    EXPECT_EQ(log[1], "v2:snapshot");
    EXPECT_EQ(log[log.size() - 2], "v1:snapshot");
    EXPECT_EQ(log.back(), "v2:snapshot");
}

TEST_F(ViewNotifications, UndoAndRedoRestoreBetweenTheTwoPhasesOfEveryView) {
    Commit([&] {
        y->SetValue(5);
        x->SetValue(6);
    });
    std::vector<std::string> log;
    FakeView first(model, "v1", &log), second(model, "v2", &log);
    // Undo has to come first, since Redo needs an undone step. Both directions expect the same
    // list, x before y, although y was changed first.
    for (const bool undo : {true, false}) {
        log.clear();
        if (undo) model->GetTransactionManager().Undo();
        else model->GetTransactionManager().Redo();
        // The views came after the transaction: neither snapshot knows them.
        const std::vector<std::string> expected = {"begin-without", "will x", "did x", "will y", "did y", "end-without"};
        EXPECT_EQ(Of(log, "v1"), expected);
        EXPECT_EQ(Of(log, "v2"), expected);
        EXPECT_LT(IndexOf(log, "v1:begin-without"), IndexOf(log, "v2:begin-without"));
        // v1 began before v2, so finding v2's begin ahead of both "will x" lines shows that both
        // views had begun before the first object was restored.
        EXPECT_LT(IndexOf(log, "v2:begin-without"), std::min(IndexOf(log, "v1:will x"), IndexOf(log, "v2:will x")));
        EXPECT_GT(IndexOf(log, "v1:end-without"), std::max(IndexOf(log, "v1:did y"), IndexOf(log, "v2:did y")));
        EXPECT_LT(IndexOf(log, "v1:end-without"), IndexOf(log, "v2:end-without"));
    }
}

TEST_F(ViewNotifications, ARemovedObjectIsDeselectedAndReselectedByUndoInEveryView) {
    FakeView first(model, "v1", nullptr), second(model, "v2", nullptr);
    for (FakeView* view : {&first, &second}) {
        view->checkTree = true;
        view->Select(x);
        view->Select(y);
    }
    // Both views exist already, so the snapshots carry their selections: x y at the start, x at
    // the end. Undo brings back the first, Redo the second.
    Commit([&] { y->SetOwner(nullptr); });
    EXPECT_EQ(first.SelectionText(), "x");
    EXPECT_EQ(second.SelectionText(), "x");
    model->GetTransactionManager().Undo();
    EXPECT_EQ(y->GetOwner(), root);
    EXPECT_EQ(first.SelectionText(), "x y");
    EXPECT_EQ(second.SelectionText(), "x y");
    model->GetTransactionManager().Redo();
    EXPECT_EQ(first.SelectionText(), "x");
    // Deselected before it left the tree, selected after it came back: never held outside it.
    EXPECT_EQ(first.treeFault, "");
    EXPECT_EQ(second.treeFault, "");
}

TEST_F(ViewNotifications, AnUndoneSelectionChangeIsTheSelectionAtTheTransactionsStart) {
    FakeView view(model, "v", nullptr);
    view.Select(x);
    Commit([&] { x->SetValue(1); });
    view.Select(y);  // between transactions: no record of its own
    Commit([&] { y->SetValue(2); });
    // Takes back the second transaction, which started with x and y selected. The next Undo
    // reaches the start of the first, when x alone was selected.
    model->GetTransactionManager().Undo();
    EXPECT_EQ(view.SelectionText(), "x y");
    model->GetTransactionManager().Undo();
    EXPECT_EQ(view.SelectionText(), "x");
    model->GetTransactionManager().Redo();
    model->GetTransactionManager().Redo();
    EXPECT_EQ(view.SelectionText(), "x y");
}

TEST_F(ViewNotifications, AViewMadeAfterATransactionLosesItsSelectionToItsUndo) {
    FakeView before(model, "before", nullptr);
    before.Select(x);
    Commit([&] { x->SetValue(1); });
    std::vector<std::string> log;
    FakeView after(model, "after", &log);
    after.Select(x);
    after.Select(y);
    // Neither object leaves the tree here. The later view ends up empty because the snapshot has
    // no entry for it, while the earlier one keeps the x recorded for it.
    model->GetTransactionManager().Undo();
    EXPECT_EQ(after.SelectionText(), "");
    EXPECT_EQ(before.SelectionText(), "x");
    EXPECT_EQ(log.front(), "after:begin-without");
    EXPECT_EQ(log.back(), "after:end-without");
}

TEST_F(ViewNotifications, ACancelledTransactionPutsTheSelectionBack) {
    FakeView view(model, "v", nullptr);
    view.checkTree = true;
    view.Select(y);
    {
        // Leaves its scope without a commit, which cancels it: y gets its owner back, and the
        // selection is restored without holding y outside the tree.
        ModelTransaction transaction(model);
        y->SetOwner(nullptr);
    }
    EXPECT_EQ(y->GetOwner(), root);
    EXPECT_EQ(view.SelectionText(), "y");
    EXPECT_EQ(view.treeFault, "");
}

TEST_F(ViewNotifications, ObserversAndViewsAreKeptOnceAndDroppedOnRequest) {
    std::vector<std::string> log;
    auto& observers = model->GetObserverManager();
    auto& views = model->GetViewManager();
    observers.NotifyWillChange(x);  // nobody registered: nothing happens
    views.ReleaseDrawCaches(x);
    {
        FakeView view(model, "v", &log);
        // Constructing the view has already registered it, so these two calls are repeats: the
        // counts stay at 1 and a notification is logged once.
        observers.AddObserver(&view);
        views.AddView(&view);
        EXPECT_EQ(observers.ObserverCount(), 1u);
        EXPECT_EQ(views.ViewCount(), 1u);
        observers.NotifyWillChange(x);
        observers.NotifyDidChange(y);
        views.ReleaseDrawCaches(x);
        views.NotifyImageRectsChanged(y, {{0, {}}, {2, {}}});
    }
    // The 2 in the last line is the number of image rects passed in. The calls made before the
    // view existed left no line.
    EXPECT_EQ(log, (std::vector<std::string>{"v:will x", "v:did y", "v:release x", "v:image-rects 2 y"}));
    EXPECT_EQ(observers.ObserverCount(), 0u);
    EXPECT_EQ(views.ViewCount(), 0u);
}

TEST_F(ViewNotifications, ViewsAreToldInNumberOrder) {
    std::vector<std::string> log;
    FakeView first(model, "v1", &log), second(model, "v2", &log), third(model, "v3", &log);
    model->GetViewManager().ReleaseDrawCaches(x);
    EXPECT_EQ(log, (std::vector<std::string>{"v1:release x", "v2:release x", "v3:release x"}));
}

TEST_F(ViewNotifications, AnObserverMayLeaveOrJoinWhileANotificationRuns) {
    std::vector<std::string> log;
    auto first = std::make_unique<FakeView>(model, "v1", &log);
    auto second = std::make_unique<FakeView>(model, "v2", &log);
    std::unique_ptr<FakeView> third;
    // Whichever of the two is told first takes the other out (destroying it) and adds a third.
    auto leave = [&](std::unique_ptr<FakeView>& other) {
        // Holds the caller's pointer by reference, so reset() empties first or second itself and
        // the null tests below can tell which view left.
        return [&] {
            other.reset();
            third = std::make_unique<FakeView>(model, "v3", &log);
        };
    };
    first->duringNextWillChange = leave(second);
    second->duringNextWillChange = leave(first);
    model->GetObserverManager().NotifyWillChange(x);
    const bool firstLeft = first == nullptr;
    // The order of telling is left open, but one of the two must be gone and the other still
    // there: the first hook to run destroys the other view before its hook can run.
    EXPECT_NE(firstLeft, second == nullptr);
    // The one taken out was told at most once, and before it left.
    const std::string gone = firstLeft ? "v1:will x" : "v2:will x";
    EXPECT_LE(std::count(log.begin(), log.end(), gone), 1);
    log.clear();
    model->GetObserverManager().NotifyDidChange(x);
    // One line from the survivor and one from the third view. The log was cleared first because
    // the third may or may not have heard the "will" it joined during.
    EXPECT_EQ(log.size(), 2u);
}

}  // namespace
