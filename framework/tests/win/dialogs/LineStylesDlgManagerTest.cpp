// The Line Styles dialog: dash patterns read and written, the three modes with the definitions
// kept aside, the fields that define or leave undefined each attribute, the final style with its
// hidden notes, the colour well through the Choose Color prompt and its custom colours, clearing
// a branch, and OK's transparency question.

#include "win/portable/dialogs/LineStylesDlgManager.h"

#include "win/portable/ShellPrompts.h"

#include "FormTestSupport.h"

#include "mapdata/styles/BuiltInPaths.h"

namespace {

using LineStylesDlg = WinForms::LineStylesDlgManager;
using WinForms::HeadlessControls;

// Parsing and formatting are static, so they are tested here without opening a dialog or using the
// fixture.
TEST(DashPattern, TextsAreReadAndWritten) {
    // Refused rows expect {9}, the value the vector holds before the call: a refusal must leave
    // the caller's dashes alone, while "none" must empty them. Blanks, commas and semicolons
    // separate in any mixture. 1e39 is a fine double but exceeds the largest float, about 3.4e38,
    // and "0.51.5" must not be split into 0.51 and .5.
    const struct {
        const char* text;
        bool accepted;
        std::vector<float> dashes;
    } reads[] = {
        {"36, 18", true, {36, 18}},     {"36;18", true, {36, 18}},      {"36 18", true, {36, 18}},
        {"  36 ,; 18  ", true, {36, 18}}, {"NONE", true, {}},           {" none ", true, {}},
        {"3 1.5 0.25", true, {3, 1.5f, 0.25f}}, {"36x", false, {9}},    {"36 x", false, {9}},
        {"", false, {9}},               {"   ", false, {9}},            {"none 3", false, {9}},
        // No line is drawn with a negative, infinite or undefined length.
        {"0 0", true, {0, 0}},          {"-1 2", false, {9}},           {"2 -0.5", false, {9}},
        {"1e39", false, {9}},           {"infinity", false, {9}},       {"NaN", false, {9}},
        {"0.51.5", false, {9}},
    };
    // 400 nines overflow even a double, which ends near 1.8e308. The good "1" before them checks
    // that a list failing halfway does not leave its first part in the vector.
    const std::string digits(400, '9');
    std::vector<float> untouched{9};
    EXPECT_FALSE(LineStylesDlg::ParseDashPattern("1 " + digits, untouched));
    EXPECT_EQ(untouched, std::vector<float>{9});
    for (const auto& r : reads) {
        // Filled afresh for each row, so an earlier row's dashes cannot pass for this one's.
        std::vector<float> dashes{9};
        EXPECT_EQ(LineStylesDlg::ParseDashPattern(r.text, dashes), r.accepted) << r.text;
        EXPECT_EQ(dashes, r.dashes) << r.text;
    }
    // Writing rounds: 0.12345 comes out as 0.1235.
    const std::pair<std::vector<float>, const char*> writes[] = {
        {{36, 18}, "36 18"}, {{3, 1.5f}, "3 1.5"}, {{}, "none"}, {{0.12345f, 2}, "0.1235 2"}};
    for (const auto& [dashes, text] : writes) {
        EXPECT_EQ(LineStylesDlg::FormatDashPattern(dashes), text);
        // The round trip is compared as text and not as numbers. After rounding, 0.1235 is not
        // 0.12345 any more, but writing it again must give the same text.
        std::vector<float> back;
        EXPECT_TRUE(LineStylesDlg::ParseDashPattern(text, back));
        EXPECT_EQ(LineStylesDlg::FormatDashPattern(back), text);
    }
}

// Drives the dialog through its tree, its mode box and its fields, with scripted answers in place
// of the colour chooser. Unlike a dialog that answers only on OK, this one is expected to put
// edits into fResult as they are made: many tests read entries from it without pressing OK.
class LineStylesDialog : public FormTest {
protected:
    // The base class is set up first and torn down last. Install returns the prompts that were
    // active before, and they are kept so that TearDown can put them back.
    void SetUp() override {
        FormTest::SetUp();
        fPreviousPrompts = ShellPrompts::Install(fPrompts);
        std::set<Path> names;
        LineStyles::StyleNames(names);
        fInput.shown.insert(names.begin(), names.end());
        // Added by hand to the paths of the built-in styles, so that the tree surely has the
        // Coverage / City branch that the OK test walks to.
        fInput.shown.insert(StylePath::kCoverageCity);
        // A default LineStyles is not empty: the tests count on its definitions, such as 225 for
        // the graticule's colour components and 0.5 for its width.
        fInput.styles = std::make_shared<LineStyles>();
    }
    // Without this the scripted prompts would stay installed after the test and answer for
    // whatever runs next.
    void TearDown() override {
        ShellPrompts::Install(fPreviousPrompts);
        FormTest::TearDown();
    }
    // May be called several times in one test. The controls are replaced along with the dialog, so
    // an ended state, typed texts or a focus left by the last one do not carry over.
    void OpenDialog() {
        fDialog = std::make_unique<LineStylesDlg>(fInput, fResult);
        fControls = HeadlessControls();
        Open(*fDialog, fControls);
    }
    // Selects a tree item by its labels from the top level down, with 0 standing for not found.
    // The ASSERT leaves only this helper: the test itself goes on, with the previous item still
    // selected, so later failures may just follow from this one.
    void Go(const std::vector<std::string>& item) {
        const WinForms::TreeItem at = fControls.FindTreeItem(LineStylesDlg::kTree, item);
        ASSERT_NE(at, 0u) << item.back();
        fControls.ClickTreeItem(*fDialog, LineStylesDlg::kTree, at);
    }
    void Mode(int mode) { fControls.Choose(*fDialog, LineStylesDlg::kMode, mode); }
    void Type(int id, const std::string& text) { fControls.Type(*fDialog, id, text); }
    std::string Text(int id) const { return fControls.Text(id); }
    bool Shown(int id) const { return fControls.IsVisible(id); }
    // Reads the style defined at exactly this path, not the final one with inherited attributes.
    // An ASSERT cannot be used in a function that returns a value, so a missing entry is recorded
    // as a failure and a default style is returned.
    LineStyle Entry(const Path& path) const {
        LineStyle style;
        EXPECT_TRUE(fResult->Find(path, style)) << path.GetString().s;
        return style;
    }

