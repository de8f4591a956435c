// The shell's prompts as the core meets them: the facade hands the core's message boxes and its
// document Open and Save dialogs to the installed prompts, and an unanswered prompt answers as a
// user who cancels.

#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"

#include "PrivatePreferences.h"

#include "controller/documents/DocumentUI.h"
#include "uimodel/coreui/CoreUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Registered while the program's globals are initialised, before the tests run. GoogleTest takes
// ownership of the environment, so it must not be deleted here; the variable exists only for its
// initialiser.
[[maybe_unused]] testing::Environment* const kWinEnvironment = testing::AddGlobalTestEnvironment(new PrivatePreferences);

using ShellPrompts::Answer;
using ShellPrompts::Buttons;
using ShellPrompts::Icon;
using ShellPrompts::ScriptedPrompts;

// Sets the buttons alone and leaves the other fields at their defaults, for checks in which only
// the set of buttons decides the answer.
ShellPrompts::MessageRequest BoxOf(Buttons buttons) {
    ShellPrompts::MessageRequest request;
    request.buttons = buttons;
    return request;
}

// The facade started over scripted prompts, and everything put back afterwards.
class PromptedCore : public testing::Test {
protected:
    void SetUp() override {
        fPrevious = ShellPrompts::Install(fPrompts);
        ShellFacade::Start({});
    }
    // Undone in the reverse order of SetUp, so the facade stops while the scripted prompts are
    // still installed.
    void TearDown() override {
        ShellFacade::Stop();
        ShellPrompts::Install(fPrevious);
    }
    // Created with the fixture, so it exists before SetUp installs it, and a test can queue
    // answers and read the requests through the same object the facade uses.
    std::shared_ptr<ScriptedPrompts> fPrompts = std::make_shared<ScriptedPrompts>();

private:
    std::shared_ptr<ShellPrompts::IPrompts> fPrevious;
};

TEST(ShellPromptsDefaults, APromptNobodyAnswersIsCancelled) {
    ScriptedPrompts prompts;
    // A box with only OK has no way to cancel, so OK is its dismissal; a Yes or No box has no
    // Cancel button and falls back to No.
    EXPECT_EQ(prompts.Message(BoxOf(Buttons::kOk)), Answer::kOk);
    EXPECT_EQ(prompts.Message(BoxOf(Buttons::kOkCancel)), Answer::kCancel);
    EXPECT_EQ(prompts.Message(BoxOf(Buttons::kYesNo)), Answer::kNo);
    EXPECT_EQ(prompts.Message(BoxOf(Buttons::kYesNoCancel)), Answer::kCancel);
    EXPECT_TRUE(prompts.OpenFiles({}).empty());
    EXPECT_FALSE(prompts.SaveFile({}));
    EXPECT_FALSE(prompts.BrowseForFolder({}));
    ShellPrompts::ColorRequest color;
    // One slot is given a value of its own, so that the comparison below can tell colours that
    // were kept from a freshly made set.
    color.customColors[15] = 0x123456;
    const ShellPrompts::ColorAnswer cancelled = prompts.PickColor(color);
    EXPECT_FALSE(cancelled.chosen);
    EXPECT_EQ(cancelled.customColors, color.customColors) << "a cancelled chooser keeps the custom colours";
    EXPECT_EQ(prompts.Print({}).result, ShellPrompts::PrintResult::kCancel);
    using Kind = ScriptedPrompts::Kind;
    // One shared record across the kinds, in the order of the calls above, including those that
    // ended as cancelled.
    EXPECT_EQ(prompts.asked, (std::vector<Kind>{Kind::kMessage, Kind::kMessage, Kind::kMessage, Kind::kMessage,
                                                Kind::kOpen, Kind::kSave, Kind::kFolder, Kind::kColor, Kind::kPrint}));

    // Nothing installed: the process's prompts cancel too.
    const auto previous = ShellPrompts::Install(nullptr);
    // Current still gives a usable object after a null Install, so callers need not test for one.
    EXPECT_EQ(ShellPrompts::Current()->Message(BoxOf(Buttons::kYesNo)), Answer::kNo);
    EXPECT_FALSE(ShellPrompts::Current()->BrowseForFolder({}));
    ShellPrompts::Install(previous);
}

TEST(ShellPromptsDefaults, EachKindTakesItsOwnAnswersInOrder) {
    ScriptedPrompts prompts;
    // The empty entry in the middle is an answer in its own right, a cancelled prompt, and is used
    // up like the others. The calls therefore give a, nothing, b, and then nothing again because
    // the queue has run out.
    prompts.folderAnswers = {std::string("/maps/a"), std::nullopt, std::string("/maps/b")};
    prompts.messageAnswers = {Answer::kYes};
    EXPECT_EQ(prompts.BrowseForFolder({}), std::optional<std::string>("/maps/a"));
    EXPECT_EQ(prompts.Message(BoxOf(Buttons::kYesNo)), Answer::kYes);
    EXPECT_EQ(prompts.BrowseForFolder({}), std::nullopt);
    // The single message answer went to the first box. The folder answers still waiting are not
    // taken for this one, which falls back to No.
    EXPECT_EQ(prompts.Message(BoxOf(Buttons::kYesNo)), Answer::kNo);
    EXPECT_EQ(prompts.BrowseForFolder({}), std::optional<std::string>("/maps/b"));
    EXPECT_EQ(prompts.BrowseForFolder({}), std::nullopt);
}

