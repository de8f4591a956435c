/*
 * Runs forms either through an installable runner or over controls held in memory. Run hands the
 * form to whichever runner InstallRunner last stored in a process-wide slot, and the runner opens
 * the form and passes user actions to it through Command. HeadlessControls keeps each control's
 * state in a map by id; its setters only store, while its user actions store and then notify the
 * form. ScriptedForms drives such controls with queued steps until the form calls End or the queue
 * is empty.
 */
#include "win/core/dialogs/FormDialogs.h"

#include "win/core/FacadeSupport.h"

#include <algorithm>
#include <mutex>

namespace {

struct FormRunnerSlot {
    std::mutex lock;
    WinForms::Runner runner;
};

// The slot is built on first use, so a runner can be installed even from another file's static
// initialiser.
FormRunnerSlot& FormRunner() {
    static FormRunnerSlot slot;
    return slot;
}

// Stands for every id never written: empty, unchecked, enabled, selection -1.
const WinForms::HeadlessControls::Control kFormNoControl;

}  // namespace

// A handler's error is reported (a cancellation dropped) and the dialog stays open.
void WinForms::IForm::Open(IControls& controls) noexcept {
    ShellFacade::ReportingErrors([&] { OnOpen(controls); });
}

void WinForms::IForm::Command(IControls& controls, int id, int notification) noexcept {
    ShellFacade::ReportingErrors([&] { OnCommand(controls, id, notification); });
}

// An 80 by 60 item at the origin gives frame {0,0,79,59}, inner {1,1,78,58} and picture
// {3,3,76,56}. The picture is 7 pixels smaller than the item each way, and nothing is clamped, so
// an item under 7 pixels yields an inverted picture rectangle.
WinForms::PictureButtonParts WinForms::LayOutPictureButton(const Rect& item) {
    const Rect frame{item.left, item.top, item.right - 1, item.bottom - 1};
    const Rect inner{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    const Rect picture{inner.left + 2, inner.top + 2, inner.right - 2, inner.bottom - 2};
    return {frame, inner, picture};
}

WinForms::Runner WinForms::InstallRunner(Runner runner) {
    FormRunnerSlot& slot = FormRunner();
    const std::lock_guard<std::mutex> hold(slot.lock);
    // After the swap the parameter holds the previous runner, which is what goes back to the
    // caller.
    slot.runner.swap(runner);
    return runner;
}

int WinForms::Run(IForm& form) {
    Runner runner;
    {
        FormRunnerSlot& slot = FormRunner();
        const std::lock_guard<std::mutex> hold(slot.lock);
        // Copied so that the call happens with the lock released: a form may open another form
        // from its handler, and the mutex is not recursive.
        runner = slot.runner;
    }
    return runner ? runner(form) : 0;
}

std::string WinForms::HeadlessControls::Text(int id) const { return At(id).text; }
void WinForms::HeadlessControls::SetText(int id, const std::string& text) { fControls[id].text = text; }
bool WinForms::HeadlessControls::IsChecked(int id) const { return At(id).checked; }
void WinForms::HeadlessControls::SetChecked(int id, bool checked) { fControls[id].checked = checked; }
bool WinForms::HeadlessControls::IsEnabled(int id) const { return At(id).enabled; }
void WinForms::HeadlessControls::SetEnabled(int id, bool enabled) { fControls[id].enabled = enabled; }
void WinForms::HeadlessControls::AddItem(int id, const std::string& text) { fControls[id].items.push_back(text); }
int WinForms::HeadlessControls::ItemCount(int id) const { return int(At(id).items.size()); }
int WinForms::HeadlessControls::Selection(int id) const { return At(id).selection; }

void WinForms::HeadlessControls::SetSelection(int id, int position) {
    Control& control = fControls[id];
    control.selection = position >= 0 && position < int(control.items.size()) ? position : -1;
}

std::vector<int> WinForms::HeadlessControls::SelectedItems(int id) const { return At(id).selected; }

void WinForms::HeadlessControls::SetSelectedItems(int id, const std::vector<int>& positions) {
    Control& control = fControls[id];
    control.selected.clear();
    for (int position : positions)
        if (position >= 0 && position < int(control.items.size())) control.selected.push_back(position);
    // Sorting first lets unique drop every duplicate: with three items, {2,0,2,7} becomes {0,2}.
    std::sort(control.selected.begin(), control.selected.end());
    control.selected.erase(std::unique(control.selected.begin(), control.selected.end()), control.selected.end());
}

WinForms::Rect WinForms::HeadlessControls::Bounds(int id) const { return At(id).bounds; }
void WinForms::HeadlessControls::SetBounds(int id, const Rect& bounds) { fControls[id].bounds = bounds; }

void WinForms::HeadlessControls::Redraw(int id) { ++fControls[id].redraws; }

// Only records the end; the handler that called it runs on, and a second call replaces the code.
void WinForms::HeadlessControls::End(int code) {
    fEnded = true;
    fCode = code;
}

void WinForms::HeadlessControls::Type(IForm& form, int id, const std::string& text) {
    SetText(id, text);
    form.Command(*this, id, kTextChanged);
}

void WinForms::HeadlessControls::Click(IForm& form, int id) { form.Command(*this, id, kClicked); }

void WinForms::HeadlessControls::Check(IForm& form, int id, bool checked) {
    SetChecked(id, checked);
    form.Command(*this, id, kClicked);
}

// The form is notified even when the position does not exist and the selection has become -1.
void WinForms::HeadlessControls::Choose(IForm& form, int id, int position) {
    SetSelection(id, position);
    form.Command(*this, id, kSelectionChanged);
}

void WinForms::HeadlessControls::SelectItems(IForm& form, int id, const std::vector<int>& positions) {
    SetSelectedItems(id, positions);
    form.Command(*this, id, kSelectionChanged);
}

// Looks up without inserting, so reading an unknown id leaves the map unchanged.
const WinForms::HeadlessControls::Control& WinForms::HeadlessControls::At(int id) const {
    const auto found = fControls.find(id);
    return found == fControls.end() ? kFormNoControl : found->second;
}

int WinForms::ScriptedForms::Run(IForm& form) {
    fShown.push_back(form.Template());
    HeadlessControls controls;
    form.Open(controls);
    while (!controls.Ended() && !fSteps.empty()) {
        Step step = std::move(fSteps.front());
        // Taken off the queue before it runs, so a form opened within the step carries on with the
        // steps after it.
        fSteps.pop_front();
        step(form, controls);
    }
    return controls.Ended() ? controls.Code() : 0;
}