    // Shared with the installed prompts, so a test can queue answers in it and afterwards read the
    // requests the dialog made.
    std::shared_ptr<ShellPrompts::ScriptedPrompts> fPrompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    LineStylesDlg::Input fInput;
    // Declared before fDialog so that it outlives the dialog, which writes its edits here.
    std::shared_ptr<LineStyles> fResult;
    std::unique_ptr<LineStylesDlg> fDialog;
    HeadlessControls fControls;

private:
    std::shared_ptr<ShellPrompts::IPrompts> fPreviousPrompts;
};

TEST_F(LineStylesDialog, OpensOnTheGraticuleWithItsDefinitionAndFinalStyle) {
    OpenDialog();
    EXPECT_EQ(fControls.At(LineStylesDlg::kMode).items,
              (std::vector<std::string>{"Use parent's attributes", "Define new attributes:", "Hide coverage and all children"}));
    EXPECT_EQ(fControls.Selection(LineStylesDlg::kMode), LineStylesDlg::kDefine);
    EXPECT_NE(fControls.TreeText(LineStylesDlg::kTree).find("+Graticule*\n"), std::string::npos);
    // rfind with position 0 can only match at the very start, so this is a test for the prefix
    // "Map", the root of the tree.
    EXPECT_EQ(fControls.TreeText(LineStylesDlg::kTree).rfind("Map\n", 0), 0u);
    for (int id : {LineStylesDlg::kRed, LineStylesDlg::kGreen, LineStylesDlg::kBlue, LineStylesDlg::kAlpha})
        EXPECT_EQ(Text(id), "225") << id;
    EXPECT_EQ(Text(LineStylesDlg::kWidth), "0.5");
    // The graticule defines no dashes, so its own field is empty, while the final style below
    // still has to settle on something and shows "none".
    EXPECT_EQ(Text(LineStylesDlg::kDashes), "");
    EXPECT_EQ(Text(LineStylesDlg::kFinalDashes), "none");
    EXPECT_EQ(Text(LineStylesDlg::kHiddenNote), "");
    EXPECT_TRUE(Shown(LineStylesDlg::kRed) && Shown(LineStylesDlg::kDashesLabel) && Shown(LineStylesDlg::kFinalWell));
    const WinForms::ColorWell& well = fControls.At(LineStylesDlg::kWell).well;
    EXPECT_TRUE(well.hasColor && well.enabled);
    // The fields count from 0 to 255, but the well holds a fraction: 225 becomes about 0.88.
    EXPECT_NEAR(well.alpha, 225 / 255.0, 1e-6);
    EXPECT_TRUE(fControls.At(LineStylesDlg::kWell).custom);
    EXPECT_FALSE(fControls.At(LineStylesDlg::kFinalWell).well.enabled);
    EXPECT_EQ(Text(LineStylesDlg::kHelp).rfind("Final drawing styles are created by applying attributes", 0), 0u);
    EXPECT_NE(Text(LineStylesDlg::kDashHelp).find("\"36 18\""), std::string::npos);

    // The prime meridian's own width over the graticule's colour.
    Go({"Graticule", "Meridian", "Prime meridian"});
    // The red field holds the item's own definition, and the final fields hold the outcome after
    // inheritance. The final width of 1 replaces the 0.5 seen on the graticule above.
    EXPECT_EQ(Text(LineStylesDlg::kRed), "77");
    EXPECT_EQ(Text(LineStylesDlg::kFinalAlpha), "225");
    EXPECT_EQ(Text(LineStylesDlg::kFinalWidth), "1");
}

TEST_F(LineStylesDialog, TheModesDefineHideAndKeepRemovedDefinitions) {
    OpenDialog();
    Go({"Graticule", "Meridian"});
    // This path has no definition of its own, so the dialog picks the parent mode, hides the
    // editing fields and shows the inherited 225 in the final style.
    EXPECT_EQ(fControls.Selection(LineStylesDlg::kMode), LineStylesDlg::kUseParent);
    EXPECT_FALSE(Shown(LineStylesDlg::kRed) || Shown(LineStylesDlg::kWell) || Shown(LineStylesDlg::kRedLabel));
    EXPECT_EQ(Text(LineStylesDlg::kFinalRed), "225");

    // Starting a definition makes an entry with nothing but visible set. The colour, width and
    // dashes stay undefined and go on coming from the parents until something is typed.
    Mode(LineStylesDlg::kDefine);
    LineStyle defined = Entry(StylePath::kGraticuleMeridian);
    EXPECT_TRUE(defined.HasVisible() && defined.GetVisible());
    EXPECT_FALSE(defined.HasRed() || defined.HasWidth() || defined.HasDashes());
    EXPECT_TRUE(Shown(LineStylesDlg::kRed));
    EXPECT_EQ(Text(LineStylesDlg::kRed), "");
    Type(LineStylesDlg::kWidth, "2");
    Type(LineStylesDlg::kDashes, "36, 18");
    EXPECT_EQ(Text(LineStylesDlg::kFinalWidth), "2");
    EXPECT_EQ(Text(LineStylesDlg::kFinalDashes), "36 18");

    // Going back to the parent removes the entry from the result, and the final width drops from
    // the typed 2 to the inherited 0.5. The dialog keeps the removed definition, or the next
    // switch could not restore it.
    Mode(LineStylesDlg::kUseParent);
    LineStyle gone;
    EXPECT_FALSE(fResult->Find(StylePath::kGraticuleMeridian, gone));
    EXPECT_EQ(Text(LineStylesDlg::kFinalWidth), "0.5");
    Mode(LineStylesDlg::kDefine);
    defined = Entry(StylePath::kGraticuleMeridian);
    EXPECT_EQ(defined.GetWidth(), 2);
    EXPECT_EQ(defined.GetDashes(), (std::vector<float>{36, 18}));
    // Typed as "36, 18" and shown as "36 18": the text is rebuilt from the stored numbers, not
    // remembered as typed.
    EXPECT_EQ(Text(LineStylesDlg::kDashes), "36 18");

    // Hiding a level hides everything below it.
    Go({"Graticule"});
    Mode(LineStylesDlg::kHide);
    EXPECT_EQ(Text(LineStylesDlg::kHiddenNote), "This coverage will not be drawn because it is hidden at this level");
    EXPECT_FALSE(Shown(LineStylesDlg::kRed) || Shown(LineStylesDlg::kFinalRed) || Shown(LineStylesDlg::kFinalWellLabel));
    // The tropic has a definition of its own, so its editing fields remain although the level
    // above hides it. Only its final style gives way to the note, which names a parent here and
    // "this level" on the hidden item itself.
    Go({"Graticule", "Parallel", "Tropic"});
    EXPECT_EQ(Text(LineStylesDlg::kHiddenNote), "This coverage will not be drawn because it is hidden by a parent definition");
    EXPECT_TRUE(Shown(LineStylesDlg::kRed));
    EXPECT_FALSE(Shown(LineStylesDlg::kFinalRed));
    // Defining the graticule again brings its attributes back.
    Go({"Graticule"});
    Mode(LineStylesDlg::kDefine);
    // Hiding must not wipe the attributes: 225 is back without being typed again.
    EXPECT_EQ(Text(LineStylesDlg::kRed), "225");
    EXPECT_EQ(Text(LineStylesDlg::kHiddenNote), "");
}

TEST_F(LineStylesDialog, FieldsThatDoNotReadLeaveTheirAttributeUndefined) {
    OpenDialog();
    Go({"Graticule", "Parallel"});
    Mode(LineStylesDlg::kDefine);
    // The third member points to the Has function of the attribute under test, so one loop can
    // serve red, alpha, width and dashes.
    const struct {
        int field;
        const char* text;
        bool (LineStyle::*has)() const;
        bool defined;
    } cases[] = {
        {LineStylesDlg::kRed, "256", &LineStyle::HasRed, false},  {LineStylesDlg::kRed, "255", &LineStyle::HasRed, true},
        {LineStylesDlg::kRed, "-1", &LineStyle::HasRed, false},   {LineStylesDlg::kAlpha, "0", &LineStyle::HasAlpha, true},
        {LineStylesDlg::kWidth, "-1", &LineStyle::HasWidth, false}, {LineStylesDlg::kWidth, "0", &LineStyle::HasWidth, true},
        {LineStylesDlg::kDashes, "36x", &LineStyle::HasDashes, false},
        {LineStylesDlg::kDashes, "NONE", &LineStyle::HasDashes, true}, {LineStylesDlg::kDashes, "", &LineStyle::HasDashes, false},
    };
    // The rows share one definition and build on each other. Red goes from 256 to 255 to -1, that
    // is undefined, defined, undefined: a text that does not read removes the earlier value and
    // does not leave the 255 in place.
    for (const auto& c : cases) {
        Type(c.field, c.text);
        const LineStyle entry = Entry(StylePath::kGraticuleParallel);
        EXPECT_EQ((entry.*c.has)(), c.defined) << c.field << " " << c.text;
        // The entry survives with visible alone, so an unreadable field never turns the path back
        // to its parent's attributes.
        EXPECT_TRUE(entry.GetVisible());
    }
    Type(LineStylesDlg::kRed, "255");
    // The field's 0 to 255 is stored as 0 to 1, and 255 / 255 is exactly 1, so an exact comparison
    // is right.
    EXPECT_EQ(Entry(StylePath::kGraticuleParallel).GetRed(), 1.0f);
    // A colour needs all four components: with one missing the well has none.
    Type(LineStylesDlg::kGreen, "10");
    Type(LineStylesDlg::kBlue, "20");
    EXPECT_TRUE(fControls.At(LineStylesDlg::kWell).well.hasColor);
    Type(LineStylesDlg::kRed, "256");
    EXPECT_FALSE(fControls.At(LineStylesDlg::kWell).well.hasColor);
}

TEST_F(LineStylesDialog, TheColourWellPicksThroughTheColourChooser) {
    // Stores 20 colours where the chooser has room for 16. The extra four must not upset the
    // request, and the list written back afterwards has 16 entries.
    PreferenceStore::SetUInt32List(UTF8String("winCustomColors"), std::vector<std::uint32_t>(20, 0x123456));
    OpenDialog();
    Go({"Graticule", "Parallel"});
    Mode(LineStylesDlg::kDefine);
    Type(LineStylesDlg::kAlpha, "128");
    ShellPrompts::ColorAnswer answer;
    answer.chosen = true;
    // The low byte is red and the next ones green and blue: 0x10 is 16, 0x22 is 34, 0x38 is 56.
    answer.color = 0x00382210;  // red 16, green 34, blue 56
    answer.customColors.fill(0xABCDEF);
    // Queued before the click, because the prompt is answered while the click is being handled.
    fPrompts->colorAnswers.push_back(answer);
    fControls.Click(*fDialog, LineStylesDlg::kWell);
    // Fatal, since the next checks index into the list of requests.
    ASSERT_EQ(fPrompts->colors.size(), 1u);
    // The chooser starts from the colour the well showed last (the graticule's grey: the parallel
    // has none yet) and the first 16 custom colours.
    EXPECT_EQ(fPrompts->colors[0].color, 0x00E1E1E1u);
    EXPECT_EQ(fPrompts->colors[0].customColors[15], 0x123456u);
    EXPECT_EQ(Text(LineStylesDlg::kRed), "16");
    EXPECT_EQ(Text(LineStylesDlg::kGreen), "34");
    EXPECT_EQ(Text(LineStylesDlg::kBlue), "56");
    // The chooser deals in red, green and blue only, so the alpha typed before must come through
    // unchanged.
    EXPECT_EQ(Text(LineStylesDlg::kAlpha), "128");
    const LineStyle entry = Entry(StylePath::kGraticuleParallel);
    EXPECT_EQ(entry.GetBlue(), 56 / 255.0f);
    EXPECT_EQ(entry.GetAlpha(), 128 / 255.0f);
    EXPECT_EQ(PreferenceStore::GetUInt32List(UTF8String("winCustomColors"), {}), std::vector<std::uint32_t>(16, 0xABCDEF));

    // An alpha that does not read becomes 255; a cancelled chooser changes nothing but still
    // stores the custom colours, as the user left them before Cancel.
    Type(LineStylesDlg::kAlpha, "half");
    // Now pure red: the low byte gives 255, and green and blue become 0. The copy queued next
    // keeps chosen and the custom colours from the first answer.
    answer.color = 0x000000FF;
    fPrompts->colorAnswers.push_back(answer);
    fControls.Click(*fDialog, LineStylesDlg::kWell);
    EXPECT_EQ(Text(LineStylesDlg::kAlpha), "255");
    EXPECT_EQ(Text(LineStylesDlg::kRed), "255");
    // The second request starts from the first pick. The unreadable alpha has left the well
    // without a colour, so the dialog must remember the last one it showed.
    EXPECT_EQ(fPrompts->colors[1].color, 0x00382210u);
    // chosen is not set, and the test relies on its default meaning cancelled. The white in color
    // is there to be ignored: red must stay 255 and green 0.
    ShellPrompts::ColorAnswer cancelled;
    cancelled.color = 0x00FFFFFF;
    cancelled.customColors.fill(0xABCDEF);
    cancelled.customColors[0] = 0x00102030;  // added in the chooser, then Cancel
    fPrompts->colorAnswers.push_back(cancelled);
    fControls.Click(*fDialog, LineStylesDlg::kWell);
    EXPECT_EQ(Text(LineStylesDlg::kRed), "255");
    EXPECT_EQ(Text(LineStylesDlg::kGreen), "0");
    std::vector<std::uint32_t> kept(16, 0xABCDEF);
    kept[0] = 0x00102030;
    EXPECT_EQ(PreferenceStore::GetUInt32List(UTF8String("winCustomColors"), {}), kept);
    // The final well is disabled: a click opens nothing.
    fControls.Click(*fDialog, LineStylesDlg::kFinalWell);
    // Still the three requests from the clicks on the other well.
    EXPECT_EQ(fPrompts->colors.size(), 3u);
}

TEST_F(LineStylesDialog, ClearingABranchKeepsItsDefinitionAside) {
    OpenDialog();
    Go({"Graticule"});
    // Clears the selected item and what lies below it. The three paths checked are the branch's
    // root and two descendants, and the map boundary shows that nothing outside the branch is
    // touched.
    fControls.Click(*fDialog, LineStylesDlg::kClear);
    LineStyle gone;
    for (const Path& path : {StylePath::kGraticule, StylePath::kGraticulePrimeMeridian, StylePath::kGraticuleTropic})
        EXPECT_FALSE(fResult->Find(path, gone)) << path.GetString().s;
    EXPECT_TRUE(fResult->Find(StylePath::kMapBoundary, gone));
    EXPECT_EQ(fControls.Selection(LineStylesDlg::kMode), LineStylesDlg::kUseParent);
    // With the graticule's 0.5 gone, the width comes from further up the tree.
    EXPECT_EQ(Text(LineStylesDlg::kFinalWidth), "0.75");
    Mode(LineStylesDlg::kDefine);
    // The cleared definition was kept, so defining the graticule again brings back its 0.5. That
    // restores the selected item only: the tropic below, checked next, still uses its parent.
    EXPECT_EQ(Text(LineStylesDlg::kWidth), "0.5");
    Go({"Graticule", "Parallel", "Tropic"});
    EXPECT_EQ(fControls.Selection(LineStylesDlg::kMode), LineStylesDlg::kUseParent);
}

TEST_F(LineStylesDialog, OkAsksAboutDifferentGraticuleAlphasAndDropsEmptyDefinitions) {
    OpenDialog();
    // Leaves City with an entry that defines nothing but visible: the width is typed and erased,
    // and the trip through Hide and back must not revive the 3.
    Go({"Coverage", "City"});
    Mode(LineStylesDlg::kDefine);
    Type(LineStylesDlg::kWidth, "3");
    Type(LineStylesDlg::kWidth, "");
    Mode(LineStylesDlg::kHide);
    Mode(LineStylesDlg::kDefine);
    Go({"Graticule", "Parallel", "Equator"});
    // Gives the equator an alpha that differs from the 225 of the graticule, which is what makes
    // OK ask its question.
    Type(LineStylesDlg::kAlpha, "128");

    // Answers are queued before the click, as the box is answered while OK is being handled.
    // Cancel must keep the dialog open.
    fBoxes->QueueAnswer(CoreUI::BoxAnswer::kCancel);
    fControls.Click(*fDialog, WinForms::kOK);
    ASSERT_EQ(fBoxes->Shown().size(), 1u);
    EXPECT_EQ(fBoxes->Shown()[0].caption.s, "Graticule Transparency Warning");
    EXPECT_FALSE(fControls.Ended());
    LineStyle city;
    // Empty definitions are dropped only when OK goes through. Dropping them before the question
    // would change the styles of a dialog the user has gone back to.
    EXPECT_TRUE(fResult->Find(StylePath::kCoverageCity, city)) << "nothing is removed while the dialog stays";

    fBoxes->QueueAnswer(CoreUI::BoxAnswer::kOk);
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    // Only visible: an empty definition.
    EXPECT_FALSE(fResult->Find(StylePath::kCoverageCity, city));
    EXPECT_EQ(Entry(StylePath::kGraticuleEquator).GetAlpha(), 128 / 255.0f);
    // The counts agree because City was added and dropped again, while the equator already had an
    // entry and only changed its alpha.
    EXPECT_EQ(fInput.styles->GetEntries().size(), fResult->GetEntries().size());
}

// What a user may type that a field cannot take: while typing the attribute is left undefined (the
// final style shows what the others give), and OK refuses it with the field's range, keeps the
// dialog open and puts the keyboard in the field, so that nothing typed is dropped in silence. An
// empty field is no error: it leaves the attribute to the parent.
TEST_F(LineStylesDialog, OkRefusesAFieldThatDoesNotReadWithItsRange) {
    const std::string byte = " must be a whole number between 0 and 255 inclusive";
    const std::string width = "Width must be a number of points, 0 or more";
    const std::string dashes =
        "Dash pattern must be \"none\" or lengths in points, 0 or more, separated by blanks, commas or semicolons";
    const std::string digits(400, '9');
    // Pairs each field with the exact text of its refusal; the four colour components differ only
    // in the name at the front.
    const std::pair<int, std::string> fields[] = {{LineStylesDlg::kRed, "Red" + byte},     {LineStylesDlg::kGreen, "Green" + byte},
                                                  {LineStylesDlg::kBlue, "Blue" + byte},   {LineStylesDlg::kAlpha, "Alpha" + byte},
                                                  {LineStylesDlg::kWidth, width},          {LineStylesDlg::kDashes, dashes}};
    // The three flags say whether a colour component, the width or the dashes accept the text.
    // "-0" splits them: it is no plain whole number for a component, but it is zero as a length.
    // "225255" and "256" are too large for a component and fine as points, and 1e308 is too large
    // for a float. Empty is taken by all three.
    const struct {
        std::string text;
        bool byteTakes, widthTakes, dashesTake;
    } texts[] = {
        {"abc", false, false, false},   {"NaN", false, false, false},  {"1e308", false, false, false},
        {"-0", false, true, true},      {"", true, true, true},        {digits, false, false, false},
        {"225255", false, true, true},  {"0.51.5", false, false, false}, {"256", false, true, true},
        {"-1", false, false, false},    {"225", true, true, true},  // the graticule's own alpha: no question
    };
    for (const auto& [field, refusal] : fields)
        for (const auto& t : texts) {
            // Opened anew for each pair, as an accepted OK ends the dialog and a refused text
            // would stay in its field.
            OpenDialog();
            Go({"Graticule", "Parallel"});
            // A new definition starts with empty fields, which OK accepts, so the one typed below
            // is the only field that can be refused.
            Mode(LineStylesDlg::kDefine);
            Type(field, t.text);
            fControls.Click(*fDialog, WinForms::kOK);
            // Picks the column for the kind of field: width and dashes have their own, and the
            // four colour components share the last.
            const bool takes = field == LineStylesDlg::kWidth ? t.widthTakes : field == LineStylesDlg::kDashes ? t.dashesTake
                                                                                                               : t.byteTakes;
            EXPECT_EQ(fControls.Ended(), takes) << refusal << ": " << t.text;
            EXPECT_EQ(TakeErrors(), takes ? std::vector<std::string>{} : std::vector<std::string>{refusal}) << t.text;
            // Checked for refusals only, where the keyboard has to land in the field the message
            // is about.
            if (!takes) { EXPECT_EQ(fControls.FocusedControl(), field) << t.text; }
        }
    // The text mended, OK takes it.
    Type(LineStylesDlg::kDashes, "3 1.5");
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_EQ(Entry(StylePath::kGraticuleParallel).GetDashes(), (std::vector<float>{3, 1.5f}));
    // A hidden path shows no fields, so none is refused.
    OpenDialog();
    Go({"Graticule", "Parallel"});
    Mode(LineStylesDlg::kDefine);
    Type(LineStylesDlg::kRed, "abc");
    // The bad "abc" was typed while the field was showing. Hiding the path takes the fields away,
    // and OK must not refuse a text the user can no longer see or mend.
    Mode(LineStylesDlg::kHide);
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace
