// Where each command of a document window's view goes (script menu, projection menus, the
// window's own steps, the view's operation), and the map menus' enabled states and check marks.

#include "win/portable/ViewCommands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace WinViewCommands;

// Checks command dispatch with a target that writes down its calls as text, so comparing the whole
// list catches an extra step as well as a wrong one. Dispatch learns from the target whether an id
// belongs to a script or a projection; those questions are answered from sets the test fills and
// are not logged. The menu tests need no target: they pass flags or marks to free functions and
// compare ids, enabled states and check values, where 0 is unchecked, 1 mixed and 2 checked.
class RecordingTarget final : public ITarget {
public:
    bool IsScriptCommand(int id) override { return scripts.count(id) != 0; }
    void RunScript(int id) override { Log("script " + std::to_string(id)); }
    bool IsProjectionCommand(int id) override { return projections.count(id) != 0; }
    void ChooseProjection(int id) override { Log("projection " + std::to_string(id)); }
    // The answer stands for whether the view knew the command, and Dispatch hands it back: ids
    // below 60000 count as known, so 61234 gives false.
    bool RunViewCommand(int id) override {
        Log("view " + std::to_string(id));
        return id < 60000;
    }
    void PlaceImage() override { Log("place image"); }
    void CenterSelection(bool inWindow) override { Log(inWindow ? "center in window" : "center in document"); }
    void ScaleSelectedMaps(bool toWindow) override { Log(toWindow ? "scale to window" : "scale to document"); }
    void DocumentLayout() override { Log("document layout"); }
    void ZoomIn() override { Log("zoom in"); }
    void ZoomOut() override { Log("zoom out"); }
    void FitInWindow() override { Log("fit in window"); }
    void ActualSize() override { Log("actual size"); }
    void ActualPixelsOfSelection() override { Log("actual pixels"); }
    void ToggleRulers() override { Log("rulers"); }
    void TogglePageBoundaries() override { Log("page boundaries"); }
    void ShowPersistHistory() override { Log("persist history"); }
    void AddTestPageItems() override { Log("test page items"); }
    void PlaceVectorTestItem() override { Log("vector test item"); }
    void AddLayerToPlacedImage() override { Log("add layer"); }

    void Log(const std::string& call) { calls.push_back(call); }
    std::set<int> scripts, projections;
    std::vector<std::string> calls;
};

TEST(ViewCommandRouting, EachOfTheWindowsOwnCommandsRunsItsStep) {
    const std::pair<int, const char*> table[] = {
        {40055, "place image"},     {40178, "center in window"}, {40179, "center in document"},
        {40176, "scale to window"}, {40177, "scale to document"}, {40039, "document layout"},
        {40131, "zoom in"},         {40132, "zoom out"},         {40133, "fit in window"},
        {40134, "actual size"},     {40180, "actual pixels"},    {40135, "rulers"},
        {40136, "page boundaries"}, {50000, "persist history"},  {40117, "test page items"},
        {40143, "vector test item"}, {40079, "add layer"},
    };
    for (const auto& [id, call] : table) {
        // A new target for each id keeps its list to this one dispatch. Its script and projection
        // sets are empty, so nothing claims the id before the window does.
        RecordingTarget target;
        EXPECT_TRUE(Dispatch(id, target)) << id;
        EXPECT_EQ(target.calls, std::vector<std::string>{call}) << id;
    }
}

TEST(ViewCommandRouting, EveryOtherCommandOfTheMenusGoesToTheView) {
    const int viewCommands[] = {
        57643, 57644, 57635, 57634, 57637, 40029, 40030, 40114, 40018, 40019, 40020, 40021, 40022, 40023, 40167,
        40181, 40182, 40156, 40232, 40147, 40157, 40158, 40155, 40159, 40160, 40186, 40169, 40170, 40172, 40230,
        40226, 40227, 40229, 40228, 40165, 40168, 40166, 40154, 40146, 40145, 40115, 40128, 40189, 40148, 40204,
        40207, 40208, 40213, 40205, 40212, 40206, 40216, 40215, 40210, 40211, 40214, 40112, 40113, 40231, 40191,
        40102, 40116, 40129, 40130, 40061, 40099, 40074, 40083, 40058, 40095,
    };
    for (const int id : viewCommands) {
        RecordingTarget target;
        EXPECT_TRUE(Dispatch(id, target)) << id;
        EXPECT_EQ(target.calls, std::vector<std::string>{"view " + std::to_string(id)}) << id;
    }
    RecordingTarget target;
    EXPECT_FALSE(Dispatch(61234, target)) << "a command nobody knows gets the default processing";
}

