#pragma once
// Dialogs whose behaviour lives in portable code: a form. A form knows its dialog template by
// number and its controls by id; it reads and writes them through IControls and hears what the
// user does through Command, as a dialog procedure hears WM_COMMAND. The shell runs a form over a
// real dialog (one generic modal dialog for every form); tests and programs without windows run
// it over HeadlessControls. The shell installs its runner at start-up; until then Run answers
// Cancel at once, as a user who closes every dialog.
//
// Plain types only (the Winelib side includes this header): texts are UTF-8. UI thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

class EarthGLWindowLogic;

namespace WinForms {

// Notification codes of WM_COMMAND, and the two buttons every dialog has.
constexpr int kClicked = 0;           // BN_CLICKED, and commands from menus and accelerators
constexpr int kSelectionChanged = 1;  // CBN_SELCHANGE and LBN_SELCHANGE
constexpr int kTextChanged = 0x300;   // EN_CHANGE
constexpr int kOK = 1;
constexpr int kCancel = 2;
// Notifications that come as WM_NOTIFY reach the form as commands too, with their own (negative)
// codes: a tree view's new selection (TVN_SELCHANGEDW) and a tab control's (TCN_SELCHANGE).
constexpr int kTreeSelectionChanged = -451;
constexpr int kTabChanged = -551;
// A tree view's item expanded or collapsed by the user (TVN_ITEMEXPANDEDW), and the tree taking
// the keyboard focus (NM_SETFOCUS).
constexpr int kTreeItemExpanded = -455;
constexpr int kTreeFocused = -7;

// The controls of one open dialog, by id. A write made here never comes back to the form as a
// notification (the shell raises the dialog's update counter around it). An id the dialog lacks
// reads as an empty, unchecked control without items. Rectangles are in the dialog's client
// pixels, right and bottom exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A tree view's item, 0 for none (and, as a parent, the tree's root).
using TreeItem = std::uintptr_t;

// The custom windows a form puts in the place of a placeholder control (taking its id and
// rectangle): a colour well, which shows a colour and tells the form of a click (kClicked) while
// enabled; a picture, which shows pixels the form made over the dialog's face colour; a web form,
// which shows the HTML page whose address or POSIX path the form sets as its text (the page's
// own links and forms do nothing); the globe, which the form steers through its logic
// (IControls::Globe).
enum class CustomWindow : int { kColorWell, kPicture, kWebForm, kGlobe };

// What a colour well shows. Components 0..1; without a colour the well shows a red diagonal, with
// an alpha below 1 the colour over white and black halves.
struct ColorWell {
    bool hasColor = false;
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool enabled = true;
    friend bool operator==(const ColorWell&, const ColorWell&) = default;
};

// A picture's pixels, `width` x `height`, top-down rows of blue, green, red and alpha
// premultiplied (as the core's surfaces hold them), drawn with their top-left corner at (x, y)
// of the window over its face colour; what no pixel covers shows the face colour. Without pixels
// the caption, if any, is written on one line centred both ways. A picture tells its form of the
// mouse on it (IForm::Mouse).
struct Picture {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::string caption;
};

class IControls {
public:
    virtual ~IControls() = default;
    // Id 0 is the dialog itself: its text is its caption.
    virtual std::string Text(int id) const = 0;
    virtual void SetText(int id, const std::string& text) = 0;
    // A field that names a file or folder: the core's POSIX path shown as the window system's
    // programs name it (under Wine a drive letter and backslashes), and what the field shows read
    // back into the POSIX path. A path without the other form passes unchanged; so does
    // everything where the two forms are one (the default).
    virtual std::string PathText(int id) const { return Text(id); }
    virtual void SetPathText(int id, const std::string& path) { SetText(id, path); }
    virtual bool IsChecked(int id) const = 0;
    virtual void SetChecked(int id, bool checked) = 0;
    virtual bool IsEnabled(int id) const = 0;
    virtual void SetEnabled(int id, bool enabled) = 0;
    // Drop-down lists and list boxes: items appended in order, counted from 0.
    virtual void AddItem(int id, const std::string& text) = 0;
    // Removes every item (and the selection).
    virtual void ClearItems(int id) = 0;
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

    virtual bool IsVisible(int id) const = 0;
    virtual void SetVisible(int id, bool visible) = 0;
    // Gives the control the keyboard focus.
    virtual void Focus(int id) = 0;
    // The window of the control (of the dialog for id 0) as an integer, for the owner of a prompt;
    // 0 where there are no windows.
    virtual std::uintptr_t Handle(int id) const = 0;

