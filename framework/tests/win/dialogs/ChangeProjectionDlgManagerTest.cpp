// The Change Projection dialog over the whole catalogue: the tree of classes, families and
// projections with the class icons, the chosen projection marked while its branch is open and
// nothing else taking the mark, its page beside the tree, and the five flags of what the map
// keeps, handed back on OK only.

#include "win/portable/dialogs/ChangeProjectionDlgManager.h"

#include "FormTestSupport.h"
#include "TestRoot.h"

#include "catalogue/registry/ProjectionInfoPage.h"
#include "runtime/files/FileAccess.h"

#include <set>

namespace {

using WinForms::ChangeProjectionDlgManager;
using WinForms::HeadlessControls;
using WinForms::TreeItem;
using ChangeDlg = ChangeProjectionDlgManager;
namespace PH = ProjectionHierarchy;

// Every projection node of the catalogue with its class and family (none for a projection
// directly in its class), in tree order.
struct Placed {
    std::shared_ptr<PH::Projection> projection;
    std::shared_ptr<PH::Class> projectionClass;
    std::shared_ptr<PH::Family> family;
};
// Two levels cover the whole tree, because a class's child is either a family, whose projections
// are listed one by one, or a projection itself. A projection filed in several places yields one
// entry for each place.
std::vector<Placed> EveryProjection(const std::shared_ptr<PH::Root>& root) {
    std::vector<Placed> placed;
    for (const auto& projectionClass : root->GetChildren())
        for (const auto& child : projectionClass->GetChildren()) {
            if (const auto family = child->AsFamily())
                for (const auto& projection : family->GetChildren()) placed.push_back({projection, projectionClass, family});
            else
                placed.push_back({child->AsProjection(), projectionClass, nullptr});
        }
    return placed;
}

// Fixture for the tests that drive the dialog through HeadlessControls. A test calls OpenOn,
// clicks or toggles items by number, then compares the dialog's own account (Chosen, Marked) with
// what the controls show (Highlighted, the caret, the page).
class ChangeProjectionDialog : public FormTest {
protected:
    // Opens the dialog on a record naming `name` with the flags given.
    void OpenOn(const char* name, bool flags = true) {
        // One value fills all five flags, so a test that needs them to differ gets there through
        // the buttons and boxes.
        fInput = ChangeProjectionDialogOutput{flags, flags, flags, flags, flags, UTF8String(name)};
        // The dialog is given fOutput, already equal to the input. A cancelled dialog can
        // therefore be checked by finding the record as it was.
        fOutput = fInput;
        // Tests call OpenOn more than once, so the controls start empty each time and nothing
        // marked or expanded earlier leaks into the next dialog.
        fControls = HeadlessControls();
        fDialog = std::make_unique<ChangeDlg>(fOutput);
        Open(*fDialog, fControls);
        ASSERT_NE(fDialog->Tree(), nullptr);
    }
    const WinForms::ChangeProjectionTree& Tree() const { return *fDialog->Tree(); }
    // Items count from 1 and 0 means no item, so item 1 is nodes[0]. Passing 0 falls outside the
    // range that at() checks instead of reading a wrong node.
    const HeadlessControls::TreeNode& Node(TreeItem item) const { return fControls.At(ChangeDlg::kTree).nodes.at(item - 1); }
    // The items drawn as selected.
    std::vector<TreeItem> Highlighted() const {
        std::vector<TreeItem> items;
        // The whole tree is scanned and each index turned back into an item number, so comparing
        // the result with a one-element list proves both that the item is marked and that no other
        // is.
        const auto& nodes = fControls.At(ChangeDlg::kTree).nodes;
        for (std::size_t n = 0; n < nodes.size(); ++n)
            if (nodes[n].highlighted) items.push_back(n + 1);
        return items;
    }
    TreeItem Item(const std::vector<std::string>& texts) const {
        const TreeItem item = fControls.FindTreeItem(ChangeDlg::kTree, texts);
        EXPECT_NE(item, 0u) << texts.back();
        return item;
    }
    std::string Page() const { return fControls.Text(ChangeDlg::kPage); }
    // The first place the open dialog's catalogue files `name` under.
    Placed Find(const UTF8String& name) const {
        Placed placed;
        // The two out parameters receive the place where the name was found. The family stays null
        // when the projection sits directly in its class.
        placed.projection = PH::FindProjection(Tree().Root(), name, &placed.projectionClass, &placed.family);
        EXPECT_TRUE(placed.projection) << name.s;
        return placed;
    }
    // A projection in a family, and the family's texts from the top.
    Placed InFamily() const {
        for (const auto& placed : EveryProjection(Tree().Root()))
            if (placed.family) return placed;
        ADD_FAILURE() << "no family in the catalogue";
        return {};
    }

