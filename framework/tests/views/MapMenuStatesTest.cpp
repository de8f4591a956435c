// The map menus' check states and their setters, and the map-setting commands' own rules.

#include "ViewTestSupport.h"

#include "DrainedErrorQueue.h"

#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/interruption/Presets.h"
#include "evaluation/interruption/Rosette.h"

#include <gtest/gtest.h>

using namespace ViewTest;

namespace {

// Checks how a selection of maps is summed up into menu check marks, and how the menu and dialog
// commands write back to those maps. A test builds a Fixture, adds maps, puts starting values
// straight into their attributes, selects them and then goes through SelectedMapMenus,
// SelectedMapCommands or a command number given to DoCommand. Results are read from the
// attributes, from setCalls, which counts the sets made by commands but not the direct writes, and
// from UndoSteps. Dialog answers have to be scripted on f.ui before the command that opens the
// dialog runs.
class MapMenus : public DrainedErrorQueueAndPreferences {};

// any_cast wants the exact stored type and throws otherwise, and at throws for an absent id. A
// command that stored an int where a std::uint16_t belongs would therefore fail the test even with
// the right number.
template <class T>
T Attribute(const std::shared_ptr<TestMap>& map, int id) {
    return std::any_cast<T>(map->attributes.at(id));
}

// The pointer is converted to shared_ptr<const Base> before it is stored, because a std::any
// holding the non-const pointer type could not be read back as the const one. Writing past the
// commands leaves setCalls and the undo history alone.
void SetInterruptionOf(const std::shared_ptr<TestMap>& map, std::shared_ptr<IInterruption::Base> scheme) {
    map->attributes[MapAttribute::kInterruption] = std::shared_ptr<const IInterruption::Base>(std::move(scheme));
}

// The state is a bit set: quality q contributes 1 << q, and 8 is added when the selected maps
// differ.
TEST_F(MapMenus, QualityStateCarriesEveryQualityAndTheMixedBit) {
    struct Case {
        std::vector<std::uint16_t> qualities;
        std::int32_t state;
    };
    // Worked values: {0, 2} gives 1 + 4 + 8 = 13 and {1, 0} gives 2 + 1 + 8 = 11. Two maps of
    // equal quality add no mixed bit, so {1, 1} is just 2. A stored 3 is reported like 2, as 4,
    // and an empty selection gives 0.
    for (const Case& c : {Case{{}, 0}, Case{{0}, 1}, Case{{1, 1}, 2}, Case{{2}, 4}, Case{{0, 2}, 13}, Case{{3}, 4},
                          Case{{0, 1, 2}, 15}, Case{{1, 0}, 11}}) {
        // A new fixture for each case, since Select adds to the selection and maps of an earlier
        // case would otherwise count too.
        Fixture f;
        for (std::size_t i = 0; i < c.qualities.size(); ++i) {
            const auto map = AddMap(f.model, Rect2(10 + 20.0 * i, 10, 20 + 20.0 * i, 20));
            map->attributes[MapAttribute::kRenderQuality] = c.qualities[i];
            f.view->Select(map);
        }
        EXPECT_EQ(f.view->SelectedMapMenus().GetQualityState(), c.state) << c.qualities.size();
    }
}

TEST_F(MapMenus, SettingAQualityTouchesOnlyTheMapsWithoutIt) {
    Fixture f;
    const auto draft = AddMap(f.model, Rect2(10, 10, 20, 20));
    const auto final = AddMap(f.model, Rect2(30, 10, 40, 20));
    final->attributes[MapAttribute::kRenderQuality] = std::uint16_t(2);
    f.view->SelectList({draft, final});
    // Only draft lacks quality 2, so it gets the single set call and final none.
    f.view->SelectedMapMenus().SetQuality(2);
    EXPECT_EQ(draft->setCalls, 1);
    EXPECT_EQ(final->setCalls, 0);
    // 4 without the mixed bit 8 shows that both maps now hold quality 2.
    EXPECT_EQ(f.view->SelectedMapMenus().GetQualityState(), 4);
    f.view->SelectedMapMenus().SetQuality(2);  // already checked: no change, no undo step
    EXPECT_EQ(UndoSteps(f.model), 1u);
}

// The quality and generalization items of the window's menus, each to its own choice.
TEST_F(MapMenus, TheQualityAndGeneralizationItemsSetTheirChoices) {
    Fixture f;
    const auto map = AddMap(f.model, Rect2(10, 10, 20, 20));
    f.view->Select(map);
    // The order 2, 1, 0 makes each command change what the one before it left, so an item that did
    // nothing would be noticed.
    for (const auto& [item, quality] : {std::pair{40166, 2}, std::pair{40168, 1}, std::pair{40165, 0}}) {
        ASSERT_TRUE(f.view->DoCommand(item));
        EXPECT_EQ(Attribute<std::uint16_t>(map, MapAttribute::kRenderQuality), quality) << item;
    }
    // Again each kind differs from the one before. The loop ends on kind 1, which the check after
    // the Bezier item relies on.
    for (const auto& [item, kind] : {std::pair{40229, 2}, std::pair{40226, 0}, std::pair{40227, 1}}) {
        ASSERT_TRUE(f.view->DoCommand(item));
        EXPECT_EQ(Attribute<GeneralizationKind>(map, MapAttribute::kGeneralizationKind), kind) << item;
    }
    // This item switches the conversion flag only; the kind stays at the 1 set last in the loop.
    ASSERT_TRUE(f.view->DoCommand(40228));
    EXPECT_TRUE(Attribute<bool>(map, MapAttribute::kConvertToBezier));
    EXPECT_EQ(Attribute<GeneralizationKind>(map, MapAttribute::kGeneralizationKind), 1);
}

// States: 0 nothing selected, 1 no selected map has the network, 2 all have it, 3 some do.
TEST_F(MapMenus, TissotTogglesOnWhenMixedAndOffWhenAllOn) {
    Fixture f;
    const auto on = AddMap(f.model, Rect2(10, 10, 20, 20));
    const auto off = AddMap(f.model, Rect2(30, 10, 40, 20));
    on->attributes[MapAttribute::kTissotNetwork] = std::uint16_t(1);
    // The map with the network exists but is not selected yet, so it does not count.
    EXPECT_EQ(f.view->SelectedMapMenus().GetTissotState(), 0);
    f.view->SelectList({on, off});
    EXPECT_EQ(f.view->SelectedMapMenus().GetTissotState(), 3);
    // From the mixed state the toggle switches on, and writes only to the map that was off.
    f.view->SelectedMapMenus().ToggleTissot();
    EXPECT_EQ(Attribute<std::uint16_t>(off, MapAttribute::kTissotNetwork), 1);
    EXPECT_EQ(on->setCalls, 0);
    EXPECT_EQ(f.view->SelectedMapMenus().GetTissotState(), 2);
    // Now both are on, so the same call switches both off.
    f.view->SelectedMapMenus().ToggleTissot();
    EXPECT_EQ(f.view->SelectedMapMenus().GetTissotState(), 1);
    EXPECT_EQ(UndoSteps(f.model), 2u);
}

// The state maps each menu key to 0 (no selected map), 1 (some) or 2 (all). Keys 0 to 2 are the
// generalization kinds, of which a map has one; 0x8000 is the separate Bezier flag.
TEST_F(MapMenus, GeneralizationStatesAndTheBezierToggle) {
    Fixture f;
    // With nothing selected there are no keys at all, unlike the selected box below, which yields
    // every key with 0.
    EXPECT_TRUE(f.view->SelectedMapMenus().GetGeneralizationState().empty());
    const auto box = AddBox(f.model, Rect2(0, 100, 10, 110));
    f.view->Select(box);  // items but no map: every key present, unchecked
    EXPECT_EQ(f.view->SelectedMapMenus().GetGeneralizationState(),
              (std::map<std::int32_t, std::int32_t>{{0, 0}, {1, 0}, {2, 0}, {0x8000, 0}}));
    const auto a = AddMap(f.model, Rect2(10, 10, 20, 20));
    const auto b = AddMap(f.model, Rect2(30, 10, 40, 20));
    b->attributes[MapAttribute::kGeneralizationKind] = kVisvalingamWhyatt;
    a->attributes[MapAttribute::kConvertToBezier] = true;
    b->attributes[MapAttribute::kConvertToBezier] = true;
    // The box is still selected from the step above and has to go, so that only the two maps are
    // counted.
    f.view->DeselectAll();
    f.view->SelectList({a, b});
    // a keeps kind 1 from AddMap and b has kind 2, so each of these keys is held by one map of two
    // and reads 1. Both convert to Bezier, so 0x8000 reads 2.
    EXPECT_EQ(f.view->SelectedMapMenus().GetGeneralizationState(),
              (std::map<std::int32_t, std::int32_t>{{0, 0}, {1, 1}, {2, 1}, {0x8000, 2}}));
    f.view->SelectedMapMenus().SetGeneralization(0x8000);  // all converting: off for all
    EXPECT_FALSE(Attribute<bool>(a, MapAttribute::kConvertToBezier));
    EXPECT_FALSE(Attribute<bool>(b, MapAttribute::kConvertToBezier));
    b->attributes[MapAttribute::kConvertToBezier] = true;
    // The counts restart here, so the checks below see only the calls that follow.
    a->setCalls = b->setCalls = 0;
    EXPECT_EQ(f.view->SelectedMapMenus().GetGeneralizationState().at(0x8000), 1);
    f.view->SelectedMapMenus().SetGeneralization(0x8000);  // one off: on for that one only
    EXPECT_EQ(a->setCalls, 1);
    EXPECT_EQ(b->setCalls, 0);
    // b already has kind 2 and is skipped; for a this is the second set call since the restart.
    f.view->SelectedMapMenus().SetGeneralization(2);
    EXPECT_EQ(Attribute<GeneralizationKind>(a, MapAttribute::kGeneralizationKind), kVisvalingamWhyatt);
    EXPECT_EQ(b->setCalls, 0);
    // The count of a stays at 2, so an unknown key is ignored without any write.
    f.view->SelectedMapMenus().SetGeneralization(7);  // no such method
    EXPECT_EQ(a->setCalls, 2);
}

// The state has a key for each interruption kind from 0 to 10, with the values 0 for none, 1 for
// some and 2 for all of the selected maps.
TEST_F(MapMenus, InterruptionStatesNameTheKindsOfTheMaps) {
    Fixture f;
    const auto a = AddMap(f.model, Rect2(10, 10, 20, 20));
    const auto b = AddMap(f.model, Rect2(30, 10, 40, 20));
    SetInterruptionOf(b, IInterruption::MakeGoodeOceanic());
    f.view->Select(a);
    auto state = f.view->SelectedMapMenus().GetInterruptionState();
    ASSERT_EQ(state.size(), 11u);
    EXPECT_EQ(state.at(0), 2);
    // Select adds b to a, so kind 0 (from a) and kind 3 (from b) are each held by one of two maps.
    f.view->Select(b);
    state = f.view->SelectedMapMenus().GetInterruptionState();
    EXPECT_EQ(state.at(0), 1);
    EXPECT_EQ(state.at(3), 1);
    EXPECT_EQ(state.at(1), 0);
    // Each menu item sets its kind on every map that lacks it.
    struct Item {
        std::int32_t id, kind;
    };
    // Kinds 4 and 8 are left out because they ask for a count in a dialog first; the two tests
    // that follow cover them.
    for (const Item item : {Item{40204, 0}, Item{40207, 1}, Item{40208, 2}, Item{40213, 3}, Item{40212, 5},
                            Item{40206, 6}, Item{40216, 7}, Item{40210, 9}, Item{40211, 10}}) {
        ASSERT_TRUE(f.view->DoCommand(item.id));
        state = f.view->SelectedMapMenus().GetInterruptionState();
        // The chosen kind must read 2, which means both maps took it, and every other key 0, so
        // nothing of the previous kind remains.
        for (std::int32_t k = 0; k <= 10; ++k) EXPECT_EQ(state.at(k), k == item.kind ? 2 : 0) << item.id << " " << k;
    }
}

// Kind 4 opens the gores dialog, which comes back after an answer that is not an integer and
// writes only once it has a count.
TEST_F(MapMenus, TheGoresDialogOffersTheCommonCountAndInsistsOnANumber) {
    Fixture f;
    const auto a = AddMap(f.model, Rect2(10, 10, 20, 20));
    const auto b = AddMap(f.model, Rect2(30, 10, 40, 20));
    SetInterruptionOf(a, IInterruption::MakeGlobeGores(6));
    SetInterruptionOf(b, IInterruption::MakeGlobeGores(8));
    f.view->SelectList({a, b});
    // The first answer is refused with an error and the second accepted, hence two showings of the
    // dialog.
    f.ui->goresAnswers = {"ten", "10"};
    f.view->SelectedMapMenus().SetInterruption(4);
    ASSERT_EQ(f.ui->goresShown.size(), 2u);
    // The maps have 6 and 8 gores, so there is no common number to offer.
    EXPECT_EQ(f.ui->goresShown[0].countText.s, "mixed");
    EXPECT_EQ(f.ui->errors, std::vector<std::string>{"Gores: You must supply an integer value for the gore count"});
    std::uint32_t count = 0;
    bool symmetric = false;
    for (const auto& map : {a, b}) {
        const auto scheme = Attribute<std::shared_ptr<const IInterruption::Base>>(map, MapAttribute::kInterruption);
        // Classify returns the kind and fills in count and symmetric through its references.
        EXPECT_EQ(IInterruption::Classify(*scheme, count, symmetric), IInterruption::kGlobeGores);
        EXPECT_EQ(count, 10u);
    }
    // The refused answer leaves no undo step, and the two maps changed together make one.
    EXPECT_EQ(UndoSteps(f.model), 1u);
    // Now both have 10: the dialog offers 10; cancelling changes nothing.
    f.view->SelectedMapMenus().SetInterruption(4);
    // Both scripted answers were used up by the first call, so this showing ends as a cancel.
    EXPECT_EQ(f.ui->goresShown.back().countText.s, "10");
    EXPECT_EQ(UndoSteps(f.model), 1u);
}

// Kind 8 uses the same dialog in its rosette form. Five gores with formulation 1 describe the
// scheme the map already has, so OK must not write it again.
TEST_F(MapMenus, ARosetteAlreadyThereChangesNothing) {
    Fixture f;
    const auto a = AddMap(f.model, Rect2(10, 10, 20, 20));
    SetInterruptionOf(a, IInterruption::MakeRosette(5, true));
    f.view->Select(a);
    f.ui->goresAnswers = {"5"};
    f.ui->rosetteFormulation = 1;
    f.view->SelectedMapMenus().SetInterruption(8);
    ASSERT_EQ(f.ui->goresShown.size(), 1u);
    EXPECT_TRUE(f.ui->goresShown[0].rosette);
    EXPECT_EQ(f.ui->goresShown[0].countText.s, "5");
    EXPECT_EQ(f.ui->goresShown[0].formulation, 1);
    EXPECT_EQ(a->setCalls, 0);
    // Without any gores map the dialog offers 12.
    const auto plain = AddMap(f.model, Rect2(30, 10, 40, 20));
    // Leaves plain as the only selected map, so there is no existing gore count to offer.
    f.view->DeselectAll();
    f.view->Select(plain);
    f.view->SelectedMapMenus().SetInterruption(4);
    EXPECT_EQ(f.ui->goresShown.back().countText.s, "12");
}

// The flag of ChooseProjectionFromMenu decides between the two outcomes: false changes the
// selected maps that lack the projection, true leaves them and adds a map.
TEST_F(MapMenus, AProjectionChosenWithAModifierAddsAMapInstead) {
    Fixture f;
    const auto a = AddMap(f.model, Rect2(10, 10, 20, 20), "sinusoidal");
    const auto b = AddMap(f.model, Rect2(30, 10, 40, 20), "Mercator");
    f.view->SelectList({a, b});
    std::set<UTF8String> names;
    f.view->SelectedMapMenus().GetProjectionMenuState(names);
    EXPECT_EQ(names, (std::set<UTF8String>{UTF8String("Mercator"), UTF8String("sinusoidal")}));
    f.view->ChooseProjectionFromMenu(UTF8String("Mercator"), false);
    // a was sinusoidal and is written once; b is Mercator already and is skipped.
    EXPECT_EQ(a->setCalls, 1);
    EXPECT_EQ(b->setCalls, 0);
    EXPECT_EQ(Attribute<std::uint16_t>(a, MapAttribute::kProjectionVersion), 0);
    f.view->ChooseProjectionFromMenu(UTF8String("Robinson"), true);
    // The two maps become three. The new one sits at child index 0 and replaces the old selection.
    EXPECT_EQ(TopGroup(f.model)->ChildCount(), 3u);
    ASSERT_EQ(f.view->SelectionCount(), 1u);
    EXPECT_EQ(f.view->GetSelection().front(), TopGroup(f.model)->GetChild(0));
    EXPECT_EQ(b->setCalls, 0);
}

// ValidateGeneralizationLevel returns an empty text for an accepted level and the message to show
// for a refused one.
TEST_F(MapMenus, GeneralizationLevelsOutsideTheOpenRangeAreRefused) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // Both limits are excluded: 0.01 and 100 fail while 0.011 and 99.9 pass. The whole text has to
    // be a number, so "5 units" fails. NaN needs its own case because it compares false with
    // either limit, so a plain out-of-range test would let it through.
    for (const Case c : {Case{"0.01", false}, Case{"100", false}, Case{"0.011", true}, Case{"99.9", true},
                         Case{"1", true}, Case{"5 units", false}, Case{"", false}, Case{"nan", false}}) {
        EXPECT_EQ(MapCommands::ValidateGeneralizationLevel(UTF8String(c.text)).s.empty(), c.accepted) << c.text;
    }
    EXPECT_EQ(MapCommands::ValidateGeneralizationLevel(UTF8String("0")).s,
              "The generalization level must be greater than 0.01 and less than 100.0.");
    Fixture f;
    const auto a = AddMap(f.model, Rect2(10, 10, 20, 20));
    const auto b = AddMap(f.model, Rect2(30, 10, 40, 20));
    f.view->SelectList({a, b});
    // 200 is refused once and 2.5 then goes to both maps in a single undo step.
    f.ui->levelAnswers = {"200", "2.5"};
    f.view->SelectedMapCommands().SetGeneralizationLevel();
    EXPECT_EQ(f.ui->shownText, "1");
    EXPECT_EQ(f.ui->refusals.size(), 1u);
    EXPECT_EQ(Attribute<double>(a, MapAttribute::kGeneralizationLevel), 2.5);
    EXPECT_EQ(Attribute<double>(b, MapAttribute::kGeneralizationLevel), 2.5);
    EXPECT_EQ(UndoSteps(f.model), 1u);
}

