// The page-item group: its stored form byte for byte, the cached union of its members'
// rectangles through edits and undo, hit testing and moving through the members, and the
// resolution they agree on.

#include "PageItemTestSupport.h"

#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/LumPageItemGroup.h"

#include <gtest/gtest.h>

namespace {

using namespace DocumentTest;

// Every test starts with an empty group under the model's root. Group and Item attach what they
// make inside a Commit, which is also the unit that Undo takes back. Members keep the order they
// were added in, which hit testing and the cached rectangles' orientation depend on.
class Groups : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        group = Group(root);
    }
    std::shared_ptr<LumPageItemGroup> Group(const std::shared_ptr<ModelObject>& owner) {
        auto made = std::dynamic_pointer_cast<LumPageItemGroup>(model->CreateObject("Group"));
        Commit([&] { made->SetOwner(owner); });
        return made;
    }
    // The bounds are a plain assignment made before the item gets its owner, so the group never
    // sees the default zero rectangle.
    std::shared_ptr<FakeItem> Item(const std::shared_ptr<ModelObject>& owner, Rect2 bounds) {
        auto item = ModelObjectFactory::Construct<FakeItem>(model, "FakeItem");
        item->bounds = bounds;
        Commit([&] { item->SetOwner(owner); });
        return item;
    }

    std::shared_ptr<LumPageItemGroup> group;
};

TEST_F(Groups, StoredFormHoldsTheRectanglesOnlyWhileTheyAreValid) {
    PageItemBytes invalid;
    invalid.Version().Bool(0);
    EXPECT_EQ(Written(*group), invalid.bytes());
    EXPECT_EQ(Committed(LUM_TEST_DATA_DIR "/group-invalid.bin", invalid.bytes()), invalid.bytes());

    Item(group, {1, 2, 3, 4});
    Item(group, {-5, 10, 0, 12});
    // Adding members leaves the cache invalid, so without this call Write would again give the
    // flag 0 and no rectangles.
    group->UpdateBounds();
    PageItemBytes valid;
    // The draw rectangle is stored before the bounds. FakeItem draws one unit beyond its bounds,
    // so the members' draw rectangles are (0, 1)-(4, 5) and (-6, 9)-(1, 13), and their union is
    // (-6, 1)-(4, 13).
    valid.Version().Bool(1).Rect(-6, 1, 4, 13).Rect(-5, 2, 3, 12);
    EXPECT_EQ(Written(*group), valid.bytes());
    EXPECT_EQ(Committed(LUM_TEST_DATA_DIR "/group-valid.bin", valid.bytes()), valid.bytes());

    // Read back into another group: the cache as stored, whatever its members say.
    const auto copy = std::dynamic_pointer_cast<LumPageItemGroup>(model->CreateObject("Group"));
    EXPECT_EQ(ReadInto(*copy, valid.bytes()), "no error");
    EXPECT_TRUE(copy->BoundsValid());
    // The copy has no members, so rectangles computed afresh would be all zero; these can only
    // come from the stream.
    EXPECT_EQ(copy->Bounds(), Rect2(-5, 2, 3, 12));
    EXPECT_EQ(copy->DrawRect(), Rect2(-6, 1, 4, 13));
    EXPECT_EQ(Written(*copy), valid.bytes());
    // An invalid cache read over a valid one replaces it whole.
    EXPECT_EQ(ReadInto(*copy, invalid.bytes()), "no error");
    // Written comes before Bounds, because Bounds computes an invalid cache and would change the
    // stored flag to 1.
    EXPECT_EQ(Written(*copy), invalid.bytes());
    EXPECT_EQ(copy->Bounds(), Rect2(0, 0, 0, 0));
}

TEST_F(Groups, RefusesAnotherVersion) {
    PageItemBytes newer;
    // The message prints the version word byte by byte: 0x03000001 becomes 3.0.0.1.
    newer.Version(0x3000001).Bool(0);
    EXPECT_EQ(ReadInto(*group, newer.bytes()),
              "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.");
    PageItemBytes cut;
    // The flag promises two rectangles but one follows, so the read runs out in the second and
    // must not leave the cache marked valid.
    cut.Version().Bool(1).Rect(0, 0, 1, 1);
    EXPECT_EQ(ReadInto(*group, cut.bytes()), "Read past end of memory stream");
    EXPECT_FALSE(group->BoundsValid());
}

TEST_F(Groups, AnEmptyGroupIsAllZeroAndHitsNothing) {
    EXPECT_EQ(group->Bounds(), Rect2(0, 0, 0, 0));
    EXPECT_EQ(group->DrawRect(), Rect2(0, 0, 0, 0));
    // Having no members still counts as a computed result, so asking for the bounds makes the
    // cache valid.
    EXPECT_TRUE(group->BoundsValid());
    EXPECT_FALSE(group->HitTest({0, 0}));
    // A value no resolution would have shows that a failed call leaves the argument untouched.
    double resolution = -1;
    EXPECT_FALSE(group->GetResolution(resolution));
    EXPECT_EQ(resolution, -1);
}

TEST_F(Groups, TheCacheIsTheUnionInTheFirstMembersOrientation) {
    Item(group, {10, 10, 0, 0});  // corners in the other order; its draw rectangle (9, 9)-(1, 1)
    Item(group, {-1, 5, 2, 20});
    // The first member runs from high to low, so the union keeps the larger value in the first
    // corner: x is max(10, 2) = 10 and min(0, -1) = -1, y is max(10, 20) = 20 and min(0, 5) = 0.
    EXPECT_EQ(group->Bounds(), Rect2(10, 20, -1, 0));
    EXPECT_EQ(group->DrawRect(), Rect2(9, 21, -2, 1));
}

