/*
 * Builds sets of projection menus over pop-ups of a scripted menu service and checks the entries,
 * greying and check marks that the service then holds. The fixture makes a set from the example
 * catalogue for each of its tests, and States() turns the items into a map by registered name that
 * the check and reset tests compare. The last two tests make their own services: one gives the set
 * too few pop-ups, the other goes through Rebuild and the registry and follows which set is
 * current. Modifier keys count at the moment of UpdateChecks, so they are set before it.
 */
#include "../FakeCatalogue.h"
#include "../UIModelTestSupport.h"

#include "uimodel/projectionmenus/ProjectionMenus.h"

#include "BoxRecorder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace PH = ProjectionHierarchy;
using CoreUI::CheckMark;

// A set over the example catalogue on six fresh pop-ups, with the catalogue's own synonyms.
class ProjectionMenuSet : public testing::Test {
protected:
    void SetUp() override {
        // The pop-ups come first because the constructor takes their handles, one for each class,
        // matched by position.
        for (int i = 0; i < 6; ++i) fPopUps.push_back(fServices.menus->CreateMenu());
        const auto catalogue = UIModelTest::ExampleCatalogue();
        // The lambda holds its own copy of the catalogue, so it can still be called after SetUp
        // has returned and the local one is gone.
        fMenus = std::make_unique<ProjectionMenus>(fPopUps, PH::Build(catalogue.Source()),
                                                   [catalogue](const PH::NameRecord& name) { return catalogue.SynonymsOf(name); });
    }

    struct ItemState {
        bool enabled;
        CheckMark mark;
        CheckMark familyMark;  // kNoCheck for an item directly in its class
    };
    // The state of each projection item, by registered name.
    std::map<std::string, ItemState> States() const {
        // Keyed by registered name, not by shown text: the sub-menu item "VIII" appears here as
        // "Hufnagel VIII".
        std::map<std::string, ItemState> states;
        for (const auto& item : fMenus->ProjectionItems()) {
            const auto entry = fServices.menus->Find(item->GetMenuHandle(), item->GetCommand());
            CheckMark familyMark = CoreUI::kNoCheck;
            // The family entry sits in the class pop-up, not in the sub-menu, so it is looked up
            // through the parent's own handle and command. An item without a parent keeps
            // kNoCheck.
            if (const CoreUI::MenuItem* parent = item->GetMenu()->ParentItem())
                familyMark = fServices.menus->Find(parent->GetMenuHandle(), parent->GetCommand())->mark;
            states[fMenus->GetProjectionName(item->GetCommand()).s] = {entry->enabled, entry->mark, familyMark};
        }
        return states;
    }

    PH::NameSet Names(std::initializer_list<const char*> names) {
        PH::NameSet set;
        for (const char* name : names) set.insert(UTF8String(name));
        return set;
    }

    // Declared before fMenus and so destroyed after it: the set can still reach the menu service
    // while it takes its items down.
    UIModelTest::ScriptedServices fServices;
    std::vector<CoreUI::MenuHandle> fPopUps;
    std::unique_ptr<ProjectionMenus> fMenus;
};

TEST_F(ProjectionMenuSet, ClassesBecomePopUpsAndFamiliesSubMenusInCatalogueOrder) {
    const auto& pseudocylindric = fServices.menus->Entries(fPopUps[1]);
    std::vector<std::string> texts;
    for (const auto& entry : pseudocylindric) texts.push_back(entry.text.s);
    // This is not plain string order, which would put the four capitalised names before the
    // lower-case ones. A family takes one place under its own name, however many members it has.
    EXPECT_EQ(texts, (std::vector<std::string>{"Babinet", "Eckert", "elliptical", "homalographic", "homolographic",
                                                "Hufnagel", "Mollweide"}));
    // Position 5 is Hufnagel in the list above. The test stops here if it has no sub-menu, since
    // the lines below read entries through that handle.
    ASSERT_NE(pseudocylindric[5].subMenu, 0u);
    std::vector<std::string> hufnagel;
    for (const auto& entry : fServices.menus->Entries(pseudocylindric[5].subMenu)) hufnagel.push_back(entry.text.s);
    // The sub-menu texts leave out the family word. They run by number: sorting them as text would
    // put IX before VIII.
    EXPECT_EQ(hufnagel, (std::vector<std::string>{"II", "VIII", "IX", "XII"}));
    // A class without projections keeps its pop-up, left empty, so the classes after it do not
    // move up by one.
    EXPECT_TRUE(fServices.menus->Entries(fPopUps[0]).empty());
    EXPECT_EQ(fServices.menus->Entries(fPopUps[2]).size(), 1u);
    EXPECT_EQ(fMenus->ProjectionItems().size(), 18u);

    // The family entry is no command of the set; the item shown as VIII names Hufnagel VIII.
    EXPECT_FALSE(fMenus->OwnsCommand(pseudocylindric[5].command));
    const std::uint32_t viii = fServices.menus->Entries(pseudocylindric[5].subMenu)[1].command;
    EXPECT_TRUE(fMenus->OwnsCommand(viii));
    EXPECT_EQ(fMenus->GetProjectionName(viii), UTF8String("Hufnagel VIII"));
}

