// The run-time dialogs as the shell lays them out and runs them: the rows' arithmetic, the
// dialog seen as rows of texts with unit switching and the OK protocol's messages, the view's own
// run-time dialogs, and the projection parameters dialog of every aspect of the whole catalogue.

#include "win/portable/dialogs/DynamicDialogs.h"

#include "FormTestSupport.h"
#include "../support/EditableParameters.h"

#include "win/portable/ShellViewUI.h"

#include "uimodel/dialogs/DialogPresenter.h"
#include "uimodel/dialogs/DynamicUI.h"
#include "uimodel/projectionparametersui/ParametersDialog.h"

#include "runtime/errors/ErrorMessages.h"

#include <functional>
#include <stdexcept>

namespace {

using DynamicUI::LayoutBox;
using DynamicUI::ShownDialog;

// Each row takes its height plus 8 pixels, and its label sits 3 pixels below its top. A text row
// of 20 moves the cursor from 16 to 44, and a list row of 21 from 44 to 73.
TEST(DynamicLayout, RowsFollowTheCursorDownTheTwoColumns) {
    // A client 500 pixels wide: labels from 16 to the split at 250 less the gap, fields from 256
    // to 484.
    DynamicUI::LayoutCursor cursor = DynamicUI::StartLayout(500, 13, 20, 21);
    EXPECT_EQ(cursor.top, 16);
    EXPECT_EQ(cursor.right, 484);
    EXPECT_EQ(cursor.split, 250);
    const DynamicUI::RowBoxes text = DynamicUI::LayOutTextRow(cursor);
    EXPECT_EQ(text.label, (LayoutBox{16, 19, 228, 13}));
    EXPECT_EQ(text.field, (LayoutBox{256, 16, 228, 20}));
    EXPECT_EQ(cursor.top, 44);
    const DynamicUI::RowBoxes popUp = DynamicUI::LayOutPopUpRow(cursor);
    EXPECT_EQ(popUp.label, (LayoutBox{16, 47, 228, 13}));
    // The height of 400 includes the dropped list, as Windows counts it for a combo box. The
    // cursor moves on by the closed height only.
    EXPECT_EQ(popUp.popUp, (LayoutBox{256, 44, 228, 400}));
    EXPECT_EQ(cursor.top, 73);
    // A unit row splits the field column in two around its middle, (484 + 256) / 2.
    const DynamicUI::RowBoxes unit = DynamicUI::LayOutUnitizedRow(cursor);
    // The middle is 370 and a gap of 6 is kept on either side, so the field is 370 - 6 - 256 = 108
    // wide and the list starts at 376.
    EXPECT_EQ(unit.field, (LayoutBox{256, 73, 108, 20}));
    EXPECT_EQ(unit.popUp, (LayoutBox{376, 73, 108, 400}));
    // The row is as tall as its taller part, the list: 73 + 21 + 8 = 102.
    EXPECT_EQ(cursor.top, 102);
    EXPECT_EQ(DynamicUI::ButtonsTop(cursor), 118);
    // The buttons start 16 below the last cursor position, and the client ends 8 below them: 118 +
    // 23 + 8 = 149.
    EXPECT_EQ(DynamicUI::FittedClientHeight(118, 23), 149);
}

// With a right edge of 485 the middle is (485 + 256) / 2 = 370 after rounding down. The field
// stays 108 wide and the list gets the odd pixel, 109.
TEST(DynamicLayout, OddWidthsRoundTheColumnsDownAndAnEmptyDialogHoldsOnlyItsButtons) {
    DynamicUI::LayoutCursor cursor = DynamicUI::StartLayout(501, 13, 20, 21);
    EXPECT_EQ(cursor.split, 250);
    const DynamicUI::RowBoxes unit = DynamicUI::LayOutUnitizedRow(cursor);
    EXPECT_EQ(unit.field.width, 370 - 6 - 256);
    EXPECT_EQ(unit.popUp.x, 376);
    EXPECT_EQ(unit.popUp.width, 485 - 370 - 6);
    // A new cursor is needed because laying out a row moves the one it is given. With no rows the
    // buttons start at 16 + 16 = 32, and the height is 32 + 23 + 8 = 63.
    const DynamicUI::LayoutCursor empty = DynamicUI::StartLayout(501, 13, 20, 21);
    EXPECT_EQ(DynamicUI::ButtonsTop(empty), 32);
    EXPECT_EQ(DynamicUI::FittedClientHeight(DynamicUI::ButtonsTop(empty), 23), 63);
}

// The colon is added only where the text does not already end in one. An empty label still gets
// it.
TEST(DynamicLayout, ALabelEndsInOneColon) {
    EXPECT_EQ(DynamicUI::LabelText("Resolution"), "Resolution:");
    EXPECT_EQ(DynamicUI::LabelText("Vector line work detail (normally 1.0):"), "Vector line work detail (normally 1.0):");
    EXPECT_EQ(DynamicUI::LabelText(""), ":");
}

// The shell's presenter installed with `show` standing in for the window.
class ShownDialogs : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // The presenter looks up fShow at each call, so a test may replace it between dialogs
        // without installing anything again.
        DynamicUI::InstallPresenter([this](ShownDialog& dialog) { return fShow(dialog); });
    }
    void TearDown() override {
        // The installed presenter holds a pointer to this fixture, so it must be removed before
        // the fixture is destroyed.
        DynamicUI::InstallPresenter({});
        FormTest::TearDown();
    }
    // Plays the user: it gets the dialog as shown and returns true for a dialog closed with OK.
    // The default acts like Cancel.
    std::function<bool(ShownDialog&)> fShow = [](ShownDialog&) { return false; };
};

