// The user's new-map choices in the preference store, and the default databases.

#include "controller/newmap/NewMapDefaults.h"
#include "controller/newmap/NewMapDialogs.h"
#include "controller/newmap/NewMapPreferences.h"

#include "uimodel/coreui/CoreUI.h"
#include "uimodel/coreui/Headless.h"

#include "mapdata/styles/CoverageMapper.h"
#include "runtime/files/Folders.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each test in this fixture begins with an empty preference store, no cached preferences and no
// default database folder. A test that needs the folder must create it itself.
class NewMapPreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        // The reset follows the installation, so the next Get reads the new, empty store rather
        // than choices an earlier test left in memory.
        NewMapPreferences::ResetForTesting();
        // remove_all takes the whole tree and accepts a folder that isn't there, so the first run
        // needs no special case.
        std::filesystem::remove_all(Databases::DefaultFolder().s);
    }
    void TearDown() override {
        NewMapPreferences::ResetForTesting();
        std::filesystem::remove_all(Databases::DefaultFolder().s);
    }

    // Copies the four parts of the fixture shapefile into the default folder: one usable database.
    static void OneUsableDatabase() {
        // The files go one level down, so a listing finds them only if it searches below the
        // default folder.
        const std::filesystem::path nested = std::filesystem::path(Databases::DefaultFolder().s) / "coast";
        std::filesystem::create_directories(nested);
        for (const char* extension : {".shp", ".shx", ".dbf", ".prj"}) {
            // The source path is relative, so the tests have to run from the root of the checkout.
            const std::filesystem::path from = std::string("core/tests/mapdata/shapefile/data/ogr-lines") + extension;
            // A part that isn't found is skipped without a failure. From the wrong working
            // directory nothing is copied, and the first sign is a wrong count of usable databases
            // in the calling test.
            if (std::filesystem::exists(from)) std::filesystem::copy_file(from, nested / (std::string("lines") + extension));
        }
    }
};

TEST_F(NewMapPreferencesTest, ChoicesPersistAndAStoredGraticuleIsUsedAsItIs) {
    EXPECT_FALSE(NewMapPreferences::Get().HasGraticule());
    auto graticule = Graticule::Create(10, 20);
    NewMapPreferences::Get().SetGraticule(*graticule);
    // An empty list still counts as a choice: HasDatabases is expected to be true below, although
    // there is nothing in the list.
    NewMapPreferences::Get().SetDatabases({});
    // Drops the copy in memory, so the next Get has to rebuild the choices from the store. Without
    // this step the test would show nothing about persistence.
    NewMapPreferences::ResetForTesting();
    const NewMapPreferences& reread = NewMapPreferences::Get();
    ASSERT_TRUE(reread.HasGraticule());
    EXPECT_TRUE(reread.HasDatabases());
    // The three choices are kept apart. Setting two of them must not make the third look chosen.
    EXPECT_FALSE(reread.HasLineStyles());
    // An azimuthal map would get pole pruning; the stored graticule comes without.
    MapPageItemChurnDescriptor::Class settings;
    NewMapDefaults::MakeMapSettings(1, UTF8String("Lambert azimuthal equal-area"), 0, settings);
    std::uint32_t count = 0;
    double degrees = 0;
    EXPECT_FALSE(settings.fGraticule->GetNorthPrimaryPruning(count, degrees));
    // A graticule straight from Create draws no tropics, while the default one does (the edit test
    // below relies on that). False here therefore shows that the stored graticule reached the
    // settings.
    EXPECT_FALSE(settings.fGraticule->GetDrawTropics());

    NewMapPreferences::Get().ResetGraticule();
    // Removing a choice has to reach the store as well, hence a second reread.
    NewMapPreferences::ResetForTesting();
    EXPECT_FALSE(NewMapPreferences::Get().HasGraticule());
}

