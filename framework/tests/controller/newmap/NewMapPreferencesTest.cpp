// The user's new-map choices in the preference store, and the default databases.

#include "controller/newmap/NewMapDefaults.h"
#include "controller/newmap/NewMapPreferences.h"

#include "uimodel/coreui/CoreUI.h"
#include "uimodel/coreui/Headless.h"

#include "runtime/files/Folders.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class NewMapPreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        NewMapPreferences::ResetForTesting();
        std::filesystem::remove_all(Databases::DefaultFolder().s);
    }
    void TearDown() override {
        NewMapPreferences::ResetForTesting();
        std::filesystem::remove_all(Databases::DefaultFolder().s);
    }
};

TEST_F(NewMapPreferencesTest, ChoicesPersistAndAStoredGraticuleIsUsedAsItIs) {
    EXPECT_FALSE(NewMapPreferences::Get().HasGraticule());
    auto graticule = Graticule::Create(10, 20);
    NewMapPreferences::Get().SetGraticule(*graticule);
    NewMapPreferences::Get().SetDatabases({});
    NewMapPreferences::ResetForTesting();
    const NewMapPreferences& reread = NewMapPreferences::Get();
    ASSERT_TRUE(reread.HasGraticule());
    EXPECT_TRUE(reread.HasDatabases());
    EXPECT_FALSE(reread.HasLineStyles());
    // An azimuthal map would get pole pruning; the stored graticule comes without.
    MapPageItemChurnDescriptor::Class settings;
    NewMapDefaults::MakeMapSettings(1, UTF8String("Lambert azimuthal equal-area"), 0, settings);
    std::uint32_t count = 0;
    double degrees = 0;
    EXPECT_FALSE(settings.fGraticule->GetNorthPrimaryPruning(count, degrees));
    EXPECT_FALSE(settings.fGraticule->GetDrawTropics());

    NewMapPreferences::Get().ResetGraticule();
    NewMapPreferences::ResetForTesting();
    EXPECT_FALSE(NewMapPreferences::Get().HasGraticule());
}

TEST_F(NewMapPreferencesTest, ADamagedValueIsIgnoredQuietly) {
    PersistMemIOBuffer damaged;
    {
        PersistMemOStream stream(damaged);
        stream.WriteVersion(0x3000000);
        stream.WriteTypeID(PersistTag::kNewMapPreferences);
        stream.WriteVersion(0x3000001);
    }
    PreferenceStore::Get()->SetValue(UTF8String(NewMapPreferences::kPreferenceKey), damaged);
    const NewMapPreferences& preferences = NewMapPreferences::Get();
    EXPECT_FALSE(preferences.HasDatabases());
    EXPECT_FALSE(preferences.HasGraticule());
    EXPECT_TRUE(preferences.GetGraticule()->GetDrawPolarCircles());
}

TEST_F(NewMapPreferencesTest, AShapefilesPartsAreOneDatabaseAndAnEmptyFolderWarns) {
    auto boxes = std::make_shared<CoreUI::ScriptedMessageBoxes>();
    const auto previous = CoreUI::SetMessageBoxes(boxes);
    std::filesystem::create_directories(Databases::DefaultFolder().s);
    Databases::WarnIfMissing();
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].caption.s, "Missing Default Lumora Databases");
    EXPECT_EQ(boxes->Shown()[0].text.s, "Make sure you have run the Lumora Databases installer.  There are no usable "
                                        "databases in:\n" + Databases::DefaultFolder().s);

    const std::filesystem::path nested = std::filesystem::path(Databases::DefaultFolder().s) / "coast";
    std::filesystem::create_directories(nested);
    for (const char* extension : {".shp", ".shx", ".dbf", ".prj"}) {
        const std::filesystem::path from = std::string("core/tests/mapdata/shapefile/data/ogr-lines") + extension;
        if (std::filesystem::exists(from)) std::filesystem::copy_file(from, nested / (std::string("lines") + extension));
    }
    // Unreadable files are passed over.
    std::ofstream(std::filesystem::path(Databases::DefaultFolder().s) / "junk.dat", std::ios::binary)
        << std::string("\x00\x01\x02\xff not a database", 21);
    const auto usable = Databases::ListUsable();
    ASSERT_EQ(usable.size(), 1u);
    EXPECT_EQ(usable[0].fLink.GetPath().s, (nested / "lines.shp").string());
    Databases::WarnIfMissing();
    EXPECT_EQ(boxes->Shown().size(), 1u);
    CoreUI::SetMessageBoxes(previous);
}

}  // namespace