// The value is in the control's base unit whatever unit is displayed: points for a length, pixels
// per point for a resolution.
std::shared_ptr<DynamicUI::UnitizedValueControl> UnitValue(std::int32_t kind, const char* label, double value) {
    auto control = std::make_shared<DynamicUI::UnitizedValueControl>(kind);
    control->SetLabel(UTF8String(label));
    control->SetValue(value);
    return control;
}

TEST_F(ShownDialogs, UnitsSwitchWithoutChangingTheQuantityAndATypedValueIsCommittedInItsUnit) {
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    dialog->SetTitle(UTF8String("Sizes"));
    const auto width = UnitValue(DynamicUI::UnitizedValueControl::kLength, "Width", 72);
    // An extra unit is a name with its size in points and is listed after the built-in ones. A
    // page of 612 points turns a width of 72 into 72 / 612, shown as 0.1176.
    const std::vector<UnitEntry> pages{UnitEntry(0, UTF8String("pages"), 612)};
    width->SetUnit(&pages);
    const auto resolution = UnitValue(DynamicUI::UnitizedValueControl::kResolution, "Resolution", 1);
    dialog->AddControl(width);
    dialog->AddControl(resolution);
    fShow = [](ShownDialog& shown) {
        EXPECT_EQ(shown.Title(), "Sizes");
        const ShownDialog::Row row = shown.RowAt(0);
        EXPECT_EQ(row.kind, ShownDialog::RowKind::kUnitized);
        EXPECT_EQ(row.label, "Width");
        // 72 points are one inch, which is 25.4 mm, the unit selected at first. One pixel per
        // point is likewise 72 / 25.4 = 2.834646 per mm in the next row.
        EXPECT_EQ(row.text, "25.4");
        EXPECT_EQ(row.choices, (std::vector<std::string>{"mm", "cm", "inches", "points", "pages"}));
        EXPECT_EQ(row.selection, 0);
        EXPECT_EQ(shown.RowAt(1).text, "2.834646");
        // The arguments are the row and the position in its unit list; the result is the field's
        // new text. Position 2 is inches, so 72 points read as 1.
        EXPECT_EQ(shown.ChooseUnit(0, 2), "1");
        EXPECT_EQ(shown.ChooseUnit(0, 4), "0.1176");
        EXPECT_EQ(shown.ChooseUnit(1, 2), "72");
        // Goes back to inches before typing, because the entry is read in the unit selected at
        // that moment: 2 inches become 144 points.
        shown.ChooseUnit(0, 2);
        shown.EnterText(0, "2");
        // RunDialog hands on this result, so it is true only when Confirm really let the dialog
        // close.
        return shown.Confirm() == ShownDialog::Outcome::kCloses;
    };
    EXPECT_TRUE(DynamicUI::RunDialog(dialog));
    EXPECT_EQ(width->GetValue(), 144);
    EXPECT_EQ(resolution->GetValue(), 1) << "a unit switched without typing keeps the exact value";
}