TEST_F(MapMenus, DatumOffersTheProjectionsOwnLatitudeWhenUnspecified) {
    Fixture f;
    const auto a = AddMap(f.model, Rect2(10, 10, 20, 20), "Mollweide");
    const auto b = AddMap(f.model, Rect2(30, 10, 40, 20), "Mollweide");
    const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    for (const auto& map : {a, b}) {
        map->attributes[MapAttribute::kDatum] = sphere;
        map->attributes[MapAttribute::kAuxiliaryLatitude] = ProjectionSpec::kUnspecified;
    }
    f.view->SelectList({a, b});
    f.view->SelectedMapCommands().EditDatum();  // cancelled: nothing changes
    // Mollweide is an equal-area map of the sphere only: the authalic latitude.
    EXPECT_EQ(f.ui->offeredLatitude, ProjectionSpec::kAuthalic);
    EXPECT_EQ(UndoSteps(f.model), 0u);
    f.ui->datumAnswer = std::make_shared<const Datum>(Datum::FromName(UTF8String("WGS 84")));
    f.view->SelectedMapCommands().EditDatum();
    EXPECT_EQ(UndoSteps(f.model), 1u);
    for (const auto& map : {a, b}) {
        // Shared pointers compare by address, so both maps must hold the very datum object the
        // dialog returned.
        EXPECT_EQ(Attribute<std::shared_ptr<const Datum>>(map, MapAttribute::kDatum), f.ui->datumAnswer);
        EXPECT_NE(Attribute<ProjectionSpec::AuxiliaryLatitude>(map, MapAttribute::kAuxiliaryLatitude),
                  ProjectionSpec::kUnspecified);
    }
}

