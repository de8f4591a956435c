/*
 * Connects the core's run-time dialogs to a window that sees nothing but plain rows, and computes
 * where those rows go. An installed presenter wraps each dialog in a ShownDialog and passes it to
 * the shell's callback; the ShownDialog forwards edits and OK to the core's form. The layout
 * functions are separate arithmetic sharing one cursor: StartLayout comes first, then one call per
 * row from top to bottom, then ButtonsTop and FittedClientHeight.
 */
#include "win/portable/dialogs/DynamicDialogs.h"

#include "uimodel/coreui/CoreUI.h"
#include "uimodel/dialogs/DialogPresenter.h"

#include <algorithm>

// Keeps the core's form type out of the header, which is limited to plain types.
struct DynamicUI::ShownDialog::Parts {
    explicit Parts(std::shared_ptr<Dialog> dialog) : form(std::move(dialog)) {}
    DialogForm form;
};

namespace {

constexpr int kDynamicOpenedListHeight = 400;

// The switch has no default, and whatever it does not map ends as kNotShown.
DynamicUI::ShownDialog::RowKind DynamicRowKind(DynamicUI::FormRow::Kind kind) {
    switch (kind) {
    case DynamicUI::FormRow::Kind::kText: return DynamicUI::ShownDialog::RowKind::kText;
    case DynamicUI::FormRow::Kind::kPopUp: return DynamicUI::ShownDialog::RowKind::kPopUp;
    case DynamicUI::FormRow::Kind::kUnitized: return DynamicUI::ShownDialog::RowKind::kUnitized;
    case DynamicUI::FormRow::Kind::kNotShown: break;
    }
    return DynamicUI::ShownDialog::RowKind::kNotShown;
}

// The presenter the shell installs: each dialog wrapped for the shell's window.
class DynamicShellPresenter final : public DynamicUI::IDialogPresenter {
public:
    explicit DynamicShellPresenter(std::function<bool(DynamicUI::ShownDialog&)> show) : fShow(std::move(show)) {}
    // The ShownDialog lives on this stack frame, so the callback must finish with it before
    // returning and must not keep the reference.
    bool Run(const std::shared_ptr<DynamicUI::Dialog>& dialog) override {
        auto parts = std::make_unique<DynamicUI::ShownDialog::Parts>(dialog);
        DynamicUI::ShownDialog shown(std::move(parts));
        return fShow(shown);
    }

private:
    std::function<bool(DynamicUI::ShownDialog&)> fShow;
};

}  // namespace

// A client 400 wide gives a right edge of 384 and a split at 200; the 16 matches the cursor's
// default left margin.
DynamicUI::LayoutCursor DynamicUI::StartLayout(int clientWidth, int labelHeight, int editHeight, int popUpHeight) {
    LayoutCursor cursor;
    cursor.right = clientWidth - 16;
    cursor.split = clientWidth / 2;
    cursor.labelHeight = labelHeight;
    cursor.editHeight = editHeight;
    cursor.popUpHeight = popUpHeight;
    return cursor;
}

namespace {

// Reads the row's top, so it must run before the caller advances the cursor. With left 16, split
// 200 and gap 6 the label is 178 wide and ends at 194.
DynamicUI::LayoutBox DynamicLabelBox(const DynamicUI::LayoutCursor& c) {
    return {c.left, c.top + 3, c.split - c.gap - c.left, c.labelHeight};
}

}  // namespace

DynamicUI::RowBoxes DynamicUI::LayOutTextRow(LayoutCursor& c) {
    RowBoxes row;
    row.label = DynamicLabelBox(c);
    row.field = {c.split + c.gap, c.top, c.right - c.split - c.gap, c.editHeight};
    c.top += std::max(c.labelHeight, c.editHeight) + c.rowSpacing;
    return row;
}

DynamicUI::RowBoxes DynamicUI::LayOutPopUpRow(LayoutCursor& c) {
    RowBoxes row;
    row.label = DynamicLabelBox(c);
    row.popUp = {c.split + c.gap, c.top, c.right - c.split - c.gap, kDynamicOpenedListHeight};
    // Advances by the closed list's height; using the opened 400 would push the next row far down.
    c.top += std::max(c.labelHeight, c.popUpHeight) + c.rowSpacing;
    return row;
}