TEST_F(ShownDialogs, AnEntryThatIsRefusedNamesItsControlAndKeepsTheDialogOpen) {
    // The first entry is not a number; the second is one, but a length may not be negative. Both
    // give the same message and leave the control at 36.
    for (const char* typed : {"wide", "-3"}) {
        auto dialog = std::make_shared<DynamicUI::Dialog>();
        const auto margin = UnitValue(DynamicUI::UnitizedValueControl::kLength, "Margin", 36);
        dialog->AddControl(margin);
        fShow = [typed](ShownDialog& shown) {
            shown.EnterText(0, typed);
            EXPECT_EQ(shown.Confirm(), ShownDialog::Outcome::kStaysOpen);
            return false;
        };
        EXPECT_FALSE(DynamicUI::RunDialog(dialog));
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Bad value for Margin."}) << typed;
        EXPECT_EQ(margin->GetValue(), 36);
    }
}

// Confirm first commits the fields, then runs the controls' validators, then the dialog's. The
// first failure stops it, which is why the dialog's validator is missing from the log of the first
// attempt.
TEST_F(ShownDialogs, ControlValidatorsRunAfterEveryCommitAndTheDialogsOwnLast) {
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    auto name = std::make_shared<DynamicUI::TextControl>(DynamicUI::TextControl::kEditField);
    name->SetLabel(UTF8String("Name"));
    auto list = std::make_shared<DynamicUI::PopUpControl>();
    list->SetLabel(UTF8String("Empty list"));
    std::vector<std::string> seen;
    // Captures by reference: a copy of the shared pointer to the control, kept inside its own
    // validator, would make a cycle and never be freed.
    name->SetValidator([&](UTF8String& message) {
        seen.push_back("name sees the list at " + std::to_string(std::int64_t(list->GetSelection())));
        // Set even when the name is valid. The message counts only if the validator returns false,
        // so the second attempt reports just the dialog's.
        message = UTF8String("Name must not be empty.");
        return !name->GetText().empty();
    });
    dialog->SetValidator([&](UTF8String& message) {
        seen.push_back("dialog");
        message = UTF8String("Not today.");
        return false;
    });
    dialog->AddControl(name);
    dialog->AddControl(list);
    fShow = [](ShownDialog& shown) {
        EXPECT_EQ(shown.RowAt(1).kind, ShownDialog::RowKind::kPopUp);
        EXPECT_TRUE(shown.RowAt(1).choices.empty());
        EXPECT_EQ(shown.Confirm(), ShownDialog::Outcome::kStaysOpen);
        shown.EnterText(0, "Atlas");
        EXPECT_EQ(shown.Confirm(), ShownDialog::Outcome::kStaysOpen);
        return false;
    };
    EXPECT_FALSE(DynamicUI::RunDialog(dialog));
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>{"Name must not be empty.", "Not today."}));
    // The empty list has no selection, hence -1. The name is checked in both attempts, and the
    // dialog's validator runs only in the second, once "Atlas" has passed.
    EXPECT_EQ(seen, (std::vector<std::string>{"name sees the list at -1", "name sees the list at -1", "dialog"}));
}

// The exception does not leave RunDialog. Its text is reported like any other error, and the
// caller gets false, as after a Cancel.
TEST_F(ShownDialogs, AnErrorInAValidatorEndsTheDialogWithoutOK) {
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    dialog->SetValidator([](UTF8String&) -> bool { throw std::runtime_error("The validator broke."); });
    fShow = [](ShownDialog& shown) { return shown.Confirm() == ShownDialog::Outcome::kCloses; };
    EXPECT_FALSE(DynamicUI::RunDialog(dialog));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"The validator broke."});
}