    // Members are destroyed in reverse order, so the dialog goes first, then its controls and
    // records, and the test root last.
    TestRoot fRoot;
    ChangeProjectionDialogOutput fInput, fOutput;
    HeadlessControls fControls;
    std::unique_ptr<ChangeDlg> fDialog;
};

TEST_F(ChangeProjectionDialog, TheTreeHoldsTheCatalogueWithOneIconPerClass) {
    OpenOn("");
    const auto& tree = fControls.At(ChangeDlg::kTree);
    // Classes use state images 1 to 6 and image 0 means no icon, so the list needs a filler at
    // index 0. The first class (k = 0) has image 1, which is 144, and the last (k = 5) has image
    // 6, which is 149.
    EXPECT_EQ(tree.stateImages, (std::vector<int>{144, 144, 145, 146, 147, 148, 149}));
    EXPECT_EQ(tree.rowHeight, 22);
    EXPECT_EQ(fControls.FocusedControl(), ChangeDlg::kTree);
    EXPECT_TRUE(fControls.At(ChangeDlg::kPage).custom);
    EXPECT_EQ(fControls.At(ChangeDlg::kPage).kind, WinForms::CustomWindow::kWebForm);

    const auto& classes = Tree().Root()->GetChildren();
    ASSERT_EQ(classes.size(), 6u);
    // Counts the nodes expected from the catalogue. Comparing the total with the tree's size at
    // the end catches rows that the walk, which only looks up known nodes, would not notice.
    std::size_t items = 0;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const TreeItem item = Tree().ItemOf(*classes[k]);
        ASSERT_NE(item, 0u);
        // Parent 0 places the item at the top level.
        EXPECT_EQ(Node(item).parent, 0u);
        EXPECT_EQ(Node(item).text, classes[k]->GetLocalizedName().s);
        EXPECT_EQ(Node(item).stateImage, int(k + 1));
        ++items;
        for (const auto& child : classes[k]->GetChildren()) {
            const TreeItem childItem = Tree().ItemOf(*child);
            EXPECT_EQ(Node(childItem).parent, item);
            // Families and projections carry no icon; only the class rows do.
            EXPECT_EQ(Node(childItem).stateImage, 0);
            ++items;
            if (const auto family = child->AsFamily())
                for (const auto& projection : family->GetChildren()) {
                    EXPECT_EQ(Node(Tree().ItemOf(*projection)).parent, childItem);
                    EXPECT_EQ(Node(Tree().ItemOf(*projection)).text, projection->GetLocalizedName().s);
                    ++items;
                }
        }
    }
    EXPECT_EQ(tree.nodes.size(), items);
    // A floor, not an exact count, so the catalogue can grow while a walk over a nearly empty one
    // still fails.
    EXPECT_GT(EveryProjection(Tree().Root()).size(), 200u);
}

// Over the whole catalogue: opened on a projection's name, the dialog chooses and marks the
// first place the catalogue files it under; clicking any projection chooses it by its canonical
// name and marks it alone, with no caret left.
TEST_F(ChangeProjectionDialog, EveryProjectionIsChosenAndMarkedAloneOpenedOnOrClicked) {
    OpenOn("");
    const auto everything = EveryProjection(Tree().Root());
    // A set, because a name filed in several places needs to be opened only once in the second
    // half.
    std::set<std::string> opened;
    std::size_t renamed = 0;
    for (const Placed& placed : everything) {
        const std::string canonical = placed.projection->GetCanonicalName().s;
        if (placed.projection->GetLocalizedName().s != canonical) ++renamed;
        const TreeItem item = Tree().ItemOf(*placed.projection);
        fControls.ClickTreeItem(*fDialog, ChangeDlg::kTree, item);
        // Fatal, unlike the checks after it: once a click chooses the wrong projection, going on
        // would only repeat the failure for the rest of the catalogue.
        ASSERT_EQ(Tree().Chosen().s, canonical);
        EXPECT_EQ(Tree().Marked(), item) << canonical;
        EXPECT_EQ(Highlighted(), std::vector<TreeItem>{item}) << canonical;
        // A click leaves the highlight as the only sign of the choice. The caret is dropped to 0,
        // whereas opening on a name leaves it on the item, as the second loop checks.
        EXPECT_EQ(fControls.SelectedTreeItem(ChangeDlg::kTree), 0u) << canonical;
        EXPECT_EQ(Page(), "about:blank");
        opened.insert(canonical);
    }
    EXPECT_GT(renamed, 0u);  // names whose label is not their identity are among them

    for (const std::string& name : opened) {
        OpenOn(name.c_str());
        std::shared_ptr<PH::Class> projectionClass;
        std::shared_ptr<PH::Family> family;
        // A name may have several places, so the expected item is the one FindProjection returns
        // first, not the one clicked above.
        const auto first = PH::FindProjection(Tree().Root(), UTF8String(name), &projectionClass, &family);
        ASSERT_TRUE(first);
        const TreeItem item = Tree().ItemOf(*first);
        EXPECT_EQ(Tree().Chosen().s, name);
        EXPECT_EQ(Tree().Marked(), item) << name;
        EXPECT_EQ(fControls.SelectedTreeItem(ChangeDlg::kTree), item) << name;
        EXPECT_EQ(Highlighted(), std::vector<TreeItem>{item}) << name;
        // The branches above the projection must be open, since the mark shows only while the item
        // can be seen.
        EXPECT_TRUE(fControls.IsTreeItemExpanded(ChangeDlg::kTree, Tree().ItemOf(*projectionClass))) << name;
        if (family) {
            EXPECT_TRUE(fControls.IsTreeItemExpanded(ChangeDlg::kTree, Tree().ItemOf(*family))) << name;
        }
    }
}

