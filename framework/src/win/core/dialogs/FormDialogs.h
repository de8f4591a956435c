#pragma once
// Dialogs whose behaviour lives in portable code: a form. A form knows its dialog template by
// number and its controls by id; it reads and writes them through IControls and hears what the
// user does through Command, as a dialog procedure hears WM_COMMAND. The shell runs a form over a
// real dialog (one generic modal dialog for every form); tests and programs without windows run
// it over HeadlessControls. The shell installs its runner at start-up; until then Run answers
// Cancel at once, as a user who closes every dialog.
//
// Plain types only (the Winelib side includes this header): texts are UTF-8. UI thread only.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace WinForms {

// Notification codes of WM_COMMAND, and the two buttons every dialog has.
constexpr int kClicked = 0;           // BN_CLICKED, and commands from menus and accelerators
constexpr int kSelectionChanged = 1;  // CBN_SELCHANGE and LBN_SELCHANGE
constexpr int kTextChanged = 0x300;   // EN_CHANGE
constexpr int kOK = 1;
constexpr int kCancel = 2;

// The controls of one open dialog, by id. A write made here never comes back to the form as a
// notification (the shell raises the dialog's update counter around it). An id the dialog lacks
// reads as an empty, unchecked control without items. Rectangles are in the dialog's client
// pixels, right and bottom exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

class IControls {
public:
    virtual ~IControls() = default;
    virtual std::string Text(int id) const = 0;
    virtual void SetText(int id, const std::string& text) = 0;
    virtual bool IsChecked(int id) const = 0;
    virtual void SetChecked(int id, bool checked) = 0;
    virtual bool IsEnabled(int id) const = 0;
    virtual void SetEnabled(int id, bool enabled) = 0;
    // Drop-down lists and list boxes: items appended in order, counted from 0.
    virtual void AddItem(int id, const std::string& text) = 0;
    virtual int ItemCount(int id) const = 0;
    // A drop-down list's selected position, -1 for none; a position outside the list clears it.
    virtual int Selection(int id) const = 0;
    virtual void SetSelection(int id, int position) = 0;
    // A multiple-selection list box's selected positions, ascending; setting clears every
    // selection, then selects each listed position that exists.
    virtual std::vector<int> SelectedItems(int id) const = 0;
    virtual void SetSelectedItems(int id, const std::vector<int>& positions) = 0;
    virtual Rect Bounds(int id) const = 0;
    virtual void SetBounds(int id, const Rect& bounds) = 0;
    // Repaints an owner-drawn control.
    virtual void Redraw(int id) = 0;
    // Ends the dialog; Run returns `code`.
    virtual void End(int code) = 0;
};

// How the shell draws an owner-drawn picture button: the picture (a PNG resource) stretched into
// it, inside a one-pixel black frame and a two-pixel frame that is black for the current choice
// and white otherwise.
struct PictureButton {
    int picture = 0;
    bool current = false;
};

// Where the parts of a picture button lie in its item rectangle, whose right and bottom edges
// are taken one pixel in: the outer frame's rectangle (its one-pixel outline), the inner frame's
// (a two-pixel outline inside it) and the picture's (what is left inside).
struct PictureButtonParts {
    Rect frame;
    Rect inner;
    Rect picture;
};
PictureButtonParts LayOutPictureButton(const Rect& item);

// One dialog's behaviour. Open and Command never throw: a cancellation is dropped, any other
// error reported through the error queue, and the dialog stays open.
class IForm {
public:
    virtual ~IForm() = default;
    // The dialog template's resource number.
    virtual int Template() const = 0;
    // WM_INITDIALOG: the controls hold the template's texts. (The shell centres the dialog.)
    void Open(IControls& controls) noexcept;
    // WM_COMMAND from control `id` with `notification`.
    void Command(IControls& controls, int id, int notification) noexcept;
    // Whether `id` is an owner-drawn picture button, and how to draw it now.
    virtual bool Picture(int /*id*/, PictureButton& /*button*/) const { return false; }

protected:
    virtual void OnOpen(IControls& controls) = 0;
    virtual void OnCommand(IControls& controls, int id, int notification) = 0;
};

// Runs a form's dialog modally until it ends and returns its code.
using Runner = std::function<int(IForm& form)>;
// Installs the process's runner and returns the one it replaces; an empty runner answers 0
// (Cancel) without showing anything.
Runner InstallRunner(Runner runner);
int Run(IForm& form);

// Controls held in memory. The user's actions below change a control as the window system would
// and then tell the form.
class HeadlessControls final : public IControls {
public:
    struct Control {
        std::string text;
        bool checked = false;
        bool enabled = true;
        std::vector<std::string> items;
        int selection = -1;
        std::vector<int> selected;
        Rect bounds;
        int redraws = 0;
    };

    std::string Text(int id) const override;
    void SetText(int id, const std::string& text) override;
    bool IsChecked(int id) const override;
    void SetChecked(int id, bool checked) override;
    bool IsEnabled(int id) const override;
    void SetEnabled(int id, bool enabled) override;
    void AddItem(int id, const std::string& text) override;
    int ItemCount(int id) const override;
    int Selection(int id) const override;
    void SetSelection(int id, int position) override;
    std::vector<int> SelectedItems(int id) const override;
    void SetSelectedItems(int id, const std::vector<int>& positions) override;
    Rect Bounds(int id) const override;
    void SetBounds(int id, const Rect& bounds) override;
    void Redraw(int id) override;
    void End(int code) override;

    // Types `text` over the field's whole text.
    void Type(IForm& form, int id, const std::string& text);
    // Presses a button (OK, Cancel, a push button).
    void Click(IForm& form, int id);
    // Clicks a check box or radio button into `checked` (a radio button's group is the form's).
    void Check(IForm& form, int id, bool checked);
    // Picks a position in a drop-down list.
    void Choose(IForm& form, int id, int position);
    // Selects exactly these positions of a list box.
    void SelectItems(IForm& form, int id, const std::vector<int>& positions);

    const Control& At(int id) const;
    bool Ended() const { return fEnded; }
    int Code() const { return fCode; }

private:
    std::map<int, Control> fControls;
    bool fEnded = false;
    int fCode = 0;
};

// A runner for tests: opens each form over fresh headless controls and plays the queued steps,
// in order across forms, until the dialog ends; a dialog still open when the script has run out
// is closed by its close box (0).
class ScriptedForms {
public:
    using Step = std::function<void(IForm& form, HeadlessControls& controls)>;
    void Queue(Step step) { fSteps.push_back(std::move(step)); }
    int Run(IForm& form);
    // The templates of the forms shown, in order.
    const std::vector<int>& Shown() const { return fShown; }
    std::size_t PendingSteps() const { return fSteps.size(); }

private:
    std::deque<Step> fSteps;
    std::vector<int> fShown;
};

}  // namespace WinForms
