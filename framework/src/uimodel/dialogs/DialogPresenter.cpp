/*
 * Carries a dialog's values from its controls into editable rows and back, and holds the presenter
 * that shows dialogs for the whole process. RunDialog fetches the installed presenter and lets it
 * run the dialog; a presenter can build a DialogForm for that. The form copies the controls'
 * contents into rows when constructed, and edits touch only those rows until Confirm writes them
 * back and runs the validators. Unitized rows also remember the last shown value with its text, so
 * that showing a number does not cost precision.
 */
#include "uimodel/dialogs/DialogPresenter.h"

#include "uimodel/coreui/CoreUI.h"
#include "uimodel/dialogs/HeadlessPresenter.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include "runtime/errors/Assertion.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"

#include <mutex>

namespace {

bool DialogPresenterHasUnitKind(const DynamicUI::UnitizedValueControl& control) {
    const std::int32_t kind = control.GetUnitKind();
    return kind == DynamicUI::UnitizedValueControl::kLength || kind == DynamicUI::UnitizedValueControl::kResolution;
}

// The number of a unitized row in points or pixels per point; false when the field holds no
// number or the unit kind has no presentation.
bool DialogPresenterReadUnitized(const DynamicUI::FormRow& row, double& value) {
    const auto& control = static_cast<const DynamicUI::UnitizedValueControl&>(*row.control);
    // This test has to come before the text comparison: a row of an unsupported kind has an empty
    // field equal to its empty `shownText` and would otherwise pass as unchanged.
    if (!DialogPresenterHasUnitKind(control)) return false;
    // An untouched field returns the exact value: if 33.3333 was shown as "33.33", 33.3333 is
    // committed.
    if (row.field.GetText().s == row.shownText.s) {
        value = row.shownValue;
        return true;
    }
    if (control.GetUnitKind() == DynamicUI::UnitizedValueControl::kLength)
        return CoreUI::GetControlLength(row.field, row.popUp, value, control.GetUnit());
    if (control.GetUnitKind() == DynamicUI::UnitizedValueControl::kResolution)
        return CoreUI::GetControlResolution(row.field, row.popUp, value);
    return false;
}

void DialogPresenterShowUnitized(DynamicUI::FormRow& row, double value) {
    const auto& control = static_cast<const DynamicUI::UnitizedValueControl&>(*row.control);
    if (control.GetUnitKind() == DynamicUI::UnitizedValueControl::kLength)
        CoreUI::SetControlLength(row.field, row.popUp, value, control.GetUnit());
    else if (control.GetUnitKind() == DynamicUI::UnitizedValueControl::kResolution)
        CoreUI::SetControlResolution(row.field, row.popUp, value);
    // Both are set together, and the text is read back from the field so that the later comparison
    // uses exactly what the formatter wrote.
    row.shownValue = value;
    row.shownText = row.field.GetText();
}

// Hands one row's entry to its control; false when the control refuses it.
bool DialogPresenterCommit(DynamicUI::FormRow& row) {
    // The casts are unchecked and rely on the constructor having set `kind` from the control's
    // actual class.
    switch (row.kind) {
    case DynamicUI::FormRow::Kind::kText:
        return static_cast<DynamicUI::TextControl&>(*row.control).SetText(row.field.GetText());
    case DynamicUI::FormRow::Kind::kPopUp:
        // No selected entry commits -1 as an unsigned index: all bits set.
        static_cast<DynamicUI::PopUpControl&>(*row.control)
            .SetSelection(static_cast<std::uint64_t>(static_cast<std::int64_t>(row.popUp.Selection())));
        return true;
    case DynamicUI::FormRow::Kind::kUnitized: {
        double value = 0;
        // SetValue is not called when the entry cannot be read, so the control then keeps its old
        // value.
        return DialogPresenterReadUnitized(row, value) &&
               static_cast<DynamicUI::UnitizedValueControl&>(*row.control).SetValue(value);
    }
    // A row without a presentation counts as accepted, so it cannot block OK here; its control's
    // Validate still runs in Confirm.
    case DynamicUI::FormRow::Kind::kNotShown:
        break;
    }
    return true;
}

struct DialogPresenterSlot {
    std::mutex lock;
    std::shared_ptr<DynamicUI::IDialogPresenter> presenter = std::make_shared<DynamicUI::ScriptedDialogPresenter>();
};

// The slot is created on first use, so it is ready even for a caller that runs during static
// initialisation.
DialogPresenterSlot& DialogPresenterProcessSlot() {
    static DialogPresenterSlot slot;
    return slot;
}

}  // namespace