TEST_F(ChangeProjectionDialog, TheChosenProjectionsPageShowsWhenItExists) {
    OpenOn("");
    const Placed placed = InFamily();
    const UTF8String name = placed.projection->GetCanonicalName();
    UTF8String page;
    // False means that the page does not exist yet, but the path is filled in all the same, and
    // the next line uses it to create the file.
    ASSERT_FALSE(ProjectionInfoPage(name, page));
    File::WriteAll(page, "<html><body>About it</body></html>");

    // Reopened after the page was written, so the dialog meets it while opening on the name,
    // without a click.
    OpenOn(name.s.c_str());
    EXPECT_EQ(Page(), page.s);
    // Looked up again because the dialog was reopened and the clicks below need nodes from its own
    // tree.
    const Placed again = Find(name);
    // Another projection without a page shows the blank page; back to the first shows its page.
    for (const Placed& other : EveryProjection(Tree().Root()))
        if (other.projection->GetCanonicalName() != name) {
            // The other projection is picked by canonical name, not by node, since a second place
            // of the same projection would show the same page.
            fControls.ClickTreeItem(*fDialog, ChangeDlg::kTree, Tree().ItemOf(*other.projection));
            break;
        }
    EXPECT_EQ(Page(), "about:blank");
    fControls.ClickTreeItem(*fDialog, ChangeDlg::kTree, Tree().ItemOf(*again.projection));
    EXPECT_EQ(Page(), page.s);
}

TEST_F(ChangeProjectionDialog, ClassesAndFamiliesNeverTakeTheMarkOrThePage) {
    OpenOn("");
    const UTF8String name = InFamily().projection->GetCanonicalName();
    OpenOn(name.s.c_str());
    const Placed placed = Find(name);
    const TreeItem chosen = Tree().ItemOf(*placed.projection);
    // The casts give both pointers the one type that a braced list in a range-for needs.
    for (const auto& node : {std::static_pointer_cast<PH::Object>(placed.family),
                             std::static_pointer_cast<PH::Object>(placed.projectionClass)}) {
        fControls.ClickTreeItem(*fDialog, ChangeDlg::kTree, Tree().ItemOf(*node));
        // The clicked row gets no highlight and the earlier choice keeps its own, so a click on a
        // branch neither moves nor clears the choice.
        EXPECT_EQ(Highlighted(), std::vector<TreeItem>{chosen}) << node->GetLocalizedName().s;
        EXPECT_EQ(fControls.SelectedTreeItem(ChangeDlg::kTree), 0u);
        EXPECT_EQ(Tree().Chosen(), placed.projection->GetCanonicalName());
    }
    // The caret never rests on a class or family: another click on the same family is a new
    // selection again.
    fControls.ClickTreeItem(*fDialog, ChangeDlg::kTree, Tree().ItemOf(*placed.family));
    EXPECT_EQ(Highlighted(), std::vector<TreeItem>{chosen});
}

