/*
 * Holds the parts of the form system that need no window: the guarded entry points of a form, the
 * process-wide runner, and controls kept in memory. Run hands a form to whichever runner is
 * installed. ScriptedForms can serve as one, driving a form over HeadlessControls with queued
 * steps. There a simulated user action first changes the stored control and then sends the form
 * the matching command, while writes made by the form itself change the control silently. Reads of
 * an unknown id fall back to a shared default control, and writes create the control.
 */
#include "win/portable/dialogs/FormDialogs.h"

#include "win/portable/EarthGLWindowLogic.h"

#include "win/portable/ReportingErrors.h"

#include <algorithm>
#include <mutex>

namespace {

// `lock` guards `runner`; both InstallRunner and Run take it before touching the function.
struct FormRunnerSlot {
    std::mutex lock;
    WinForms::Runner runner;
};

// A local static is built on first use, so a runner can be installed even while other files'
// globals are still being initialised.
FormRunnerSlot& FormRunner() {
    static FormRunnerSlot slot;
    return slot;
}

// What At returns for an id nobody has written: empty text, unchecked, enabled, visible, with no
// selection (-1).
const WinForms::HeadlessControls::Control kFormNoControl;

}  // namespace

// A handler's error is reported (a cancellation dropped) and the dialog stays open.
void WinForms::IForm::Open(IControls& controls) noexcept {
    ShellFacade::ReportingErrors([&] { OnOpen(controls); });
}

void WinForms::IForm::Command(IControls& controls, int id, int notification) noexcept {
    ShellFacade::ReportingErrors([&] { OnCommand(controls, id, notification); });
}

void WinForms::IForm::Tick(IControls& controls) noexcept {
    ShellFacade::ReportingErrors([&] { OnTick(controls); });
}

void WinForms::IForm::Mouse(IControls& controls, int id, MouseAction action, int x, int y) noexcept {
    ShellFacade::ReportingErrors([&] { OnMouse(controls, id, action, x, y); });
}

