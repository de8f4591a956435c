// The view base: view numbers, selection with its invalidations, the reaction to model changes,
// snapshots for the undo history and the order in which page items are painted.

#include "ViewTestSupport.h"

#include "views/drawcache/DrawCache.h"

#include "document/file/LumDocument.h"
#include "document/undo/ModelTransactionManager.h"

#include <gtest/gtest.h>

using namespace ViewTest;

namespace {

// Covers what a view does with its model: it registers itself, keeps a selection, follows model
// changes and takes part in undo through snapshots. Model changes are made inside a
// ModelTransaction, and the view's state is checked after Commit. Where the effect on the window
// matters, a RecordingHost collects invalidated rectangles, selection changes and layouts; the
// other tests pass a null host. The last two tests need no view and check snapshot comparison and
// the page item iterator on their own.
TEST(ViewBase, ViewNumbersAreNeverReused) {
    const auto model = NewDocument();
    auto first = std::make_unique<NavView>(model, nullptr);
    auto second = std::make_unique<NavView>(model, nullptr);
    const auto secondNumber = second->GetViewNumber();
    EXPECT_NE(first->GetViewNumber(), secondNumber);
    second.reset();
    NavView third(model, nullptr);
    // The second view is gone by now, yet its number is not handed out again. Two views and two
    // observers remain, so the destroyed one has removed itself from both managers.
    EXPECT_GT(third.GetViewNumber(), secondNumber);
    EXPECT_EQ(model->GetViewManager().ViewCount(), 2u);
    EXPECT_EQ(model->GetObserverManager().ObserverCount(), 2u);
}

TEST(ViewBase, SelectingInvalidatesOnceAndOnlyOnChange) {
    const auto model = NewDocument();
    RecordingHost host;
    host.scrollX = 100;
    NavView view(model, &host);
    view.SetMatrices(GraphicsMatrix(2, 0, 0, 2, 0, 0), GraphicsMatrix(0.5, 0, 0, 0.5, 0, 0));
    const auto box = AddBox(model, Rect2(10, 20, 30.2, 40));
    const auto other = AddBox(model, Rect2(0, 0, 1, 1));
    // Drops whatever adding the boxes reported, so the counts below come from the selection calls
    // alone.
    host.invalidated.clear();
    host.changed.clear();
    view.Select(box);
    // Bounds and draw rectangle, each scaled by 2, rounded, shifted by the scroll, widened by 3.
    ASSERT_EQ(host.invalidated.size(), 2u);
    // In numbers: left 20 - 100 - 3 = -83, top 37, right 60 - 100 + 3 = -37, bottom 83. The 30.2
    // is there for the rounding, as 60.4 becomes 60.
    EXPECT_EQ(host.invalidated[0], (std::array<std::int32_t, 4>{20 - 100 - 3, 40 - 3, 60 - 100 + 3, 80 + 3}));
    EXPECT_EQ(host.changed.size(), 1u);
    // Selecting a selected item, or deselecting one that is not selected, must cause no repaint.
    view.Select(box);
    EXPECT_EQ(host.invalidated.size(), 2u);
    view.Deselect(other);
    EXPECT_EQ(host.invalidated.size(), 2u);
    view.Deselect(box);
    EXPECT_EQ(host.invalidated.size(), 4u);
    EXPECT_EQ(view.SelectionCount(), 0u);
}

TEST(ViewBase, AnObjectLeavingTheTreeLeavesSelectionAndCaches) {
    const auto model = NewDocument();
    NavView view(model, nullptr);
    const auto box = AddBox(model, Rect2(10, 10, 20, 20));
    view.Select(box);
    // Gives the view a cache entry for the box, to show that the entry goes together with the
    // selection.
    view.SetDrawCache(box, std::make_shared<ActualDrawCache>());
    ASSERT_EQ(view.DrawCacheCount(), 1u);
    {
        ModelTransaction transaction(model);
        box->SetOwner(nullptr);
        transaction.Commit();
    }
    EXPECT_FALSE(view.IsSelected(box));
    EXPECT_EQ(view.DrawCacheCount(), 0u);
    // Undo brings the item back and, through the snapshot, its selection.
    model->GetTransactionManager().Undo();
    EXPECT_TRUE(view.IsSelected(box));
}

TEST(ViewBase, ChangingThePageRelaysOutInsteadOfInvalidating) {
    const auto model = NewDocument();
    RecordingHost host;
    NavView view(model, &host);
    {
        ModelTransaction transaction(model);
        dynamic_cast<ILumDocument&>(*model->GetRoot()).SetSize(Vector2(500, 600));
        transaction.Commit();
    }
    // The number of layouts is left open; what matters is that there is at least one and no
    // rectangle is invalidated.
    EXPECT_GE(host.layouts, 1);
    EXPECT_TRUE(host.invalidated.empty());
}

TEST(ViewBase, AnItemInsideASelectedGroupCountsAsSelected) {
    const auto model = NewDocument();
    NavView view(model, nullptr);
    const auto a = AddBox(model, Rect2(0, 0, 10, 10));
    const auto b = AddBox(model, Rect2(20, 0, 30, 10));
    std::shared_ptr<ModelObject> group;
    {
        ModelTransaction transaction(model);
        group = model->CreateObject("Group");
        group->SetOwner(TopGroup(model), 0);
        // Moves a out of the top group into the new one, while b stays outside as the
        // counterexample.
        a->SetOwner(group);
        transaction.Commit();
    }
    view.Select(group);
    // IsSelectedOrInSelected also looks at the owners of an item, whereas IsSelected asks only for
    // the item itself.
    EXPECT_TRUE(view.IsSelectedOrInSelected(a));
    EXPECT_FALSE(view.IsSelected(a));
    EXPECT_FALSE(view.IsSelectedOrInSelected(b));
}

TEST(ViewBase, SnapshotsCompareByObjectsInOrder) {
    const auto model = NewDocument();
    const auto a = AddBox(model, Rect2(0, 0, 1, 1));
    const auto b = AddBox(model, Rect2(0, 0, 1, 1));
    const LumViewBaseSnapshot ab({a, b}), ab2({a, b}), ba({b, a}), justA({a});
    // A snapshot of another type must compare unequal instead of being read as a selection.
    struct Other : IModelViewSnapshot {};
    EXPECT_TRUE(ab.Equals(ab2));
    EXPECT_FALSE(ab.Equals(ba));
    EXPECT_FALSE(ab.Equals(justA));
    // Compared both ways round, since a loop over the shorter list alone would take {a} for equal
    // to {a, b}.
    EXPECT_FALSE(justA.Equals(ab));
    EXPECT_FALSE(ab.Equals(Other()));
}

TEST(ViewBase, PageItemsComeOutLastChildFirstThroughGroups) {
    const auto model = NewDocument();
    const auto a = AddBox(model, Rect2(0, 0, 1, 1));
    const auto b = AddBox(model, Rect2(0, 0, 1, 1));
    auto stack = PageItemIterator::GetTopPageItems(model);
    // The stack starts with one entry but yields both boxes: Next goes into the group and returns
    // its children, not the group, and gives null at the end.
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(PageItemIterator::Next(stack), b);
    EXPECT_EQ(PageItemIterator::Next(stack), a);
    EXPECT_EQ(PageItemIterator::Next(stack), nullptr);
}

}  // namespace