    // Tree views: an item appended as the last child of `parent` (0: at the top level), with its
    // text only; 0 when the tree is missing.
    virtual TreeItem InsertTreeItem(int id, TreeItem parent, const std::string& text) = 0;
    virtual void ExpandTreeItem(int id, TreeItem item) = 0;
    // Makes the item the selected (caret) item, expanding its ancestors; 0 selects none.
    virtual void SelectTreeItem(int id, TreeItem item) = 0;
    virtual TreeItem SelectedTreeItem(int id) const = 0;
    // The tree's state images: image n (from 1) is the PNG resource pictures[n] (pictures[0] is
    // never shown); rows become `rowHeight` pixels high.
    virtual void SetTreeStateImages(int id, const std::vector<int>& pictures, int rowHeight) = 0;
    // Shows state image `image` (0: none) before the item.
    virtual void SetTreeItemStateImage(int id, TreeItem item, int image) = 0;
    virtual bool IsTreeItemExpanded(int id, TreeItem item) const = 0;
    // Draws the item as selected, or not, without moving the caret.
    virtual void HighlightTreeItem(int id, TreeItem item, bool highlighted) = 0;

    // Rich edits: the text `colored` + `plain`, the colored part in `color` (0x00BBGGRR) but for
    // its last character (the line end that ends it); line feeds shown as line ends; shown from
    // its first line, nothing selected.
    virtual void SetRichText(int id, const std::string& colored, const std::string& plain, std::uint32_t color) = 0;

    // Puts a custom window in the place of the placeholder `id`, under the same id.
    virtual void ReplacePlaceholder(int id, CustomWindow kind) = 0;
    virtual void SetColorWell(int id, const ColorWell& well) = 0;
    virtual void SetPicture(int id, const Picture& picture) = 0;
    // The globe put in the place of placeholder `id`, null for any other control. It lives as
    // long as its window (the dialog).
    virtual EarthGLWindowLogic* Globe(int /*id*/) { return nullptr; }

    // Tab controls: a tab appended with its text; the selected tab's position, -1 for none.
    virtual void AddTab(int id, const std::string& text) = 0;
    virtual int SelectedTab(int id) const = 0;
    // Shows the dialog template `pane` on the tab control's display area in place of the pane
    // shown before (0: none); the pane's controls are the form's by their ids from then on, and
    // the previous pane's are gone.
    virtual void ShowPane(int tabId, int pane) = 0;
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

// What the mouse did on a picture: the left button pressed, the mouse moved while it is held (to
// a position other than the last one told; it stays captured), the button released.
enum class MouseAction : int { kPress, kDrag, kRelease };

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
    // The button the close box stands for (Cancel unless the form says otherwise).
    virtual int CloseBoxCommand() const { return kCancel; }
    // The period in milliseconds of the timer that ticks the form while its dialog is open; 0: none.
    virtual int TimerPeriod() const { return 0; }
    // The timer's tick.
    void Tick(IControls& controls) noexcept;
    // The mouse on the picture `id`, at (x, y) in its client pixels.
    void Mouse(IControls& controls, int id, MouseAction action, int x, int y) noexcept;

protected:
    virtual void OnOpen(IControls& controls) = 0;
    virtual void OnCommand(IControls& controls, int id, int notification) = 0;
    virtual void OnTick(IControls& /*controls*/) {}
    virtual void OnMouse(IControls& /*controls*/, int /*id*/, MouseAction /*action*/, int /*x*/, int /*y*/) {}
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
    struct TreeNode {
        TreeItem parent = 0;
        std::string text;
        bool expanded = false;
        int stateImage = 0;
        bool highlighted = false;  // drawn as selected: the caret item, or highlighted by the form
    };
    struct Control {
        std::string text;
        bool checked = false;
        bool enabled = true;
        bool visible = true;
        std::vector<std::string> items;  // a list's items, a tab control's tabs
        int selection = -1;              // a list's selection, a tab control's selected tab
        std::vector<int> selected;
        Rect bounds;
        int redraws = 0;
        // A tree's items (item n is nodes[n - 1]) and its selected item.
        std::vector<TreeNode> nodes;
        TreeItem selectedItem = 0;
        std::vector<int> stateImages;
        int rowHeight = 0;
        // A rich edit's coloured part (text holds the whole text) and its colour.
        std::string colored;
        std::uint32_t color = 0;
        // Custom windows.
        bool custom = false;
        CustomWindow kind = CustomWindow::kColorWell;
        ColorWell well;
        Picture picture;
        std::shared_ptr<EarthGLWindowLogic> globe;
        int pane = 0;  // the pane the control belongs to (0: the dialog itself)
    };

