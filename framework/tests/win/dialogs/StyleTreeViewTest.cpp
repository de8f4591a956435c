// The style tree: one item per path segment in the order met, "Map" and "Graticule" first,
// spellings that differ in case merged, the initial path's ancestors expanded and its item
// selected, and the selection reported once per change.

#include "win/portable/dialogs/StyleTreeView.h"

#include <gtest/gtest.h>

namespace {

using WinForms::HeadlessControls;
using WinForms::PathSet;
using WinForms::StyleTreeView;

constexpr int kTree = 1153;

PathSet Paths(std::initializer_list<const char*> texts) {
    PathSet set;
    for (const char* text : texts) set.insert(Path::Intern(UTF8String(text)));
    return set;
}

TEST(StyleTree, SegmentsBecomeItemsWithMapAndGraticuleFirst) {
    const struct {
        PathSet shown;
        const char* initial;
        const char* tree;
    } cases[] = {
        {Paths({"coverage/city", "Coverage/Ocean", "Metric line/Rhumb", "Graticule/Parallel/Tropic", "Map/Boundary"}),
         "Graticule/Parallel",
         "Map\n  Boundary\n+Graticule\n  +Parallel*\n    Tropic\ncoverage\n  city\n  Ocean\nMetric line\n  Rhumb\n"},
        // Without "Map" the graticule leads; an initial path nobody shows selects nothing.
        {Paths({"Coverage/Ocean/Coast", "Graticule"}), "Coverage/Unknown/Deeper",
         "Graticule\n+Coverage\n  Ocean\n    Coast\n"},
        {Paths({}), "Map", ""},
    };
    for (const auto& c : cases) {
        HeadlessControls controls;
        const StyleTreeView tree(controls, kTree, c.shown, PathSet{}, Path::Intern(UTF8String(c.initial)));
        EXPECT_EQ(controls.TreeText(kTree), c.tree) << c.initial;
        EXPECT_EQ(tree.CurrentPath().GetString().s, c.initial);
        EXPECT_EQ(controls.FocusedControl(), kTree);
    }
}

TEST(StyleTree, ExpandedPathsOpenEveryAncestor) {
    HeadlessControls controls;
    const StyleTreeView tree(controls, kTree, Paths({"Coverage/Political boundary/Provincial", "Coverage/City", "Map/Boundary"}),
                             Paths({"coverage/political boundary/provincial", "Map/None"}), Path::Intern(UTF8String("Map")));
    EXPECT_EQ(controls.TreeText(kTree), "+Map*\n  Boundary\n+Coverage\n  City\n  +Political boundary\n    Provincial\n");
}

TEST(StyleTree, ASelectionChangeIsReportedOnceAndOtherNotificationsAreSwallowed) {
    HeadlessControls controls;
    StyleTreeView tree(controls, kTree, Paths({"Coverage/City", "Graticule/Parallel"}), PathSet{},
                       Path::Intern(UTF8String("Graticule")));
    bool changed = true;
    // Another control's command is not the tree's.
    EXPECT_FALSE(tree.OnNotify(controls, 1, WinForms::kClicked, changed));
    EXPECT_FALSE(changed);
    // Any other notification of the tree (NM_CLICK, a focus change) is handled, nothing changes.
    EXPECT_TRUE(tree.OnNotify(controls, kTree, -2, changed));
    EXPECT_FALSE(changed);

    controls.SelectTreeItem(kTree, controls.FindTreeItem(kTree, {"Coverage", "City"}));
    EXPECT_TRUE(tree.OnNotify(controls, kTree, WinForms::kTreeSelectionChanged, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(tree.CurrentPath().GetString().s, "Coverage/City");
}

}  // namespace
