/*
 * Plays queued user steps against a dialog in place of a window. Run wraps the dialog in a form,
 * records its opening state, then takes steps from the shared queue until one closes the dialog or
 * none is left; a cancelling step skips Confirm.
 */
#include "uimodel/dialogs/HeadlessPresenter.h"

#include "uimodel/coreui/CoreUI.h"

void DynamicUI::ScriptedDialogPresenter::QueueOK(Edit edit) { fSteps.push_back({std::move(edit), true}); }

void DynamicUI::ScriptedDialogPresenter::QueueCancel(Edit edit) { fSteps.push_back({std::move(edit), false}); }

bool DynamicUI::ScriptedDialogPresenter::Run(const std::shared_ptr<Dialog>& dialog) {
    DialogForm form(dialog);
    Shown shown;
    shown.title = form.Title();
    for (std::size_t i = 0; i < form.RowCount(); ++i) {
        const FormRow& row = form.Row(i);
        shown.labels.push_back(row.label);
        shown.texts.push_back(row.field.GetText());
        shown.choices.push_back(row.popUp.Strings());
        shown.selections.push_back(row.popUp.Selection());
    }
    fShown.push_back(std::move(shown));

    while (!fSteps.empty()) {
        // The step leaves the queue before its edit runs, so a dialog opened from within the edit
        // goes on with the next step.
        Step step = std::move(fSteps.front());
        fSteps.pop_front();
        if (step.edit) step.edit(form);
        if (!step.ok) return false;
        UTF8String message;
        switch (form.Confirm(message)) {
        case DialogForm::Outcome::kCloses:
            return true;
        case DialogForm::Outcome::kStaysOpen:
            CoreUI::ShowErrorMessage(message);
            break;
        case DialogForm::Outcome::kFailed:
            if (!message.empty()) CoreUI::ShowErrorMessage(message);
            return false;
        }
    }
    return false;
}