TEST_F(ShownDialogs, TheViewsOwnRunTimeDialogs) {
    ShellViewUI ui;
    // A copy of the title and rows as the dialog opened, since the shown dialog is gone by the
    // time the checks read them.
    struct Seen {
        std::string title;
        std::vector<ShownDialog::Row> rows;
    };
    std::vector<Seen> seen;
    std::function<void(ShownDialog&)> edit;
    // Takes the copy before the edit, so the recorded rows hold the opening values. Each section
    // below replaces only the edit and keeps this frame.
    fShow = [&](ShownDialog& shown) {
        Seen s{shown.Title(), {}};
        for (std::size_t i = 0; i < shown.RowCount(); ++i) s.rows.push_back(shown.RowAt(i));
        seen.push_back(s);
        edit(shown);
        return shown.Confirm() == ShownDialog::Outcome::kCloses;
    };

    // Document Layout offers a page of the printer as a unit of each side.
    edit = [](ShownDialog& shown) {
        shown.ChooseUnit(0, 4);
        shown.EnterText(0, "2");
    };
    Vector2 size(612, 792);
    ASSERT_TRUE(ui.RunDocumentLayout(size, Vector2(600, 800)));
    // Two pages of 600 points make a width of 1200. The height was not touched and stays at 792.
    EXPECT_EQ(size, Vector2(1200, 792));
    ASSERT_EQ(seen.back().rows.size(), 2u);
    EXPECT_EQ(seen.back().title, "Document Layout");
    EXPECT_EQ(seen.back().rows[0].label, "Document Width");
    EXPECT_EQ(seen.back().rows[1].choices.back(), "pages");

    edit = [](ShownDialog& shown) {
        shown.ChooseUnit(0, 3);
        shown.EnterText(0, "18");
    };
    double margin = 36;
    ASSERT_TRUE(ui.RunSizeToContent(margin));
    EXPECT_EQ(margin, 18);
    EXPECT_EQ(seen.back().title, "Size Document to Content");

    edit = [](ShownDialog& shown) {
        shown.ChooseUnit(0, 2);
        shown.EnterText(0, "300");
    };
    double resolution = 1;
    ASSERT_TRUE(ui.RunPlacedImageResolution(resolution));
    // The entry is in pixels per inch and the result in pixels per point: 300 / 72 is about
    // 4.1667.
    EXPECT_NEAR(resolution, 300.0 / 72, 1e-15);
    EXPECT_EQ(seen.back().title, "Placed Image Resolution");

    edit = [](ShownDialog& shown) {
        shown.EnterText(0, "24");
        shown.Choose(1, 1);
    };
    // The flag decides whether the second row, the choice of formulation, is there at all. The
    // count is plain text, so it can open on a word such as "mixed".
    ViewDialogs::Gores gores{UTF8String("mixed"), true, 0};
    ASSERT_TRUE(ui.RunGores(gores));
    EXPECT_EQ(gores.countText.s, "24");
    EXPECT_EQ(gores.formulation, 1);
    EXPECT_EQ(seen.back().rows[0].text, "mixed");
    EXPECT_EQ(seen.back().rows[1].choices,
              (std::vector<std::string>{"Use southern\xE2\x80\x99s", "Use northern\xE2\x80\x99s for symmetry"}));
    ViewDialogs::Gores plain{UTF8String("12"), false, 0};
    // The previous edit has to go, since it chooses in a second row that this dialog does not
    // have.
    edit = [](ShownDialog&) {};
    ASSERT_TRUE(ui.RunGores(plain));
    EXPECT_EQ(seen.back().rows.size(), 1u);

    // The generalization level's own check keeps its dialog open with its message.
    edit = [](ShownDialog& shown) {
        shown.EnterText(0, "500");
        // This Confirm meets the refusal inside the edit; the one that closes the dialog is made
        // by the frame above after 2.5 has been typed.
        EXPECT_EQ(shown.Confirm(), ShownDialog::Outcome::kStaysOpen);
        shown.EnterText(0, "2.5");
    };
    UTF8String level("1");
    ASSERT_TRUE(ui.RunGeneralizationLevel(level, [](const UTF8String& text) {
        return text.s == "500" ? UTF8String("Too much.") : UTF8String();
    }));
    EXPECT_EQ(level.s, "2.5");
    EXPECT_EQ(seen.back().rows[0].label, "Vector line work detail (normally 1.0):");
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Too much."});

    // The map gallery's layout: ten fields with the quality list after the centre offset.
    edit = [](ShownDialog& shown) {
        // The list takes row 7, so from there on a text lies one row below its index: row 10 is
        // the tenth field, at index 9, while rows 0 to 6 match their index.
        shown.EnterText(0, "2.0");
        shown.EnterText(10, "12");
        shown.Choose(7, 2);
    };
    ViewDialogs::AutoTestFields fields;
    for (const char* text : {"1.0", "8575", "1.0", "0.0", "0.0", "1.0", "0\xC2\xB0, 0\xC2\xB0, 0\xC2\xB0", "", "0", "99999"})
        fields.texts.emplace_back(text);
    ASSERT_TRUE(ui.RunAutoTest(fields));
    EXPECT_EQ(seen.back().title, "AutoTest");
    ASSERT_EQ(seen.back().rows.size(), 11u);
    EXPECT_EQ(seen.back().rows[6].label, "ProjCenterOffset +phi,+lambda,+spin");
    EXPECT_EQ(seen.back().rows[7].kind, ShownDialog::RowKind::kPopUp);
    EXPECT_EQ(seen.back().rows[7].choices, (std::vector<std::string>{"Draft", "Proof", "Final"}));
    EXPECT_EQ(seen.back().rows[8].label, "Resolution pixels/pt (blank=default)");
    EXPECT_EQ(seen.back().rows[8].text, "");
    EXPECT_EQ(seen.back().rows[10].label, "Last test index");
    EXPECT_EQ(fields.texts[0].s, "2.0");
    EXPECT_EQ(fields.texts[9].s, "12");
    EXPECT_EQ(fields.texts[1].s, "8575") << "what was not typed stays";
    EXPECT_EQ(fields.quality, 2);
    edit = [](ShownDialog& shown) { shown.EnterText(0, "3"); };
    // Types and then leaves without confirming, so the new text must not reach the record.
    fShow = [&](ShownDialog& shown) {
        edit(shown);
        return false;
    };
    EXPECT_FALSE(ui.RunAutoTest(fields));
    EXPECT_EQ(fields.texts[0].s, "2.0") << "Cancel keeps the record";
}

