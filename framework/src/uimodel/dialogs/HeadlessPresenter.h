#pragma once
// The headless dialog presenter: plays a script of user actions against each dialog it is given,
// through the same DialogForm as a window presenter, and records what it showed. Programs without
// windows install it without a script (every dialog closes at once, as by its close box); tests
// queue the steps a user would take.

#include "uimodel/dialogs/DialogPresenter.h"

#include <deque>
#include <functional>
#include <vector>

namespace DynamicUI {

class ScriptedDialogPresenter final : public IDialogPresenter {
public:
    // What the user does in the open dialog before pressing a button: edits rows of the form.
    using Edit = std::function<void(DialogForm& form)>;

    // Queues one step: the edit (may be empty), then OK or Cancel. Steps are taken in order across
    // dialogs; a dialog that is still open when the script has run out is closed by its close box.
    void QueueOK(Edit edit = {});
    void QueueCancel(Edit edit = {});

    // One dialog as it was first shown: its title, and per row the label and the text of its
    // field (text and unitized rows) or the entries of its pop-up with the selected position.
    struct Shown {
        UTF8String title;
        std::vector<UTF8String> labels;
        std::vector<UTF8String> texts;
        std::vector<std::vector<UTF8String>> choices;
        std::vector<int> selections;
    };
    const std::vector<Shown>& ShownDialogs() const { return fShown; }
    // Steps not taken yet.
    std::size_t PendingSteps() const { return fSteps.size(); }

    bool Run(const std::shared_ptr<Dialog>& dialog) override;

private:
    struct Step {
        Edit edit;
        bool ok;
    };
    std::deque<Step> fSteps;
    std::vector<Shown> fShown;
};

}  // namespace DynamicUI