TEST_F(NewMapPreferencesTest, ADamagedValueIsIgnoredQuietly) {
    PersistMemIOBuffer damaged;
    {
        // The value stops right after the second version number, where the choices themselves
        // would follow. The block ends the stream's life before the buffer goes to the store.
        PersistMemOStream stream(damaged);
        stream.WriteVersion(0x3000000);
        stream.WriteTypeID(PersistTag::kNewMapPreferences);
        stream.WriteVersion(0x3000001);
    }
    // The value is stored before the first Get after SetUp's reset. Had Get run earlier, the
    // preferences would already be in memory and the damaged bytes would go unread.
    PreferenceStore::Get()->SetValue(UTF8String(NewMapPreferences::kPreferenceKey), damaged);
    const NewMapPreferences& preferences = NewMapPreferences::Get();
    EXPECT_FALSE(preferences.HasDatabases());
    EXPECT_FALSE(preferences.HasGraticule());
    // With nothing readable, GetGraticule still returns a graticule, the default one with its
    // polar circles, so callers get a usable object even when HasGraticule is false.
    EXPECT_TRUE(preferences.GetGraticule()->GetDrawPolarCircles());
}

TEST_F(NewMapPreferencesTest, AShapefilesPartsAreOneDatabaseAndAnEmptyFolderWarns) {
    auto boxes = std::make_shared<CoreUI::ScriptedMessageBoxes>();
    // The message boxes are shared by the whole process. SetMessageBoxes hands back the ones it
    // replaces, and the last line of the test reinstalls them.
    const auto previous = CoreUI::SetMessageBoxes(boxes);
    std::filesystem::create_directories(Databases::DefaultFolder().s);
    Databases::WarnIfMissing();
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].caption.s, "Missing Default Lumora Databases");
    // The text is compared exactly, including the two spaces between the sentences and the folder
    // on its own line.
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
        << std::string("\x00\x01\x02\xff not a database", 19);
    const auto usable = Databases::ListUsable();
    // Four files of one shapefile plus the junk file must give a single entry, named by its .shp
    // part.
    ASSERT_EQ(usable.size(), 1u);
    EXPECT_EQ(usable[0].fLink.GetPath().s, (nested / "lines.shp").string());
    Databases::WarnIfMissing();
    // The count is still the one from the first warning: with a usable database present, the
    // second call shows nothing.
    EXPECT_EQ(boxes->Shown().size(), 1u);
    CoreUI::SetMessageBoxes(previous);
}

// The three edit commands of the application menu, through scripted dialogs.
class NewMapEditTest : public NewMapPreferencesTest {
protected:
    void SetUp() override {
        // The base class comes first so the store is in place before the dialogs are. TearDown
        // undoes the two in reverse.
        NewMapPreferencesTest::SetUp();
        dialogs = std::make_shared<NewMapDialogs::ScriptedNewMapDialogs>();
        previous = NewMapDialogs::SetDialogs(dialogs);
    }
    void TearDown() override {
        NewMapDialogs::SetDialogs(previous);
        NewMapPreferencesTest::TearDown();
    }
    // Whether the preference store holds the new-map value at all.
    static bool Written() {
        PersistMemIOBuffer value;
        // Asks the store directly instead of NewMapPreferences, which tells a choice that was
        // written from one that exists only in memory.
        return PreferenceStore::Get()->GetValue(UTF8String(NewMapPreferences::kPreferenceKey), value);
    }

    // The same object that is installed for the program. The test keeps its own handle to queue
    // answers beforehand and to read the recorded requests afterwards.
    std::shared_ptr<NewMapDialogs::ScriptedNewMapDialogs> dialogs;
    // What SetDialogs replaced, held so that TearDown can put it back.
    std::shared_ptr<NewMapDialogs::IDialogs> previous;
};