// The attribute holds the size in pixels while the dialog shows points, which are pixels divided
// by the resolution: (200, 100) at 2 is (100, 50).
TEST_F(MapMenus, MapSizeWritesOnlyWhatChanged) {
    Fixture f;
    const auto a = AddMap(f.model, Rect2(10, 10, 20, 20));
    a->attributes[MapAttribute::kSize] = Vector2(200, 100);
    a->attributes[MapAttribute::kResolution] = 2.0;
    f.view->Select(a);
    MapAttribute::Values seen;
    f.ui->mapSize = [](ViewDialogs::MapSize& record) { EXPECT_EQ(record.sizeInPoints, Vector2(100, 50)); };
    f.view->SelectedMapCommands().SetMapSizeAndResolution();  // OK without changes: an empty set
    // OK still makes one set call here, but with no values in it, so the number of attributes
    // stays that of a new TestMap.
    EXPECT_EQ(a->setCalls, 1);
    EXPECT_EQ(a->attributes.size(), TestMap().attributes.size());
    f.ui->mapSize = [](ViewDialogs::MapSize& record) { record.resolution = 4; };
    f.view->SelectedMapCommands().SetMapSizeAndResolution();
    EXPECT_EQ(Attribute<double>(a, MapAttribute::kResolution), 4);
    // Only the resolution was edited, so the pixel size stays and the size in points shrinks to
    // (50, 25).
    EXPECT_EQ(Attribute<Vector2>(a, MapAttribute::kSize), Vector2(200, 100));  // size untouched
    f.ui->mapSize = [](ViewDialogs::MapSize& record) { record.sizeInPoints = Vector2(60, 30); };
    f.view->SelectedMapCommands().SetMapSizeAndResolution();
    // The new size in points is converted with the resolution now in force: (60, 30) times 4 is
    // (240, 120).
    EXPECT_EQ(Attribute<Vector2>(a, MapAttribute::kSize), Vector2(240, 120));
}