// Every aspect of every registered projection whose parameters a user may edit: each parameter
// gets a row the window can show, the rows fit a dialog on an 800-pixel screen, and OK on the
// untouched dialog keeps every value as it was.
TEST_F(ShownDialogs, EveryProjectionsParametersDialogIsLaidOutAndRoundTrips) {
    const std::vector<EditableParameters::Aspect> aspects = EditableParameters::OfTheCatalogue();
    int dialogs = 0, rows = 0, mostRows = 0;
    // Collects every problem with its dialog's name, so one run lists all the aspects that fail
    // and does not stop at the first.
    std::string failures;
    fShow = [&](ShownDialog& shown) {
        ++dialogs;
        // The template's heights as Wine's 8-point dialog font gives them, in a client 478 wide.
        DynamicUI::LayoutCursor cursor = DynamicUI::StartLayout(478, 13, 21, 21);
        for (std::size_t i = 0; i < shown.RowCount(); ++i) {
            const ShownDialog::Row row = shown.RowAt(i);
            if (row.label.empty()) failures += shown.Title() + ": a row without a label\n";
            switch (row.kind) {
            case ShownDialog::RowKind::kText: DynamicUI::LayOutTextRow(cursor); break;
            case ShownDialog::RowKind::kPopUp:
                // A parameter always has some value, so its list must have entries and one of them
                // selected; -1 would mean none.
                if (row.choices.empty() || row.selection < 0) failures += row.label + ": a list without a choice\n";
                DynamicUI::LayOutPopUpRow(cursor);
                break;
            default: failures += row.label + ": a row the window cannot show\n";
            }
        }
        rows += int(shown.RowCount());
        mostRows = std::max(mostRows, int(shown.RowCount()));
        // Each row takes 21 + 8 = 29 pixels here, and the margins and buttons 63. So 21 rows need
        // 672 and pass, while 22 need 701 and fail.
        if (DynamicUI::FittedClientHeight(DynamicUI::ButtonsTop(cursor), 23) > 700)
            failures += shown.Title() + ": taller than the screen\n";
        return shown.Confirm() == ShownDialog::Outcome::kCloses;
    };
    for (const auto& [name, defaults] : aspects) {
        // Both copies are made before the dialog runs: one stays as the reference, the other is
        // edited, and the catalogue's defaults are left alone.
        const auto before = defaults->Clone();
        const auto edited = std::make_shared<ProjectionParameterArray>(*defaults);
        if (!ProjectionParametersUI::EditParameters(UTF8String(name), edited)) failures += name + ": not confirmed\n";
        else if (!edited->Equals(*before)) failures += name + ": a value changed\n";
    }
    EXPECT_EQ(failures, "");
    EXPECT_TRUE(TakeErrors().empty());
    // One dialog per aspect: an aspect that opened none, or a second one, would show here. The
    // lower bound below keeps an empty catalogue from passing unnoticed.
    EXPECT_EQ(dialogs, int(aspects.size()));
    EXPECT_GT(dialogs, 100);
    // The counts go into the test report as properties and decide nothing.
    RecordProperty("dialogs", dialogs);
    RecordProperty("rows", rows);
    RecordProperty("mostRows", mostRows);
}

}  // namespace