// Each rectangle is derived from the one before. An item of {0, 0, 20, 20} gives the frame {0, 0,
// 19, 19}, the inner frame {1, 1, 18, 18} and the picture {3, 3, 16, 16}.
WinForms::PictureButtonParts WinForms::LayOutPictureButton(const Rect& item) {
    const Rect frame{item.left, item.top, item.right - 1, item.bottom - 1};
    const Rect inner{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    const Rect picture{inner.left + 2, inner.top + 2, inner.right - 2, inner.bottom - 2};
    return {frame, inner, picture};
}

WinForms::Runner WinForms::InstallRunner(Runner runner) {
    FormRunnerSlot& slot = FormRunner();
    const std::lock_guard<std::mutex> hold(slot.lock);
    // After the swap the parameter holds the previous runner, which is what gets returned.
    slot.runner.swap(runner);
    return runner;
}

int WinForms::Run(IForm& form) {
    Runner runner;
    {
        FormRunnerSlot& slot = FormRunner();
        const std::lock_guard<std::mutex> hold(slot.lock);
        // The runner is copied under the lock and called after its release. A form may open
        // another form, and that nested Run would otherwise try to lock a mutex its own thread
        // already holds.
        runner = slot.runner;
    }
    return runner ? runner(form) : 0;
}

// Finds the control or creates it. Only a new one is tagged with the pane now shown, which is how
// ShowPane later knows what to remove; an existing control keeps its tag.
WinForms::HeadlessControls::Control& WinForms::HeadlessControls::Make(int id) {
    const auto [at, made] = fControls.try_emplace(id);
    if (made) at->second.pane = fPane;
    return at->second;
}

std::string WinForms::HeadlessControls::Text(int id) const { return At(id).text; }
void WinForms::HeadlessControls::SetText(int id, const std::string& text) { Make(id).text = text; }
bool WinForms::HeadlessControls::IsChecked(int id) const { return At(id).checked; }
void WinForms::HeadlessControls::SetChecked(int id, bool checked) { Make(id).checked = checked; }
bool WinForms::HeadlessControls::IsEnabled(int id) const { return At(id).enabled; }
void WinForms::HeadlessControls::SetEnabled(int id, bool enabled) { Make(id).enabled = enabled; }
void WinForms::HeadlessControls::AddItem(int id, const std::string& text) { Make(id).items.push_back(text); }
void WinForms::HeadlessControls::ClearItems(int id) {
    Control& control = Make(id);
    control.items.clear();
    // Old positions mean nothing once the items are gone, so both kinds of selection go with them.
    control.selection = -1;
    control.selected.clear();
}

int WinForms::HeadlessControls::ItemCount(int id) const { return int(At(id).items.size()); }
int WinForms::HeadlessControls::Selection(int id) const { return At(id).selection; }

void WinForms::HeadlessControls::SetSelection(int id, int position) {
    Control& control = Make(id);
    control.selection = position >= 0 && position < int(control.items.size()) ? position : -1;
}

std::vector<int> WinForms::HeadlessControls::SelectedItems(int id) const { return At(id).selected; }

void WinForms::HeadlessControls::SetSelectedItems(int id, const std::vector<int>& positions) {
    Control& control = Make(id);
    control.selected.clear();
    for (int position : positions)
        if (position >= 0 && position < int(control.items.size())) control.selected.push_back(position);
    // Sorting must come before unique, which drops only neighbouring duplicates. With four items,
    // {3, 1, 1, 9} becomes {1, 3}: 9 was skipped above as outside the list.
    std::sort(control.selected.begin(), control.selected.end());
    control.selected.erase(std::unique(control.selected.begin(), control.selected.end()), control.selected.end());
}

WinForms::Rect WinForms::HeadlessControls::Bounds(int id) const { return At(id).bounds; }
void WinForms::HeadlessControls::SetBounds(int id, const Rect& bounds) { Make(id).bounds = bounds; }

void WinForms::HeadlessControls::Redraw(int id) { ++Make(id).redraws; }

// Only records the end. The handler that called it runs on to its finish, and ScriptedForms::Run
// notices before its next step.
void WinForms::HeadlessControls::End(int code) {
    fEnded = true;
    fCode = code;
}

bool WinForms::HeadlessControls::IsVisible(int id) const { return At(id).visible; }
void WinForms::HeadlessControls::SetVisible(int id, bool visible) { Make(id).visible = visible; }

WinForms::TreeItem WinForms::HeadlessControls::InsertTreeItem(int id, TreeItem parent, const std::string& text) {
    Control& tree = Make(id);
    // A parent has to exist already, so it always has a lower number than its children. The walks
    // up through `parent` rely on this to reach 0 and stop.
    if (parent > tree.nodes.size()) return 0;
    tree.nodes.push_back({parent, text, false});
    // Items are numbered from 1, so the new size is the new item's handle: the first item is 1 and
    // lives in nodes[0].
    return tree.nodes.size();
}

void WinForms::HeadlessControls::ExpandTreeItem(int id, TreeItem item) {
    Control& tree = Make(id);
    if (item > 0 && item <= tree.nodes.size()) tree.nodes[item - 1].expanded = true;
}

void WinForms::HeadlessControls::SelectTreeItem(int id, TreeItem item) {
    Control& tree = Make(id);
    // The old highlight is removed before the selection moves, while its index is still known.
    if (tree.selectedItem) tree.nodes[tree.selectedItem - 1].highlighted = false;
    // An item beyond the end counts as 0 and clears the selection.
    tree.selectedItem = item <= tree.nodes.size() ? item : 0;
    if (!tree.selectedItem) return;
    tree.nodes[tree.selectedItem - 1].highlighted = true;
    // Opens the ancestors only; the selected item's own expanded state is untouched, which
    // ToggleTreeItem depends on.
    for (TreeItem parent = tree.nodes[tree.selectedItem - 1].parent; parent; parent = tree.nodes[parent - 1].parent)
        tree.nodes[parent - 1].expanded = true;
}

void WinForms::HeadlessControls::SetTreeStateImages(int id, const std::vector<int>& pictures, int rowHeight) {
    Control& tree = Make(id);
    tree.stateImages = pictures;
    tree.rowHeight = rowHeight;
}

void WinForms::HeadlessControls::SetTreeItemStateImage(int id, TreeItem item, int image) {
    Control& tree = Make(id);
    if (item > 0 && item <= tree.nodes.size()) tree.nodes[item - 1].stateImage = image;
}

bool WinForms::HeadlessControls::IsTreeItemExpanded(int id, TreeItem item) const {
    const Control& tree = At(id);
    return item > 0 && item <= tree.nodes.size() && tree.nodes[item - 1].expanded;
}

void WinForms::HeadlessControls::HighlightTreeItem(int id, TreeItem item, bool highlighted) {
    Control& tree = Make(id);
    if (item > 0 && item <= tree.nodes.size()) tree.nodes[item - 1].highlighted = highlighted;
}

WinForms::TreeItem WinForms::HeadlessControls::SelectedTreeItem(int id) const { return At(id).selectedItem; }

void WinForms::HeadlessControls::SetRichText(int id, const std::string& colored, const std::string& plain,
                                             std::uint32_t color) {
    Control& edit = Make(id);
    edit.text = colored + plain;
    edit.colored = colored;
    edit.color = color;
}

// The same Control entry is reused, so the custom window keeps the placeholder's bounds and pane.
void WinForms::HeadlessControls::ReplacePlaceholder(int id, CustomWindow kind) {
    Control& control = Make(id);
    control.custom = true;
    control.kind = kind;
    control.text.clear();
    if (kind == CustomWindow::kGlobe) control.globe = std::make_shared<EarthGLWindowLogic>();
}

// The pointer is borrowed: the control shares ownership of the globe and gives up its share when
// ShowPane erases it.
EarthGLWindowLogic* WinForms::HeadlessControls::Globe(int id) {
    const auto found = fControls.find(id);
    return found == fControls.end() ? nullptr : found->second.globe.get();
}

void WinForms::HeadlessControls::SetColorWell(int id, const ColorWell& well) {
    Control& control = Make(id);
    control.well = well;
    ++control.redraws;
}

void WinForms::HeadlessControls::SetPicture(int id, const Picture& picture) {
    Control& control = Make(id);
    control.picture = picture;
    ++control.redraws;
}

void WinForms::HeadlessControls::ShowPane(int, int pane) {
    // Pane 0 marks the dialog's own controls, so nothing is erased when no pane was shown before.
    if (fPane != 0) std::erase_if(fControls, [&](const auto& entry) { return entry.second.pane == fPane; });
    // Set before the template's controls are made, and kept for controls the form creates later,
    // since Make tags new ones with it.
    fPane = pane;
    if (const auto prepared = fPaneTemplates.find(pane); prepared != fPaneTemplates.end())
        for (const auto& [id, control] : prepared->second) {
            Control& made = Make(id);
            made = control;
            // The assignment above also copied the template's pane value, so the tag is set again;
            // without it the control could outlive its pane.
            made.pane = pane;
        }
}

// The text is stored before the command is sent, so the handler already reads the new value. The
// other simulated actions keep the same order.
void WinForms::HeadlessControls::Type(IForm& form, int id, const std::string& text) {
    SetText(id, text);
    form.Command(*this, id, kTextChanged);
}

void WinForms::HeadlessControls::Click(IForm& form, int id) {
    const Control& control = At(id);
    if (control.custom && control.kind == CustomWindow::kColorWell && !control.well.enabled) return;
    form.Command(*this, id, kClicked);
}

void WinForms::HeadlessControls::Check(IForm& form, int id, bool checked) {
    SetChecked(id, checked);
    form.Command(*this, id, kClicked);
}

void WinForms::HeadlessControls::Choose(IForm& form, int id, int position) {
    SetSelection(id, position);
    form.Command(*this, id, kSelectionChanged);
}

void WinForms::HeadlessControls::SelectItems(IForm& form, int id, const std::vector<int>& positions) {
    SetSelectedItems(id, positions);
    form.Command(*this, id, kSelectionChanged);
}

void WinForms::HeadlessControls::ClickTreeItem(IForm& form, int id, TreeItem item) {
    const TreeItem before = SelectedTreeItem(id);
    SelectTreeItem(id, item);
    // Clicking the item that is already selected tells the form nothing.
    if (SelectedTreeItem(id) != before) form.Command(*this, id, kTreeSelectionChanged);
}

void WinForms::HeadlessControls::ToggleTreeItem(IForm& form, int id, TreeItem item) {
    Control& tree = Make(id);
    if (item == 0 || item > tree.nodes.size()) return;
    TreeNode& node = tree.nodes[item - 1];
    if (node.expanded) {
        // The walk starts at the selection's parent, so collapsing the selected item itself does
        // not select it again. With item 2 selected under item 1, collapsing 1 finds 1 on the way
        // up and selects it first.
        TreeItem above = tree.selectedItem ? tree.nodes[tree.selectedItem - 1].parent : 0;
        while (above && above != item) above = tree.nodes[above - 1].parent;
        if (above == item) ClickTreeItem(form, id, item);
    }
    // The node is looked up afresh instead of through `node`, because ClickTreeItem may have run a
    // handler that inserted items, and growing the vector would leave that reference dangling.
    tree.nodes[item - 1].expanded = !tree.nodes[item - 1].expanded;
    // Sent for expanding and collapsing alike; the form can ask IsTreeItemExpanded which one it
    // was.
    form.Command(*this, id, kTreeItemExpanded);
}

void WinForms::HeadlessControls::FocusTree(IForm& form, int id) {
    Focus(id);
    form.Command(*this, id, kTreeFocused);
}

void WinForms::HeadlessControls::Mouse(IForm& form, int id, MouseAction action, int x, int y) {
    if (action == MouseAction::kDrag && x == fLastMouseX && y == fLastMouseY) return;
    // A press forgets the last position, so the first drag is told even where the button went
    // down. After a press at (5, 5), a drag to (5, 5) reaches the form and a second one there does
    // not.
    fLastMouseX = action == MouseAction::kPress ? -1 : x;
    fLastMouseY = action == MouseAction::kPress ? -1 : y;
    form.Mouse(*this, id, action, x, y);
}

void WinForms::HeadlessControls::ChooseTab(IForm& form, int id, int position) {
    SetSelection(id, position);
    form.Command(*this, id, kTabChanged);
}

// Descends one level per text. Among siblings with equal texts the one inserted first wins, and an
// empty list returns 0, the root.
WinForms::TreeItem WinForms::HeadlessControls::FindTreeItem(int id, const std::vector<std::string>& texts) const {
    const auto& nodes = At(id).nodes;
    TreeItem parent = 0;
    for (const std::string& text : texts) {
        TreeItem found = 0;
        for (std::size_t n = 0; n < nodes.size() && !found; ++n)
            if (nodes[n].parent == parent && nodes[n].text == text) found = n + 1;
        if (!found) return 0;
        parent = found;
    }
    return parent;
}

std::string WinForms::HeadlessControls::TreeText(int id) const {
    const Control& tree = At(id);
    std::string text;
    // A std::function lets the lambda call itself by name for the next level.
    const std::function<void(TreeItem, int)> write = [&](TreeItem parent, int depth) {
        for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
            const TreeNode& node = tree.nodes[n];
            if (node.parent != parent) continue;
            const TreeItem item = n + 1;
            const bool hasChildren = std::any_of(tree.nodes.begin(), tree.nodes.end(),
                                                 [&](const TreeNode& other) { return other.parent == item; });
            // Children are written even below a collapsed item; only the "+" tells the two states
            // apart. An expanded "A" with a selected child "B" gives "+A", then "  B*".
            text += std::string(std::size_t(depth) * 2, ' ') + (node.expanded && hasChildren ? "+" : "") + node.text +
                    (tree.selectedItem == item ? "*" : "") + "\n";
            write(item, depth + 1);
        }
    };
    write(0, 0);
    return text;
}

// The reference points into the map or to the shared default, so it must not be kept across a
// ShowPane, which can erase the control.
const WinForms::HeadlessControls::Control& WinForms::HeadlessControls::At(int id) const {
    const auto found = fControls.find(id);
    return found == fControls.end() ? kFormNoControl : found->second;
}

int WinForms::ScriptedForms::Run(IForm& form) {
    fShown.push_back(form.Template());
    HeadlessControls controls;
    form.Open(controls);
    // The end is tested before each step, so a form that ends itself while opening uses up none,
    // and steps left over wait for the next form.
    while (!controls.Ended() && !fSteps.empty()) {
        Step step = std::move(fSteps.front());
        // The step leaves the queue before it runs. If it opens another form through this same
        // runner, the nested Run must begin with the step after it, not repeat this one.
        fSteps.pop_front();
        step(form, controls);
    }
    return controls.Ended() ? controls.Code() : 0;
}