TEST_F(ChangeProjectionDialog, CollapsingTheChosenBranchTakesTheMarkAndOpeningItBringsItBack) {
    OpenOn("");
    const UTF8String name = InFamily().projection->GetCanonicalName();
    OpenOn(name.s.c_str());
    const Placed placed = Find(name);
    const TreeItem chosen = Tree().ItemOf(*placed.projection);
    const TreeItem family = Tree().ItemOf(*placed.family);
    const TreeItem projectionClass = Tree().ItemOf(*placed.projectionClass);

    // Each pass ends with the branch open again, so the class is tested with the family expanded
    // and only one closed level hides the projection at a time.
    for (const TreeItem branch : {family, projectionClass}) {
        fControls.ToggleTreeItem(*fDialog, ChangeDlg::kTree, branch);  // collapse
        EXPECT_EQ(Tree().Marked(), 0u);
        EXPECT_TRUE(Highlighted().empty()) << branch;
        EXPECT_EQ(fControls.SelectedTreeItem(ChangeDlg::kTree), 0u);
        fControls.ToggleTreeItem(*fDialog, ChangeDlg::kTree, branch);  // expand
        // The choice outlives the collapse: the mark returns to the same item without a new click.
        EXPECT_EQ(Tree().Marked(), chosen);
        EXPECT_EQ(Highlighted(), std::vector<TreeItem>{chosen});
    }
    // With the family closed inside an open class the projection is still hidden.
    fControls.ToggleTreeItem(*fDialog, ChangeDlg::kTree, family);
    EXPECT_EQ(Tree().Marked(), 0u);
    // Opening another class changes nothing.
    for (const auto& other : Tree().Root()->GetChildren())
        if (other != placed.projectionClass) {
            fControls.ToggleTreeItem(*fDialog, ChangeDlg::kTree, Tree().ItemOf(*other));
            break;
        }
    EXPECT_TRUE(Highlighted().empty());
}

TEST_F(ChangeProjectionDialog, TheTreeTakingTheFocusPutsTheCaretBackOnTheChosenProjection) {
    OpenOn("");
    const UTF8String name = InFamily().projection->GetCanonicalName();
    OpenOn(name.s.c_str());
    const Placed placed = Find(name);
    // Clicking the family sets the caret to 0 while the projection stays chosen, which is the
    // state that taking the focus has to repair.
    fControls.ClickTreeItem(*fDialog, ChangeDlg::kTree, Tree().ItemOf(*placed.family));
    ASSERT_EQ(fControls.SelectedTreeItem(ChangeDlg::kTree), 0u);
    // The focus goes to a check box first, so that the tree really gains it on the next line.
    fControls.Focus(ChangeDlg::kRetainDatum);
    fControls.FocusTree(*fDialog, ChangeDlg::kTree);
    EXPECT_EQ(fControls.SelectedTreeItem(ChangeDlg::kTree), Tree().ItemOf(*placed.projection));

    // Nothing chosen: the focus moves no caret.
    OpenOn("");
    fControls.ClickTreeItem(*fDialog, ChangeDlg::kTree, Tree().ItemOf(*placed.family));
    fControls.FocusTree(*fDialog, ChangeDlg::kTree);
    EXPECT_EQ(Tree().Chosen().s, "");
}

TEST_F(ChangeProjectionDialog, WithoutAChoiceOkAsksForOneAndCancelHandsBackTheInput) {
    // An empty name and an unknown one must behave alike: nothing is chosen, marked or shown.
    for (const char* name : {"", "No such projection"}) {
        OpenOn(name, false);
        EXPECT_EQ(fControls.SelectedTreeItem(ChangeDlg::kTree), 0u) << name;
        EXPECT_TRUE(Highlighted().empty());
        EXPECT_EQ(Page(), "about:blank");
        // Sets the boxes apart from the record, whose flags are all false. If Cancel wrote the
        // boxes back, fRetainDatum would come out true below.
        fControls.Click(*fDialog, ChangeDlg::kAll);
        fControls.Click(*fDialog, WinForms::kOK);
        // OK without a choice reports the message and leaves the dialog open, so the same dialog
        // can still be cancelled.
        EXPECT_FALSE(fControls.Ended());
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Please select a projection"});
        fControls.Click(*fDialog, WinForms::kCancel);
        EXPECT_TRUE(fControls.Ended());
        EXPECT_EQ(fControls.Code(), 0);
        EXPECT_FALSE(fOutput.fRetainDatum);
        // Even an unknown name comes back as it was given, not cleared.
        EXPECT_EQ(fOutput.fProjectionName.s, name);
    }
}

