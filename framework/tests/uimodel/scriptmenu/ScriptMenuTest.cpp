/*
 * Checks how ScriptMenu fills a popup menu and acts on its commands, using headless menus and a
 * fake script runner. A test sets the runner's scripts and running flag, and perhaps the modifier
 * keys, then calls Rebuild, and only then reads the entries or looks up a command for
 * HandleCommand. Greying and edit mode are settled at Rebuild, whereas starting a script depends
 * on the runner's state at the moment of choosing.
 */
#include "../UIModelTestSupport.h"

#include "uimodel/scriptmenu/ScriptMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using CoreUI::HeadlessMenus;
using ScriptMenus::ScriptMenu;

// Records calls instead of running anything. StartScript does not set running, so a test that
// needs a script in progress must set the flag itself.
class FakeRunner final : public ScriptMenus::IScriptRunner {
public:
    std::vector<UTF8String> ListScripts() override { return scripts; }
    bool IsScriptRunning() override { return running; }
    void StartScript(const std::shared_ptr<Model>& model, const UTF8String& path) override {
        started.emplace_back(model, path.s);
    }
    void CancelScript() override { ++cancels; }

    std::vector<UTF8String> scripts;
    bool running = false;
    std::vector<std::pair<std::shared_ptr<Model>, std::string>> started;
    int cancels = 0;
};

// The member order matters: members are initialised as declared, popUp needs services, and menu
// needs both popUp and runner. The fixture keeps its own pointer to the runner, so tests can
// change its state after the menu has received it.
struct MenuFixture {
    UIModelTest::ScriptedServices services;
    CoreUI::MenuHandle popUp = services.menus->CreateMenu();
    std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
    ScriptMenu menu{popUp, runner};

    MenuFixture() {
        // What the menu resource puts there: the rebuild removes it.
        services.menus->AppendSeparator(popUp);
    }
    // Each entry as its text ("-" for a separator), "(grey)" appended when disabled.
    std::vector<std::string> Entries() const {
        std::vector<std::string> texts;
        for (const HeadlessMenus::Entry& entry : services.menus->Entries(popUp))
            texts.push_back(entry.separator ? "-" : entry.text.s + (entry.enabled ? "" : " (grey)"));
        return texts;
    }
    // Matches the bare text, without the " (grey)" that Entries adds. ADD_FAILURE does not stop
    // the test, so a missing entry yields command 0 and the test goes on.
    std::uint32_t CommandOf(const std::string& text) const {
        for (const HeadlessMenus::Entry& entry : services.menus->Entries(popUp))
            if (entry.text.s == text) return entry.command;
        ADD_FAILURE() << "no entry " << text;
        return 0;
    }
};

using Texts = std::vector<std::string>;

TEST(ScriptMenu, WithoutScriptsHoldsAGreyCancelAndASeparator) {
    MenuFixture f;
    f.menu.Rebuild();
    // Exactly one separator may remain; the one added by the fixture would otherwise show up as an
    // extra "-".
    EXPECT_EQ(f.Entries(), Texts({"Cancel script (grey)", "-"}));
}

TEST(ScriptMenu, ListsScriptsByNameInTheRunnersOrderAndGreysThemWhileOneRuns) {
    MenuFixture f;
    // The folder and only the last extension are dropped, so "my.test.lua" is listed as "my.test".
    f.runner->scripts = {UTF8String("/common/Scripts/Alpha.lua"), UTF8String("/user/Scripts/beta.lua"),
                         UTF8String("/user/Scripts/my.test.lua")};
    f.menu.Rebuild();
    EXPECT_EQ(f.Entries(), Texts({"Cancel script (grey)", "-", "Alpha", "beta", "my.test"}));

    f.runner->running = true;
    f.menu.Rebuild();
    EXPECT_EQ(f.Entries(), Texts({"Cancel script", "-", "Alpha (grey)", "beta (grey)", "my.test (grey)"}));

    // A third rebuild shows that entries are replaced, not accumulated, and that the greying is
    // reversed.
    f.runner->running = false;
    f.menu.Rebuild();
    EXPECT_EQ(f.Entries(), Texts({"Cancel script (grey)", "-", "Alpha", "beta", "my.test"}));
}

