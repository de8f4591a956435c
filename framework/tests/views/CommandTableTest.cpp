// The document view's command table: every command that reaches the view with its enabling rule,
// written out here as the table the window's menus are built from, checked over a set of
// selections; and the edit, arrange, placement and blend commands, each one transaction.

#include "ViewTestSupport.h"

#include "DrainedErrorQueue.h"

#include "document/pageitems/PlacedImage.h"
#include "document/undo/ModelTransactionManager.h"
#include "map/pageitem/MapPageItem.h"
#include "numerics/graticule/Graticule.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using namespace ViewTest;

namespace {

class Commands : public DrainedErrorQueueAndPreferences {};

// id, item, enabling rule.
struct Row {
    std::int32_t id;
    const char* item;
    const char* rule;
};

// Written out by hand instead of being derived from the view's own table, so that a changed id,
// name or rule there shows up as a failure. A new view command needs a row here too, because the
// number of rows is compared. The rule texts are keys that Expected looks up and have to match its
// spelling exactly.
const Row kTable[] = {
    {57643, "Undo", "undo history not empty"}, {57644, "Redo", "redo history not empty"},
    {57635, "Cut", "selection not empty"}, {57634, "Copy", "selection not empty"},
    {57637, "Paste", "clipboard holds a copy"}, {40029, "Delete", "selection not empty"},
    {40030, "Select All", "always"}, {40114, "Deselect All", "always"},
    {40018, "Bring to Front", "selection not empty"}, {40019, "Send to Back", "selection not empty"},
    {40020, "Bring Forward", "selection not empty"}, {40021, "Send Backward", "selection not empty"},
    {40022, "Group", "two or more items selected"}, {40023, "Ungroup", "only groups selected"},
    {40167, "Align Multiple", "two or more items selected"}, {40178, "Center in Window", "selection not empty"},
    {40179, "Center in Document", "selection not empty"}, {40181, "Cancel Drawing", "a selected item draws"},
    {40182, "Redraw", "selection not empty"},
    {40112, "Export Document...", "always"}, {40113, "Export Selected Items...", "selection not empty"},
    {40231, "Export Animation Frames...", "two map page items"}, {40055, "Place Image...", "always"},
    {40214, "Set Placed Image Resolution...", "one placed image"}, {40039, "Document Layout...", "always"},
    {40191, "Size Document to Content...", "document has page items"}, {57607, "Print...", "always"},
    {57602, "Close", "always"},
    {40156, "New", "always"}, {40232, "New Blended...", "two map page items"}, {40147, "Databases...", "any map"},
    {40157, "Nominal Scale...", "one map"}, {40158, "Map Size and Resolution...", "one map"},
    {40176, "Scale to Window", "any map"}, {40177, "Scale to Document", "any map"}, {40155, "Boundaries...", "one map"},
    {40159, "Graticule...", "any map"}, {40160, "Line Styles...", "one map"},
    {40186, "Distortion Visualization...", "one map"}, {40169, "Tissot Indicatrices", "a map"},
    {40170, "Copy Attributes", "one map"}, {40172, "Paste Attributes...", "any map and copied attributes"},
    {40230, "Generalization Level...", "any map"}, {40226, "None", "selection not empty"},
    {40227, "Douglas-Peucker", "selection not empty"}, {40229, "Visvalingam-Whyatt", "selection not empty"},
    {40228, "Bézier", "selection not empty"}, {40165, "Draft Quality", "a map"}, {40168, "Proof Quality", "a map"},
    {40166, "Final Quality", "a map"},
    {40154, "Change Projection...", "any map"}, {40146, "Reset Projection", "any map"},
    {40145, "Projection Center...", "one map"}, {40115, "Parameters...", "one map with parameters to edit"},
    {40128, "Stretch and Rotation...", "one map"}, {40189, "Undistorted Location...", "one map"},
    {40148, "Datum...", "any map"},
    {40204, "None", "selection not empty"}, {40207, "Boggs", "selection not empty"},
    {40208, "Goode continental", "selection not empty"}, {40213, "Goode oceanic", "selection not empty"},
    {40205, "Gores", "selection not empty"}, {40212, "Hemispheric", "selection not empty"},
    {40206, "McBryde", "selection not empty"}, {40216, "Philbrick", "selection not empty"},
    {40215, "Rosette", "selection not empty"}, {40210, "Segmented", "selection not empty"},
    {40211, "Sinoidal", "selection not empty"},
    {40131, "Zoom In", "always"}, {40132, "Zoom Out", "always"}, {40133, "Fit in Window", "always"},
    {40134, "Actual Size", "always"}, {40135, "Rulers", "always"}, {40136, "Page Boundaries", "always"},
    {40180, "Actual Pixels of Selected Object", "selection reports one resolution"},
    {40102, "Project Point...", "one map"}, {40116, "Add all maps to current document", "always"},
    {40129, "Add all reprojections to current document", "always"},
    {40130, "Add all distortions to current document", "always"}, {40117, "Add test page items", "always"},
    {40143, "Place TestVectorItem...", "always"}, {40079, "Add Layer to Placed Image...", "one placed image"},
};

// The test maps: projection, variant, distortion id, reprojection id.
struct TestMapRow {
    const char* projection;
    std::int32_t variant, distortionId, reprojectionId;
};
// Each row stands for two commands that place the same projection, one as a distortion map and one
// as a reprojection.
const TestMapRow kTestMaps[] = {
    {"sinusoidal", 0, 40061, 40099}, {"Peirce quincuncial", 0, 40062, 40098}, {"Gauss conformal", 0, 40063, 40097},
    {"Eisenlohr", 0, 40064, 40096}, {"Canters EU", 0, 40065, 40094}, {"Lambert conformal conic", 0, 40066, 40100},
    {"Mercator", 1, 40067, 40091}, {"stereographic", 0, 40069, 40089}, {"GS50", 0, 40070, 40088},
    {"van Leeuwen", 0, 40071, 40087}, {"Hammer retroazimuthal back hemisphere", 0, 40072, 40086},
    {"ellipsoidal transverse Mercator", 2, 40073, 40084}, {"ellipsoidal transverse Mercator", 3, 40074, 40083},
    {"quasiazimuthal equal-area apple", 0, 40075, 40082}, {"Hammer retroazimuthal front hemisphere", 1, 40076, 40081},
    {"plate carrée", 0, 40077, 40101}, {"August epicycloidal", 0, 40058, 40095}, {"Dietrich-Kitada", 0, 40078, 40093},
};

// What each rule means for a selection, worked out from the items themselves.
bool Expected(const std::string& rule, LumDocumentView& view, const std::shared_ptr<Model>& model, bool copied) {
    const auto selection = view.GetSelection();
    // The counts are taken from the selected objects alone and the view's enabling code is not
    // asked, so the two answers are reached independently.
    std::size_t maps = 0, drawnMaps = 0, mapPageItems = 0, groups = 0, placed = 0, reporting = 0;
    for (const auto& object : selection) {
        // Maps are recognised by the settings interface, while map page items, groups and placed
        // images go by type name. One object can therefore count both as a map and as a map page
        // item.
        auto* settings = dynamic_cast<MapSettings::Class*>(object.get());
        maps += settings != nullptr;
        // A map page item without settings yet has no quality or Tissot state to show.
        drawnMaps += settings && settings->HasAttribute(MapAttribute::kRenderQuality);
        mapPageItems += object->TypeName() == "MapPageItem";
        groups += object->TypeName() == "Group";
        placed += object->TypeName() == "PImage";
        double r = 0;
        reporting += dynamic_cast<ILumPageItem&>(*object).GetResolution(r);
    }
    const std::size_t n = selection.size();
    if (rule == "always") return true;
    if (rule == "undo history not empty") return model->GetTransactionManager().CanUndo();
    if (rule == "redo history not empty") return model->GetTransactionManager().CanRedo();
    if (rule == "selection not empty") return n > 0;
    // The controller's flag is passed in because the clipboard's state cannot be read from the
    // selection.
    if (rule == "clipboard holds a copy") return copied;
    if (rule == "two or more items selected") return n >= 2;
    if (rule == "only groups selected") return n > 0 && groups == n;
    if (rule == "a selected item draws") return false;  // nothing draws in these documents
    if (rule == "two map page items") return n == 2 && mapPageItems == 2;
    if (rule == "one placed image") return n == 1 && placed == 1;
    if (rule == "document has page items") return TopGroup(model)->ChildCount() > 0;
    if (rule == "one map") return n == 1 && maps == 1;
    if (rule == "any map") return maps > 0;
    if (rule == "a map") return drawnMaps > 0;
    if (rule == "any map and copied attributes") return false;  // nothing copied
    if (rule == "one map with parameters to edit") return false;  // the scripted UI offers none
    if (rule == "selection reports one resolution") return reporting > 0;
    // A misspelt rule fails loudly here; returning false alone would pass for a command that
    // happens to be disabled.
    ADD_FAILURE() << "unknown rule " << rule;
    return false;
}

TEST_F(Commands, EveryCommandOfTheTableIsEnabledByItsRule) {
    Fixture f;
    // The rows that reach the view, the test maps' aside, are this table.
    const auto& table = DocumentViewCommands::Table();
    const auto isTestMap = [](CommandId id) {
        const auto& maps = DocumentViewCommands::TestMaps();
        return std::any_of(maps.begin(), maps.end(),
                           [id](const auto& m) { return m.distortionId == id || m.reprojectionId == id; });
    };
    // Together with the loop below this compares both tables in both directions: equal counts, and
    // each row here found there, so an extra command in the view's table cannot go unnoticed.
    // Shell commands and test maps are left out because other tests cover them.
    EXPECT_EQ(std::count_if(table.begin(), table.end(),
                            [&](const auto& c) {
                                return c.by != DocumentViewCommands::RunBy::kShell && !isTestMap(c.id);
                            }),
              std::ssize(kTable));
    for (const Row& row : kTable) {
        const auto* found = DocumentViewCommands::Find(row.id);
        // Stops before the null pointer would be used in the next line.
        ASSERT_NE(found, nullptr) << row.id;
        EXPECT_EQ(std::string(found->item), row.item);
        EXPECT_NE(found->by, DocumentViewCommands::RunBy::kShell) << row.id;
    }
    // The selections: none on an empty page, a box with a resolution, one stand-in map, three of
    // them, a group with a box, a lone group, two map page items, a placed image.
    const auto check = [&](const char* situation) {
        for (const Row& row : kTable)
            EXPECT_EQ(f.view->IsCommandEnabled(row.id), Expected(row.rule, *f.view, f.model, f.controller->copied))
                << situation << ": " << row.id << " " << row.item;
    };
    check("empty page");
    const auto box = AddBox(f.model, Rect2(10, 10, 20, 20));
    // Gives the box a resolution to report, which the Actual Pixels command depends on.
    box->resolution = 2;
    const auto m1 = AddMap(f.model, Rect2(30, 10, 40, 20));
    const auto m2 = AddMap(f.model, Rect2(50, 10, 60, 20));
    const auto m3 = AddMap(f.model, Rect2(70, 10, 80, 20));
    check("nothing selected");
    f.view->Select(box);
    check("one box");
    // From here on the controller holds a copy, so Paste is expected to be enabled in all the
    // later situations as well.
    f.view->Copy();
    f.view->DeselectAll();
    f.view->Select(m1);
    check("one map");
    // Selecting adds to what is already selected: m1 is still there, which makes three.
    f.view->SelectList({m2, m3});
    check("three maps");
    f.view->DeselectAll();
    f.view->SelectList({box, m1});
    // Grouping leaves the new group as the only selected item, so the next check sees a lone
    // group.
    f.view->Group();
    check("one group");
    f.view->Select(m2);
    check("a group and a map");
    // Takes the grouping back and fills the redo history, which until now was empty. Whatever
    // selection the undo leaves is fine, since Expected reads it from the view.
    f.view->Undo();
    check("after undo");
    f.view->DeselectAll();
    std::shared_ptr<ModelObject> left, right, image;
    {
        // The block commits and closes the transaction before any check runs. Setting the owner
        // puts the three new objects on the page, where they can be selected.
        ModelTransaction transaction(f.model);
        left = f.model->CreateObject(MapPageItem::kTypeName);
        right = f.model->CreateObject(MapPageItem::kTypeName);
        image = f.model->CreateObject(PlacedImage::kTypeName);
        for (const auto& object : {left, right, image}) object->SetOwner(TopGroup(f.model));
        transaction.Commit();
    }
    f.view->SelectList({left, right});
    check("two map page items");
    f.view->DeselectAll();
    f.view->Select(image);
    check("one placed image");
}

// One row per number; the view answers and runs only the rows that reach it, and every command
// it runs from its choice and test-map tables has its row.
TEST_F(Commands, EveryCommandHasOneRowAndTheViewRunsOnlyWhatReachesIt) {
    using DocumentViewCommands::Rule;
    using DocumentViewCommands::RunBy;
    Fixture f;
    // One set finds duplicate rows; the other gathers the ids that the view runs from its choice
    // and test-map tables instead of through a function in the row.
    std::set<CommandId> seen, fromTables;
    for (const auto& item : DocumentViewCommands::GeneralizationItems()) fromTables.insert(item.id);
    for (const auto& item : DocumentViewCommands::QualityItems()) fromTables.insert(item.id);
    for (const auto& item : DocumentViewCommands::InterruptionItems()) fromTables.insert(item.id);
    for (const auto& map : DocumentViewCommands::TestMaps()) fromTables.insert({map.distortionId, map.reprojectionId});
    for (const auto& row : DocumentViewCommands::Table()) {
        const std::int32_t id = Number(row.id);
        // Inserting reports false when the id is already in the set, which is how a repeated row
        // is caught.
        EXPECT_TRUE(seen.insert(row.id).second) << "a second row for " << id;
        // Holds in both directions: a shell row must carry this rule, and no other row may.
        EXPECT_EQ(row.rule == Rule::kNotTheView, row.by == RunBy::kShell) << id;
        if (row.by == RunBy::kView) {
            // Exactly one way to run is allowed. A view row without a function of its own must be
            // in one of the tables, and a row with a function must not be, or the command would
            // have two meanings.
            EXPECT_NE(row.run == nullptr, fromTables.count(row.id) == 0) << id << " " << row.item;
            continue;
        }
        EXPECT_EQ(row.run, nullptr) << id;
        // Neither the window's commands nor the shell's run in the view; the shell answers for its own.
        EXPECT_FALSE(f.view->DoCommand(id)) << id << " " << row.item;
        // Only shell rows must be refused here. The window's own commands do not run in the view
        // either, but the view still answers whether they are enabled.
        if (row.by == RunBy::kShell) {
            EXPECT_FALSE(f.view->IsCommandEnabled(id)) << id << " " << row.item;
        }
    }
    // The opposite direction of the check in the loop: an id offered by a choice or test-map table
    // needs a row as well.
    for (const CommandId id : fromTables) EXPECT_TRUE(seen.count(id)) << Number(id) << " has no row";
    // An id without a row gives null and is neither run nor enabled, rather than raising an error.
    EXPECT_EQ(DocumentViewCommands::Find(12345), nullptr);
    EXPECT_FALSE(f.view->DoCommand(12345));
    EXPECT_FALSE(f.view->IsCommandEnabled(12345));
}

TEST_F(Commands, TestMapItemsPlaceTheirMapAndSelectItAlone) {
    Fixture f;
    const auto box = AddBox(f.model, Rect2(10, 10, 20, 20));
    for (const TestMapRow& row : kTestMaps) {
        for (const bool distortion : {true, false}) {
            // The box is selected before each command, so the single selected item afterwards
            // proves that the old selection was replaced and not added to.
            f.view->Select(box);
            const std::int32_t id = distortion ? row.distortionId : row.reprojectionId;
            EXPECT_TRUE(f.view->IsCommandEnabled(id));
            ASSERT_TRUE(f.view->DoCommand(id));
            const auto selection = f.view->GetSelection();
            ASSERT_EQ(selection.size(), 1u) << id;
            // A new map goes in as the first child, in front of what was there.
            EXPECT_EQ(selection.front(), TopGroup(f.model)->GetChild(0));
            const auto& map = dynamic_cast<TestMap&>(*selection.front());
            EXPECT_EQ(std::any_cast<UTF8String>(map.attributes.at(MapAttribute::kProjectionName)).s, row.projection);
            EXPECT_EQ(std::any_cast<MapPageItemChurnDescriptor::DescriptorKind>(map.attributes.at(MapAttribute::kKind)),
                      distortion ? 2 : 1);
        }
    }
    // 18 rows with two commands each make 36 placements, but the history keeps only the latest 20
    // steps, so the smaller number is expected.
    EXPECT_EQ(UndoSteps(f.model), std::min<std::size_t>(2 * std::size(kTestMaps), 20));
    f.view->DoCommand(40156);  // Map > New: a sinusoidal reprojection
    ASSERT_EQ(f.view->SelectionCount(), 1u);
    EXPECT_EQ(std::any_cast<UTF8String>(dynamic_cast<TestMap&>(*f.view->GetSelection().front())
                                            .attributes.at(MapAttribute::kProjectionName)).s, "sinusoidal");
}

TEST_F(Commands, ClipboardAndDeletionKeepOrRestoreTheSelection) {
    Fixture f;
    const auto a = AddBox(f.model, Rect2(10, 10, 20, 20));
    const auto b = AddBox(f.model, Rect2(30, 10, 40, 20));
    // Cut whose copy fails: nothing deleted, selection empty.
    f.controller->copyFails = true;
    f.view->SelectList({a, b});
    // Cutting copies first and deletes only once the copy has succeeded. With the copy failing
    // both boxes stay, though the selection is still cleared.
    f.view->Cut();
    EXPECT_EQ(TopGroup(f.model)->ChildCount(), 2u);
    EXPECT_EQ(f.view->SelectionCount(), 0u);
    EXPECT_EQ(UndoSteps(f.model), 0u);
    // A refused delete restores the selection and leaves no undo step.
    f.controller->failing = {"DeleteObjects"};
    // The boxes are selected again because the failed cut has emptied the selection; the delete
    // then needs something to refuse and to restore.
    f.view->SelectList({a, b});
    f.view->Delete();
    EXPECT_EQ(f.view->SelectionCount(), 2u);
    EXPECT_EQ(TopGroup(f.model)->ChildCount(), 2u);
    EXPECT_EQ(UndoSteps(f.model), 0u);
    f.controller->failing.clear();
    f.controller->copyFails = false;
    f.view->Cut();
    EXPECT_EQ(TopGroup(f.model)->ChildCount(), 0u);
    // Only the successful cut is recorded, as a single step for both boxes; the two failures
    // before it have left nothing behind.
    EXPECT_EQ(UndoSteps(f.model), 1u);
    // 57637 is Paste, which the successful cut has just made available.
    EXPECT_TRUE(f.view->IsCommandEnabled(57637));
    // Paste selects what it pasted.
    f.controller->pasteResult = {a};
    f.view->Paste();
    EXPECT_EQ(f.view->GetSelection(), LumViewBase::Objects{a});
    f.controller->failing = {"Paste"};
    // A refused paste keeps the earlier selection, here still the box from the successful one.
    f.view->Paste();
    EXPECT_EQ(f.view->GetSelection(), LumViewBase::Objects{a});
}

TEST_F(Commands, GroupAndUngroupSelectTheirResult) {
    Fixture f;
    const auto a = AddBox(f.model, Rect2(10, 10, 20, 20));
    const auto b = AddBox(f.model, Rect2(30, 10, 40, 20));
    f.view->Select(a);
    // 40022 is Group, which needs at least two items and has only one at this point.
    EXPECT_FALSE(f.view->IsCommandEnabled(40022));
    // Adds to the selection, so both boxes go into the group, as the two children below confirm.
    f.view->Select(b);
    f.view->Group();
    ASSERT_EQ(f.view->SelectionCount(), 1u);
    const auto group = f.view->GetSelection().front();
    EXPECT_EQ(group->TypeName(), "Group");
    EXPECT_EQ(group->ChildCount(), 2u);
    // The added box joins the selected group, which is enough to disable Ungroup, 40023.
    f.view->Select(AddBox(f.model, Rect2(50, 10, 60, 20)));
    EXPECT_FALSE(f.view->IsCommandEnabled(40023));  // not every selected item is a group
    f.view->DeselectAll();
    f.view->Select(group);
    f.view->Ungroup();
    const auto selection = f.view->GetSelection();
    // Compared as a set, because the order in which the released members are selected is not part
    // of the rule.
    const std::set<std::shared_ptr<ModelObject>> members(selection.begin(), selection.end());
    EXPECT_EQ(members, (std::set<std::shared_ptr<ModelObject>>{a, b}));
}

TEST_F(Commands, NewBlendedOffersTheLeftMapAsTheStart) {
    Fixture f;
    std::shared_ptr<ModelObject> left, right;
    {
        ModelTransaction transaction(f.model);
        left = f.model->CreateObject(MapPageItem::kTypeName);
        right = f.model->CreateObject(MapPageItem::kTypeName);
        left->SetOwner(TopGroup(f.model));
        right->SetOwner(TopGroup(f.model));
        // Moves one map 200 points to the right so that left and right are settled by position.
        // Both would otherwise lie in the same place.
        dynamic_cast<ILumPageItem&>(*right).Translate(Vector2(200, 0));
        transaction.Commit();
    }
    // The right map is selected first on purpose: an order taken from the selection would offer it
    // as the start and fail the check below.
    f.view->Select(right);
    f.view->Select(left);
    f.ui->blendAnswer = 0.25;
    f.view->NewBlended();
    EXPECT_EQ(f.ui->blendOffered, (std::vector<std::shared_ptr<ModelObject>>{left, right}));
    EXPECT_EQ(f.ui->blended, (std::vector<std::shared_ptr<ModelObject>>{left, right}));
    f.ui->blendAnswer = 1.5;
    // 0.25 is accepted, while answers above 1 and below 0 throw, so the blend position has to lie
    // within 0 to 1.
    EXPECT_THROW(f.view->NewBlended(), std::range_error);
    f.ui->blendAnswer = -0.5;
    EXPECT_THROW(f.view->NewBlended(), std::range_error);
}

TEST_F(Commands, ChangeProjectionAndGraticuleAreEachOneStepForAllMaps) {
    Fixture f;
    const auto a = AddMap(f.model, Rect2(10, 10, 20, 20), "sinusoidal");
    const auto b = AddMap(f.model, Rect2(30, 10, 40, 20), "Mercator");
    const auto c = AddMap(f.model, Rect2(50, 10, 60, 20), "Mercator");
    f.view->SelectList({a, b, c});
    f.ui->newProjection = "Robinson";
    f.view->SelectedMapCommands().ChangeProjection();
    // The map selected first is sinusoidal, yet Mercator is offered: capital M, 77, sorts before
    // small s, 115, when the names are compared byte by byte.
    EXPECT_EQ(f.ui->offeredProjection, "Mercator");  // first in byte order
    // Three maps change in one transaction, so a single undo would take all of them back together.
    EXPECT_EQ(UndoSteps(f.model), 1u);
    for (const auto& map : {a, b, c})
        EXPECT_EQ(std::any_cast<ChangeProjectionDialogOutput>(map->attributes.at(MapAttribute::kChangeProjection))
                      .fProjectionName.s,
                  "Robinson");
    f.ui->graticuleAnswer = Graticule::Create(15, 15);
    const std::shared_ptr<const Graticule::Class> thirty = Graticule::Create(30, 30);
    // Written straight into the maps, outside any transaction. It sets the state that undo must
    // return to without adding a step of its own.
    for (const auto& map : {a, b, c}) map->attributes[MapAttribute::kGraticule] = thirty;
    f.view->SelectedMapCommands().EditGraticule();
    EXPECT_EQ(UndoSteps(f.model), 2u);
    // The comparison is between pointers, so all three maps must hold the very graticule the
    // dialog answered with, not merely an equal one.
    for (const auto& map : {a, b, c})
        EXPECT_EQ(std::any_cast<std::shared_ptr<const Graticule::Class>>(map->attributes.at(MapAttribute::kGraticule)),
                  f.ui->graticuleAnswer);
    // One undo is enough to bring the earlier graticule back on every map, while the projection
    // change stays in the history.
    f.view->Undo();
    for (const auto& map : {a, b, c})
        EXPECT_EQ(std::any_cast<std::shared_ptr<const Graticule::Class>>(map->attributes.at(MapAttribute::kGraticule)), thirty);
}

TEST_F(Commands, AFailingCommandLeavesNoChangeAndNoUndoStep) {
    Fixture f;
    const auto a = AddMap(f.model, Rect2(10, 10, 20, 20));
    const auto b = AddMap(f.model, Rect2(30, 10, 40, 20));
    f.view->SelectList({a, b});
    // The controller refuses the operations named here, which lets the command start and then fail
    // while it is changing the maps.
    f.controller->failing = {"SetMapAttributes"};
    f.view->SelectedMapMenus().SetQuality(2);
    // Both maps are checked, so that a change that reached only one of them before the failure
    // would show up.
    EXPECT_EQ(std::any_cast<std::uint16_t>(a->attributes.at(MapAttribute::kRenderQuality)), 0);
    EXPECT_EQ(std::any_cast<std::uint16_t>(b->attributes.at(MapAttribute::kRenderQuality)), 0);
    EXPECT_EQ(UndoSteps(f.model), 0u);
    f.controller->failing.clear();
    // The same command without the refusal shows that the failure has not left a transaction open
    // that would block or swallow later changes.
    f.view->SelectedMapMenus().SetQuality(2);
    EXPECT_EQ(UndoSteps(f.model), 1u);
    // Undo and redo each cover both maps in one move; the first map is looked at after the undo
    // and the second after the redo.
    f.view->Undo();
    EXPECT_EQ(std::any_cast<std::uint16_t>(a->attributes.at(MapAttribute::kRenderQuality)), 0);
    f.view->Redo();
    EXPECT_EQ(std::any_cast<std::uint16_t>(b->attributes.at(MapAttribute::kRenderQuality)), 2);
}

}  // namespace
