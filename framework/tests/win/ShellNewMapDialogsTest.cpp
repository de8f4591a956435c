// File > Preferences > New Map Graticule..., New Map Databases... and New Map Line Styles...
// through the facade: the Graticule, Databases and Line Styles dialogs edit what new maps get,
// stored only on OK.

#include "win/portable/ShellFacade.h"
#include "win/portable/dialogs/DatabasesDlgManager.h"
#include "win/portable/dialogs/FormDialogs.h"
#include "win/portable/dialogs/GraticuleDlgManager.h"
#include "win/portable/dialogs/LineStylesDlgManager.h"

#include "controller/newmap/NewMapPreferences.h"
#include "numerics/graticule/Graticule.h"

#include <gtest/gtest.h>

namespace {

// Runs the same edit twice, first cancelled and then confirmed, so that the Cancel pass proves
// that typing alone stores nothing.
TEST(ShellNewMapDialogs, TheNewMapGraticuleIsEditedInTheGraticuleDialog) {
    NewMapPreferences::ResetForTesting();
    ShellFacade::Start({});
    WinForms::ScriptedForms forms;
    // The runner stands in for showing a dialog and passes each form to the queued script. It
    // holds `forms` by reference, so the previous runner has to be back before `forms` goes out of
    // scope.
    const WinForms::Runner previous = WinForms::InstallRunner([&](WinForms::IForm& form) { return forms.Run(form); });
    const double spacing = NewMapPreferences::Get().GetGraticule()->GetParallelSpacing();

    forms.Queue([](WinForms::IForm& form, WinForms::HeadlessControls& c) {
        c.Type(form, WinForms::GraticuleDlgManager::kParallelSpacing, "7.5");
        c.Click(form, WinForms::kCancel);
    });
    ShellFacade::EditNewMapChoice(ShellFacade::kNewMapGraticule);
    // An exact comparison is right here, because a cancelled edit must leave the stored number
    // untouched rather than convert it to text and back.
    EXPECT_EQ(NewMapPreferences::Get().GetGraticule()->GetParallelSpacing(), spacing);

    forms.Queue([](WinForms::IForm& form, WinForms::HeadlessControls& c) {
        c.Type(form, WinForms::GraticuleDlgManager::kParallelSpacing, "7.5");
        c.Check(form, WinForms::GraticuleDlgManager::kPolarCircles, true);
        c.Click(form, WinForms::kOK);
    });
    ShellFacade::EditNewMapChoice(ShellFacade::kNewMapGraticule);
    EXPECT_TRUE(ShellFacade::NewMapHasChoice(ShellFacade::kNewMapGraticule));
    const auto graticule = NewMapPreferences::Get().GetGraticule();
    // 7.5 has an exact binary form, so the typed text can be compared without a tolerance.
    EXPECT_EQ(graticule->GetParallelSpacing(), 7.5);
    EXPECT_TRUE(graticule->GetDrawPolarCircles());
    // Two entries, one for each call, show that the cancelled edit really went through the dialog
    // and was not skipped.
    EXPECT_EQ(forms.Shown(), (std::vector<int>{WinForms::GraticuleDlgManager::kTemplate, WinForms::GraticuleDlgManager::kTemplate}));

    WinForms::InstallRunner(previous);
    ShellFacade::Stop();
    NewMapPreferences::ResetForTesting();
}

TEST(ShellNewMapDialogs, TheNewMapDatabasesAreEditedInTheDatabasesDialog) {
    NewMapPreferences::ResetForTesting();
    ShellFacade::Start({});
    WinForms::ScriptedForms forms;
    const WinForms::Runner previous = WinForms::InstallRunner([&](WinForms::IForm& form) { return forms.Run(form); });
    DatabaseAttr::Class database;
    database.fLink = Link(UTF8String("/maps/gone.jpg"));
    database.fKind = DatabaseAttr::kRasterImage;
    // The same entry twice, so that removing one row leaves a list whose length alone tells
    // whether the edit was stored.
    NewMapPreferences::Get().SetDatabases({database, database});

    std::vector<std::string> rows;
    // Cancel has to come first: it leaves both databases in place, so the OK pass finds the same
    // two rows. The other way round, the second pass would start with one.
    for (int button : {WinForms::kCancel, WinForms::kOK}) {
        forms.Queue([&, button](WinForms::IForm& form, WinForms::HeadlessControls& c) {
            // Copied out before the removal, so both passes check the list as the dialog opened.
            // `rows` lives outside the loop because this script runs later, inside
            // EditNewMapChoice.
            rows = c.At(WinForms::DatabasesDlgManager::kList).items;
            // Remove acts on the selected rows, so row 1, the second of the two, is selected
            // first.
            c.SelectItems(form, WinForms::DatabasesDlgManager::kList, {1});
            c.Click(form, WinForms::DatabasesDlgManager::kRemove);
            c.Click(form, button);
        });
        ShellFacade::EditNewMapChoice(ShellFacade::kNewMapDatabases);
        EXPECT_EQ(rows, (std::vector<std::string>{"- gone.jpg (missing) (not filtered)", "- gone.jpg (missing) (not filtered)"}));
        EXPECT_EQ(NewMapPreferences::Get().GetDatabases().size(), button == WinForms::kOK ? 1u : 2u);
    }

    WinForms::InstallRunner(previous);
    ShellFacade::Stop();
    NewMapPreferences::ResetForTesting();
}

TEST(ShellNewMapDialogs, TheNewMapLineStylesAreEditedInTheLineStylesDialog) {
    NewMapPreferences::ResetForTesting();
    ShellFacade::Start({});
    WinForms::ScriptedForms forms;
    const WinForms::Runner previous = WinForms::InstallRunner([&](WinForms::IForm& form) { return forms.Run(form); });
    const Path unspecified = Path::Intern(UTF8String("Coverage/Unspecified"));
    std::string tree;
    for (int button : {WinForms::kCancel, WinForms::kOK}) {
        forms.Queue([&, button](WinForms::IForm& form, WinForms::HeadlessControls& c) {
            using Dlg = WinForms::LineStylesDlgManager;
            tree = c.TreeText(Dlg::kTree);
            // The mode applies to the selected tree item, so the item is clicked before Hide is
            // chosen.
            c.ClickTreeItem(form, Dlg::kTree, c.FindTreeItem(Dlg::kTree, {"Coverage", "Unspecified"}));
            c.Choose(form, Dlg::kMode, Dlg::kHide);
            c.Click(form, button);
        });
        ShellFacade::EditNewMapChoice(ShellFacade::kNewMapLineStyles);
        // The coverages are offered, every branch open.
        EXPECT_NE(tree.find("+Coverage\n  Unspecified\n"), std::string::npos) << tree;
        EXPECT_NE(tree.find("+Metric line\n"), std::string::npos) << tree;
        // False after Cancel and true after OK: with the preferences reset at the start, a choice
        // exists only once the dialog has stored one.
        EXPECT_EQ(ShellFacade::NewMapHasChoice(ShellFacade::kNewMapLineStyles), button == WinForms::kOK);
    }
    // Checks the effect as well as the presence of a choice: resolving the path that was hidden in
    // the tree must give an invisible style.
    EXPECT_FALSE(NewMapPreferences::Get().GetLineStyles()->Resolve(unspecified).GetVisible());

    // Undoes the set-up, runner first, so that later tests find neither this runner nor the stored
    // styles.
    WinForms::InstallRunner(previous);
    ShellFacade::Stop();
    NewMapPreferences::ResetForTesting();
}

}  // namespace