TEST(ScriptMenu, ChoosingAScriptStartsItOnTheWindowsDocumentUnlessOneRuns) {
    MenuFixture f;
    f.runner->scripts = {UTF8String("/user/Scripts/Alpha.lua")};
    f.menu.Rebuild();
    const auto model = std::make_shared<Model>();
    // Fetched once and used again below without a rebuild, as an open menu would do.
    const std::uint32_t alpha = f.CommandOf("Alpha");
    ASSERT_TRUE(f.menu.OwnsCommand(alpha));
    f.menu.HandleCommand(alpha, model);
    ASSERT_EQ(f.runner->started.size(), 1u);
    EXPECT_EQ(f.runner->started[0].first, model);
    // The runner gets the full path, not the name shown in the menu.
    EXPECT_EQ(f.runner->started[0].second, "/user/Scripts/Alpha.lua");

    // A menu opened before the script started still offers the entry; it does nothing now.
    f.runner->running = true;
    f.menu.HandleCommand(alpha, model);
    EXPECT_EQ(f.runner->started.size(), 1u);
    EXPECT_TRUE(f.services.shell->Edited().empty());
}

TEST(ScriptMenu, CancelScriptAsksTheRunnerToStop) {
    MenuFixture f;
    f.runner->running = true;
    f.menu.Rebuild();
    // Cancelling needs no document, so a null model is passed.
    f.menu.HandleCommand(f.CommandOf("Cancel script"), nullptr);
    EXPECT_EQ(f.runner->cancels, 1);
    EXPECT_TRUE(f.runner->started.empty());
}

TEST(ScriptMenu, EditModeIsDecidedWhenTheMenuOpensAndOpensTheFileInTheEditor) {
    // Each key alone must switch edit mode on. The casts give the braced list a single element
    // type, and the fixture is new in every round, so no state carries over.
    for (const unsigned keys : {unsigned(CoreUI::kShiftKey), unsigned(CoreUI::kControlKey), unsigned(CoreUI::kAltKey)}) {
        SCOPED_TRACE(keys);
        MenuFixture f;
        f.runner->scripts = {UTF8String("/common/Scripts/Alpha.lua"), UTF8String("/user/Scripts/beta.lua")};
        f.runner->running = true;
        f.services.input->SetModifierKeys(keys);
        f.menu.Rebuild();
        EXPECT_TRUE(f.menu.EditMode());
        // Entries stay enabled in edit mode, also while a script runs.
        EXPECT_EQ(f.Entries(), Texts({"Cancel script", "-", "Edit Alpha", "Edit beta"}));

        // Releasing the key before choosing changes nothing.
        f.services.input->SetModifierKeys(0);
        f.menu.HandleCommand(f.CommandOf("Edit beta"), std::make_shared<Model>());
        // The chosen file goes to the shell although a script is running, and the runner is not
        // asked to start it.
        EXPECT_EQ(f.services.shell->Edited(), std::vector<std::string>({"/user/Scripts/beta.lua"}));
        EXPECT_TRUE(f.runner->started.empty());
    }
}

TEST(ScriptMenu, OwnsOnlyTheEntriesOfItsLastRebuild) {
    MenuFixture f;
    f.runner->scripts = {UTF8String("/user/Scripts/Alpha.lua")};
    f.menu.Rebuild();
    f.runner->scripts.clear();
    f.menu.Rebuild();
    // The old entry is gone (its identifier may be handed out again, now to "Cancel script").
    EXPECT_EQ(f.Entries(), Texts({"Cancel script (grey)", "-"}));
    // The offset yields a number that no entry of this menu has; handling it must do nothing.
    f.menu.HandleCommand(f.CommandOf("Cancel script") + 1000, nullptr);
    EXPECT_FALSE(f.menu.OwnsCommand(f.CommandOf("Cancel script") + 1000));
    EXPECT_TRUE(f.runner->started.empty());

    // An entry of another owner in the same pool is not the script menu's.
    CoreUI::Menu other(f.services.menus->CreateMenu());
    // Both menus draw their commands from the same services, so ownership has to be decided by the
    // menu's own entries, not by whether a command exists.
    const auto foreign = other.AppendItem(UTF8String("Sinusoidal"), &other, nullptr);
    EXPECT_FALSE(f.menu.OwnsCommand(foreign->GetCommand()));
    f.menu.HandleCommand(foreign->GetCommand(), nullptr);
    // A foreign command must not be mistaken for "Cancel script" either.
    EXPECT_EQ(f.runner->cancels, 0);
}

}  // namespace