TEST_F(NewMapEditTest, TheGraticuleDialogStartsFromTheCurrentChoiceAndOnlyOKStoresItsResult) {
    // The user turns the tropics off and widens the spacing, then cancels: nothing is stored or
    // written, although the dialog changed the graticule it was given.
    dialogs->QueueGraticule([](Graticule::Class& graticule) {
        graticule.SetDrawTropics(false);
        graticule.SetParallelSpacing(30);
        return false;
    });
    NewMapPreferences::EditGraticule();
    ASSERT_EQ(dialogs->graticuleRequests.size(), 1u);
    // The callback has set 30 by now, yet the recorded request says 15: a request keeps the
    // graticule as it was handed over, before the dialog changed it.
    EXPECT_EQ(dialogs->graticuleRequests[0]->GetParallelSpacing(), 15);
    EXPECT_TRUE(dialogs->graticuleRequests[0]->GetDrawTropics());
    EXPECT_FALSE(NewMapPreferences::Get().HasGraticule());
    // The tropics are still drawn, so the dialog worked on a copy and cancelling needs no undo.
    EXPECT_TRUE(NewMapPreferences::Get().GetGraticule()->GetDrawTropics());
    EXPECT_FALSE(Written());

    // The same edits confirmed: stored, written, read again by the next start.
    dialogs->QueueGraticule([](Graticule::Class& graticule) {
        graticule.SetDrawTropics(false);
        graticule.SetParallelSpacing(30);
        return true;
    });
    NewMapPreferences::EditGraticule();
    EXPECT_TRUE(Written());
    // From here on the values must come from the store, as they would after a restart.
    NewMapPreferences::ResetForTesting();
    ASSERT_TRUE(NewMapPreferences::Get().HasGraticule());
    EXPECT_FALSE(NewMapPreferences::Get().GetGraticule()->GetDrawTropics());
    EXPECT_EQ(NewMapPreferences::Get().GetGraticule()->GetParallelSpacing(), 30);

    // The next edit starts from the stored choice.
    NewMapPreferences::EditGraticule();
    // The third edit had no queued answer, but its request is recorded all the same, and the
    // request is what is checked here.
    ASSERT_EQ(dialogs->graticuleRequests.size(), 3u);
    EXPECT_EQ(dialogs->graticuleRequests[2]->GetParallelSpacing(), 30);
    EXPECT_FALSE(dialogs->graticuleRequests[2]->GetDrawTropics());
}

TEST_F(NewMapEditTest, TheDatabasesDialogGetsTheCurrentListAndTheDefaultSphereAndStoresWhatItReturns) {
    OneUsableDatabase();
    // 99 is a value the callback must overwrite. Finding 0 later shows both that the callback ran
    // and that its output list arrives empty, with the current list passed separately in the
    // request.
    std::size_t outputOnArrival = 99;
    // Cancelled: nothing stored.
    dialogs->QueueDatabases([&](std::vector<DatabaseAttr::Class>& output) {
        outputOnArrival = output.size();
        // An entry is added before cancelling, so a result that leaked through would show up as a
        // stored list.
        output.push_back(DatabaseAttr::Class());
        return false;
    });
    NewMapPreferences::EditDatabases();
    ASSERT_EQ(dialogs->databaseRequests.size(), 1u);
    // Without a list of the user's, the dialog starts from the usable databases of the folder.
    ASSERT_EQ(dialogs->databaseRequests[0].databases.size(), 1u);
    // Just the file name is looked for, because the front of the path depends on the default
    // folder.
    EXPECT_NE(dialogs->databaseRequests[0].databases[0].fLink.GetPath().s.find("lines.shp"), std::string::npos);
    ASSERT_TRUE(dialogs->databaseRequests[0].datum);
    EXPECT_TRUE(dialogs->databaseRequests[0].datum->Equals(Datum::DefaultSphere()));
    EXPECT_EQ(outputOnArrival, 0u);
    EXPECT_FALSE(NewMapPreferences::Get().HasDatabases());
    EXPECT_FALSE(Written());

    // Confirmed with every database removed: the empty list is the user's choice, kept over the
    // folder's databases.
    dialogs->QueueDatabases([](std::vector<DatabaseAttr::Class>&) { return true; });
    NewMapPreferences::EditDatabases();
    EXPECT_TRUE(Written());
    // Rereading shows that the empty list survives the store as a choice and doesn't turn back
    // into no choice.
    NewMapPreferences::ResetForTesting();
    EXPECT_TRUE(NewMapPreferences::Get().HasDatabases());
    EXPECT_TRUE(NewMapPreferences::Get().GetDatabases().empty());
    NewMapPreferences::EditDatabases();
    // The usable database is still in the folder. An empty request here means the stored empty
    // list won over the folder's content.
    EXPECT_TRUE(dialogs->databaseRequests.back().databases.empty());
}