TEST_F(Groups, MovingAGroupMovesEveryMemberAndTheNextBoundsFollow) {
    const auto a = Item(group, {0, 0, 1, 1});
    const auto inner = Group(group);
    const auto b = Item(inner, {5, 5, 6, 7});
    // This fills the cache before the move, so that undo has a valid one to put back.
    EXPECT_EQ(group->Bounds(), Rect2(0, 0, 6, 7));
    Commit([&] { group->Translate({10, 20}); });
    EXPECT_EQ(a->bounds, Rect2(10, 20, 11, 21));
    EXPECT_EQ(b->bounds, Rect2(15, 25, 16, 27));
    // Checked before Bounds is asked, which would compute the cache again and hide the
    // invalidation.
    EXPECT_FALSE(group->BoundsValid());
    EXPECT_EQ(group->Bounds(), Rect2(10, 20, 16, 27));
    model->GetTransactionManager().Undo();
    EXPECT_EQ(a->bounds, Rect2(0, 0, 1, 1));
    EXPECT_EQ(b->bounds, Rect2(5, 5, 6, 7));
    // The cache put back by undo fits the members put back.
    EXPECT_TRUE(group->BoundsValid());
    EXPECT_EQ(group->Bounds(), Rect2(0, 0, 6, 7));
    EXPECT_EQ(inner->Bounds(), Rect2(5, 5, 6, 7));
    model->GetTransactionManager().Redo();
    EXPECT_EQ(group->Bounds(), Rect2(10, 20, 16, 27));
}

TEST_F(Groups, OnlyAValidCacheIsRecordedWhenItIsInvalidated) {
    Item(group, {0, 0, 1, 1});
    auto& manager = model->GetTransactionManager();
    for (const bool valid : {false, true}) {
        // The first pass uses the cache as adding the member left it, invalid; the second computes
        // it first, so there is a valid state to lose and one entry to record.
        if (valid) group->UpdateBounds();
        manager.BeginTransaction();
        group->InvalidateBounds();
        const auto record = manager.CurrentRecord();
        manager.EndTransaction();
        EXPECT_EQ(record->GetEntries().size(), valid ? 1u : 0u);
        EXPECT_FALSE(group->BoundsValid());
    }
}

TEST_F(Groups, AWrittenInvalidCacheIsComputedOnFirstUseAfterReading) {
    Item(group, {0, 0, 1, 1});
    const auto stored = Written(*group);
    Commit([&] {
        const auto fresh = std::dynamic_pointer_cast<LumPageItemGroup>(model->CreateObject("Group"));
        const PersistMemIOBuffer buffer = Buffer(stored);
        PersistMemIStream stream(buffer);
        fresh->Read(stream);
        // The group was read before it had members, so its bounds must come from this one. Item's
        // own Commit runs nested in the outer one.
        Item(fresh, {3, 3, 4, 5});
        EXPECT_FALSE(fresh->BoundsValid());
        EXPECT_EQ(fresh->Bounds(), Rect2(3, 3, 4, 5));
    });
}

TEST_F(Groups, TheFirstMemberWhoseBoundsHoldThePointDecides) {
    const auto first = Item(group, {0, 0, 10, 10});
    const auto second = Item(group, {5, 5, 15, 15});
    second->hit = true;
    EXPECT_FALSE(group->HitTest({7, 7}));  // the first holds it and says no
    EXPECT_EQ(first->hitTests, 1);
    EXPECT_EQ(second->hitTests, 0);
    EXPECT_TRUE(group->HitTest({12, 12}));
    // Just past the first member's right edge and exactly on the second's edge at y = 5, so the
    // second decides.
    EXPECT_TRUE(group->HitTest({10.5, 5}));
    EXPECT_FALSE(group->HitTest({20, 20}));
    first->hit = true;
    EXPECT_TRUE(group->HitTest({10, 10}));  // edges included
}

TEST_F(Groups, ResolutionIsTheOneAllMembersThatHaveOneAgreeOn) {
    const struct {
        std::vector<std::optional<double>> members;
        bool found;
        double value;
    } cases[] = {
        {{300.0, 300.0, std::nullopt}, true, 300},
        {{std::nullopt, 72.0}, true, 72},
        {{300.0, 72.0}, false, 0},
        {{300.0, std::nullopt, 72.0, 300.0}, false, 0},
        {{300.0, NAN}, false, 0},
        {{std::nullopt, std::nullopt}, false, 0},
    };
    // Members without a resolution are skipped. NAN equals nothing, not even itself, so it counts
    // as disagreement with 300.
    for (const auto& c : cases) {
        // A new group for each case; otherwise the members of the earlier cases would still take
        // part.
        SetUp();
        for (const auto& r : c.members) Item(group, {0, 0, 1, 1})->resolution = r;
        double value = 0;
        EXPECT_EQ(group->GetResolution(value), c.found);
        if (c.found) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(Groups, ColouredPolygonsInNestedGroupsExportNothingThemselves) {
    auto poly = std::dynamic_pointer_cast<ColoredPoly>(model->CreateObject("CPoly"));
    Commit([&] {
        poly->SetOwner(Group(group));
        poly->AddPoint({1, 1});
        poly->AddPoint({4, 2});
    });
    // The two points span (1, 1)-(4, 2), and that rectangle reaches the outer group through the
    // inner one.
    EXPECT_EQ(group->Bounds(), Rect2(1, 1, 4, 2));
    EXPECT_TRUE(group->HitTest({2, 1.5}));
    EXPECT_EQ(group->Description({2, 1.5}, GraphicsMatrix()).s, "");
}

}  // namespace