TEST_F(ProjectionMenuSet, CommandsOfOtherMenusAreNotOwned) {
    // The item below is a real one from the same menu service, so ownership has to depend on the
    // set and not on whether the command exists. The bare number 40017 further down covers a
    // command that this test gave to no item.
    CoreUI::Menu scripts(fServices.menus->CreateMenu());
    int scriptMenus = 0;
    const auto script = scripts.AppendItem(UTF8String("run.lua"), &scriptMenus, nullptr);
    EXPECT_FALSE(fMenus->OwnsCommand(script->GetCommand()));
    // An unowned command gives an empty name record instead of failing.
    EXPECT_EQ(fMenus->GetProjectionName(script->GetCommand()), PH::NameRecord());
    EXPECT_FALSE(fMenus->OwnsCommand(40017));
    EXPECT_TRUE(fMenus->GetProjectionName(40017).empty());
}

// The check-mark matrix: the names of the selected maps and the modifier keys against the
// greying and marks of the items and their family entries.
TEST_F(ProjectionMenuSet, ChecksFollowTheSelectedMapsAndTheModifierKeys) {
    // A row lists only the items it expects to be marked; an item missing from marked must carry
    // no check. The enabled flag is expected of all items alike.
    struct Case {
        const char* what;
        unsigned modifiers;
        std::vector<const char*> names;
        bool enabled;
        std::map<std::string, std::pair<CheckMark, CheckMark>> marked;  // name: item mark, family mark
        bool modifierDown;
    };
    const CheckMark none = CoreUI::kNoCheck, own = CoreUI::kOwnCheck, system = CoreUI::kSystemCheck;
    // One selected projection gets the system mark, two different ones get the program's own mark,
    // and a family entry gets the own mark in both cases. Eckert IV also marks Hufnagel VIII
    // because the two are synonyms, so both families are marked. The control row selects no map
    // and still expects enabled items, which shows that a modifier key outweighs an empty
    // selection.
    const std::vector<Case> cases = {
        {"no map selected", 0, {}, false, {}, false},
        {"one map: its projection under every synonym and in every family", 0, {"Eckert IV"}, true,
         {{"Eckert IV", {system, own}}, {"Hufnagel VIII", {system, own}}}, false},
        {"a synonym without a family", 0, {"elliptical"}, true,
         {{"Mollweide", {system, none}}, {"Babinet", {system, none}}, {"elliptical", {system, none}},
          {"homalographic", {system, none}}, {"homolographic", {system, none}}},
         false},
        {"two maps of different projections", 0, {"Bonne", "Hufnagel II"}, true,
         {{"Bonne", {own, none}}, {"Hufnagel II", {own, own}}}, false},
        {"a modifier key enables all and checks none", CoreUI::kShiftKey, {"Eckert IV"}, true, {}, true},
        {"control alone", CoreUI::kControlKey, {}, true, {}, true},
        {"alt alone", CoreUI::kAltKey, {"Bonne", "Eckert I"}, true, {}, true},
    };
    for (const Case& c : cases) {
        // All rows share one set, so the marks of the row before are cleared first.
        fMenus->ResetChecks();
        fServices.input->SetModifierKeys(c.modifiers);
        PH::NameSet names;
        for (const char* name : c.names) names.insert(UTF8String(name));
        fMenus->UpdateChecks(names);
        EXPECT_EQ(fMenus->fModifierDown, c.modifierDown) << c.what;
        for (const auto& [name, state] : States()) {
            const auto marked = c.marked.find(name);
            const CheckMark mark = marked == c.marked.end() ? none : marked->second.first;
            EXPECT_EQ(state.enabled, c.enabled) << c.what << ": " << name;
            EXPECT_EQ(state.mark, mark) << c.what << ": " << name;
            // A family holding a marked item carries the program's own mark.
            if (marked != c.marked.end()) {
                // Checked here for marked items only; families that hold no marked item are
                // covered by the pass below.
                EXPECT_EQ(state.familyMark, marked->second.second) << c.what << ": " << name;
            }
        }
        // Gathers one mark for each family. The rfind calls at position 0 are prefix tests, and
        // the text up to the first blank is the key, so "Hufnagel II" and "Hufnagel XII" both land
        // under "Hufnagel".
        std::map<std::string, CheckMark> families;
        for (const auto& [name, state] : States())
            if (name.rfind("Eckert", 0) == 0 || name.rfind("Hufnagel", 0) == 0)
                families[name.substr(0, name.find(' '))] = state.familyMark;
        for (const auto& [family, mark] : families) {
            bool holds = false;
            // For the row with Bonne and Hufnagel II this is true for Hufnagel and false for
            // Eckert, so Eckert must stay unmarked.
            for (const auto& [name, expected] : c.marked) holds |= name.rfind(family, 0) == 0;
            EXPECT_EQ(mark, holds ? own : none) << c.what << ": family " << family;
        }
    }
    // The last row left the alt key down and the flag set. An update with the keys released has to
    // clear the flag again.
    fServices.input->SetModifierKeys(0);
    fMenus->UpdateChecks(Names({"Eckert I"}));
    EXPECT_FALSE(fMenus->fModifierDown);
}