// The title is read through `fDialog` because the parameter is empty after the move. This needs
// `fDialog` to stay declared before `fTitle`.
DynamicUI::DialogForm::DialogForm(std::shared_ptr<Dialog> dialog) : fDialog(std::move(dialog)), fTitle(fDialog->GetTitle()) {
    const std::uint64_t count = fDialog->Count();
    fRows.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        FormRow& row = fRows[i];
        row.control = fDialog->GetControl(i);
        row.label = row.control->GetLabel();
        if (auto* text = dynamic_cast<TextControl*>(row.control.get())) {
            row.kind = FormRow::Kind::kText;
            row.field.SetText(text->GetText());
        } else if (auto* popUp = dynamic_cast<PopUpControl*>(row.control.get())) {
            row.kind = FormRow::Kind::kPopUp;
            const std::uint64_t choices = popUp->Count();
            for (std::uint64_t k = 0; k < choices; ++k) row.popUp.AddString(popUp->GetChoice(k));
            const std::uint64_t selection = popUp->GetSelection();
            // An index outside the choices becomes "no selection": with 3 choices, 2 stays 2,
            // while 3 or an all-bits-set index becomes -1.
            row.popUp.SetSelection(selection < choices ? static_cast<int>(selection) : -1);
        } else if (auto* unitized = dynamic_cast<UnitizedValueControl*>(row.control.get())) {
            row.kind = FormRow::Kind::kUnitized;
            // The unit pop-up is filled before the value is shown, because the number is written
            // in the unit selected there.
            if (unitized->GetUnitKind() == UnitizedValueControl::kLength)
                CoreUI::FillLengthUnitPopUp(row.popUp, unitized->GetUnit());
            else if (unitized->GetUnitKind() == UnitizedValueControl::kResolution)
                CoreUI::FillResolutionUnitPopUp(row.popUp);
            else
                AssertionFailed(__FILE__, __LINE__, "Using a UnitizedValueControl type that has no platform implementation");
            DialogPresenterShowUnitized(row, unitized->GetValue());
        } else {
            AssertionFailed(__FILE__, __LINE__, "Using a Dynamic UI Control that has no platform implementation");
        }
    }
}

void DynamicUI::DialogForm::EnterText(std::size_t row, const UTF8String& text) { Row(row).field.SetText(text); }

void DynamicUI::DialogForm::Choose(std::size_t row, int position) { Row(row).popUp.SetSelection(position); }

void DynamicUI::DialogForm::ChooseUnit(std::size_t row, int position) {
    FormRow& target = Row(row);
    double value = 0;
    // The value must be read before the pop-up changes, since the text is in the old unit. For
    // example, "2" in inches is 144 points; read after a switch to points it would be 2.
    const bool readable = target.kind == FormRow::Kind::kUnitized && DialogPresenterReadUnitized(target, value);
    target.popUp.SetSelection(position);
    if (readable) DialogPresenterShowUnitized(target, value);
}

DynamicUI::DialogForm::Outcome DynamicUI::DialogForm::Confirm(UTF8String& message) {
    message = UTF8String();
    try {
        for (FormRow& row : fRows) {
            if (!DialogPresenterCommit(row)) {
                message = Formatting::Substitute(UTF8String("Bad value for ^1."), row.label);
                return Outcome::kStaysOpen;
            }
        }
        // Validation starts only after all rows are committed, so a validator that looks at other
        // controls finds their new values. A refusal here does not undo the commits.
        for (FormRow& row : fRows) {
            UTF8String refusal;
            if (!row.control->Validate(refusal)) {
                message = refusal;
                return Outcome::kStaysOpen;
            }
        }
        UTF8String refusal;
        if (!fDialog->Validate(refusal)) {
            message = refusal;
            return Outcome::kStaysOpen;
        }
        return Outcome::kCloses;
    } catch (const cancel_exception&) {
        // This handler stands ahead of the one for std::exception so that a cancellation is not
        // reported with an exception's text.
        message = UTF8String();
    } catch (const std::exception& error) {
        message = UTF8String(error.what());
    } catch (...) {
        message = UTF8String("An unknown error occurred.");
    }
    // The three handlers end here; values committed before the exception stay in the controls.
    return Outcome::kFailed;
}

std::shared_ptr<DynamicUI::IDialogPresenter> DynamicUI::SetDialogPresenter(std::shared_ptr<IDialogPresenter> presenter) {
    if (!presenter) presenter = std::make_shared<ScriptedDialogPresenter>();
    DialogPresenterSlot& slot = DialogPresenterProcessSlot();
    const std::lock_guard<std::mutex> hold(slot.lock);
    // After the swap `presenter` holds the replaced object, so the caller receives its ownership
    // and can install it again later. It is not destroyed under the lock.
    slot.presenter.swap(presenter);
    return presenter;
}

bool DynamicUI::RunDialog(const std::shared_ptr<Dialog>& dialog) {
    std::shared_ptr<IDialogPresenter> presenter;
    {
        DialogPresenterSlot& slot = DialogPresenterProcessSlot();
        const std::lock_guard<std::mutex> hold(slot.lock);
        // Copying the pointer keeps the presenter alive if another is installed while the dialog
        // runs. Run is called after the lock is released, because a nested RunDialog or
        // SetDialogPresenter would otherwise block on the mutex.
        presenter = slot.presenter;
    }
    return presenter->Run(dialog);
}
