/*
 * Tests the dialog model and the headless presenter that plays the user. Presenter tests build a
 * Dialog, queue steps whose callbacks fill in the form, and call RunDialog, which works through
 * the steps in order. An OK commits the entries control by control, then runs the controls'
 * validators and last the dialog's. A refusal shows an error box and leaves the dialog open for
 * the next step; once the script is used up the dialog closes and RunDialog returns false. Results
 * are read from the controls, the recorded dialogs and the boxes.
 */
#include "../UIModelTestSupport.h"

#include "uimodel/dialogs/DialogPresenter.h"
#include "uimodel/dialogs/DynamicUI.h"
#include "uimodel/dialogs/HeadlessPresenter.h"

#include "runtime/threads/Cancellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using namespace DynamicUI;

// Shared, because the dialog holds the control while the test keeps it to read the committed text
// after RunDialog.
std::shared_ptr<TextControl> Text(const char* label, const char* text) {
    auto control = std::make_shared<TextControl>(TextControl::kEditField);
    control->SetLabel(UTF8String(label));
    control->SetText(UTF8String(text));
    return control;
}

// A text control that refuses every entry that is not a whole number, as a bridge would.
class NumberField final : public TextControl {
public:
    explicit NumberField(const char* label) : TextControl(kEditField) { SetLabel(UTF8String(label)); }
    bool SetText(const UTF8String& text) override {
        // Counted before the check, so refused entries count too, and 0 means that the presenter
        // never handed this field anything.
        ++commits;
        // The empty text needs its own test, as find_first_not_of finds no offending character in
        // it.
        if (text.empty() || text.s.find_first_not_of("0123456789") != std::string::npos) return false;
        return TextControl::SetText(text);
    }
    int commits = 0;
};

// Returns the texts of all boxes shown so far in these services. A box with another caption than
// "Error" fails the calling test.
std::vector<std::string> ErrorBoxes(const UIModelTest::ScriptedServices& services) {
    std::vector<std::string> texts;
    for (const auto& box : services.boxes->Shown()) {
        EXPECT_EQ(box.caption.s, "Error");
        texts.push_back(box.text.s);
    }
    return texts;
}

TEST(DynamicUIModel, ControlsStartEmptyAndStoreWhatTheyAreGiven) {
    Dialog dialog;
    // Filled beforehand to show that a dialog without a validator accepts and leaves the message
    // alone.
    UTF8String message("untouched");
    EXPECT_TRUE(dialog.Validate(message));
    EXPECT_EQ(message.s, "untouched");
    EXPECT_EQ(dialog.Count(), 0u);

    PopUpControl popUp;
    EXPECT_TRUE(popUp.IsEnabled());
    EXPECT_EQ(popUp.GetSelection(), 0u);
    popUp.AddChoice(UTF8String("first"));
    popUp.AddChoice(UTF8String("second"));
    EXPECT_TRUE(popUp.IsChoiceEnabled(1));
    popUp.SetChoiceEnabled(1, false);
    EXPECT_FALSE(popUp.IsChoiceEnabled(1));
    EXPECT_TRUE(popUp.IsChoiceEnabled(0));
    EXPECT_EQ(popUp.GetChoice(1).s, "second");
    // There are two choices, so position 2 is the first one out of range.
    EXPECT_THROW(popUp.GetChoice(2), std::out_of_range);

    TextControl text(TextControl::kStaticText);
    EXPECT_EQ(text.GetStyle(), 0);
    EXPECT_TRUE(text.SetText(UTF8String("note")));
    EXPECT_EQ(text.GetText().s, "note");
}

TEST(DynamicUIModel, AValidatorDecidesAndWritesItsMessage) {
    TextControl control(TextControl::kEditField);
    int calls = 0;
    control.SetValidator([&calls](UTF8String& message) {
        ++calls;
        message = UTF8String("Too long.");
        return false;
    });
    UTF8String message;
    EXPECT_FALSE(control.Validate(message));
    EXPECT_EQ(message.s, "Too long.");
    EXPECT_EQ(calls, 1);
    // An empty function takes the validator away: Validate accepts again and the count of calls
    // stays at 1.
    control.SetValidator({});
    EXPECT_TRUE(control.Validate(message));
    EXPECT_EQ(calls, 1);
}