TEST_F(ProjectionMenuSet, ResetChecksGreysAndUnchecksEverything) {
    // Enables the items and sets item and family marks first, so that the reset has something to
    // undo.
    fMenus->UpdateChecks(Names({"Eckert IV", "Mollweide"}));
    fMenus->ResetChecks();
    for (const auto& [name, state] : States()) {
        EXPECT_FALSE(state.enabled) << name;
        EXPECT_EQ(state.mark, CoreUI::kNoCheck) << name;
        EXPECT_EQ(state.familyMark, CoreUI::kNoCheck) << name;
    }
}

TEST_F(ProjectionMenuSet, DestroyingTheSetGivesItsCommandsBack) {
    // The numbers are copied out because the items can no longer be asked once the set is gone.
    std::vector<std::uint32_t> commands;
    for (const auto& item : fMenus->ProjectionItems()) commands.push_back(item->GetCommand());
    fMenus.reset();
    for (std::uint32_t command : commands) EXPECT_EQ(CoreUI::MenuItem::FindByCommand(command), nullptr);
    // The shell's pop-ups keep their entries; the family sub-menus went with the set.
    EXPECT_EQ(fServices.menus->Entries(fPopUps[1]).size(), 7u);
    EXPECT_FALSE(fServices.menus->Exists(fServices.menus->Entries(fPopUps[1])[5].subMenu));
}

TEST(ProjectionMenus, AClassCountThatDiffersFromThePopUpsIsReported) {
    UIModelTest::ScriptedServices services;
    std::vector<CoreUI::MenuHandle> popUps;
    // Five pop-ups against the six classes of the example catalogue.
    for (int i = 0; i < 5; ++i) popUps.push_back(services.menus->CreateMenu());
    // Has to stand before the set is built, because the message is raised during construction.
    BoxRecorder recorder(platform::kAnswerRetry);
    const auto catalogue = UIModelTest::ExampleCatalogue();
    ProjectionMenus menus(popUps, PH::Build(catalogue.Source()));
    const auto texts = recorder.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("The number of projection classes and the number of projection menus are different"),
              std::string::npos);
    EXPECT_EQ(services.menus->Entries(popUps[3]).size(), 1u);  // the five classes that have a pop-up are filled
}

TEST(ProjectionMenus, RebuildOverTheRegistryReplacesTheCurrentSet) {
    UIModelTest::ScriptedServices services;
    // Nothing is current until the first Rebuild.
    EXPECT_EQ(ProjectionMenus::Current(), nullptr);
    std::vector<CoreUI::MenuHandle> popUps;
    for (int i = 0; i < 6; ++i) popUps.push_back(services.menus->CreateMenu());
    const auto first = ProjectionMenus::Rebuild(popUps);
    ASSERT_EQ(ProjectionMenus::Current(), first);

    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    ProjectionManager::GetAllDescriptors(entries);
    // Synonyms are registry entries of their own, so items and entries match in number. Together
    // with the name check below this shows that no entry was left out.
    EXPECT_EQ(first->ProjectionItems().size(), entries.size());
    std::set<std::string> names;
    for (const auto& item : first->ProjectionItems()) {
        EXPECT_TRUE(first->OwnsCommand(item->GetCommand()));
        names.insert(first->GetProjectionName(item->GetCommand()).s);
    }
    for (const auto& entry : entries) EXPECT_EQ(names.count(entry->name.s), 1u) << entry->name.s;

    // One selected map of a registered projection with synonyms: every item of it gets the
    // system mark.
    for (const auto& entry : entries) {
        const auto synonyms = PH::Synonyms(entry->name);
        // The list includes the name itself, so fewer than two means that there is no other name
        // to check.
        if (synonyms.size() < 2) continue;
        PH::NameSet selected = {entry->name};
        first->ResetChecks();
        first->UpdateChecks(selected);
        for (const auto& item : first->ProjectionItems()) {
            const auto state = services.menus->Find(item->GetMenuHandle(), item->GetCommand());
            const auto name = first->GetProjectionName(item->GetCommand());
            const bool synonym = std::find(synonyms.begin(), synonyms.end(), name) != synonyms.end();
            EXPECT_EQ(state->mark, synonym ? CoreUI::kSystemCheck : CoreUI::kNoCheck) << entry->name.s << " / " << name.s;
        }
        // One projection with synonyms is enough for this check.
        break;
    }

    // New pop-ups are needed because a set leaves its entries behind in the old ones, where the
    // second set's items would join them.
    std::vector<CoreUI::MenuHandle> fresh;
    for (int i = 0; i < 6; ++i) fresh.push_back(services.menus->CreateMenu());
    const auto second = ProjectionMenus::Rebuild(fresh);
    EXPECT_EQ(ProjectionMenus::Current(), second);
    EXPECT_NE(second, first);
    // The replaced set is still held here and must not answer for commands of its successor.
    EXPECT_FALSE(first->OwnsCommand(second->ProjectionItems().front()->GetCommand()));
}

}  // namespace