TEST_F(NewMapEditTest, TheLineStylesDialogOffersTheBuiltInAndCoverageNamesAndStoresItsResultOnOK) {
    // Coverage lists as start-up reads them; one path spelled in two cases across the two lists.
    const CoverageMapper savedSystem = GetSystemCoverageMapper(), savedUser = GetUserCoverageMapper();
    // Both mappers are shared by the whole process, so the test overwrites them and later puts the
    // saved copies back. Together the lists name three distinct paths: City, Drainage/Canal and
    // Roads.
    GetSystemCoverageMapper().Parse(UTF8String("\"Coverage/City\"\n\"Coverage/Drainage/Canal\", \"*/canals*\"\n"));
    GetUserCoverageMapper().Parse(UTF8String("\"coverage/city\"\n\"Coverage/Roads\"\n"));

    const Path width = Path::Intern(UTF8String("Graticule/Parallel/Equator"));
    bool arrivedAsInput = false;
    dialogs->QueueLineStyles([&](LineStyles& output) {
        // Compared before the callback changes anything: unlike the databases dialog, this one
        // receives its output already filled, here with the default styles.
        arrivedAsInput = output == *NewMapPreferences::DefaultLineStyles();
        output.Set(width, LineStyle(1, 0, 0, 3, 1));
        return false;
    });
    dialogs->QueueLineStyles([&](LineStyles& output) {
        output.Set(width, LineStyle(1, 0, 0, 3, 1));
        return true;
    });
    NewMapPreferences::EditLineStyles();
    EXPECT_TRUE(arrivedAsInput);
    EXPECT_FALSE(NewMapPreferences::Get().HasLineStyles());
    EXPECT_FALSE(Written());
    NewMapPreferences::EditLineStyles();
    // Restored straight after the last edit that needs the lists and before the ASSERT lines,
    // which would leave the test early on failure.
    GetSystemCoverageMapper() = savedSystem;
    GetUserCoverageMapper() = savedUser;

    ASSERT_EQ(dialogs->lineStyleRequests.size(), 2u);
    const NewMapDialogs::LineStylesInput& input = dialogs->lineStyleRequests[0];
    // The built-in names are asked for at run time, so the counts below are relative to them.
    // Offered names add four (City, Drainage/Canal, Roads, Unspecified); parent names add one,
    // Coverage itself.
    std::set<Path> builtIn;
    LineStyles::StyleNames(builtIn);
    std::vector<std::string> offered, parents;
    for (const Path& path : input.offeredNames) offered.push_back(path.GetString().s);
    for (const Path& path : input.parentNames) parents.push_back(path.GetString().s);
    // The built-in names, each coverage path once whatever its case, and the unspecified coverage.
    EXPECT_EQ(offered.size(), builtIn.size() + 4) << ::testing::PrintToString(offered);
    for (const char* name : {"Coverage/City", "Coverage/Drainage/Canal", "Coverage/Roads", "Coverage/Unspecified",
                             "Graticule/Parallel/Tropic", "Metric line/Tissot ellipse"})
        EXPECT_TRUE(input.offeredNames.count(Path::Intern(UTF8String(name)))) << name;
    // Ordered without regard to case: "Coverage/..." before "Graticule/...".
    EXPECT_EQ(offered.front().rfind("Coverage/", 0), 0u) << offered.front();
    // New styles go under a built-in name or "Coverage", never under a coverage path.
    EXPECT_EQ(parents.size(), builtIn.size() + 1);
    EXPECT_TRUE(input.parentNames.count(Path::Intern(UTF8String("Coverage"))));
    EXPECT_FALSE(input.parentNames.count(Path::Intern(UTF8String("Coverage/Roads"))));

    NewMapPreferences::ResetForTesting();
    ASSERT_TRUE(NewMapPreferences::Get().HasLineStyles());
    // 3 is the fourth argument of the LineStyle set in the confirmed edit.
    EXPECT_EQ(NewMapPreferences::Get().GetLineStyles()->Resolve(width).GetWidth(), 3);
    // The next edit starts from the stored styles.
    bool startedFromStored = false;
    dialogs->QueueLineStyles([&](LineStyles& output) {
        startedFromStored = output.Resolve(width).GetWidth() == 3;
        return false;
    });
    NewMapPreferences::EditLineStyles();
    EXPECT_TRUE(startedFromStored);
}

