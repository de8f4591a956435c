#pragma once
// Showing a dynamic dialog (DynamicUI.h). A presenter turns the model into a modal dialog and runs
// the commit and validation protocol when the user confirms; the window shell installs its own,
// programs without windows and tests a headless one (HeadlessPresenter.h). Both build on
// DialogForm, which holds what the user sees and edits (one row per control, in the value texts'
// edit fields and pop-ups) and carries out the protocol, so every presenter behaves alike.
// UI thread only.

#include "uimodel/dialogs/DynamicUI.h"
#include "uimodel/valuetexts/Controls.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace DynamicUI {

// One row of a shown dialog: the control, its label and the fields that stand for it.
struct FormRow {
    enum class Kind {
        kNotShown,   // no presentation (a plain single-selection control, an unknown class)
        kText,       // `field` holds the text
        kPopUp,      // `popUp` holds the choices and the selected position (-1 for none)
        kUnitized,   // `field` holds the number in the unit selected in `popUp`
    };
    Kind kind = Kind::kNotShown;
    std::shared_ptr<Control> control;
    UTF8String label;  // the control's label; a window shows it followed by ":"
    CoreUI::TextField field;
    CoreUI::PopUp popUp;
    // Unitized rows: the base value behind the text last shown, and that text. While the field
    // still holds it, a change of unit and the commit use the value itself, not its rounded text.
    double shownValue = 0;
    UTF8String shownText;
};

class DialogForm {
public:
    // Reads the dialog's title and, in list order, each control's label and content into its
    // row. A control of no presentable class, and a unitized control of a unit kind other than
    // length or resolution, are reported through the assertion handler ("Using a Dynamic UI
    // Control that has no platform implementation", "Using a UnitizedValueControl type that has
    // no platform implementation"); the first gets no row content, the second refuses every
    // entry.
    explicit DialogForm(std::shared_ptr<Dialog> dialog);

    const UTF8String& Title() const { return fTitle; }
    std::size_t RowCount() const { return fRows.size(); }
    // Index below RowCount (std::out_of_range otherwise).
    FormRow& Row(std::size_t index) { return fRows.at(index); }
    const FormRow& Row(std::size_t index) const { return fRows.at(index); }

    // What the user does to a row: types into its field, picks a position in its pop-up (-1 or a
    // position outside the list clears the selection), or picks another unit, which shows the
    // value the field now holds in that unit (a field that is no number stays as it is).
    void EnterText(std::size_t row, const UTF8String& text);
    void Choose(std::size_t row, int position);
    void ChooseUnit(std::size_t row, int position);

    enum class Outcome {
        kCloses,     // every entry accepted and every validator passed
        kStaysOpen,  // an entry refused or a validator failed; `message` is the text to show
        kFailed,     // an exception ended the attempt; `message` is its text, empty for a
                     // cancellation (shown to nobody); the dialog closes without success
    };
    // OK: hands each shown row's entry to its control in list order (text to SetText, the
    // selected position to SetSelection, which always accepts, the number in points or pixels
    // per point to SetValue); at the first refusal the message is "Bad value for <label>." and
    // the controls before it keep what they took. Then each control's Validate, then the
    // dialog's, each with an empty message, the first refusal giving its message.
    Outcome Confirm(UTF8String& message);

private:
    std::shared_ptr<Dialog> fDialog;
    UTF8String fTitle;
    std::vector<FormRow> fRows;
};

class IDialogPresenter {
public:
    virtual ~IDialogPresenter() = default;
    // Shows the dialog modally until the user confirms successfully (true) or cancels or closes
    // it (false); refused entries and failing validators are shown in error boxes (caption
    // "Error", CoreUI::ShowErrorMessage) and keep it open. An exception while confirming is shown
    // likewise (a cancellation silently) and closes it with false.
    virtual bool Run(const std::shared_ptr<Dialog>& dialog) = 0;
};

// Installs the process's presenter and returns the one it replaces; null restores the default,
// a headless presenter without a script (every dialog closes at once with false).
std::shared_ptr<IDialogPresenter> SetDialogPresenter(std::shared_ptr<IDialogPresenter> presenter);

// Runs the dialog through the installed presenter; true only when the user confirmed, the
// controls then holding the answers. Read the controls only after a true result.
bool RunDialog(const std::shared_ptr<Dialog>& dialog);

}  // namespace DynamicUI