TEST(DynamicUIModel, AUnitizedValueRefusesNegativesAndNaN) {
    UnitizedValueControl control(UnitizedValueControl::kLength);
    EXPECT_EQ(control.GetValue(), 0);
    EXPECT_EQ(control.GetUnit(), nullptr);
    EXPECT_TRUE(control.SetValue(36));
    // Refused values leave the stored 36 in place. NaN is a case of its own, because it compares
    // false with everything and a plain test for value < 0 would let it through.
    EXPECT_FALSE(control.SetValue(-0.5));
    EXPECT_FALSE(control.SetValue(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(control.GetValue(), 36);
    // Zero is the lowest value that is accepted.
    EXPECT_TRUE(control.SetValue(0));
    EXPECT_EQ(control.GetValue(), 0);
}

TEST(DynamicUIPresenter, ShowsControlsInTheirOrderWhateverTheirClass) {
    UIModelTest::ScriptedServices services;
    auto dialog = std::make_shared<Dialog>();
    dialog->SetTitle(UTF8String("Document Size"));
    auto popUp = std::make_shared<PopUpControl>();
    popUp->SetLabel(UTF8String("Format"));
    popUp->AddChoice(UTF8String("TIFF"));
    popUp->AddChoice(UTF8String("JPEG"));
    popUp->SetSelection(1);
    auto width = std::make_shared<UnitizedValueControl>(UnitizedValueControl::kLength);
    width->SetLabel(UTF8String("Width"));
    width->SetValue(72);
    dialog->AddControl(popUp);
    dialog->AddControl(Text("Name", "map"));
    dialog->AddControl(width);

    EXPECT_FALSE(RunDialog(dialog));  // the script is empty: closed by its close box
    ASSERT_EQ(services.dialogs->ShownDialogs().size(), 1u);
    const auto& shown = services.dialogs->ShownDialogs()[0];
    EXPECT_EQ(shown.title.s, "Document Size");
    ASSERT_EQ(shown.labels.size(), 3u);
    EXPECT_EQ(shown.labels[0].s, "Format");
    EXPECT_EQ(shown.labels[1].s, "Name");
    EXPECT_EQ(shown.labels[2].s, "Width");
    EXPECT_EQ(shown.choices[0], (std::vector<UTF8String>{UTF8String("TIFF"), UTF8String("JPEG")}));
    EXPECT_EQ(shown.selections[0], 1);
    EXPECT_EQ(shown.texts[1].s, "map");
    // The user's default unit is millimetres when none is set; 72 points are one inch.
    EXPECT_EQ(shown.texts[2].s, "25.4");
    // A length field offers four units of its own; a custom unit follows them at position 4, as
    // the conversion test below uses it.
    EXPECT_EQ(shown.choices[2].size(), 4u);
}

TEST(DynamicUIPresenter, TheFirstRefusedEntryKeepsTheDialogOpenAndRunsNoValidator) {
    UIModelTest::ScriptedServices services;
    auto dialog = std::make_shared<Dialog>();
    auto name = Text("Name", "old");
    auto zone = std::make_shared<NumberField>("Zone");
    auto count = std::make_shared<NumberField>("Count");
    int validations = 0;
    // Counts and accepts, as the count is above 0 after the increment. The control and the dialog
    // share it, so a single 0 shows that neither validator ran.
    const auto counting = [&validations](UTF8String&) { return ++validations > 0; };
    name->SetValidator(counting);
    dialog->SetValidator(counting);
    dialog->AddControl(name);
    dialog->AddControl(zone);
    dialog->AddControl(count);
    // Name takes its entry, Zone refuses "3a" because of the letter, and Count would accept 7 but
    // comes after the refusal.
    services.dialogs->QueueOK([](DialogForm& form) {
        form.EnterText(0, UTF8String("new"));
        form.EnterText(1, UTF8String("3a"));
        form.EnterText(2, UTF8String("7"));
    });
    // The refusal leaves the dialog open, so a second step closes it. Cancelling does not undo the
    // entry Name has already taken.
    services.dialogs->QueueCancel();

    EXPECT_FALSE(RunDialog(dialog));
    EXPECT_EQ(ErrorBoxes(services), std::vector<std::string>{"Bad value for Zone."});
    EXPECT_EQ(validations, 0);
    // The control before the refused one kept its entry; the one after it was never handed its.
    EXPECT_EQ(name->GetText().s, "new");
    EXPECT_EQ(count->commits, 0);
}

TEST(DynamicUIPresenter, ValidatorsRunAfterEveryEntryIsCommittedControlsFirst) {
    UIModelTest::ScriptedServices services;
    auto dialog = std::make_shared<Dialog>();
    auto low = Text("Low", "1");
    auto high = Text("High", "5");
    std::vector<std::string> order;
    // The control's validator looks at a control after it: every entry is committed by then.
    low->SetValidator([&](UTF8String& message) {
        order.push_back("low");
        if (std::stoi(low->GetText().s) < std::stoi(high->GetText().s)) return true;
        message = UTF8String("Low must be below High.");
        return false;
    });
    dialog->SetValidator([&](UTF8String& message) {
        order.push_back("dialog");
        // Set on both runs but shown once: the message of a validator that accepts is not
        // displayed.
        message = UTF8String("Not now.");
        // order already includes this run. The first time it holds low, low, dialog, which is 3
        // and refuses; the second time it holds 5 and accepts.
        return order.size() > 3;
    });
    dialog->AddControl(low);
    dialog->AddControl(high);
    // High 0 is not above Low 1, so Low refuses and the dialog's validator does not run. The
    // second OK enters 9, which satisfies Low and meets the dialog's refusal. The third enters
    // nothing, so the 9 stays and the dialog accepts.
    services.dialogs->QueueOK([](DialogForm& form) { form.EnterText(1, UTF8String("0")); });
    services.dialogs->QueueOK([](DialogForm& form) { form.EnterText(1, UTF8String("9")); });
    services.dialogs->QueueOK();

    EXPECT_TRUE(RunDialog(dialog));
    EXPECT_EQ(ErrorBoxes(services), (std::vector<std::string>{"Low must be below High.", "Not now."}));
    EXPECT_EQ(order, (std::vector<std::string>{"low", "low", "dialog", "low", "dialog"}));
    EXPECT_EQ(high->GetText().s, "9");
}

TEST(DynamicUIPresenter, ADialogWithoutControlsClosesWhenItsValidatorAccepts) {
    UIModelTest::ScriptedServices services;
    auto dialog = std::make_shared<Dialog>();
    // Neither controls nor a validator are set, so there is nothing to refuse the OK and no box
    // appears.
    services.dialogs->QueueOK();
    EXPECT_TRUE(RunDialog(dialog));
    EXPECT_TRUE(services.boxes->Shown().empty());
}

TEST(DynamicUIPresenter, AnExceptionWhileConfirmingIsShownAndClosesTheDialog) {
    UIModelTest::ScriptedServices services;
    auto dialog = std::make_shared<Dialog>();
    dialog->SetValidator([](UTF8String&) -> bool { throw std::runtime_error("disk full"); });
    services.dialogs->QueueOK();
    // The spare OK tells closing from staying open: a dialog still open would have used it up too.
    services.dialogs->QueueOK();
    EXPECT_FALSE(RunDialog(dialog));
    EXPECT_EQ(ErrorBoxes(services), std::vector<std::string>{"disk full"});
    EXPECT_EQ(services.dialogs->PendingSteps(), 1u);  // the dialog closed at the first OK

    dialog->SetValidator([](UTF8String&) -> bool { throw cancel_exception(); });
    // Runs on the OK left over from the first dialog, so none has to be queued.
    EXPECT_FALSE(RunDialog(dialog));
    EXPECT_EQ(services.boxes->Shown().size(), 1u);  // a cancellation is shown to nobody
}

TEST(DynamicUIPresenter, PopUpsCommitTheirPositionAndNoneAsAllBitsSet) {
    UIModelTest::ScriptedServices services;
    auto dialog = std::make_shared<Dialog>();
    auto chosen = std::make_shared<PopUpControl>();
    auto unset = std::make_shared<PopUpControl>();
    for (const char* name : {"a", "b", "c"}) {
        chosen->AddChoice(UTF8String(name));
        unset->AddChoice(UTF8String(name));
    }
    unset->SetSelection(7);  // out of range: the drop-down shows no entry
    dialog->AddControl(chosen);
    dialog->AddControl(unset);
    // Only the first pop-up is touched; the second commits the position it shows, which is none.
    services.dialogs->QueueOK([](DialogForm& form) { form.Choose(0, 2); });
    EXPECT_TRUE(RunDialog(dialog));
    EXPECT_EQ(services.dialogs->ShownDialogs()[0].selections[1], -1);
    EXPECT_EQ(chosen->GetSelection(), 2u);
    // The -1 for no entry turns into the largest 64-bit value when stored unsigned, so the 7 set
    // before is not kept.
    EXPECT_EQ(unset->GetSelection(), std::numeric_limits<std::uint64_t>::max());
}

TEST(DynamicUIPresenter, AControlWithoutPresentationIsReportedAndSkipped) {
    UIModelTest::ScriptedServices services;
    // The failed check shows its box through the platform and not through the scripted services.
    // The recorder catches it and answers Retry, and the dialog carries on.
    BoxRecorder recorder(platform::kAnswerRetry);
    auto dialog = std::make_shared<Dialog>();
    auto plain = std::make_shared<SingleSelectionControl>();
    plain->AddChoice(UTF8String("only"));
    auto name = Text("Name", "x");
    dialog->AddControl(plain);
    dialog->AddControl(name);
    // The skipped control still takes up row 0, so Name is addressed as row 1.
    services.dialogs->QueueOK([](DialogForm& form) { form.EnterText(1, UTF8String("y")); });
    EXPECT_TRUE(RunDialog(dialog));
    EXPECT_EQ(UIModelTest::AssertionTexts(recorder),
              std::vector<std::string>{"Using a Dynamic UI Control that has no platform implementation"});
    EXPECT_EQ(name->GetText().s, "y");
    EXPECT_EQ(plain->GetSelection(), 0u);
}

TEST(DynamicUIPresenter, UnitizedFieldsConvertThroughTheChosenUnit) {
    UIModelTest::ScriptedServices services;
    // One page is 792 points, or 11 inches. The control is given a pointer to this vector, which
    // is therefore declared before the controls and outlives them.
    const std::vector<CustomUnit> pages{CustomUnit(1, UTF8String("pages"), 792)};
    auto dialog = std::make_shared<Dialog>();
    auto height = std::make_shared<UnitizedValueControl>(UnitizedValueControl::kLength);
    height->SetLabel(UTF8String("Height"));
    height->SetValue(72);
    height->SetUnit(&pages);
    auto resolution = std::make_shared<UnitizedValueControl>(UnitizedValueControl::kResolution);
    resolution->SetLabel(UTF8String("Resolution"));
    // One pixel per point is 72 pixels per inch, shown at first per millimetre: 72 / 25.4 =
    // 2.834646.
    resolution->SetValue(1);
    // Left alone, a field commits the value behind its text, not the rounded text.
    auto margin = std::make_shared<UnitizedValueControl>(UnitizedValueControl::kLength);
    margin->SetValue(100);
    dialog->AddControl(height);
    dialog->AddControl(resolution);
    dialog->AddControl(margin);

    std::vector<std::string> seen;
    services.dialogs->QueueOK([](DialogForm& form) {
        form.EnterText(0, UTF8String("-1"));  // a number the control refuses
    });
    services.dialogs->QueueOK([](DialogForm& form) {
        form.EnterText(0, UTF8String("one"));  // no number at all
    });
    services.dialogs->QueueOK([&seen](DialogForm& form) {
        // 50.8 mm are 2 inches or 144 points, and 144 / 792 gives the 0.1818 pages seen after the
        // next change of unit.
        form.EnterText(0, UTF8String("50.8"));  // millimetres
        form.ChooseUnit(0, 2);                  // inches: re-shown
        seen.push_back(form.Row(0).field.GetText().s);
        form.ChooseUnit(0, 4);  // the caller's pages
        seen.push_back(form.Row(0).field.GetText().s);
        // Half a page is 396 points, the value the control ends up with.
        form.EnterText(0, UTF8String("0.5"));
        form.ChooseUnit(1, 2);  // pixels/inch
        seen.push_back(form.Row(1).field.GetText().s);
        // Entered as pixels per inch and stored per point: 300 / 72 = 4.1667.
        form.EnterText(1, UTF8String("300"));
    });
    EXPECT_TRUE(RunDialog(dialog));
    EXPECT_EQ(services.dialogs->ShownDialogs()[0].choices[0].back().s, "pages");
    EXPECT_EQ(services.dialogs->ShownDialogs()[0].texts[1].s, "2.834646");
    // A number the control refuses and a text that is no number give the same message, one box for
    // each of the first two OKs.
    EXPECT_EQ(ErrorBoxes(services), (std::vector<std::string>{"Bad value for Height.", "Bad value for Height."}));
    EXPECT_EQ(seen, (std::vector<std::string>{"2", "0.1818", "72"}));
    EXPECT_DOUBLE_EQ(height->GetValue(), 396);
    EXPECT_DOUBLE_EQ(resolution->GetValue(), 300.0 / 72);
    EXPECT_EQ(services.dialogs->ShownDialogs()[0].texts[2].s, "35.2778");
    // Compared exactly: reading the rounded text back would give 35.2778 / 25.4 * 72, about
    // 100.00006.
    EXPECT_EQ(margin->GetValue(), 100);
}

TEST(DynamicUIPresenter, AnUnknownUnitKindIsReportedAndNeverAccepted) {
    UIModelTest::ScriptedServices services;
    BoxRecorder recorder(platform::kAnswerRetry);
    auto dialog = std::make_shared<Dialog>();
    // 7 is not a unit kind the presenter knows, which it reports through a failed check when
    // showing the control.
    auto odd = std::make_shared<UnitizedValueControl>(7);
    odd->SetLabel(UTF8String("Angle"));
    dialog->AddControl(odd);
    // 3 is a proper number, but without a known unit it cannot be converted. The entry is refused,
    // the value stays 0, and with no step left the dialog closes unconfirmed.
    services.dialogs->QueueOK([](DialogForm& form) { form.EnterText(0, UTF8String("3")); });
    EXPECT_FALSE(RunDialog(dialog));
    EXPECT_EQ(UIModelTest::AssertionTexts(recorder),
              std::vector<std::string>{"Using a UnitizedValueControl type that has no platform implementation"});
    EXPECT_EQ(ErrorBoxes(services), std::vector<std::string>{"Bad value for Angle."});
    EXPECT_EQ(odd->GetValue(), 0);
}

}  // namespace