    std::string Text(int id) const override;
    void SetText(int id, const std::string& text) override;
    bool IsChecked(int id) const override;
    void SetChecked(int id, bool checked) override;
    bool IsEnabled(int id) const override;
    void SetEnabled(int id, bool enabled) override;
    void AddItem(int id, const std::string& text) override;
    void ClearItems(int id) override;
    int ItemCount(int id) const override;
    int Selection(int id) const override;
    void SetSelection(int id, int position) override;
    std::vector<int> SelectedItems(int id) const override;
    void SetSelectedItems(int id, const std::vector<int>& positions) override;
    Rect Bounds(int id) const override;
    void SetBounds(int id, const Rect& bounds) override;
    void Redraw(int id) override;
    void End(int code) override;
    bool IsVisible(int id) const override;
    void SetVisible(int id, bool visible) override;
    void Focus(int id) override { fFocus = id; }
    std::uintptr_t Handle(int) const override { return 0; }
    TreeItem InsertTreeItem(int id, TreeItem parent, const std::string& text) override;
    void ExpandTreeItem(int id, TreeItem item) override;
    void SelectTreeItem(int id, TreeItem item) override;
    TreeItem SelectedTreeItem(int id) const override;
    void SetTreeStateImages(int id, const std::vector<int>& pictures, int rowHeight) override;
    void SetTreeItemStateImage(int id, TreeItem item, int image) override;
    bool IsTreeItemExpanded(int id, TreeItem item) const override;
    void HighlightTreeItem(int id, TreeItem item, bool highlighted) override;
    void SetRichText(int id, const std::string& colored, const std::string& plain, std::uint32_t color) override;
    void ReplacePlaceholder(int id, CustomWindow kind) override;
    void SetColorWell(int id, const ColorWell& well) override;
    void SetPicture(int id, const Picture& picture) override;
    EarthGLWindowLogic* Globe(int id) override;
    void AddTab(int id, const std::string& text) override { AddItem(id, text); }
    int SelectedTab(int id) const override { return Selection(id); }
    void ShowPane(int tabId, int pane) override;

    // Types `text` over the field's whole text.
    void Type(IForm& form, int id, const std::string& text);
    // Presses a button (OK, Cancel, a push button) or clicks a custom window; a disabled colour
    // well hears nothing.
    void Click(IForm& form, int id);
    // Clicks a check box or radio button into `checked` (a radio button's group is the form's).
    void Check(IForm& form, int id, bool checked);
    // Picks a position in a drop-down list.
    void Choose(IForm& form, int id, int position);
    // Selects exactly these positions of a list box.
    void SelectItems(IForm& form, int id, const std::vector<int>& positions);
    // Clicks an item of a tree view (it becomes the selection).
    void ClickTreeItem(IForm& form, int id, TreeItem item);
    // Clicks an item's button: expands or collapses it; collapsing an ancestor of the selection
    // selects the item first, as the window system does.
    void ToggleTreeItem(IForm& form, int id, TreeItem item);
    // Gives a tree the keyboard focus.
    void FocusTree(IForm& form, int id);
    // Clicks a tab.
    void ChooseTab(IForm& form, int id, int position);
    // The mouse on a picture; a drag to the position last told is not told again.
    void Mouse(IForm& form, int id, MouseAction action, int x, int y);
    // One tick of the form's timer.
    void Tick(IForm& form) { form.Tick(*this); }

    // The tree's item reached from the top through these texts, 0 when there is none.
    TreeItem FindTreeItem(int id, const std::vector<std::string>& texts) const;
    // The tree as text: one line per item in tree order, indented by two spaces per level, "+"
    // before an expanded item with children, "*" after the selected one.
    std::string TreeText(int id) const;
    // Controls a pane's template holds before the form sees them (the window system lays a pane
    // out from its template); set before the pane is shown.
    void PreparePane(int pane, int id, const Control& control) { fPaneTemplates[pane][id] = control; }

    const Control& At(int id) const;
    bool Ended() const { return fEnded; }
    int Code() const { return fCode; }
    int FocusedControl() const { return fFocus; }
    int ShownPane() const { return fPane; }

private:
    Control& Make(int id);

    std::map<int, Control> fControls;
    std::map<int, std::map<int, Control>> fPaneTemplates;
    int fPane = 0;
    int fFocus = 0;
    int fLastMouseX = -1, fLastMouseY = -1;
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