TEST(ViewCommandRouting, TheScriptMenuComesBeforeTheProjectionMenusAndTheWindow) {
    RecordingTarget target;
    // 52000 is in both sets and 40133 is also the window's fit command, so the log shows scripts
    // winning over both. 52001 is in the projection set alone and shows that lookup still being
    // reached.
    target.scripts = {52000, 40133};
    target.projections = {52000, 52001};
    Dispatch(52000, target);
    Dispatch(52001, target);
    Dispatch(40133, target);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"script 52000", "projection 52001", "script 40133"}));
}

TEST(ViewCommandRouting, OnlyPersistHistoryIsAnsweredByTheWindowItself) {
    EXPECT_EQ(WindowAnswer(50000), 1);
    // 40131 and 40055 are steps the window runs too, yet they get -1 like a view command and an
    // unknown id: running a step does not make the window the one that answers.
    for (int id : {40131, 57643, 40055, 12345}) EXPECT_EQ(WindowAnswer(id), -1) << id;
}

TEST(MapMenuItems, QualityChecksEveryQualityOfTheMapsWithTheMixedMarkWhenTheyDiffer) {
    struct Case {
        // Bits 1, 2 and 4 mark draft, proof and final as present among the maps. One of them alone
        // gives its item a 2; several give each present item a 1, so 1 | 4 | 8 marks draft and
        // final and leaves proof at 0. Bit 8 has no item of its own, and no bits at all grey the
        // three items.
        std::int32_t flags;
        bool enabled;
        int draft, proof, final;
    } cases[] = {
        {0, false, 0, 0, 0}, {1, true, 2, 0, 0}, {2, true, 0, 2, 0}, {4, true, 0, 0, 2},
        {1 | 4 | 8, true, 1, 0, 1}, {15, true, 1, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QualityItems(c.flags), (std::vector<ItemState>{{40165, c.enabled, c.draft},
                                                                 {40168, c.enabled, c.proof},
                                                                 {40166, c.enabled, c.final}}))
            << c.flags;
    }
}

TEST(MapMenuItems, GeneralizationAndInterruptionsTakeTheViewsMarksAndGreyWithoutAMap) {
    EXPECT_EQ(GeneralizationItems({}), (std::vector<ItemState>{
                                           {40230, false, 0}, {40226, false, 0}, {40227, false, 0}, {40229, false, 0}, {40228, false, 0}}));
    // Four marks go in and five items come out, all enabled: once there are marks, no item is
    // greyed for want of one of its own. The values 0, 1 and 2 pass through as check states.
    EXPECT_EQ(GeneralizationItems({{0, 0}, {1, 1}, {2, 1}, {0x8000, 2}}),
              (std::vector<ItemState>{{40230, true, 0}, {40226, true, 0}, {40227, true, 1}, {40229, true, 1}, {40228, true, 2}}));

    const std::vector<ItemState> none = InterruptionItems({});
    ASSERT_EQ(none.size(), 11u);
    for (const ItemState& item : none) EXPECT_FALSE(item.enabled || item.check) << item.id;
    std::map<std::int32_t, std::int32_t> goodeOceanic;
    // Kinds 0 to 10 give one mark for each of the eleven items. Kind 3 alone is set, and it must
    // appear on 40213, the fourth id in the menu's order.
    for (int kind = 0; kind <= 10; ++kind) goodeOceanic[kind] = kind == 3 ? 2 : 0;
    const std::vector<ItemState> items = InterruptionItems(goodeOceanic);
    const std::vector<int> ids{40204, 40207, 40208, 40213, 40205, 40212, 40206, 40216, 40215, 40210, 40211};
    // The ids are indexed by the position of the returned item, so the list above must keep the
    // same order and length as the items.
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, ids[i]);
        EXPECT_TRUE(items[i].enabled);
        EXPECT_EQ(items[i].check, items[i].id == 40213 ? 2 : 0) << items[i].id;
    }
}

TEST(MapMenuItems, TissotShowsTheMixedMarkForMapsThatDiffer) {
    // The argument is a pair of bits: 1 for maps without the mark, 2 for maps with it. With 3 both
    // kinds are present, which gives the mixed value 1; with 0 there is no map and the item is
    // greyed.
    EXPECT_EQ(TissotItem(0), (ItemState{40169, false, 0}));
    EXPECT_EQ(TissotItem(1), (ItemState{40169, true, 0}));
    EXPECT_EQ(TissotItem(2), (ItemState{40169, true, 2}));
    EXPECT_EQ(TissotItem(3), (ItemState{40169, true, 1}));
}

}  // namespace