TEST_F(ChangeProjectionDialog, TheFlagsFollowTheBoxesAndAreHandedBackOnOk) {
    const char* const name = "Mercator";
    const struct {
        std::vector<int> clicks;  // buttons, then check boxes toggled
        int close;
        // In the order of the array built below: boundaries, datum, interruptions, center,
        // parameters. For example, None and then the center box gives false, false, false, true,
        // false, while All and then the boundaries box clears only the first.
        std::array<bool, 5> flags;
    } cases[] = {
        {{ChangeDlg::kNone}, WinForms::kOK, {false, false, false, false, false}},
        {{ChangeDlg::kNone, ChangeDlg::kRetainCenter}, WinForms::kOK, {false, false, false, true, false}},
        {{ChangeDlg::kAll, ChangeDlg::kRetainBoundaries}, WinForms::kOK, {false, true, true, true, true}},
        {{ChangeDlg::kNone}, WinForms::kCancel, {true, true, true, true, true}},
        {{}, WinForms::kOK, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        OpenOn(name);
        // OK is refused without a choice, so a name missing from the catalogue must stop the test
        // here and not look like a fault in the flags.
        ASSERT_EQ(Tree().Chosen().s, name);
        for (int id : c.clicks) {
            // The buttons are clicked, while a box is set to the opposite of its present state, so
            // its result depends on the clicks before it.
            if (id == ChangeDlg::kAll || id == ChangeDlg::kNone) fControls.Click(*fDialog, id);
            else fControls.Check(*fDialog, id, !fControls.IsChecked(id));
        }
        fControls.Click(*fDialog, c.close);
        // Cancel ends the dialog with code 0, not with its own id.
        EXPECT_EQ(fControls.Code(), c.close == WinForms::kOK ? WinForms::kOK : 0);
        const std::array<bool, 5> flags{fOutput.fRetainBoundaries, fOutput.fRetainDatum, fOutput.fRetainInterruptions,
                                        fOutput.fRetainCenter, fOutput.fRetainParameters};
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(fOutput.fProjectionName.s, name);
    }
    // The boxes open with the record's flags.
    OpenOn(name, false);
    for (int box : {ChangeDlg::kRetainBoundaries, ChangeDlg::kRetainDatum, ChangeDlg::kRetainInterruptions, ChangeDlg::kRetainCenter,
                    ChangeDlg::kRetainParameters})
        EXPECT_FALSE(fControls.IsChecked(box)) << box;
}

TEST_F(ChangeProjectionDialog, OkHandsBackTheCanonicalNameOfTheClickedProjection) {
    OpenOn("Mercator");
    for (const Placed& placed : EveryProjection(Tree().Root()))
        if (placed.projection->GetLocalizedName() != placed.projection->GetCanonicalName()) {
            // Only a projection whose label differs from its canonical name can show which of the
            // two is handed back, so the first such one is clicked and the test ends there.
            fControls.ClickTreeItem(*fDialog, ChangeDlg::kTree, Tree().ItemOf(*placed.projection));
            fControls.Click(*fDialog, WinForms::kOK);
            EXPECT_EQ(fControls.Code(), WinForms::kOK);
            EXPECT_EQ(fOutput.fProjectionName, placed.projection->GetCanonicalName());
            return;
        }
    FAIL() << "every label is its name";
}

TEST_F(ChangeProjectionDialog, RunStartsFromTheInputAndReturnsTrueOnOkOnly) {
    WinForms::ScriptedForms forms;
    // The runner refers to the local forms, so the previous one has to be put back before this
    // test returns. The checks in between are all non-fatal, so none of them can skip that.
    const auto previous = WinForms::InstallRunner([&](WinForms::IForm& form) { return forms.Run(form); });
    const ChangeProjectionDialogOutput input{true, false, true, false, true, UTF8String("Mercator")};
    // Both queued steps act on one dialog: the first changes the boxes and leaves it open, the
    // second closes it.
    forms.Queue([](WinForms::IForm& form, HeadlessControls& controls) { controls.Click(form, ChangeDlg::kAll); });
    forms.Queue([](WinForms::IForm& form, HeadlessControls& controls) { controls.Click(form, WinForms::kCancel); });
    ChangeProjectionDialogOutput output;
    EXPECT_FALSE(ChangeDlg::Run(input, output));
    EXPECT_FALSE(output.fRetainDatum);
    // The output began empty, so on Cancel it holds the input's values and not its own defaults.
    EXPECT_EQ(output.fProjectionName.s, "Mercator");

    forms.Queue([](WinForms::IForm& form, HeadlessControls& controls) { controls.Click(form, ChangeDlg::kAll); });
    forms.Queue([](WinForms::IForm& form, HeadlessControls& controls) { controls.Click(form, WinForms::kOK); });
    EXPECT_TRUE(ChangeDlg::Run(input, output));
    EXPECT_TRUE(output.fRetainDatum && output.fRetainCenter);
    // Four steps but two dialogs, one for each Run.
    EXPECT_EQ(forms.Shown(), (std::vector<int>{136, 136}));
    WinForms::InstallRunner(previous);
}

}  // namespace