DynamicUI::RowBoxes DynamicUI::LayOutUnitizedRow(LayoutCursor& c) {
    RowBoxes row;
    row.label = DynamicLabelBox(c);
    const int x0 = c.split + c.gap;
    // Halves the field column: from 206 to 384 the middle is 295, giving a field from 206 to 289
    // and a list from 301 to 384.
    const int mid = (c.right + x0) / 2;
    row.field = {x0, c.top, mid - c.gap - x0, c.editHeight};
    row.popUp = {mid + c.gap, c.top, c.right - mid - c.gap, kDynamicOpenedListHeight};
    c.top += std::max({c.labelHeight, c.popUpHeight, c.editHeight}) + c.rowSpacing;
    return row;
}

// The cursor already stands one spacing below the last row, so the buttons end up three spacings,
// 24 pixels by default, under it.
int DynamicUI::ButtonsTop(const LayoutCursor& cursor) { return cursor.top + 2 * cursor.rowSpacing; }

int DynamicUI::FittedClientHeight(int buttonsTop, int buttonHeight) { return buttonsTop + buttonHeight + 8; }

std::string DynamicUI::LabelText(const std::string& label) {
    // A label that carries its own colon ("Vector line work detail (normally 1.0):") keeps one.
    if (!label.empty() && label.back() == ':') return label;
    return label + ":";
}

DynamicUI::ShownDialog::ShownDialog(std::unique_ptr<Parts> parts) : fParts(std::move(parts)) {}

// Defined here because deleting Parts needs its complete type.
DynamicUI::ShownDialog::~ShownDialog() = default;

std::string DynamicUI::ShownDialog::Title() const { return fParts->form.Title().s; }

std::size_t DynamicUI::ShownDialog::RowCount() const { return fParts->form.RowCount(); }

// Returns a copy, so a row fetched earlier does not follow later edits.
DynamicUI::ShownDialog::Row DynamicUI::ShownDialog::RowAt(std::size_t index) const {
    const FormRow& formRow = fParts->form.Row(index);
    Row row;
    row.kind = DynamicRowKind(formRow.kind);
    row.label = formRow.label.s;
    row.text = formRow.field.GetText().s;
    for (const UTF8String& choice : formRow.popUp.Strings()) row.choices.push_back(choice.s);
    row.selection = formRow.popUp.Selection();
    return row;
}

void DynamicUI::ShownDialog::EnterText(std::size_t row, const std::string& text) {
    fParts->form.EnterText(row, UTF8String(text));
}

void DynamicUI::ShownDialog::Choose(std::size_t row, int position) { fParts->form.Choose(row, position); }

std::string DynamicUI::ShownDialog::ChooseUnit(std::size_t row, int position) {
    fParts->form.ChooseUnit(row, position);
    // Read back after the change so the window can show the text the form now holds.
    return fParts->form.Row(row).field.GetText().s;
}

DynamicUI::ShownDialog::Outcome DynamicUI::ShownDialog::Confirm() {
    UTF8String message;
    switch (fParts->form.Confirm(message)) {
    case DialogForm::Outcome::kCloses: return Outcome::kCloses;
    case DialogForm::Outcome::kStaysOpen:
        CoreUI::ShowErrorMessage(message);
        return Outcome::kStaysOpen;
    case DialogForm::Outcome::kFailed: break;
    }
    // An empty message is not shown here, so a cancellation ends the dialog silently.
    if (!message.empty()) CoreUI::ShowErrorMessage(message);
    return Outcome::kFails;
}

void DynamicUI::InstallPresenter(std::function<bool(ShownDialog& dialog)> show) {
    // An empty function is turned into a null presenter, since calling it later would throw.
    SetDialogPresenter(show ? std::make_shared<DynamicShellPresenter>(std::move(show)) : nullptr);
}
