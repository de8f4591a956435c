// File > Preferences > New Map Graticule... and New Map Databases... through the facade: the
// Graticule and Databases dialogs edit what new maps get, stored only on OK.

#include "win/core/ShellFacade.h"
#include "win/core/dialogs/DatabasesDlgManager.h"
#include "win/core/dialogs/FormDialogs.h"
#include "win/core/dialogs/GraticuleDlgManager.h"

#include "controller/newmap/NewMapPreferences.h"
#include "numerics/graticule/Graticule.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellNewMapDialogs, TheNewMapGraticuleIsEditedInTheGraticuleDialog) {
    NewMapPreferences::ResetForTesting();
    ShellFacade::Start({});
    WinForms::ScriptedForms forms;
    const WinForms::Runner previous = WinForms::InstallRunner([&](WinForms::IForm& form) { return forms.Run(form); });
    const double spacing = NewMapPreferences::Get().GetGraticule()->GetParallelSpacing();

    forms.Queue([](WinForms::IForm& form, WinForms::HeadlessControls& c) {
        c.Type(form, WinForms::GraticuleDlgManager::kParallelSpacing, "7.5");
        c.Click(form, WinForms::kCancel);
    });
    ShellFacade::EditNewMapChoice(ShellFacade::kNewMapGraticule);
    EXPECT_EQ(NewMapPreferences::Get().GetGraticule()->GetParallelSpacing(), spacing);

    forms.Queue([](WinForms::IForm& form, WinForms::HeadlessControls& c) {
        c.Type(form, WinForms::GraticuleDlgManager::kParallelSpacing, "7.5");
        c.Check(form, WinForms::GraticuleDlgManager::kPolarCircles, true);
        c.Click(form, WinForms::kOK);
    });
    ShellFacade::EditNewMapChoice(ShellFacade::kNewMapGraticule);
    EXPECT_TRUE(ShellFacade::NewMapHasChoice(ShellFacade::kNewMapGraticule));
    const auto graticule = NewMapPreferences::Get().GetGraticule();
    EXPECT_EQ(graticule->GetParallelSpacing(), 7.5);
    EXPECT_TRUE(graticule->GetDrawPolarCircles());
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
    NewMapPreferences::Get().SetDatabases({database, database});

    std::vector<std::string> rows;
    for (int button : {WinForms::kCancel, WinForms::kOK}) {
        forms.Queue([&, button](WinForms::IForm& form, WinForms::HeadlessControls& c) {
            rows = c.At(WinForms::DatabasesDlgManager::kList).items;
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

}  // namespace