TEST_F(PromptedCore, TheCoresBoxesArriveWithTheirButtonsIconAndDefault) {
    // Text outside ASCII and a line break, to show that both strings reach the prompt byte for
    // byte.
    const UTF8String caption("Caption \xE2\x88\x82"), text("T\xC5\x8Dky\xC5\x8D\nline two");
    struct Case {
        const char* what;
        std::function<bool()> ask;  // the core's call; its answer as a bool (true for OK or Yes)
        Answer answer;
        Buttons wantButtons;
        Icon wantIcon;
        int wantDefault;
        bool wantResult;
    } cases[] = {
        {"error", [&] { CoreUI::ShowError(caption, text); return true; }, Answer::kOk, Buttons::kOk, Icon::kError, 0, true},
        {"warning", [&] { CoreUI::ShowWarning(caption, text); return true; }, Answer::kOk, Buttons::kOk, Icon::kWarning, 0,
         true},
        {"OK or Cancel, OK", [&] { return CoreUI::AskOKCancel(caption, text); }, Answer::kOk, Buttons::kOkCancel,
         Icon::kQuestion, 0, true},
        {"OK or Cancel, closed", [&] { return CoreUI::AskOKCancel(caption, text); }, Answer::kCancel,
         Buttons::kOkCancel, Icon::kQuestion, 0, false},
        {"Yes or No, Yes default", [&] { return CoreUI::AskYesNo(caption, text, true); }, Answer::kYes,
         Buttons::kYesNo, Icon::kQuestion, 0, true},
        {"Yes or No, No default", [&] { return CoreUI::AskYesNo(caption, text, false); }, Answer::kNo, Buttons::kYesNo,
         Icon::kQuestion, 1, false},
        // A box closed by its close box answers as its own dismissal.
        {"Yes or No, closed", [&] { return CoreUI::AskYesNo(caption, text, true); }, Answer::kCancel, Buttons::kYesNo,
         Icon::kQuestion, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's prompts serve all the cases, so the record is emptied each time; otherwise
        // messages[0] would still be the first case's box.
        fPrompts->messages.clear();
        fPrompts->messageAnswers = {c.answer};
        EXPECT_EQ(c.ask(), c.wantResult);
        ASSERT_EQ(fPrompts->messages.size(), 1u);
        const auto& asked = fPrompts->messages[0];
        EXPECT_EQ(asked.caption, caption.s);
        EXPECT_EQ(asked.text, text.s);
        EXPECT_EQ(asked.buttons, c.wantButtons);
        EXPECT_EQ(asked.icon, c.wantIcon);
        // Counts the buttons from 0, so the Yes or No box that defaults to No expects 1.
        EXPECT_EQ(asked.defaultButton, c.wantDefault);
    }
}

TEST_F(PromptedCore, TheDocumentDialogsAskThePromptsAndTakeTheirPaths) {
    // One answer holding two paths, for a single dialog with a multiple selection, not two answers
    // for two dialogs.
    fPrompts->openAnswers = {{"/maps/a.lum3", "/maps/b.lum3"}};
    DocumentUI::OpenRequest open;
    open.title = UTF8String("Open");
    open.filters = {{UTF8String("Lumora documents"), UTF8String("*.lum3")}};
    open.allowMultiple = true;
    open.bufferUnits = 4096;
    const DocumentUI::OpenAnswer opened = DocumentUI::FileDialogs().AskOpen(open);
    // An ASSERT, because the next line reads the second path and must not run on a shorter list.
    ASSERT_EQ(opened.paths.size(), 2u);
    EXPECT_EQ(opened.paths[1].s, "/maps/b.lum3");
    ASSERT_EQ(fPrompts->opens.size(), 1u);
    EXPECT_TRUE(fPrompts->opens[0].multiple);
    EXPECT_EQ(fPrompts->opens[0].bufferUnits, 4096u);
    ASSERT_EQ(fPrompts->opens[0].filters.size(), 1u);
    EXPECT_EQ(fPrompts->opens[0].filters[0].pattern, "*.lum3");

    // Two answers for the two AskSave calls below: the first chooses a path and type 2, the second
    // cancels.
    fPrompts->saveAnswers = {ShellPrompts::SaveAnswer{"/maps/c.lum3", 2}, std::nullopt};
    DocumentUI::SaveRequest save;
    save.proposedName = UTF8String("Atlas.lum3");
    save.selectedFilter = 2;
    const auto saved = DocumentUI::FileDialogs().AskSave(save);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name.s, "/maps/c.lum3");
    EXPECT_EQ(saved->filter, 2u);
    EXPECT_EQ(fPrompts->saves[0].proposedName, "Atlas.lum3");
    EXPECT_EQ(fPrompts->saves[0].filter, 2u);
    // The same request again takes the queued cancel and comes back empty, so a caller has to test
    // the result before using its name.
    EXPECT_FALSE(DocumentUI::FileDialogs().AskSave(save));
}

}  // namespace