TEST_F(NewMapEditTest, WithoutAnInstalledDialogEveryEditCancels) {
    // Replaces the scripted dialogs from SetUp. TearDown still reinstalls the earlier ones, since
    // the member holding them is untouched.
    NewMapDialogs::SetDialogs(nullptr);
    NewMapPreferences::EditDatabases();
    NewMapPreferences::EditGraticule();
    NewMapPreferences::EditLineStyles();
    EXPECT_FALSE(NewMapPreferences::Get().HasDatabases());
    EXPECT_FALSE(NewMapPreferences::Get().HasGraticule());
    EXPECT_FALSE(NewMapPreferences::Get().HasLineStyles());
    EXPECT_FALSE(Written());
}

// Writes the seeds of the fuzz target over the stored new-map choices into the checkout (run from
// its root with --gtest_also_run_disabled_tests).
TEST_F(NewMapPreferencesTest, DISABLED_WriteNewMapSeeds) {
    const std::filesystem::path folder = "fuzz/controller/new-map-preferences-seeds";
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name) {
        PersistMemIOBuffer value;
        // ASSERT leaves just this lambda. If the store has no value, the seed is reported and not
        // written, and the test goes on to the next one.
        ASSERT_TRUE(PreferenceStore::Get()->GetValue(UTF8String(NewMapPreferences::kPreferenceKey), value));
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(value.fData),
                                                             static_cast<std::streamsize>(value.fSize));
    };
    NewMapPreferences& preferences = NewMapPreferences::Get();
    // Nothing was chosen yet, but the call is expected to write the value anyway. That gives a
    // seed in which the three choices are absent.
    preferences.ResetGraticule();
    write("absent");

    auto graticule = Graticule::Create(10, 20);
    graticule->SetNorthPrimaryPruning(true, 2, 30);
    graticule->SetSouthSecondaryPruning(true, 3, 15);
    preferences.SetGraticule(*graticule);
    write("graticule");
    // Cleared again so that the next seed holds line styles alone.
    preferences.ResetGraticule();

    LineStyles styles;
    styles.Set(Path::Intern(UTF8String("Graticule/Parallel/Equator")), LineStyle(1, 0, 0, 2.5f, 1, {4, 2}));
    styles.Set(Path::Intern(UTF8String("Coverage/Drainage/River")), LineStyle(0, 0, 1, 0.5f, 0.5f));
    preferences.SetLineStyles(styles);
    write("line-styles");
    preferences.ResetLineStyles();

    DatabaseAttr::Class raster;
    raster.fLink = Link(UTF8String("/maps/earth.jpg"));
    raster.fKind = DatabaseAttr::kRasterImage;
    raster.fActive = true;
    DatabaseAttr::Class vector;
    vector.fLink = Link(UTF8String("/maps/coast.shp"));
    vector.fKind = DatabaseAttr::kVectorDatabase;
    vector.fCoverageMode = DatabaseAttr::kAssignedCoverage;
    vector.fCoverage = UTF8String("Coverage/Coast");
    preferences.SetDatabases({raster, vector});
    write("databases");

    // The database list from the previous seed is still set, so adding these two back gives a
    // value with the three choices together.
    preferences.SetGraticule(*graticule);
    preferences.SetLineStyles(styles);
    write("all");
}

}  // namespace