// OK on the Nominal Scale dialog without a new value leaves the map alone: no rebuild, no undo
// step, the document not marked changed; the dialog is told the map's image size.
TEST_F(MapMenus, NominalScaleWritesOnlyWhatChanged) {
    Fixture f;
    const auto a = AddMap(f.model, Rect2(10, 10, 20, 20));
    a->attributes[MapAttribute::kNominalScale] = 1e-7;
    a->attributes[MapAttribute::kResolution] = 2.0;
    a->attributes[MapAttribute::kSize] = Vector2(200, 100);
    f.view->Select(a);
    // This dialog gets the size in pixels, as stored, not divided by the resolution of 2.
    f.ui->nominalScale = [](ViewDialogs::NominalScale& record) { EXPECT_EQ(record.sizeInPixels, Vector2(200, 100)); };
    f.view->SelectedMapCommands().SetNominalScale();
    // Unlike the map size command, an unchanged OK makes no set call at all, not even an empty
    // one.
    EXPECT_EQ(a->setCalls, 0);
    EXPECT_EQ(UndoSteps(f.model), 0u);
    f.ui->nominalScale = [](ViewDialogs::NominalScale& record) { record.scale = 2e-7; };
    f.view->SelectedMapCommands().SetNominalScale();
    EXPECT_EQ(a->setCalls, 1);
    EXPECT_EQ(Attribute<double>(a, MapAttribute::kNominalScale), 2e-7);
    // Editing the scale writes the scale and leaves the resolution as it was.
    EXPECT_EQ(Attribute<double>(a, MapAttribute::kResolution), 2);
}

}  // namespace
